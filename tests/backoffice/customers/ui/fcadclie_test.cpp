/*
 * Drives the customer registration screen as a clerk would, by clicks, keys and direct calls, and
 * checks the result in the widgets, in the recorded messages and in the test database's rows. Most
 * tests open the screen through the fixture, put it in a mode such as inclusion or alteration,
 * identify or fill in a customer, and then confirm or cancel. The screen also depends on
 * process-wide state: the current mode, the return code, the session, the cached parameters and
 * the replaceable hooks for searches and links. Order therefore matters: parameter rows are stored
 * before the screen is built, and the screen is destroyed before the state it uses is reset.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "backoffice/customers/ui/aplicacaoclientes.h"
#include "backoffice/customers/ui/sessaotelaclientes.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "backoffice/customers/dados.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/radiogroup.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// A screen whose contacts step or supplier link fails, as a database failure there would.
class TelaComFalha : public TFCadClie {
public:
    using TFCadClie::TFCadClie;
    // The flags are read when the step runs, so a test can open the screen normally and make it
    // fail later.
    bool falhaContatos = false;
    bool falhaFornecedor = false;
    bool falhaCampos = false;
    // Unlike the two save steps below, this one falls through to the base method when its flag is
    // off, because the screen needs its fields enabled in the ordinary tests.
    void PCamposEnabled() override {
        if (falhaCampos) throw plat::Exception("campos recusados");
        TFCadClie::PCamposEnabled();
    }
    // With the flag off this does nothing and the base step is not called, so saving through this
    // class writes no contacts. The supplier step below works the same way. Tests that need
    // contact or supplier rows insert them with SQL.
    void PGravaContatos() override {
        if (falhaContatos) throw plat::Exception("contatos recusados");
    }
    void PGravaFornecedorCliente() override {
        if (falhaFornecedor) throw plat::Exception("fornecedor recusado");
    }
};

// Member order matters here: members are destroyed in reverse, so the screen goes before the
// message recorder, the recorder before the connection, and the connection before the database.
// TearDown drops the screen even earlier, while the singletons it uses are still set.
class Tela : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::unique_ptr<TelaComFalha> tela;

    void SetUp() override {
        mvtest::AppClientes();
        mvtest::AbreSessaoTelaClientes(*con);
    }
    // The fields every stored customer needs: person type and a complete main address.
    void PreencheValido() {
        tela->CodTipoPes->setText("F");
        // An address already on the screen is kept, so a test can type or load its own street and
        // still call this to complete the rest. The other fields are overwritten.
        if (tela->Endereco->text().isEmpty()) tela->Endereco->setText("RUA A");
        tela->edtNumero->setText("10");
        tela->Bairro->setText("CENTRO");
        tela->Estado->setText("MG");
        tela->CodCidade->setText("00001");
        tela->Cep->SetValue("30110000");
    }
    void TearDown() override {
        tela.reset();
        // The parameters are held in a singleton. Without this reset, the next test could see the
        // values of this test's PARACAD row instead of its own.
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
    // Each call inserts another PARACAD row, so a test that opens the screen twice deletes the old
    // row first and also drops the old screen. The window is activated because the focus checks
    // need an active window, and the events are processed so that work queued by showing the
    // screen is done on return.
    void Abre(const std::string& paracad = "INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'N')") {
        mvtest::ExecutaSql(*con, {paracad});
        tela = std::make_unique<TelaComFalha>(nullptr, con.get());
        tela->show();
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    // Points into the recorder's own list, so read it before the list is cleared or grows. It is
    // null when nothing was shown; tests that dereference it without checking count on a message
    // having just appeared.
    const plat::MessageRequest* Ultima() { return msgs->shown.empty() ? nullptr : &msgs->shown.back(); }
    // Goes through a whole inclusion, including OK. The address is set before PreencheValido,
    // which would otherwise fill in the same street itself. On success the screen is already in
    // the next inclusion, with its fields emptied.
    void Inclui(const std::string& nome) {
        tela->BtIncClick();
        tela->Nome->setText(ToQString(nome));
        tela->Endereco->setText("RUA A");
        tela->EMail->setText("cliente@x.com");
        PreencheValido();
        tela->BtOkClick();
    }
    // Enter is what starts the lookup; setting the text alone does not. A short code is completed
    // with zeros: "1" ends up as "00000001" in the field.
    void Identifica(const std::string& codigo) {
        tela->CodCliente->setFocus();
        tela->CodCliente->setText(ToQString(codigo));
        QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    }
    int Conta(const std::string& sql) { return mvtest::ContaSql(*con, sql); }
};

TEST_F(Tela, CreationInsertsTheWalkInCustomer) {
    Abre();
    // No statement in this test inserts the row: it is expected to exist once the screen is open.
    // That is why the rollback test leaves code 00000000 out when it counts customers.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000000' AND NOME = 'CLIENTE AVULSO' AND "
                    "ENDERECO = 'RUA' AND BAIRRO = 'BAIRRO' AND ESTADO = 'MG' AND PESSOA_FJ = 'F'"),
              1);
    EXPECT_EQ(FCadClie, tela.get());
    EXPECT_TRUE(tela->BtInc->isEnabled());
    EXPECT_FALSE(tela->Nome->isEnabled());
}

TEST_F(Tela, FirstInclusionNumbersTheCustomerAndStartsAnother) {
    Abre();
    Inclui("  MARIA   DA SILVA ");  // spaces trimmed and collapsed before saving
    ASSERT_NE(Ultima(), nullptr);
    EXPECT_EQ(Ultima()->text, "O código deste cliente é 00000001");
    EXPECT_EQ(Ultima()->title, "Informação");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "MARIA DA SILVA");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT ATIVO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "S");
    // The counter row is kept under company '00' when numbering is not by branch. It goes to 1 and
    // the code becomes 00000001, the same two digits followed by the number in six.
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "1");
    // After a successful save the screen does not return to idle: it stays in inclusion with an
    // empty form, ready for the next customer.
    EXPECT_EQ(ModoCadastro, "I");
    EXPECT_TRUE(tela->Nome->text().isEmpty());
    EXPECT_EQ(tela->Painel(0), "Inclusão");
}

// Each field clicked (at its right end, past any mask), typed and left with Tab, as a clerk does.
void Digita(QWidget* campo, const char* texto) {
    QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 3, campo->height() / 2));
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Tab);
}

// A customer registered from the empty form to the saved row: the postcode typed on the first page
// goes with the address the screen copies to billing and delivery. Tab leaves each field; the city's
// check, which shows the city in its list, is Enter's, and OK runs the others.
TEST_F(Tela, AWholeInclusionByKeysCarriesThePostcodeToTheCopiedAddresses) {
    Abre();
    QApplication::setActiveWindow(tela.get());
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    Digita(tela->CodTipoPes, "F");
    Digita(tela->CGCCPF, "52998224725");
    // Value() gives the digits without the mask's punctuation, so this also shows that no digit
    // was lost to the mask while typing.
    EXPECT_EQ(tela->CGCCPF->Value(), "52998224725");
    Digita(tela->Nome, "MARIA DA SILVA");
    Digita(tela->Endereco, "RUA A");
    Digita(tela->edtNumero, "10");
    EXPECT_EQ(QApplication::focusWidget(), tela->edtComplemento) << QApplication::focusWidget()->objectName().toStdString();
    Digita(tela->Bairro, "CENTRO");
    Digita(tela->Estado, "MG");
    QTest::mouseClick(tela->CodCidade, Qt::LeftButton);
    QTest::keyClicks(tela->CodCidade, "00001");
    QTest::keyClick(tela->CodCidade, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), tela->CodCidade);
    // rfind with position 0 can match only at the start, so this is a prefix test: the list entry
    // may carry more text after the city's name.
    EXPECT_EQ(FromQString(tela->MostraCidade->currentText()).rfind("BELO HORIZONTE", 0), 0u);
    Digita(tela->Cep, "01001000");
    EXPECT_EQ(tela->Cep->Value(), "01001000");
    // Clearing the recorder first makes the checks below concern only what OK itself produces, not
    // messages shown while the fields were filled in.
    msgs->Clear();
    QTest::mouseClick(tela->BtOk, Qt::LeftButton);
    ASSERT_NE(Ultima(), nullptr);
    EXPECT_EQ(Ultima()->text, "O código deste cliente é 00000001");
    for (const auto& m : msgs->shown) EXPECT_EQ(m.text.find("CEP"), std::string::npos) << m.text;
    // The columns are joined in one string so that a single comparison covers them all. In SQL a
    // NULL operand makes the whole concatenation NULL, so one address left uncopied is enough to
    // fail it.
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT CEP || '/' || CEPCOB || '/' || CEPENT || '/' || ENDERECOCOB || '/' || "
                                  "NUMEROCOB FROM CLIENTE WHERE CODCLIENTE = '00000001'"),
              "01001000/01001000/01001000/RUA A/10");
}

// A name typed in small letters is stored in capitals, as the base keeps names, and the screen's
// list and the customer search, which compare in capitals, find it by what a clerk types; a text
// longer than the column stops at its size while typed.
TEST_F(Tela, ANameTypedInSmallLettersIsStoredInCapitalsAndFoundByTheSearches) {
    Abre();
    QApplication::setActiveWindow(tela.get());
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    Digita(tela->CodTipoPes, "F");
    Digita(tela->Nome, "Joao da Conceicao avila");
    Digita(tela->NomeFantasia, "Casa do Joao");
    Digita(tela->Endereco, "Rua das Flores");
    Digita(tela->edtNumero, "10");
    Digita(tela->Bairro, "CENTRO");
    Digita(tela->Estado, "MG");
    Digita(tela->CodCidade, "00001");
    Digita(tela->Cep, "30110000");
    Digita(tela->Contato, std::string(80, 'C').c_str());
    // Eighty characters are typed and fifty stay. The limit acts in the field, so the save below
    // never sends the column more than it can hold.
    EXPECT_EQ(tela->Contato->text().size(), 50);
    msgs->Clear();
    QTest::mouseClick(tela->BtOk, Qt::LeftButton);
    ASSERT_NE(Ultima(), nullptr);
    EXPECT_EQ(Ultima()->text, "O código deste cliente é 00000001");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT NOME || '/' || NOMEFANTASIA || '/' || CONTATO FROM CLIENTE WHERE CODCLIENTE = "
                                  "'00000001'"),
              "JOAO DA CONCEICAO AVILA/CASA DO JOAO/" + std::string(50, 'C'));

    // The screen's own list, "Iniciado por".
    tela->BtCancelarClick();
    tela->BtPesqClick();
    tela->cbTipoFiltro->setCurrentIndex(0);
    tela->EdtPesquisa->setText("Joao");
    tela->BtLocalizarClick();
    EXPECT_EQ(tela->ListaClientes().RecordCount(), 1) << tela->SqlListaExecutada();

    // The customer search, by name and by trade name, typed as the clerk types.
    for (const auto& [modo, texto] : {std::pair<int, const char*>{0, "Joao da"}, {0, "JOAO"}, {1, "casa do"}}) {
        SCOPED_TRACE(texto);
        TFPesqCliente pesquisa(nullptr, con.get());
        pesquisa.PesquisaPor->SetItemIndex(modo);
        pesquisa.edtNomeParcial->setText(texto);
        pesquisa.btnOkClick();
        ASSERT_TRUE(pesquisa.ListaAberta());
        EXPECT_EQ(pesquisa.Clientes().RecordCount(), 1);
    }
}

// An abandoned inclusion of a person leaves nothing behind: a company shown next has the company's
// mask and its whole number, and its alteration is saved.
TEST_F(Tela, ACompanyShownAfterAnAbandonedPersonInclusionKeepsItsNumberAndIsChanged) {
    Abre();
    msgs->answerNoToConfirmations = false;
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, ENDERECO, NUMERO, BAIRRO, ESTADO, "
                           "CODCIDADE, CEP, ATIVO, CLIBLOQUEADO, DT_CADASTRO) VALUES ('00000001', 'LOJA MODELO', 'J', "
                           "'11222333000181', 'RUA A', '10', 'CENTRO', 'MG', '00001', '30110000', 'S', 'N', "
                           "'2026-01-05')"});
    QApplication::setActiveWindow(tela.get());
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    Digita(tela->CodTipoPes, "F");
    msgs->script.push_back(plat::MsgButton::Yes);  // "Deseja realmente abortar esta operação?"
    QTest::mouseClick(tela->BtCancelar, Qt::LeftButton);
    // The empty mode proves that the inclusion was really abandoned. If the confirmation had been
    // refused, the steps below would be testing something else.
    ASSERT_EQ(ModoCadastro, "");
    QTest::mouseClick(tela->BtCons, Qt::LeftButton);
    Identifica("1");
    ASSERT_TRUE(ClienteSelecionado);
    EXPECT_EQ(tela->CGCCPF->Value(), "11222333000181");
    EXPECT_EQ(FromQString(tela->CGCCPF->text()), "11.222.333/0001-81");
    // Optional picture for a person to look at: it is written only when MV_TELA_PNG names a
    // folder. Otherwise the block is skipped and the test's result does not depend on it.
    if (const char* png = std::getenv("MV_TELA_PNG"); png && *png) {
        tela->resize(1366, 768);
        QApplication::processEvents();
        tela->grab().save(QString::fromLocal8Bit(png) + "/cliente_juridica.png");
    }
    // The consultation is closed so that the alteration starts from idle and identifies the
    // customer again. The mask is thus checked on both ways of loading a company.
    tela->BtCancelarClick();
    QTest::mouseClick(tela->BtAlt, Qt::LeftButton);
    Identifica("1");
    ASSERT_TRUE(ClienteSelecionado);
    EXPECT_EQ(FromQString(tela->CGCCPF->text()), "11.222.333/0001-81");
    // Digita clicks at the right end of the field, so the text is added after the name already
    // there: "LOJA MODELO" becomes "LOJA MODELO LTDA". The leading space is part of what is typed.
    Digita(tela->Nome, " LTDA");
    msgs->Clear();
    QTest::mouseClick(tela->BtOk, Qt::LeftButton);
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT NOME || '/' || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000001'"),
              "LOJA MODELO LTDA/11222333000181");
}

// An impossible date left with Enter is refused with "Data inválida." and emptied, the focus kept
// on it for the date typed next; left with Tab it waits for OK, which refuses it the same way.
TEST_F(Tela, AnImpossibleDateIsRefusedAndEmptiedOnEnter) {
    Abre();
    QApplication::setActiveWindow(tela.get());
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    Digita(tela->CodTipoPes, "F");
    // Differs from Digita in two ways: the old content is selected so that typing replaces it, and
    // the caller chooses the key that leaves the field, since Tab and Enter behave differently
    // here.
    auto digita = [](plat::qt::MaskedEdit* data, const char* texto, Qt::Key tecla) {
        QTest::mouseClick(data, Qt::LeftButton);
        data->selectAll();
        QTest::keyClicks(data, texto);
        QTest::keyClick(data, tecla);
    };
    for (plat::qt::MaskedEdit* data : {tela->Dt_Nascimento, tela->Dt_ValCad, tela->Dt_Cadastro}) {
        SCOPED_TRACE(data->objectName().toStdString());
        msgs->Clear();
        // February 2027 has 28 days, so 31/02/2027 fills the mask completely and still is no date.
        // With Tab there must be no message and the focus must move on.
        digita(data, "31022027", Qt::Key_Tab);
        EXPECT_EQ(Ultima(), nullptr);
        EXPECT_NE(QApplication::focusWidget(), data);
        digita(data, "31022027", Qt::Key_Return);
        ASSERT_NE(Ultima(), nullptr);
        EXPECT_EQ(Ultima()->text, "Data inválida.");
        EXPECT_EQ(data->Texto(), "  /  /    ");
        EXPECT_EQ(QApplication::focusWidget(), data);
        // Typed without clicking the field again. It works only if the refusal left the focus here
        // and the caret at the start of the emptied mask.
        QTest::keyClicks(data, "28022027");
        EXPECT_EQ(data->Texto(), "28/02/2027");
    }
    Digita(tela->Nome, "MARIA DA SILVA");
    msgs->Clear();
    // The same kind of date, now left for OK to find. The address is still blank at this point,
    // yet the last message must be the one about the date, and the focus must return to that
    // field.
    digita(tela->Dt_Nascimento, "31021990", Qt::Key_Tab);
    EXPECT_EQ(Ultima(), nullptr);
    QTest::mouseClick(tela->BtOk, Qt::LeftButton);
    ASSERT_NE(Ultima(), nullptr);
    EXPECT_EQ(Ultima()->text, "Data inválida.");
    EXPECT_EQ(tela->Dt_Nascimento->Texto(), "  /  /    ");
    EXPECT_EQ(QApplication::focusWidget(), tela->Dt_Nascimento);
}

TEST_F(Tela, BranchNumberingUsesTheLoggedBranchAsPrefix) {
    // Set after SetUp has opened the session and before the screen exists. With CODCLIENTEEMP 'S'
    // the branch takes the first two digits: "03" followed by "000001".
    CodEmpresaLogada = "03";
    Abre("INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'S')");
    Inclui("JOSE");
    EXPECT_EQ(Ultima()->text, "O código deste cliente é 03000001");
}

TEST_F(Tela, TypedCodesAreKeptAndTheCounterLeftAlone) {
    // With 'M' the code is typed by the user, so the code field is enabled in inclusion. No
    // NCLIENTE row is created, which shows that the automatic numbering was not touched.
    Abre("INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'M')");
    tela->BtIncClick();
    EXPECT_TRUE(tela->CodCliente->isEnabled());
    tela->CodCliente->setText("00000777");
    tela->Nome->setText("JOAO");
    PreencheValido();
    tela->BtOkClick();
    EXPECT_EQ(Ultima()->text, "O código deste cliente é 00000777");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM NCLIENTE"), 0);
}

TEST_F(Tela, AFailedStepRollsTheWholeInclusionBack) {
    // Each pass makes a different late step fail, after the customer's own data has been given.
    // The screen and the PARACAD row are renewed because the flags belong to one screen object and
    // Abre inserts the row again.
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso == 0 ? "contatos" : "fornecedor");
        tela.reset();
        mvtest::ExecutaSql(*con, {"DELETE FROM PARACAD"});
        Abre();
        tela->falhaContatos = caso == 0;
        tela->falhaFornecedor = caso == 1;
        Inclui("MARIA");
        ASSERT_NE(Ultima(), nullptr);
        // Only the start is compared, because the exception's own text follows the fixed part.
        EXPECT_EQ(Ultima()->text.rfind("Ocorreu um erro durante a inclusão do cliente:\r", 0), 0u) << Ultima()->text;
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE <> '00000000'"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIE"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTECONTATOS"), 0);
        // The counter is part of the same transaction, so a failed inclusion uses up no number.
        // The mode and the typed name survive, letting the clerk try again without retyping.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM NCLIENTE"), 0);
        EXPECT_EQ(ModoCadastro, "I");
        EXPECT_EQ(FromQString(tela->Nome->text()), "MARIA");
        // A transaction left open would also swallow the statements the next pass runs on this
        // same connection.
        EXPECT_FALSE(con->InTransaction());
    }
}

TEST_F(Tela, AlterationAuditRows) {
    Abre("INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('S', 'N')");
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, LIMITECREDITO, ATIVO, CLIBLOQUEADO, PESSOA_FJ, DT_CADASTRO) "
                           "VALUES ('00000001', 'MARIA', 100, 'S', 'N', 'F', '2026-01-05')"});
    tela->BtAltClick();
    Identifica("1");
    ASSERT_TRUE(ClienteSelecionado);
    EXPECT_EQ(FromQString(tela->CodCliente->text()), "00000001");
    // The row was inserted by SQL without an address, which saving requires, so the missing fields
    // are completed before OK.
    PreencheValido();
    tela->BtOkClick();
    // A save with neither the limit nor the blocking changed still leaves one audit row, with an
    // empty remark. The rows are then deleted so that the second save can be counted alone.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'CLIENTE' AND CHAVE = '00000001'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO IS NULL OR OBSERVACAO = ''"), 1);
    mvtest::ExecutaSql(*con, {"DELETE FROM MOVLOG"});
    tela->BtAltClick();
    Identifica("00000001");
    tela->LimiteCredito->SetValue(250);
    tela->CliBloqueado->setChecked(true);
    PreencheValido();
    tela->BtOkClick();
    // Two watched changes give two rows and no extra one with an empty remark. In the limit's text
    // the old value appears as plain 100 and the new one with two decimals and a comma, 250,00.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO = 'Limite de credito alterado: 100 -> 250,00'"), 1)
        << mvtest::ValorSql(*con, "SELECT LIST(OBSERVACAO, '|') FROM MOVLOG");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO = 'Bloqueado cliente 00000001'"), 1);
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT CLIBLOQUEADO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "S");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT LIMITECREDITO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "250");
}

TEST_F(Tela, DeletionRefusesLinkedSuppliersAndDeactivatesCustomersWithOrders) {
    Abre("INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('S', 'N')");
    // One customer for each outcome: 1 is linked to a supplier, 2 has a live order, and 3 has only
    // an order marked 'X' in FATURADO, plus a contact and a COMPCLIE row that must go with it.
    mvtest::ExecutaSql(*con, {
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'COM FORNECEDOR', 'S')",
        "INSERT INTO FORNECE (CODFORNEC, NOME, CODCLIENTE) VALUES ('000001', 'FORN', '00000001')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000002', 'COM PEDIDO', 'S')",
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '1', '1', '00000002')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000003', 'SO CANCELADO', 'S')",
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, FATURADO) VALUES ('01', '1', '2', "
        "'00000003', 'X')",
        "INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME) VALUES ('00000003', 1, 'ANA')",
        "INSERT INTO COMPCLIE (CODCLIENTE, USUARIO) VALUES ('00000003', 'DEMO')",
    });
    tela->BtExcClick();
    Identifica("00000001");
    EXPECT_EQ(Ultima()->text, "Existe um ou mais fornecedor(es) associado(s) a este cliente.\rA exclusão não será permitida.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000001'"), 1);

    tela->BtExcClick();
    // The scripted Yes answers the question that identifying the customer brings up, so it has to
    // be in place before Identifica runs.
    msgs->script = {plat::MsgButton::Yes};
    Identifica("00000002");
    EXPECT_EQ(Ultima()->text,
              "Cliente possui movimentos, não podendo assim ser excluído.\rDeseja colocá-lo em situação 'desativado'?");
    // The Yes here accepts deactivation instead of deletion: the row stays, with ATIVO set to 'N',
    // and the audit remark says so.
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT ATIVO FROM CLIENTE WHERE CODCLIENTE = '00000002'"), "N");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE CHAVE = '00000002' AND OBSERVACAO = 'Desativado cliente 00000002'"), 1);

    tela->BtExcClick();
    msgs->script = {plat::MsgButton::Yes};
    // The order marked 'X' does not count as a movement, so the ordinary confirmation appears and
    // the customer is deleted together with its dependent rows. The audit row remains as the
    // trace.
    Identifica("00000003");
    EXPECT_EQ(Ultima()->text, "Confirma exclusão deste cliente?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000003'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTECONTATOS"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPCLIE"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE CHAVE = '00000003'"), 1);
}

TEST_F(Tela, ReturnProtocolStartsInInclusionAndHandsTheCodeBack) {
    mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'N')"});
    // Building the screen clears the return code, so a caller has to set it between construction
    // and show(). The first assignment is there to prove that; the second is the one that counts.
    RetornoCadastroCliente = "OS";  // before creation: no effect
    tela = std::make_unique<TelaComFalha>(nullptr, con.get());
    EXPECT_EQ(RetornoCadastroCliente, "");
    RetornoCadastroCliente = "OS";
    tela->show();
    QApplication::processEvents();
    EXPECT_EQ(ModoCadastro, "I");
    tela->Nome->setText("MARIA");
    PreencheValido();
    tela->BtOkClick();
    // On success the request is replaced by the new customer's code. The window closes itself and
    // the FCadClie global becomes null, although tela still owns the object.
    EXPECT_EQ(RetornoCadastroCliente, "00000001");
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(FCadClie, nullptr);

    // The new screen is built before the assignment destroys the old one. Setting the return code
    // after this line keeps it clear of both the constructor and the old screen's destruction.
    tela = std::make_unique<TelaComFalha>(nullptr, con.get());
    RetornoCadastroCliente = "OS";
    tela->show();
    QApplication::processEvents();
    msgs->script = {plat::MsgButton::Yes};
    tela->BtCancelarClick();
    // An empty code tells the caller that no customer was registered.
    EXPECT_EQ(RetornoCadastroCliente, "");
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(Tela, ConsultLevelDisablesEveryChange) {
    // The access level goes into the cache before the screen is opened, so the buttons are checked
    // as they stand on first display, with the focus on the one action still allowed.
    GravaNivelAcessoCache("FCadClie", "1");
    Abre();
    EXPECT_FALSE(tela->BtInc->isEnabled());
    EXPECT_FALSE(tela->BtAlt->isEnabled());
    EXPECT_FALSE(tela->BtExc->isEnabled());
    EXPECT_FALSE(tela->BtLista->isEnabled());
    EXPECT_TRUE(tela->BtCons->isEnabled());
    EXPECT_TRUE(tela->BtCons->hasFocus());
}

// The selection is built above the registry: its three buttons reach it only through the opening
// the program installs, with the mode each one asks for and the registry as owner of "P&rocura".
TEST_F(Tela, SelectionButtonsGoThroughTheInstalledOpening) {
    Abre();
    // The opening is a process-wide function, so the installed one is copied and put back after
    // the clicks. The replacement refers to the local pedidos and must not outlive this test.
    const auto anterior = TSelecaoClientes::Executa();
    std::vector<std::pair<int, QWidget*>> pedidos;
    TSelecaoClientes::Aberturas().clear();
    TSelecaoClientes::Executa() = [&](int modo, QWidget* dono) { pedidos.emplace_back(modo, dono); };
    tela->BtListaClick();
    tela->BtProcuraClick();
    tela->BtEtiquetaClick();
    TSelecaoClientes::Executa() = anterior;
    EXPECT_EQ(TSelecaoClientes::Aberturas(), (std::vector<int>{2, 1, 3}));
    TSelecaoClientes::Aberturas().clear();
    // Only the second click, BtProcura, passes the screen as owner; the other two pass none. The
    // modes 2, 1 and 3 follow the order of the clicks.
    const std::vector<std::pair<int, QWidget*>> esperado{{2, nullptr}, {1, tela.get()}, {3, nullptr}};
    EXPECT_EQ(pedidos, esperado);
}

TEST_F(Tela, ConsultationByCodeShowsTheCustomer) {
    Abre();
    // The row is deliberately inconsistent: marked 'J' but with an eleven-digit number, with a
    // birth date of 30.12.1889 that must be shown as blank, and both blocked and inactive, which
    // the status joins as "(Bloq./Desat.)".
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, DT_NASCIMENTO, CLIBLOQUEADO, "
                           "ATIVO, FONE, CODOPCEL) VALUES ('00000001', 'MARIA', 'J', '12345678901', '30.12.1889', 'S', "
                           "'N', '3133334444', '')"});
    QTest::keyClick(tela->BtCons, Qt::Key_F5);
    EXPECT_EQ(ModoCadastro, "C");
    EXPECT_EQ(tela->Painel(0), "Consulta");
    Identifica("1");
    EXPECT_TRUE(ClienteSelecionado);
    EXPECT_EQ(FromQString(tela->Nome->text()), "MARIA");
    EXPECT_EQ(FromQString(tela->CodTipoPes->text()), "F");  // eleven digits: a person, whatever was stored
    EXPECT_EQ(tela->CGCCPF->Texto(), "12345678901");
    EXPECT_EQ(tela->Dt_Nascimento->Texto(), "  /  /    ");
    EXPECT_EQ(FromQString(tela->Ativo->text()), "(Bloq./Desat.)");
    EXPECT_EQ(FromQString(tela->Fone->text()), "(31)3333-4444");
    EXPECT_TRUE(tela->CodOpCel->text().isEmpty());
    EXPECT_FALSE(tela->BtOk->isEnabled());
    EXPECT_TRUE(tela->BtAlt->isEnabled());
}

TEST_F(Tela, SearchListFindsPhonesAndTakesTheCustomer) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, FONE) VALUES ('00000001', 'MARIA', '(31)3333-4444')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, FONE) VALUES ('00000002', 'JOSE', '1199990000')"});
    tela->BtPesqClick();
    EXPECT_EQ(ModoCadastro, "P");
    EXPECT_TRUE(tela->GridCliente->isVisible());
    EXPECT_FALSE(tela->PageCliente->isVisible());
    // Entry 5 of the filter searches phones. "33334444" has to find the number stored as
    // "(31)3333-4444", so punctuation must not matter, while the other customer's number must not
    // match.
    tela->cbTipoFiltro->setCurrentIndex(5);
    tela->EdtPesquisa->setText("33334444");
    tela->BtLocalizarClick();
    ASSERT_EQ(tela->ListaClientes().RecordCount(), 1) << tela->SqlListaExecutada();
    EXPECT_TRUE(tela->GridCliente->hasFocus());
    // Enter on the grid takes the selected customer: the list gives way to the customer's pages
    // and the mode goes from search to consultation.
    QTest::keyClick(tela->GridCliente, Qt::Key_Return);
    EXPECT_EQ(ModoCadastro, "C");
    EXPECT_EQ(FromQString(tela->Nome->text()), "MARIA");
    EXPECT_TRUE(tela->PageCliente->isVisible());
    EXPECT_FALSE(tela->GridCliente->isVisible());

    tela->BtCancelarClick();
    tela->BtPesqClick();
    tela->cbTipoFiltro->setCurrentIndex(0);
    tela->EdtPesquisa->setText("ZZZ");
    tela->BtLocalizarClick();
    // An empty result returns the focus to the search text, so another one can be typed at once.
    // Escape from there closes the list and brings the buttons back.
    EXPECT_EQ(Ultima()->text, "Não existem clientes cadastrados com esses dados.");
    EXPECT_TRUE(tela->EdtPesquisa->hasFocus());
    QTest::keyClick(tela->EdtPesquisa, Qt::Key_Escape);
    EXPECT_FALSE(tela->GridCliente->isVisible());
    EXPECT_TRUE(tela->BtInc->isVisible());
}

// A text longer than its column typed into the search list, of any kind (names, e-mail, CPF/CNPJ,
// phones), finds nothing and says so, never the engine's truncation.
TEST_F(Tela, SearchListTakesATextOfAnyLength) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, FONE) VALUES ('00000001', 'MARIA', '(31)3333-4444')"});
    // The number of kinds is read from the combo box, so a filter added later is covered too. The
    // search is opened and cancelled on every pass, so each starts from the same state.
    for (int tipo = 0; tipo < tela->cbTipoFiltro->count(); ++tipo)
        for (int tamanho : {60, 300, 1000}) {
            SCOPED_TRACE(std::to_string(tipo) + " " + std::to_string(tamanho));
            tela->BtPesqClick();
            tela->cbTipoFiltro->setCurrentIndex(tipo);
            tela->EdtPesquisa->setText(QString(tamanho, QChar('9')));
            EXPECT_NO_THROW(tela->BtLocalizarClick());
            EXPECT_EQ(tela->ListaClientes().RecordCount(), 0) << tela->SqlListaExecutada();
            ASSERT_NE(Ultima(), nullptr);
            EXPECT_EQ(Ultima()->text, "Não existem clientes cadastrados com esses dados.");
            tela->BtCancelarClick();
        }
}

TEST_F(Tela, MaskedTextsAndTheLastKey) {
    Abre();
    plat::qt::MaskedEdit data("99/99/9999;1;_");
    // In the date mask, whose second part is 1, Texto() keeps the separators even when empty. In
    // the postcode mask below, with 0, it leaves out the dash but pads to the full eight
    // positions: "0131" and four spaces.
    EXPECT_EQ(data.Texto(), "  /  /    ");
    data.SetValue("05/03/2026");
    EXPECT_EQ(data.Texto(), "05/03/2026");
    plat::qt::MaskedEdit cep("99999-999;0;_");
    cep.SetValue("0131");
    EXPECT_EQ(cep.Texto(), "0131    ");
    tela->BtConsClick();
    // Starts at -1, which is no key the screen reports, so a handler that never ran would be
    // noticed. The last key must be visible while editingFinished is being handled and be back to
    // 0 afterwards.
    int vista = -1;
    QObject::connect(tela->CodCliente, &QLineEdit::editingFinished, tela.get(), [&] { vista = tela->UltimaTecla(); });
    tela->CodCliente->setFocus();
    tela->CodCliente->setText("99");
    QTest::keyClick(tela->CodCliente, Qt::Key_Return);
    EXPECT_EQ(vista, Qt::Key_Return);
    EXPECT_EQ(tela->UltimaTecla(), 0);
    EXPECT_EQ(Ultima()->text, "Código não cadastrado.");
}

TEST_F(Tela, CopyingACustomerStartsAnInclusionWithItsDataButNotItsIdentity) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, ENDERECO, BAIRRO, ESTADO) "
                           "VALUES ('00000001', 'MARIA', 'LOJA', '12345678901', 'RUA B', 'CENTRO', 'MG')"});
    // Stands in for the interactive customer search: the copy receives this code as if a clerk had
    // picked it.
    TFCadClie::AbrePesqCliente() = [] { return std::string("00000001"); };
    tela->PCopiaDadosCliente();
    EXPECT_EQ(ModoCadastro, "I");
    EXPECT_EQ(FromQString(tela->Endereco->text()), "RUA B");
    EXPECT_EQ(FromQString(tela->Bairro->text()), "CENTRO");
    // Name, trade name, code and CPF/CNPJ identify the source customer, so they stay empty, while
    // the address is carried over.
    EXPECT_TRUE(tela->Nome->text().isEmpty());
    EXPECT_TRUE(tela->NomeFantasia->text().isEmpty());
    EXPECT_TRUE(tela->CodCliente->text().isEmpty());
    EXPECT_EQ(tela->CGCCPF->Value(), "");
    // Replaces the postcode picker. F11 on the name takes its result, turns the street into
    // capitals ("Rua Nova" becomes "RUA NOVA") and moves the focus to the phone. The hook is
    // static, so it is cleared at the end.
    TFFiltroCep::Seleciona() = [] { return TFFiltroCep::TCep{"Rua Nova", "Jardim", "31000", "MG", "30100000"}; };
    tela->Nome->setFocus();
    QTest::keyClick(tela->Nome, Qt::Key_F11);
    EXPECT_EQ(FromQString(tela->Endereco->text()), "RUA NOVA");
    EXPECT_EQ(tela->Cep->Value(), "30100000");
    EXPECT_TRUE(tela->Fone->hasFocus());
    TFFiltroCep::Seleciona() = nullptr;
}

TEST_F(Tela, TrainingVideoOpensOnlyWebAddresses) {
    Abre();
    std::vector<std::string> abertas;
    // Records the address instead of starting a browser, and returns true as a successful opening
    // would.
    TFCadClie::AbreUrl() = [&](const std::string& u) {
        abertas.push_back(u);
        return true;
    };
    mvtest::ExecutaSql(*con, {"INSERT INTO VIDEOS_TREINAMENTO (NOME_FORM, URL_VIDEO) VALUES ('CLIENTE', 'file:///etc/passwd')"});
    tela->btnVideoTreiClick();
    // The first address has the file scheme, so it must never reach the hook. The same row is then
    // changed to https, which shows that the scheme made the difference and not a missing row.
    EXPECT_TRUE(abertas.empty());
    mvtest::ExecutaSql(*con, {"UPDATE VIDEOS_TREINAMENTO SET URL_VIDEO = 'https://videos.example/cliente'"});
    tela->btnVideoTreiClick();
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_EQ(abertas[0], "https://videos.example/cliente");
}

TEST_F(Tela, CardsAreSavedWithTheCustomerWhereTheTableHasThem) {
    Abre();
    // The card columns are optional in the customer table. This stops the test here if the screen
    // did not detect them, instead of failing later on the SQL.
    ASSERT_TRUE(tela->TemCartoes());
    tela->BtIncClick();
    tela->Nome->setText("CLIENTE CARTAO");
    PreencheValido();
    tela->CartaoCredito1->setText("4111111111111111");
    tela->Bandeira1->setText("VISA");
    tela->VencCartao1->setText("10");
    tela->LimiteCartao1->SetValue(1500);
    tela->BtOkClick();
    // The cast to INTEGER drops the limit's decimals, so 1500 is compared as plain "1500" within
    // the joined text.
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT CARTAO1 || '/' || BANDEIRA1 || '/' || VENCIMENTO1 || '/' || CAST(LIMITE1 AS"
                                  " INTEGER) FROM CLIENTE WHERE CODCLIENTE = '00000001'"),
              "4111/VISA/10/1500");  // the card field takes four digits, never the whole number
}

TEST_F(Tela, ThePreSaleOperationShowsForBranchesWhosePreSalesComputeTaxes) {
    auto filial = std::make_unique<TFiliais>();
    filial->Codempresa = "01";
    // The session takes ownership of the branch, so filial is empty after this. It is set before
    // the screen opens, because the group's visibility is judged for the logged branch.
    TSessao::get().setFilialLogada(std::move(filial));
    Abre();
    EXPECT_TRUE(tela->grpTPOPadraoPrevenda->isHidden());
    tela.reset();
    // The parameters are cached in the singleton. Without this reset the reopened screen would not
    // see the rows inserted below. PARACAD is emptied because Abre inserts its row again.
    TParametrosBO::ResetInstance();
    mvtest::ExecutaSql(*con, {"INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01',"
                           " 'UTILIZADAV', 'I', 1)",
                           "INSERT INTO PARAMDAV (CODEMPRESA, USACALCULOIMPOSTOSNAPREVENDA) VALUES ('01', 1)",
                           "DELETE FROM PARACAD"});
    Abre();
    EXPECT_FALSE(tela->grpTPOPadraoPrevenda->isHidden());
    // A branch with PAF-ECF does not.
    tela.reset();
    TParametrosBO::ResetInstance();
    // The rows that turned the group on are still there, so this one alone must hide it again.
    mvtest::ExecutaSql(*con, {"INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('01', 'S')", "DELETE FROM PARACAD"});
    Abre();
    EXPECT_TRUE(tela->grpTPOPadraoPrevenda->isHidden());
    // TearDown does not reset the session, so the branch set here would otherwise carry over into
    // later tests.
    TSessao::ResetInstance();
}

// The screen's own texts, as the clerk reads them: the address groups' titles, the second seller's
// label, the include buttons' captions and the buttons' hints.
TEST_F(Tela, TheScreensTextsAreItsOwn) {
    Abre();
    struct Texto {
        const char* nome;
        const char* texto;
        bool dica = false;  // the hint, not the caption or title
    };
    // Names are the widgets' object names. btExportar appears twice, once for its caption and once
    // for its hint; the & in the caption marks the shortcut letter and is part of the text read
    // back.
    const Texto textos[] = {
        {"GroupBoxCob", "Endereço de Cobrança"},
        {"GroupBoxEnt", "Endereço de Entrega (Padrão)"},
        {"gbEndProdutor", "Endereço Residencial do Produtor"},
        {"gbDadosPropriedade", "Dados da Propriedade Rural"},
        {"lblVendedor2", "Vendedor 2 (Exclusivo Diveva)"},
        {"BtIncluiStatus", "Inclui Status"},
        {"BtIncluiSeg", "Inclui Segmento"},
        {"BtIncluiVend", "Inclui Vendedor"},
        {"btIncluirVendDiveva", "Inclui Vendedor"},
        {"BtIncluiTransp", "Inclui Transportadora"},
        {"BtIncluiPrazo", "Inclui Prazo de Pagto."},
        {"btOperadora", "Inclui Operadora de Cel."},
        {"btPaises", "Inclui Países"},
        {"btContratoAbast", "Contrato de Abastec."},
        {"btExportar", "E&xportar"},
        {"BtImprimir", "Imprimir Dados do Cliente Selecionado", true},
        {"btExportar", "Exportar Dados do Cliente Selecionado", true},
        {"BtIncluirFoto", "Cadastrar uma foto(.BMP).", true},
        {"BtIncluiCidade", "Inclui cidade (F2 no código da cidade)", true},
    };
    for (const Texto& t : textos) {
        // findChild searches the whole widget tree and finds hidden widgets as well, so btExportar
        // is checked although it is not shown without a second database.
        QWidget* w = tela->findChild<QWidget*>(t.nome);
        ASSERT_NE(w, nullptr) << t.nome;
        QString lido;
        // The caption is read according to the widget's type. A type not handled here leaves lido
        // empty, so the comparison fails instead of passing unnoticed.
        if (t.dica) lido = w->toolTip();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) lido = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) lido = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) lido = b->text();
        EXPECT_EQ(FromQString(lido), t.texto) << t.nome;
    }
}

// A failure while an alteration's customer is made ready for changing is told, and the screen stays
// in the alteration.
TEST_F(Tela, AFailureEnteringTheAlterationIsTold) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000007', 'JOSE', 'S')"});
    Abre();
    tela->BtConsClick();
    Identifica("7");
    ASSERT_TRUE(ClienteSelecionado);
    ASSERT_TRUE(tela->BtAlt->isEnabled());
    // Set only now, so that opening the screen and consulting the customer run with the base
    // method and the failure falls within the alteration itself.
    tela->falhaCampos = true;
    tela->BtAltClick();
    ASSERT_NE(Ultima(), nullptr);
    EXPECT_EQ(Ultima()->text, "Ocorreu algum erro na rotina de alteração,\rMotivo: campos recusados\rPor favor, repita a "
                              "ação.");
    EXPECT_EQ(Ultima()->kind, plat::MsgKind::Information);
    EXPECT_EQ(ModoCadastro, "A");
}

TEST_F(Tela, TheExportShowsOnlyForASecondDatabaseThatAnswers) {
    Abre();
    EXPECT_TRUE(tela->btExportar->isHidden());
    tela.reset();
    // A second, separate database plays the remote one. Both locals live until the test ends,
    // longer than the raw pointer installed below.
    mvtest::TestDatabase outro;
    auto remota = outro.Connect();
    TFCadClie::ConexaoFiscal() = remota.get();
    mvtest::ExecutaSql(*con, {"DELETE FROM PARACAD"});
    Abre();
    EXPECT_FALSE(tela->btExportar->isHidden());
    tela.reset();
    // A connection is present this time, but it is the screen's own, so it does not count as a
    // second database and the button stays hidden.
    TFCadClie::ConexaoFiscal() = con.get();
    mvtest::ExecutaSql(*con, {"DELETE FROM PARACAD"});
    Abre();
    EXPECT_TRUE(tela->btExportar->isHidden());
    // The screen goes first and the static pointer is cleared after it, so neither this screen nor
    // a later test is left with a connection that ends with this test.
    tela.reset();
    TFCadClie::ConexaoFiscal() = nullptr;
}

} // namespace
