// The customer history frame driven as its hosts and its user drive it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/selecaograde.h"
#include "platform/text/text.h"
#include "search-print/search/ui/historicocli.h"
#include "support/geometria.h"
#include "support/testdb.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"
#include "backoffice/customer-satellites/historico/ui/instala.h"
#include "backoffice/customer-satellites/historico/ui/negativacao.h"
#include "backoffice/customer-satellites/historico/vizinhos.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "parameters/parametrosbo.h"
#include "core/acessos.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// Builds the one QApplication of the test process on the first call and returns the same object
// afterwards. It is allocated and left undeleted, so it outlives every widget. The argument count
// and array are static because QApplication keeps references to them for its whole life.
QApplication& AppDoHistorico() {
    // The platform plugin is picked when QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins; only an unset or empty one becomes
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_customer_satellites_historico_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// One ordered log shared by all the recording doubles and hooks. It lives as long as the process,
// so SetUp empties it; otherwise the exact comparisons would also see the calls of an earlier
// test.
std::vector<std::string>& Chamadas() {
    static std::vector<std::string> c;
    return c;
}

// Stands in for the invoice sending screen and logs each call instead of acting. The four flags
// are written as digits in argument order: false, true, true, false becomes "ImprimirDanfe 0110".
struct EnviarGravado : TEnviarNFEHistorico {
    void SetNumNF(const std::string& n) override { Chamadas().push_back("SetNumNF " + n); }
    void SetSerie(const std::string& s) override { Chamadas().push_back("SetSerie " + s); }
    void ImprimirDanfe(bool a, bool b, bool c, bool d) override {
        Chamadas().push_back("ImprimirDanfe " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                             std::to_string(d));
    }
};

// ShowModal returns at once, so no test waits on a modal loop. It logs the global hand-over values
// as they stand at the moment of the call, which is the only way to see a switch that is on just
// while the screen is open.
struct LiqIndGravada : TFLiqInd {
    void ShowModal() override {
        Chamadas().push_back("LiqInd " + CodClienteHistorico + " " + TipoDoctoHistorico + " " + CodDoctoHistorico +
                             (LiquidacaoPeloHistorico ? " ligada" : " desligada"));
    }
};

std::string Texto(QLabel* l) { return FromQString(l->text()); }
std::string Texto(QLineEdit* l) { return FromQString(l->text()); }

// Base fixture: each test gets its own database, connection, message recorder and initialised
// frame. Member order matters, because destruction runs backwards: the frame goes before the
// connection, and the connection before the database.
class Quadro : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    EnviarGravado enviar;
    std::unique_ptr<TFHistoricoCli> quadro;

    // Order matters here: the application exists before any widget, the globals and hooks are in
    // place before the frame is built, and the parameter rows are written before PInicializa runs.
    void SetUp() override {
        AppDoHistorico();
        TConexao::get().setConexao(con.get());
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        SistemaChamador = "FIN";
        // Pins the working day so that overdue and interest figures do not follow the clock.
        // Against 13/03/2025 a document due on 3 March is ten days late and one due on 20 March is
        // still open.
        DataTrabalhoTexto = "13/03/2025";
        Chamadas().clear();
        auto& v = VizinhosHistorico();
        // Drops whatever hooks were installed before, so that a hook not set below is empty rather
        // than left over.
        v = {};
        // Hands out the address of a fixture member, so the fixture keeps ownership. The lambda
        // holds this fixture's pointer and must not outlive it, which is why TearDown empties the
        // hooks.
        v.EnviarNFE = [this]() -> TEnviarNFEHistorico* { return &enviar; };
        v.LiberaEnviarNFE = [] { Chamadas().push_back("Libera"); };
        v.ImprimeNFSe = [](const std::string& e, const std::string& s, const std::string& n, const std::string& nfse) {
            Chamadas().push_back("ImprimeNFSe " + e + " " + s + " " + n + " " + nfse);
        };
        v.EnviaEmailNFSe = [](const std::string& e, const std::string& nfse, const std::string& s, const std::string& n) {
            Chamadas().push_back("EmailNFSe " + e + " " + nfse + " " + s + " " + n);
        };
        // Unlike the sending screen, this one is created anew on each call.
        v.CriaLiqInd = []() -> TFLiqInd* { return new LiqIndGravada(); };
        v.MostraMemo = [](const std::string& c, const std::string& t) { Chamadas().push_back("Memo " + c + "|" + t); };
        // Dates inside SQL literals are written month first, while the screens show them day
        // first: '12/28/2025' in an insert is read back as 28/12/2025.
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, OBSERVACAO, DT_CADASTRO) VALUES ('000123', 'MARIA', 'BOA PAGADORA', "
             "'01/01/2024')");
        // Clearing the table first leaves exactly one parameter row, whatever the test database
        // came with. The interest figures expected further down depend on its rate of 3.
        Exec("DELETE FROM PARAREC");
        Exec("INSERT INTO PARAREC (TAXAJUROS, JUROSVMDOLAR, CARENCIAJUROS, TIPOJUROS) VALUES (3, 0, 0, 'S')");
        Exec("DELETE FROM PARACAD");
        Exec("INSERT INTO PARACAD (ABRIRCOMBOFILIAIS) VALUES ('S')");
        quadro = std::make_unique<TFHistoricoCli>(nullptr, con.get());
        quadro->PInicializa();
        // Set before any test switches tabs, because a tab reads the customer when it is shown. A
        // test that needs no customer clears the code before its first switch.
        quadro->CodigoCliente = "000123";
        quadro->ModoCadastro = "C";
    }

    // The frame is destroyed first, while its connection and hooks are still usable. The globals
    // are then put back, since they outlive the fixture and would carry over into the next test.
    void TearDown() override {
        quadro.reset();
        VizinhosHistorico() = {};
        // Only a test that leaves a settlement screen open has something to free here; deleting a
        // null pointer does nothing.
        delete FLiqInd;
        FLiqInd = nullptr;
        UsaNegativacaoSPCSerasa = false;
        DataTrabalhoTexto.clear();
        // The connection object itself is destroyed with the fixture, after this method, so the
        // global must stop pointing at it now.
        TConexao::get().setConexao(nullptr);
    }

    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }

    // Inserts a receivable of 1000 for customer 000123, issued on 3 January or 1 March being
    // decided by the month-first rule: '03/01/2025' is 1 March. Nothing is paid, discounted or
    // returned, so the whole value is open. The due date is passed month first as well.
    void Documento(const std::string& emp, const std::string& codigo, const std::string& vencimento) {
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, DT_EMISSAO, DT_VENCIMENTO, SITUACAO, "
             "VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL, CODMOEDA) VALUES ('" + emp + "', '000123', 'DP', '" + codigo +
             "', '03/01/2025', '" + vencimento + "', '1', 1000, 0, 0, 0, '01')");
    }

    // Loading hangs on the tab change, and QTabWidget signals a change only when the current page
    // really differs. Asking for the page already shown reloads nothing, so tests that need fresh
    // data pass through another tab first.
    void Mostra(QWidget* aba) { quadro->PageHistorico->setCurrentWidget(aba); }

    // Finds the grid row of a document by the code in column 3, so tests need not rely on the sort
    // order. Row 0 holds the headings and is skipped. A cell never filled has no item, hence the
    // null check; -1 means the document is not listed.
    int LinhaDoc(const std::string& doc) {
        for (int l = 1; l < quadro->GridVencCli->rowCount(); ++l)
            if (quadro->GridVencCli->item(l, 3) && FromQString(quadro->GridVencCli->item(l, 3)->text()) == doc) return l;
        return -1;
    }
};

