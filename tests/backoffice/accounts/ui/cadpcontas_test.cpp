/*
 * Drives the cash account screen and its dialog for manual postings by calling their click and
 * exit handlers directly, then checks the recorded messages, the stored rows and the state of the
 * widgets. CaixaTela builds the screen over the fixture's connection; tests that need existing
 * accounts insert them before the screen is built. LancAvulso adds ledger accounts and replaces
 * the dialog's Mostra hook, so that what would be a modal step runs as a callback inside the
 * click. One test sends real key events instead, because the input mask and the focus are its
 * subject.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/printfast.h"
#include "backoffice/accounts/contascaixa.h"
#include "backoffice/accounts/ui/cadpcontas.h"
#include "backoffice/accounts/ui/comum.h"
#include "backoffice/accounts/ui/dlgccontablancavulso.h"
#include "backoffice/registration/ui/controles.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// The connection belongs to the base fixture and the screen to the test body, so the screen is
// destroyed while the connection it was given is still alive.
class CaixaTela : public mvtest::Contas {
protected:
    std::unique_ptr<TCadPContas> Tela() {
        auto t = std::make_unique<TCadPContas>(nullptr, con.get());
        // The unique_ptr owns the screen, so deletion on close is turned off; otherwise closing
        // would delete an object the pointer still holds.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        // Lets the work queued by show() run, so that tests start from a screen that is already
        // up.
        QApplication::processEvents();
        return t;
    }
    // The texts are pasted into the statement, so an apostrophe in them would break it. Codes are
    // given without dots, as the table holds them: "0102", not "01.02".
    void Insere(const std::string& conta, const std::string& dc, const std::string& descricao = "CONTA") {
        Exec("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('" + conta + "', '" + descricao + "', '" + dc + "')");
    }
    // Types the code, runs its check as Enter does, then the description and the nature.
    void Inclui(TCadPContas& t, const std::string& codigo, const std::string& descricao, int natureza) {
        t.BtIncClick();
        t.ContaCx->setText(ToQString(codigo));
        t.ContaCxExit2();
        t.Descricao->setText(ToQString(descricao));
        // A negative value leaves the nature as the code check set it, which is how a subaccount
        // is added with the one preset from its superior.
        if (natureza >= 0) t.DC->SetItemIndex(natureza);
        t.BtOkClick();
    }
};

// The table is empty, so the cases fail for different reasons: "010" has three digits, "01.02" has
// an accepted length of four but no "01" above it, and the last has no code at all.
TEST_F(CaixaTela, CodeChecksOnInclusion) {
    auto t = Tela();
    struct Caso {
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"010", "A conta caixa deve ter 2, 4 ou 7 dígitos."},
        {"01.02", "Conta de nível superior não cadastrada."},
        {"", "Conta não pode ficar em branco."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Each case opens and cancels its own inclusion, so that a refused code does not carry
        // over to the next one.
        t->BtIncClick();
        t->ContaCx->setText(ToQString(c.codigo));
        EXPECT_FALSE(t->ContaCxExit2());
        EXPECT_EQ(Ultima(), c.mensagem);
        t->BtCancelarClick();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS"), 0);
}

TEST_F(CaixaTela, SubAccountsKeepTheSuperiorsNature) {
    auto t = Tela();
    // Index 0 of the nature is stored as "D"; the other index used in these tests, 1, stands for
    // "C".
    Inclui(*t, "01", "DESPESAS", 0);
    EXPECT_EQ(Valor("SELECT DC FROM PCONTAS WHERE CONTACX = '01'"), "D");
    // The superior's nature comes preset; choosing the other one is refused and writes nothing.
    t->BtIncClick();
    t->ContaCx->setText("0102");
    EXPECT_TRUE(t->ContaCxExit2());
    EXPECT_EQ(t->DC->ItemIndex(), 0);
    t->Descricao->setText("ALUGUEL");
    t->DC->SetItemIndex(1);
    t->BtOkClick();
    EXPECT_EQ(Ultima(),
              "A conta de nível superior foi cadastrada com a natureza débito, a subconta não pode ser diferente.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS WHERE CONTACX = '0102'"), 0);
    // The refusal ended the inclusion, which is why the next step goes through Inclui and its
    // BtIncClick again.
    EXPECT_EQ(t->Modo(), "");
    // Same nature: stored, and the inclusion goes on with the next code.
    Inclui(*t, "01.02", "ALUGUEL", -1);
    // Three columns read as one text: "D" comes from account 01, since -1 left the nature alone,
    // and "V" and "S" are stored without the test choosing them.
    EXPECT_EQ(Valor("SELECT DC || FIXOVARIAVEL || CONFRELGERALSALDO FROM PCONTAS WHERE CONTACX = '0102'"), "DVS");
    // The screen is still including after a successful Ok, so the next code is typed without
    // another BtIncClick.
    EXPECT_EQ(t->Modo(), "I");
    t->ContaCx->setText("0102");
    // A duplicate is refused as soon as the code is left, before Ok is pressed.
    EXPECT_FALSE(t->ContaCxExit2());
    EXPECT_EQ(Ultima(), "Conta já cadastrada.");
}

// The accounts are laid out so that each refusal has one cause: 01 and 0101 have accounts below
// them, 0102 is used by a supplier and 02 by a movement. Only 0101001 is free to go.
TEST_F(CaixaTela, DeletionRefusalsAndConfirmation) {
    Insere("01", "D");
    Insere("0101", "D");
    Insere("0101001", "D");
    Insere("0102", "D");
    Insere("02", "C");
    Exec("INSERT INTO FORNECE (CODFORNEC, CONTACX) VALUES ('000001', '0102')");
    Exec("INSERT INTO MOVIMEN (CODEMPRESA, CONTACX) VALUES ('01', '02')");
    auto t = Tela();
    struct Caso {
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"01", "Esta conta não pode ser apagada pois existem outras contas vinculadas a ela."},
        {"0101", "Esta conta não pode ser apagada pois existem outras contas vinculadas a ela."},
        {"0102", "Existe um ou mais fornecedores associado(s) a esta conta caixa.\rA exclusão não será permitida."},
        {"02", "Já existem movimentos utilizando esta conta caixa.\rA exclusão não será permitida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        t->BtExcClick();
        t->ContaCx->setText(ToQString(c.codigo));
        // In a deletion, leaving the code is what runs the checks and asks the question; no Ok is
        // pressed here.
        t->ContaCxExit2();
        EXPECT_EQ(Ultima(), c.mensagem);
        t->BtCancelarClick();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS"), 5);
    // A third-level account only asks; its marks for manual postings go with it.
    contascaixa::GravaMarcas(*con, "0101001", {7});
    // The answer is queued first, because the question is raised and answered inside ContaCxExit2.
    msgs->script.push_back(plat::MsgButton::No);
    t->BtExcClick();
    t->ContaCx->setText("0101001");
    t->ContaCxExit2();
    EXPECT_EQ(Ultima(), "Confirma exclusão?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS"), 5);
    EXPECT_EQ(msgs->shown.back().defaultButton, plat::MsgButton::No);
    msgs->script.push_back(plat::MsgButton::Yes);  // "Não" is the default: the clerk answers yes
    // After a "No" the screen is still deleting, so typing the code again is enough to get the
    // question a second time.
    t->ContaCx->setText("0101001");
    t->ContaCxExit2();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS WHERE CONTACX = '0101001'"), 0);
    // The mark for ledger account 7 stored above must not outlive its cash account.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS_CONTACT"), 0);
}

TEST_F(CaixaTela, BrowsingWrapsWithABeepAndSearchFindsTheNearestCode) {
    Insere("01", "D", "UM");
    Insere("0101", "D", "DOIS");
    Insere("02", "C", "TRES");
    auto t = Tela();
    t->BtPesqClick();
    EXPECT_TRUE(t->GridContaCx->isVisible());
    EXPECT_FALSE(t->ContaCx->isVisible());
    // Typed characters add up: "0" and then "2" search for "02" and move the grid's cursor to that
    // account.
    t->GridContaCxKeyPress('0');
    t->GridContaCxKeyPress('2');
    EXPECT_EQ(t->TextoPesquisa(), "02");
    EXPECT_EQ(plat::Trim(t->PContas().FieldByName("CONTACX").AsString()), "02");
    // The double click leaves the grid and loads the current row into the fields as a
    // consultation.
    t->GridContaCxDblClick();
    EXPECT_EQ(FromQString(t->Descricao->text()), "TRES");
    EXPECT_EQ(t->Painel(0), "Consulta");
    EXPECT_TRUE(t->BtExc->isEnabled());
    EXPECT_FALSE(t->BtInc->isEnabled());
    // 02 is the last code, so "next" beeps and goes round to 01; "previous" from 01, the first,
    // beeps again and returns to 02.
    t->BtProximoClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FromQString(t->Descricao->text()), "UM");
    t->BtAnteriorClick();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(FromQString(t->Descricao->text()), "TRES");
    // Alteration from the consultation: description and expense type, the nature stays.
    t->BtAltClick();
    EXPECT_FALSE(t->DC->isEnabled());
    EXPECT_FALSE(t->ContaCx->isEnabled());
    t->Descricao->setText("RECEITAS");
    // Index 1 is stored as "N". With the untouched nature "C", the three columns then read
    // "RECEITAS" + "C" + "N".
    t->ConfRelGeralSaldo->SetItemIndex(1);
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT DESCRICAO || DC || CONFRELGERALSALDO FROM PCONTAS WHERE CONTACX = '02'"), "RECEITASCN");
    EXPECT_EQ(t->Painel(0), "Consulta");
}

TEST_F(CaixaTela, TheReadOnlyProgramAndLevelOne) {
    Insere("01", "D");
    // Set before the screen is built, because the buttons are checked right after it opens. The
    // base SetUp puts "MVC" back for the next test.
    SistemaChamador = contascaixa::kSistemaSomenteConsulta;
    auto t = Tela();
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled());
    SistemaChamador = "MVC";
    GravaNivelAcessoCache("CadPContas", "1");
    // The level is read from the cache, so the same screen is told to work out its buttons again.
    // Level 1 also takes away the listing, while the search stays.
    t->PHabilitaOpcao();
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtLista}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(t->BtPesq->isEnabled());
}

TEST_F(CaixaTela, ListingPutsFirstLevelsInBoldAfterAnEmptyLine) {
    mvtest::PastaImpressao pasta;
    // Maps the port name to a file, so that the bytes sent to the printer can be read back from
    // lpt1.prn.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
         "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'CadPCont', '0', '*DEFAULT*', "
         "66, 0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
    Insere("01", "D", "DESPESAS");
    Insere("0101", "D", "FIXAS");
    Insere("0101001", "D", "ALUGUEL");
    auto t = Tela();
    // These choices are shared by the whole process, so they are cleared before the ones this test
    // needs are set.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("caixa.txt");
    // Answers the print question from code, as nobody is there to choose.
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    t->BtListaClick();
    TFilePage paginas;
    paginas.setNomeArquivo(pasta.Caminho("caixa.txt"));
    ASSERT_TRUE(paginas.abre());
    std::string texto;
    ASSERT_TRUE(paginas.lePagina(1, texto));
    EXPECT_NE(texto.find("Relatorio Conta Caixa"), std::string::npos);
    // The page file holds the text; the port gets the bold codes in front of the codes.
    const auto linhas = plat::SplitString(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll), "\n");
    int achadas = 0;
    // Starts at 1 because each match looks at the line before it.
    for (size_t i = 1; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        // The blank after the last dot keeps deeper levels out: "01.01. " matches the second level
        // but not "01.01.001".
        if (l.rfind("01.. ", 0) == 0 || l.rfind("01.01. ", 0) == 0) {
            EXPECT_EQ(plat::Trim(linhas[i - 1]), "") << l;
            ++achadas;
        }
        if (l.rfind("01.01.001", 0) == 0) {
            EXPECT_NE(plat::Trim(linhas[i - 1]), "") << l;
        }
    }
    // One heading for 01 and one for 0101; the third level is counted in neither and must follow
    // its group without an empty line.
    EXPECT_EQ(achadas, 2) << texto;
    ASSERT_EQ(linhas.size() > 8, true);
    const std::string porta = pasta.Le("lpt1.prn");
    const std::string liga = TPrintFast::Controle(6), desliga = TPrintFast::Controle(7);
    // With an empty code the searches below would pass without any bold in the output.
    ASSERT_FALSE(liga.empty());
    EXPECT_NE(porta.find("\r\n" + liga + "01..                        DESPESAS"), std::string::npos);
    EXPECT_NE(porta.find("\r\n" + liga + "01.01.                      FIXAS"), std::string::npos);
    // The code that ends bold comes at the start of the third-level line, right after the line
    // break, so a heading's bold does not run into it.
    EXPECT_NE(porta.find("\r\n" + desliga + "01.01.001                   ALUGUEL"), std::string::npos);
    EXPECT_NE(porta.find("ALUGUEL                                   D"), std::string::npos);
}

// ---- Accounts for manual cash postings.

class LancAvulso : public CaixaTela {
protected:
    void SetUp() override {
        CaixaTela::SetUp();
        // The numbers share leading digits on purpose: typing 1, 2, 3 passes through several
        // candidates before it settles on 123.
        for (int r : {1, 2, 3, 123, 1234}) {
            Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, CODEMPRESA, DESCRICAO) VALUES (" + std::to_string(r) +
                 ", '" + std::to_string(r) + "', '00', 'CONTA " + std::to_string(r) + "')");
        }
        Insere("01", "D");
        // Makes the button for manual postings visible; the base TearDown switches it off again.
        IntegraContabil = true;
    }
    // Account 01's stored numbers in ascending order, each followed by a blank, such as "2 123 ";
    // an empty text means no rows.
    std::string Marcas() {
        plat::db::Query q(*con);
        q.SetSQL("SELECT CONTAREDU FROM PCONTAS_CONTACT WHERE CONTACXA = '01' ORDER BY CONTAREDU");
        std::string r;
        for (q.Open(); !q.Eof(); q.Next()) r += q.Fields(0).AsString() + " ";
        return r;
    }
    // The first column of every row, one letter per account. TextAt counts rows from 0, while
    // SetRecNo in the tests below counts from 1.
    std::string Grade(TFDlgCContabLancAvulso& d) {
        std::string r;
        for (int i = 0; i < d.Contas().RecordCount(); ++i) r += d.Contas().TextAt(i, 0);
        return r;
    }
};

TEST_F(LancAvulso, UnmarkedAccountsAreStoredAndCancelStoresNothing) {
    auto t = Tela();
    EXPECT_TRUE(t->BtCContLancAvulso->isVisible());
    std::string visto;
    int aberturas = 0;
    std::function<void(TFDlgCContabLancAvulso&)> acao;
    // The hook looks at acao on each opening, so every step below changes what the clerk does
    // without installing the hook again. The grid is read before acao runs and so shows what was
    // stored earlier.
    TFDlgCContabLancAvulso::Mostra() = [&](TFDlgCContabLancAvulso& d) {
        ++aberturas;
        visto = Grade(d);
        if (acao) acao(d);
    };
    t->BtPesqClick();
    // 01 is the only account, so it is the one the double click brings into the screen.
    t->GridContaCxDblClick();
    // Unmark the second and the fourth, then Ok.
    acao = [](TFDlgCContabLancAvulso& d) {
        d.Contas().SetRecNo(2);
        d.GridDadosDblClick();
        d.Contas().SetRecNo(4);
        d.GridDadosDblClick();
        d.btOkClick();
    };
    t->BtCContLancAvulsoClick();
    EXPECT_EQ(visto, "SSSSS");
    // Rows exist for the unmarked accounts, not for the marked ones: with nothing stored the grid
    // reads "SSSSS", and unmarking rows 2 and 4 stores accounts 2 and 123.
    EXPECT_EQ(Marcas(), "2 123 ");
    // Marking them again removes both.
    acao = [](TFDlgCContabLancAvulso& d) {
        d.Contas().SetRecNo(2);
        d.GridDadosDblClick();
        d.Contas().SetRecNo(4);
        d.GridDadosDblClick();
        d.btOkClick();
    };
    t->BtCContLancAvulsoClick();
    EXPECT_EQ(visto, "SNSNS");
    EXPECT_EQ(Marcas(), "");
    // Changes closed with Cancelar store nothing.
    acao = [](TFDlgCContabLancAvulso& d) {
        d.Contas().SetRecNo(1);
        d.GridDadosDblClick();
        d.btCancelaClick();
    };
    t->BtCContLancAvulsoClick();
    EXPECT_EQ(Marcas(), "");
    EXPECT_EQ(aberturas, 3);
    // A code that is not a cash account opens nothing.
    t->ContaCx->setText("09");
    // The count of openings stays at 3, which shows the code is checked before the dialog is
    // shown.
    t->BtCContLancAvulsoClick();
    EXPECT_EQ(Ultima(), "Informe uma Conta Caixa válida!");
    EXPECT_EQ(aberturas, 3);
}

TEST_F(LancAvulso, QuickSearchByTypedDigitsUntilTheTimerClearsIt) {
    auto t = Tela();
    // Building the screen has already created the dialog; the test only borrows it.
    ASSERT_TRUE(FDlgCContabLancAvulso);
    auto& d = *FDlgCContabLancAvulso;
    d.PCarregaContas("01", "01");
    d.GridDadosKeyPress('1');
    d.GridDadosKeyPress('2');
    d.GridDadosKeyPress('3');
    EXPECT_EQ(d.Contas().FieldByName("REDUZIDA").AsInteger(), 123);
    EXPECT_TRUE(d.tmrDigitacao->isActive());
    // Calls the timer's handler instead of waiting for it. Without the clearing, the next "3"
    // would make "1233" rather than a new search for 3.
    d.tmrDigitacaoTimer();
    d.GridDadosKeyPress('3');
    EXPECT_EQ(d.Contas().FieldByName("REDUZIDA").AsInteger(), 3);
    // The digits are now "39", which no account starts with, so the cursor goes to the first row.
    d.GridDadosKeyPress('9');
    EXPECT_EQ(d.Contas().RecNo(), 1);
}

TEST_F(LancAvulso, CancellingAnInclusionRemovesTheMarksStoredForIt) {
    auto t = Tela();
    TFDlgCContabLancAvulso::Mostra() = [](TFDlgCContabLancAvulso& d) {
        d.Contas().SetRecNo(1);
        d.GridDadosDblClick();
        d.btOkClick();
    };
    t->BtIncClick();
    t->ContaCx->setText("02");
    // During an inclusion the dialog opens for a code that is not in PCONTAS yet, unlike the 09
    // refused in consultation. Its Ok stores the mark at once, so cancelling has to remove it.
    t->BtCContLancAvulsoClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS_CONTACT WHERE CONTACXA = '02'"), 1);
    t->BtCancelarClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PCONTAS_CONTACT WHERE CONTACXA = '02'"), 0);
}

TEST_F(LancAvulso, AFailedInsertKeepsTheEarlierMarks) {
    auto t = Tela();
    contascaixa::GravaMarcas(*con, "01", {1});
    // The trigger rejects only account 3, so the write fails after it has begun.
    Exec("CREATE EXCEPTION E_TESTE 'falha forcada'");
    Exec("CREATE TRIGGER T_FALHA FOR PCONTAS_CONTACT BEFORE INSERT AS BEGIN IF (NEW.CONTAREDU = 3) THEN "
         "EXCEPTION E_TESTE; END");
    TFDlgCContabLancAvulso::Mostra() = [](TFDlgCContabLancAvulso& d) {
        // Rows 2 and 3 hold accounts 2 and 3, so r serves as both position and number. Account 1
        // is already unmarked.
        for (int r : {2, 3}) {
            d.Contas().SetRecNo(r);
            d.GridDadosDblClick();
        }
        d.btOkClick();
    };
    t->BtPesqClick();
    t->GridContaCxDblClick();
    t->BtCContLancAvulsoClick();
    // Neither the removal of the old rows nor the insertion of 2 may remain: the whole change is
    // undone, and no transaction is left open.
    EXPECT_EQ(Marcas(), "1 ");
    EXPECT_FALSE(con->InTransaction());
}

} // namespace

namespace {

TEST_F(CaixaTela, EnterChecksTheCodeAndMovesOn) {
    Insere("01", "C", "RECEITAS");
    auto t = Tela();
    // Focus is only reported inside an active window, and the last check depends on it.
    t->activateWindow();
    t->BtIncClick();
    QTest::keyClicks(t->ContaCx, "010");
    QTest::keyClick(t->ContaCx, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "A conta caixa deve ter 2, 4 ou 7 dígitos.");
    // Letters never reach the code.
    QTest::keyClicks(t->ContaCx, "01x02");
    // The mask drops the "x" and shows the four digits in their groups, with underscores for the
    // three not typed.
    EXPECT_EQ(FromQString(t->ContaCx->displayText()), "01.02.___");
    QTest::keyClick(t->ContaCx, Qt::Key_Return);
    // Superior 01 was stored with "C", so that nature is preset at index 1 before the focus moves
    // to the description.
    EXPECT_EQ(t->NaturezaSuperior(), "C");
    EXPECT_EQ(t->DC->ItemIndex(), 1);
    EXPECT_TRUE(t->Descricao->hasFocus());
}

} // namespace

#include "backoffice/accounts/ui/aberturacontas.h"
#include "backoffice/accounts/ui/cadctctb.h"

namespace {

TEST_F(CaixaTela, OpenersKeepOneInstanceEach) {
    QWidget* caixa = AbreTCadPContas();
    ASSERT_NE(caixa, nullptr);
    // A second call must hand back the open screen, the same one the global points to, rather than
    // build another.
    EXPECT_EQ(AbreTCadPContas(), caixa);
    EXPECT_EQ(caixa, CadPContas);
    QWidget* plano = AbreTCadCtCtb();
    EXPECT_EQ(AbreTCadCtCtb(), plano);
    EXPECT_EQ(plano, CadCtCtb);
    caixa->close();
    plano->close();
    // Runs what closing left queued before the globals are read; they must be null again so that a
    // later opening builds a new screen.
    QApplication::processEvents();
    EXPECT_EQ(CadPContas, nullptr);
    EXPECT_EQ(CadCtCtb, nullptr);
}

} // namespace
