/*
 * Turns a stored label layout into a grid of salespeople and hands that grid to the label printer.
 * Showing the dialog fills MostraEtiq and comandos_ in one pass, so an index in the list is also
 * the index of the layout's SQL command. BtProcClick checks the code, then the command is opened
 * twice: FMontaColunas takes the columns from it and PPreencheVendedores the rows. Printing is
 * enabled only after a load that returned rows, and PLimpa takes the screen back to its starting
 * state. The last key pressed is kept in TFTabEtqConfig::UltimaTecla, a static shared with the
 * layout screen.
 */
#include "backoffice/labels/ui/etqvend.h"
#include "backoffice/labels/ui/etiquetas_comum.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStyle>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/report/saidarave.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using etiquetas_ui::Botao;

// Points at the living dialog: set at the end of the constructor, emptied by the destructor, and
// tested by AbreEtqVend so that a second one is not opened.
TFEtqVend* FEtqVend = nullptr;

namespace {

// The quantity cell takes two digits at most.
class DelegadoQuantidade : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pattern also accepts an empty text, so a quantity can be erased and Grade then passes ""
    // for it. The validator is a child of the editor and goes away with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(2);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), e));
        return e;
    }
};

// Column 0 shows the mark as a picture: a tick centred in the cell of a row holding ".".
class DelegadoMarca : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the cell first, with its text removed, so selection and background look as
    // in other cells and the "." itself is not seen. The tick is painted on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, painter);
        if (index.data().toString() != ".") return;
        QStyleOptionButton marca;
        // The tick is a square two pixels inside the cell's shorter side: a cell of 40 by 24 gives
        // 20, placed 10 to the left of and above the centre.
        const int lado = std::min(option.rect.width(), option.rect.height()) - 4;
        marca.rect = QRect(option.rect.center().x() - lado / 2, option.rect.center().y() - lado / 2, lado, lado);
        marca.state = QStyle::State_Enabled | QStyle::State_On;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &marca, painter);
    }
};

// Decides which columns PPreencheVendedores writes through FloatToStr. A type not listed here
// still takes that path when its scale is negative.
bool TipoReal(unsigned t) { return t == 480 || t == 482 || t == 530; }

} // namespace

