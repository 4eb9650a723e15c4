/*
 * Drives the supplier register with its import, address and selection dialogs, and checks what
 * reaches the database, the messages and the focus. The base fixture supplies a connection, seeded
 * parameter tables and access level 3; derived fixtures add lookup services or a postal code
 * table. A typical test sets switches and rows, builds the screen with Tela(), enters a mode
 * through a button handler, fills the fields and presses Ok or Cancel. Answers are queued in
 * msgs->script before the call that asks. Process-wide switches are shared, so TearDown or the
 * test itself puts them back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/restclient.h"
#include "core/rotinasreceber.h"
#include "lookupstandin.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "backoffice/customers/rotinascadastro.h"
#include "search-print/search/ui/radiogroup.h"
#include "support/trocapagina.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/registries/registros.h"
#include "support/testdb.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"
#include "backoffice/suppliers/ui/importcliente.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "support/aplicacao.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// Both numbers carry correct check digits, so a refusal has another cause than a malformed number.
// For this one the weighted sum of the first twelve digits is 102; 102 mod 11 is 3 and 11 - 3
// gives 8. With that 8 included the sum is 120, the remainder 10 and the last digit 1, hence the
// ending 81.
const char* const kCnpj = "11222333000181";
const char* const kOutroCnpj = "11444777000161";

class CadForne : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        mvtest::AplicacaoDeTeste("ui_suppliers_ui_test");
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "03";
        GravaNivelAcessoCache("FCdForne", "3");
        // Parameter tables are emptied before the insert, so one known row is left to read.
        // USARLOG 'S' is what lets tests look for rows in MOVLOG, and CODFORNECEMP 'N' gives plain
        // codes such as 000001 instead of codes per branch.
        Exec("DELETE FROM PARACAD");
        Exec("INSERT INTO PARACAD (USARLOG, CODFORNECEMP) VALUES ('S', 'N')");
        Exec("DELETE FROM PARAFAT");
        Exec("INSERT INTO PARAFAT (BLOQUEIACPFCGC) VALUES ('0')");
        // UPDATE OR INSERT with MATCHING works whether or not the database already holds the state
        // or city, where a plain INSERT could hit a duplicate key.
        Exec("UPDATE OR INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO') MATCHING (ESTADO)");
        Exec("UPDATE OR INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SC', 'SANTA CATARINA') MATCHING (ESTADO)");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00100', 'SÃO PAULO', 'SP') MATCHING (CODCIDADE)");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00200', 'BLUMENAU', 'SC') MATCHING (CODCIDADE)");
    }
    // These globals outlive the fixture, so a switch left on would change the next test.
    // UsaOrdemCompra and UsaMvInteg are not in this list: a test that turns one on must turn it
    // off itself.
    void TearDown() override {
        LimpaNivelAcessoCache();
        UsaIntegracaoContabil = false;
        OpcaoOfflinePrograma = false;
        FornecedorBuscaPorCgcCpf = false;
        CodEmpresaLogada.clear();
        TConexao::get().setConexao(nullptr);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Gives the first column of the first row as text. "<nenhum>" marks a result with no row, so a
    // missing record can't be mistaken for an empty field.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // std::stoi throws on text that is no number, "<nenhum>" included, so this suits COUNT queries
    // and not lookups that may find nothing.
    int Conta(const std::string& sql) { return std::stoi(Valor(sql)); }
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
    // Searches the whole record, unlike Ultima(), for a message that others may follow. A test
    // that loops has to clear the record first, or a text from an earlier pass would count.
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
    std::unique_ptr<TFCdForne> Tela() {
        auto t = std::make_unique<TFCdForne>(nullptr, con.get());
        // The unique_ptr owns the screen. With delete-on-close left on, a test that closes the
        // screen would have it deleted a second time by the pointer.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        QApplication::processEvents();
        return t;
    }
    // Fills enough fields for an inclusion to be accepted. It sets texts without pressing Enter,
    // so the checks tied to Enter do not run here; the tests trigger them by Ok or by calling a
    // check directly.
    void Preenche(TFCdForne& t, const std::string& cgc = kCnpj) {
        t.Nome->setText("ACME LTDA");
        t.Endereco->setText("RUA DAS FLORES");
        t.Numero->setText("10");
        t.Bairro->setText("CENTRO");
        t.Estado->setText("SP");
        t.CodCidade->setText("00100");
        t.Cep->SetValue("01001000");
        t.CodTipoPes->setText("J");
        // With the mask cleared, the bare digits can go in whatever mask the person kind has put
        // on the field.
        t.CGCCPF->SetEditMask("");
        t.CGCCPF->SetValue(cgc);
        t.InscEst->setText("ISENTO");
    }
    // Writes a supplier straight into the table, past the screen's checks. The values are pasted
    // into the SQL, so none may contain a quote. Address, number, postal code and registration
    // stay unset.
    void Fornecedor(const std::string& codigo, const std::string& nome, const std::string& cgc = "") {
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, PESSOA_FJ, ESTADO, CODCIDADE, ATIVO) VALUES ('" + codigo +
             "', '" + nome + "', '" + cgc + "', 'J', 'SP', '00100', 'S')");
    }
};

TEST_F(CadForne, AnInclusionOnAnEmptyTableGetsTheFirstCodeAndStartsAgain) {
    auto t = Tela();
    t->BtIncClick();
    EXPECT_EQ(t->Painel(0), "Inclusão");
    EXPECT_FALSE(t->CodFornec->isEnabled());
    Preenche(*t);
    t->Fone->setText("(31)3333-4444");
    t->cmbIdentificacao->setCurrentIndex(1);
    t->BtOkClick();
    // The table is empty, so numbering starts at 1, padded to six digits.
    EXPECT_EQ(Ultima(), "O código do fornecedor ACME LTDA é '000001'.");
    // Phone and postal code are expected as bare digits: "(31)3333-4444" becomes 3133334444. The
    // 99 and -1 at the end are stored for fields this test never touches. In SQL a NULL joined
    // with || makes the whole text NULL, so a match also shows that none of these columns is NULL.
    EXPECT_EQ(Valor("SELECT NOME || '|' || CGCCPF || '|' || PESSOA_FJ || '|' || ATIVO || '|' || FONE || '|' || CEP || '|' || "
                    "IDENTIFICACAO || '|' || CARACTERISTICA_TRIBUTARIA || '|' || REGIMETRIBUTARIO FROM FORNECE WHERE CODFORNEC = '000001'"),
              "ACME LTDA|11222333000181|J|S|3133334444|01001000|1|99|-1");
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG WHERE NOMETAB = 'FORNECE' AND CHAVE = '000001'"), "Inclusão");
    // After a saved inclusion the mode stays and the fields are emptied, ready for the next
    // supplier.
    EXPECT_EQ(t->Modo(), "I");
    EXPECT_EQ(FromQString(t->Nome->text()), "");
    // A transaction left open here would keep the new row from other stations.
    EXPECT_FALSE(con->InTransaction());
}

// In an inclusion the history has no supplier yet: its tab is disabled and every way forward from
// "Dados" goes past it to "Contatos", which opens on its first line under the titles with the focus,
// so the typing goes into the contact saved with the supplier; back from there goes to "Dados", and
// past "Linhas" nothing wraps round.
TEST_F(CadForne, InAnInclusionThePageKeysPassTheHistoryByAndTheContactsTakeTheTyping) {
    using mvtest::TrocaDePagina;
    for (const TrocaDePagina troca : {TrocaDePagina::Clique, TrocaDePagina::RodaAbaixo, TrocaDePagina::CtrlTab,
                                      TrocaDePagina::CtrlPgDn}) {
        SCOPED_TRACE(mvtest::NomeDaTroca(troca));
        // Both tables are emptied on every pass, since the last check reads FORNECCONTATOS without
        // a filter and would otherwise see an earlier pass's contact.
        Exec("DELETE FROM FORNECCONTATOS");
        Exec("DELETE FROM FORNECE");
        auto t = Tela();
        // QApplication::focusWidget() answers for the active window, so the screen has to be made
        // active before the focus is examined.
        QApplication::setActiveWindow(t.get());
        t->BtIncClick();
        Preenche(*t);
        t->Nome->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(t->PanFornec->isTabEnabled(1));
        mvtest::TrocaPagina(t->PanFornec, troca, 2);
        ASSERT_EQ(t->PanFornec->currentIndex(), 2);
        // On the grid, or in the editor of its first cell.
        QWidget* foco = QApplication::focusWidget();
        ASSERT_TRUE(foco && (foco == t->GridContatos || t->GridContatos->isAncestorOf(foco)));
        // Row 0 holds the titles, so the first line for typing is row 1.
        EXPECT_EQ(t->GridContatos->currentRow(), 1);
        QTest::keyClicks(QApplication::focusWidget(), "ANA");
        // Enter stores the editor's text in the cell before the page changes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        mvtest::TrocaPagina(t->PanFornec, TrocaDePagina::CtrlPgDn, 3);
        EXPECT_EQ(t->PanFornec->currentIndex(), 3);
        // Page 3 is the last one: the same key again must leave it there instead of going round to
        // page 0.
        mvtest::TrocaPagina(t->PanFornec, TrocaDePagina::CtrlPgDn, 3);
        EXPECT_EQ(t->PanFornec->currentIndex(), 3);
        mvtest::TrocaPagina(t->PanFornec, TrocaDePagina::CtrlPgUp, 2);
        // From page 2 straight to page 0, past the disabled page 1.
        mvtest::TrocaPagina(t->PanFornec, TrocaDePagina::CtrlPgUp, 0);
        EXPECT_EQ(t->PanFornec->currentIndex(), 0);
        t->BtOkClick();
        EXPECT_EQ(Valor("SELECT CONTATO FROM FORNECCONTATOS"), "ANA");
    }
}

// With CODFORNECEMP 'S' a code is the two-digit branch plus a four-digit number. The counter of
// branch 03 holds 45, so the next is 46, giving '030046' and a stored counter of 46. Supplier
// 030041 is already in the table, but its lower number does not pull the sequence back.
TEST_F(CadForne, CodesPerBranchContinueTheBranchSequence) {
    Exec("UPDATE PARACAD SET CODFORNECEMP = 'S'");
    Fornecedor("030041", "OUTRO", kOutroCnpj);
    Exec("INSERT INTO NFORNECE (CODEMPRESA, CODFORNEC) VALUES ('03', 45)");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "O código do fornecedor ACME LTDA é '030046'.");
    EXPECT_EQ(Valor("SELECT CODFORNEC FROM NFORNECE WHERE CODEMPRESA = '03'"), "46");
}

// The warning comes in every case, and the switch decides whether the save goes on. Just '1' lets
// the second supplier in; '0', '2' and NULL stop it.
TEST_F(CadForne, ADuplicateNumberFollowsTheBillingSwitch) {
    Fornecedor("000009", "OUTRO", kCnpj);
    struct Caso {
        const char* chave;
        bool grava;
    };
    for (const Caso& c : {Caso{"0", false}, Caso{"", false}, Caso{"2", false}, Caso{"1", true}}) {
        // The empty text in the table of cases stands for NULL, which needs its own statement.
        Exec(*c.chave ? std::string("UPDATE PARAFAT SET BLOQUEIACPFCGC = '") + c.chave + "'"
                      : std::string("UPDATE PARAFAT SET BLOQUEIACPFCGC = NULL"));
        // Removes what a passing case stored but keeps 000009, the supplier whose number is
        // duplicated.
        Exec("DELETE FROM FORNECE WHERE CODFORNEC <> '000009'");
        // Without this, the warning from the previous case would satisfy Mostrou in the next.
        msgs->Clear();
        auto t = Tela();
        t->BtIncClick();
        Preenche(*t);
        t->BtOkClick();
        EXPECT_TRUE(Mostrou("CNPJ já informado.")) << c.chave;
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), c.grava ? 2 : 1) << c.chave;
    }
}

TEST_F(CadForne, NumberAndRegistrationChecks) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->CodTipoPes->setText("F");
    // Ten digits, one short of the eleven of a CPF, so the length is refused and the check digits
    // don't come into it.
    t->CGCCPF->SetValue("1114447773");
    EXPECT_FALSE(t->FValidaCgcCpf());
    EXPECT_EQ(Ultima(), "CNPJ/CPF incompleto.");
    // With the person kind blank it is worked out from the number: eleven digits make it "F".
    t->CodTipoPes->clear();
    t->CGCCPF->SetEditMask("");
    t->CGCCPF->SetValue("11144477735");
    EXPECT_TRUE(t->FValidaCgcCpf());
    EXPECT_EQ(FromQString(t->CodTipoPes->text()), "F");
    // "ISENTO" passes any state; a natural person skips the registration.
    t->CodTipoPes->setText("J");
    t->Estado->setText("RJ");
    t->InscEst->setText("ISENTO");
    EXPECT_TRUE(t->FValidaInscEstadual());
    // "123" goes unquestioned just because the kind is "F"; the state is still RJ.
    t->InscEst->setText("123");
    t->CodTipoPes->setText("F");
    EXPECT_TRUE(t->FValidaInscEstadual());
    // MG: eleven characters are read with two leading zeros.
    t->CodTipoPes->setText("J");
    t->Estado->setText("MG");
    t->InscEst->setText("12345678901");
    // The result is left unread because the padding is what matters here: 11 characters plus two
    // zeros give 13.
    t->FValidaInscEstadual();
    EXPECT_EQ(FromQString(t->InscEst->text()), "0012345678901");
    // The values just outside the accepted range: 0 is refused as well as 8, and 7 passes below.
    for (const char* natureza : {"8", "0"}) {
        t->TipoFornec->setText(natureza);
        EXPECT_FALSE(t->FValidaTipoFornecedor());
        EXPECT_EQ(Ultima(), "O \"tipo de fornecedor\" não pode ser maior que \"7\" e nem menor que \"0\". Favor verificar.");
    }
    t->TipoFornec->setText("7");
    EXPECT_TRUE(t->FValidaTipoFornecedor());
    // The list counts from 0 and the codes from 1, so code 7 selects index 6.
    EXPECT_EQ(t->MostraTipoFornec->currentIndex(), 6);
    // A regime at index 2 needs a detail too: index 0 of the detail list is refused and index 2 is
    // accepted.
    t->cmbRegime->setCurrentIndex(2);
    t->cmbDetalhe->setCurrentIndex(0);
    EXPECT_FALSE(t->FValidaRegime());
    t->cmbDetalhe->setCurrentIndex(2);
    EXPECT_TRUE(t->FValidaRegime());
}

// Finding a customer with the supplier's number leads to an offer to link the two. Until Ok the
// link lives in the screen alone, so a cancelled inclusion must leave CLIENTE as it was.
TEST_F(CadForne, ACustomerLinkIsWrittenOnlyWithTheSave) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000005', 'ACME', '11222333000181')");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    // The clerk answers Yes ("Não" is the question's default).
    msgs->script.push_back(plat::MsgButton::Yes);
    EXPECT_TRUE(t->FValidaCgcCpf());
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000005");
    EXPECT_TRUE(t->Consentimento());
    // Cancelled: nothing of the link stays.
    msgs->script.push_back(plat::MsgButton::Yes);
    // The Yes queued just above answers the question about giving up the inclusion, not the one
    // about the link.
    t->BtCancelarClick();
    EXPECT_EQ(Valor("SELECT COALESCE(CODFORNEC, '-') FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "-");
    EXPECT_EQ(t->Modo(), "");
    // Saved: both sides.
    t->BtIncClick();
    Preenche(*t);
    msgs->script.push_back(plat::MsgButton::Yes);
    // Here the link question is asked inside Ok, since the number was not checked beforehand.
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT CODFORNEC FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "000001");
    EXPECT_EQ(Valor("SELECT CODCLIENTE FROM FORNECE WHERE CODFORNEC = '000001'"), "00000005");
}

// The contact fails on a column length, after the supplier's own values were acceptable. Supplier,
// contacts and log have to be one transaction, so the zero counts below show that nothing of the
// save remained.
TEST_F(CadForne, AFailureInTheContactsStepStoresNothingAndKeepsTheValues) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000005', 'ACME', '11222333000181')");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->GridContatos->item(1, 0)->setText("MARIA");
    t->GridContatos->item(1, 3)->setText(QString(40, 'X'));  // longer than the department column
    t->BtOkClick();
    // Comparing rfind from position 0 with 0 tests the beginning of the text. The rest is the
    // database's own error wording, which the test leaves open.
    EXPECT_EQ(Ultima().rfind("Atenção: Ocorreu um erro ao fazer a inclusão do fornecedor : \r", 0), 0u);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECCONTATOS"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG"), 0);
    EXPECT_EQ(Valor("SELECT COALESCE(CODFORNEC, '-') FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "-");
    EXPECT_EQ(t->Modo(), "I");
    // The typing has to survive the failure, so the clerk can correct the contact and press Ok
    // again.
    EXPECT_EQ(FromQString(t->Nome->text()), "ACME LTDA");
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(CadForne, DuplicateContactsStopTheSave) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    // The two names differ in case alone and still count as the same contact.
    t->GridContatos->item(1, 0)->setText("ana");
    t->GridContatos->item(2, 0)->setText("ANA");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Existem nomes de contatos duplicados.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 0);
}

TEST_F(CadForne, ASupplierWithMovementsIsDeactivatedNotDeleted) {
    Fornecedor("000001", "ACME", kCnpj);
    // One payment movement is enough to turn the deletion into an offer to deactivate.
    Exec("INSERT INTO MOVIPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, NUMORD) VALUES ('03', '000001', 'DP', '1', '1')");
    auto t = Tela();
    t->BtExcClick();
    // "1" is completed to 000001 by FValidaCodigo, which in this mode also runs the deletion.
    t->CodFornec->setText("1");
    // The clerk confirms the deletion, then agrees to deactivate: both questions have "Não" as
    // their default.
    msgs->script = {plat::MsgButton::Yes, plat::MsgButton::Yes};
    t->FValidaCodigo();
    EXPECT_TRUE(Mostrou("Existem movimentos para este fornecedor.\rDeseja desativá-lo?"));
    // More than one button means a question. With "Não" as the default, a stray Enter neither
    // deletes nor deactivates.
    for (const auto& m : msgs->shown) {
        if (m.buttons.size() > 1) {
            EXPECT_EQ(m.defaultButton, plat::MsgButton::No) << m.text;
        }
    }
    EXPECT_EQ(Valor("SELECT ATIVO FROM FORNECE WHERE CODFORNEC = '000001'"), "N");
    // The log names what was done: "Desativou", not "Exclusão".
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG WHERE CHAVE = '000001'"), "Desativou");
}

// The supplier another station deleted after the screen read it: the alteration's Ok writes
// nothing (no supplier, contact or account brought back), says so in Portuguese and keeps the
// typing in the alteration; a second Ok is refused alike.
TEST_F(CadForne, AnAlterationOfASupplierAnotherStationDeletedIsToldAndKeepsTheTyping) {
    Fornecedor("000001", "ACME", kCnpj);
    Exec("INSERT INTO FORNECCONTATOS (CODFORNEC, CONTATO) VALUES ('000001', 'MARIA')");
    auto t = Tela();
    t->BtAltClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    Preenche(*t);
    t->Nome->setText("ACME NOVA");
    // Removes the rows behind the screen's back, after FValidaCodigo loaded them, which is how
    // another station's deletion looks from here.
    Exec("DELETE FROM FORNECCONTATOS");
    Exec("DELETE FROM FORNECE");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // Emptied on both passes, so Ultima() can only give the message of this Ok.
        msgs->shown.clear();
        t->BtOkClick();
        EXPECT_NE(Ultima().find("Não foi possível gravar a alteração em FORNECE (CODFORNEC = 000001): o registro não "
                                "existe mais, outra estação o excluiu."),
                  std::string::npos)
            << Ultima();
        // A save that inserted whatever it could not update would leave rows here.
        for (const char* tab : {"FORNECE", "FORNECCONTATOS", "COMPFORNECE"})
            EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + tab), 0) << tab;
        EXPECT_EQ(t->Modo(), "A");
        EXPECT_EQ(FromQString(t->Nome->text()), "ACME NOVA");
        // A refused save must also end its transaction, or the second Ok would start inside the
        // first one's.
        EXPECT_FALSE(con->InTransaction());
    }
}

// Two obstacles are tried in turn on one supplier. In both cases the screen explains the refusal
// with no answer queued, and the row stays.
TEST_F(CadForne, LinkedCustomersAndB2BDistributorsBlockTheDeletion) {
    Fornecedor("000001", "ACME", kCnpj);
    for (const char* c : {"00000001", "00000002", "00000003"})
        Exec(std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODFORNEC) VALUES ('") + c + "', 'CLIENTE " + c + "', '000001')");
    auto t = Tela();
    t->BtExcClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    EXPECT_EQ(Ultima(),
              "O fornecedor não pode ser excluído porque está vinculado ao(s) cliente(s) abaixo:\n\n"
              "00000001-CLIENTE 00000001\n00000002-CLIENTE 00000002\n00000003-CLIENTE 00000003\n\n"
              "OBS: Listagem limitada a 10 registros por vez.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 1);
    // Unlinks the customers, so that the distributor is the one obstacle left for the second
    // attempt.
    Exec("UPDATE CLIENTE SET CODFORNEC = NULL");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, CAMPOINTEGER) VALUES ('UTILIZAINTEGRACAOB2B', 1)");
    Exec("INSERT INTO DISTRIBUIDORB2B (CODIGODISTRIBUIDOR, NOMEDISTRIBUIDOR, CODFORNEC) VALUES (1, 'DIST', '000001')");
    t->BtExcClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    EXPECT_EQ(Ultima(), "Não será permitido a exclusão pois o fornecedor está vinculado a um distribuidor B2B.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 1);
}

TEST_F(CadForne, ADeletionLeavesNoChildRows) {
    // The supplier gets one row in each of three child tables, so rows left behind by the deletion
    // would show in the counts.
    Fornecedor("000001", "ACME", kCnpj);
    Exec("INSERT INTO FORNECCONTATOS (CODFORNEC, CONTATO) VALUES ('000001', 'MARIA')");
    Exec("INSERT INTO LINHASFORNEC (CODFORNEC, CODLINHA) VALUES ('000001', 7)");
    Exec("INSERT INTO COMPFORNECE (CODEMPRESA, CODFORNEC, CONTAREDU) VALUES ('03', '000001', '30')");
    auto t = Tela();
    t->BtExcClick();
    t->CodFornec->setText("000001");
    // Enter alone keeps the supplier ("Não" is the question's default); the clerk's "Sim" deletes.
    t->FValidaCodigo();
    EXPECT_EQ(Ultima(), "Confirma a exclusão deste fornecedor?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 1);
    // Ends the first attempt, so the second goes through the whole path again: mode, code,
    // question.
    t->BtCancelarClick();
    t->BtExcClick();
    t->CodFornec->setText("000001");
    msgs->script = {plat::MsgButton::Yes};
    t->FValidaCodigo();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECE"), 0);
    for (const char* tab : {"FORNECCONTATOS", "LINHASFORNEC", "COMPFORNECE"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + tab), 0) << tab;
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG WHERE CHAVE = '000001'"), "Exclusão");
    EXPECT_EQ(t->Modo(), "E");  // the deletion mode starts again
}

// With CONTASPORFILIAL 'N' the one account typed on the screen is stored for all branches; with
// 'S' each branch keeps its own in the grid. The second half then loads a stored account that the
// chart does not have.
TEST_F(CadForne, AccountsPerBranchWithTheSwitch) {
    UsaIntegracaoContabil = true;
    Exec("DELETE FROM FILIAIS");
    for (const char* f : {"01", "02", "03"})
        Exec(std::string("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('") + f + "', 'LOJA " + f + "')");
    Exec("UPDATE OR INSERT INTO PARACTB (CONTASPORFILIAL) VALUES ('N') MATCHING (CONTASPORFILIAL)");
    Exec("DELETE FROM PARACTB");
    Exec("INSERT INTO PARACTB (CONTASPORFILIAL) VALUES ('N')");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (30, '2.1.1', 'FORNECEDORES', 'A')");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->ContaRedu->setText("30");
    t->BtOkClick();
    // One row per branch, 01, 02 and 03, all with account 30.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPFORNECE WHERE CODFORNEC = '000001' AND CONTAREDU = '30'"), 3);
    // An account removed from the chart shows question marks and stops "&Ok".
    Exec("DELETE FROM PARACTB");
    Exec("INSERT INTO PARACTB (CONTASPORFILIAL) VALUES ('S')");
    // Set by SQL because the screen would refuse 31, which is not in CONTACT.
    Exec("UPDATE COMPFORNECE SET CONTAREDU = '31' WHERE CODEMPRESA = '01'");
    // The saved inclusion has started again, so leaving it asks for confirmation.
    msgs->script.push_back(plat::MsgButton::Yes);
    t->BtCancelarClick();
    t->BtAltClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    // Grid row 1 is branch 01, column 1 holds the code and column 2 the description. 0x3F is the
    // question mark, shown 25 times in place of a description.
    EXPECT_EQ(t->GridContas->item(1, 2)->text(), QString(25, QChar(0x3F)));
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Conta não cadastrada.");
    // Enter on that stored row names it again and keeps it (emptied, the next Ok would store the
    // supplier without it); a second Ok is refused alike, and the stored row stays.
    t->GridContas->setCurrentCell(1, 1);
    msgs->shown.clear();
    QTest::keyClick(t->GridContas, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Conta não cadastrada.");
    EXPECT_EQ(t->GridContas->item(1, 1)->text(), QString("31"));
    msgs->shown.clear();
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Conta não cadastrada.");
    EXPECT_EQ(t->GridContas->item(1, 1)->text(), QString("31"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMPFORNECE WHERE CODEMPRESA = '01' AND CONTAREDU = '31'"), 1);
}

TEST_F(CadForne, LevelOneOnlyConsultsAndSearches) {
    GravaNivelAcessoCache("FCdForne", "1");
    auto t = Tela();
    EXPECT_TRUE(t->BtCons->isEnabled());
    EXPECT_TRUE(t->BtPesq->isEnabled());
    // Listing and selection are closed at this level too, not just the buttons that change data.
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtLista, t->BtSelecao}) EXPECT_FALSE(b->isEnabled());
}

// Three settings work together: offline use, this station being a 'CLIENTE', and codes per branch.
// The first two digits of 040001 name branch 04, while 03 is logged in, so the supplier belongs
// elsewhere.
TEST_F(CadForne, OfflineAnotherBranchsSupplierCannotBeDeleted) {
    OpcaoOfflinePrograma = true;
    Exec("DELETE FROM PARAWEB");
    Exec("INSERT INTO PARAWEB (CLIENTESERVIDOR) VALUES ('CLIENTE')");
    Exec("UPDATE PARACAD SET CODFORNECEMP = 'S'");
    Fornecedor("040001", "DE OUTRA", kCnpj);
    auto t = Tela();
    t->BtExcClick();
    t->CodFornec->setText("040001");
    t->FValidaCodigo();
    EXPECT_TRUE(Mostrou("Não é possível excluir este fornecedor pois o mesmo não pertence a esta filial."));
}

TEST_F(CadForne, NavigationByCodeInConsultation) {
    Fornecedor("000002", "BETA", kCnpj);
    Fornecedor("000005", "ALFA", kOutroCnpj);
    auto t = Tela();
    t->BtConsClick();
    t->CodFornec->setText("2");
    t->FValidaCodigo();
    EXPECT_TRUE(t->Carregado());
    EXPECT_EQ(FromQString(t->Nome->text()), "BETA");
    // 000002 is the lowest code. There is no wrapping here: the message comes and the shown
    // supplier stays.
    t->BtAnteriorClick();
    EXPECT_EQ(Ultima(), "Fornecedor anterior não encontrado.");
    EXPECT_EQ(FromQString(t->Nome->text()), "BETA");
    // The order is by code, from 000002 to 000005. By name ALFA would come before BETA, and this
    // step would find nothing.
    t->BtProximoClick();
    EXPECT_EQ(FromQString(t->Nome->text()), "ALFA");
}

// A supplier another writer stored in small letters is found by its name or trade name typed in
// either case, starting with or containing the text; the search that starts with the text is
// served by the index of the upper-cased name.
TEST_F(CadForne, NamesStoredInSmallLettersAreFoundThroughTheirIndexes) {
    Fornecedor("000001", "joana souza", kCnpj);
    Exec("UPDATE FORNECE SET NOMEFANTASIA = 'padaria da joana' WHERE CODFORNEC = '000001'");
    Fornecedor("000002", "JOAO", kOutroCnpj);
    auto t = Tela();
    t->BtPesqClick();
    // The parts of a case are the field searched (0 name, 1 trade name), whether the text may
    // stand anywhere in it, and the text itself.
    const std::tuple<int, bool, const char*> casos[] = {
        {0, false, "joana"}, {0, false, "JOANA S"}, {0, true, "Souza"}, {1, false, "Padaria"}, {1, true, "DA JOANA"}};
    for (const auto& [tipo, contendo, texto] : casos) {
        t->cbTipoPesq->setCurrentIndex(tipo);
        t->chkContendo->setChecked(contendo);
        t->EdtPesquisa->setText(texto);
        t->BtLocalizarClick();
        // Exactly one row: "joana" must find the supplier stored in small letters and leave out
        // JOAO.
        ASSERT_EQ(t->QFornec().RecordCount(), 1) << texto;
        EXPECT_EQ(t->QFornec().FieldByName("CODFORNEC").AsString(), "000001") << texto;
    }
    for (const auto& [tipo, indice] :
         {std::pair<int, const char*>{0, "IX_FORNECE_NOME_MAIUSC"}, {1, "IX_FORNECE_NOMEFANTASIA_MAIUSC"}}) {
        t->cbTipoPesq->setCurrentIndex(tipo);
        t->chkContendo->setChecked(false);
        t->EdtPesquisa->setText("JO");
        // The search runs first because SqlPesquisa() is read after it and has to carry this field
        // and this kind of match.
        t->BtLocalizarClick();
        plat::db::Query q(*con);
        q.SetSQL(t->SqlPesquisa());
        // The database uses an index on an expression just when the query has the same expression.
        // If the two drift apart the search still gives correct rows but reads the whole table,
        // and the plan is what shows it.
        EXPECT_NE(q.Plan().find(indice), std::string::npos) << q.Plan();
    }
}

TEST_F(CadForne, TheSearchCutsThePatternAndOrdersByName) {
    Fornecedor("000001", "ZETA", kCnpj);
    Fornecedor("000002", "ALFA", kOutroCnpj);
    Exec("UPDATE FORNECE SET NOMEFANTASIA = 'AAA' WHERE CODFORNEC = '000001'");
    Exec("UPDATE FORNECE SET NOMEFANTASIA = 'ABB' WHERE CODFORNEC = '000002'");
    auto t = Tela();
    t->BtPesqClick();
    EXPECT_EQ(t->Modo(), "P");
    t->chkContendo->setChecked(true);
    // 49 characters are typed, and the pattern keeps 48 of them: with a "%" on either side it is
    // 50 long.
    t->EdtPesquisa->setText(QString(49, 'X'));
    t->BtLocalizarClick();
    EXPECT_EQ(t->ParametroPesquisa(), "%" + std::string(48, 'X') + "%");
    // Nothing was found, so there is no row for Ok to pick.
    EXPECT_FALSE(t->BtOk->isEnabled());
    t->chkContendo->setChecked(false);
    t->cbTipoPesq->setCurrentIndex(1);
    // The trade names AAA and ABB both match "A%". Sorted by trade name ZETA would lead; ALFA
    // comes first because the order is by name even when the search is not.
    t->EdtPesquisa->setText("A");
    t->BtLocalizarClick();
    EXPECT_EQ(t->ParametroPesquisa(), "A%");
    ASSERT_EQ(t->QFornec().RecordCount(), 2);
    t->QFornec().First();
    EXPECT_EQ(t->QFornec().FieldByName("NOME").AsString(), "ALFA");
    EXPECT_TRUE(t->BtOk->isEnabled());
    t->BtOkClick();  // picks the first row
    EXPECT_EQ(FromQString(t->Nome->text()), "ALFA");
    EXPECT_TRUE(t->Carregado());
    // Picking a row loads the supplier but keeps the search mode.
    EXPECT_EQ(t->Modo(), "P");
}

// F5 changes which field finds a supplier in consultation, and the choice is held in the global
// FornecedorBuscaPorCgcCpf. After the first step the number is the key, and the panel already
// announces the next one.
TEST_F(CadForne, TheF5CycleMovesTheSearchKey) {
    Fornecedor("000001", "ACME", kCnpj);
    auto t = Tela();
    t->BtConsClick();
    t->PCicloPesquisa();
    EXPECT_TRUE(FornecedorBuscaPorCgcCpf);
    EXPECT_EQ(t->Painel(1), "Para procurar pelo Nome Fantasia aperte F5");
    t->CGCCPF->SetValue(kCnpj);
    // In this state the check acts as a search: it returns false although the supplier was found
    // and loaded, and it switches the global back off.
    EXPECT_FALSE(t->FValidaCgcCpf());
    EXPECT_TRUE(t->Carregado());
    EXPECT_EQ(FromQString(t->Nome->text()), "ACME");
    EXPECT_FALSE(FornecedorBuscaPorCgcCpf);
}

// Points the postal code and CNPJ services at a local server that answers with fixed data. The
// services and their REST settings are process-wide, so they are set up before each test and put
// back after it.
class CadForneConsultas : public CadForne {
protected:
    void SetUp() override {
        CadForne::SetUp();
        TRESTConfiguracao c;
        // Time limits in milliseconds, 5 seconds to connect and 10 to read, so a server that does
        // not answer fails the test instead of hanging it.
        c.limites.connectTimeoutMs = 5000;
        c.limites.readTimeoutMs = 10000;
        DefineConfiguracaoREST(c);
        TCEPService::DefineUrlBase(s.EnderecoCep());
        TCPFCNPJService::DefineUrlBase(s.EnderecoCpfCnpj());
        TCredenciaisCPFCNPJ cred{cfg.login, cfg.chave};
        TCPFCNPJService::DefineCredenciais(&cred);
        // The service is a singleton and may still hold a token from an earlier test, whose server
        // is gone.
        TCPFCNPJService::getInstancia().EsqueceToken();
    }
    // The service settings go first and the base fixture last, the reverse of SetUp.
    void TearDown() override {
        TCPFCNPJService::DefineCredenciais(nullptr);
        ReiniciaConfiguracaoREST();
        CadForne::TearDown();
    }
    // Declared before s because members are built in this order and s is built from cfg.
    lookupstandin::Configuracao cfg;
    lookupstandin::LookupStandIn s{cfg};
};

TEST_F(CadForneConsultas, WithoutTheServiceSwitchTheLocalTableAnswers) {
    Exec("UPDATE PARACAD SET BUSCACEPBRASILAPI = '0'");
    auto t = Tela();
    t->BtIncClick();
    t->Cep->SetValue("01001000");
    t->PAtualizaEndereco();
    // The CEP table has no such row yet, so the first attempt fails without asking the service.
    EXPECT_EQ(Ultima(), "CEP não encontrado.");
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('01001000', 'DA SE', 'SÃO PAULO', 'SE', 'SP', 'PCA')");
    t->PAtualizaEndereco();
    // The street is the place type, a full stop and the stored name: 'PCA' and 'DA SE'. The city
    // code comes from finding SÃO PAULO in CIDADES.
    EXPECT_EQ(FromQString(t->Endereco->text()), "PCA. DA SE");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00100");
    // The server counts its requests; zero shows that the switch kept both lookups local.
    EXPECT_EQ(s.ConsultasCep(), 0);
    // With the switch the service answers; a city outside the list leaves the city as it was.
    Exec("UPDATE PARACAD SET BUSCACEPBRASILAPI = '1'");
    t->Cep->SetValue("30130010");
    t->PAtualizaEndereco();
    EXPECT_EQ(FromQString(t->Endereco->text()), "Avenida Afonso Pena, 1 andar");
    EXPECT_EQ(FromQString(t->Estado->text()), "MG");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00100");
}

// The tax number alone brings address, contact data and city. The city code 00200 is the CIDADES
// row of BLUMENAU seeded in SetUp, so the answer's city is matched against the local table.
TEST_F(CadForneConsultas, ACnpjFillsTheCompany) {
    auto t = Tela();
    t->BtIncClick();
    t->CodTipoPes->setText("J");
    t->CGCCPF->SetEditMask("");
    t->CGCCPF->SetValue(kCnpj);
    t->PConsultaCNPJ();
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA Quinze de Novembro");
    EXPECT_EQ(FromQString(t->Estado->text()), "SC");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00200");
    EXPECT_EQ(t->Cep->Value(), "89010000");
    EXPECT_EQ(FromQString(t->EMail->text()), "contato@saojose.com.br");
    EXPECT_EQ(FromQString(t->Fone->text()), "(47)3322-1100");
    EXPECT_EQ(FromQString(t->Numero->text()), "1500");
}

TEST_F(CadForneConsultas, ACnpjWithoutPhonesOrAKnownCityLeavesThemAsTheyWere) {
    Exec("DELETE FROM CIDADES WHERE CODCIDADE = '00200'");
    s.CnpjSemTelefones(true);
    auto t = Tela();
    t->BtIncClick();
    // City and phones get values first, so that a field left alone differs from one that was
    // emptied.
    t->CodCidade->setText("00100");
    t->Fone->setText("(31)3333-4444");
    t->Celular->setText("(31)99999-0000");
    t->CodTipoPes->setText("J");
    t->CGCCPF->SetEditMask("");
    t->CGCCPF->SetValue(kCnpj);
    t->PConsultaCNPJ();
    // Put back before the checks, so a failed one cannot leave the server without phones.
    s.CnpjSemTelefones(false);
    EXPECT_EQ(FromQString(t->Nome->text()), "Comercio de Maquinas Sao Jose Ltda");  // the reader drops accents
    EXPECT_EQ(FromQString(t->Bairro->text()), "Centro");
    // The state follows the answer although its city is unknown, so SC stands beside the old code
    // 00100.
    EXPECT_EQ(FromQString(t->Estado->text()), "SC");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00100");
    EXPECT_EQ(FromQString(t->Fone->text()), "(31)3333-4444");
    EXPECT_EQ(FromQString(t->Celular->text()), "(31)99999-0000");
}

TEST_F(CadForne, TheImportCopiesTheCustomer) {
    // The number is stored with dots and a dash, and has to arrive as bare digits: 111.444.777-35
    // becomes 11144477735.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES "
         "('00000007', 'JOSE', '111.444.777-35', 'F', 'RUA A', 'CENTRO', 'SP', '00100', '01001000')");
    Exec("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('00000007', '', '99')");
    auto t = Tela();
    t->BtIncClick();
    // The dialog is not given the supplier screen, yet its Ok fills t, so t must be open and in a
    // mode that takes the values. The dialog is deleted through the global FImportCliente.
    auto* d = new TFImportCliente(nullptr, con.get());
    d->CodCliente->setText("7");
    d->CodClienteExit2();
    EXPECT_EQ(FromQString(d->MostraCliente->text()), "JOSE");
    d->BtOkClick();
    EXPECT_EQ(FromQString(t->Nome->text()), "JOSE");
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA A");  // the empty invoice address keeps the plain one
    // The number comes from the invoice data in COMPCLIE although the invoice street is empty: the
    // fields are chosen one by one.
    EXPECT_EQ(FromQString(t->Numero->text()), "99");
    EXPECT_EQ(FromQString(t->CodTipoPes->text()), "F");
    EXPECT_EQ(t->CGCCPF->Value(), "11144477735");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00100");
    delete FImportCliente;
}

// A second customer imported into the same supplier screen: the address is the second customer's
// whole, its own number and complement, never the number the first one left.
TEST_F(CadForne, ASecondImportTakesNoneOfTheFirstCustomersAddress) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, ESTADO, "
         "CODCIDADE, CEP) VALUES ('00000007', 'JOSE', '111.444.777-35', 'F', 'RUA A', '10', 'SALA 2', 'CENTRO', 'SP', "
         "'00100', '01001000')");
    Exec("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE, COMPLEMENTONFE) VALUES ('00000007', '', '99', "
         "'LOJA 3')");
    // Customer 8 has no COMPLEMENTO and no COMPCLIE row, so values left over from customer 7 would
    // show in the fields checked last.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) "
         "VALUES ('00000008', 'ANA', '529.982.247-25', 'F', 'RUA B', '5', 'CENTRO', 'SP', '00100', '01001000')");
    auto t = Tela();
    t->BtIncClick();
    // Repeats one whole import: a new dialog, the customer's code, its check, Ok and the deletion
    // of the dialog.
    auto importa = [&](const char* codigo) {
        auto* d = new TFImportCliente(nullptr, con.get());
        d->CodCliente->setText(codigo);
        d->CodClienteExit2();
        d->BtOkClick();
        delete FImportCliente;
    };
    importa("7");
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA A");
    // CLIENTE says 10 and COMPCLIE says 99, and the invoice number wins.
    EXPECT_EQ(FromQString(t->Numero->text()), "99");
    EXPECT_EQ(FromQString(t->Complemento->text()), "LOJA 3");
    importa("8");
    EXPECT_EQ(FromQString(t->Nome->text()), "ANA");
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA B");
    EXPECT_EQ(FromQString(t->Numero->text()), "5");
    // Customer 8 has no complement, so "LOJA 3" has to be erased and not just left unreplaced.
    EXPECT_EQ(FromQString(t->Complemento->text()), "");
}

} // namespace

namespace {

// Adds three postal codes in two states, so that filters and sort orders give different results.
// BELO HORIZONTE goes into CIDADES because an accepted address is completed with the city's code.
class FiltroCep : public CadForne {
protected:
    void SetUp() override {
        CadForne::SetUp();
        Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('30130010', 'AV AFONSO PENA', 'BELO HORIZONTE', 'CENTRO', 'MG')");
        Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('30140000', 'RUA DA BAHIA', 'BELO HORIZONTE', 'LOURDES', 'MG')");
        Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('01001000', 'AVENIDA PAULISTA', 'SÃO PAULO', 'BELA VISTA', 'SP')");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00300', 'BELO HORIZONTE', 'MG') MATCHING (CODCIDADE)");
    }
};

TEST_F(FiltroCep, StartsWithMatchesBoundAndOrdered) {
    TFFiltroCep f(nullptr, con.get());
    // Cleared so that no state narrows the first search.
    f.EdtEstado->clear();
    f.BtOkClick();
    EXPECT_EQ(f.QCep().RecordCount(), 3);  // every field empty: the whole table
    // "AV" begins both "AV AFONSO PENA" and "AVENIDA PAULISTA". The blank sorts before the "E", so
    // the first of them leads the street order.
    f.EdtRua->setText("AV");
    f.BtOkClick();
    ASSERT_EQ(f.QCep().RecordCount(), 2);
    f.QCep().First();
    EXPECT_EQ(f.QCep().FieldByName("RUA").AsString(), "AV AFONSO PENA");
    f.EdtRua->setText("A\" OR \"1\" = \"1");  // a quote is only a character of the street
    f.BtOkClick();
    EXPECT_EQ(f.QCep().RecordCount(), 0);
    f.EdtRua->clear();
    f.EdtEstado->setText("MG");
    f.RgOrdem->SetItemIndex(1);
    f.BtOkClick();
    // The one filled field becomes the one condition, bound as P0. Item 1 of the order group sorts
    // by district, so CENTRO comes before LOURDES.
    EXPECT_EQ(f.SqlCep(), "Select RUA, CIDADE, BAIRRO1, CEP, UF from CEP\nWhere UF Like cast(:P0 as varchar(110))\nOrder By Bairro1");
    ASSERT_EQ(f.QCep().RecordCount(), 2);
    f.QCep().First();
    EXPECT_EQ(f.QCep().FieldByName("BAIRRO1").AsString(), "CENTRO");
}

TEST_F(FiltroCep, TheAcceptedRowComesBackWithTheCityCode) {
    TFFiltroCep f(nullptr, con.get());
    f.EdtRua->setText("RUA DA");
    f.BtOkClick();
    // Executa waits in the dialog until it is closed, so the acceptance is queued beforehand and
    // runs once the dialog handles events. Called after Executa it would come too late.
    QTimer::singleShot(0, &f, [&f] { f.Aceita(); });
    const REndereco r = f.Executa();
    EXPECT_EQ(r.rua, "RUA DA BAHIA");
    EXPECT_EQ(r.bairro, "LOURDES");
    EXPECT_EQ(r.estado, "MG");
    EXPECT_EQ(r.cep, "30140000");
    EXPECT_EQ(r.codCidade, "00300");
    // F11 on the supplier screen takes it; an empty street changes nothing.
    auto t = Tela();
    t->BtIncClick();
    // Seleciona() is a replaceable hook: with it set, the screen gets this address without opening
    // the dialog.
    TFFiltroCep::Seleciona() = [r] { return r; };
    t->PProcuraEndereco();
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA DA BAHIA");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00300");
    TFFiltroCep::Seleciona() = [] { return REndereco{}; };
    t->Endereco->setText("RUA X");
    t->PProcuraEndereco();
    EXPECT_EQ(FromQString(t->Endereco->text()), "RUA X");
    // The hook is shared by the process and has to be emptied, or later tests would receive this
    // address too.
    TFFiltroCep::Seleciona() = nullptr;
}

} // namespace

namespace {

TEST_F(CadForne, DeletingContactsByLevel) {
    Fornecedor("000001", "ACME", kCnpj);
    // Completes what Fornecedor() leaves unset, because this test saves the supplier without
    // calling Preenche.
    Exec("UPDATE FORNECE SET ENDERECO = 'RUA A', NUMERO = '1', BAIRRO = 'CENTRO', CEP = '01001000', INSCEST = 'ISENTO'");
    Exec("INSERT INTO FORNECCONTATOS (CODFORNEC, CONTATO, TELEFONE) VALUES ('000001', 'ANA', '3133334444')");
    Exec("INSERT INTO FORNECCONTATOS (CODFORNEC, CONTATO) VALUES ('000001', 'BETO')");
    auto t = Tela();
    t->BtAltClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    ASSERT_EQ(t->GridContatos->rowCount(), 4);  // titles, two contacts, the empty row
    EXPECT_EQ(t->GridContatos->item(1, 1)->text(), QString("(31)3333-4444"));
    t->GridContatos->setCurrentCell(1, 0);
    // Enter alone keeps the contact; the clerk's "Sim" deletes it.
    t->PExcluiContato();
    EXPECT_EQ(Ultima(), "Deseja excluir este contato?");
    EXPECT_EQ(t->GridContatos->rowCount(), 4);
    // One answer for each of the two PExcluiContato calls that follow.
    msgs->script = {plat::MsgButton::Yes, plat::MsgButton::Yes};
    t->PExcluiContato();
    EXPECT_EQ(t->GridContatos->rowCount(), 3);
    // BETO moves up to row 1, where the current cell still is, so the next call deletes him
    // without a new selection.
    EXPECT_EQ(t->GridContatos->item(1, 0)->text(), QString("BETO"));
    t->PExcluiContato();
    // The grid does not shrink below the title row and one line to type in.
    EXPECT_EQ(t->GridContatos->rowCount(), 2);  // the title row and one empty row
    EXPECT_TRUE(t->GridContatos->item(1, 0)->text().isEmpty());
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FORNECCONTATOS"), 0);
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG WHERE CHAVE = '000001'"), "Alteração");
    EXPECT_EQ(t->Modo(), "");  // a change of a shown supplier ends idle
    // Level 2 keeps its contacts.
    GravaNivelAcessoCache("FCdForne", "2");
    Exec("INSERT INTO FORNECCONTATOS (CODFORNEC, CONTATO) VALUES ('000001', 'CAIO')");
    t->BtAltClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    t->GridContatos->setCurrentCell(1, 0);
    t->PExcluiContato();
    EXPECT_EQ(t->GridContatos->item(1, 0)->text(), QString("CAIO"));
}

} // namespace

namespace {

// Enter on a field is what runs its check, so a clerk can leave a field by other means without
// being stopped. Esc gives up the mode, and asks first where typed data would be lost.
TEST_F(CadForne, EnterChecksTheFieldAndEscFollowsTheMode) {
    auto t = Tela();
    t->BtIncClick();
    t->Nome->setFocus();
    QTest::keyClick(t->Nome, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "O nome do fornecedor não pode ficar em branco.");
    msgs->Clear();
    t->Nome->setText("ACME");
    QTest::keyClick(t->Nome, Qt::Key_Return);
    EXPECT_TRUE(msgs->shown.empty());
    // Leaving without Enter checks nothing.
    t->Endereco->clear();
    t->Endereco->clearFocus();
    EXPECT_TRUE(msgs->shown.empty());
    // Esc in an inclusion asks first (No keeps it), in a consultation it leaves at once.
    msgs->script.push_back(plat::MsgButton::No);
    QTest::keyClick(t->Nome, Qt::Key_Escape);
    EXPECT_EQ(Ultima(), "Deseja realmente abortar esta operação?");
    EXPECT_EQ(t->Modo(), "I");
    msgs->script.push_back(plat::MsgButton::Yes);
    QTest::keyClick(t->Nome, Qt::Key_Escape);
    EXPECT_EQ(t->Modo(), "");
    t->BtConsClick();
    msgs->Clear();
    QTest::keyClick(t->CodFornec, Qt::Key_Escape);
    EXPECT_EQ(t->Modo(), "");
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(CadForne, TheCustomerCodeIsPaddedAndADifferentNumberIsAsked) {
    // This customer has a CPF while Preenche gives the supplier a CNPJ, so the numbers differ and
    // the question comes.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000123', 'JOSE', '11144477735')");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->CodCliente->setText("123");
    msgs->script.push_back(plat::MsgButton::No);
    EXPECT_FALSE(t->CodClienteExit2());
    EXPECT_EQ(Ultima(), "CNPJ/CPF do cliente difere do CNPJ/CPF do fornecedor.\rDeseja usá-lo mesmo assim?");
    // After "Não" the code is emptied, so a customer the clerk turned down can't be saved by the
    // next Ok.
    EXPECT_EQ(FromQString(t->CodCliente->text()), "");
    t->CodCliente->setText("123");
    msgs->script.push_back(plat::MsgButton::Yes);
    // "123" is completed to the eight digits of a customer code, 00000123.
    EXPECT_TRUE(t->CodClienteExit2());
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000123");
    EXPECT_EQ(FromQString(t->MostraCliente->text()), "JOSE");
    t->CodCliente->setText("999");
    EXPECT_FALSE(t->CodClienteExit2());
    EXPECT_EQ(Ultima(), "Cliente não cadastrado.");
}

TEST_F(CadForne, OnlyTheBuiltInSuperUsersConfigureTheSearch) {
    int aberturas = 0;
    // The hook counts the openings instead of showing the configuration window.
    TFCdForne::AbreConfPesquisa() = [&aberturas](const std::string&) { ++aberturas; };
    auto t = Tela();
    t->BtPesqClick();
    t->PesquisaClick();
    EXPECT_EQ(Ultima(), "Você não tem acesso a configuração dos campos de pesquisa.");
    // The screen is already open, so the user is compared at the click and not when the screen is
    // built.
    NomeUsuarioLogado = "QUBEX";
    t->PesquisaClick();
    EXPECT_EQ(aberturas, 1);
    TFCdForne::AbreConfPesquisa() = nullptr;
}

TEST_F(CadForne, TheWebBackOfficeSwitchClosesTheScreenOnItsFirstPaint) {
    Exec("UPDATE PARACAD SET INTEGRAWEBRETAGUARDA = 'S'");
    auto t = Tela();
    // repaint() paints at once instead of waiting for the event loop; processEvents then lets
    // queued events run, so the message and the closing can both be checked.
    t->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(Mostrou("Função indisponível neste módulo\rFavor utilizar o módulo BillmodWEB."));
    EXPECT_FALSE(t->isVisible());
}

} // namespace

namespace {

TEST_F(CadForne, TheAccountsListTakesCodesOfTheChartOnly) {
    UsaIntegracaoContabil = true;
    Exec("DELETE FROM FILIAIS");
    for (const char* f : {"01", "03"})
        Exec(std::string("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('") + f + "', 'LOJA " + f + "')");
    Exec("DELETE FROM PARACTB");
    Exec("INSERT INTO PARACTB (CONTASPORFILIAL) VALUES ('S')");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (30, '2.1.1', 'FORNECEDORES', 'A')");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (31, '2.1.2', 'OUTROS', 'A')");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->ContaRedu->setText("30");
    ASSERT_TRUE(t->btListarContas->isVisible());
    t->btListarContasClick();
    // Branches 01 and 03 fill rows 1 and 2 below the titles, so branch 03, the one logged in, is
    // row 2.
    EXPECT_EQ(t->GridContas->item(2, 1)->text(), QString("30"));  // the logged branch's row takes the field
    t->GridContas->item(1, 1)->setText("99");
    t->GridContas->setCurrentCell(1, 1);
    t->PEnterContas();
    EXPECT_EQ(Ultima(), "Conta não cadastrada.");
    // A freshly typed code outside the chart is emptied, unlike a stored one loaded for
    // alteration, which stays in the grid.
    EXPECT_TRUE(t->GridContas->item(1, 1)->text().isEmpty());
    t->GridContas->item(1, 1)->setText("31");
    t->GridContas->setCurrentCell(1, 1);
    t->PEnterContas();
    EXPECT_EQ(t->GridContas->item(1, 2)->text(), QString("OUTROS"));
    t->BtOkClick();
    // LIST joins the rows into one text. The inner query sorts them by branch, so the expected
    // text has a fixed order.
    EXPECT_EQ(Valor("SELECT LIST(CODEMPRESA || '=' || CONTAREDU) FROM (SELECT * FROM COMPFORNECE ORDER BY CODEMPRESA)"),
              "01=31,03=30");
}

} // namespace

namespace {

// MVINTEG receives rows for a saved supplier when UsaMvInteg is on. One screen makes both
// inclusions: the first with the switch off, the second, which becomes 000002, with it on.
TEST_F(CadForne, IntegrationRowsOnlyWithTheSwitch) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t);
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MVINTEG"), 0);
    UsaMvInteg = true;
    // Another tax number, since the first supplier already has kCnpj and the save would be refused
    // as a duplicate.
    Preenche(*t, kOutroCnpj);
    t->BtOkClick();
    // Switched off before the checks, because TearDown does not reset it.
    UsaMvInteg = false;
    EXPECT_GT(Conta("SELECT COUNT(*) FROM MVINTEG WHERE TABELA = 'FORNECE' AND CHAVE = '000002' AND ACAO = 'I'"), 0);
    // Preenche sets no trade name, and one row still names that field.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MVINTEG WHERE CHAVE = '000002' AND CAMPO1 = 'NOMEFANTASIA'"), 1);
}

} // namespace

namespace {

TEST_F(CadForne, TheHistoryPageOfAShownSupplier) {
    // Set before the supplier is loaded, because that is when the order figures are filled, and
    // cleared right after the load.
    UsaOrdemCompra = true;
    Fornecedor("000001", "ACME", kCnpj);
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, DT_EMISSAO, VALORFRETE) VALUES ('03', 7, '000001', '2026-01-02', 90)");
    // The second order has the same value as the first. Both consist of freight alone: 90 and 90,
    // so the average is 90,00.
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, DT_EMISSAO, VALORFRETE) VALUES ('03', 8, '000001', '2026-01-05', 90)");
    // Three documents in different situations: '1' is partly paid, '2' and '4' have to stay out of
    // the open list. What is open on A is 100 - 40 = 60.
    Exec("INSERT INTO DOCUPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, SITUACAO, VALORDOCTO, VALORPAGO) VALUES ('03', '000001', 'DP', 'A', '1', 100, 40)");
    Exec("INSERT INTO DOCUPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, SITUACAO, VALORDOCTO) VALUES ('03', '000001', 'DP', 'B', '2', 100)");
    Exec("INSERT INTO DOCUPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, SITUACAO, VALORDOCTO) VALUES ('03', '000001', 'DP', 'C', '4', 100)");
    Exec("INSERT INTO MOVIPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, NUMORD, TIPOMOV) VALUES ('03', '000001', 'DP', 'A', '1', '5')");
    Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, NUMERONFSE, DT_EMISSAO, TOTALNF) "
         "VALUES ('03', '000001', '10', '555', '9001', '2026-02-01', 100)");
    Exec("INSERT INTO NFENTRI (CODEMPRESA, CODFORNEC, NUMERONF, CODPROD, CODGRADE, ID_ITEM, QUANTIDADE) "
         "VALUES ('03', '000001', '10', 'P1', '0001', 1, 2.5)");
    auto t = Tela();
    // There is nothing to show without a loaded supplier, so the screen sends the page back by
    // itself.
    t->PanFornec->setCurrentIndex(1);  // nobody shown: back to "Dados"
    EXPECT_EQ(t->PanFornec->currentIndex(), 0);
    t->BtConsClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    UsaOrdemCompra = false;
    EXPECT_EQ(FromQString(t->MaiorOCNumero->text()), "7");  // the earlier of two equal values
    EXPECT_EQ(FromQString(t->NumOCs->text()), "2");
    EXPECT_EQ(FromQString(t->MediaOCs->text()), "90,00");
    // Of the three numbers this invoice has, 10, 555 and 9001, the service invoice's is the one
    // shown.
    EXPECT_EQ(FromQString(t->PrimeiraNFNumero->text()), "9001");
    EXPECT_EQ(FromQString(t->MediaNFs->text()), "100,00");
    ASSERT_EQ(t->GridDocuPags->rowCount(), 1);  // paid and cancelled documents stay out
    EXPECT_EQ(t->GridDocuPags->item(0, 10)->text(), QString("60,00"));
    EXPECT_EQ(FromQString(t->GridMoviPags->item(0, 5)->text()), "Liquidação Parcial");
    ASSERT_EQ(t->GridNFs->rowCount(), 1);
    EXPECT_EQ(t->GridNFs->item(0, 1)->text(), QString("9001"));  // the service invoice's number
    t->PageNFsItens->setCurrentIndex(1);
    ASSERT_EQ(t->GridNFEntrI->rowCount(), 1);
    // Quantities carry three decimals, so 2.5 reads 2,500, while money above has two.
    EXPECT_EQ(t->GridNFEntrI->item(0, 4)->text(), QString("2,500"));
}

} // namespace

namespace {

// A contact is identified by its name, so Enter on a later column of a nameless line goes back to
// column 0.
TEST_F(CadForne, EnterInTheContactsGridNeedsAName) {
    auto t = Tela();
    t->BtIncClick();
    t->GridContatos->setCurrentCell(1, 1);
    t->PEnterContatos();
    EXPECT_EQ(Ultima(), "O nome do contato não pode ficar em branco.");
    EXPECT_EQ(t->GridContatos->currentColumn(), 0);
    // The grid itself turns the text into capitals, also when it is set by code and not typed.
    t->GridContatos->item(1, 0)->setText("maria");
    EXPECT_EQ(t->GridContatos->item(1, 0)->text(), QString("MARIA"));
    t->GridContatos->setCurrentCell(1, 4);
    // Taken before Enter, so the check below compares with the row count as it was.
    const int linhas = t->GridContatos->rowCount();
    t->PEnterContatos();
    // Column 4 is the last one: Enter there goes to the first column of the last line.
    EXPECT_EQ(t->GridContatos->currentRow(), linhas - 1);
    EXPECT_EQ(t->GridContatos->currentColumn(), 0);
    EXPECT_EQ(t->Painel(1), "*** Para procurar o endereço pelo CEP - Tecle F9 ***");
}

// "Lista&gem", "Se&leção" and "E&tiquetas" open the selection modally in their mode; it goes
// when it closes.
TEST_F(CadForne, TheListingButtonsOpenTheSelectionInTheirMode) {
    auto t = Tela();
    // The number beside each button is the mode the selection shall have in its Tag.
    for (auto [botao, tag] : {std::pair{t->BtLista, 0}, std::pair{t->BtSelecao, 1}, std::pair{t->BtEtiquetas, 2}}) {
        int visto = -1;
        bool modal = false;
        // The click blocks while the modal selection is open, so this is queued first and runs
        // inside it. It notes the mode, checks that the window is modal and closes it, which lets
        // the click return. The locals caught by reference are still alive then.
        QTimer::singleShot(0, [&] {
            if (!FFiltroFo) return;
            visto = FFiltroFo->Tag;
            modal = QApplication::activeModalWidget() == FFiltroFo;
            FFiltroFo->close();
        });
        ASSERT_TRUE(botao->isEnabled());
        botao->click();
        EXPECT_EQ(visto, tag);
        EXPECT_TRUE(modal);
        // The global is already empty when the click returns, so no later code can reach the
        // closed window through it.
        EXPECT_EQ(FFiltroFo, nullptr);
        // Carries out pending deleteLater() calls, which plain event processing may leave waiting,
        // before the next button opens its own selection.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The selection lives only beside the register: closing the register forgets it.
TEST_F(CadForne, ClosingForgetsTheSupplierSelection) {
    auto t = Tela();
    // Creating the selection sets the global FFiltroFo. This one is on the stack, so closing the
    // register may clear the pointer but must not delete the object.
    TFFiltroFo selecao(nullptr, con.get());
    ASSERT_EQ(FFiltroFo, &selecao);
    t->close();
    EXPECT_EQ(FFiltroFo, nullptr);
}

} // namespace

namespace {

// The grids show a code and, beside it, the name from another table. The second row of each grid
// has a missing or unknown code, to show that the row itself is not lost with the name.
TEST_F(CadForne, HistoryGridsNameTheBuyerTheOperationAndThePaymentTerm) {
    UsaOrdemCompra = true;
    Fornecedor("000001", "ACME", kCnpj);
    Exec("INSERT INTO COMPRADOR (CODCOMPRADOR, NOME) VALUES ('7', 'RITA')");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('30', '30 DIAS')");
    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES ('102', 'COMPRA PARA REVENDA')");
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, CODCOMPRADOR, DT_EMISSAO, CODPRAZO, FECHADO, AUTORIZADO) "
         "VALUES ('03', 7, '000001', '7', '2026-01-02', '30', 'S', 'N')");
    // The same number at another branch is another order.
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, DT_EMISSAO) VALUES ('01', 7, '000001', '2026-01-03')");
    Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, DT_EMISSAO, CODOPER, CODPRAZO, TOTALNF) "
         "VALUES ('03', '000001', '10', '10', '2026-02-01', '102', '30', 100)");
    // This invoice is in NFENTRCMAT, a different table from the one above, and both have to appear
    // in the same grid. Operation 999 has no CDOPERC row.
    Exec("INSERT INTO NFENTRCMAT (CODEMPRESA, CODFORNEC, NUMERONF, DT_EMISSAO, CODOPER, TOTALNF) "
         "VALUES ('03', '000001', '11', '2026-02-02', '999', 50)");
    auto t = Tela();
    t->BtConsClick();
    t->CodFornec->setText("000001");
    t->FValidaCodigo();
    UsaOrdemCompra = false;
    ASSERT_EQ(t->GridOCs->rowCount(), 2);
    QStringList oc;
    for (int c = 0; c < t->GridOCs->columnCount(); ++c) oc << t->GridOCs->item(0, c)->text();
    // The whole first row in one comparison. The order was stored without values, so the last
    // column is 0,00.
    EXPECT_EQ(oc.join('|'), QString("7|7|RITA|02/01/2026|30|30 DIAS|S|N|0,00"));
    EXPECT_TRUE(t->GridOCs->item(1, 2)->text().isEmpty());  // no buyer, no name
    EXPECT_EQ(FromQString(t->NumOCs->text()), "2");
    ASSERT_EQ(t->GridNFs->rowCount(), 2);
    EXPECT_EQ(FromQString(t->GridNFs->item(0, 5)->text()), "COMPRA PARA REVENDA");
    EXPECT_EQ(FromQString(t->GridNFs->item(0, 15)->text()), "30 DIAS");
    EXPECT_EQ(FromQString(t->GridNFs->item(1, 4)->text()), "999");  // an unknown operation keeps its code only
    EXPECT_TRUE(t->GridNFs->item(1, 5)->text().isEmpty());
}

// The line editor a grid opened for its current cell.
QLineEdit* Editor(QTableWidget* g) {
    // Looks at visible editors only, because Qt deletes a closed one later and it may still be
    // among the children. Gives null when no cell is open.
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

TEST_F(CadForne, TheAccountsGridTakesSevenDigitsAndNoDescription) {
    UsaIntegracaoContabil = true;
    Exec("DELETE FROM FILIAIS");
    for (const char* f : {"01", "03"})
        Exec(std::string("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('") + f + "', 'LOJA " + f + "')");
    Exec("DELETE FROM PARACTB");
    Exec("INSERT INTO PARACTB (CONTASPORFILIAL) VALUES ('S')");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (1234567, '2.1.1', 'FORNECEDORES', 'A')");
    auto t = Tela();
    t->BtIncClick();
    t->btListarContasClick();
    auto* g = t->GridContas;
    g->setFocus();
    g->setCurrentCell(1, 1);
    // The first key opens the cell and is already its first digit, so the text typed next adds to
    // "1".
    QTest::keyClick(g, Qt::Key_1);
    QLineEdit* e = Editor(g);
    ASSERT_NE(e, nullptr);
    // Letters, dash and dots are dropped, leaving 234567890. After the "1" there is room for six
    // more, so 234567 goes in and 890 is cut.
    QTest::keyClicks(e, "2a3-45.67890");
    EXPECT_EQ(e->text(), QString("1234567"));
    // Enter in the open cell stores the code and runs the grid's Enter: the description comes.
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->item(1, 1)->text(), QString("1234567"));
    EXPECT_EQ(g->item(1, 2)->text(), QString("FORNECEDORES"));
    // Enter has gone on to the next branch, row 2 under the titles.
    EXPECT_EQ(g->currentRow(), 2);
    // A character on the description goes back to the code and types nothing.
    g->setFocus();
    g->setCurrentCell(1, 2);
    QTest::keyClick(g, Qt::Key_X);
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(g->item(1, 2)->text(), QString("FORNECEDORES"));
    // Whether the cell is open after the key is left free; if it is, the code in it must be
    // unchanged.
    if (QLineEdit* aberto = Editor(g)) {
        EXPECT_EQ(aberto->text(), QString("1234567"));
    }
    // The branch column and the title row take no typing; emptying the code empties the description.
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_9);
    // No editor means the key had no effect on the branch column.
    EXPECT_EQ(Editor(g), nullptr);
    g->item(1, 1)->setText("");
    EXPECT_TRUE(g->item(1, 2)->text().isEmpty());
}

// Typing is filtered while a cell is open; the phone's form and repeated names are dealt with when
// the focus leaves the grid.
TEST_F(CadForne, TheContactsGridFiltersTypingAndChecksOnLeaving) {
    auto t = Tela();
    t->BtIncClick();
    t->PanFornec->setCurrentIndex(2);
    auto* g = t->GridContatos;
    g->setFocus();
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_A);
    QLineEdit* e = Editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, std::string(40, 'B').c_str());
    // The name takes 30 characters: the "A" that opened the cell and 29 of the 40 "B".
    EXPECT_EQ(e->text().size(), 30);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->currentColumn(), 1);  // Enter went on to the phone
    e = Editor(g);  // moving opens the cell
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClicks(e, "(31)x 3333-4444y");
    // Digits, brackets, dash and blank stay, while "x" and "y" are dropped.
    EXPECT_EQ(e->text(), QString("(31) 3333-4444"));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    // A second contact of the same name: leaving the grid reports it and empties the name.
    g->item(2, 0)->setText(g->item(1, 0)->text().toLower());
    g->setCurrentCell(2, 4);
    g->item(2, 4)->setText("3133334444");
    msgs->Clear();
    // The check runs as the focus leaves the grid, so the grid needs the focus before it goes to
    // the name.
    g->setFocus();
    t->Nome->setFocus();
    EXPECT_EQ(FromQString(g->item(2, 4)->text()), "(31)3333-4444");
    EXPECT_TRUE(Mostrou("Existem nomes de contatos duplicados."));
    // The second name is emptied, and the contact entered first keeps its own.
    EXPECT_TRUE(g->item(2, 0)->text().isEmpty());
}

} // namespace

namespace {

// A combo box shows its list in a window of its own, so it is that window's visibility that tells
// whether the list is open.
bool Aberta(QComboBox* c) { return c->view()->window()->isVisible(); }
// The offscreen platform leaves a closed list's window active; a desktop gives the activation back
// to the screen, whose focus returns to the box before the list's closing is handled.
void Reativa(QWidget* tela) {
    QApplication::setActiveWindow(tela);
    QApplication::processEvents();
}

// An open list takes the focus away from the screen, so each closing is followed by Reativa before
// the focus is checked. How the list was reached and how it was closed decide where the focus
// goes.
TEST_F(CadForne, LookupsDropOnEnterWithoutACodeAndEscGivesUpTheChoice) {
    Exec("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('001', 'INDUSTRIA')");
    auto t = Tela();
    Reativa(t.get());
    t->BtIncClick();
    // Enter from the type's code into its lookup with no code: the list drops.
    t->CodTipo->setFocus();
    QTest::keyClick(t->CodTipo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(t->MostraTipoFor->view()->window()->isVisible() ? 1 : 0, 1);
    // Esc in the list: the code is emptied and gets the focus.
    t->CodTipo->setText("9");
    QTest::keyClick(t->MostraTipoFor->view(), Qt::Key_Escape);
    Reativa(t.get());
    EXPECT_FALSE(Aberta(t->MostraTipoFor));
    EXPECT_TRUE(t->CodTipo->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), t->CodTipo);
    // Reached without Enter the list stays closed; closed by the mouse it moves on, by Enter it stays.
    t->MostraTipoFor->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(Aberta(t->MostraTipoFor));
    t->MostraTipoFor->showPopup();
    QApplication::processEvents();
    // Hides the list with no key involved, which is how a closing by mouse looks to the screen.
    t->MostraTipoFor->hidePopup();
    Reativa(t.get());
    EXPECT_NE(QApplication::focusWidget(), t->MostraTipoFor);
    t->MostraTipoFor->setFocus();
    t->MostraTipoFor->showPopup();
    QApplication::processEvents();
    QAbstractItemView* v = t->MostraTipoFor->view();
    // Selects the one type in the list, so Enter has something to choose and its code 001 reaches
    // the edit.
    v->setCurrentIndex(v->model()->index(0, 0));
    QTest::keyClick(v, Qt::Key_Return);
    Reativa(t.get());
    EXPECT_EQ(QApplication::focusWidget(), t->MostraTipoFor);
    EXPECT_EQ(FromQString(t->CodTipo->text()), "001");
    // The person kind drops on its first kind; the tax regime drops as it is entered.
    t->CodTipoPes->clear();
    // 13 is the code of Enter. Setting it makes the following setFocus look like an arrival by
    // that key, on which the list drops.
    t->SetUltimaTecla(13);
    t->MostraTipoPes->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Aberta(t->MostraTipoPes));
    EXPECT_EQ(t->MostraTipoPes->view()->currentIndex().row(), 0);
    t->MostraTipoPes->hidePopup();
    Reativa(t.get());
    t->cmbRegime->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Aberta(t->cmbRegime));
    // Closes the last list before the screen is destroyed.
    t->cmbRegime->hidePopup();
    Reativa(t.get());
}

} // namespace

namespace {

// The keys go through the event path, because setText would pass by a filter on typing. Of
// "1a2-3F" the digits 123 remain, and of "x7" the 7.
TEST_F(CadForne, TheCodeAndTheLegalNatureTakeDigitsOnly) {
    auto t = Tela();
    t->BtConsClick();
    t->CodFornec->setFocus();
    QTest::keyClicks(t->CodFornec, "1a2-3F");
    EXPECT_EQ(FromQString(t->CodFornec->text()), "123");
    t->BtCancelarClick();
    t->BtIncClick();
    t->TipoFornec->setFocus();
    QTest::keyClicks(t->TipoFornec, "x7");
    EXPECT_EQ(FromQString(t->TipoFornec->text()), "7");
}

// An unregistered city code, then another page asked for as the display sends it (the wheel over
// the tabs, Ctrl+Tab, a click on "Contatos"): the code is checked and refused once, "Dados" stays
// under its own tab with the focus on the code, and the code typed next is the one the row stores.
TEST_F(CadForne, AnotherPageAskedForPastARefusedCityKeepsThePageAndTheTyping) {
    enum class Troca { Roda, CtrlTab, Clique };
    // Counts the passes to give every supplier a name of its own, by which its stored city is
    // looked up at the end.
    int n = 0;
    for (const Troca troca : {Troca::Roda, Troca::CtrlTab, Troca::Clique}) {
        SCOPED_TRACE(static_cast<int>(troca));
        Exec("DELETE FROM FORNECE");
        auto t = Tela();
        t->resize(1366, 700);
        QApplication::setActiveWindow(t.get());
        t->BtIncClick();
        Preenche(*t);
        t->Nome->setText(ToQString("ACME " + std::to_string(++n)));
        t->CodCidade->setFocus();
        t->CodCidade->clear();
        // Typed with the focus in the field: asking for another page takes the focus away, and
        // that is when the code gets checked.
        QTest::keyClicks(t->CodCidade, "999");
        msgs->shown.clear();
        QTabBar* abas = t->PanFornec->tabBar();
        switch (troca) {
        case Troca::Roda: {
            const QPointF ponto(abas->mapTo(t.get(), abas->tabRect(0).center()));
            // One notch down, -120, which over the tabs means the next page. It is sent to the
            // window and not to the tab bar, so it takes the same way through Qt as a real wheel
            // event.
            QWheelEvent roda(ponto, t->mapToGlobal(ponto), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(t->windowHandle(), &roda);
            break;
        }
        case Troca::CtrlTab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier); break;
        case Troca::Clique:
            QTest::mouseClick(t->windowHandle(), Qt::LeftButton, {}, abas->mapTo(t.get(), abas->tabRect(2).center()));
            break;
        }
        QApplication::processEvents();
        // One refusal only. The focus returns to the code while the page change is being undone,
        // and checking again at that point would show the message twice.
        ASSERT_EQ(msgs->shown.size(), 1u) << Ultima();
        EXPECT_EQ(Ultima(), "Código da cidade não cadastrado.");
        EXPECT_EQ(t->PanFornec->currentIndex(), 0);
        // The tab bar can move ahead of the pages, so the marked tab is compared with the page
        // that is shown.
        EXPECT_EQ(t->PanFornec->widget(abas->currentIndex()), t->PanFornec->currentWidget());
        ASSERT_EQ(QApplication::focusWidget(), t->CodCidade);
        // Selected so that the new digits replace "999" instead of being added to it; "100" is
        // then completed to 00100, the seeded SÃO PAULO.
        t->CodCidade->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "100");
        msgs->shown.clear();
        t->BtOkClick();
        EXPECT_EQ(Valor("SELECT CODCIDADE FROM FORNECE WHERE NOME = 'ACME " + std::to_string(n) + "'"), "00100")
            << Ultima();
    }
}

} // namespace
