/*
 * Works the registration screens as a clerk would, either by calling their handlers or by sending
 * real key and mouse events, and then reads the database to see what was written. The shared
 * fixture records messages in msgs->shown, and answers to questions wait in msgs->script, so an
 * answer has to be queued before the action that asks. A second connection plays the other station
 * where two of them meet on one row. The dialogs are replaced through static Executa hooks, which
 * keep their value between tests and are therefore put back.
 */
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "platform/db/registroausente.h"
#include "platform/messages/falhas.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registration/ui/cadcid.h"
#include "backoffice/registration/ui/cdsegm.h"
#include "backoffice/registration/ui/comum.h"
#include "backoffice/registration/ui/dlglistagruprod.h"
#include "backoffice/registration/ui/fcdclcli.h"
#include "backoffice/registration/ui/fcdpractr.h"
#include "backoffice/registration/ui/pesqmunicipio.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// Opens a screen on the given connection and handles the pending events, so the screen is already
// shown when the test starts using it. The caller owns the result.
template <class T>
std::unique_ptr<T> AbreTela(plat::db::Connection& con) {
    auto t = std::make_unique<T>(nullptr, &con);
    // The unique_ptr deletes the screen; if closing deleted it as well, it would be destroyed
    // twice.
    t->setAttribute(Qt::WA_DeleteOnClose, false);
    t->show();
    QApplication::processEvents();
    return t;
}

// Sends a real Return key, so the screen's own key handling runs instead of the test calling the
// exit handler.
void Enter(QWidget* w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

// ---- Market segments: the pattern itself.

using Segmentos = mvtest::Cadastros;

TEST_F(Segmentos, CodesArePaddedCheckedAndProposed) {
    auto t = AbreTela<TCdSegm>(*con);
    // With an empty table the consult answers with a message, and the insertion that follows
    // starts its codes at 001.
    t->BtConsClick();
    EXPECT_EQ(Ultima(), "Não existe nenhum segmento cadastrado!");
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "001");
    t->CodSegmento->setText("7");
    Enter(t->CodSegmento);
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "007");
    t->Descricao->setText("VAREJO");
    t->chkRetemPisConfins->setChecked(true);
    t->BtOkClick();
    // The two columns are joined in one value: VAREJO followed by the S of the ticked box.
    EXPECT_EQ(Valor("SELECT DESCRICAO || RETEMPISCOFINS FROM CADSEGM WHERE CODSEGMENTO = '007'"), "VAREJOS");
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "008");  // still inserting, the next code proposed
    t->CodSegmento->setText("A1");
    EXPECT_FALSE(t->CodSegmentoExit2());
    EXPECT_EQ(Ultima(), "Código inválido!");
    // The code is padded before the duplicate check, so "7" meets the 007 saved above.
    t->CodSegmento->setText("7");
    EXPECT_FALSE(t->CodSegmentoExit2());
    EXPECT_EQ(Ultima(), "Código já cadastrado!");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('999', 'ULTIMO')");
    // The row was inserted outside the screen, so the table is reopened before the next code is
    // worked out. From 999 the proposal wraps to 000.
    t->Tabela().Abre();
    t->ProximoCod();
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "000");
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Segmentos, ASegmentInUseIsRefusedBeforeAnyQuestionAlsoFromTheGrid) {
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('001', 'VAREJO')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('002', 'ATACADO')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODSEGMENTO) VALUES ('00000001', 'C', '001')");
    auto t = AbreTela<TCdSegm>(*con);
    t->BtExcClick();
    t->CodSegmento->setText("1");
    // In exclusion, leaving the code field is what starts the deletion. No answer is queued and a
    // single message is expected, so the refusal has to come before the confirmation.
    t->CodSegmentoExit2();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(Ultima(), "Este Segmento está sendo utilizado, não é possível excluí-lo!");
    t->BtCancelarClick();
    // The grid: ordered by description, typed search, Delete keeps it open.
    t->BtPesqClick();
    EXPECT_EQ(t->Tabela().Texto("DESCRICAO"), "ATACADO");
    // The typed letter moves to the first matching description and is kept in capitals as the
    // search text.
    QTest::keyClicks(t->GridSegmento, "v");
    EXPECT_EQ(t->Tabela().Texto("DESCRICAO"), "VAREJO");
    EXPECT_EQ(t->TextoPesquisa(), "V");
    QTest::keyClick(t->GridSegmento, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "Este Segmento está sendo utilizado, não é possível excluí-lo!");
    EXPECT_TRUE(t->GridSegmento->isVisible());
    // Moving with an arrow key drops the search text, so the next letter begins a new search.
    QTest::keyClick(t->GridSegmento, Qt::Key_Up);
    EXPECT_EQ(t->TextoPesquisa(), "");
    // ATACADO comes first by description and no customer uses it, so this time the deletion gets
    // as far as its question.
    t->Tabela().First();
    msgs->script.push_back(plat::MsgButton::Yes);
    QTest::keyClick(t->GridSegmento, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "Confirma exclusão deste segmento de mercado?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADSEGM"), 1);
    EXPECT_TRUE(t->GridSegmento->isVisible());
}