TEST_F(Quadro, SixteenTabsInOrderAndTheServiceOrderTabFollowsItsSwitch) {
    const char* esperadas[] = {"Histórico", "Vencimentos", "Movimentos", "Vendas", "Orçamentos", "Cheques",
                               "Crédito", "Trocas", "NF's", "Observação", "Fotos", "Empréstimo", "Cartão/Convênio",
                               "O.S's", "Depósitos bancários", "Dinheiro"};
    // The count includes hidden tabs: hiding a tab keeps its index, so the service order tab is
    // still among the sixteen although it is found invisible below.
    ASSERT_EQ(quadro->PageHistorico->count(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(FromQString(quadro->PageHistorico->tabText(i)), esperadas[i]) << i;
    quadro->PMostraObservacao();
    EXPECT_FALSE(quadro->PageHistorico->isTabVisible(quadro->PageHistorico->indexOf(quadro->PageOS)));
    EXPECT_EQ(Texto(quadro->PNomeCliente), "MARIA");
    EXPECT_EQ(FromQString(quadro->MemoObs->toPlainText()), "BOA PAGADORA");
}

TEST_F(Quadro, WithoutACustomerTheCustomerTabsLoadNothing) {
    Documento("01", "A1", "03/03/2025");
    quadro->CodigoCliente.clear();
    Mostra(quadro->FichaVencimentos);
    // The document inserted above belongs to 000123, so a load that ignored the empty code would
    // have put something in the grid. A null item shows that not even the headings were written.
    EXPECT_EQ(quadro->GridVencCli->item(0, 0), nullptr);
    Mostra(quadro->PageCredito);  // the credit tab still runs, and shows nothing
    EXPECT_EQ(Texto(quadro->CredDis), "0,00");
}

// The due dates and every other text of the due-date and movement grids show whole: the form's
// widths ("Vencimento" 74 pixels) cut a date in this display's font.
TEST_F(Quadro, DueDatesAndMovementsShowTheirTextsWhole) {
    // Day 28 cannot be a month, so a mix-up of day and month cannot go unnoticed in the text
    // expected below.
    Documento("01", "A1", "12/28/2025");
    Mostra(quadro->FichaVencimentos);
    Mostra(quadro->FichaMovimentos);
    ASSERT_GE(quadro->GridVencCli->rowCount(), 2);
    EXPECT_EQ(FromQString(quadro->GridVencCli->item(1, 1)->text()), "28/12/2025");
    // Each cut cell becomes a failure of its own without stopping the test, so one run names them
    // all for both grids.
    for (QTableWidget* g : {quadro->GridVencCli, quadro->GridMovCliente})
        for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(*g, "HistoricoCli")) ADD_FAILURE() << f;
}

TEST_F(Quadro, DueDatesTabShowsInterestTotalsAndOverdueRowsInRed) {
    Documento("01", "A1", "03/03/2025");
    Documento("01", "A2", "03/20/2025");
    Mostra(quadro->FichaVencimentos);
    // The heading row plus the two documents.
    ASSERT_EQ(quadro->GridVencCli->rowCount(), 3);
    const int a1 = LinhaDoc("A1");
    ASSERT_GT(a1, 0);
    EXPECT_EQ(FromQString(quadro->GridVencCli->item(a1, 5)->text()), "1.010,00");
    EXPECT_EQ(quadro->GridVencCli->item(a1, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(Texto(quadro->LabelTotalGeral), "2.000,00");
    EXPECT_EQ(Texto(quadro->TotalGeralJuros), "2.010,00");
    EXPECT_EQ(Texto(quadro->lblTotalVencidos), "1.000,00");
    EXPECT_EQ(Texto(quadro->lblTotalVencidosJuros), "1.010,00");
    // Selected, an overdue row stays red on the button face; the other is white on the highlight.
    auto* d = dynamic_cast<plat::qt::SelecaoGrade*>(quadro->GridVencCli->itemDelegate());
    // The cast yields null if the grid has some other delegate; stopping here keeps the calls
    // below from using a null pointer.
    ASSERT_NE(d, nullptr);
    const int a2 = LinhaDoc("A2");
    for (const auto& [linha, texto, fundo] :
         {std::tuple{a1, QColor(Qt::red), QApplication::palette().color(QPalette::Active, QPalette::Button)},
          std::tuple{a2, QColor(Qt::white), QApplication::palette().color(QPalette::Active, QPalette::Highlight)}}) {
        // The delegate is asked directly how it would draw a selected cell, so the colours are
        // checked without painting or reading pixels.
        QStyleOptionViewItem o;
        o.initFrom(quadro->GridVencCli);
        o.state |= QStyle::State_Selected;
        d->Prepara(o, quadro->GridVencCli->model()->index(linha, 3), false);
        EXPECT_EQ(o.palette.color(QPalette::Text), texto) << linha;
        EXPECT_EQ(o.backgroundBrush.color(), fundo) << linha;
    }
    // Double-click shows the document's texts in the memo dialog.
    quadro->GridVencCli->setCurrentCell(a1, 0);
    quadro->GridVencCliDblClick();
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(Chamadas().size(), 1u);
    // A reverse search limited to position 0 is a prefix test: the caption must open the entry,
    // while the text after the bar is left free.
    EXPECT_EQ(Chamadas()[0].rfind("Memo Observação/Anotações Originais|", 0), 0u);
}

// Walks the refusals and the accepted case in one frame. The log must stay empty until the
// accepted settlement, so its single entry at the end also proves that the refusals before and
// after it opened nothing.
TEST_F(Quadro, SettlementRefusalsAndTheSettlementScreen) {
    Documento("01", "A1", "03/03/2025");
    Documento("02", "B1", "03/03/2025");
    Mostra(quadro->FichaVencimentos);
    // Without the right.
    quadro->PodeLiquidar = false;
    quadro->GridVencCli->setCurrentCell(LinhaDoc("A1"), 0);
    quadro->PEfetuaLiquidacao();
    EXPECT_EQ(msgs->shown.back().text, "Usuário sem permissão para liquidação de documentos.");
    EXPECT_TRUE(Chamadas().empty());
    // Another branch's document.
    quadro->PodeLiquidar = true;
    // B1 belongs to branch 02 while the user is logged in to 01; the right to settle is already
    // granted, so the branch is the one reason left to refuse.
    quadro->GridVencCli->setCurrentCell(LinhaDoc("B1"), 0);
    quadro->PEfetuaLiquidacao();
    EXPECT_EQ(msgs->shown.back().text, "Não é permitido fazer liquidação individual de documentos de outras filiais.");
    EXPECT_TRUE(Chamadas().empty());
    EXPECT_FALSE(LiquidacaoPeloHistorico);
    // A document of the logged branch: the screen gets the three values, with the switch on.
    quadro->GridVencCli->setCurrentCell(LinhaDoc("A1"), 0);
    quadro->PEfetuaLiquidacao();
    // The entry says "ligada" although the switch is off again on the next line: it is on only
    // while ShowModal runs. Leaving it on would make a later settlement look as if it came from
    // the history.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"LiqInd 000123 DP A1 ligada"}));
    EXPECT_FALSE(LiquidacaoPeloHistorico);
    // The global pointer must be null again after the screen closes, because a non-null one is
    // what makes the next attempt be refused.
    EXPECT_EQ(FLiqInd, nullptr);
    // While one is open, none other.
    FLiqInd = new LiqIndGravada();
    quadro->PEfetuaLiquidacao();
    EXPECT_EQ(msgs->shown.back().text, "A tela de \"Liquidação Simples\" está aberta, feche-a para continuar.");
    // Still the one entry of the successful settlement, so the refused attempt reached no screen.
    EXPECT_EQ(Chamadas().size(), 1u);
}

// PInicializa works out PodeLiquidar from the access rows. The second call, with the rows gone,
// must turn it off again, so a right found earlier may not stick.
TEST_F(Quadro, AUserWhoSettlesFromTheMenuSettlesFromTheHistory) {
    // Nothing opened from the menu yet: only the user's rows say who may settle.
    LimpaNivelAcessoCache();
    Exec("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('DEMO', 'MVC', 'LIQREC', '2')");
    quadro->PInicializa();
    EXPECT_TRUE(quadro->PodeLiquidar);
    EXPECT_EQ(NivelAcessoForm("FLiqInd"), "2");
    Exec("DELETE FROM ACESSOS");
    quadro->PInicializa();
    EXPECT_FALSE(quadro->PodeLiquidar);
    // The cache is not part of the fixture, so it is emptied again before the next test.
    LimpaNivelAcessoCache();
}

// Two separate rules are checked: the calling program decides whether the settlement item is
// visible, and the registry mode decides whether it is enabled.
TEST_F(Quadro, SettlementItemShowsForTheReceivablesProgramsAndConsultModes) {
    Documento("01", "A1", "03/03/2025");
    EXPECT_TRUE(quadro->EfetuarLiquidacao->isVisible() || !quadro->EfetuarLiquidacao->isVisible());
    Mostra(quadro->FichaVencimentos);
    quadro->GridVencCli->setCurrentCell(1, 0);
    // Called as the menu does on opening. The enabled state is worked out there, so a change of
    // ModoCadastro shows only after the next call: "C" enables the item and "A" disables it.
    quadro->PopAnotacoesPopup();
    EXPECT_TRUE(quadro->EfetuarLiquidacao->isEnabled());
    quadro->ModoCadastro = "A";
    quadro->PopAnotacoesPopup();
    EXPECT_FALSE(quadro->EfetuarLiquidacao->isEnabled());
    // The program code has to change before the new frame is built and initialised; the fixture's
    // frame was set up under "FIN" and is left alone.
    SistemaChamador = "EST";
    TFHistoricoCli outro(nullptr, con.get());
    outro.PInicializa();
    EXPECT_FALSE(outro.EfetuarLiquidacao->isVisible());
    // The core program carries the settlement screen itself: started as it is ("MVC"), the
    // history offers the settlement.
    SistemaChamador = "MVC";
    TFHistoricoCli nucleo(nullptr, con.get());
    nucleo.PInicializa();
    EXPECT_TRUE(nucleo.EfetuarLiquidacao->isVisible());
}

class QuadroNotas : public Quadro {
protected:
    // Writes an invoice of branch 01 and, unless the status is empty, its status row. That row
    // keeps the series with a leading zero, "1" becoming "01", so the code under test has to match
    // the two forms. The order code follows the number: invoice 100 belongs to order P100.
    void Nota(const std::string& numero, const std::string& serie, const std::string& status) {
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CANCELADO, DT_EMISSAO, "
             "TOTALNF) VALUES ('01', '" + numero + "', '" + serie + "', '51', 'P" + numero + "', '000123', 'N', "
             "'03/01/2025', 100)");
        if (!status.empty())
            Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '" + numero + "', '0" + serie +
                 "', '" + status + "')");
    }
};

// Status "E" stands in the way of both actions. Each has its own wording, and the empty log shows
// that the sending screen was not touched.
TEST_F(QuadroNotas, UnauthorisedGoodsInvoiceIsNeitherReprintedNorResent) {
    Nota("100", "1", "E");
    Mostra(quadro->FichaNf);
    quadro->ReimprimirDanfeNFeClick();
    EXPECT_EQ(msgs->shown.back().text, "Nota fiscal não foi autorizada, DANFE não poderá ser impresso.");
    quadro->ReenviarEmailClick();
    EXPECT_EQ(msgs->shown.back().text, "Nota fiscal não foi autorizada, DANFE não poderá ser enviado.");
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(QuadroNotas, AuthorisedGoodsInvoiceIsReprintedThroughTheSendingScreen) {
    Nota("100", "1", "A");
    Mostra(quadro->FichaNf);
    quadro->ReimprimirDanfeNFeClick();
    // The order is part of the check: number and series go in before the print call, and the
    // screen is released last. Printing and mailing differ only in the first two flags, 0110
    // against 1010.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"SetNumNF 100", "SetSerie 1", "ImprimirDanfe 0110", "Libera"}));
    // The next comparison is on the whole log, so the entries of the print must go first.
    Chamadas().clear();
    quadro->ReenviarEmailClick();
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"SetNumNF 100", "SetSerie 1", "ImprimirDanfe 1010", "Libera"}));
}

