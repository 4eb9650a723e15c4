#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cctype>
#include <string>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "platform/data/lookup.h"
#include "platform/data/rowset.h"
#include <QWheelEvent>
#include "platform/qt/coresdelphi.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/qttext.h"
#include "platform/qt/roda.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/selecaograde.h"

using namespace plat::qt;
using plat::FieldType;
using plat::RowSet;

namespace {

QApplication& ViewsApp() {
    static int argc = 1;
    static char name[] = "platform_qt_views_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing it down after QTest's input devices crashes at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string Str(const QVariant& v) { return FromQString(v.toString()); }

void Fill(RowSet& rs) {
    rs.AddField("COD", FieldType::Integer);
    rs.AddField("NOME", FieldType::String, 20);
    rs.AddField("PRECO", FieldType::Currency);
    rs.AddField("DATA", FieldType::DateTime);
    struct R {
        int cod;
        const char* nome;
        double preco;
    };
    for (const R& r : {R{1, "Caneta", 1234.5}, R{2, "lápis", 0.75}, R{3, "Borracha", 12}}) {
        rs.Append();
        rs.FieldByName("COD").AsInteger(r.cod);
        rs.FieldByName("NOME").AsString(r.nome);
        rs.FieldByName("PRECO").AsFloat(r.preco);
        rs.FieldByName("DATA").AsDateTime(plat::EncodeDateTime(2024, 3, r.cod, 14, 3, 0, 0));
        rs.Post();
    }
}

TEST(RowSetModel, ShowsMaskedValuesAndKeepsTheCurrentRowInStep) {
    ViewsApp();
    RowSet rs;
    Fill(rs);
    RowSetModel model(rs, {{"NOME", "Descrição", 200}, {"PRECO", "Preço", 80, "#,##0.00"}, {"DATA", "Data", 0, "dd/mm/yyyy"}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Str(model.headerData(0, Qt::Horizontal)), "Descrição");
    EXPECT_EQ(Str(model.data(model.index(0, 1))), "1.234,50");
    EXPECT_EQ(Str(model.data(model.index(1, 1))), "0,75");
    EXPECT_EQ(Str(model.data(model.index(1, 0))), "lápis");
    EXPECT_EQ(Str(model.data(model.index(2, 2))), "03/03/2024");
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    QTableView view;
    GridHelper grid(view, model, true);
    EXPECT_EQ(view.columnWidth(0), 200);
    {
        // A designed width narrower than the column's title gives way to the title.
        RowSetModel estreito(rs, {{"NOME", "Quantidade Solicitada", 20}});
        QTableView v;
        GridHelper g(v, estreito);
        EXPECT_GE(v.columnWidth(0), v.horizontalHeader()->fontMetrics().horizontalAdvance("Quantidade Solicitada"));
    }
    rs.SetRecNo(3);
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(rs.RecNo(), 2);
    EXPECT_EQ(rs.FieldByName("COD").AsInteger(), 2);

    // A click on the price title orders by it, a second one descending; the current row stays.
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Str(model.data(model.index(0, 1))), "0,75");
    EXPECT_EQ(rs.FieldByName("COD").AsInteger(), 2);
    EXPECT_EQ(view.currentIndex().row(), rs.RecNo() - 1);
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Str(model.data(model.index(0, 1))), "1.234,50");

    // Rows added show at once.
    rs.Append();
    rs.FieldByName("COD").AsInteger(4);
    rs.FieldByName("PRECO").AsFloat(5000);
    rs.Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(Str(model.data(model.index(0, 1))), "5.000,00");
    EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST(LookupCombo, ListsTextsAndAnswersKeys) {
    ViewsApp();
    RowSet rs;
    Fill(rs);
    LookupCombo combo;
    combo.SetBinding({&rs, "COD", "NOME"});
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.KeyValue().IsNull());
    combo.SetKeyValue(3);
    EXPECT_EQ(FromQString(combo.currentText()), "Borracha");
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.KeyValue().AsInteger(), 2);
    rs.SetIndexFieldNames("NOME");  // the list follows its source, keeping the choice
    EXPECT_EQ(FromQString(combo.itemText(0)), "Borracha");
    EXPECT_EQ(combo.KeyValue().AsInteger(), 2);
    plat::LookupBinding b{&rs, "COD", "NOME"};
    EXPECT_EQ(b.TextOf(1), "Caneta");
    EXPECT_EQ(b.KeyOf("Caneta").AsInteger(), 1);
}