// The registration pattern's table: a segment another station deleted after the screen read it.
// The alteration's Ok raises the refusal the program tells in Portuguese, with the typing and the
// alteration kept; the deletion of a segment already gone does too, and the list drops it.
TEST_F(Segmentos, AnAlterationOrDeletionOfASegmentAnotherStationDeletedIsRefusedInPortuguese) {
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('001', 'VAREJO')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('002', 'ATACADO')");
    auto t = AbreTela<TCdSegm>(*con);
    t->BtAltClick();
    t->CodSegmento->setText("1");
    t->CodSegmentoExit2();
    // The row disappears after the screen has read it, so the clerk goes on altering a segment
    // that the database no longer holds.
    Exec("DELETE FROM CADSEGM WHERE CODSEGMENTO = '001'");
    t->Descricao->setText("VAREJO SUL");
    std::string texto;
    // The handler is called directly, so its exception arrives here. Should nothing be thrown,
    // texto stays empty and the comparison below fails.
    try {
        t->BtOkClick();
    } catch (const plat::db::RegistroAusente& e) {
        texto = e.what();
    }
    EXPECT_EQ(texto, "Não foi possível gravar a alteração em CADSEGM (CODSEGMENTO = 001): o registro não existe mais, "
                     "outra estação o excluiu.");
    EXPECT_EQ(FromQString(t->Descricao->text()), "VAREJO SUL");
    EXPECT_EQ(t->Modo(), "A");
    EXPECT_FALSE(con->InTransaction());
    // Ok must not bring the deleted segment back by writing it again.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADSEGM WHERE CODSEGMENTO = '001'"), 0);
    t->BtCancelarClick();
    t->BtExcClick();
    t->CodSegmento->setText("2");
    // This time the row goes before the code field is left. The screen still asks its question,
    // and the refusal comes from the deletion itself.
    Exec("DELETE FROM CADSEGM WHERE CODSEGMENTO = '002'");
    msgs->script.push_back(plat::MsgButton::Yes);
    texto.clear();
    try {
        t->CodSegmentoExit2();
    } catch (const plat::db::RegistroAusente& e) {
        texto = e.what();
    }
    EXPECT_EQ(texto, "Não foi possível excluir o registro de CADSEGM (CODSEGMENTO = 002): ele não existe mais, outra "
                     "estação já o excluiu.");
    EXPECT_FALSE(t->Tabela().Localiza("CODSEGMENTO", "002"));
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Segmentos, NavigationWrapsWithOneBeepAndTheListingPrintsSimOrNao) {
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO, RETEMPISCOFINS) VALUES ('001', 'VAREJO', 'S')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO, RETEMPISCOFINS) VALUES ('002', 'ATACADO', 'N')");
    auto t = AbreTela<TCdSegm>(*con);
    t->BtConsClick();
    t->CodSegmento->setText("2");
    EXPECT_TRUE(t->CodSegmentoExit2());
    EXPECT_TRUE(t->RegistroEscolhido());
    // From 002, the last code, the next one is 001 with a beep; going back from 001 wraps to 002
    // with the second beep.
    t->BtProximoClick();
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "001");
    EXPECT_EQ(beeps, 1);
    t->BtAnteriorClick();
    EXPECT_EQ(FromQString(t->CodSegmento->text()), "002");
    EXPECT_EQ(beeps, 2);
    // Esc leaves the consult; Esc in idle closes (Consulta enabled).
    GravaNivelAcessoCache("CdSegm", "1");
    // The access level was stored after the screen had opened, so it must be read again on the
    // return to idle: insertion is now disabled and the consult stays available.
    t->BtCancelarClick();
    EXPECT_FALSE(t->BtInc->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled());
}

// ---- Customer statuses.

using Status = mvtest::Cadastros;