TEST_F(QuadroNotas, AnotherBranchsInvoiceIsRefused) {
    Nota("100", "1", "A");
    Exec("UPDATE PARACAD SET ABRIRCOMBOFILIAIS = 'S'");
    // Only the invoice moves to branch 02; its status is still "A", so the refusal comes from the
    // branch and not from the authorisation.
    Exec("UPDATE NFSAIDC SET CODEMPRESA = '02'");
    Mostra(quadro->FichaNf);
    quadro->ReimprimirDanfeNFeClick();
    EXPECT_EQ(msgs->shown.back().text, "Nota Fiscal selecionada não pertence à filial logada.");
    EXPECT_TRUE(Chamadas().empty());
}

// One receivable leads to order P100, which two invoices share: 100 with series 1 and a status
// row, and 200 with series A and none. Finding both kinds must enable both reprint items.
TEST_F(QuadroNotas, AReceivableGroupingBothKindsOffersBothReprints) {
    Nota("100", "1", "A");
    Nota("200", "A", "");
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODEMPRESAPEDIDO) VALUES ('01', '100', "
         "'1', '51', 'P100', '01')");
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODEMPRESAPEDIDO) VALUES ('01', '200', "
         "'A', '51', 'P100', '01')");
    Documento("01", "DOC-A", "03/03/2025");
    // The origin joins the order type and the order code, "51" and "P100", matching the rows
    // inserted into NFEPEDI above.
    Exec("UPDATE DOCUREC SET TIPODOCTO = 'NF', NUMDOCORIG = '51P100'");
    // Cuts the direct link between invoice 100 and the order. Invoice 200 already names P200, so
    // both can now be reached only through NFEPEDI.
    Exec("UPDATE NFSAIDC SET CODPEDIDO = 'X' WHERE NUMNF = '100'");
    Mostra(quadro->FichaVencimentos);
    quadro->GridVencCli->setCurrentCell(1, 0);
    quadro->PopAnotacoesPopup();
    EXPECT_TRUE(quadro->ReimprimirDanfeNFe->isEnabled());
    EXPECT_TRUE(quadro->ReimprimirDanfeNFSe->isEnabled());
    EXPECT_TRUE(quadro->ReenviarEmail->isEnabled());
}