TEST(MaskedEdit, TypedDigitsFillThePositionsAndTheValueLeavesLiteralsOut) {
    ViewsApp();
    QWidget form;
    auto* cep = new MaskedEdit("99999-999;0;_", &form);
    form.show();
    cep->setFocus();
    EXPECT_EQ(FromQString(cep->text()), "_____-___");
    QTest::keyClicks(cep, "01310100");
    EXPECT_EQ(FromQString(cep->text()), "01310-100");
    EXPECT_EQ(cep->Value(), "01310100");
    EXPECT_TRUE(cep->IsComplete());
    QTest::keyClick(cep, Qt::Key_Backspace);
    EXPECT_EQ(FromQString(cep->text()), "01310-10_");
    EXPECT_EQ(cep->Value(), "0131010");

    struct Case {
        const char* mask;
        const char* typed;
        const char* shown;
        const char* value;
    };
    for (const Case& c : {Case{"!99/99/9999;1;_", "05032024", "05/03/2024", "05/03/2024"},
                          Case{"(99)9999-9999;0;_", "11a33334444", "(11)3333-4444", "1133334444"},
                          Case{">LL-0000;1;*", "abc1234", "AB-1234", "AB-1234"},
                          Case{"99.999.999/9999-99;0;_", "123", "12.3__.___/____-__", "123"}}) {
        cep->SetEditMask(c.mask);
        cep->Clear();
        QTest::keyClicks(cep, c.typed);
        EXPECT_EQ(FromQString(cep->text()), c.shown) << c.mask;
        EXPECT_EQ(cep->Value(), c.value) << c.mask;
    }
    cep->SetEditMask("(99)9999-9999;0;_");
    cep->SetValue("1133334444");
    EXPECT_EQ(FromQString(cep->text()), "(11)3333-4444");

    // Enter and Escape go on to the form.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(cep, &ev);
        EXPECT_FALSE(ev.isAccepted()) << key;
    }
    EXPECT_EQ(plat::FormatMaskText("99999-999;0;_", "01310100"), "01310-100");
}

// A limit given to the text while there is no mask (a number before its kind is known) neither
// cuts the display of a longer mask set later nor is lost when the mask goes again.
TEST(MaskedEdit, TheLimitWithoutAMaskStaysWithTheEmptyMask) {
    ViewsApp();
    QWidget form;
    auto* numero = new MaskedEdit("", &form);
    numero->setMaxLength(14);
    numero->SetEditMask("99.999.999/9999-99;0;_");
    numero->SetValue("11222333000181");
    EXPECT_EQ(FromQString(numero->text()), "11.222.333/0001-81");
    numero->SetEditMask("");
    EXPECT_EQ(numero->maxLength(), 14);
    numero->setText(QString(20, QChar('1')));
    EXPECT_EQ(numero->text().size(), 14);
}