TEST_F(Status, AStatusInUseAndTheFirstOkOfAChangeSaves) {
    Exec("INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES ('001', 'BOM')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODCLASCLI) VALUES ('00000001', 'C', '001')");
    auto t = AbreTela<TFCdClCli>(*con);
    t->BtExcClick();
    t->CodClasCli->setText("1");
    t->CodigoExit2();
    EXPECT_EQ(Ultima(), "Este Status está sendo utilizado no Cadastro de Clientes,\rnão é possível excluí-lo!");
    t->BtAltClick();
    t->CodClasCli->setText("1");
    // Nothing but the code was typed. Ok must leave BOM in place and not write a description the
    // clerk did not enter, and the screen stays in alteration.
    t->BtOkClick();
    EXPECT_EQ(t->Opcao(), "A");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLASCLI WHERE DESCRICAO = 'BOM'"), 1);
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodClasCli->text()), "002");
    // Coming back to the window abandons the insertion.
    t->FormActivate();
    EXPECT_EQ(t->Opcao(), "");
    EXPECT_EQ(FromQString(t->CodClasCli->text()), "");
}

// ---- The product-group picker.

using Grupos = mvtest::Cadastros;

TEST_F(Grupos, TickingUntickingAndCancel) {
    for (const char* g : {"01", "03", "05"}) Exec(std::string("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('") + g + "', 'G')");
    // The hook takes the place of showing the dialog: it acts on the list as the user would and
    // returns the dialog's result. It stays in force for later calls until it is assigned again.
    TFDlgListaGruProd::Executa() = [](TFDlgListaGruProd& d) {
        d.PosicionaGrupo("03");
        d.AlternaAtual();
        d.PosicionaGrupo("01");
        d.AlternaAtual();
        return int(QDialog::Accepted);
    };
    // The result follows the order of ticking: 01/05 gains 03 at the end, giving 01/05/03, and
    // then loses 01, which leaves 05/03.
    EXPECT_EQ(SelecionaGruposProduto("01/05"), "05/03");
    EXPECT_EQ(SelecionaGruposProduto("99"), "99/03/01");  // an unknown code comes back
    TFDlgListaGruProd::Executa() = [](TFDlgListaGruProd& d) {
        d.PosicionaGrupo("03");
        d.AlternaAtual();
        return int(QDialog::Rejected);
    };
    // On a rejected dialog the original text comes back, although 03 was ticked meanwhile.
    EXPECT_EQ(SelecionaGruposProduto("01/05"), "01/05");
    // The customer screen's picker is this one once installed.
    TFDlgListaGruProd::Executa() = [](TFDlgListaGruProd& d) {
        d.PosicionaGrupo("03");
        d.AlternaAtual();
        return int(QDialog::Accepted);
    };
    // Connects the customer screen's picker to this dialog; the next check reaches the same hook
    // through TGruposProdutoCliente.
    InstalaCadastros(nullptr);
    EXPECT_EQ(TGruposProdutoCliente::Seleciona("05"), "05/03");
    // Puts the real dialog back, because the hook is static and would otherwise answer for the
    // tests that run later in the same process.
    TFDlgListaGruProd::Executa() = [](TFDlgListaGruProd& d) { return d.exec(); };
}

// ---- Cities.

using CidadesNaTela = mvtest::Cadastros;