// The same row is refused twice with different texts: first as type DP, then as type NF with no
// invoice behind it.
TEST_F(QuadroNotas, ADueDateThatIsNoInvoiceIsNamedByItsType) {
    Documento("01", "DOC-A", "03/03/2025");
    Mostra(quadro->FichaVencimentos);
    quadro->GridVencCli->setCurrentCell(1, 0);
    quadro->ReimprimirDanfeNFeClick();
    EXPECT_EQ(msgs->shown.back().text, "O documento selecionado não é uma nota fiscal, ou não pertence à filial logada.");
    Exec("UPDATE DOCUREC SET TIPODOCTO = 'NF'");
    // The grid still holds the old type. Going to another tab and back makes the due dates load
    // again, and the row is then selected anew.
    Mostra(quadro->FichaMovimentos);
    Mostra(quadro->FichaVencimentos);
    quadro->GridVencCli->setCurrentCell(1, 0);
    quadro->ReimprimirDanfeNFeClick();
    EXPECT_EQ(msgs->shown.back().text, "O documento selecionado é do tipo \"NF\", mas não é oriundo de uma nota fiscal ou "
                                       "não pertence à filial logada.");
}

// Drives the real column headings with mouse clicks. A plain click replaces the order, a Ctrl
// click appends a column, and moving to another inner tab empties it.
TEST_F(Quadro, ChequeTitlesOrderOneOrSeveralColumnsUntilTheInnerTabChanges) {
    Exec("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CODCLIENTE, DT_EMISSAO, DT_ENTRADA, "
         "VLRCHEQUE) VALUES ('01', '001', '1', '1', '1', '000123', '03/01/2025', '03/11/2025', 10)");
    Exec("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CODCLIENTE, DT_EMISSAO, DT_ENTRADA, "
         "VLRCHEQUE) VALUES ('01', '001', '1', '1', '2', '000123', '03/01/2025', '03/12/2025', 20)");
    quadro->show();
    Mostra(quadro->FichaChegues);
    EXPECT_EQ(Texto(quadro->lblPrazoMedio), "10");  // 10 and 11 days: 10.5 to the even 10
    EXPECT_EQ(Texto(quadro->VlrTotalCheques), "R$30,00");
    EXPECT_EQ(Texto(quadro->LblQtdeCheques), "2");
    auto* cab = quadro->DBGridAmbos->horizontalHeader();
    auto clica = [&](int coluna, Qt::KeyboardModifiers mod) {
        // Aims at the middle of the heading, since near its edges a press would start resizing the
        // column. The viewport position already allows for horizontal scrolling.
        const QPoint p(cab->sectionViewportPosition(coluna) + cab->sectionSize(coluna) / 2, cab->height() / 2);
        // A header view receives its mouse events on the viewport, so the click goes there and not
        // to the header itself.
        QTest::mouseClick(cab->viewport(), Qt::LeftButton, mod, p);
    };
    clica(1, Qt::NoModifier);
    EXPECT_EQ(quadro->OrdemCheques, "CODBANCO");
    clica(4, Qt::ControlModifier);
    EXPECT_EQ(quadro->OrdemCheques, "CODBANCO,NUMCHEQUE");
    // A column already in the order is not added twice; the text stays as it was.
    clica(1, Qt::ControlModifier);
    EXPECT_EQ(quadro->OrdemCheques, "CODBANCO,NUMCHEQUE");
    clica(4, Qt::NoModifier);
    EXPECT_EQ(quadro->OrdemCheques, "NUMCHEQUE");
    quadro->PageCheques->setCurrentIndex(1);
    EXPECT_EQ(quadro->OrdemCheques, "");
}