// Without a connection from the caller the program's own is used. Only a reference is kept, so the
// connection has to outlive the dialog.
TFEtqVend::TFEtqVend(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    setObjectName("FEtqVend");
    setWindowTitle(ToQString("Impressão da Etiqueta Vendedor"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    CodEtiq = new QLineEdit(this);
    CodEtiq->setObjectName("CodEtiq");
    CodEtiq->setMaxLength(3);
    CodEtiq->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CodEtiq));
    MostraEtiq = new QComboBox(this);
    MostraEtiq->setObjectName("MostraEtiq");
    // A layout's whole name (CONFIGETIQUETA.NOME, 15 letters) on view, though the list is filled
    // after the window took its size.
    MostraEtiq->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    MostraEtiq->setMinimumContentsLength(15);
    topo->addWidget(new QLabel(ToQString("Etiqueta"), this));
    topo->addWidget(CodEtiq);
    topo->addWidget(MostraEtiq);
    raiz->addLayout(topo);
    auto* numeros = new QGridLayout;
    NumeroEtiquetas = new TNumEdit(this);
    NumeroEtiquetas->setObjectName("NumeroEtiquetas");
    NumeroEtiquetas->SetDecimals(0);
    NumeroEtiquetas->setMaxLength(2);
    NumeroEtiquetas->SetValue(1);
    NumSaltarEtq = new TNumEdit(this);
    NumSaltarEtq->setObjectName("NumSaltarEtq");
    NumSaltarEtq->SetDecimals(0);
    NumSaltarEtq->setMaxLength(2);
    numeros->addWidget(new QLabel(ToQString("Quantidade de Etiquetas por vendedor:"), this), 0, 0);
    numeros->addWidget(NumeroEtiquetas, 0, 1);
    numeros->addWidget(new QLabel(ToQString("Saltar quantas etiquetas?"), this), 1, 0);
    numeros->addWidget(NumSaltarEtq, 1, 1);
    raiz->addLayout(numeros);
    GridVend = new QTableWidget(1, 2, this);
    GridVend->setObjectName("GridVend");
    GridVend->setEnabled(false);
    GridVend->verticalHeader()->hide();
    // Dragging a column changes only where it is seen. Grade and the loops below address columns
    // by logical index, so the printer's order stays the same.
    GridVend->horizontalHeader()->setSectionsMovable(true);
    // A view does not own its delegates; the grid is given as parent so that it frees this one.
    GridVend->setItemDelegateForColumn(0, new DelegadoMarca(GridVend));
    // Room for a layout's usual fields (name, code) at the fixed size taken below.
    GridVend->setMinimumWidth(560);
    raiz->addWidget(GridVend);
    ChkMarca = new QCheckBox(ToQString("Marca/desmarca todos os vendedores"), this);
    ChkMarca->setObjectName("ChkMarca");
    raiz->addWidget(ChkMarca);
    auto* botoes = new QHBoxLayout;
    BtProc = Botao(this, "BtProc", "&OK");
    BtImp = Botao(this, "BtImp", "&Imprimir");
    BtImp->setEnabled(false);
    BtConfig = Botao(this, "BtConfig", "&Configurar");
    BtLimpar = Botao(this, "BtLimpar", "&Limpar");
    BtSair = Botao(this, "BtSair", "&Sair");
    for (QPushButton* b : {BtProc, BtImp, BtConfig, BtLimpar, BtSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);
    // Taken after the widgets are in the layouts, because the size hint is computed from them.
    // What is loaded later does not resize the window.
    setFixedSize(sizeHint());

    connect(CodEtiq, &QLineEdit::textChanged, this, [this] { CodEtiqChange(); });
    // `activated` is sent for the user's choice, not for setCurrentIndex. The flag keeps the text
    // change made here from running the search in CodEtiqChange and moving the selection just
    // made.
    connect(MostraEtiq, &QComboBox::activated, this, [this](int i) {
        carregando_ = true;
        CodEtiq->setText(MostraEtiq->itemData(i).toString());
        carregando_ = false;
    });
    connect(BtProc, &QPushButton::clicked, this, [this] { BtProcClick(); });
    connect(BtImp, &QPushButton::clicked, this, [this] { BtImpClick(); });
    connect(BtConfig, &QPushButton::clicked, this, [this] { BtConfigClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { PLimpa(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    connect(ChkMarca, &QCheckBox::clicked, this, [this] { ChkMarcaClick(); });
    // A double click toggles the row's mark whatever the column. AlternaMarca counts data rows
    // from 1, hence r + 1.
    connect(GridVend, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { AlternaMarca(r + 1); });
    plat::qt::FiltraControlesDaTela(this, this);
    FEtqVend = this;
}

TFEtqVend::~TFEtqVend() {
    if (FEtqVend == this) FEtqVend = nullptr;
}

// FormShow runs at each show event, so showing the dialog again reads the layouts again and leaves
// none selected.
void TFEtqVend::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The list and comandos_ must be cleared and filled together: FMontaColunas and
// PPreencheVendedores use the list's current index to pick the command.
void TFEtqVend::CarregaEtiquetas() {
    MostraEtiq->clear();
    comandos_.clear();
    plat::db::Query q(con_);
    q.SetSQL(" SELECT * FROM CONFIGETIQUETA WHERE TABELA = :TABELA");
    q.ParamByName("TABELA").AsString("V");
    for (q.Open(); !q.Eof(); q.Next()) {
        // The code is trimmed because findData compares it with the text of CodEtiq, where
        // trailing blanks would prevent a match.
        MostraEtiq->addItem(ToQString(q.FieldByName("NOME").AsString()),
                            ToQString(plat::Trim(q.FieldByName("CODETIQ").AsString())));
        comandos_.push_back(q.FieldByName("COMANDO").AsString());
    }
    // The first item added to an empty combo box becomes the current one, so the selection is
    // removed to make the user choose.
    MostraEtiq->setCurrentIndex(-1);
}

void TFEtqVend::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    CarregaEtiquetas();
}

// Keeps the list in step with the typing. A code that matches no item gives -1, which leaves the
// list without a selection.
void TFEtqVend::CodEtiqChange() {
    if (carregando_) return;
    MostraEtiq->setCurrentIndex(MostraEtiq->findData(CodEtiq->text()));
}

// An empty code returns false without a message. Otherwise the code is rewritten by StrZero at
// width 3 before the lookup, and one that is not in the list is reported and erased.
bool TFEtqVend::FValidaEtiqueta() {
    if (CodEtiq->text().isEmpty()) return false;
    CodEtiq->setText(ToQString(StrZero(FromQString(CodEtiq->text()), 3)));
    const int i = MostraEtiq->findData(CodEtiq->text());
    if (i < 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Etiqueta não cadastrada!");
        CodEtiq->clear();
        CodEtiq->setFocus();
        return false;
    }
    MostraEtiq->setCurrentIndex(i);
    return true;
}

void TFEtqVend::BtProcClick() {
    if (MostraEtiq->currentIndex() < 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Escolha a etiqueta antes de fazer qualquer filtro!");
        MostraEtiq->setFocus();
        return;
    }
    if (!FValidaEtiqueta()) return;
    // Printing stays off until PPreencheVendedores finds a row, so a load that fails cannot leave
    // the button enabled.
    BtImp->setEnabled(false);
    if (FCarregaGrade()) {
        // The new rows come unmarked, so the box has to agree with them. setChecked does not send
        // `clicked`, so ChkMarcaClick does not run.
        ChkMarca->setChecked(false);
        GridVend->setFocus();
    }
}

// The result says only that the columns were built. A failure while reading the rows is reported
// by PPreencheVendedores itself and still returns true here.
bool TFEtqVend::FCarregaGrade() {
    GridVend->setRowCount(1);
    for (int c = 1; c < GridVend->columnCount(); ++c) GridVend->setItem(0, c, new QTableWidgetItem());
    if (!FMontaColunas()) return false;
    PPreencheVendedores();
    return true;
}

// Opens the command only for its field list and to learn whether it has rows, then closes it. With
// no layout selected or an empty command it returns false without a message.
bool TFEtqVend::FMontaColunas() {
    const int i = MostraEtiq->currentIndex();
    const std::string comando = i < 0 ? std::string() : comandos_[static_cast<size_t>(i)];
    if (comando.empty()) return false;
    plat::db::Query q(con_);
    std::string motivo;
    if (!etiquetas::AbreComandoEtiqueta(q, con_, comando, CodEmpresaLogada, motivo)) {
        plat::ShowMessage(plat::MsgKind::Warning, motivo);
        return false;
    }
    if (q.Eof()) {
        etiquetas::FechaComandoEtiqueta(q, con_);
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhum item foi selecionado.");
        return false;
    }
    GridVend->setEnabled(true);
    const int n = q.FieldCount();
    // Two columns are added to the fields: the mark at 0 and the quantity at the end. A layout
    // with two fields gives four columns, the fields at 1 and 2 and the quantity at 3.
    GridVend->setColumnCount(n + 2);
    QStringList titulos{QString()};
    for (int f = 0; f < n; ++f) {
        titulos << ToQString(q.Fields(f).Name());
        // Seven pixels per character with a minimum of ten characters: a size of 5 gives 70 and a
        // size of 40 gives 280.
        GridVend->setColumnWidth(f + 1, 7 * std::max(10, static_cast<int>(q.Fields(f).Size())));
    }
    titulos << ToQString("Nº Etq.");
    GridVend->setColumnWidth(n + 1, 40);
    GridVend->setHorizontalHeaderLabels(titulos);
    // The quantity's position depends on the number of fields, so its delegate is set at each
    // load.
    GridVend->setItemDelegateForColumn(n + 1, new DelegadoQuantidade(GridVend));
    etiquetas::FechaComandoEtiqueta(q, con_);
    return true;
}

// Runs after FMontaColunas, which has checked the index and set the number of columns that
// `ultima` and the row loop rely on.
void TFEtqVend::PPreencheVendedores() {
    const int i = MostraEtiq->currentIndex();
    plat::db::Query q(con_);
    std::string motivo;
    // The sort is appended to the stored text, so the command needs a NOME to order by and cannot
    // carry an ORDER BY of its own.
    if (!etiquetas::AbreComandoEtiqueta(q, con_, comandos_[static_cast<size_t>(i)] + "\nORDER BY NOME", CodEmpresaLogada,
                                        motivo)) {
        plat::ShowMessage(plat::MsgKind::Warning, motivo);
        return;
    }
    // Has to come before the loop, which leaves the query at its end even when it had rows.
    BtImp->setEnabled(!q.Eof());
    const int ultima = GridVend->columnCount() - 1;
    // Read once for the whole load: changing NumeroEtiquetas afterwards does not alter rows
    // already in the grid.
    const std::string quantidade = plat::FloatToStr(NumeroEtiquetas->Value());
    std::vector<std::vector<std::string>> linhas;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> l{""};
        for (int f = 0; f < q.FieldCount(); ++f) {
            const auto& fld = q.Fields(f);
            // A null number becomes "0", so numeric columns have no empty cells.
            if (TipoReal(fld.SqlType()) || fld.Scale() < 0) l.push_back(fld.IsNull() ? "0" : plat::FloatToStr(fld.AsFloat()));
            else l.push_back(fld.AsString());
        }
        l.push_back(quantidade);
        linhas.push_back(std::move(l));
    }
    etiquetas::FechaComandoEtiqueta(q, con_);
    // The grid keeps one row even when the query brings none.
    GridVend->setRowCount(std::max<int>(1, static_cast<int>(linhas.size())));
    for (size_t r = 0; r < linhas.size(); ++r)
        for (int c = 0; c <= ultima; ++c) {
            auto* it = new QTableWidgetItem(ToQString(linhas[r][static_cast<size_t>(c)]));
            // Only the quantity can be edited.
            if (c != ultima) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            // The column is fixed by position, not by type: it is the fourth field, or the
            // quantity itself when the layout has three fields.
            if (c == 4) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridVend->setItem(static_cast<int>(r), c, it);
        }
    // The widths of the layout's fields are where a column starts: a title in the header's bold
    // ("CODVENDEDOR") or a value wider than its field's size would be cut.
    plat::qt::ColunasCabemOTexto(*GridVend);
}

// Copies the texts as they stand, with edited quantities and unmarked rows included. Three rows on
// view give four lines, and a cell without an item gives "".
TGradeEtiqueta TFEtqVend::Grade() const {
    TGradeEtiqueta g;
    std::vector<std::string> cab;
    for (int c = 0; c < GridVend->columnCount(); ++c) {
        auto* h = GridVend->horizontalHeaderItem(c);
        cab.push_back(h ? FromQString(h->text()) : std::string());
    }
    g.push_back(cab);
    for (int r = 0; r < GridVend->rowCount(); ++r) {
        std::vector<std::string> l;
        for (int c = 0; c < GridVend->columnCount(); ++c) {
            auto* it = GridVend->item(r, c);
            l.push_back(it ? FromQString(it->text()) : std::string());
        }
        g.push_back(l);
    }
    return g;
}

bool TFEtqVend::FVendedorMarcado() const {
    for (int r = 0; r < GridVend->rowCount(); ++r)
        if (GridVend->item(r, 0) && GridVend->item(r, 0)->text() == ".") return true;
    return false;
}

// A cell without an item is ignored, which covers a cleared grid and a grid with no current row:
// -1 arrives as 0 and is looked up as -1 again.
void TFEtqVend::AlternaMarca(int linha) {
    auto* it = GridVend->item(linha - 1, 0);
    if (!it) return;
    it->setText(it->text() == "." ? QString() : QString("."));
}

// The box has already changed when this runs, so isChecked is the state wanted for the rows.
void TFEtqVend::ChkMarcaClick() {
    for (int r = 0; r < GridVend->rowCount(); ++r) {
        auto* it = GridVend->item(r, 0);
        if (!it) continue;
        if (ChkMarca->isChecked() && it->text().isEmpty()) it->setText(".");
        else if (!ChkMarca->isChecked() && it->text() == ".") it->setText(QString());
    }
}

void TFEtqVend::BtImpClick() {
    if (!FVendedorMarcado()) {
        plat::ShowMessage(plat::MsgKind::Information, "Escolha um dos vendedores para a impressão da etiqueta.");
        GridVend->setFocus();
        return;
    }
    impressora_.Imprimir(con_, Grade(), FromQString(CodEtiq->text()), static_cast<int>(NumSaltarEtq->Value()), "VENDEND");
}

void TFEtqVend::BtConfigClick() {
    {
        // The wait cursor lasts until the end of this block, so it is gone before the list is
        // loaded again.
        plat::ScopedWaitCursor espera;
        const std::string codigo = FromQString(CodEtiq->text());
        if (AbreConfiguracao) {
            AbreConfiguracao(codigo);
        } else {
            TFTabEtqConfig tela(this, &con_);
            // The kind must be set before FLocalizaEtiqueta, which searches with it, and before
            // the dialog is shown, when an empty kind would become "P".
            tela.TabelaEtiqueta = "V";
            if (!codigo.empty()) {
                tela.CodEtiq->setText(ToQString(codigo));
                // FLocalizaEtiqueta decides by Opcao what to unlock, so the change mode is set
                // first. PExecutaOpcao is not run on this path, which is why the buttons are set
                // by hand below.
                TFTabEtqConfig::Opcao = "A";
                tela.FLocalizaEtiqueta();
                for (QPushButton* b : {tela.BtInc, tela.BtAlt, tela.BtExc, tela.BtCons, tela.BtPesq}) b->setEnabled(false);
                tela.BtOk->setEnabled(true);
                tela.BtCancel->setEnabled(true);
            }
            tela.exec();
        }
    }
    // The layouts may have changed, so the list and comandos_ are rebuilt, and the grid, made from
    // an earlier command, is emptied.
    CarregaEtiquetas();
    PLimpa();
    CodEtiq->setFocus();
}

void TFEtqVend::PLimpa() {
    CodEtiq->clear();
    MostraEtiq->setCurrentIndex(-1);
    // clearContents removes the cells but keeps the headings; the number of columns also stays
    // until the next load.
    GridVend->clearContents();
    GridVend->setEnabled(false);
    GridVend->setRowCount(1);
    ChkMarca->setChecked(false);
    BtImp->setEnabled(false);
    NumeroEtiquetas->SetValue(1);
    NumSaltarEtq->SetValue(0);
    CodEtiq->setFocus();
}

bool TFEtqVend::eventFilter(QObject* obj, QEvent* event) {
    // Keys in the dropped-down list of layouts are the list's (Esc closes only the list).
    if (event->type() == QEvent::KeyPress && obj != MostraEtiq->view()) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Both Enter keys are stored as 13 and Escape as 27; other keys keep their Qt code. The
        // FocusIn branch below tests for the 13.
        TFTabEtqConfig::UltimaTecla = enter ? 13 : k->key() == Qt::Key_Escape ? 27 : k->key();
        if (obj == GridVend && (enter || k->key() == Qt::Key_Space) && GridVend->currentColumn() == 0) {
            AlternaMarca(GridVend->currentRow() + 1);
            return true;
        }
        if (obj == CodEtiq && (enter || plat::qt::TabAdiante(k))) {
            // The result is not used: focus moves on in either case. An unknown code has been
            // erased by then, so after Enter the list of layouts opens as it does for an empty
            // code.
            FValidaEtiqueta();
            focusNextChild();
            return true;
        }
        if (enter && obj != GridVend) {
            // On a button Enter presses it, as Space does; elsewhere it moves on.
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                // A disabled button does nothing, but the key is still consumed.
                if (b->isEnabled()) b->click();
            } else {
                focusNextChild();
            }
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && obj == MostraEtiq && TFTabEtqConfig::UltimaTecla == 13 &&
               CodEtiq->text().isEmpty()) {
        // Opens the list for a user who pressed Enter on an empty code. Arriving by Tab or with a
        // code filled in does not open it.
        MostraEtiq->showPopup();
    }
    return QDialog::eventFilter(obj, event);
}

// Returns at once if a dialog exists. exec blocks until the dialog closes, and the delete empties
// FEtqVend through the destructor, so the next call can open a new one.
void AbreEtqVend(QWidget* parent) {
    if (FEtqVend) return;
    auto* tela = new TFEtqVend(parent);
    tela->exec();
    delete tela;
}

// Assigns the handler on the class, not on one printer object, so no screen needs to exist when it
// is called.
void InstalaSaidaEtiquetas() {
    TFImprimirEtiqueta::Saida() = [](const plat::report::DisplayList& lista) {
        plat::report::ExecutaSaida(lista, plat::report::TextosSaida{});
    };
}
