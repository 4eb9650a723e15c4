/*
 * Drives the customer form TFCadClie without a display, by calling its button, key and grid
 * handlers directly, and checks three outcomes: what the grids and fields show, which messages
 * were recorded, and which rows the database holds. The base fixture gives each test a fresh
 * database, connection and message recorder; most tests insert their rows and set globals, then
 * open the form, since what it loads depends on them. The derived fixture adds the ophthalmic
 * consultations, which live in a cache on the form until the customer's save writes them. Static
 * hooks of the form stand in for dialogs, printing and the second database; they and several
 * globals outlive a test, so the code puts them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "backoffice/customers/ui/sessaotelaclientes.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "platform/report/report.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "support/testdb.h"
#include "backoffice/customers/dados.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/consultasoftalmologicas.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// The application is created on the first call and kept in a function-local static, because Qt
// allows one QApplication per process and several tests need it. It is never deleted, so no Qt
// teardown runs among the static destructors at exit.
QApplication& AppDosSatelites() {
    // The platform plugin is chosen while QApplication is being constructed, so the variable has
    // to be set before that. A value already given in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both need
    // static storage, not the stack of this call.
    static int argc = 1;
    static char nome[] = "ui_customers_satellites_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Base fixture. Member order matters: the connection is opened from db and the form receives the
// raw connection, so the members are destroyed in reverse, form first and database last.
class Satelites : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // Records what the form would show: shown holds the messages in order, and script takes
    // answers queued in advance for questions, as in script.push_back(plat::MsgButton::Yes).
    plat::ScopedRecordingMessages msgs;
    std::unique_ptr<TFCadClie> tela;

    void SetUp() override {
        // No widget may be constructed before the application object exists, so this comes ahead
        // of any form.
        AppDosSatelites();
        mvtest::AbreSessaoTelaClientes(*con);
        // The parameters row is inserted here, before any form opens. The derived fixture changes
        // this same row with an UPDATE, which would touch nothing if the row were not there.
        mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'N')"});
    }
    // The form goes first, while the connection it was given is still alive. Then the parameter
    // singleton and the global connection pointer are reset, so that the next test does not meet
    // values or a pointer belonging to this one; con itself is destroyed with the members
    // afterwards.
    void TearDown() override {
        tela.reset();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
    // Called by a test once its rows and globals are ready. A widget really gets the focus only in
    // the active window, hence setActiveWindow, and processEvents delivers the pending show and
    // activation events before the test goes on.
    void Abre() {
        tela = std::make_unique<TFCadClie>(nullptr, con.get());
        tela->show();
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    // Writes a contact cell as if typed, growing the grid when needed: row 1 in a one-row grid
    // makes it two rows. setItem hands the new item to the table, which deletes the one it
    // replaces, so a pointer to the old item must not be kept. No key handler is called here.
    void Celula(int l, int c, const std::string& t) {
        auto* g = tela->GridContatos;
        if (g->rowCount() <= l) g->setRowCount(l + 1);
        g->setItem(l, c, new QTableWidgetItem(ToQString(t)));
    }
    // A cell without an item reads as an empty string, so a comparison with "" holds both for a
    // blank cell and for one never filled.
    std::string Celula(int l, int c) {
        auto* i = tela->GridContatos->item(l, c);
        return i ? FromQString(i->text()) : std::string();
    }
    // Fills in a set of customer fields and presses Ok. It does not start the inclusion:
    // BtIncClick has to come first, and after a refused Ok it is called again on the same open
    // inclusion. Other fields keep what the test put in them. The outcome is not returned; the
    // test reads it from the database or the messages.
    void Inclui(const std::string& nome) {
        tela->Nome->setText(ToQString(nome));
        tela->CodTipoPes->setText("F");
        tela->Endereco->setText("RUA A");
        tela->edtNumero->setText("10");
        tela->Bairro->setText("CENTRO");
        tela->Estado->setText("MG");
        tela->CodCidade->setText("00001");
        tela->Cep->SetValue("30110000");
        tela->BtOkClick();
    }
    int Conta(const std::string& sql) { return mvtest::ContaSql(*con, sql); }
    std::string Valor(const std::string& sql) { return mvtest::ValorSql(*con, sql); }
    // Compares the whole text, not a part of it, against the messages since the list was last
    // cleared. Tests therefore clear shown before an action when an earlier message could answer
    // for it.
    bool Mostrou(const std::string& t) {
        for (const auto& m : msgs->shown)
            if (m.text == t) return true;
        return false;
    }
};

// The rule is a static function, so this needs neither the fixture nor a form.
TEST(EmailContato, TheRowsAddressRule) {
    for (const char* bom : {"joao@x.com", "joao.silva@empresa.com.br"})
        EXPECT_TRUE(TFCadClie::FEmailContatoValido(bom)) << bom;
    // Each string breaks the rule in one way: empty, nothing between the @ and the dot, two dots
    // in a row, bytes outside ASCII, a leading dot, two @ signs, a trailing dot.
    for (const char* ruim : {"", "a@.com", "a..b@x.com", "a\xe7\xe3o@x.com", ".a@x.com", "a@b@x.com", "a@x.com."})
        EXPECT_FALSE(TFCadClie::FEmailContatoValido(ruim)) << ruim;
}

TEST_F(Satelites, ContactsAreStoredByTheSaveAndTheMainEmailAfterIt) {
    Abre();
    tela->BtIncClick();
    Celula(0, 0, "JOAO");
    Celula(0, 1, "(31) 3333-4444");
    Celula(0, 2, "joao@x.com");
    Celula(0, 7, "*");  // boleto, in the layout without electronic documents
    // A second row with an address but no name. The later count of two is made of JOAO and the
    // main e-mail's row, which shows that this one is left out of the save without stopping it.
    Celula(1, 0, "");
    Celula(1, 2, "semnome@x.com");
    tela->EMail->setText("cliente@x.com");
    Inclui("MARIA");
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000001'"), 1) << msgs->shown.back().text;
    ASSERT_FALSE(tela->UtilizaDocumentoEletronico());
    // COALESCE turns a null flag into a visible word; without it, joining a null with || would
    // make the whole result null. The expected text also shows the phone reduced to digits, "(31)
    // 3333-4444" becoming 3133334444, and the boleto flag kept as 1 while the quote flag is N.
    EXPECT_EQ(Valor("SELECT TELEFONE || '|' || COALESCE(ENVIAREMAILNFE, 'nulo') || '|' || ENVIAREMAILBOLETO || '|' || "
                    "ENVIAREMAILORCAMENTO FROM CLIENTECONTATOS WHERE CONTATO = 'JOAO'"),
              "3133334444|nulo|1|N");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTECONTATOS WHERE CODCLIENTE = '00000001'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTECONTATOS WHERE CODCLIENTE = '00000001' AND CONTATO = 'JOAO' AND "
                    "TELEFONE = '3133334444' AND ENVIAREMAILNFE IS NULL AND ENVIAREMAILBOLETO = 1 AND "
                    "ENVIAREMAILORCAMENTO = 'N'"),
              1);
    // The address from the EMail field becomes a contact row of its own under a fixed name, with
    // its four flags on although nothing was ticked for it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTECONTATOS WHERE CODCLIENTE = '00000001' AND CONTATO = 'Email Principal' "
                    "AND EMAIL = 'cliente@x.com' AND ENVIAREMAILNFE = 'S' AND ENVIAREMAILORCAMENTO = 'S' AND "
                    "ENVIAREMAILPDV = 'S' AND ENVIAREMAILBOLETO = 1"),
              1);
    // Shown again: the phone formatted, one empty row at the end.
    tela->BtCancelarClick();
    // Loads the customer the way a clerk does: consultation mode, the code typed short, then
    // Enter. "1" finds the customer stored as 00000001.
    tela->BtConsClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->setText("1");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    ASSERT_EQ(tela->GridContatos->rowCount(), 3);
    // Typed with a space after the area code and shown without it: the text is rebuilt from the
    // stored digits, not remembered from the typing.
    EXPECT_EQ(Celula(0, 1), "(31)3333-4444");
}

TEST_F(Satelites, TheNameCellTakesAtMostFiftyCharacters) {
    Abre();
    auto* g = tela->GridContatos;
    QStyleOptionViewItem o;
    // Asks the grid's delegate for its cell editors directly, with no editing session. The editors
    // are children of the viewport but owned by the unique_ptrs; they are destroyed at the end of
    // the test, before the form, so the viewport no longer lists them when it goes.
    std::unique_ptr<QWidget> nome(g->itemDelegate()->createEditor(g->viewport(), o, g->model()->index(0, 0)));
    std::unique_ptr<QWidget> email(g->itemDelegate()->createEditor(g->viewport(), o, g->model()->index(0, 2)));
    ASSERT_NE(qobject_cast<QLineEdit*>(nome.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(nome.get())->maxLength(), 50);
    // The address column gets an editor without the name's limit, which shows that the limit
    // belongs to the column and not to the whole grid.
    EXPECT_NE(qobject_cast<QLineEdit*>(email.get())->maxLength(), 50);
}

TEST_F(Satelites, TheGridRefusesANamelessRowAndABadAddress) {
    Abre();
    tela->BtIncClick();
    Celula(0, 2, "joao@x.com");
    // The handler works on the current cell, so the cell is selected before each key or double
    // click.
    tela->GridContatos->setCurrentCell(0, 2);
    EXPECT_TRUE(tela->GridContatosKeyDown(Qt::Key_Return));
    EXPECT_TRUE(Mostrou("O nome do contato não pode ficar em branco."));
    // With the name blank, the cursor is sent back from the address column to the name column,
    // where the clerk has to type.
    EXPECT_EQ(tela->GridContatos->currentColumn(), 0);
    Celula(0, 0, "JOAO");
    Celula(0, 2, "a..b@x.com");
    tela->GridContatos->setCurrentCell(0, 2);
    tela->GridContatosKeyDown(Qt::Key_Return);
    EXPECT_TRUE(Mostrou("E-mail inválido."));
    // The refused address is wiped from the cell. The next step relies on this: the flag is tried
    // in a row that has a name but no address.
    EXPECT_EQ(Celula(0, 2), "");
    // A flag needs a valid address; clearing it never does.
    tela->GridContatos->setCurrentCell(0, 5);
    // The double click turns the flag on or off. Here it would turn it on, which the blank address
    // prevents.
    tela->GridContatosDblClick();
    EXPECT_EQ(Celula(0, 5), "");
    Celula(0, 2, "joao@x.com");
    tela->GridContatos->setCurrentCell(0, 5);
    tela->GridContatosDblClick();
    EXPECT_EQ(Celula(0, 5), "*");
    // The address is removed while the flag is on. The current cell is still column 5, so the
    // double click now turns the flag off, with no address to check.
    Celula(0, 2, "");
    tela->GridContatosDblClick();
    EXPECT_EQ(Celula(0, 5), "");
}

// A contact's address stored before the address rule: Enter over it and a ticked flag keep it as
// stored, and the alteration's Ok stores it again; one typed over it is checked as typed.
TEST_F(Satelites, AContactsAddressStoredBeforeTheRuleIsKeptThroughEnterAndOk) {
    // Inserted by SQL, which goes round the form's own check; that is how an address with two dots
    // in a row gets into the table at all.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, LIMITECREDITO, ATIVO, CLIBLOQUEADO, PESSOA_FJ, "
                           "CGCCPF, DT_CADASTRO) VALUES ('00000001', 'MARIA', 100, 'S', 'N', 'F', '11144477735', "
                           "'2026-01-05')",
                           "INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, CONTATO, NOME, EMAIL, "
                           "ENVIAREMAILORCAMENTO) VALUES ('00000001', 1, 'JOAO', 'JOAO', 'joao..silva@x.com', 'S')"});
    Abre();
    tela->BtAltClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->setText("1");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    // The row inserted above has no person type from this table's CODTIPO fields nor any street,
    // number, district, city or postal code, so these are typed before Ok is pressed.
    tela->CodTipoPes->setText("F");
    tela->Endereco->setText("RUA A");
    tela->edtNumero->setText("10");
    tela->Bairro->setText("CENTRO");
    tela->Estado->setText("MG");
    tela->CodCidade->setText("00001");
    tela->Cep->SetValue("30110000");
    ASSERT_EQ(Celula(0, 2), "joao..silva@x.com");
    // Cleared after loading, so that the checks below see only what Enter and the double click
    // say.
    msgs->shown.clear();
    tela->GridContatos->setCurrentCell(0, 2);
    EXPECT_TRUE(tela->GridContatosKeyDown(Qt::Key_Return));
    EXPECT_FALSE(Mostrou("E-mail inválido."));
    EXPECT_EQ(Celula(0, 2), "joao..silva@x.com");
    // Column 6 is the flag saved as ENVIAREMAILPDV, as the S read back after Ok shows. Ticking it
    // asks about the address again, and the stored one has to pass this time too.
    tela->GridContatos->setCurrentCell(0, 6);
    tela->GridContatosDblClick();
    EXPECT_FALSE(Mostrou("E-mail inválido."));
    EXPECT_EQ(Celula(0, 6), "*");
    tela->BtOkClick();
    // What follows << is evaluated only when the check fails; it then shows the last message,
    // usually the form's reason for refusing the save. The empty case is tested first because
    // back() on an empty vector is undefined.
    EXPECT_EQ(Valor("SELECT TRIM(EMAIL) || '|' || ENVIAREMAILPDV FROM CLIENTECONTATOS WHERE CODCLIENTE = '00000001'"),
              "joao..silva@x.com|S")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    // A contact stored without an address still has none: Enter and a flag ask for one.
    mvtest::ExecutaSql(*con, {"UPDATE CLIENTECONTATOS SET EMAIL = NULL, ENVIAREMAILPDV = 'N'"});
    tela->BtAltClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->setText("1");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Celula(0, 0), "JOAO");
    msgs->shown.clear();
    tela->GridContatos->setCurrentCell(0, 2);
    tela->GridContatosKeyDown(Qt::Key_Return);
    EXPECT_TRUE(Mostrou("E-mail inválido."));
    msgs->shown.clear();
    tela->GridContatos->setCurrentCell(0, 6);
    tela->GridContatosDblClick();
    EXPECT_TRUE(Mostrou("E-mail inválido."));
    EXPECT_EQ(Celula(0, 6), "");
}

// Trace: from DANI, code 1, to DORA 2, DORA 3, past DORA F0000001, to DUDU 4. The fourth step
// finds nobody, so the form stays on 4 and says so. Code 3 is inserted before 2, so the order of
// insertion cannot pass for the order of codes.
TEST_F(Satelites, SteppingByNameVisitsSameNamesInCodeOrderAndSkipsFCodes) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) VALUES ('00000001', 'DANI', 'S', 'F')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) VALUES ('00000003', 'DORA', 'S', 'F')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) VALUES ('00000002', 'DORA', 'S', 'F')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) VALUES ('F0000001', 'DORA', 'S', 'F')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) VALUES ('00000004', 'DUDU', 'S', 'F')"});
    Abre();
    // PMostraDados takes the customer and the mode from these globals, so both are set before the
    // call.
    ClienteAMostrar = "00000001";
    ModoCadastro = "P";
    tela->PMostraDados();
    std::vector<std::string> visitados;
    for (int i = 0; i < 4; ++i) {
        tela->BtProximoClick();
        visitados.push_back(FromQString(tela->CodCliente->text()));
    }
    EXPECT_EQ(visitados, (std::vector<std::string>{"00000002", "00000003", "00000004", "00000004"}));
    EXPECT_EQ(msgs->shown.back().text, "Próximo cliente não encontrado.");
    // Going back from DUDU passes over the F code as well and lands on the last of the ordinary
    // codes with the name DORA.
    tela->BtAnteriorClick();
    EXPECT_EQ(FromQString(tela->CodCliente->text()), "00000003");
}

TEST_F(Satelites, ThePrintoutSharesTheDatesLineAndSkipsAbsentParts) {
    mvtest::PastaImpressao pasta;
    // Points the LPT1 port at a file in the test's folder, so anything sent to the port would
    // leave a file that the test can look for.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    // Must equal the SISTEMA of the RELATORP row inserted next, which is the printer setup meant
    // for this form.
    SistemaChamador = "MVC";
    mvtest::ExecutaSql(*con, {"INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, "
                           "LINHASRODAPE, LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', "
                           "'FCadClie', '0', '*DEFAULT*', 66, 0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ, DT_CADASTRO, DT_VALCAD) VALUES "
                           "('00000001', 'DANI', 'S', 'F', '2026-01-05', '2027-01-05')"});
    Abre();
    ClienteAMostrar = "00000001";
    ModoCadastro = "P";
    tela->PMostraDados();
    // The hook answers the print question in place of a dialog. With "C" nothing may reach the
    // port, so its file must not exist after the click.
    TFCadClie::PerguntaImpressao() = [] { return std::string("C"); };
    tela->BtImprimirClick();
    EXPECT_FALSE(std::filesystem::exists(pasta.Caminho("lpt1.prn")));
    // The print choice is a global, so it is reset to its defaults before the fields this test
    // needs are set; leftovers of an earlier choice would change where the output goes.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("cliente.txt");
    TFCadClie::PerguntaImpressao() = [] { return std::string("I"); };
    tela->BtImprimirClick();
    TFilePage paginas;
    paginas.setNomeArquivo(pasta.Caminho("cliente.txt"));
    ASSERT_TRUE(paginas.abre());
    std::string texto;
    ASSERT_TRUE(paginas.lePagina(1, texto));
    EXPECT_NE(texto.find("Relatório de Cliente"), std::string::npos);
    std::string datas;
    // Line ends are reduced to a single \n before splitting, so that no \r stays on a line. The
    // line with the first date label is kept for the column checks.
    for (const std::string& l : plat::SplitString(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll), "\n"))
        if (l.find("Cliente desde") != std::string::npos) datas = l;
    ASSERT_FALSE(datas.empty()) << texto;
    // find gives zero-based offsets within the line. The first label is 19 characters long and
    // starts at 2, so its value starts at 21 and has up to 39 before the second label starts at
    // 40. Both labels being found in datas is what proves that the dates share a line.
    EXPECT_EQ(datas.find("Cliente desde....: "), 2u);
    EXPECT_EQ(datas.find("Renovar em: "), 40u);
    // The customer has no dependents, so their label must not appear at all, not even with an
    // empty value.
    EXPECT_EQ(texto.find("Dependentes: "), std::string::npos);
    TFCadClie::PerguntaImpressao() = [] { return std::string("C"); };
}

TEST_F(Satelites, TermsAndFormsAreTickedConfirmedAndLimited) {
    std::vector<std::string> cmds;
    // Eleven terms, one more than the ten allowed. The last code jumps to 015, so the item at
    // index 10 is 015 and not 011, which tells a code apart from a position in the text expected
    // below.
    for (const char* c : {"001", "002", "003", "004", "005", "006", "007", "008", "009", "010", "015"})
        cmds.push_back(std::string("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) VALUES ('") + c + "', 'PRAZO " +
                       c + "', 'N')");
    // Fourteen forms of payment, one more than the thirteen allowed. Codes below ten get a leading
    // zero: 1 gives "01", 14 stays "14".
    for (int i = 1; i <= 14; ++i) {
        const std::string c = (i < 10 ? "0" : "") + std::to_string(i);
        cmds.push_back("INSERT INTO FORPGTO (CODFORMA, DESCFORMA) VALUES ('" + c + "', 'FORMA " + c + "')");
    }
    mvtest::ExecutaSql(*con, cmds);
    Abre();
    tela->BtIncClick();
    tela->BtIncPrazoFormaClick();
    // The two lists are found by object name inside the group box. The pointers are used again
    // after the box is closed and reopened, so the form has to keep the same list widgets.
    auto* pr = tela->GbPrazoForma->findChild<QListWidget*>("CheckListPr");
    auto* fr = tela->GbPrazoForma->findChild<QListWidget*>("CheckListFr");
    ASSERT_EQ(pr->count(), 11);
    ASSERT_EQ(fr->count(), 14);
    pr->item(0)->setCheckState(Qt::Checked);
    pr->item(10)->setCheckState(Qt::Checked);
    tela->BtConfPrFrClick();
    // The chosen codes are kept as one string, each followed by a slash, in list order.
    EXPECT_EQ(tela->PrazosLiberados(), "001/015/");
    EXPECT_FALSE(tela->GbPrazoForma->isVisible());
    tela->BtIncPrazoFormaClick();
    EXPECT_EQ(pr->item(10)->checkState(), Qt::Checked);
    // Items 0 and 10 are already ticked from the confirmed choice. Ticking 1 to 8 brings the total
    // to ten, so item 9 is the eleventh and sets off the message. setCheckState raises the list's
    // change signal just as a click does, which is how the form gets to react.
    for (int i = 0; i < 11; ++i) pr->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(msgs->shown.back().text, "O número máximo de seleções foi excedido. Selecione até 10 prazos e até 13 formas.");
    int marcados = 0;
    for (int i = 0; i < 11; ++i) marcados += pr->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(marcados, 10);
    msgs->Clear();
    // Thirteen is exactly the limit for forms and must pass in silence; only the fourteenth is
    // unticked again.
    for (int i = 0; i < 13; ++i) fr->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(msgs->shown.empty());
    fr->item(13)->setCheckState(Qt::Checked);
    EXPECT_EQ(fr->item(13)->checkState(), Qt::Unchecked);
    // Cancelling keeps the lists as they were.
    tela->BtCancelPrFrClick();
    EXPECT_EQ(tela->PrazosLiberados(), "001/015/");
    EXPECT_EQ(tela->FormasLiberadas(), "");
}

TEST_F(Satelites, AccountsPerBranchWhenSwitchedOn) {
    // A global that the form and its save go by, set before the form opens and put back at the end
    // of the test because it outlives the fixture.
    UsaContaPorFilial = true;
    // UPDATE OR INSERT with MATCHING leaves one row per branch whether or not the test database
    // already has that branch.
    mvtest::ExecutaSql(*con, {"UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA UM') MATCHING (CODEMPRESA)",
                           "UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DOIS') MATCHING (CODEMPRESA)",
                           "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (123, '1.1.1', 'CLIENTES')"});
    Abre();
    tela->BtIncClick();
    tela->CtCtBred->setText("123");
    Inclui("MARIA");
    // One account typed in the main field gives one row, for branch 01; branch 02 gets none
    // although it is registered.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIENTE WHERE CODCLIENTE = '00000001'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIENTE WHERE CODCLIENTE = '00000001' AND CODEMPRESA = '01' AND "
                    "CONTAREDU = '123'"),
              1);
    // An account missing from the chart shows 25 question marks.
    mvtest::ExecutaSql(*con, {"INSERT INTO COMPCLIENTE (CODEMPRESA, CODCLIENTE, CONTAREDU) VALUES ('02', '00000001', '999')"});
    ClienteAMostrar = "00000001";
    ModoCadastro = "P";
    tela->PMostraDados();
    auto* g = tela->gbContas->findChild<QTableWidget*>("GridContas");
    ASSERT_NE(g, nullptr);
    // The branches' rows are found by the code at the start of column 0, so the test does not
    // depend on their order. The -1 lets the assertions below stop the test before a row that was
    // not found is used as an index.
    int um = -1, dois = -1;
    for (int l = 0; l < g->rowCount(); ++l) {
        if (g->item(l, 0)->text().startsWith("01")) um = l;
        if (g->item(l, 0)->text().startsWith("02")) dois = l;
    }
    ASSERT_GE(um, 0);
    ASSERT_GE(dois, 0);
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "999");
    EXPECT_EQ(FromQString(g->item(dois, 2)->text()), std::string(25, '?'));
    EXPECT_EQ(FromQString(g->item(um, 2)->text()), "CLIENTES");
    // Typing into the list: a blank account opens the chart's list; Enter takes its account,
    // Escape empties the row.
    ModoCadastro = "A";
    tela->btListarContasClick();
    auto* lista = tela->gbContas->findChild<QTableWidget*>("ListaContas");
    ASSERT_NE(lista, nullptr);
    g->setCurrentCell(dois, 1);
    g->item(dois, 1)->setText("");
    EXPECT_TRUE(tela->GridContasEnter());
    // isHidden looks only at the widget's own state, while isVisible would also depend on the
    // windows and boxes around it.
    ASSERT_FALSE(lista->isHidden());
    // The chart holds a single account, so the list has one row and Enter can only take 123. Its
    // description comes along into column 2.
    ASSERT_EQ(lista->rowCount(), 1);
    EXPECT_TRUE(tela->ListaContasKeyDown(Qt::Key_Return));
    EXPECT_TRUE(lista->isHidden());
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "123");
    EXPECT_EQ(FromQString(g->item(dois, 2)->text()), "CLIENTES");
    // The double click opens the chart's list again on a row that is already filled. Escape does
    // not bring 123 back: it empties both the account and its description.
    tela->GridContasDblClick();
    EXPECT_TRUE(tela->ListaContasKeyDown(Qt::Key_Escape));
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "");
    EXPECT_EQ(FromQString(g->item(dois, 2)->text()), "");
    UsaContaPorFilial = false;
}

// An account typed into the list per branch and never entered is checked by OK as Enter checks
// it: an unknown one is refused with the list on view, its row current and emptied, and nothing is
// stored; a known one is stored with the customer.
TEST_F(Satelites, OkChecksEveryAccountTypedInTheListPerBranch) {
    UsaContaPorFilial = true;
    mvtest::ExecutaSql(*con, {"UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA UM') MATCHING (CODEMPRESA)",
                           "UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DOIS') MATCHING (CODEMPRESA)",
                           "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (123, '1.1.1', 'CLIENTES')"});
    Abre();
    tela->BtIncClick();
    tela->btListarContasClick();
    auto* g = tela->gbContas->findChild<QTableWidget*>("GridContas");
    ASSERT_NE(g, nullptr);
    int dois = -1;
    for (int l = 0; l < g->rowCount(); ++l)
        if (g->item(l, 0)->text().startsWith("02")) dois = l;
    ASSERT_GE(dois, 0);
    // setText on the item skips the Enter handler, so 777 is still unchecked when the list is
    // closed and Ok pressed.
    g->item(dois, 1)->setText("777");
    tela->btFecharContasClick();
    Inclui("MARIA");
    EXPECT_TRUE(Mostrou("Conta não cadastrada.")) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE NOME = 'MARIA'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIENTE"), 0);
    // The list was closed before Ok, so its being visible now is the form's doing: it brings the
    // clerk back to the row that needs mending.
    EXPECT_TRUE(tela->gbContas->isVisible());
    EXPECT_EQ(g->currentRow(), dois);
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "");
    // Mended in place. The inclusion is still open after the refusal, so Inclui is called again
    // without BtIncClick.
    g->item(dois, 1)->setText("123");
    msgs->shown.clear();
    Inclui("MARIA");
    EXPECT_FALSE(Mostrou("Conta não cadastrada."));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIENTE WHERE CODEMPRESA = '02' AND CONTAREDU = '123'"), 1);
    UsaContaPorFilial = false;
}

// An account stored for a branch stays as stored through alterations, even one the chart has lost
// since: OK checks what the clerk typed, not what is stored, and two OKs in a row keep the row. An
// unknown account typed over it is refused by Enter and by OK and stays on view to be mended, the
// stored one untouched in the database.
TEST_F(Satelites, AnAccountStoredPerBranchIsKeptThroughTwoAlterationsOk) {
    UsaContaPorFilial = true;
    mvtest::ExecutaSql(*con, {"UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA UM') MATCHING (CODEMPRESA)",
                           "UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DOIS') MATCHING (CODEMPRESA)",
                           "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (123, '1.1.1', 'CLIENTES')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, LIMITECREDITO, ATIVO, CLIBLOQUEADO, PESSOA_FJ, "
                           "CGCCPF, DT_CADASTRO) VALUES ('00000001', 'MARIA', 100, 'S', 'N', 'F', '11144477735', "
                           "'2026-01-05')",
                           "INSERT INTO COMPCLIENTE (CODEMPRESA, CODCLIENTE, CONTAREDU) VALUES ('01', '00000001', '123')",
                           "INSERT INTO COMPCLIENTE (CODEMPRESA, CODCLIENTE, CONTAREDU) VALUES ('02', '00000001', '999')"});
    Abre();
    // Starts an alteration of customer 1 and types the fields the save needs. It sets the street
    // to RUA A every time, so a test that wants another street has to write it after this call.
    auto altera = [this] {
        tela->BtAltClick();
        tela->CodCliente->setFocus();
        tela->CodCliente->setText("1");
        QTest::keyClick(tela->CodCliente, Qt::Key_Return);
        QApplication::processEvents();
        tela->CodTipoPes->setText("F");
        tela->Endereco->setText("RUA A");
        tela->edtNumero->setText("10");
        tela->Bairro->setText("CENTRO");
        tela->Estado->setText("MG");
        tela->CodCidade->setText("00001");
        tela->Cep->SetValue("30110000");
    };
    // Puts the customer's accounts into one string, such as "01=123 02=999", so that one
    // comparison catches a lost, added or changed row. The inner query gives the branch order, and
    // TRIM removes padding from the account.
    const std::string contas = "SELECT LIST(CODEMPRESA || '=' || TRIM(CONTAREDU), ' ') FROM (SELECT CODEMPRESA, "
                               "CONTAREDU FROM COMPCLIENTE WHERE CODCLIENTE = '00000001' ORDER BY CODEMPRESA)";
    // Two turns, because an account kept by the first Ok could still be lost by the second, which
    // starts from what the first one wrote. The street differs each time, so reading it back
    // proves that the save really went through.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        altera();
        msgs->shown.clear();
        tela->Endereco->setText(vez == 1 ? "RUA B" : "RUA C");
        tela->BtOkClick();
        EXPECT_FALSE(Mostrou("Conta não cadastrada."));
        EXPECT_EQ(Valor("SELECT ENDERECO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), vez == 1 ? "RUA B" : "RUA C");
        EXPECT_EQ(Valor(contas), "01=123 02=999");
    }
    // Typed over: refused and kept on view, by Enter and by OK; nothing stored.
    altera();
    tela->btListarContasClick();
    auto* g = tela->gbContas->findChild<QTableWidget*>("GridContas");
    ASSERT_NE(g, nullptr);
    int dois = -1;
    for (int l = 0; l < g->rowCount(); ++l)
        if (g->item(l, 0)->text().startsWith("02")) dois = l;
    ASSERT_GE(dois, 0);
    ASSERT_EQ(FromQString(g->item(dois, 1)->text()), "999");
    // GridContasEnter checks the current row, so the row of branch 02 is made current before 777
    // is typed into it.
    g->setCurrentCell(dois, 1);
    g->item(dois, 1)->setText("777");
    msgs->shown.clear();
    EXPECT_TRUE(tela->GridContasEnter());
    EXPECT_TRUE(Mostrou("Conta não cadastrada."));
    // Unlike an account typed for a new customer, which is emptied when refused, one typed over a
    // stored account stays in the cell.
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "777");
    tela->btFecharContasClick();
    msgs->shown.clear();
    tela->Endereco->setText("RUA D");
    tela->BtOkClick();
    EXPECT_TRUE(Mostrou("Conta não cadastrada."));
    EXPECT_EQ(FromQString(g->item(dois, 1)->text()), "777");
    EXPECT_EQ(g->currentRow(), dois);
    // Still the street of the second turn: the refused account stops the whole save, not only its
    // own row.
    EXPECT_EQ(Valor("SELECT ENDERECO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "RUA C");
    EXPECT_EQ(Valor(contas), "01=123 02=999");
    UsaContaPorFilial = false;
}

// A customer included after another was on view takes none of that one's accounts per branch: the
// list holds the new customer's rows only, and an account of the other customer the chart has lost
// since is not stored for the new one unchecked.
TEST_F(Satelites, ANewCustomerAfterAnotherOnViewTakesNoneOfItsAccountsPerBranch) {
    UsaContaPorFilial = true;
    mvtest::ExecutaSql(*con, {"UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA UM') MATCHING (CODEMPRESA)",
                           "UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'LOJA DOIS') MATCHING (CODEMPRESA)",
                           "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (123, '1.1.1', 'CLIENTES')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, LIMITECREDITO, ATIVO, CLIBLOQUEADO, PESSOA_FJ, "
                           "CGCCPF, DT_CADASTRO) VALUES ('00000001', 'MARIA', 100, 'S', 'N', 'F', '11144477735', "
                           "'2026-01-05')",
                           "INSERT INTO COMPCLIENTE (CODEMPRESA, CODCLIENTE, CONTAREDU) VALUES ('02', '00000001', '999')"});
    Abre();
    tela->BtConsClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->setText("1");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    auto* g = tela->gbContas->findChild<QTableWidget*>("GridContas");
    ASSERT_NE(g, nullptr);
    // Makes sure that the other customer's account really is in the list first; without this the
    // test could pass with nothing there to carry over. A row may lack an item in column 1, hence
    // the null check.
    bool mostrada = false;
    for (int l = 0; l < g->rowCount(); ++l)
        if (g->item(l, 1) && g->item(l, 1)->text() == "999") mostrada = true;
    ASSERT_TRUE(mostrada);
    tela->BtCancelarClick();
    tela->BtIncClick();
    // No account is typed for JOSE, so any COMPCLIENTE row under another code than 00000001 could
    // only come from the customer seen before.
    msgs->shown.clear();
    Inclui("JOSE");
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE NOME = 'JOSE'"), 1)
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPCLIENTE WHERE CODCLIENTE <> '00000001'"), "0");
    EXPECT_EQ(Valor("SELECT LIST(CODEMPRESA || '=' || TRIM(CONTAREDU)) FROM COMPCLIENTE WHERE CODCLIENTE = '00000001'"),
              "02=999");
    UsaContaPorFilial = false;
}

TEST_F(Satelites, TheExportCopiesTheCustomerToARegisteredSecondDatabase) {
    // A second database of its own. The connection is declared after it and so is closed before
    // the database goes.
    mvtest::TestDatabase segundo;
    auto remota = segundo.Connect();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ, CGCCPF) VALUES ('00000001', "
                           "'ANA', 'S', 'F', '11144477735')"});
    // The hook holds a raw pointer that the test owns. It is set before the form opens, because
    // whether the export button is offered is checked next, and cleared at the end, before remota
    // is destroyed.
    TFCadClie::ConexaoFiscal() = remota.get();
    Abre();
    // isVisibleTo asks whether the button would show along with the form, whatever the state of
    // the form's own window.
    EXPECT_TRUE(tela->btExportar->isVisibleTo(tela.get()));
    ClienteAMostrar = "00000001";
    ModoCadastro = "P";
    tela->PMostraDados();
    tela->btExportarClick();
    EXPECT_EQ(msgs->shown.back().text, "Dados exportados com sucesso.");
    EXPECT_EQ(mvtest::ValorSql(*remota, "SELECT NOME || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "ANA11144477735");
    // A second export updates the row it finds.
    mvtest::ExecutaSql(*con, {"UPDATE CLIENTE SET NOME = 'ANA MARIA' WHERE CODCLIENTE = '00000001'"});
    tela->btExportarClick();
    EXPECT_EQ(mvtest::ValorSql(*remota, "SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "ANA MARIA");
    // The export writes through the other connection, so no transaction may stay open there once
    // it is done.
    EXPECT_FALSE(remota->InTransaction());
    TFCadClie::ConexaoFiscal() = nullptr;
}

// ---- ophthalmic consultations

class Oftalmologico : public Satelites {
protected:
    void SetUp() override {
        // The base setup runs first because it inserts the PARACAD row that the UPDATE below
        // changes.
        Satelites::SetUp();
        mvtest::ExecutaSql(*con, {"UPDATE PARACAD SET DADOSOFTALMOLOGICOSCLI = 'S', GRAVARRECEITAS = 'C'",
                               "UPDATE OR INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'OTICA UM') "
                               "MATCHING (CODEMPRESA)",
                               "INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00007', 'LENTES SA')"});
    }
    void TearDown() override {
        // The hooks go back before the base teardown. Tests put in lambdas that refer to their own
        // local variables, which are gone once the test body ends, so none of these may stay for
        // the next test.
        TFCadClie::SaidaExameOftalmologico() = saida_;
        TFCadClie::EscolheImagemLogo() = logo_;
        TFCadClie::AbreReceitasCliente() = receitas_;
        Satelites::TearDown();
    }
    // These initializers run when the fixture object is constructed, before SetUp and the test
    // body, so they hold the hooks as they were before any replacement.
    std::function<void(const plat::report::DisplayList&)> saida_ = TFCadClie::SaidaExameOftalmologico();
    std::function<std::string()> logo_ = TFCadClie::EscolheImagemLogo();
    std::function<void(plat::db::Connection&, const std::string&)> receitas_ = TFCadClie::AbreReceitasCliente();
    // Enters one consultation from start to finish and confirms it. This puts it in the form's
    // cache only; the table changes when the customer is saved. The date is typed day first:
    // "10/12/2026" is stored as 2026-12-10. The value defaults to zero, which is accepted.
    void Consulta(const std::string& data, const std::string& paciente, double valor = 0) {
        tela->BtIncOftClick();
        tela->DataConsulta->SetValue(data);
        tela->Paciente->setText(ToQString(paciente));
        tela->Medico->setText("DR SILVA");
        tela->Valor->SetValue(valor);
        tela->LongeOdEsf->SetValue(1.25);
        tela->PertoOEEixo->SetValue(90);
        // The manufacturer that SetUp registers; its description is what the screen and the
        // printout show for this code.
        tela->LongeCodFabric->setText("00007");
        tela->Prisma->setText("2");
        tela->SetTipoPrismaIndice(1);
        tela->GravarOftClick();
    }
    // Reads the consultations grid, where the first consultation is at row 1. In the cache the
    // same one has index 0, so the two numbers differ by one.
    std::string Grade(int l, int c) {
        auto* i = tela->GridConsultas->item(l, c);
        return i ? FromQString(i->text()) : std::string();
    }
};

TEST_F(Oftalmologico, ConsultationsOfANewCustomerAreStoredByItsSave) {
    Abre();
    ASSERT_TRUE(tela->PageCliente->isTabVisible(tela->PageCliente->indexOf(tela->DadosOftalmologicos)));
    tela->BtIncClick();
    // The consultation's fields stay locked although the customer's inclusion is open;
    // BtIncOftClick, inside Consulta, opens them.
    EXPECT_FALSE(tela->Paciente->isEnabled());
    Consulta("10/12/2026", "ANA");
    EXPECT_EQ(Grade(1, 0), "10/12/2026");
    EXPECT_EQ(Grade(1, 2), "ANA");
    // The same date and patient again: refused, nothing added.
    Consulta("10/12/2026", "ANA");
    EXPECT_TRUE(Mostrou("Já existe esta consulta cadastrada. Não sera possível recadastra-la."));
    EXPECT_EQ(tela->ClienteOftalmologico().Quantidade(), 1);
    // A negative value is refused, zero is not.
    Consulta("11/12/2026", "BIA", -1);
    EXPECT_TRUE(Mostrou("Valor da consulta não pode ser negativo."));
    // Leaves the refused consultation, so that only ANA remains in the cache for the save that
    // follows.
    tela->BtCancelaOftalClick();
    EXPECT_EQ(tela->ClienteOftalmologico().Quantidade(), 1);
    // Two consultations refused and one accepted, and still nothing in the table: confirming a
    // consultation does not write it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
    Inclui("MARIA");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO WHERE CODCLIENTE = '00000001' AND PACIENTE = 'ANA' AND "
                    "DATACONS = '2026-12-10' AND LONGEODESF = 1.25 AND PERTOOEEIXO = 90 AND TIPOPRISMA = 1 AND "
                    "LONGELENTESFABRIC = '00007' AND PRISMA = '2'"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 1);
    // The cache is emptied once the save has written it, so the next customer does not start with
    // ANA's consultation.
    EXPECT_EQ(tela->ClienteOftalmologico().Quantidade(), 0);
}

TEST_F(Oftalmologico, AbandoningTheInclusionStoresNothing) {
    Abre();
    tela->BtIncClick();
    Consulta("10/12/2026", "ANA");
    // The answer is queued before the click, since the question comes up while BtCancelarClick is
    // running.
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->BtCancelarClick();
    EXPECT_EQ(tela->ClienteOftalmologico().Quantidade(), 0);
    EXPECT_EQ(Grade(1, 0), "");
    // A new customer is included and saved right after the abandoned one, to show that no
    // consultation left in the cache is stored under the new code.
    tela->BtIncClick();
    Inclui("MARIA");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000001'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
}

TEST_F(Oftalmologico, ChosenConsultationLoadsPrintsAndIsDeletedByTheSave) {
    Abre();
    tela->BtIncClick();
    Consulta("10/12/2026", "ANA", 150);
    Inclui("MARIA");
    // Shown again: the stored consultation loads into the fields.
    ModoCadastro = "C";
    tela->CodCliente->setText("00000001");
    tela->PMostraDadosOftalmologicos();
    // GridConsultasClick loads the current row, so the consultation's row is selected first.
    tela->GridConsultas->setCurrentCell(1, 0);
    tela->GridConsultasClick();
    EXPECT_EQ(FromQString(tela->Paciente->text()), "ANA");
    EXPECT_DOUBLE_EQ(tela->LongeOdEsf->Value(), 1.25);
    EXPECT_EQ(FromQString(tela->LongeMostraFabric->text()), "LENTES SA");
    EXPECT_EQ(tela->TipoPrismaIndice(), 1);
    plat::report::DisplayList impresso;
    // Catches the finished pages instead of sending them to a printer. The copy in impresso lets
    // the test look at the printed fields by name.
    TFCadClie::SaidaExameOftalmologico() = [&impresso](const plat::report::DisplayList& l) { impresso = l; };
    tela->ImprimirOftClick();
    ASSERT_EQ(impresso.PageCount(), 1);
    // Index 1 of the prism type, set in Consulta, appears on paper as a word.
    EXPECT_EQ(impresso.Named("TipoPrisma").at(0)->text, "Tipo prisma: TEMPORAL");
    EXPECT_EQ(impresso.Named("Paciente").at(0)->text, "Paciente: ANA");
    EXPECT_EQ(impresso.Named("Empresa").at(0)->text, "OTICA UM");
    EXPECT_NE(impresso.Named("FabricLONGE").at(0)->text.find("LENTES SA"), std::string::npos);
    // Deleting the last consultation and applying the cache removes its row.
    TConsultasOftalmologicas& cache = tela->ClienteOftalmologico();
    // Exclui takes the consultation out of the cache; the table still has the row until the cache
    // is applied. PAplicaDadosOftalmologicos needs a transaction around it, opened here by the
    // test.
    cache.Exclui(0);
    con->StartTransaction(1);
    tela->PAplicaDadosOftalmologicos();
    con->Commit(1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
}

// A save refused after the consultations were written is rolled back whole, and the consultations
// stay as the clerk typed them: the next Ok stores them again, under the customer it stores, and a
// consultation deleted before the refused Ok is deleted by the next one.
TEST_F(Oftalmologico, ConsultationsTypedBeforeARefusedSaveAreStoredByTheNextOk) {
    UsaContaPorFilial = true;
    // The trigger makes every insert into COMPCLIENTE fail, which turns the customer's save down
    // at the accounts per branch. The setting above and the account typed below make sure that
    // such an insert is tried.
    mvtest::ExecutaSql(*con, {"INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (123, '1.1.1', 'CLIENTES')",
                           "CREATE EXCEPTION E_COMPCLIENTE_TESTE 'conta em uso em outra estacao'",
                           "CREATE TRIGGER T_COMPCLIENTE_TESTE FOR COMPCLIENTE BEFORE INSERT AS BEGIN "
                           "EXCEPTION E_COMPCLIENTE_TESTE; END"});
    Abre();
    tela->BtIncClick();
    tela->CtCtBred->setText("123");
    Consulta("10/12/2026", "ANA", 150);
    Inclui("MARIA");
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_NE(msgs->shown.back().text.find("conta em uso"), std::string::npos) << msgs->shown.back().text;
    // Neither the customer nor the consultation is left, although the failure came from a third
    // table: the save is one transaction.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE NOME = 'MARIA'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
    // Only the trigger is dropped. The exception stays, because the second trigger further down
    // uses it too.
    mvtest::ExecutaSql(*con, {"DROP TRIGGER T_COMPCLIENTE_TESTE"});
    msgs->shown.clear();
    // The consultation is not typed again: it has to come from the cache, which the refused save
    // must have left as it was.
    Inclui("MARIA");
    // The code is read back instead of assumed, since a refused save might use up a number.
    const std::string codigo = Valor("SELECT CODCLIENTE FROM CLIENTE WHERE NOME = 'MARIA'");
    ASSERT_FALSE(codigo.empty()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(Valor("SELECT LIST(TRIM(CODCLIENTE) || '/' || TRIM(PACIENTE)) FROM CLIENTEOFTALMOLOGICO"), codigo + "/ANA");
    // The alteration: a second consultation typed, the first deleted, Ok refused; then Ok again.
    mvtest::ExecutaSql(*con, {"CREATE TRIGGER T_COMPCLIENTE_TESTE FOR COMPCLIENTE BEFORE INSERT AS BEGIN "
                           "EXCEPTION E_COMPCLIENTE_TESTE; END"});
    tela->BtAltClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->setText(ToQString(codigo));
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(tela->ClienteOftalmologico().Quantidade(), 1);
    Consulta("11/12/2026", "BETO", 90);
    // The cache holds ANA at 0 and BETO at 1, so this deletes the stored one and leaves the new
    // one. After the refused Ok the table must still have ANA alone; after the accepted one, BETO
    // alone.
    tela->ClienteOftalmologico().Exclui(0);
    msgs->shown.clear();
    tela->BtOkClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_NE(msgs->shown.back().text.find("conta em uso"), std::string::npos) << msgs->shown.back().text;
    EXPECT_EQ(Valor("SELECT LIST(TRIM(PACIENTE)) FROM CLIENTEOFTALMOLOGICO"), "ANA");
    mvtest::ExecutaSql(*con, {"DROP TRIGGER T_COMPCLIENTE_TESTE"});
    msgs->shown.clear();
    // Pressed again with nothing retyped: both the new consultation and the pending deletion have
    // to have survived the refusal.
    tela->BtOkClick();
    EXPECT_EQ(Valor("SELECT LIST(TRIM(CODCLIENTE) || '/' || TRIM(PACIENTE)) FROM CLIENTEOFTALMOLOGICO"), codigo + "/BETO")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    // A consultation another station deleted after the screen read it. Left untouched, it stops
    // nothing and is not brought back; changed, its alteration is refused in Portuguese, nothing of
    // the customer's save written, the change kept on the screen.
    auto altera = [&] {
        tela->BtAltClick();
        tela->CodCliente->setFocus();
        tela->CodCliente->setText(ToQString(codigo));
        QTest::keyClick(tela->CodCliente, Qt::Key_Return);
        QApplication::processEvents();
    };
    altera();
    ASSERT_EQ(tela->ClienteOftalmologico().Quantidade(), 1);
    // Plays the other station: the row disappears after the screen has read it, while the cache
    // still holds it unchanged.
    mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTEOFTALMOLOGICO"});
    tela->Endereco->setText("RUA OUTRA");
    msgs->shown.clear();
    tela->BtOkClick();
    EXPECT_EQ(Valor("SELECT ENDERECO FROM CLIENTE WHERE CODCLIENTE = '" + codigo + "'"), "RUA OUTRA")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
    // Puts BETO back so that the next load finds a consultation that can be changed and then lost.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTEOFTALMOLOGICO (CODCLIENTE, DATACONS, PACIENTE, MEDICO) VALUES ('" +
                           codigo + "', '2026-12-11', 'BETO', 'DR SILVA')"});
    altera();
    ASSERT_EQ(tela->ClienteOftalmologico().Quantidade(), 1);
    mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTEOFTALMOLOGICO"});
    // Changes the line in the cache, so the save now has an update to make for a row that no
    // longer exists. That is the difference from the case before, where the line was left alone.
    tela->ClienteOftalmologico().Linha(0).Define("MEDICO", std::string("DR SOUZA"));
    tela->Endereco->setText("RUA NOVA");
    msgs->shown.clear();
    tela->BtOkClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_NE(msgs->shown.back().text.find("Não foi possível gravar a alteração em CLIENTEOFTALMOLOGICO"),
              std::string::npos)
        << msgs->shown.back().text;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEOFTALMOLOGICO"), 0);
    // The customer's own change is undone along with the consultation's, while the screen keeps
    // both, as the next two checks show.
    EXPECT_NE(Valor("SELECT ENDERECO FROM CLIENTE WHERE CODCLIENTE = '" + codigo + "'"), "RUA NOVA");
    EXPECT_EQ(tela->ClienteOftalmologico().Linha(0).Texto("MEDICO"), "DR SOUZA");
    EXPECT_EQ(FromQString(tela->Endereco->text()), "RUA NOVA");
    UsaContaPorFilial = false;
}

TEST_F(Oftalmologico, BranchLogoBitmapKeptJpegConvertedOtherRefused) {
    Abre();
    // The process id in the folder's name keeps two runs at the same time out of each other's
    // files.
    const std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("mv_logo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    // The explicit length of 7 keeps the zero bytes, at which a plain literal would be cut off.
    // After the BM mark the content is no real picture, so getting back exactly the same bytes
    // shows that a bitmap is stored as it is, without being decoded.
    const std::string bmp = std::string("BM\x10\0\0\0\xff", 7) + "qualquer conteudo";
    // Reads the stored logo with a new query each time, as raw bytes, so that the comparisons see
    // what the table holds now.
    auto logo = [this] {
        plat::db::Query q(*con);
        q.SetSQL("SELECT LOGOFILIAL FROM FILIAIS WHERE CODEMPRESA = '01'");
        q.Open();
        return q.FieldByName("LOGOFILIAL").AsBytes();
    };
    plat::WriteFileBytes((pasta / "logo.bmp").string(), bmp);
    std::string arquivo = (pasta / "logo.bmp").string();
    // The lambda refers to arquivo, so giving that variable another path chooses the next file
    // without replacing the hook.
    TFCadClie::EscolheImagemLogo() = [&arquivo] { return arquivo; };
    tela->BtImagemClick();
    EXPECT_TRUE(Mostrou("Imagem gravada com sucesso."));
    EXPECT_EQ(logo(), bmp);
    // A PNG is read as a JPEG: refused, the stored logo stays.
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    png.save(QString::fromStdString((pasta / "logo.png").string()), "PNG");
    arquivo = (pasta / "logo.png").string();
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->BtImagemClick();
    EXPECT_TRUE(Mostrou("Erro ao gravar a imagem no banco de dados."));
    // The failure must also end the transaction that the attempt may have opened, or the next save
    // would start inside it.
    EXPECT_FALSE(con->InTransaction());
    EXPECT_EQ(logo(), bmp);
    // A JPEG is stored as a bitmap.
    png.save(QString::fromStdString((pasta / "logo.jpg").string()), "JPEG");
    arquivo = (pasta / "logo.jpg").string();
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->BtImagemClick();
    // The converted pixels cannot be foretold, as JPEG loses detail, so the test checks only the
    // bitmap mark at the start and that the earlier logo has been replaced.
    EXPECT_EQ(logo().substr(0, 2), "BM");
    EXPECT_NE(logo(), bmp);
    std::filesystem::remove_all(pasta);
}

TEST_F(Oftalmologico, PrescriptionsButtonOnlyWithPrescriptions) {
    Abre();
    // Only the code in the field matters to the button: no customer is inserted or loaded for it.
    tela->CodCliente->setText("00000009");
    std::string aberto;
    TFCadClie::AbreReceitasCliente() = [&aberto](plat::db::Connection&, const std::string& c) { aberto = c; };
    tela->BtReceitasClick();
    EXPECT_TRUE(Mostrou("Este cliente não possui receitas."));
    mvtest::ExecutaSql(*con, {"INSERT INTO CAB_RECEITAOFTALMOLOGICA (CODCLIENTE) VALUES ('00000009')"});
    tela->BtReceitasClick();
    // The hook receives the code from the field. It was not reached by the first click, which
    // ended with the message because the customer had no prescription yet.
    EXPECT_EQ(aberto, "00000009");
}

TEST_F(Satelites, ProductGroupsComeFromThePickerAndAreSaved) {
    Abre();
    tela->BtIncClick();
    // The picker is given the current list and returns the new one. This one adds to what it gets,
    // so the first click turns an empty list into "001/015/".
    TGruposProdutoCliente::Seletor() = [](const std::string& atual) { return atual + "001/015/"; };
    // A real click, which goes through the button's signal and so also checks that it is
    // connected. The second time the handler is called directly.
    tela->btGruProd->click();
    EXPECT_EQ(tela->GruposProduto(), "001/015/");
    // Cancelled: the picker gives the list back unchanged.
    TGruposProdutoCliente::Seletor() = [](const std::string& atual) { return atual; };
    tela->btGruProdClick();
    EXPECT_EQ(tela->GruposProduto(), "001/015/");
    // The picker hook is static and would outlast the test; the save below works from the list the
    // form already holds.
    TGruposProdutoCliente::Seletor() = nullptr;
    Inclui("MARIA");
    EXPECT_EQ(Valor("SELECT GRUPOSPRODUTO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "001/015/");
}

} // namespace