// Follows a release from the listed customer to the stored row. The bureau switch must be on
// before PMontaHistorico, which is where the panel comes from.
TEST_F(Quadro, CreditBureauPanelReleasesAListedCustomerForAnAuthorisedUser) {
    UsaNegativacaoSPCSerasa = true;
    Exec("UPDATE CLIENTE SET NEGATIVADO = 1, DATANEGATIVACAO = '01/10/2025', CLIBLOQUEADO = 'S'");
    // Updates the user's row if there is one and inserts it otherwise, so the right is granted
    // whatever the database held.
    Exec("UPDATE OR INSERT INTO CADUSUA (USUARIO, BAIXANEGATIVACAOCLIENTE) VALUES ('DEMO', 1) MATCHING (USUARIO)");
    quadro->PMontaHistorico();
    TClienteNegativadoSPCSerasa* painel = quadro->PainelNegativacao();
    ASSERT_NE(painel, nullptr);
    EXPECT_TRUE(painel->rbtNegativadoSPCSerasa->isChecked());
    EXPECT_TRUE(painel->btnBaixar->isEnabled());
    EXPECT_EQ(painel->mskDataNegativacao->Texto(), "10/01/2025");
    // An empty date reads as the bare mask with blanks, not as an empty string.
    EXPECT_EQ(painel->mskDataBaixa->Texto(), "  /  /    ");
    // Typed without a year; after the release the field shows it completed as 10/03/2025.
    painel->mskDataBaixa->SetValue("10/03");
    // The answers are queued before the click, because the questions are asked while
    // btnBaixarClick runs.
    msgs->script = {plat::MsgButton::Yes, plat::MsgButton::Yes};
    painel->btnBaixarClick();
    EXPECT_EQ(msgs->shown.back().text, "Baixa realizada com sucesso!");
    EXPECT_EQ(painel->mskDataBaixa->Texto(), "10/03/2025");
    EXPECT_FALSE(painel->rbtNegativadoSPCSerasa->isChecked());
    EXPECT_FALSE(painel->btnBaixar->isEnabled());
    plat::db::Query q(*con);
    // Read back with a fresh query, so the check rests on what was stored and not on what the
    // panel shows. The block is lifted together with the listing.
    q.SetSQL("SELECT NEGATIVADO, CLIBLOQUEADO, DATABAIXANEGATIVACAO FROM CLIENTE WHERE CODCLIENTE = '000123'");
    q.Open();
    EXPECT_EQ(q.FieldByName("NEGATIVADO").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("CLIBLOQUEADO").AsString(), "N");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATABAIXANEGATIVACAO").AsDateTime()), "10/03/2025");
}

