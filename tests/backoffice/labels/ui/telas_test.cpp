/*
 * Drives the label windows as a clerk would, through their widgets and click handlers, and checks
 * what comes out: recorded messages, rows in CONFIGETIQUETA and CONFIGETIQUETACAMPOS, and where
 * the focus lands. The fixture gives each test a database connection, a message recorder and a few
 * seeded rows. It also sets the process-wide state the windows share: the TConexao connection, the
 * logged-in names, the access cache and the static fields of TFTabEtqConfig. Tests usually store
 * layouts straight in the database or build them through the window, then read them back with SQL.
 * Keyboard tests need their window made active first, because their keys go to whichever widget
 * has the focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/focovisivel.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "support/geometria.h"
#include "support/testdb.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/ui/configcampoetiqueta.h"
#include "backoffice/labels/ui/etqvend.h"
#include "backoffice/labels/ui/tabetqconfig.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// Creates the process's one QApplication on the first call and returns the same object afterwards.
// It is not deleted, so it outlives every window the tests build.
QApplication& App() {
    // Qt reads this variable while the application object is being constructed, so it has to be
    // set before that. A value already in the environment wins, which lets the tests run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static and not locals of a call that returns.
    static int argc = 1;
    static char nome[] = "ui_labels_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        // As the programs' application object: the focused control shows it.
        plat::qt::MarcaFocoVisivel(*a);
        return a;
    }();
    return *app;
}

// Fixture for all the tests here. Member order matters: members are destroyed in reverse, so the
// message recorder goes first, then the connection, then the database it was opened on.
class Telas : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    // Runs before each test. The application must exist before any widget is built, and the
    // connection must be registered before a window looks it up.
    void SetUp() override {
        App();
        TConexao::get().setConexao(con.get());
        CodEmpresaLogada = "001";
        NomeUsuarioLogado = "DEMO";
        GravaNivelAcessoCache("FTabEtqConfig", "3");
        // Opcao and RegistroEscolhido are static, so whatever the last window of the previous test
        // left in them would otherwise carry over into this one.
        TFTabEtqConfig::Opcao.clear();
        TFTabEtqConfig::RegistroEscolhido = false;
        // The salespersons go in neither by code nor by name (0002 CARLOS, 0001 BRUNA, 0003 ANA),
        // so a test that expects ANA first proves that the rows were sorted by name.
        for (const char* sql : {"INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0002', 'CARLOS')",
                                "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0001', 'BRUNA')",
                                "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0003', 'ANA')",
                                "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000001', 'AGUA')",
                                "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '001', '0000', 1)"})
            con->ExecuteDirect(sql);
    }
    // Runs while the fixture's members are still alive. The global connection pointer is cleared
    // here because con is destroyed right afterwards and the pointer would dangle.
    void TearDown() override {
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
    }
    // Reads the first column of the first row as an integer. There is no check for an empty
    // result, so the query must return a row, as COUNT(*) does.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Reads the first column of the first row as text. A result without rows gives "<nenhum>",
    // which a comparison can tell apart from a row holding an empty value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // Looks for an exact match among all the messages recorded since the list was last cleared.
    // Tests clear msgs->shown between steps so that an earlier message can't satisfy a later
    // check.
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
    // Stores a layout directly, without a window, and returns its code. With no code given it
    // takes the next free one, so successive calls on an empty table give "001", "002" and so on.
    std::string Layout(const std::string& tabela, const std::vector<std::string>& campos, const std::string& nome,
                       const std::string& codigo = "") {
        etiquetas::TConfigEtiqueta c;
        c.codEtiq = codigo.empty() ? etiquetas::ProximoCodigo(*con) : codigo;
        c.nome = nome;
        c.tabela = tabela;
        c.comando = etiquetas::MontaComando(campos, tabela == "V", false);
        etiquetas::IncluiConfigEtiqueta(*con, c);
        return c.codEtiq;
    }
    // Opens the configuration window for one kind of layout ("P" or "V" in these tests) and hands
    // ownership to the caller. The kind is set before show(), so it is in place when the window
    // handles being shown; the pending events then run before the test touches a control.
    std::unique_ptr<TFTabEtqConfig> Tela(const std::string& tabela) {
        auto t = std::make_unique<TFTabEtqConfig>(nullptr, con.get());
        t->TabelaEtiqueta = tabela;
        t->show();
        QApplication::processEvents();
        return t;
    }
    // Picks a list entry by its full text. ASSERT_EQ requires a void function and leaves only this
    // helper, so on a failed match the calling test still carries on.
    static void Escolhe(QListWidget* lista, const std::string& texto) {
        auto achados = lista->findItems(ToQString(texto), Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto;
        lista->setCurrentItem(achados[0]);
        // Being current and being selected are separate states in a Qt list, so both are set
        // explicitly.
        achados[0]->setSelected(true);
    }
};

TEST_F(Telas, AnEmptyTableWarnsAndTheFirstInclusionIsCode001) {
    auto t = Tela("V");
    // Changing, deleting and consulting each need an existing layout. The list is cleared before
    // each click, so a size of 1 means that this button gave exactly one warning.
    for (QPushButton* b : {t->BtAlt, t->BtExc, t->BtCons}) {
        msgs->shown.clear();
        b->click();
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, "Não existe nenhum registro na tabela!");
    }
    t->BtIncClick();
    // Only "Vendedor" for salesperson layouts, chosen.
    for (size_t i = 0; i < t->Tabelas.size(); ++i)
        EXPECT_EQ(t->Tabelas[i]->isEnabled(), static_cast<int>(i) == etiquetas::kIndiceVendedor) << i;
    EXPECT_EQ(t->TabelaAtual, "VENDEND");
    EXPECT_EQ(t->MostraImp->count(), 0);
    // No field settings while the new layout has no code.
    EXPECT_FALSE(t->Configurarcampo1->isEnabled());
    t->NomeEtiq->setText("CRACHA");
    Escolhe(t->MostraCampos, "CODVENDEDOR");
    t->BtDirClick();
    Escolhe(t->MostraCampos, "NOME");
    t->BtDirClick();
    msgs->shown.clear();
    // NOME is still the selected entry from the step before, so this second press tries to insert
    // the same field again.
    t->BtDirClick();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O campo selecionado já foi inserido na impressão!");
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '001' AND TABELA = 'V' AND NOME = 'CRACHA'"),
              " Select VENDEND.CODVENDEDOR,VENDEND.NOME From Vendend ");
    EXPECT_EQ(Valor("SELECT LINHA || '/' || COLUNA || '/' || USACODBARRA || '/' || CAMPOUSACODBARRA FROM CONFIGETIQUETA"),
              "16/5/N/-1");
    // Saving must leave no transaction open on the shared connection.
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Telas, CodesAreSharedByAllKinds) {
    // A product layout takes "004". The salesperson layout made next must get "005"; numbering by
    // kind would have given it "001".
    Layout("P", {"PRODUTO.CODPROD"}, "PROD", "004");
    auto t = Tela("V");
    t->BtIncClick();
    t->NomeEtiq->setText("VEND");
    Escolhe(t->MostraCampos, "NOME");
    t->BtDirClick();
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT TABELA FROM CONFIGETIQUETA WHERE CODETIQ = '005'"), "V");
}

TEST_F(Telas, TheDecreeAsksForItsFourFieldsAtAnyPosition) {
    auto t = Tela("P");
    t->BtIncClick();
    EXPECT_FALSE(t->Tabelas[etiquetas::kIndiceVendedor]->isEnabled());
    t->NomeEtiq->setText("PRECOS");
    t->cbxDecreto5903->setChecked(true);
    // Inserted first although the message names it second, so the accepted layout later holds the
    // four fields in a different order from the message.
    Escolhe(t->MostraCampos, "ETQINFPRECOAPRAZO");
    t->BtDirClick();
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Para atender ao Decreto 5.903 é necessário selecionar os campos:\rETQINFPRECOBASE, "
                        "ETQINFPRECOAPRAZO, ETQINFTXDIA E ETQINFTXMES."));
    // The refused OK must write nothing. The window stays usable, and the three fields still
    // lacking are added to the one already there.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 0);
    for (const char* f : {"ETQINFPRECOBASE", "ETQINFTXDIA", "ETQINFTXMES"}) {
        Escolhe(t->MostraCampos, f);
        t->BtDirClick();
    }
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA WHERE ATENDERDECRETO5903 = 'S'"), 1);
}

// Follows one layout through a change and then a deletion. The fields are stored with NOME first,
// so the order read back, and the order after the move, can be told apart.
TEST_F(Telas, ChangeModeReadsTheListBackAndDeletionTakesTheFieldSettings) {
    const std::string cod = Layout("V", {"VENDEND.NOME", "VENDEND.CODVENDEDOR"}, "CRACHA");
    etiquetas::TCampoEtiqueta c;
    c.codEtiq = cod;
    c.campo = "VENDEND.NOME";
    // A settings row for one field, stored so that the deletion at the end has something to take
    // along.
    etiquetas::GravaCampoEtiqueta(*con, c);
    {
        // The inner block destroys this window before a second one is opened for the deletion.
        auto t = Tela("V");
        // Typed short on purpose of the lookup: "1" must be completed to "001" before the layout
        // is found.
        t->CodEtiq->setText("1");
        TFTabEtqConfig::Opcao = "A";
        ASSERT_TRUE(t->FLocalizaEtiqueta());
        EXPECT_EQ(FromQString(t->CodEtiq->text()), "001");
        EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"VENDEND.NOME", "VENDEND.CODVENDEDOR"}));
        std::string aberto;
        // Replaces the opening of the field settings with a recorder. It notes the code, the field
        // and the numeric flag, so the expected text without " numerico" also proves that the flag
        // was false for NOME.
        t->ConfiguraCampo = [&aberto](const std::string& codigo, const std::string& campo, bool numerico) {
            aberto = codigo + " " + campo + (numerico ? " numerico" : "");
        };
        EXPECT_TRUE(t->Configurarcampo1->isEnabled());
        t->MostraImp->setCurrentRow(0);
        t->Configurarcampo1Click();
        EXPECT_EQ(aberto, "001 VENDEND.NOME");
        // The settings group writes at once.
        t->BtConfigurarClick();
        t->Coluna->SetValue(3);
        t->BtOkConfigClick();
        // Checked before the window's own OK is pressed, so the 3 can only have come from the
        // settings group's OK.
        EXPECT_EQ(Conta("SELECT COLUNA FROM CONFIGETIQUETA WHERE CODETIQ = '001'"), 3);
        // CODVENDEDOR is in row 1. Moving it up one place puts it ahead of NOME, and BtOkClick
        // then saves that order.
        t->MostraImp->setCurrentRow(1);
        t->MostraImp->item(1)->setSelected(true);
        t->SpinButton1UpClick();
        t->BtOkClick();
    }
    EXPECT_EQ(etiquetas::LeComando(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '001'")),
              (std::vector<std::string>{"VENDEND.CODVENDEDOR", "VENDEND.NOME"}));
    auto t = Tela("V");
    t->BtExcClick();
    t->CodEtiq->setText("7");
    // In deletion mode an unknown code gives a message and false. The Yes is scripted only
    // afterwards, ready for the lookup that finds the layout and asks for confirmation.
    EXPECT_FALSE(t->FLocalizaEtiqueta());
    EXPECT_TRUE(Mostrou("Configuração de etiqueta não cadastrada!"));
    t->CodEtiq->setText("001");
    msgs->script.push_back(plat::MsgButton::Yes);
    EXPECT_TRUE(t->FLocalizaEtiqueta());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 0);
    // The field settings must go with their layout; a row left behind would still carry code
    // "001".
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETACAMPOS"), 0);
}

// Takes the twelve encoding boxes through their three outcomes in turn: one blank, one repeated,
// all different. It then saves and reads the row back in a second dialog.
TEST_F(Telas, FieldSettingsCheckTheEncodingAndWriteTheRow) {
    TFConfigCampoEtiqueta d(nullptr, con.get());
    d.CodEtiqueta = "001";
    d.edCampo->setText("PRODUTO.PRECO");
    d.gbCodificacao->show();
    d.show();
    QApplication::processEvents();
    const std::string letras = "ABCDEFGHIJKL";
    // Fills boxes 0 to 10 with A to K and leaves box 11 blank. The dialog's main OK must refuse
    // this too, not only the encoding group's own button.
    for (size_t i = 0; i < 11; ++i) d.CL[i]->setText(ToQString(letras.substr(i, 1)));
    d.BtOkClick();
    EXPECT_TRUE(Mostrou("Valor Inválido.\rValor da codificação em branco."));
    // "A" is already in box 0, so the blank becomes a repeat.
    d.CL[11]->setText("A");
    msgs->shown.clear();
    d.btOkCodificacaoClick();
    EXPECT_TRUE(Mostrou("Valor Inválido.\rValor repetido para a codificação."));
    d.CL[11]->setText("L");
    msgs->shown.clear();
    d.btOkCodificacaoClick();
    EXPECT_TRUE(Mostrou("Codificação confirmada."));
    msgs->shown.clear();
    // Confirming the same encoding a second time must show nothing.
    d.btOkCodificacaoClick();
    EXPECT_TRUE(msgs->shown.empty());
    d.cbAlinhamento->setCurrentIndex(2);
    d.EspSuperior->SetValue(0.5);
    d.BtOkClick();
    // The three columns are joined without a separator: the twelve letters, then "C" for alignment
    // index 2, then 0.50 for the upper space.
    EXPECT_EQ(Valor("SELECT CODIFICACAO || ALINHAMENTO || ESPSUPERIOR FROM CONFIGETIQUETACAMPOS WHERE CODETIQ = '001' "
                    "AND CAMPO = 'PRODUTO.PRECO'"),
              "ABCDEFGHIJKLC0.50");
    // A second dialog reads the row back into its boxes.
    TFConfigCampoEtiqueta e(nullptr, con.get());
    e.CodEtiqueta = "001";
    // The code and the field name identify the row, so both are set before show(), which is when
    // the dialog loads it.
    e.edCampo->setText("PRODUTO.PRECO");
    e.show();
    QApplication::processEvents();
    EXPECT_EQ(e.TextoCodificacao, letras);
    EXPECT_EQ(FromQString(e.CL[11]->text()), "L");
    EXPECT_EQ(e.cbAlinhamento->currentIndex(), 2);
}

// The codes run on across the kinds: CARTAO 001, CAIXA 002, BALCAO 003, CAPA 004. Searching "CA"
// for kind "V" must leave out CAPA, which is a product layout, and BALCAO, which contains "CA" but
// doesn't begin with it.
TEST_F(Telas, TheSearchFindsLayoutsOfOneKindByName) {
    Layout("V", {"VENDEND.NOME"}, "CARTAO");
    Layout("V", {"VENDEND.NOME"}, "CAIXA");
    Layout("V", {"VENDEND.NOME"}, "BALCAO");
    Layout("P", {"PRODUTO.CODPROD"}, "CAPA");
    TFPesquisaEtiquetaProduto p(nullptr, con.get());
    p.TabelaEtiqueta = "V";
    p.show();
    QApplication::processEvents();
    p.edNome->setText("CA");
    p.BtLocalizarClick();
    ASSERT_EQ(p.dbgPesquisa->rowCount(), 2);
    EXPECT_EQ(FromQString(p.dbgPesquisa->item(0, 1)->text()), "CAIXA");
    EXPECT_EQ(FromQString(p.dbgPesquisa->item(1, 1)->text()), "CARTAO");
    EXPECT_TRUE(p.btConfirmar->isEnabled());
    // The first result is the current one. Sorted by name that is CAIXA, whose code is 002.
    EXPECT_EQ(p.CodEtiq(), "002");
    // Escape works in two steps: in the results it empties the grid and keeps the window open, and
    // in the name box it closes the window.
    QTest::keyClick(p.dbgPesquisa, Qt::Key_Escape);
    EXPECT_EQ(p.dbgPesquisa->rowCount(), 0);
    EXPECT_TRUE(p.isVisible());
    QTest::keyClick(p.edNome, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    p.edNome->setText("ZZ");
    p.BtLocalizarClick();
    EXPECT_TRUE(Mostrou("Etiqueta não cadastrada!"));
}

// On the clerk's display the layout's name and every title and value of the loaded grid show
// whole: the field widths of the layout ("CODVENDEDOR" in 28 pixels) are only where they start.
TEST_F(Telas, SalespersonLabelsShowTheLayoutsNameAndTheGridsTextsWhole) {
    // A long name, so that the grid's name column is put under strain.
    con->ExecuteDirect("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0004', 'MARIA APARECIDA DOS SANTOS')");
    const std::string cod = Layout("V", {"VENDEND.CODVENDEDOR", "VENDEND.NOME"}, "CRACHA");
    TFEtqVend t(nullptr, con.get());
    t.show();
    QApplication::processEvents();
    t.CodEtiq->setText(ToQString(cod));
    t.BtProcClick();
    QApplication::processEvents();
    ASSERT_EQ(t.GridVend->rowCount(), 4);
    // Failures from all the checks are gathered first and reported together at the end, so one cut
    // text doesn't hide the others.
    std::vector<std::string> falhas = mvtest::VerificaGeometria::Falhas(t, "FEtqVend");
    const auto celulas = mvtest::VerificaGeometria::CelulasCortadas(*t.GridVend, "FEtqVend");
    falhas.insert(falhas.end(), celulas.begin(), celulas.end());
    // The name the list shows, whole beside its arrow.
    QStyleOptionComboBox o;
    o.initFrom(t.MostraEtiq);
    // Asks the style for the part of the combo box left for text once the arrow is taken out; the
    // widget's full width would count space the name can't use.
    const QRect texto = t.MostraEtiq->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField,
                                                               t.MostraEtiq);
    if (texto.width() < t.MostraEtiq->fontMetrics().horizontalAdvance("CRACHA"))
        falhas.push_back("MostraEtiq: \"CRACHA\" cortado em " + std::to_string(texto.width()));
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

TEST_F(Telas, SalespersonLabelsLoadByNameAndPrintTheMarkedRows) {
    // Takes code 001, so the salesperson layout below gets 002 and "1" stands for a layout that
    // exists but is of the other kind.
    Layout("P", {"PRODUTO.CODPROD"}, "PROD");
    const std::string cod = Layout("V", {"VENDEND.CODVENDEDOR", "VENDEND.NOME"}, "CRACHA");
    TFEtqVend t(nullptr, con.get());
    t.show();
    QApplication::processEvents();
    // "2" is not completed to "002" here: it matches no entry of the list, so the filter is
    // refused.
    t.CodEtiq->setText("2");
    t.BtProcClick();
    EXPECT_TRUE(Mostrou("Escolha a etiqueta antes de fazer qualquer filtro!"));
    t.CodEtiq->setText("1");  // a product layout is not in the list
    msgs->shown.clear();
    EXPECT_FALSE(t.FValidaEtiqueta());
    EXPECT_TRUE(Mostrou("Etiqueta não cadastrada!"));
    t.CodEtiq->setText(ToQString(cod));
    // The full code selects its entry in the name list. Index 0 shows that the product layout
    // ahead of it in the table was left out.
    ASSERT_EQ(t.MostraEtiq->currentIndex(), 0);
    t.BtProcClick();
    // Row 0 of the returned grid holds the titles, so three salespersons make four rows. Column 0
    // is the mark and the last column the number of labels, which starts at 1.
    const TGradeEtiqueta g = t.Grade();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0], (std::vector<std::string>{"", "CODVENDEDOR", "NOME", "Nº Etq."}));
    EXPECT_EQ(g[1], (std::vector<std::string>{"", "0003", "ANA", "1"}));
    EXPECT_EQ(g[3][2], "CARLOS");
    EXPECT_TRUE(t.BtImp->isEnabled());
    EXPECT_FALSE(t.GridVend->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t.GridVend->item(0, 3)->flags() & Qt::ItemIsEditable);
    msgs->shown.clear();
    t.BtImpClick();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Escolha um dos vendedores para a impressão da etiqueta.");
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Information);
    // Rows are counted here with the title row as 0, so 2 is BRUNA, the same row as index 1 in the
    // grid widget. Her quantity becomes 3, and as the only marked row she gives 3 labels.
    t.AlternaMarca(2);
    t.GridVend->item(1, 3)->setText("3");
    t.BtImpClick();
    EXPECT_EQ(t.UltimaImpressao().EtiquetasImpressas(), 3);
    t.ChkMarca->setChecked(true);
    t.ChkMarcaClick();
    t.BtImpClick();
    // With every row marked the total is the sum of the quantities: ANA 1, BRUNA 3 and CARLOS 1.
    EXPECT_EQ(t.UltimaImpressao().EtiquetasImpressas(), 5);
    // The grid keeps its marks.
    EXPECT_EQ(t.Grade()[1][0], ".");
    std::string aberto = "<nenhum>";
    t.AbreConfiguracao = [&aberto](const std::string& c) { aberto = c; };
    // Opening the configuration passes on the current code and then resets this window, as the
    // layout may be changed there: no code, and printing disabled.
    t.BtConfigClick();
    EXPECT_EQ(aberto, cod);
    EXPECT_FALSE(t.BtImp->isEnabled());
    EXPECT_TRUE(t.CodEtiq->text().isEmpty());
}

} // namespace

// The Up arrow in an open list moves in the list; elsewhere it goes to the previous control. The
// field settings without their encoding group are shorter by it.
TEST_F(Telas, UpArrowStaysInAnOpenListAndTheSettingsShrinkWithoutEncoding) {
    auto t = Tela("P");
    t->Modelo->clear();
    t->Modelo->addItems({"EAN", "CODE 128"});
    // Starts on the second entry so that the Up arrow has somewhere to go.
    t->Modelo->setCurrentIndex(1);
    t->Modelo->setEnabled(true);
    t->Modelo->setFocus();
    t->Modelo->showPopup();
    QApplication::processEvents();
    QWidget* lista = t->Modelo->view();
    ASSERT_TRUE(lista->isVisible());
    QTest::keyClick(lista, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(lista->isVisible());
    // Read from the list's view, because the combo box's own index doesn't follow until an entry
    // is accepted.
    EXPECT_EQ(t->Modelo->view()->currentIndex().row(), 0);
    t->Modelo->hidePopup();

    // Two dialogs that differ only in the encoding group, which is shown by hand in one of them.
    TFConfigCampoEtiqueta sem(nullptr, con.get()), com(nullptr, con.get());
    com.gbCodificacao->show();
    sem.show();
    com.show();
    QApplication::processEvents();
    EXPECT_LT(sem.height(), com.height());
    EXPECT_GE(com.height() - sem.height(), com.gbCodificacao->height());
}

namespace {

// The clerk's keys as the display sends them, to the control that has the focus.
void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // The focus is looked up for each key, and the events are run afterwards so that a focus move
    // is finished before the next key or check.
    QTest::keyClick(QApplication::focusWidget(), k, m);
    QApplication::processEvents();
}
// Sends one key click per byte, so the text must be plain ASCII.
void Digita(const char* texto) {
    for (const char* c = texto; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
}
// Names the focused control by its objectName. "<nenhum>" means that nothing has the focus, which
// is how the walks below end once the window has closed.
std::string Focado() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : std::string("<nenhum>");
}

// Enter moves on through the layout and presses the button it reaches: "Incluir" at rest,
// "Configurar", the settings' "&Ok" and "OK". The walk types where the focus is and presses only
// Enter (and the list's own keys to pick fields); each control is reached once.
TEST_F(Telas, AnInclusionAndAChangeAreMadeByEnterAlone) {
    auto t = Tela("P");
    // Without an active window Qt reports no focus widget, and the keys would have no target.
    QApplication::setActiveWindow(t.get());
    QApplication::processEvents();
    std::vector<std::string> caminho{Focado()};
    auto enter = [&] {
        Tecla(Qt::Key_Return);
        caminho.push_back(Focado());
    };
    enter();  // "Incluir" pressed: on to the name
    Digita("gondola");
    enter();  // on to the table
    enter();  // on to the field names: two picked by the arrow and Insert
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Insert);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Insert);
    ASSERT_EQ(t->MostraImp->count(), 2);
    // Kept for the checks on the stored command, so the test doesn't depend on which fields stand
    // at those places in the list.
    const std::vector<std::string> campos = t->CamposImpressos();
    enter();  // on to the printed fields
    enter();  // on to "Configurar"
    enter();  // "Configurar" pressed: on to the lateral margin
    ASSERT_TRUE(t->GbConfig->isVisible()) << ::testing::PrintToString(caminho);
    Digita("0,5");
    // Thirteen presses are just enough: twelve lead from the lateral margin to the settings' OK
    // and the thirteenth presses it. The bound stops the loop if the group fails to close.
    for (int i = 0; i < 13 && t->GbConfig->isVisible(); ++i) enter();
    EXPECT_FALSE(t->GbConfig->isVisible());
    enter();  // "OK"
    // The streamed part is evaluated only when the check fails, so shown[0] is not read from an
    // empty list.
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(caminho, (std::vector<std::string>{"BtInc", "NomeEtiq", "Tabelas0", "MostraCampos", "MostraImp",
                                                 "BtConfigurar", "MargemLateral", "MargemSuperior", "Largura", "Altura",
                                                 "Linha", "Coluna", "Fonte", "Mascara", "TamanhoTexto", "CkUsaCodBarra",
                                                 "CkUsaRotulo", "cbxDecreto5903", "BtOkConfig", "BtOk", "<nenhum>"}));
    EXPECT_FALSE(t->isVisible());
    // "gondola" was typed in lower case and "0,5" with a decimal comma; the row holds the name in
    // capitals and the margin as 0.50.
    EXPECT_EQ(Valor("SELECT NOME || '|' || CAST(MARGEMLATERAL AS NUMERIC(9,2)) || '|' || TABELA FROM CONFIGETIQUETA"
                    " WHERE CODETIQ = '001'"),
              "GONDOLA|0.50|P");
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '001'"),
              etiquetas::MontaComando(campos, false, false));

    // The change: F3, the code, then Enter alone; the second field taken off the list by its key.
    auto a = Tela("P");
    QApplication::setActiveWindow(a.get());
    QApplication::processEvents();
    Tecla(Qt::Key_F3);
    ASSERT_EQ(Focado(), "CodEtiq");
    Digita("1");
    // The path starts again from the code box, so the second walk can be compared on its own.
    caminho = {Focado()};
    enter();  // the code looked up: on to the name
    ASSERT_EQ(a->NomeEtiq->text(), "GONDOLA");
    // The result must be VITRINE alone: typing into the box just entered replaces the loaded name
    // instead of adding to it.
    Digita("vitrine");
    enter();  // on to the table
    enter();  // on to the field names
    enter();  // on to the printed fields
    // The first entry is marked on entering the list, so one Down reaches the second and Delete
    // leaves only campos[0].
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Delete);
    ASSERT_EQ(a->MostraImp->count(), 1);
    enter();  // on to "Configurar"
    enter();  // "Configurar" pressed: on to the lateral margin
    Digita("0,3");
    for (int i = 0; i < 13 && a->GbConfig->isVisible(); ++i) enter();
    enter();  // "OK"
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(caminho, (std::vector<std::string>{"CodEtiq", "NomeEtiq", "Tabelas0", "MostraCampos", "MostraImp",
                                                 "BtConfigurar", "MargemLateral", "MargemSuperior", "Largura", "Altura",
                                                 "Linha", "Coluna", "Fonte", "Mascara", "TamanhoTexto", "CkUsaCodBarra",
                                                 "CkUsaRotulo", "cbxDecreto5903", "BtOkConfig", "BtOk", "<nenhum>"}));
    EXPECT_EQ(Valor("SELECT NOME || '|' || CAST(MARGEMLATERAL AS NUMERIC(9,2)) FROM CONFIGETIQUETA WHERE CODETIQ = '001'"),
              "VITRINE|0.30");
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '001'"),
              etiquetas::MontaComando({campos[0]}, false, false));
    // The change must update the stored layout, not add a second one.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 1);
}

// A held Enter on "Incluir" opens the inclusion and nothing more.
// Each list takes its key on the entry it marks as it is entered, with no arrow pressed first:
// Insert in the field names adds the first field, Delete in the printed fields removes the first.
TEST_F(Telas, InsertAndDeleteActOnTheEntryEachListMarksAsItIsEntered) {
    auto t = Tela("P");
    QApplication::setActiveWindow(t.get());
    QApplication::processEvents();
    Tecla(Qt::Key_Return);  // "Incluir" pressed: on to the name
    Digita("gondola");
    Tecla(Qt::Key_Return);  // on to the table
    Tecla(Qt::Key_Return);  // on to the field names
    ASSERT_EQ(Focado(), "MostraCampos");
    // With a single field in the list, finding the first one inserted would prove nothing.
    ASSERT_GT(t->MostraCampos->count(), 1);
    Tecla(Qt::Key_Insert);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    ASSERT_EQ(t->MostraImp->count(), 1);
    // The printed list holds the field with its table in front, while the list of names shows the
    // bare field.
    EXPECT_EQ(FromQString(t->MostraImp->item(0)->text()),
              t->TabelaAtual + "." + FromQString(t->MostraCampos->item(0)->text()));
    Tecla(Qt::Key_Right, Qt::ControlModifier);  // on to the printed fields
    ASSERT_EQ(Focado(), "MostraImp");
    Tecla(Qt::Key_Delete);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(t->MostraImp->count(), 0);
}

TEST_F(Telas, AHeldEnterActsOnce) {
    auto t = Tela("P");
    QApplication::setActiveWindow(t.get());
    QApplication::processEvents();
    ASSERT_EQ(Focado(), "BtInc");
    // A held key is one press followed by presses flagged as auto-repeat, with no release between
    // them. QTest::keyClick sends a release each time, so the events are built by hand.
    QKeyEvent primeira(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", false);
    QApplication::sendEvent(QApplication::focusWidget(), &primeira);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repetida(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        // The focus is read again for each repeat, so these arrive at the name box. Had one of
        // them been obeyed, the focus would have moved on to the table choice.
        QApplication::sendEvent(QApplication::focusWidget(), &repetida);
    }
    EXPECT_EQ(TFTabEtqConfig::Opcao, "I");
    EXPECT_EQ(Focado(), "NomeEtiq");
}

// Every kind of control of the screen shows the focus the program or Enter gave it.
TEST_F(Telas, EveryControlShowsItsFocus) {
    auto t = Tela("P");
    QApplication::setActiveWindow(t.get());
    t->BtIncClick();
    QApplication::processEvents();
    // When this variable names a folder, the two pictures of each control are saved there for
    // viewing; otherwise nothing is written.
    const QByteArray pasta = qgetenv("MV_FOCO_PNG");
    // The order counts: the controls of the main window come first, because from MargemLateral on
    // the settings group is open and the remaining ones are reached inside it.
    for (QWidget* w : std::initializer_list<QWidget*>{t->Tabelas[0], t->MostraCampos, t->MostraImp, t->BtConfigurar,
                                                      t->BtOk, t->NomeEtiq, t->MargemLateral, t->CkUsaCodBarra,
                                                      t->Modelo, t->BtOkConfig}) {
        SCOPED_TRACE(w->objectName().toStdString());
        if (w == t->MargemLateral) {
            // The settings, over the table choice.
            t->BtConfigurarClick();
            // Bar codes are switched on so that Modelo, checked later in the list, can take the
            // focus.
            t->CkUsaCodBarra->setChecked(true);
            t->CkUsaCodBarraClick();
            // Lays the group out again at once, so that controls which have just appeared have
            // their final size before they are pictured.
            t->GbConfig->layout()->activate();
            t->GbConfig->adjustSize();
            QApplication::processEvents();
        }
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        (w == t->NomeEtiq ? static_cast<QWidget*>(t->BtOk) : t->NomeEtiq)->setFocus();
        QApplication::processEvents();
        // Taken while another control has the focus, as the picture to compare against.
        const QImage sem = w->grab().toImage();
        w->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus());
        const QImage com = w->grab().toImage();
        if (!pasta.isEmpty()) {
            sem.save(QString::fromLocal8Bit(pasta) + "/" + w->objectName() + "_sem.png");
            com.save(QString::fromLocal8Bit(pasta) + "/" + w->objectName() + "_com.png");
        }
        // The mark is drawn in the selection colour (a list grows when its hint shows: its
        // pictures are not compared pixel by pixel).
        auto realcados = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Counts pixels whose blue exceeds their red by more than 60. A blue of (0,
                    // 120, 215) counts; white, black and greys have a difference of 0 and don't.
                    n += c.blue() - c.red() > 60;
                }
            return n;
        };
        // Only the added pixels count, so blue already in the control doesn't help. A one-pixel
        // line down both sides gives just 2 × height, and more is required: a control 25 pixels
        // high needs over 50.
        EXPECT_GT(realcados(com) - realcados(sem), 2 * w->height());
    }
}

} // namespace

namespace {

// The field settings, the layout search and the salesperson labels: Enter on a focused button
// presses it, as Space does ("Cancelar", "Sair" close the window).
TEST_F(Telas, EnterPressesTheFocusedButtonOfTheOtherLabelWindows) {
    TFConfigCampoEtiqueta campo(nullptr, con.get());
    TFPesquisaEtiquetaProduto pesquisa(nullptr, con.get());
    TFEtqVend vend(nullptr, con.get());
    const std::vector<std::pair<QWidget*, QPushButton*>> casos = {
        {&campo, campo.BtCancelar}, {&pesquisa, pesquisa.btSair}, {&vend, vend.BtSair}};
    for (const auto& [janela, botao] : casos) {
        SCOPED_TRACE(botao->objectName().toStdString());
        janela->show();
        // Each window is activated in its turn, since a button in an inactive window would not
        // report the focus.
        QApplication::setActiveWindow(janela);
        QApplication::processEvents();
        botao->setFocus();
        ASSERT_TRUE(botao->hasFocus());
        QTest::keyClick(botao, Qt::Key_Return);
        QApplication::processEvents();
        // The windows are local objects, so closing them hides them and they can still be asked
        // whether they are visible.
        EXPECT_FALSE(janela->isVisible());
    }
}

} // namespace