// A mask taken away (a taxpayer number before its kind is known) leaves what was typed and nothing
// of the mask, so the digits typed next all go in; a mask put on the focused field takes the
// next digit after those typed. A plain edit with a Qt mask focused by the program starts on its
// first blank too.
TEST(MaskedEdit, TheCursorStartsWhereTheMaskTakesTheNextCharacter) {
    ViewsApp();
    QWidget form;
    auto* numero = new MaskedEdit("999.999.999-99;0;_", &form);
    numero->setMaxLength(14);
    auto* qt = new QLineEdit(&form);
    qt->setInputMask("99/99/9999;_");
    CursorNaPrimeiraLivre(*qt);
    form.show();
    QApplication::setActiveWindow(&form);
    numero->setFocus();
    numero->SetEditMask("");
    EXPECT_EQ(FromQString(numero->text()), "");
    QTest::keyClicks(numero, "52998224725");
    EXPECT_EQ(numero->Value(), "52998224725");
    numero->SetEditMask("999.999.999-99;0;_");
    EXPECT_EQ(FromQString(numero->text()), "529.982.247-25");
    numero->SetValue("123");
    numero->SetEditMask("");
    EXPECT_EQ(FromQString(numero->text()), "123");
    numero->SetEditMask("99.999.999/9999-99;0;_");
    QTest::keyClicks(numero, "45");
    EXPECT_EQ(numero->Value(), "12345");

    qt->setText("12");
    qt->setCursorPosition(qt->displayText().size());
    qt->setFocus();
    EXPECT_EQ(qt->cursorPosition(), 3);
    QTest::keyClicks(qt, "052024");
    EXPECT_EQ(FromQString(qt->text()), "12/05/2024");
}

// Entered by Tab, a full field is selected whole, as a line edit is: a digit typed next replaces
// the whole number, never its first digit alone; one with free positions takes it at the first.
TEST(MaskedEdit, AFullFieldEnteredByTabIsSelectedWhole) {
    ViewsApp();
    QWidget form;
    auto* antes = new QLineEdit(&form);
    auto* cnpj = new MaskedEdit("99.999.999/9999-99;0;_", &form);
    form.show();
    QApplication::setActiveWindow(&form);
    cnpj->SetValue("11444777000161");
    antes->setFocus();
    QTest::keyClick(antes, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cnpj);
    QTest::keyClicks(cnpj, "5");
    EXPECT_EQ(cnpj->Value(), "5");
    cnpj->SetValue("114");
    antes->setFocus();
    QTest::keyClick(antes, Qt::Key_Tab);
    QTest::keyClicks(cnpj, "4");
    EXPECT_EQ(cnpj->Value(), "1144");
}

// A phone field takes a number as the clerk writes it, its limit counted in digits, never letters.
TEST(CampoTelefone, TakesANumberWithItsMarksUpToItsDigits) {
    ViewsApp();
    QWidget form;
    auto* fone = new QLineEdit(&form);
    CampoTelefone(fone, 14);
    form.show();
    QApplication::setActiveWindow(&form);
    fone->setFocus();
    QTest::keyClicks(fone, "(11) 99999-0000");
    EXPECT_EQ(FromQString(fone->text()), "(11) 99999-0000");
    fone->clear();
    QTest::keyClicks(fone, "+55 (11) 9A9999-0000 12345");
    EXPECT_EQ(FromQString(fone->text()), "+55 (11) 99999-0000 1");
}

// Home, End, the arrows and Shift with them as a line edit takes them: a digit typed after Home
// lands on the first position, one typed over a Shift selection takes the place of the selected
// positions only.
TEST(MaskedEdit, HomeEndAndShiftMoveAndSelectAsInALineEdit) {
    ViewsApp();
    QWidget form;
    auto* campo = new MaskedEdit("", &form);
    form.show();
    QApplication::setActiveWindow(&form);
    campo->setFocus();
    struct Case {
        const char* mask;
        const char* typed;
        const char* keys;  // H Home, E End, L Left, R Right; lower case with Shift
        const char* selected;
        const char* typedAfter;  // "\b": Backspace
        const char* shown;
    };
    for (const Case& c : {Case{"99999-999;0;_", "01310100", "H", "", "9", "91310-100"},
                          Case{"99999-999;0;_", "01310100", "He", "01310-100", "2", "2____-___"},
                          Case{"!99/99/9999;1;_", "05032024", "Eh", "05/03/2024", "1", "1_/__/____"},
                          Case{"(99)9999-9999;0;_", "1133334444", "Hrr", "11)", "2", "(2_)3333-4444"},
                          Case{"99.999.999/9999-99;0;_", "12345678000195", "HRRRe", "45.678/0001-95", "\b",
                               "12.3__.___/____-__"},
                          Case{"99.999.999/9999-99;0;_", "12345678000195", "ElllL", "", "7", "12.345.678/0007-95"}}) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.keys);
        campo->SetEditMask(c.mask);
        campo->Clear();
        QTest::keyClicks(campo, c.typed);
        for (const char* k = c.keys; *k; ++k) {
            const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
            const int key = t == 'H' ? Qt::Key_Home : t == 'E' ? Qt::Key_End : t == 'L' ? Qt::Key_Left : Qt::Key_Right;
            QTest::keyClick(campo, static_cast<Qt::Key>(key), t == *k ? Qt::NoModifier : Qt::ShiftModifier);
        }
        EXPECT_EQ(FromQString(campo->selectedText()), c.selected);
        if (std::string(c.typedAfter) == "\b") QTest::keyClick(campo, Qt::Key_Backspace);
        else QTest::keyClicks(campo, c.typedAfter);
        EXPECT_EQ(FromQString(campo->text()), c.shown);
    }
}