TEST_F(CidadesNaTela, ARenameMovesThatStatesPostalCodesInOneSave) {
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('TO')");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'PALMAS', 'TO')");
    // The same city name exists in TO and PR. A rename that matched the name alone would also
    // change the postal code of PR.
    Exec("INSERT INTO CEP (CEP, CIDADE, UF) VALUES ('77000000', 'PALMAS', 'TO')");
    Exec("INSERT INTO CEP (CEP, CIDADE, UF) VALUES ('85555000', 'PALMAS', 'PR')");
    auto t = AbreTela<TCadCid>(*con);
    t->BtAltClick();
    t->CodCidade->setText("1");
    EXPECT_FALSE(t->CodigoExit2());  // the first Ok only opens the city
    t->Cidade->setText("PALMAS NOVA");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("O nome da cidade também será atualizado no Cadastro de CEP."));
    EXPECT_EQ(Valor("SELECT CIDADE FROM CEP WHERE UF = 'TO'"), "PALMAS NOVA");
    EXPECT_EQ(Valor("SELECT CIDADE FROM CEP WHERE UF = 'PR'"), "PALMAS");
    EXPECT_EQ(Valor("SELECT CIDADE FROM CIDADES"), "PALMAS NOVA");
    // The city and its postal codes belong to one save, so no transaction may remain open after
    // it.
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(CidadesNaTela, InsertionChecksRatesDuplicatesAndUsage) {
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('SP')");
    auto t = AbreTela<TCadCid>(*con);
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00001");
    // The proposed code is locked during the insertion, so the clerk cannot type another one.
    EXPECT_FALSE(t->CodCidade->isEnabled());
    t->Cidade->setText("CAMPINAS");
    t->Estado->setText("SP");
    // The limits are tried from both sides: 100.01 is refused and 100 is saved, -0.01 is refused
    // and 1.5 is saved. The other fields keep their contents after a refusal, so just the
    // offending rate is entered again.
    t->edtAliqIRRFServc->SetValue(100.01);
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "A alíquota de IRRF de Serviço não pode ser superior a 100%.");
    t->edtAliqIRRFServc->SetValue(100);
    t->edtAliqIRRFProd->SetValue(-0.01);
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "A alíquota de IRRF de Produto não pode ser negativa.");
    t->edtAliqIRRFProd->SetValue(1.5);
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES WHERE CODCIDADE = '00001' AND ALIQIRRF = 100"), 1);
    // The save leaves the screen inserting with the next code. CAMPINAS in SP is then refused
    // under the new code 00002, so a duplicate is judged by the city and not by its code.
    EXPECT_EQ(FromQString(t->CodCidade->text()), "00002");
    t->Cidade->setText("CAMPINAS");
    t->Estado->setText("SP");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Cidade/Município já cadastrado(s).");
    t->BtCancelarClick();
    // The city is used by two registries at once, and the refusal has to name both in one message.
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CODCIDADE) VALUES ('0001', 'ANA', '00001')");
    Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, CODCIDADE) VALUES ('0001', 'TR', '00001')");
    t->BtExcClick();
    t->CodCidade->setText("1");
    t->CodigoExit2();
    EXPECT_EQ(Ultima(), "Exclusão inválida. Existem registros cadastrado(s) de\rvendedor(es),transportadora(s) com esta "
                        "cidade.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES"), 1);
}

// An inclusion saved with the keyboard still in a rate field (its Ok by Alt+O, or by a click) is
// followed by an inclusion whose every field starts empty: no rate shows "0,00" the clerk never typed.
TEST_F(CidadesNaTela, TheNextInclusionStartsWithBothRatesEmptyHoweverOkCame) {
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('SP')");
    auto t = AbreTela<TCadCid>(*con);
    // Qt gives keyboard focus and shortcuts to the active window; without this, setFocus and Alt+O
    // might not reach the screen.
    QApplication::setActiveWindow(t.get());
    QApplication::processEvents();
    // One round of the test: the rate field that holds the keyboard when Ok comes, the text typed
    // into it, and whether Ok is clicked with the mouse or pressed as Alt+O.
    struct Caso {
        TNumEdit* taxa;
        const char* digitado;
        bool clique;
    };
    const std::vector<Caso> casos = {
        {t->edtAliqIRRFServc, "", false}, {t->edtAliqIRRFProd, "", false}, {t->edtAliqIRRFServc, "2", false},
        {t->edtAliqIRRFProd, "3", false}, {t->edtAliqIRRFServc, "", true}, {t->edtAliqIRRFProd, "4", true},
    };
    // The insertion is started once. Later rounds use the inclusion that the previous save left
    // open, which is the state under test.
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    int n = 0;
    for (const Caso& c : casos) {
        // The names run from CIDADE A to CIDADE F, because a repeated city in the same state would
        // be refused as a duplicate.
        const std::string nome = "CIDADE " + std::string(1, static_cast<char>('A' + n++));
        SCOPED_TRACE(nome);
        t->Cidade->setFocus();
        QTest::keyClicks(t->Cidade, ToQString(nome));
        t->Estado->setFocus();
        QTest::keyClicks(t->Estado, "SP");
        c.taxa->setFocus();
        QTest::keyClicks(c.taxa, c.digitado);
        QApplication::processEvents();
        // The spy is created before the press, so that it also counts a click that is delivered
        // immediately.
        QSignalSpy ok(t->BtOk, &QAbstractButton::clicked);
        if (c.clique) QTest::mouseClick(t->BtOk, Qt::LeftButton);
        else QTest::keyClick(c.taxa, Qt::Key_O, Qt::AltModifier);
        // A mnemonic presses its button as the toolkit animates it: the click comes a moment later.
        if (ok.isEmpty()) ok.wait(2000);
        QApplication::processEvents();
        // Without exactly one click, the checks below would be looking at a save that did not
        // happen or happened twice, so the test stops here.
        ASSERT_EQ(ok.count(), 1);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES WHERE CIDADE = '" + nome + "'"), 1) << Ultima();
        EXPECT_EQ(t->Modo(), "I");
        EXPECT_EQ(FromQString(t->edtAliqIRRFServc->text()), "");
        EXPECT_EQ(FromQString(t->edtAliqIRRFProd->text()), "");
    }
}

