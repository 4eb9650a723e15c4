/*
 * Drives the carrier registration screen through its buttons, fields and keys on a database
 * connection, then compares the TRANSPT rows, the messages shown and the operation letter returned
 * by Modo. The fixture seeds the states and cities, Tela opens a screen on the fixture's own
 * connection, Insere writes rows without the screen, and Preenche fills the form. Questions are
 * answered from msgs->script, so a test queues the answer before the step that asks. Some tests
 * call the handlers directly; others send key and mouse events, so that focus changes take part
 * too.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/validacoes.h"
#include "platform/os/files.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/pasta.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/registries/ui/comum.h"
#include "backoffice/registries/ui/fcadtrans.h"

namespace {

using plat::qt::FromQString;

// Builds on the shared base, which supplies the connection, the SQL helpers and the recorded
// messages, and adds the places that carriers refer to.
class Transportadoras : public mvtest::Registros {
protected:
    void SetUp() override {
        Registros::SetUp();
        // MATCHING turns the insert into an update when the key is already there, so the seeds
        // work whether or not the database came with these rows.
        Exec("UPDATE OR INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO') MATCHING (ESTADO)");
        // EX is registered like any other state, and so is its city below. The state test needs
        // that: its refusal cannot then come from a missing row.
        Exec("UPDATE OR INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('EX', 'EXTERIOR') MATCHING (ESTADO)");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00100', 'SAO PAULO', 'SP') MATCHING (CODCIDADE)");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00900', 'LONGE', 'EX') MATCHING (CODCIDADE)");
    }
    // The screen uses the fixture's connection, so con->InTransaction() in a test reports on the
    // transaction the screen itself opened or left behind.
    std::unique_ptr<TFCadTrans> Tela() {
        auto t = std::make_unique<TFCadTrans>(nullptr, con.get());
        // The unique_ptr owns the window; deletion on close as well would free it twice.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        // Lets the pending show events run before a test sends keys or asks for focus.
        QApplication::processEvents();
        return t;
    }
    // The default city is one that SetUp registers; a test passes an unregistered code to get a
    // carrier without a city. CGCCPF and INSCEST stay unset, so a test that later saves such a row
    // through the screen fills them first.
    void Insere(const std::string& codigo, const std::string& nome, const std::string& cidade = "00100") {
        Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ) VALUES ('" + codigo +
             "', '" + nome + "', 'RUA " + nome + "', 'CENTRO', 'SP', '" + cidade + "', 'J')");
    }
    // Fills the form with values that pass the field checks and leaves the number to the caller;
    // "" leaves it blank. The J is only a starting value, since the check of the number can
    // replace it.
    void Preenche(TFCadTrans& t, const std::string& cgc) {
        t.Nome->setText("TRANSPORTES RAPIDO");
        t.Endereco->setText("RUA DAS FLORES");
        t.Bairro->setText("CENTRO");
        t.Estado->setText("SP");
        t.CodCidade->setText("00100");
        t.TipoPessoa->setText("J");
        t.CGCCPF->SetValue(cgc);
        t.InscEst->setText("ISENTO");
    }
};

// The next code is the highest one plus one, padded to four digits, and gaps are not filled: with
// 0007 and 0099 stored the proposal is 0100, although 0001 is free.
TEST_F(Transportadoras, CodesStartAt0001AndFollowTheLastOne) {
    auto t = Tela();
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0001");
    EXPECT_FALSE(t->CodTranspt->isEnabled());
    // Leaves the first inclusion, so that the next click works out the code again with the rows
    // inserted below.
    t->BtCancelarClick();
    Insere("0007", "A");
    Insere("0099", "B");
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0100");
}

TEST_F(Transportadoras, ABlankNumberWarnsAndIsSavedWhenNotBlocked) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t, "");
    t->EMail->setText("frete@rapido.com.br");
    t->PlacaIni->setText("abc1d23");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Atenção: CNPJ/CPF está em branco."));
    // The row shows what the save changes on its own: the J typed by Preenche is stored as F
    // because the number is blank, and the plate abc1d23 is stored in capitals.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT WHERE CODTRANSPT = '0001' AND NOME = 'TRANSPORTES RAPIDO' AND "
                    "PESSOA_FJ = 'F' AND CADFORNECEDOR = 'N' AND INTEGRAECOM = 'N' AND PLACA = 'ABC1D23' AND "
                    "EMAIL = 'frete@rapido.com.br' AND CODCIDADE = '00100'"),
              1);
    // A fresh inclusion with the next code.
    EXPECT_EQ(t->Modo(), "I");
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0002");
    // The connection is shared, so a transaction left open after the save would show here.
    EXPECT_FALSE(con->InTransaction());
}

// Eleven digits make the person F and fourteen make it J, whatever TipoPessoa held before.
// BLOQCGCINVTRN in PARACAD decides whether a bad number stops the save.
TEST_F(Transportadoras, TheNumberOfDigitsDecidesThePersonAndTheSwitchBlocks) {
    auto t = Tela();
    t->BtIncClick();
    t->TipoPessoa->setText("J");
    t->CGCCPF->SetValue("11144477735");
    EXPECT_TRUE(t->CGCCPFExit2());
    EXPECT_EQ(FromQString(t->TipoPessoa->text()), "F");
    // As an inclusion starts it, without a mask, so any number of digits can be typed.
    t->CGCCPF->SetEditMask("");
    t->CGCCPF->SetValue("11222333000181");
    EXPECT_TRUE(t->CGCCPFExit2());
    EXPECT_EQ(FromQString(t->TipoPessoa->text()), "J");
    EXPECT_TRUE(t->btnRecuperaCPFCNPJ->isEnabled());
    // With the switch on, an invalid number is cleared and stops the save.
    Exec("DELETE FROM PARACAD");
    // The table was emptied first, so this row is the only one the switch can be read from.
    Exec("INSERT INTO PARACAD (BLOQCGCINVTRN) VALUES ('S')");
    // Same first twelve digits as the valid 11222333000181; only the two check digits differ, 00
    // in place of 81.
    t->CGCCPF->SetValue("11222333000100");
    EXPECT_FALSE(t->CGCCPFExit2());
    EXPECT_EQ(Ultima(), "CNPJ inválido.");
    // Compared by digits alone, so punctuation that a mask may leave in the cleared field does not
    // count.
    EXPECT_EQ(SomenteNumeros(t->CGCCPF->Value()), "");
    // With the switch on a blank number is refused too, where the earlier save without blocking
    // only warned about it.
    t->CGCCPF->SetValue("");
    EXPECT_FALSE(t->CGCCPFExit2());
    EXPECT_EQ(Ultima(), "CNPJ/CPF não pode ficar em branco.");
}

// An invalid number typed by keys gets the same answer on every OK: a refusal stays a refusal.
TEST_F(Transportadoras, AnInvalidNumberGetsTheSameAnswerOnEveryOk) {
    // Runs the same typing with the blocking switch on and then off; both must show the message,
    // and only the outcome of the save differs.
    for (const char* bloqueio : {"S", "N"}) {
        Exec("DELETE FROM TRANSPT");
        Exec("DELETE FROM PARACAD");
        Exec(std::string("INSERT INTO PARACAD (BLOQCGCINVTRN) VALUES ('") + bloqueio + "')");
        auto t = Tela();
        // Key and focus events reach the fields as they would for a user only when the window is
        // the active one.
        QApplication::setActiveWindow(t.get());
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        // The number is left blank here because it must arrive by keys below, through the field's
        // own editing.
        Preenche(*t, "");
        QTest::mouseClick(t->CGCCPF, Qt::LeftButton);
        QTest::keyClicks(t->CGCCPF, "11222333000100");
        // Forgets earlier messages, so that Mostrou can only find one raised by this OK.
        msgs->Clear();
        QTest::mouseClick(t->BtOk, Qt::LeftButton);
        // Taken right after the first OK, before the retries below: 0 means refused and 1 means
        // saved.
        const int primeira = Conta("SELECT COUNT(*) FROM TRANSPT");
        EXPECT_TRUE(Mostrou("CNPJ inválido.")) << bloqueio;
        if (primeira == 0) {
            // Refused: typed again and confirmed again, refused again.
            QTest::mouseClick(t->CGCCPF, Qt::LeftButton);
            QTest::keyClicks(t->CGCCPF, "11222333000100");
            msgs->Clear();
            QTest::mouseClick(t->BtOk, Qt::LeftButton);
            EXPECT_TRUE(Mostrou("CNPJ inválido.")) << bloqueio;
            // OK once more with nothing retyped: the refusal must not wear off just because the
            // number was already checked.
            QTest::mouseClick(t->BtOk, Qt::LeftButton);
            EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 0) << bloqueio;
        }
        // Without the switch the number only draws the warning and the first OK saves.
        EXPECT_EQ(primeira, std::string(bloqueio) == "N" ? 1 : 0) << bloqueio;
    }
}

// "Não" to the tie stops that save once and is kept for the number: the next Ok saves the carrier
// untied without asking again. "Sim" ties it to the supplier.
TEST_F(Transportadoras, NoToTheSupplierLinkStopsTheSaveOnceThenSavesUntiedYesTiesIt) {
    Exec("INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF) VALUES ('000010', 'RAPIDO LTDA', '11222333000181')");
    // Counts the messages that begin with the question; rfind at position 0 is a starts-with test,
    // so the rest of the text is free to vary.
    const auto perguntas = [this] {
        int n = 0;
        for (const auto& m : msgs->shown)
            if (m.text.rfind("Existe um fornecedor com esse CPF/CNPJ.", 0) == 0) ++n;
        return n;
    };
    {
        auto t = Tela();
        t->BtIncClick();
        Preenche(*t, "11222333000181");
        msgs->Clear();
        // One answer only. The second Ok has none queued, and the count staying at 1 shows that it
        // did not ask.
        msgs->script.push_back(plat::MsgButton::No);
        t->BtOkClick();
        EXPECT_EQ(perguntas(), 1);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 0);
        t->BtOkClick();
        EXPECT_EQ(perguntas(), 1);
        // COALESCE counts a null flag as untied, the same as N.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT WHERE CGCCPF = '11222333000181' AND "
                        "COALESCE(CADFORNECEDOR, 'N') <> 'S'"),
                  1);
    }
    // Removes the untied carrier, which has the same number, so the second half starts from an
    // empty table.
    Exec("DELETE FROM TRANSPT");
    // A new screen, because the first one keeps its "Não" for this number and would not ask again.
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t, "11222333000181");
    msgs->Clear();
    msgs->script.push_back(plat::MsgButton::Yes);
    t->BtOkClick();
    EXPECT_EQ(perguntas(), 1);
    // A tied carrier also takes the supplier's code, 000010, into CODEMFORNECE.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT WHERE CADFORNECEDOR = 'S' AND CODEMFORNECE = '000010' AND "
                    "CGCCPF = '11222333000181' AND PESSOA_FJ = 'J'"),
              1);
}

// EX and its city 00900 are both registered and belong together, so the refusal rests on the state
// alone. Both fields are cleared and nothing is written.
TEST_F(Transportadoras, ACompanyInAStateOutsideTheTwentySevenLosesStateAndCity) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t, "11222333000181");
    t->Estado->setText("EX");
    t->CodCidade->setText("00900");
    t->InscEst->setText("123456");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Estado inválido favor verificar.");
    EXPECT_EQ(FromQString(t->Estado->text()), "");
    EXPECT_EQ(FromQString(t->CodCidade->text()), "");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 0);
}

// One screen meets three faults in turn, and each message is reached only once the fault before it
// is out of the way. The count at the end covers all three attempts.
TEST_F(Transportadoras, FieldChecksStopTheSave) {
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t, "11222333000181");
    t->Bairro->setText("VILA\tNOVA");
    t->BtOkClick();
    EXPECT_EQ(Ultima().rfind("No campo \"Bairro\" o caractere", 0), 0u);
    t->Bairro->setText("CENTRO");
    // The last position holds a letter where the accepted ABC1D23 has a digit. The refused plate
    // is cleared, so the next Ok gets past it to the e-mail without a correction here.
    t->PlacaIni->setText("ABC1D2E");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Placa de veículo incompatível com o padrão da legislação.");
    EXPECT_EQ(FromQString(t->PlacaIni->text()), "");
    t->EMail->setText("-frete@x.com");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Email inválido.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 0);
}

// One carrier is used by a customer, one by an order and one by nothing. In the exclusion state,
// leaving the code field does all the work: it completes 1 to 0001, checks the uses, asks and
// deletes.
TEST_F(Transportadoras, ACarrierInUseIsNeverDeleted) {
    Insere("0001", "USADA");
    Insere("0002", "MOVIMENTADA");
    Insere("0003", "LIVRE");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODTRANSPT) VALUES ('00000001', 'CLIENTE', '0001')");
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODTRANSPT) VALUES ('01', '01', '1', '0002')");
    auto t = Tela();
    t->BtExcClick();
    t->CodTranspt->setText("1");
    t->CodTransptExit2();
    EXPECT_EQ(Ultima(), "A transportadora não pode ser excluída porque existem clientes utilizando a mesma.");
    t->CodTranspt->setText("2");
    t->CodTransptExit2();
    EXPECT_EQ(Ultima(), "Existem movimentações feitas com essa transportadora. Ela não poderá ser excluída.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 3);
    // Queued only now, since the two refusals above end without a question to answer.
    msgs->script.push_back(plat::MsgButton::Yes);
    t->CodTranspt->setText("3");
    t->CodTransptExit2();
    EXPECT_EQ(Ultima(), "Confirma Exclusão?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 2);
    // Ready for the next exclusion.
    EXPECT_EQ(t->Modo(), "E");
    EXPECT_TRUE(t->CodTranspt->isEnabled());
}

TEST_F(Transportadoras, SearchByNameAndTheGridDeleteKeyOnlyForLevelThree) {
    Insere("0001", "RAPIDO NORTE");
    Insere("0002", "LENTO SUL");
    Insere("0003", "SUPER RAPIDO");
    // City 99999 is not registered; the row counts in TRANSPT but stays out of every search below.
    Insere("0004", "SEM CIDADE", "99999");
    auto t = Tela();
    t->BtPesqClick();
    t->EPesquisa->setText("RAPIDO");
    t->BtpesquisaClick();
    // Index 0 means the name starts with the text, so only RAPIDO NORTE fits. Index 1 means it
    // contains the text, which adds SUPER RAPIDO.
    EXPECT_EQ(t->Transpt().RecordCount(), 1);
    t->RGConteudo->SetItemIndex(1);
    t->BtpesquisaClick();
    EXPECT_EQ(t->Transpt().RecordCount(), 2);
    t->EPesquisa->setText("");
    t->RGConteudo->SetItemIndex(0);
    t->BtpesquisaClick();
    // A carrier whose city is not registered never appears.
    EXPECT_EQ(t->Transpt().RecordCount(), 3);
    // With level 2 the Delete key must leave all four rows, the hidden one included.
    GravaNivelAcessoCache("FCadTrans", "2");
    t->GridTrans->setFocus();
    t->GridTrans->selectRow(0);
    QTest::keyClick(t->GridTrans, Qt::Key_Delete);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 4);
    GravaNivelAcessoCache("FCadTrans", "3");
    msgs->script.push_back(plat::MsgButton::Yes);
    // The selection is still on the first row, 0001, which level 3 may delete after the Yes.
    QTest::keyClick(t->GridTrans, Qt::Key_Delete);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT WHERE CODTRANSPT = '0001'"), 0);
    EXPECT_TRUE(t->GridTrans->isVisibleTo(t.get()));
    // Enter shows the chosen carrier in the consult state.
    t->GridTrans->selectRow(0);
    QTest::keyClick(t->GridTrans, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0002");
    EXPECT_EQ(t->Modo(), "P");
    EXPECT_TRUE(t->Consulta());
    EXPECT_TRUE(t->BtAlt->isEnabled());
    EXPECT_FALSE(t->BtInc->isEnabled());
    t->BtProximoClick();
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0003");
    // Only 0002 and 0003 are left to walk through. Next from 0003 beeps and goes round to 0002,
    // and previous from 0002 beeps and goes round to 0003.
    t->BtProximoClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0002");
    t->BtAnteriorClick();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(FromQString(t->CodTranspt->text()), "0003");
}

// A carrier another writer stored in small letters is found by its name typed in either case,
// starting with or containing the text; the search that starts with the text is served by the
// index of the upper-cased name.
TEST_F(Transportadoras, NamesStoredInSmallLettersAreFoundThroughTheIndex) {
    Insere("0001", "joana souza");
    Insere("0002", "JOAO");
    auto t = Tela();
    t->BtPesqClick();
    // Each pair holds the RGConteudo index and the typed text. JOAO shares its first three letters
    // with joana, so a count of 1 shows that the whole text is compared; ANA SOU spans the space
    // between the names.
    const std::pair<int, const char*> casos[] = {{0, "joana"}, {0, "JOANA S"}, {1, "Souza"}, {1, "ANA SOU"}};
    for (const auto& [contido, texto] : casos) {
        t->RGConteudo->SetItemIndex(contido);
        t->EPesquisa->setText(texto);
        t->BtpesquisaClick();
        ASSERT_EQ(t->Transpt().RecordCount(), 1) << texto;
        EXPECT_EQ(t->Transpt().FieldByName("CODTRANSPT").AsString(), "0001") << texto;
    }
    t->RGConteudo->SetItemIndex(0);
    t->BtpesquisaClick();
    plat::db::Query q(*con);
    // Asks for the plan of the very statement the screen built. The counts above would be right
    // even with a full scan, so only the plan shows that the index is used.
    q.SetSQL(t->SqlTranspt());
    EXPECT_NE(q.Plan().find("IX_TRANSPT_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

TEST_F(Transportadoras, AFailedWriteLeavesNoTransactionAndTheScreenInItsOperation) {
    Exec("CREATE EXCEPTION E_TRANSPT_TESTE 'gravacao recusada'");
    // The trigger refuses the insert inside the database, after the screen's own checks have
    // passed; this is the only way here to reach the failure of the write itself.
    Exec("CREATE TRIGGER T_TRANSPT_TESTE FOR TRANSPT BEFORE INSERT AS BEGIN EXCEPTION E_TRANSPT_TESTE; END");
    auto t = Tela();
    t->BtIncClick();
    Preenche(*t, "11222333000181");
    t->BtOkClick();
    EXPECT_NE(Ultima().find("gravacao recusada"), std::string::npos);
    EXPECT_FALSE(con->InTransaction());
    // The inclusion and the typed text stay, so the user can try again without filling in the form
    // anew.
    EXPECT_EQ(t->Modo(), "I");
    EXPECT_EQ(FromQString(t->Nome->text()), "TRANSPORTES RAPIDO");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TRANSPT"), 0);
}

TEST_F(Transportadoras, AlterationFromTheConsultStateReturnsToIt) {
    Insere("0001", "ANTIGA");
    // The number and INSCEST are filled because saving the alteration runs the field checks.
    // REFCOMERCIAL is not touched on the screen and must come through the update unchanged.
    Exec("UPDATE TRANSPT SET REFCOMERCIAL = 'REF', CGCCPF = '11222333000181', INSCEST = 'ISENTO' WHERE CODTRANSPT = '0001'");
    auto t = Tela();
    t->BtConsClick();
    t->CodTranspt->setText("1");
    EXPECT_TRUE(t->CodTransptExit2());
    EXPECT_TRUE(t->Consulta());
    EXPECT_EQ(FromQString(t->Nome->text()), "ANTIGA");
    t->BtAltClick();
    EXPECT_TRUE(t->Nome->isEnabled());
    EXPECT_FALSE(t->CodTranspt->isEnabled());
    t->Nome->setText("NOVA");
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT NOME FROM TRANSPT WHERE CODTRANSPT = '0001'"), "NOVA");
    EXPECT_EQ(Valor("SELECT REFCOMERCIAL FROM TRANSPT WHERE CODTRANSPT = '0001'"), "REF");
    // Back to P, the consult state the alteration started from, with the fields locked again.
    EXPECT_EQ(t->Modo(), "P");
    EXPECT_FALSE(t->Nome->isEnabled());
}

TEST_F(Transportadoras, ListingPutsThreeLinesPerCarrierAtTheirColumns) {
    mvtest::PastaImpressao pasta;
    // Maps the port named in the RELATORP row to a file in the test's folder.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    // Has to equal the SISTEMA of the row inserted below, which holds the settings of this
    // listing.
    SistemaChamador = "MVC";
    Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
         "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'FCadTran', '0', '*DEFAULT*', 66, "
         "0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
    Insere("0001", "RAPIDO");
    Insere("0002", "PERDIDA", "77777");
    Exec("UPDATE TRANSPT SET CEP = '01001000', CGCCPF = '11222333000181', FONE = '1133334444' WHERE CODTRANSPT = '0001'");
    auto t = Tela();
    // This choice is shared state, so it is reset before the fields the test needs are set.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("transp.txt");
    // Answers the print question in code, so that no dialog waits for a user.
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    t->BtListaClick();
    TFilePage paginas;
    paginas.setNomeArquivo(pasta.Caminho("transp.txt"));
    ASSERT_TRUE(paginas.abre());
    std::string texto;
    ASSERT_TRUE(paginas.lePagina(1, texto));
    EXPECT_NE(texto.find("Relatório Transportadoras"), std::string::npos);
    std::string l1, l2, perdida;
    // Line ends are unified before the split. A line is recognised by what stands in column 0: the
    // carrier code on the first line and the postal code on the second.
    for (const std::string& l : plat::SplitString(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll), "\n")) {
        if (l.rfind("0001", 0) == 0) l1 = l;
        if (l.rfind("01001000", 0) == 0) l2 = l;
        if (l.rfind("0002", 0) == 0) perdida = l;
    }
    ASSERT_FALSE(l1.empty()) << texto;
    // Positions count from 0, so the name begins in column 6, after the four digits of the code
    // and two blanks.
    EXPECT_EQ(l1.substr(6, 6), "RAPIDO");
    EXPECT_EQ(l1.substr(46, 10), "RUA RAPIDO");
    EXPECT_EQ(l1.substr(95, 6), "CENTRO");
    EXPECT_EQ(l1.substr(127, 2), "SP");
    EXPECT_EQ(l1.substr(135, 5), "00100");
    EXPECT_EQ(l1.substr(144, 9), "SAO PAULO");
    ASSERT_FALSE(l2.empty()) << texto;
    EXPECT_EQ(l2.substr(9, 1), "J");
    EXPECT_EQ(l2.substr(11, 14), "11222333000181");
    // The phone is printed formatted, 1133334444 as (11)3333-4444, while the CNPJ above goes out
    // as bare digits.
    EXPECT_EQ(l2.substr(46, 13), "(11)3333-4444");
    // A carrier whose city is unknown prints a blank city.
    ASSERT_FALSE(perdida.empty());
    // The city code takes columns 135 to 139, so a trimmed length of 140 means nothing follows it;
    // a city name would begin in column 144. Unlike the search, the listing keeps this carrier.
    EXPECT_EQ(plat::TrimRight(perdida).size(), 140u);
    // The handler is static and outlives the test, so its answer is changed back from I.
    TFRegistro::PerguntaImpressao() = [] { return std::string("C"); };
}

TEST_F(Transportadoras, EnterChecksTheFieldAndF2ToF8PressTheButtons) {
    Insere("0001", "RAPIDO");
    auto t = Tela();
    QApplication::setActiveWindow(t.get());
    t->BtCons->setFocus();
    QTest::keyClick(t->BtCons, Qt::Key_F5);
    EXPECT_EQ(t->Modo(), "C");
    EXPECT_TRUE(t->CodTranspt->hasFocus());
    QTest::keyClicks(t->CodTranspt, "1");
    // Enter on the code field runs its check, which completes 1 to 0001 and loads the carrier into
    // the consult state.
    QTest::keyClick(t->CodTranspt, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->Nome->text()), "RAPIDO");
    EXPECT_TRUE(t->Consulta());
    // Esc leaves the consult state for idle; from idle it closes the screen.
    QTest::keyClick(t->BtProximo, Qt::Key_Escape);
    EXPECT_EQ(t->Modo(), "");
    EXPECT_TRUE(t->BtInc->isEnabled());
}

} // namespace