// The wheel over a list or number box the clerk did not give the focus leaves it as it is; once it
// has the focus, the wheel changes it.
TEST(RodaSoComFoco, TheWheelChangesAListOrNumberBoxOnlyWithTheFocus) {
    RodaSoComFoco(ViewsApp());
    RodaSoComFoco(ViewsApp());  // once is enough; a second call adds nothing
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* nome = new QLineEdit(&form);
    auto* lista = new QComboBox(&form);
    lista->addItems({"Todas", "Transportadora A", "Transportadora B"});
    auto* editavel = new QComboBox(&form);
    editavel->setEditable(true);
    editavel->addItems({"SP", "RJ", "MG"});
    auto* numero = new QSpinBox(&form);
    numero->setRange(0, 99);
    numero->setValue(50);
    for (QWidget* w : std::initializer_list<QWidget*>{nome, lista, editavel, numero}) layout->addWidget(w);
    form.show();
    QApplication::setActiveWindow(&form);
    auto valor = [&](QWidget* w) { return w == numero ? numero->value() : static_cast<QComboBox*>(w)->currentIndex(); };
    auto roda = [](QWidget* w) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    for (QWidget* caixa : std::initializer_list<QWidget*>{lista, editavel, numero}) {
        SCOPED_TRACE(caixa->metaObject()->className());
        // Qt would give the box the focus on the wheel before anything else sees it.
        EXPECT_NE(caixa->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
        nome->setFocus();
        const int antes = valor(caixa);
        roda(caixa);
        EXPECT_EQ(valor(caixa), antes);
        caixa->setFocus();
        roda(caixa);
        EXPECT_NE(valor(caixa), antes);
    }
    EXPECT_EQ(ViewsApp().findChildren<QObject*>("RodaSoComFoco").size(), 1);
}

TEST(NumericEdit, FixedDecimalsWithBrazilianSeparators) {
    ViewsApp();
    QWidget form;
    auto* valor = new NumericEdit(2, &form);
    auto* other = new QLineEdit(&form);
    form.show();
    valor->SetValue(1234.5);
    EXPECT_EQ(FromQString(valor->text()), "1.234,50");
    valor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(FromQString(valor->text()), "1234,50");
    QTest::keyClicks(valor, "12,345");  // replaces the selection; the third decimal is refused
    EXPECT_EQ(FromQString(valor->text()), "12,34");
    QTest::keyClick(valor, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(valor->Value(), -12.34);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(FromQString(valor->text()), "-12,34");
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(valor, &ev);
    EXPECT_FALSE(ev.isAccepted());
}

} // namespace

namespace {

TEST(GridHelper, HiddenColumnsPaintHookAndTheDescendingIndexName) {
    ViewsApp();
    RowSet rs;
    Fill(rs);
    std::vector<GridColumn> cols{{"COD"}, {"NOME"}};
    cols[0].hidden = true;
    RowSetModel model(rs, cols);
    model.cellHook = [&](int row, int, int role) -> QVariant {
        if (role == Qt::BackgroundRole && rs.TextAt(row, rs.FieldIndex("COD")) == "2") return QColor(Qt::yellow);
        return {};
    };
    QTableView view;
    GridHelper grid(view, model, true);
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(Str(model.data(model.index(1, 1))), "lápis");
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(rs.IndexName(), "NOME");
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(rs.IndexName(), "NOME_INV");
    EXPECT_EQ(Str(model.data(model.index(0, 1))), "lápis");
    model.SetCaption(1, "Nome");
    EXPECT_EQ(Str(model.headerData(1, Qt::Horizontal)), "Nome");
}

TEST(LookupCombo, NullMinusOneAndEmptyKeysShowNothing) {
    ViewsApp();
    RowSet rs;
    Fill(rs);
    LookupCombo combo;
    combo.SetBinding({&rs, "COD", "NOME"});
    for (const plat::Variant& k : {plat::Variant(), plat::Variant(-1), plat::Variant(std::string())}) {
        combo.SetKeyValue(2);
        combo.SetKeyValue(k);
        EXPECT_EQ(combo.currentIndex(), -1);
    }
}

TEST(ApplyTextFilter, PrefixWithAStarElseExact) {
    RowSet rs;
    Fill(rs);
    plat::ApplyTextFilter(rs, "NOME", "ca*");
    EXPECT_EQ(rs.RecordCount(), 1);
    plat::ApplyTextFilter(rs, "NOME", "ca");
    EXPECT_EQ(rs.RecordCount(), 0);
    plat::ApplyTextFilter(rs, "NOME", "BORRACHA");
    EXPECT_EQ(rs.RecordCount(), 1);
    plat::ApplyTextFilter(rs, "NOME", "");
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST(WheelFilter, WheelMovesTheFocusedGridAndFiltersStack) {
    ViewsApp();
    RowSet rs;
    Fill(rs);
    RowSetModel model(rs);
    QTableView view;
    GridHelper grid(view, model);
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    rs.First();
    auto roda = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), view.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    {
        WheelFilter teclas;
        roda(-120);
        EXPECT_EQ(rs.RecNo(), 2);
        {
            WheelFilter nada(WheelFilter::Mode::Swallow);
            roda(-120);
            EXPECT_EQ(rs.RecNo(), 2);
        }
        roda(120);
        EXPECT_EQ(rs.RecNo(), 1);
    }
}

} // namespace

TEST(CoresDelphi, StoredTextsAndTheColoursTheyPaint) {
    ViewsApp();
    struct Caso {
        const char* texto;
        std::optional<plat::qt::TCorDelphi> cor;
    };
    const Caso casos[] = {{"clRed", 0x0000FF},          {" clgrey ", 0x808080},   {"$00123456", 0x123456},
                          {"255", 0x0000FF},            {"-16777201", static_cast<plat::qt::TCorDelphi>(0xFF00000F)},
                          {"clBtnFace", static_cast<plat::qt::TCorDelphi>(0xFF00000F)},
                          {"azul", std::nullopt},       {"$", std::nullopt},      {"", std::nullopt}};
    for (const Caso& c : casos) EXPECT_EQ(plat::qt::TextoParaCorDelphi(c.texto), c.cor) << c.texto;
    // The first name of a colour is the one written; a colour without one is written in hexadecimal.
    EXPECT_EQ(plat::qt::CorDelphiParaTexto(0x808080), "clGray");
    EXPECT_EQ(plat::qt::CorDelphiParaTexto(0x123456), "$00123456");
    EXPECT_EQ(plat::qt::CorDelphi("clRed"), QColor(255, 0, 0));
    EXPECT_EQ(plat::qt::CorDelphi("clWindowText"), QApplication::palette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_FALSE(plat::qt::CorDelphi("clScrollBar").has_value());
}

// A selected cell: the rule's colours while the grid has the focus (or always, when the grid does
// not ask for it); otherwise the colours of its row, never the style's own selection.
TEST(SelecaoGrade, RuleColoursOnlyWithFocusAndRowColoursOtherwise) {
    ViewsApp();
    QStandardItemModel modelo(2, 1);
    modelo.setData(modelo.index(0, 0), "A");
    modelo.setData(modelo.index(0, 0), QColor(Qt::blue), Qt::ForegroundRole);
    modelo.setData(modelo.index(1, 0), "B");
    QTableView grade;
    grade.setModel(&modelo);
    grade.selectionModel()->select(modelo.index(0, 0), QItemSelectionModel::Select);
    auto regra = [](const QModelIndex&, QColor& fundo, QColor& texto) {
        fundo = Qt::darkBlue;
        texto = Qt::white;
        return true;
    };
    struct Caso {
        bool soComFoco, foco;
        QColor texto, fundo;
    } casos[] = {{true, true, Qt::white, Qt::darkBlue}, {true, false, Qt::blue, QColor()},
                 {false, false, Qt::white, Qt::darkBlue}};
    for (const auto& c : casos) {
        SelecaoGrade d(regra, c.soComFoco);
        QStyleOptionViewItem o;
        o.initFrom(&grade);
        o.state |= QStyle::State_Selected;
        d.Prepara(o, modelo.index(0, 0), c.foco);
        EXPECT_FALSE(o.state & QStyle::State_Selected);
        EXPECT_EQ(o.palette.color(QPalette::Text), c.texto) << c.soComFoco << c.foco;
        EXPECT_EQ(o.backgroundBrush.color(), c.fundo.isValid() ? c.fundo : QColor(Qt::black)) << c.soComFoco << c.foco;
        if (!c.fundo.isValid()) {
            EXPECT_EQ(o.backgroundBrush.style(), Qt::NoBrush);
        }
    }
    // A cell that is not selected keeps everything.
    SelecaoGrade d(regra, false);
    QStyleOptionViewItem o;
    o.initFrom(&grade);
    d.Prepara(o, modelo.index(1, 0), true);
    EXPECT_EQ(o.backgroundBrush.style(), Qt::NoBrush);
    // The rule may decline: the cell is drawn as not selected.
    SelecaoGrade recusa([](const QModelIndex&, QColor&, QColor&) { return false; }, false);
    QStyleOptionViewItem r;
    r.initFrom(&grade);
    r.state |= QStyle::State_Selected;
    recusa.Prepara(r, modelo.index(0, 0), true);
    EXPECT_FALSE(r.state & QStyle::State_Selected);
    EXPECT_EQ(r.palette.color(QPalette::Text), QColor(Qt::blue));
}

namespace {

// A row chosen in a grid of whole rows draws every column title in bold (the header marks the
// selected sections): the titles still fit then ("CODVENDEDOR" and "Juros/Multa" came out cut).
TEST(GridHelper, TitlesFitAlsoInTheBoldOfASelectedRow) {
    ViewsApp();
    RowSet rs;
    rs.AddField("CODVENDEDOR", FieldType::String, 4);
    rs.AddField("JUROSMULTA", FieldType::Currency);
    for (int i = 0; i < 2; ++i) {
        rs.Append();
        rs.FieldByName("CODVENDEDOR").AsString("000" + std::to_string(i + 1));
        rs.FieldByName("JUROSMULTA").AsFloat(1.5 * i);
        rs.Post();
    }
    RowSetModel model(rs, {{"CODVENDEDOR", "", 0}, {"JUROSMULTA", "Juros/Multa", 70, ",0.00"}});
    QTableView view;
    GridHelper grid(view, model);
    view.resize(600, 200);
    view.show();
    QApplication::processEvents();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
    ASSERT_TRUE(view.selectionModel()->isRowSelected(1, {}));
    QHeaderView* h = view.horizontalHeader();
    QFont negrito = h->font();
    negrito.setBold(true);
    const int margens = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < model.columnCount(); ++i) {
        const QString titulo = model.headerData(i, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(i), QFontMetrics(negrito).horizontalAdvance(titulo) + margens) << Str(titulo);
    }
}

} // namespace