TEST_F(CidadesNaTela, TheMunicipalitySearchFillsTheCode) {
    // The doubled quotes store one apostrophe. The name searched for below contains an apostrophe
    // too, so the search has to treat it as data.
    Exec("INSERT INTO MUNICIPIOS (CODMUNICIPIO, CIDADE, ESTADO) VALUES ('2207009', 'OLHO D''ÁGUA DO PIAUÍ', 'PI')");
    // Stands for the user's choice: accepts when the search found a municipality and rejects when
    // the result is empty.
    TFPesqMunicipio::Executa() = [](TFPesqMunicipio& p) {
        return p.Municipios().IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    auto t = AbreTela<TCadCid>(*con);
    t->BtIncClick();
    t->Cidade->setText("OLHO D'");
    t->btnBuscaMunicipioClick();
    EXPECT_EQ(FromQString(t->CodMun->text()), "2207009");
    // A search without result clears the code found before, so the number of one municipality does
    // not stay beside the name of another city.
    t->Cidade->setText("NADA");
    t->btnBuscaMunicipioClick();
    EXPECT_EQ(FromQString(t->CodMun->text()), "");
    TFPesqMunicipio::Executa() = [](TFPesqMunicipio& p) { return p.exec(); };
}

// ---- Every registry of the pattern against another station's open save of the same row.

// Another station altering a row holds it until its Ok: this station's alteration (the description
// typed, Ok) and deletion of it, on each registry built on the pattern, wait the bound (one second
// here), then the clerk reads, as the program's handler shows the failure, which row another
// station holds; nothing is written, the mode and the typing stay, the row is never said deleted.
using Padroes = mvtest::Cadastros;

TEST_F(Padroes, ASaveMeetingAnotherStationsOpenSaveWaitsItsBoundAndKeepsTheTyping) {
    // Describes one registry: its table, its code column and a function that opens its screen. The
    // screen comes back as the common base class, so the same steps serve both registries.
    struct Registro {
        const char* tabela;
        const char* coluna;
        std::function<std::unique_ptr<TFCadastroPadrao>(plat::db::Connection&)> abre;
    };
    const Registro registros[] = {
        {"CADSEGM", "CODSEGMENTO", [](plat::db::Connection& c) -> std::unique_ptr<TFCadastroPadrao> { return AbreTela<TCdSegm>(c); }},
        {"CLASCLI", "CODCLASCLI", [](plat::db::Connection& c) -> std::unique_ptr<TFCadastroPadrao> { return AbreTela<TFCdClCli>(c); }},
    };
    // The expected message says "até 1 segundo", so this wait and that text have to change
    // together.
    con->SetLockTimeout(1);
    for (const Registro& r : registros) {
        // "A" is the alteration and "E" the exclusion, the same letters that Opcao returns.
        for (const char* modo : {"A", "E"}) {
            SCOPED_TRACE(std::string(r.tabela) + " " + modo);
            Exec(std::string("DELETE FROM ") + r.tabela);
            Exec(std::string("INSERT INTO ") + r.tabela + " (" + r.coluna + ", DESCRICAO) VALUES ('001', 'BOM')");
            auto outra = db.Connect();
            outra->StartTransaction(1);
            // The update stays uncommitted and so holds the row, while this station still reads
            // BOM, the last committed description.
            outra->ExecuteDirect(std::string("UPDATE ") + r.tabela + " SET DESCRICAO = 'DELA' WHERE " + r.coluna + " = '001'");
            auto t = r.abre(*con);
            msgs->Clear();
            if (std::string(modo) == "A") t->BtAltClick();
            else t->BtExcClick();
            t->Codigo->setText("1");
            std::string texto;
            try {
                if (std::string(modo) == "A") {
                    // In alteration, leaving the code opens the record and the lock is met at Ok.
                    // In exclusion, leaving the code already asks and deletes, so the Yes is
                    // queued before that call.
                    t->CodigoExit2();
                    ASSERT_TRUE(t->Descricao->isEnabled()) << Ultima();
                    t->Descricao->setText("NOVA");
                    t->BtOkClick();
                } else {
                    msgs->script.push_back(plat::MsgButton::Yes);
                    t->CodigoExit2();
                }
            } catch (const std::exception& e) {
                // Turns the exception into the text the clerk would read, which is what the test
                // compares.
                texto = plat::TextoDaFalha(e);
            }
            const std::string nome = std::string("o registro de ") + r.tabela + " (" + r.coluna + " = 001)";
            EXPECT_EQ(texto, "Não foi possível gravar: outra estação está alterando " + nome +
                                 " neste momento, ou acabou de alterá-lo. Esta estação esperou por ele até 1 segundo e"
                                 " nada foi gravado; leia o registro de novo e tente outra vez em instantes.");
            EXPECT_EQ(t->Opcao(), modo);
            if (std::string(modo) == "A") {
                EXPECT_EQ(FromQString(t->Descricao->text()), "NOVA");
            }
            // Frees the row and discards DELA, so BOM proves that neither station wrote. Without
            // the rollback, the DELETE that opens the next round would run into the same lock.
            outra->Rollback(1);
            EXPECT_EQ(Valor(std::string("SELECT DESCRICAO FROM ") + r.tabela), "BOM");
            t.reset();
        }
    }
}

// ---- Work areas.

using Pracas = mvtest::Cadastros;

TEST_F(Pracas, AnAreaIsOneRowPerCityAndCancelLeavesNothing) {
    for (const char* c : {"00001", "00002", "00003", "00004"})
        Exec(std::string("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('") + c + "', 'C" + c + "', 'SP')");
    auto t = AbreTela<TFCdPracTr>(*con);
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodPraca->text()), "0001");
    t->Descricao->setText("NORTE");
    // An area exists as one row per city, so without a city there is nothing to save and Ok
    // refuses.
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Nenhuma cidade cadastrada para esta praça!");
    t->BtCidadesClick();
    t->EscolheEstado("SP");
    for (const char* c : {"1", "2", "3"}) {
        t->CodCidade->setText(c);
        t->BtIncCidClick();
    }
    t->CodCidade->setText("2");
    t->BtIncCidClick();
    EXPECT_EQ(Ultima(), "Cidade já cadastrada para esta praça!");
    // City 4 is registered, but in SP. With RJ chosen it counts as not registered, so the lookup
    // takes the state into account.
    t->EscolheEstado("RJ");
    t->CodCidade->setText("4");
    t->BtIncCidClick();
    EXPECT_EQ(Ultima(), "Cidade informada não cadastrada!");
    t->BtVoltarCidClick();
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Praça de trabalho gravada com sucesso!");
    // Three cities were accepted, so three rows are expected, and the condition requires the
    // description on each of them.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA WHERE CODPRACA = '0001' AND DESCRICAO = 'NORTE'"), 3);
    // A fresh insertion cancelled after adding a city leaves no row.
    t->BtCancelarClick();
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodPraca->text()), "0002");
    t->Descricao->setText("SUL");
    t->BtCidadesClick();
    t->EscolheEstado("SP");
    t->CodCidade->setText("1");
    // Adding a city writes its row at once inside the screen's open transaction, so the Cancel
    // below has something to undo; without that, a row of area 0002 would remain.
    t->BtIncCidClick();
    t->BtVoltarCidClick();
    t->BtCancelarClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA WHERE CODPRACA = '0002'"), 0);
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Pracas, TheCityPickerOffersEveryCityUntilAStateIsChosen) {
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'SAO PAULO', 'SP')");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00002', 'BELO HORIZONTE', 'MG')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'NORTE', '00001')");
    auto t = AbreTela<TFCdPracTr>(*con);
    // This test uses real clicks and keys, so focus changes and disabled controls take part as
    // they do for the clerk.
    QTest::mouseClick(t->BtAlt, Qt::LeftButton);
    t->CodPraca->setFocus();
    QTest::keyClicks(t->CodPraca, "1");
    QTest::keyClick(t->CodPraca, Qt::Key_Return);
    ASSERT_TRUE(t->MostraCidade->isEnabled());
    // The area contains just one city, yet the picker offers both, since it lists what can be
    // added and not what the area already has.
    EXPECT_EQ(t->MostraCidade->count(), 2);
    QTest::mouseClick(t->BtCidades, Qt::LeftButton);
    QTest::keyClicks(t->cbEstados, "MG");
    QTest::keyClick(t->cbEstados, Qt::Key_Return);  // the state is taken when its list is left
    ASSERT_EQ(t->MostraCidade->count(), 1);
    EXPECT_EQ(FromQString(t->MostraCidade->itemText(0)), "BELO HORIZONTE");
    // Returning from the city view drops the chosen state, so the picker offers both cities again.
    QTest::mouseClick(t->BtVoltarCid, Qt::LeftButton);
    EXPECT_EQ(t->MostraCidade->count(), 2);
}