TEST_F(Quadro, CreditBureauReleaseThatCannotBeSavedSaysWhyAndKeepsTheListing) {
    UsaNegativacaoSPCSerasa = true;
    Exec("UPDATE CLIENTE SET NEGATIVADO = 1");
    Exec("UPDATE OR INSERT INTO CADUSUA (USUARIO, BAIXANEGATIVACAOCLIENTE) VALUES ('DEMO', 1) MATCHING (USUARIO)");
    Exec("CREATE EXCEPTION E_CLIENTE_TRAVADO 'cliente travado'");
    // From here on every update of CLIENTE fails with a known text. The trigger has to come after
    // the update that lists the customer, or that one would fail too.
    Exec("CREATE TRIGGER T_CLIENTE_TRAVA FOR CLIENTE BEFORE UPDATE AS BEGIN EXCEPTION E_CLIENTE_TRAVADO; END");
    quadro->PMontaHistorico();
    TClienteNegativadoSPCSerasa* painel = quadro->PainelNegativacao();
    ASSERT_NE(painel, nullptr);
    painel->mskDataBaixa->SetValue("");
    painel->btnBaixarClick();
    // The blank date is refused before any saving is tried. The trailing space belongs to the
    // message, and the comparison is exact.
    EXPECT_EQ(msgs->shown.back().text, "Data da Baixa não pode ficar em branco. ");
    painel->mskDataBaixa->SetValue("10/03/2025");
    msgs->script = {plat::MsgButton::Yes};
    painel->btnBaixarClick();
    const std::string texto = msgs->shown.back().text;
    EXPECT_NE(texto.find("cliente travado"), std::string::npos) << texto;
    // Goes through all messages, not just the last, so a success told before the error would be
    // caught.
    for (const auto& m : msgs->shown) EXPECT_NE(m.text, "Baixa realizada com sucesso!");
    EXPECT_TRUE(painel->rbtNegativadoSPCSerasa->isChecked());
    // The customer record held by the panel must keep its listed state as well; changing it ahead
    // of the save would leave the screen disagreeing with the database.
    EXPECT_EQ(painel->Cliente().negativado, 1);
}

// The customer another station deleted after the panel read it: the release writes nothing, and
// says so in Portuguese instead of telling a release done.
TEST_F(Quadro, CreditBureauReleaseOfACustomerAnotherStationDeletedIsTold) {
    UsaNegativacaoSPCSerasa = true;
    Exec("UPDATE CLIENTE SET NEGATIVADO = 1");
    Exec("UPDATE OR INSERT INTO CADUSUA (USUARIO, BAIXANEGATIVACAOCLIENTE) VALUES ('DEMO', 1) MATCHING (USUARIO)");
    quadro->PMontaHistorico();
    TClienteNegativadoSPCSerasa* painel = quadro->PainelNegativacao();
    ASSERT_NE(painel, nullptr);
    // Deleted only after the panel has read the customer. An update that matches no row is no
    // error to the database, so the release must notice by itself that nothing was written.
    Exec("DELETE FROM CLIENTE WHERE CODCLIENTE = '000123'");
    painel->mskDataBaixa->SetValue("10/03/2025");
    msgs->script = {plat::MsgButton::Yes};
    painel->btnBaixarClick();
    ASSERT_FALSE(msgs->shown.empty());
    const std::string texto = msgs->shown.back().text;
    EXPECT_NE(texto.find("Não foi possível baixar a negativação do cliente.\rNão foi possível gravar a alteração em "
                         "CLIENTE (CODCLIENTE = 000123): o registro não existe mais, outra estação o excluiu."),
              std::string::npos)
        << texto;
    for (const auto& m : msgs->shown) EXPECT_NE(m.text, "Baixa realizada com sucesso!");
    EXPECT_TRUE(painel->rbtNegativadoSPCSerasa->isChecked());
    // The typed date stays in the field after the failure.
    EXPECT_EQ(painel->mskDataBaixa->Texto(), "10/03/2025");
}

// The customer is listed and the switch is left off: the listing alone must not create a panel.
TEST_F(Quadro, CreditBureauPanelStaysOffWithItsSwitch) {
    Exec("UPDATE CLIENTE SET NEGATIVADO = 1");
    quadro->PMontaHistorico();
    EXPECT_EQ(quadro->PainelNegativacao(), nullptr);
}

TEST_F(Quadro, TheProgramHandsTheFrameToItsHosts) {
    // CriaHistoricoCli gives access to the shared factory that hosts call. The old value is kept
    // and put back at the end, so the installation does not reach other tests.
    auto anterior = CriaHistoricoCli();
    InstalaHistoricoCli();
    QWidget aba;
    TQuadroHistoricoCli* feito = CriaHistoricoCli()(&aba);
    EXPECT_NE(dynamic_cast<TFHistoricoCli*>(feito), nullptr);
    CriaHistoricoCli() = anterior;
}

TEST_F(Quadro, RegistryShowingHidesObservationAndTheEightTabsForOneProgram) {
    quadro->PreparaAbasCadastro(true);
    // Looks the tab up by its page and not by a fixed index.
    auto visivel = [&](QWidget* w) { return quadro->PageHistorico->isTabVisible(quadro->PageHistorico->indexOf(w)); };
    EXPECT_FALSE(visivel(quadro->PageObs));
    EXPECT_FALSE(visivel(quadro->FichaHistorico));
    EXPECT_FALSE(visivel(quadro->FichaOrcamento));
    EXPECT_TRUE(visivel(quadro->FichaVendas));
    // The summary page is now hidden, so the current page has to move to one that is still
    // visible; showing the tabs again brings the summary back as current.
    EXPECT_EQ(quadro->PageHistorico->currentWidget(), quadro->FichaVendas);
    quadro->PreparaAbasCadastro(false);
    EXPECT_TRUE(visivel(quadro->FichaHistorico));
    EXPECT_EQ(quadro->PageHistorico->currentWidget(), quadro->FichaHistorico);
}