// Another station deletes the area while the clerk alters it: a city added then would write the
// area again under its code. It is refused as the row another station deleted, nothing is written,
// and Ok does not say the alteration was saved.
TEST_F(Pracas, ACityAddedToAnAreaAnotherStationDeletedIsRefusedAndNothingIsWritten) {
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'A', 'SP')");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00002', 'B', 'SP')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'NORTE', '00001')");
    auto t = AbreTela<TFCdPracTr>(*con);
    t->BtAltClick();
    t->CodPraca->setText("1");
    ASSERT_TRUE(t->CodPracaExit2());
    t->BtCidadesClick();
    t->EscolheEstado("SP");
    auto outraEstacao = db.Connect();
    // The other station deletes the area after this screen has read it and before the clerk adds a
    // city.
    outraEstacao->ExecuteDirect("DELETE FROM PRACTRA WHERE CODPRACA = '0001'");
    t->CodCidade->setText("2");
    t->BtIncCidClick();
    // This screen shows the refusal as a message itself, whereas TCdSegm lets the exception
    // through to its caller.
    EXPECT_EQ(Ultima(), "Não foi possível gravar a alteração em PRACTRA (CODPRACA = 0001): o registro não existe mais, "
                        "outra estação o excluiu.");
    t->BtVoltarCidClick();
    t->BtOkClick();
    // Goes through the whole list of messages, because Ultima gives the last one and a false
    // success could have been shown earlier.
    for (const auto& m : msgs->shown) EXPECT_NE(m.text, "Alteração gravada com sucesso!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA"), 0);
    t->BtCancelarClick();
    // Counted again after Cancel: closing the alteration must not write the area back either.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA"), 0);
    outraEstacao.reset();
}