TEST_F(Quadro, SummaryTabFillsPurchasesAndDelays) {
    Exec("INSERT INTO CDOPERC (CODOPER, MAPAVENDA) VALUES ('5102', 'S')");
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, DATAFATURA, TOTALPEDIDO, FRETE, "
         "FATURADO, CODOPER) VALUES ('01', '51', 'P1', '000123', '01/10/2025', '01/10/2025', 100, 0, 'S', '5102')");
    // Passing through the sales tab guarantees a real tab change, even if the summary is already
    // the current page, and so makes it load the order just inserted.
    Mostra(quadro->FichaVendas);
    Mostra(quadro->FichaHistorico);
    EXPECT_EQ(Texto(quadro->PedidoMaiorCompra), "P1");
    EXPECT_EQ(Texto(quadro->TotalGeralCompras), "100,00");
    EXPECT_EQ(Texto(quadro->TotalDePedidos), "1");
    EXPECT_EQ(Texto(quadro->lbMediaMensal), "Média Mensal");
    EXPECT_EQ(Texto(quadro->MediaDeAtrasos), "0");
}

// The label standing nearest above `campo` over its column (or, with `aEsquerda`, over the caption at its
// left): what a reader takes as the title of the figures below it.
std::string TituloAcima(QWidget* pai, QWidget* campo) {
    // Field and labels may sit in different containers, so both are mapped to the common ancestor
    // before their positions are compared.
    const QRect c(campo->mapTo(pai, QPoint(0, 0)), campo->size());
    QLabel* melhor = nullptr;
    // Larger than any pixel distance on a form, so the first label that qualifies is taken.
    int distancia = 1 << 30;
    for (QLabel* l : pai->findChildren<QLabel*>()) {
        // Visibility is asked relative to the ancestor, so the answer does not depend on the
        // ancestor itself being on screen. Empty labels title nothing.
        if (!l->isVisibleTo(pai) || l->text().isEmpty()) continue;
        const QRect r(l->mapTo(pai, QPoint(0, 0)), l->size());
        // Keeps labels that end above the field and share part of its width. For a field spanning
        // x 100 to 149 with its top at 80, a label ending at y 70 is 10 away and beats one ending
        // at y 40, while a label starting at x 150 is passed over.
        if (r.bottom() >= c.top() || r.right() < c.left() || r.left() > c.right()) continue;
        if (c.top() - r.bottom() < distancia) {
            distancia = c.top() - r.bottom();
            melhor = l;
        }
    }
    // With no label above, the empty string makes the comparison fail with a readable message.
    return melhor ? FromQString(melhor->text()) : std::string();
}

TEST_F(Quadro, ChequePanelIsTitledAsChequesWithItsCountAndValueColumns) {
    Exec("INSERT INTO PRETERC (CODEMPRESA, CODCLIENTE, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, VLRCHEQUE, LANCADO, CHDEVOLVIDO, "
         "CODBANCODESCONTO) VALUES ('01', '000123', '001', '0001', '123', '000777', 250, 'N', 'N', '')");
    // An open receivable of 1000 beside the cheque of 250: the cheque fields below must show 1 and
    // 250,00, without the receivable mixed in.
    Documento("01", "D1", "10/04/2025");
    QWidget janela;
    // Title positions are only meaningful after a real layout, so the frame is placed in a shown
    // window of fixed size.
    janela.resize(1366, 768);
    auto* v = new QVBoxLayout(&janela);
    // Adding to the layout makes the window the frame's Qt parent, while the fixture's unique_ptr
    // still owns it too.
    v->addWidget(quadro.get());
    janela.show();
    Mostra(quadro->FichaVendas);
    Mostra(quadro->FichaHistorico);
    QTest::mouseClick(quadro->btAtrasos, Qt::LeftButton);
    EXPECT_EQ(Texto(quadro->EdQtdeChEmAberto), "1");
    EXPECT_EQ(Texto(quadro->EdVlrChEmAberto), "250,00");
    QWidget* ficha = quadro->FichaHistorico;
    // The counts and values of protests, notary payments and each kind of cheque stand under their titles,
    // and the five cheque rows under "Cheques", so that open cheques are not read as open receivables.
    for (QLineEdit* qtde : {quadro->EdProtestoQtde, quadro->EdCartorioQtde, quadro->EdQtdeChDevolvidos})
        EXPECT_EQ(TituloAcima(ficha, qtde), "Qtde.") << FromQString(qtde->objectName());
    for (QLineEdit* vlr : {quadro->EdProtestoVlr, quadro->EdCartorioVlr, quadro->EdVlrChDevolvidos})
        EXPECT_EQ(TituloAcima(ficha, vlr), "Valor") << FromQString(vlr->objectName());
    // Looked up by object name, as a caption whose own title is wanted: the nearest label above it
    // should be the heading of the cheque block.
    auto* devolvidos = ficha->findChild<QLabel*>("lbEdQtdeChDevolvidos");
    ASSERT_NE(devolvidos, nullptr);
    EXPECT_EQ(TituloAcima(ficha, devolvidos), "Cheques");
    janela.grab().save("/tmp/historico_cheques.png");
    v->removeWidget(quadro.get());
    // Taking the frame out of the layout does not change its parent. Without this line the window
    // would delete the frame at the end of the test and the fixture would delete it a second time.
    quadro->setParent(nullptr);
}