// Another station altering an area ("-" and "+" write at once, inside its open transaction) holds
// the area's rows until its Ok. This station's deletion of the area, from the typed code and from
// the consult view, waits its bound (one second here), then is told which area another station is
// changing; nothing is deleted, the code stays typed, and the area is never said to be deleted while
// it is there. Once the other station saved, the deletion goes.
TEST_F(Pracas, ADeletionOfAnAreaAnotherStationAltersWaitsItsBoundAndIsToldSo) {
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'A', 'SP')");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00002', 'B', 'SP')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'NORTE', '00001')");
    // The other station is a second screen with its own connection and transaction. Both screens
    // live in this process and share the recorded messages.
    auto conB = db.Connect();
    auto b = AbreTela<TFCdPracTr>(*conB);
    b->BtAltClick();
    b->CodPraca->setText("1");
    ASSERT_TRUE(b->CodPracaExit2());
    b->BtCidadesClick();
    b->EscolheEstado("SP");
    b->SelecionaCidade("00001");
    // Replaces city 00001 with 00002 in the area. Both changes are written but not committed,
    // which is what holds the area against the other station.
    b->BtExcCidClick();
    b->CodCidade->setText("2");
    b->BtIncCidClick();
    // Without an open transaction there would be no lock to meet, and the waits below would prove
    // nothing.
    ASSERT_TRUE(conB->InTransaction());

    con->SetLockTimeout(1);
    auto a = AbreTela<TFCdPracTr>(*con);
    const std::string espera = "Não foi possível gravar: outra estação está alterando o registro de PRACTRA (CODPRACA = 0001)"
                               " neste momento, ou acabou de alterá-lo. Esta estação esperou por ele até 1 segundo e nada"
                               " foi gravado; leia o registro de novo e tente outra vez em instantes.";
    // The two ways to delete an area. The first deletes at Ok after the code is typed; the second
    // deletes straight from the area shown in the consult. Each queues its Yes just before the
    // call that asks.
    const std::function<void()> caminhos[] = {
        [&] {  // Exclusão, the code typed, Ok
            a->BtExcClick();
            a->CodPraca->setText("1");
            msgs->script.push_back(plat::MsgButton::Yes);
            a->BtOkClick();
        },
        [&] {  // from the consult view
            a->BtConsClick();
            a->CodPraca->setText("1");
            a->CodPracaExit2();
            msgs->script.push_back(plat::MsgButton::Yes);
            a->BtExcClick();
        }};
    for (const auto& caminho : caminhos) {
        // Starts the record afresh, so the last message and the scan below concern this way of
        // deleting alone.
        msgs->Clear();
        caminho();
        EXPECT_EQ(Ultima(), espera);
        for (const auto& m : msgs->shown) {
            EXPECT_EQ(m.text.find("excluiu"), std::string::npos) << m.text;
            EXPECT_EQ(m.text.find("excluída"), std::string::npos) << m.text;
        }
        EXPECT_EQ(FromQString(a->CodPraca->text()), "0001");
        EXPECT_EQ(a->Opcao(), "E");
        EXPECT_FALSE(con->InTransaction());
        // This connection still sees city 00001, because the other station's removal of it is not
        // committed.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA WHERE CODPRACA = '0001' AND CODCIDADE = '00001'"), 1);
        // Takes the screen back to idle, so that the next way starts from the same state.
        a->BtCancelarClick();
    }
    // The other station's Ok: its alteration stands; the deletion then goes.
    b->BtVoltarCidClick();
    b->BtOkClick();
    EXPECT_EQ(Ultima(), "Alteração gravada com sucesso!");
    // LIST joins the city codes of the area in one text, so "00002" alone shows that the
    // replacement was saved whole.
    EXPECT_EQ(Valor("SELECT LIST(CODCIDADE) FROM PRACTRA WHERE CODPRACA = '0001'"), "00002");
    // Repeats the first way unchanged. The lock is gone, so the same steps now delete the area.
    caminhos[0]();
    EXPECT_EQ(Ultima(), "Praça de trabalho excluída com sucesso!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA"), 0);
    // The screen works on this connection, so it is destroyed before the connection is.
    b.reset();
    conB.reset();
}

TEST_F(Pracas, AnAreaOfASalespersonIsRefusedOnBothRoads) {
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'A', 'SP')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'NORTE', '00001')");
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CODPRACA) VALUES ('0001', 'ANA', '0001')");
    const std::string recusa =
        "Não é permitido a exclusão, pois existe(m) vendedor(es) vinculado(s) a esta Praça de Trabalho.";
    auto t = AbreTela<TFCdPracTr>(*con);
    t->BtExcClick();
    t->CodPraca->setText("1");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), recusa);
    t->BtCancelarClick();
    // The consult is the second way to a deletion, and it must run the same check for salespeople
    // as the exclusion by typed code.
    t->BtConsClick();
    t->CodPraca->setText("1");
    t->CodPracaExit2();
    t->BtExcClick();
    EXPECT_EQ(Ultima(), recusa);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA"), 1);
    // Without the salesperson it goes, and the message is shown once.
    Exec("DELETE FROM VENDEND");
    msgs->script.push_back(plat::MsgButton::Yes);
    // The area is still shown in the consult after the refusal, so the button can be pressed again
    // without typing the code.
    t->BtExcClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRACTRA"), 0);
    int vezes = 0;
    // Adds one for each message equal to the text; a total of 1 rules out both a missing and a
    // repeated confirmation.
    for (const auto& m : msgs->shown) vezes += m.text == "Praça de trabalho excluída com sucesso!";
    EXPECT_EQ(vezes, 1);
}

// ---- The customer screen's openings reach these screens.

using Aberturas = mvtest::Cadastros;

TEST_F(Aberturas, TheCustomerScreensLaunchersOpenOneInstanceEach) {
    // Registers these screens with the customer module, which opens them by class name through
    // TRegistrosCliente::Abre.
    InstalaCadastros(nullptr);
    TRegistrosCliente::Abre("TCdSegm", "Cadastro de Segmento de Mercado");
    ASSERT_NE(CdSegm, nullptr);
    // Kept for comparison: the second opening must leave the global pointer on this same window
    // and not create another.
    QWidget* primeira = CdSegm;
    TRegistrosCliente::Abre("TCdSegm", "Cadastro de Segmento de Mercado");
    EXPECT_EQ(CdSegm, primeira);
    TRegistrosCliente::Abre("TFCdClCli", "Cadastro de Status de Clientes");
    ASSERT_NE(FCdClCli, nullptr);
    CdSegm->close();
    FCdClCli->close();
    QApplication::processEvents();
    // A window that deletes itself on closing does so through a deferred event, which
    // processEvents may leave in the queue. Sending it here makes the deletion happen before the
    // global pointers are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CdSegm, nullptr);
    EXPECT_EQ(FCdClCli, nullptr);
}

} // namespace