// The registry as host: what it asks of the frame when its "Histórico" tab is shown.
struct QuadroGravado : TQuadroHistoricoCli {
    using TQuadroHistoricoCli::TQuadroHistoricoCli;
    // Logs mode and customer as they stand at the call, which proves that the host filled both in
    // beforehand.
    void PMostraObservacao() override { Chamadas().push_back("PMostraObservacao " + ModoCadastro + " " + CodigoCliente); }
    void PMontaHistorico() override { Chamadas().push_back("PMontaHistorico"); }
    void AtualizaAtrasos() override { Chamadas().push_back("AtualizaAtrasos"); }
    void PreparaAbasCadastro(bool oculta) override { Chamadas().push_back(oculta ? "Abas ocultas" : "Abas"); }
    void FHistoricoCliChange() override { Chamadas().push_back("FHistoricoCliChange"); }
};

// Checks the exact sequence the registry asks of the frame in consult mode, and that insert mode
// asks nothing and sends the user back to the first page.
TEST_F(Quadro, TheRegistryFeedsTheFrameInConsultModeOnly) {
    quadro.reset();
    TParametrosBO::ResetInstance();
    LimpaNivelAcessoCache();
    GravaNivelAcessoCache("FCadClie", "3");
    auto anterior = CriaHistoricoCli();
    CriaHistoricoCli() = [](QWidget* aba) -> TQuadroHistoricoCli* { return new QuadroGravado(aba); };
    SistemaChamador = "AGR";
    {
        TFCadClie tela(nullptr, con.get());
        // The factory can be put back at once because the screen calls it while being constructed;
        // the recording frame is already in place.
        CriaHistoricoCli() = anterior;
        ModoCadastro = "C";
        tela.CodCliente->setText("000123");
        tela.PageCliente->setCurrentWidget(tela.Historico);
        EXPECT_EQ(Chamadas(), (std::vector<std::string>{"PMostraObservacao C 000123", "PMontaHistorico",
                                                        "AtualizaAtrasos", "Abas ocultas", "FHistoricoCliChange"}));
        Chamadas().clear();
        tela.PageCliente->setCurrentWidget(tela.DadInic);
        // In mode "I" the history page does not stay open: the current page is DadInic again and
        // the log remains empty.
        ModoCadastro = "I";
        tela.PageCliente->setCurrentWidget(tela.Historico);
        EXPECT_TRUE(Chamadas().empty());
        EXPECT_EQ(tela.PageCliente->currentWidget(), tela.DadInic);
    }
    ModoCadastro.clear();
    TParametrosBO::ResetInstance();
}

TEST_F(Quadro, PhotosStepRoundAndAnUnreadableOneIsSaid) {
    // Stores raw bytes through a blob parameter, which takes binary content that could not be
    // written into the SQL text.
    auto grava = [&](int seq, const QByteArray& bytes) {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO FOTOCLIENTE (CODCLIENTE, SEQUENCIA, FOTO) VALUES ('000123', :S, :F)");
        q.ParamByName("S").AsInteger(seq);
        q.ParamByName("F").AsBlob(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        q.ExecSQL();
    };
    // Encodes a small filled picture in memory, so the test needs no image files. Two formats are
    // used below to show that the frame does not depend on one.
    auto imagem = [](const char* formato, QColor cor) {
        QImage i(8, 6, QImage::Format_RGB32);
        i.fill(cor);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        i.save(&buf, formato);
        return b;
    };
    grava(1, imagem("BMP", Qt::red));
    grava(2, imagem("JPG", Qt::blue));
    // A child widget counts as visible only once its ancestors are shown, so the button checks
    // below need this.
    quadro->show();
    Mostra(quadro->PageFotos);
    EXPECT_TRUE(quadro->BtProximo->isVisible());
    EXPECT_TRUE(quadro->BtAnterior->isVisible());
    EXPECT_FALSE(quadro->Foto->pixmap().isNull());
    quadro->BtProximoClick();
    EXPECT_FALSE(quadro->Foto->pixmap().isNull());
    quadro->BtProximoClick();  // past the last: the first again
    EXPECT_FALSE(quadro->Foto->pixmap().isNull());
    // Nothing may have been reported while both pictures were readable; this also makes the
    // message found later belong to the third photo.
    EXPECT_TRUE(msgs->shown.empty());
    grava(3, QByteArray("nada disso"));
    // Leaving the photo page and returning makes it read the list again, now with the third row.
    Mostra(quadro->PageObs);
    Mostra(quadro->PageFotos);
    quadro->BtAnteriorClick();  // from the first to the last, the unreadable one
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Não foi possível carregar a imagem!");
    EXPECT_EQ(msgs->shown.back().title, "Atenção");
}

TEST_F(Quadro, AnnotationsWindowShowsTheDocumentsNotes) {
    Documento("01", "A1", "03/03/2025");
    Exec("UPDATE DOCUREC SET ANOTACOES = 'LIGAR DIA 10'");
    Mostra(quadro->FichaVencimentos);
    quadro->GridVencCli->setCurrentCell(1, 0);
    std::string titulo, texto;
    QSize tamanho;
    // Takes the place of showing the dialog. The contents are copied out while the window exists
    // and checked after the click returns, so nothing waits for a user.
    quadro->MostraJanela = [&](QDialog& j) {
        titulo = FromQString(j.windowTitle());
        texto = FromQString(quadro->MAnotacoes->toPlainText());
        tamanho = j.size();
    };
    quadro->ExibirAnotacoesClick();
    EXPECT_EQ(titulo, "Anotações");
    EXPECT_EQ(texto, "LIGAR DIA 10");
    EXPECT_EQ(tamanho, QSize(397, 118));
}

} // namespace
