// "&OK" of the exchange screen on a real database: the success message and credit, the save
// rolled back whole when the no-abatement dialog is cancelled or a later step fails, and the
// no-abatement dialog itself.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QColor>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QRect>
#include <QGroupBox>
#include <QTest>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/acessos.h"
#include "core/listagenerica.h"
#include "support/geometria.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/focovisivel.h"
#include "platform/qt/qttext.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/gravacaotela.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"
#include "backoffice/exchanges/ui/semabatimento.h"
#include "nfe/engine/unidadebo.h"
#include "platform/report/report.h"
#include "backoffice/exchanges/troca.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;
using plat::qt::FromQString;

// The clerk's 1366 x 768 display.
QApplication& AppDaGravacao() {
    // The lambda runs on the first call alone, so the tests of this process share one application
    // object. It is allocated with new and not deleted here, which keeps it alive for widgets and
    // hooks until the process ends.
    static QApplication* app = [] {
        const std::string tela = mvtest::TelaOffscreen(1366, 768);
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set before that. A value already present in the environment wins, which lets a
        // developer watch the tests on a real display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
        // have to be static. Locals would dangle as soon as the lambda returned.
        static int argc = 1;
        static char nome[] = "ui_exchanges_save_ui_test";
        static char* argv[] = {nome, nullptr};
        auto* a = new QApplication(argc, argv);
        // As the programs' application object: the focused control shows it, Enter presses a focused button.
        plat::qt::MarcaFocoVisivel(*a);
        plat::qt::EnterPressionaBotaoFocado(*a);
        // The file named by TelaOffscreen is removed only after the application object has been
        // built with it. An empty name means there is no file to remove.
        if (!tela.empty()) std::remove(tela.c_str());
        return a;
    }();
    return *app;
}

// Compares whole texts, so the \r breaks, quotes and decimal commas in an expected message must
// match exactly. It searches everything recorded since the last clear and not just the newest
// message, so a test that repeats an action clears msgs->shown first to avoid matching an old one.
bool Mostrou(plat::ScopedRecordingMessages& m, const std::string& texto) {
    for (const auto& r : m->shown)
        if (r.text == texto) return true;
    return false;
}

// A click on a cell of a grid, as the clerk's mouse gives it.
void Clica(QTableView* g, int linha, int coluna) {
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // view itself, whose origin also counts the headers. The cell has to be laid out and visible,
    // as a hidden column has no rectangle to aim at.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(linha, coluna)).center());
    // Lets queued work such as focus changes and deferred updates finish, so that the checks after
    // the click see the settled screen.
    QApplication::processEvents();
}

// Fixture for the tests below: a test database from the base class, one row of exchange
// parameters, an open till and hooks that answer in place of people. Tests adjust it with
// Parametros, build a filled screen with Tela, press its buttons and then read the messages and
// tables back. The hooks are static, so whatever one test installs outlives it unless SetUp
// replaces it or TearDown or the test itself puts it back.
class GravacaoTela : public mvtest::AmbienteTroca {
protected:
    std::filesystem::path pasta;
    void SetUp() override {
        // Comes first because no widget may be created before the application object exists.
        AppDaGravacao();
        AmbienteTroca::SetUp();
        // Reset here and again in TearDown, so that no instance made against one test's database
        // is carried into the next.
        TUnidadeBO::ResetInstance();
        // The process id keeps test processes running at the same time out of each other's
        // directory. Tests within one process reuse the name, which works because TearDown removes
        // the directory after each of them.
        pasta = std::filesystem::temp_directory_path() / ("gravtroca" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // Puts the screen's access level straight into the cache under the form's name. TearDown
        // empties that cache, so the entry has to be written again for each test.
        GravaNivelAcessoCache("FrmLancamentoDeTrocas", "3");
        // Nobody is there to pick a customer, so the search answers at once with an empty code.
        TFreCliente::AbrePesquisa() = [](plat::db::Connection*) { return std::string(); };
        // The rows the save depends on: the two exchange operations that PARAMTROCAS points to,
        // '700' for identified and '701' for unidentified documents, the reason that the lines of
        // Tela carry as Motivo 1, and a till opened by DEMO. The till's date has to equal the day
        // fixed in relogio, or the cash returns would meet no till opened today.
        Executa(*con, {
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('700', 'TROCA ID', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('701', 'TROCA NID', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
            "INSERT INTO PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
            " QTDEPADRAODIASCONSULTA, CONSIDERAACRESCIMO, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE,"
            " ABATERFINANCEIROCONTACXDEV) VALUES ('01', '700', '701', 10, 30, 0, 1, 0, '1101')",
            "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')",
            "INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, CODTURNO) VALUES ('01', 'DEMO', '2025-03-05', '01')",
        });
        // Stands in for the supervisor's password prompt: it names GERENTE and grants the release.
        // The redistribution rules test swaps in its own version, and setting it here for each
        // test undoes that.
        TFrmLancamentoDeTrocas::PedeLiberacao() = [](bool, std::string& usuario) {
            usuario = "GERENTE";
            return true;
        };
    }
    void TearDown() override {
        // The tests install lambdas that capture their locals by reference. Those locals are gone
        // once the test body has returned, so the hook is emptied before another test could open
        // the dialog and call into a dead frame.
        TfrmSemAbatimentoFinanceiro::Interacao() = nullptr;
        ::unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta);
        LimpaNivelAcessoCache();
        TUnidadeBO::ResetInstance();
        // The base class is torn down last, mirroring SetUp, so the directory, the cache and the
        // unit singleton are dealt with while its resources still exist.
        AmbienteTroca::TearDown();
    }
    // The text is pasted into the SQL as the SET list, so string values need their own quotes.
    // There is no WHERE, which is enough because SetUp inserts a single row. The tests call it
    // before they build a screen, so that the screen starts with the new values.
    void Parametros(const std::string& sets) { con->ExecuteDirect("UPDATE PARAMTROCAS SET " + sets); }

    // The screen in Inclusão with the credit customer and lines of counter sales.
    std::unique_ptr<TFrmLancamentoDeTrocas> Tela(const std::vector<std::tuple<std::string, std::string, double>>& linhas) {
        // Fills the dataset directly, without going through product and document entry, so a test
        // gets lines with known values and meets only the checks that "&OK" makes. The caller may
        // still edit cdsTrocas before saving, as the delivery test does. An empty list gives a
        // screen with a customer and no lines.
        auto tela = std::make_unique<TFrmLancamentoDeTrocas>();
        // The mode has to be chosen before the customer and the lines are filled in, as the clerk
        // does. Mode 1 is the inclusion; other tests use 2 to alter, 3 to delete and 5 to reprint.
        tela->btnModoClick(1);
        tela->vClienteCredito->SetCodigo("00000123");
        int id = 0;
        for (const auto& [produto, pedido, valor] : linhas) {
            auto& t = tela->cdsTrocas;
            t.Append();
            t.FieldByName("Id").AsInteger(++id);
            t.FieldByName("Codprod").AsString(produto);
            t.FieldByName("Codgrade").AsString("0000");
            // Any product but 000001 is called CALCA here, although the product table calls 000002
            // TECIDO. The difference shows where a text comes from: the coupon log expects CALCA,
            // so it is built from these lines, while the redistribution panel expects TECIDO.
            t.FieldByName("Descricao").AsString(produto == "000001" ? "CAMISA" : "CALCA");
            t.FieldByName("Unidade").AsString("UN");
            t.FieldByName("Tipodoctoorig").AsString("55");
            t.FieldByName("Documentoorig").AsString(pedido);
            t.FieldByName("Codpedido").AsString(pedido);
            t.FieldByName("Codemporig").AsString("01");
            t.FieldByName("Cliente").AsString("00000123 - MARIA");
            t.FieldByName("ComDoctoOrigem").AsBoolean(true);
            t.FieldByName("Qtdetroca").AsFloat(1);
            t.FieldByName("Valor").AsFloat(valor);
            // Equal to Qtdetroca, so the line returns all that was sold. Raising this to 2 turns
            // the same line into a partial exchange, which is how the delivery test forces the
            // redistribution.
            t.FieldByName("QtdeOriginal").AsFloat(1);
            t.FieldByName("Motivo").AsInteger(1);
            // The component id equals the line's own Id, so no line belongs to another as a part
            // of it.
            t.FieldByName("IdComp").AsInteger(id);
            t.FieldByName("ControlaSerie").AsString("N");
            t.FieldByName("ControlaLote").AsString("N");
            t.Post();
        }
        return tela;
    }
    // Receivables of an order that cannot take an abatement (a slip not yet remitted).
    void ReceberNaoAbativel(const std::string& pedido) {
        // The keys are built from the order: 00000041 gives the title 5500000041A with original
        // document 5500000041, the "55" being the order type used by Tela. The title is open for
        // 100 of a 200 sale with nothing paid. An order without such a row has no receivables at
        // all and takes the cash path without the dialog.
        Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_EMISSAO,"
                       " DT_VENCIMENTO, VALORVENDA, VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, GEROUREMESSA)"
                       " VALUES ('01', '55" + pedido + "A', '00000123', 'DP', '55" + pedido +
                       "', '1', '2025-02-01', '2025-04-01', 200, 100, 0, 0, 0, '000123', 'N')"});
    }
    // Counts over the same connection the screen saves with, so it also sees rows that the save
    // has written but not yet committed. The dialog hooks rely on this to check what has been
    // written at the moment the dialog is open.
    int Linhas(const char* tabela) { return Conta(*con, std::string("SELECT COUNT(*) FROM ") + tabela); }

    // Two counter sales with deliveries pending: 00000040 (header 7) with CAMISA 2 (of batch
    // `loteCamisa`) and TECIDO 6, 00000041 (header 8) with PECA 3; and the delivery data of an
    // exchange of `trocas` of each, as the exchange screen hands it to the redistribution.
    struct EntregasPendentes {
        // These two own the delivery items, while dados holds plain pointers to them. Keeping the
        // three in one object ties their lifetimes together, and as dados is declared last it is
        // destroyed first. A caller must hold the whole object for as long as a screen uses dados.
        std::unique_ptr<TEntregac> primeira, segunda;
        TColDadosTrocaControleEntrega dados;
    };
    // The three quantities of trocas belong to CAMISA, TECIDO and PECA in that order. An empty
    // loteCamisa stores NULL as the batch. The result is null when either delivery or its items
    // cannot be read back, so callers assert on it before use. The generator is set to 100 so that
    // items created by a redistribution get the predictable ids 101, 102 and so on.
    std::unique_ptr<EntregasPendentes> DuasEntregasPendentes(const std::array<double, 3>& trocas,
                                                             const std::string& loteCamisa = "") {
        Executa(*con, {"INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                       " VALUES ('S', '1', 0)",
                       "INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                       "INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (8, '01', '00000041', '55')",
                       "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                       " DATAPENTREGA, IDITEM, CODLOTE) VALUES (1, 7, '01', '000001', 2, '01', 'R', '2025-03-01', 1, " +
                           (loteCamisa.empty() ? std::string("NULL") : "'" + loteCamisa + "'") + ")",
                       "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                       " DATAPENTREGA, IDITEM) VALUES (2, 7, '01', '000002', 6, '01', 'R', '2025-03-02', 2)",
                       "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                       " DATAPENTREGA, IDITEM) VALUES (3, 8, '01', '000004', 3, '01', 'R', '2025-03-03', 1)",
                       "SET GENERATOR GEN_ID_ENTREGA_I TO 100"});
        // The parameters may already have been read, so the instance is dropped to make the
        // PARAMENTREGA row just inserted count. The same reset picks up changes a test made to
        // PARAFAT just before calling this.
        TParametrosBO::ResetInstance();
        auto e = std::make_unique<EntregasPendentes>();
        e->primeira = TControleEntregasController::getEntregac("01", "55", "00000040", TCondicaoEntrega{{"01"}, {}});
        e->segunda = TControleEntregasController::getEntregac("01", "55", "00000041", TCondicaoEntrega{{"01"}, {}});
        if (!e->primeira || !e->primeira->Itens() || !e->segunda || !e->segunda->Itens()) return nullptr;
        // Adds one exchanged product tied to one pending item, which is stored as a borrowed
        // pointer. QtdOriginal is a fixed 10 and differs from QtdTroca, so these entries count as
        // partial exchanges.
        auto entrada = [&](const std::string& pedido, int idc, const std::string& produto, double troca, TEntregai* item) {
            TDadosTrocaControleEntrega* d = e->dados.Add();
            d->IdTroca = "2500000020";
            d->CodEmpresa = "01";
            d->TipoPedido = "55";
            d->CodPedido = pedido;
            d->CodProd = produto;
            d->IdEntregaC = idc;
            d->QtdTroca = troca;
            d->QtdOriginal = 10;
            d->Entregas.push_back(item);
        };
        // Relies on the items of header 7 being read in the order they were inserted, CAMISA at 0
        // and TECIDO at 1. Another order would pair a product with the other product's delivery.
        entrada("00000040", 7, "000001", trocas[0], (*e->primeira->Itens())[0]);
        entrada("00000040", 7, "000002", trocas[1], (*e->primeira->Itens())[1]);
        entrada("00000041", 8, "000004", trocas[2], (*e->segunda->Itens())[0]);
        return e;
    }

    // Fixes today at the day of the till opening inserted in SetUp. As a member it is in place
    // before SetUp runs and lasts for the whole test, so saves, cash returns and dates do not
    // depend on the day the tests run.
    plat::ScopedClock relogio{plat::EncodeDate(2025, 3, 5)};
};

// The lines add up to 10.125 + 5.00 = 15.125, which has no exact two-decimal form. The message and
// the CREDITOS row must agree on 15.13, half a cent going up. The credit is one row for both
// lines, registered as document 99 under the exchange's own number.
TEST_F(GravacaoTela, AnInclusionWithCreditReportsTheRoundedCreditAndRecordsIt) {
    Parametros("GERACREDITOFINALTROCA = 1, MASCARAVALOR = '#,##0.00'");
    auto tela = Tela({{"000001", "00000040", 10.125}, {"000002", "00000040", 5.00}});
    tela->btnOkClick();
    // Asserted and not just expected, since the rows checked below would mean little if the save
    // had failed. The text streamed on failure is the last message shown, which normally carries
    // the reason.
    ASSERT_TRUE(Mostrou(msgs, "Troca \"2500000001\" incluída com sucesso.\rCrédito gerado R$ 15,13."))
        << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(Valor(*con, "SELECT TIPODOCUMENTO || '|' || DOCUMENTO || '|' || TIPOREGISTRO || '|' || TIPODOCUMENTOBAIXA"
                          " || '|' || DOCUMENTOBAIXA || '|' || CAST(VALORMOVIMENTO AS NUMERIC(9,2)) || '|' ||"
                          " FORMORIGEMREGISTRO FROM CREDITOS"),
              "99|2500000001|C|0|00000000|15.13|FrmLancamentoDeTrocas");
    EXPECT_EQ(Linhas("TROCA_ITEM"), 2);
    // A transaction left open would hold its locks against the other stations after the clerk has
    // moved on, so the end of a save is checked for this throughout.
    EXPECT_FALSE(con->InTransaction());
    EXPECT_TRUE(tela->cdsTrocas.IsEmpty()) << "the screen went back to idle";
    EXPECT_EQ(Linhas("LOGSISTEMA"), 0) << "only point-of-sale coupons are logged";
}

TEST_F(GravacaoTela, TheWalkInCustomerAndAnEmptyExchangeAreRefusedBeforeAnythingIsWritten) {
    // The setting holds 123 without leading zeros while Tela enters 00000123, so the refusal also
    // proves that the two are compared as the same customer.
    Executa(*con, {"UPDATE PARAFAT SET CLIENTEAV = '123'"});
    TParametrosBO::ResetInstance();
    auto tela = Tela({{"000001", "00000040", 10}});
    tela->btnOkClick();
    EXPECT_TRUE(Mostrou(msgs, "Não é permitido informar cliente avulso."));
    // The customer of this second screen is the walk-in one as well, since the setting still
    // stands. The missing lines must be reported all the same.
    auto vazia = Tela({});
    vazia->btnOkClick();
    EXPECT_TRUE(Mostrou(msgs, "Não é permitido gravar uma troca sem nenhum item."));
    EXPECT_EQ(Linhas("TROCA_CAB"), 0);
}

TEST_F(GravacaoTela, CancellingTheNoAbatementDialogLeavesEveryTableAsBeforeSilently) {
    Parametros("GERACREDITOFINALTROCA = 0, ABATERFINANCEIRO = 1");
    ReceberNaoAbativel("00000041");
    // All titles are folded into one string of code, value and status, so a change to any of the
    // three, or an extra or missing title, shows up when the same query runs again after the
    // cancel.
    const std::string docurec = Valor(*con, "SELECT LIST(CODDOCTO || CAST(VALORDOCTO AS NUMERIC(9,2)) || SITUACAO) FROM DOCUREC");
    int vistas = 0;
    // Takes the place of the clerk inside the open dialog. Only order 00000041 is listed, since
    // 00000040 has no receivables and needs no decision. The cash refund of 00000040 already
    // stands in MOVIMEN at this point, so the cancel has real work to undo.
    TfrmSemAbatimentoFinanceiro::Interacao() = [&](TfrmSemAbatimentoFinanceiro& d) {
        ++vistas;
        EXPECT_EQ(d.cdsPedidos.RecordCount(), 1);
        // The order without receivables was refunded inside the save, not yet committed.
        EXPECT_EQ(Linhas("MOVIMEN"), 1);
        d.btnCancelarClick();
    };
    // The first order has no receivables (refunded in cash), the second cannot be abated.
    auto tela = Tela({{"000001", "00000040", 6}, {"000002", "00000041", 4}});
    // Building the screen may leave messages behind. Clearing them here makes the emptiness check
    // below speak of the save alone.
    msgs->shown.clear();
    tela->btnOkClick();
    EXPECT_EQ(vistas, 1);
    // The streamed text is evaluated only when the check fails, which is exactly when the list
    // holds something, so front() is not called on an empty list.
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
    EXPECT_FALSE(con->InTransaction());
    // SANGRIA and MOVIREC belong to the cash refund, the rest to the exchange, its credit and its
    // audit. None of them had rows before the save, so zero means the rollback covered everything
    // written on either side of the dialog.
    for (const char* t : {"MOVIMEN", "SANGRIA", "MOVIREC", "CREDITOS", "TROCA_CAB", "TROCA_ITEM", "MOVLOG"})
        EXPECT_EQ(Linhas(t), 0) << t;
    EXPECT_EQ(Valor(*con, "SELECT LIST(CODDOCTO || CAST(VALORDOCTO AS NUMERIC(9,2)) || SITUACAO) FROM DOCUREC"), docurec);
    EXPECT_EQ(tela->cdsTrocas.RecordCount(), 2) << "the lines stay for another attempt";
}

// Forces an error in a late step. Both orders reach the dialog; 6 goes back in cash and the
// remaining 4 becomes a credit, whose insert the trigger rejects. By then the cash return has been
// written in the same transaction, so a commit made too early on the way would leave its rows
// behind.
TEST_F(GravacaoTela, AFailureInTheCreditAfterACashReturnLeavesNoneOfTheSavesRows) {
    Parametros("GERACREDITOFINALTROCA = 2, ABATERFINANCEIRO = 1, MOVIMENTACAODEESTOQUE = 1");
    ReceberNaoAbativel("00000040");
    ReceberNaoAbativel("00000041");
    // A BEFORE INSERT trigger makes the database itself refuse the credit, so the error travels
    // the same way as a real one, through the connection and up to the screen. The test database
    // is the place for it, as no hook in the program has to exist.
    Executa(*con, {"CREATE EXCEPTION E_CREDITO_TESTE 'credito recusado'",
                   "CREATE TRIGGER T_CREDITO_TESTE FOR CREDITOS BEFORE INSERT AS BEGIN EXCEPTION E_CREDITO_TESTE; END"});
    // This table is compared with its count before the save and not with zero, as it may hold rows
    // from the base data.
    const int mvgeral = Linhas("MVGERAL");
    TfrmSemAbatimentoFinanceiro::Interacao() = [&](TfrmSemAbatimentoFinanceiro& d) {
        // Goes to the first order, worth 6, before the cash button acts on the current row. The
        // order leaves the list once it is settled, so one remains for the credit button.
        d.cdsPedidos.First();
        d.btnDevCxaClick();
        EXPECT_EQ(d.cdsPedidos.RecordCount(), 1);
        EXPECT_EQ(Linhas("MOVIMEN"), 0) << "cash returns are written after the dialog";
        EXPECT_TRUE(d.btnCredito->isEnabled());
        d.btnCreditoClick();
    };
    auto tela = Tela({{"000001", "00000040", 6}, {"000002", "00000041", 4}});
    tela->btnOkClick();
    EXPECT_TRUE(Mostrou(msgs, "Devolução gerada no valor R$ 6,00."));
    // The refusal is told by its reason alone, not after the general notice, and by the rule's own
    // words: not where the engine raised it, nor a type name glued to it.
    EXPECT_FALSE(Mostrou(msgs, "Houve um problema ao gravar a movimentação de troca."));
    // Takes what follows the last \r, which is the reason without the lines before it. If the
    // message has no \r, rfind gives npos, adding 1 wraps to 0 and the whole text is compared.
    EXPECT_EQ(msgs->shown.back().text.substr(msgs->shown.back().text.rfind('\r') + 1),
              "O banco de dados recusou a operação: credito recusado");
    for (const auto& m : msgs->shown) EXPECT_EQ(m.text.find("Error"), std::string::npos) << m.text;
    EXPECT_FALSE(con->InTransaction());
    for (const char* t : {"MOVIMEN", "SANGRIA", "MOVIREC", "CREDITOS", "TROCA_CAB", "TROCA_ITEM", "CONTSER", "LOTES",
                          "MVLOTES", "ENTREGAI"})
        EXPECT_EQ(Linhas(t), 0) << t;
    EXPECT_EQ(Linhas("MVGERAL"), mvgeral);
    EXPECT_EQ(Valor(*con, "SELECT LIST(CAST(VALORDOCTO AS NUMERIC(9,2))) FROM DOCUREC"), "100.00,100.00");
}

// Both orders are returned in cash, so nothing is left to credit. The pending total falls from
// 10,00 to 4,00 after the first click, and the second click settles the last order and makes the
// dialog answer 2 without a further button. The cash rows are written after that answer and
// committed with the exchange.
TEST_F(GravacaoTela, EveryOrderReturnedInCashAnswersTwoAndItsRowsAreCommittedWithTheSave) {
    Parametros("GERACREDITOFINALTROCA = 0, ABATERFINANCEIRO = 1, MASCARAVALOR = '#,##0.00'");
    ReceberNaoAbativel("00000040");
    ReceberNaoAbativel("00000041");
    TfrmSemAbatimentoFinanceiro::Interacao() = [&](TfrmSemAbatimentoFinanceiro& d) {
        // With GERACREDITOFINALTROCA at 0 the credit is not on offer. In the previous test the
        // value 2 enabled the same button.
        EXPECT_FALSE(d.btnCredito->isEnabled());
        EXPECT_EQ(FromQString(d.lblValorTroca->text()), "10,00");
        d.btnDevCxaClick();
        EXPECT_EQ(FromQString(d.lblValorTroca->text()), "4,00");
        d.btnDevCxaClick();
        EXPECT_EQ(d.Resposta.Escolha, 2);
        EXPECT_EQ(Linhas("MOVIMEN"), 0);
    };
    auto tela = Tela({{"000001", "00000040", 6}, {"000002", "00000041", 4}});
    tela->btnOkClick();
    EXPECT_TRUE(Mostrou(msgs, "Troca \"2500000001\" incluída com sucesso.")) << msgs->shown.back().text;
    EXPECT_FALSE(con->InTransaction());
    // Each cash movement carries its own order's value and names the exchange, the order and the
    // customer, so two returns of one exchange can be told apart. NUMDOCORIG is the order type and
    // number joined, "55" and "00000040".
    EXPECT_EQ(Valor(*con, "SELECT LIST(NUMDOCORIG || ':' || CAST(VALORMOV AS NUMERIC(9,2)) || ':' || HISTORICO, '|')"
                          " FROM MOVIMEN"),
              "5500000040:6.00:Ref. Devolução de troca nº 2500000001 do Pedido 55 - 00000040 de MARIA|"
              "5500000041:4.00:Ref. Devolução de troca nº 2500000001 do Pedido 55 - 00000041 de MARIA");
    EXPECT_EQ(Linhas("SANGRIA"), 2);
    EXPECT_EQ(Linhas("CREDITOS"), 0);
}

// Opens the dialog directly from a text line, without a save around it. Fields are separated by
// slashes: the first, 5112345678, is split into the type 51 and order 12345678, the fifth is the
// exchanged value with a decimal comma and the sixth the open total. A line with a field too few
// is refused with an exception that quotes it.
TEST_F(GravacaoTela, TheDialogReadsItsLinesAndEscAnswersCancel) {
    Parametros("GERACREDITOFINALTROCA = 2");
    int chamadas = 0;
    TfrmSemAbatimentoFinanceiro::Interacao() = [&](TfrmSemAbatimentoFinanceiro& d) {
        ++chamadas;
        d.cdsPedidos.First();
        EXPECT_EQ(d.cdsPedidos.FieldByName("CodPedido").AsString(), "12345678");
        EXPECT_EQ(d.cdsPedidos.FieldByName("Cliente").AsString(), "00000123 - MARIA");
        EXPECT_DOUBLE_EQ(d.cdsPedidos.FieldByName("ValorTroca").AsFloat(), 10.5);
        EXPECT_DOUBLE_EQ(d.cdsPedidos.FieldByName("TotalAberto").AsFloat(), 0);
        EXPECT_TRUE(d.btnCredito->isEnabled());
        // The hint shows while the pointer rests on the disabled cash button only.
        d.btnDevCxa->setEnabled(false);
        // The pointer position is read through a hook, so the test can place the pointer over the
        // button without moving a real one. A point 2 pixels inside counts as resting on it, one
        // 50 pixels up and left does not.
        TfrmSemAbatimentoFinanceiro::PosicaoPonteiro() = [&] { return d.btnDevCxa->mapToGlobal(QPoint(2, 2)); };
        // The timer's slot is called directly, which avoids waiting for the interval. isHidden
        // reads the label's own state, whether or not the dialog around it is on the screen.
        d.tmrHintDevCxaTimer();
        EXPECT_FALSE(d.lblHint->isHidden());
        EXPECT_EQ(FromQString(d.lblHint->text()), "Não permitido para vendas parcialmente liquidadas.");
        TfrmSemAbatimentoFinanceiro::PosicaoPonteiro() = [&] { return d.btnDevCxa->mapToGlobal(QPoint(-50, -50)); };
        d.tmrHintDevCxaTimer();
        EXPECT_TRUE(d.lblHint->isHidden());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the dialog itself, so the result does not depend on which of its controls has
        // the focus.
        QApplication::sendEvent(&d, &esc);
    };
    const auto r = TfrmSemAbatimentoFinanceiro::exibir({"5112345678/01/00000123/51/10,5/0"}, "2500000009");
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(r.Escolha, 0);
    EXPECT_TRUE(r.Devolucoes.empty());
    // The last position hook captured the dialog by reference, and the dialog is gone once exibir
    // returns. The real pointer is put back before anything can ask for the position again.
    TfrmSemAbatimentoFinanceiro::PosicaoPonteiro() = [] { return QCursor::pos(); };
    try {
        // The same line without its last field. FAIL is reached only if no exception comes, and
        // what() must quote the whole line so that the faulty entry can be found.
        TfrmSemAbatimentoFinanceiro::exibir({"5112345678/01/00000123/51/10,5"}, "2500000009");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erro no formato da linha: 5112345678/01/00000123/51/10,5");
    }
    // The global pointer to the open dialog has to be null again after the normal end and after
    // the exception too, or a later use would reach a destroyed form.
    EXPECT_EQ(FrmSemAbatimentoFinanceiro, nullptr);
}


// A recorded exchange of a counter sale with its credit.
std::string Grava(plat::db::Connection& con, const std::string& id, const std::string& filial) {
    // Records the exchange through the business object, without the screen, in a transaction of
    // its own that is committed before returning, so other connections can see it. The parameter
    // filial is the branch that recorded the exchange, while the original sale stays in branch 01.
    // The save also writes the credit that the deletion tests depend on.
    auto cab = std::make_unique<TTroca_cab>();
    cab->Idtroca = id;
    cab->Codempresa = filial;
    cab->Data = plat::EncodeDate(2025, 3, 5);
    cab->Hora = "10:00:00";
    cab->Codcliente = "00000123";
    cab->Usuario = "DEMO";
    auto itens = std::make_unique<TColTroca_item>();
    TTroca_item* i = itens->Add();
    i->Idtroca = id;
    i->Iditemtroca = 1;
    i->Codprod = "000001";
    i->Codgrade = "0000";
    i->Quantidade = 1;
    i->Valor = 10;
    i->Codempresadoctoorigem = "01";
    i->Tipodoctoorigem = "55";
    i->Coddoctoorigem = "00000040";
    i->Codclienteorigem = "00000123";
    // Ownership of the items passes to the header here, so they have to be filled in before this
    // line.
    cab->SetItens(std::move(itens));
    con.StartTransaction(1);
    // A gtest ASSERT needs a function that returns void, so an EXPECT is used here. The commit
    // follows even if the inclusion reports failure, and the test is then marked as failed.
    EXPECT_TRUE(TTrocaBO::get().incluir(cab.get(), false, true, false));
    con.Commit(1);
    return id;
}

// Two exchanges cover two refusals. 2500000011 belongs to branch 02 and may be neither altered nor
// deleted from this one. 2500000012 belongs to this branch, but its credit has a movement against
// coupon 56-000123. The same checks answer both modes, with the wording changed to fit.
TEST_F(GravacaoTela, ChecksOfARecordedExchangeBeforeItIsChangedOrDeleted) {
    Grava(*con, "2500000011", "02");
    Grava(*con, "2500000012", "01");
    // A row of type M beside the type C row of the credit means that the credit has been used.
    // TIPODOCUMENTOBAIXA and DOCUMENTOBAIXA name the document that used it and appear in the
    // refusal joined by a dash.
    Executa(*con, {"INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO,"
                   " TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA) VALUES ('01', '99', '2500000012', '00000123', 'M', '56', '000123')"});
    struct Caso {
        int modo;
        const char* id;
        const char* mensagem;
    };
    for (const Caso& k : {Caso{2, "2500000011", "Não é possível alterar trocas de outras filiais."},
                          Caso{3, "2500000011", "Não é possível excluir trocas de outras filiais."},
                          Caso{3, "2500000012", "Operação de exclusão não pode ser executada.\rExiste movimentação de "
                                                "crédito no documento '56-000123' para essa troca."},
                          Caso{2, "2500000012", "Operação de alteração não pode ser executada.\rExiste movimentação de "
                                                "crédito no documento '56-000123' para essa troca."}}) {
        // A fresh screen for each case, so that no mode or loaded exchange is left over from the
        // case before.
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(k.modo);
        msgs->shown.clear();
        tela.edtIdTroca->setText(plat::qt::ToQString(k.id));
        tela.buscaTrocaPeloNumero();
        EXPECT_TRUE(Mostrou(msgs, k.mensagem)) << k.mensagem << " / " << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    }
    EXPECT_EQ(Linhas("TROCA_CAB"), 2);
}

TEST_F(GravacaoTela, DeletingAnExchangeTakesItsCreditAndRestoresItsDeliveriesInOneTransaction) {
    Grava(*con, "2500000013", "01");
    // The delivery as an earlier exchange would have left it: status 13 and type D, marked with
    // the exchange's number and with the original type R kept aside. Deleting the exchange has to
    // turn it back into a pending item of its original type.
    Executa(*con, {"INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " IDTROCA, TIPOENTREGAORIGINAL, IDITEM) VALUES (1, 7, '01', '000001', 1, '13', 'D', '2500000013', 'R', 1)",
                   "SET GENERATOR GEN_ID_ENTREGA_I TO 100"});
    {
        // The question that deletes has "Não" as its default: Enter alone keeps the exchange.
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(3);
        tela.edtIdTroca->setText(plat::qt::ToQString("2500000013"));
        tela.buscaTrocaPeloNumero();
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_EQ(msgs->shown.back().text, "Confirma exclusão da troca \"2500000013\"?");
        EXPECT_EQ(msgs->shown.back().defaultButton, plat::MsgButton::No);
        EXPECT_EQ(Linhas("TROCA_CAB"), 1);
    }
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(3);
    tela.edtIdTroca->setText(plat::qt::ToQString("2500000013"));
    // Answers the next question with yes. In the block above the script was empty, so the question
    // took its default button and nothing was deleted.
    msgs->script = {plat::MsgButton::Yes};
    tela.buscaTrocaPeloNumero();
    EXPECT_TRUE(Mostrou(msgs, "Troca \"2500000013\" excluída com sucesso."));
    EXPECT_EQ(Linhas("TROCA_CAB"), 0);
    EXPECT_EQ(Linhas("CREDITOS"), 0);
    // Status and type are read as one string: 01 for pending again and R for the type kept in
    // TIPOENTREGAORIGINAL.
    EXPECT_EQ(Valor(*con, "SELECT STATUS || TIPOENTREGA FROM ENTREGAI"), "01R");
    EXPECT_FALSE(con->InTransaction());
}

// A till spends the exchange's credit while the clerk is asked to confirm its deletion: the
// deletion reads the credit again under a lock and is refused as the screen's own check refuses a
// used credit; the exchange and its credit stay.
TEST_F(GravacaoTela, ACreditATillUsedWhileTheDeletionWasAskedIsRefusedAndKept) {
    Grava(*con, "2500000014", "01");
    // A message service that acts in the middle of the question. It records each message through
    // the base class, and when the deletion question comes it has a second connection use the
    // credit before answering yes. This hits the gap between the screen's first check, which
    // passed, and the deletion itself. Other messages are answered with OK.
    struct TillDuranteAPergunta : plat::RecordingMessageService {
        mvtest::TestDatabase* banco = nullptr;
        plat::MsgButton Show(const plat::MessageRequest& r) override {
            plat::RecordingMessageService::Show(r);
            // Searching backwards from position 0 can match only at the start, so this tests
            // whether the text begins with the question.
            if (r.text.rfind("Confirma exclusão da troca", 0) != 0) return plat::MsgButton::OK;
            // A connection of its own, as another station would have. The movement is not part of
            // the screen's transaction and does not go away when that one is rolled back.
            auto caixa = banco->Connect();
            caixa->ExecuteDirect("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO,"
                                 " TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA) VALUES ('01', '99', '2500000014', '00000123',"
                                 " 'M', '56', '000124')");
            return plat::MsgButton::Yes;
        }
    };
    auto servico = std::make_unique<TillDuranteAPergunta>();
    servico->banco = &db;
    // Ownership passes to Install on the next line, so this pointer is kept for reading the
    // recorded messages while the service is installed.
    TillDuranteAPergunta* visto = servico.get();
    auto anterior = plat::MessageService::Install(std::move(servico));
    {
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(3);
        tela.edtIdTroca->setText(plat::qt::ToQString("2500000014"));
        tela.buscaTrocaPeloNumero();
    }
    // The texts are copied before the former service is put back. Install returns the service it
    // replaces, and as that result is dropped here, visto would point at a destroyed object
    // afterwards.
    std::vector<std::string> textos;
    for (const auto& m : visto->shown) textos.push_back(m.text);
    plat::MessageService::Install(std::move(anterior));
    // Mostrou reads the fixture's recorder, which was not installed during this deletion, so the
    // copied texts need a search of their own.
    auto mostrou = [&](const std::string& t) { return std::find(textos.begin(), textos.end(), t) != textos.end(); };
    EXPECT_TRUE(mostrou("Houve um problema ao excluir a movimentação de troca.\rOperação de exclusão não pode ser"
                        " executada.\rExiste movimentação de crédito no documento '56-000124' para essa troca."))
        << (textos.empty() ? "" : textos.back());
    EXPECT_FALSE(mostrou("Troca \"2500000014\" excluída com sucesso."));
    EXPECT_EQ(Linhas("TROCA_CAB"), 1);
    // Sorted to give a fixed order: C is the credit and M the till's movement. Both remain, so the
    // refusal undid the deletion without touching what the till had written.
    EXPECT_EQ(Valor(*con, "SELECT LIST(TIPOREGISTRO) FROM (SELECT TIPOREGISTRO FROM CREDITOS ORDER BY 1)"), "C,M");
    EXPECT_FALSE(con->InTransaction());
}

// Another station holds the exchange's credit (its own save of it still open) while the clerk
// deletes the exchange: the deletion waits its bound (one second here), then the clerk reads, once,
// which row another station holds; the exchange and its credit stay.
TEST_F(GravacaoTela, ADeletionMeetingAnotherStationsOpenSaveOfItsCreditWaitsItsBoundAndIsToldSo) {
    Grava(*con, "2500000015", "01");
    auto outra = db.Connect();
    outra->StartTransaction(1);
    // The update is left uncommitted, so this connection keeps the row locked until the rollback
    // further down. The value written does not matter.
    outra->ExecuteDirect("UPDATE CREDITOS SET USUARIOINC = 'OUTRA' WHERE DOCUMENTO = '2500000015'");
    // Bounds the wait of the screen's connection. Without it the deletion could wait on a lock
    // that this same thread releases only after the deletion returns.
    con->SetLockTimeout(1);
    // The deletion question comes before the locked row is met and has to be answered with yes to
    // get that far.
    msgs->script = {plat::MsgButton::Yes};
    {
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(3);
        tela.edtIdTroca->setText(plat::qt::ToQString("2500000015"));
        tela.buscaTrocaPeloNumero();
    }
    // Counts the messages that name both the locked table and the time waited. Two would mean that
    // the error was reported at more than one level on its way up, none that the clerk got no
    // reason.
    int vezes = 0;
    for (const auto& m : msgs->shown)
        if (m.text.find("outra estação está alterando o registro de CREDITOS") != std::string::npos &&
            m.text.find("Esta estação esperou por ele até 1 segundo e nada foi gravado") != std::string::npos)
            ++vezes;
    EXPECT_EQ(vezes, 1) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    for (const auto& m : msgs->shown) {
        EXPECT_EQ(m.text.find("excluída com sucesso"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("excluiu"), std::string::npos) << m.text;
    }
    // Gives the lock up before the rows are counted. The change by the other station is dropped
    // with it, so both tables should hold just what Grava wrote.
    outra->Rollback(1);
    EXPECT_EQ(Linhas("TROCA_CAB"), 1);
    EXPECT_EQ(Linhas("CREDITOS"), 1);
    EXPECT_FALSE(con->InTransaction());
}

// The header row with type 56 is what makes this a coupon exchange, even though the lines from
// Tela keep type 55. Without that row the first test expects no log at all. Two products must give
// one log row that lists both of them.
TEST_F(GravacaoTela, ACouponExchangeWritesOneAuthorisationLogRowListingItsProducts) {
    Parametros("GERACREDITOFINALTROCA = 0");
    auto tela = Tela({{"000001", "00000040", 1}, {"000002", "00000040", 2}});
    tela->cdsCabec.Append();
    tela->cdsCabec.FieldByName("CODEMPRESA").AsString("01");
    tela->cdsCabec.FieldByName("TIPOPEDIDO").AsString("56");
    tela->cdsCabec.FieldByName("CODPEDIDO").AsString("00000040");
    tela->cdsCabec.Post();
    tela->btnOkClick();
    ASSERT_TRUE(Mostrou(msgs, "Troca \"2500000001\" incluída com sucesso."));
    EXPECT_EQ(Linhas("LOGSISTEMA"), 1);
    EXPECT_EQ(Valor(*con, "SELECT HISTORICO FROM LOGSISTEMA"),
              "REALIZADO DEVOLUCAO;\rPRODUTO(S):  000001 - CAMISA. 000002 - CALCA.");
    EXPECT_EQ(Valor(*con, "SELECT ROTINA || '|' || DESCRICAO || '|' || SERIE FROM LOGSISTEMA"),
              "CHECKOUT|DEVOLUCAO DE MERCADORIAS|00");
}

// DEMO may not reprint, so the release hook of SetUp brings in GERENTE, who has the right, and the
// audit names GERENTE. The three rounds choose nothing, the listing and the receipt. Three screens
// therefore give two printouts and two audit rows, since closing the choice with 0 prints nothing.
TEST_F(GravacaoTela, AReprintNeedsTheRightAndIsAuditedOnlyWhenSomethingWasPrinted) {
    Parametros("PERMITEREIMPRESSAO = 1, EMITECOMPROVANTEDETROCA = 1");
    Executa(*con, {"INSERT INTO PERMISSAOUSUARIOTROCA (USUARIO, REIMPRIMIRCOMPROVANTE) VALUES ('GERENTE', 1)"});
    Grava(*con, "2500000014", "01");
    std::vector<plat::report::DisplayList> impressos;
    // Captures each printout as data in place of showing it. They arrive in the order of the
    // choices, so the listing from choice 2 comes first and the receipt from choice 1 second.
    gravacaotela::MostraRelatorio() = [&](const plat::report::DisplayList& l, const std::string&) { impressos.push_back(l); };
    for (int escolha : {0, 2, 1}) {
        // The argument tells a first printing from a reprint and must be false here, as the
        // exchange was recorded earlier.
        gravacaotela::EscolheImpressao() = [escolha](bool primeira) {
            EXPECT_FALSE(primeira);
            return escolha;
        };
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(5);
        tela.edtIdTroca->setText(plat::qt::ToQString("2500000014"));
        tela.buscaTrocaPeloNumero();
    }
    EXPECT_TRUE(Mostrou(msgs, "O usuário logado não possui permissão para reimprimir uma troca.\rInforme as credenciais "
                              "de um usuário com permissão para prosseguir."));
    // Asserted because both entries are indexed right below, which would be undefined with fewer
    // than two.
    ASSERT_EQ(impressos.size(), 2u);
    std::string lista, comprovante;
    for (const auto& t : impressos[0].Texts(0)) lista += t + "\n";
    for (const auto& t : impressos[1].Texts(0)) comprovante += t + "\n";
    EXPECT_NE(lista.find("RELATÓRIO DE TROCA"), std::string::npos);
    EXPECT_NE(lista.find("Gerou Crédito: Sim"), std::string::npos) << lista;
    EXPECT_NE(comprovante.find("***REIMPRESSÃO***"), std::string::npos);
    EXPECT_NE(comprovante.find("GEROU CRÉDITO: Sim"), std::string::npos) << comprovante;
    EXPECT_EQ(Valor(*con, "SELECT LIST(OBSERVACAO, '|') FROM (SELECT OBSERVACAO FROM MOVLOG WHERE ACAO = 'Reimpressao'"
                          " ORDER BY HORA)"),
              "Reimpressão de Listagem [GERENTE Autorizou]|Reimpressão de Comprovante [GERENTE Autorizou]");
    // Both hooks are emptied by the test itself, as TearDown does not do it and MostraRelatorio
    // holds a reference to the local vector.
    gravacaotela::MostraRelatorio() = nullptr;
    gravacaotela::EscolheImpressao() = nullptr;
}

// Works with three deliveries of one product, 2, 2 and 3, and an exchange of 5. The first part
// checks the automatic distribution in both directions, the second types a quantity that takes
// part of an item and follows the split into the database.
TEST_F(GravacaoTela, RedistributionSpreadsTheExchangedQuantityAndSplitsAPartlyTakenItem) {
    Executa(*con, {"INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                   " VALUES ('S', '1', 0)",
                   "INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (1, 7, '01', '000001', 2, '01', 'R', '2025-03-01', 1)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (2, 7, '01', '000001', 2, '02', 'E', '2025-03-02', 1)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (3, 7, '01', '000001', 3, '01', 'R', '2025-03-03', 1)",
                   "SET GENERATOR GEN_ID_ENTREGA_I TO 100",
                   "UPDATE OR INSERT INTO STATUSCE (EVENTO, CORGRID) VALUES ('02', '$00DFFFDF') MATCHING (EVENTO)"});
    TParametrosBO::ResetInstance();
    auto entrega = TControleEntregasController::getEntregac("01", "55", "00000040", TCondicaoEntrega{{"01", "02"}, {}});
    ASSERT_TRUE(entrega && entrega->Itens());
    // Builds the input of the screen with pointers to the items of entrega. It captures entrega by
    // reference, so a call made after the delivery has been read again uses the new items.
    auto dado = [&](double troca) {
        auto dados = std::make_unique<TColDadosTrocaControleEntrega>();
        TDadosTrocaControleEntrega* d = dados->Add();
        d->IdTroca = "2500000020";
        d->CodEmpresa = "01";
        d->TipoPedido = "55";
        d->CodPedido = "00000040";
        d->CodProd = "000001";
        d->IdEntregaC = 7;
        d->QtdTroca = troca;
        d->QtdOriginal = 10;
        for (const auto& e : *entrega->Itens()) d->Entregas.push_back(e.get());
        return dados;
    };
    auto quantidades = [](TfrmRedistribuicaoEntregas& t) {
        std::vector<double> q;
        for (t.cdsItens.First(); !t.cdsItens.Eof(); t.cdsItens.Next()) q.push_back(t.cdsItens.FieldByName("Quantidade").AsFloat());
        return q;
    };
    {
        auto dados = dado(5);
        TColEntregaiRef lista;
        TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, *dados, false);
        // An open screen marks the delivery header with the user's name, so that others can see it
        // is in use. The mark must be gone once the screen has been destroyed, which is why this
        // part sits in a block of its own and the check follows the closing brace.
        EXPECT_EQ(Valor(*con, "SELECT REGISTROEMUSOPOR FROM ENTREGAC"), "DEMO");
        ASSERT_EQ(tela.cdsItens.RecordCount(), 3);
        // Each row on its status's colour; only the exchanged quantity takes typing.
        QAbstractItemModel* m = tela.grdItens->model();
        EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xDF, 0xFF, 0xDF));
        EXPECT_FALSE(m->flags(m->index(0, 6)) & Qt::ItemIsEditable);
        EXPECT_TRUE(m->flags(m->index(0, 7)) & Qt::ItemIsEditable);
        // Downwards each item is filled up to its balance until the 5 are used up: 2 and 2 leave 1
        // for the third. Upwards the third takes its full 3, the second takes the remaining 2 and
        // the first gets 0. The second call also shows that a new distribution replaces the one
        // before and does not add to it.
        tela.distribui(true);
        EXPECT_EQ(quantidades(tela), (std::vector<double>{2, 2, 1}));
        tela.distribui(false);
        EXPECT_EQ(quantidades(tela), (std::vector<double>{0, 2, 3}));
        EXPECT_TRUE(tela.btnConfirmar->isEnabled());
    }
    EXPECT_EQ(Valor(*con, "SELECT COALESCE(REGISTROEMUSOPOR, '') FROM ENTREGAC"), "");

    // Balance 4 (the first item holds 2 more already taken): taking 1.5 keeps 2.5 and adds a "13" item of 1.5.
    con->ExecuteDirect("UPDATE ENTREGAI SET QUANTIDADE = 4 WHERE IDENTREGAI = 1");
    // Reading again frees the earlier items, which is allowed because the first screen and its
    // data are already out of scope. Only status 01 is asked for this time, so the item with
    // status 02 is left out.
    entrega = TControleEntregasController::getEntregac("01", "55", "00000040", TCondicaoEntrega{{"01"}, {}});
    auto dados = dado(1.5);
    // Keeps the first delivery alone, so the whole 1.5 has to come out of the item that holds 4.
    dados->GetItem(0)->Entregas.resize(1);
    TColEntregaiRef lista;
    TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, *dados, false);
    tela.show();
    QApplication::processEvents();
    const QRect pedidos = tela.grdPedidos->geometry(), itens = tela.grdItens->geometry();
    // Typed into the grid's "Quantidade Trocada": the product's panel comes on view and both grids
    // stay where they were, under the clerk's mouse.
    ASSERT_TRUE(tela.grdItens->model()->setData(tela.grdItens->model()->index(0, 7), QString("1,5")));
    QApplication::processEvents();
    EXPECT_TRUE(tela.pnlProduto->isVisible());
    EXPECT_EQ(tela.grdPedidos->geometry(), pedidos);
    EXPECT_EQ(tela.grdItens->geometry(), itens);
    // Confirming takes the typed rows of the current document over; OK then hands the result to
    // lista and closes the screen. Without the confirmation OK would find nothing taken.
    tela.btnConfirmarClick();
    tela.btnOKClick();
    // A partial take gives two entries: the original item, reduced to 4 - 1.5 = 2.5 and still
    // pending, and a new one of 1.5 with id 101, the first value after the generator's 100. The
    // new item keeps the original type so that deleting the exchange can restore it.
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0]->Identregai, 1);
    EXPECT_DOUBLE_EQ(lista[0]->Quantidade, 2.5);
    EXPECT_EQ(lista[0]->Status, "01");
    EXPECT_EQ(lista[1]->Identregai, 101);
    EXPECT_DOUBLE_EQ(lista[1]->Quantidade, 1.5);
    EXPECT_EQ(lista[1]->Status, "13");
    EXPECT_EQ(lista[1]->Tipoentrega, "D");
    EXPECT_EQ(lista[1]->Idtroca, "2500000020");
    EXPECT_EQ(lista[1]->TipoentregaOriginal, "R");
    // The screen itself leaves the items in memory. They reach the table through this call, which
    // is the one that stands for the save here.
    ASSERT_TRUE(TControleEntregasController::atualizaItensEntrega(lista));
    EXPECT_EQ(Valor(*con, "SELECT LIST(IDENTREGAI || ':' || STATUS || ':' || CAST(QUANTIDADE AS NUMERIC(9,2)), ' ') FROM"
                          " (SELECT * FROM ENTREGAI WHERE IDENTREGAI IN (1, 101) ORDER BY IDENTREGAI)"),
              "1:01:2.50 101:13:1.50");
}

// The sale has 1 pending and the exchange takes that 1, so there is nothing to share out and the
// item is marked inside the save. The second half repeats it with 2 pending and 1 exchanged, where
// the program cannot decide which part is meant and has to ask.
TEST_F(GravacaoTela, AnExchangeOfTheWholePendingDeliveryTakesItInsideTheSave) {
    Parametros("GERACREDITOFINALTROCA = 0");
    Executa(*con, {"UPDATE PARAFAT SET UTILIZACONTROLEENTREGA = 'S'",
                   "INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                   " VALUES ('S', '1', 0)",
                   "INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " IDITEM) VALUES (1, 7, '01', '000001', 1, '01', 'R', 1)"});
    TParametrosBO::ResetInstance();
    int redistribuicoes = 0;
    auto anterior = TfrmRedistribuicaoEntregas::Executa();
    // Counts the requests and answers false, as if the clerk had left the redistribution without
    // accepting it.
    TfrmRedistribuicaoEntregas::Executa() = [&](int, const std::string&, const std::string&, TColEntregaiRef&,
                                                TColDadosTrocaControleEntrega&, bool) {
        ++redistribuicoes;
        return false;
    };
    auto tela = Tela({{"000001", "00000040", 10}});
    tela->btnOkClick();
    EXPECT_TRUE(Mostrou(msgs, "Troca \"2500000001\" incluída com sucesso.")) << msgs->shown.back().text;
    EXPECT_EQ(redistribuicoes, 0) << "the whole quantity is taken without asking";
    // The item moves to status 13 and type D under the new exchange, with its former status and
    // type kept beside them for a later deletion.
    EXPECT_EQ(Valor(*con, "SELECT STATUS || '|' || TIPOENTREGA || '|' || IDTROCA || '|' || STATUSORIGINAL || '|' ||"
                          " TIPOENTREGAORIGINAL FROM ENTREGAI"),
              "13|D|2500000001|01|R");
    EXPECT_FALSE(tela->EntregasRedistribuidas);

    // Half of a pending delivery needs the redistribution; without it nothing is written.
    Executa(*con, {"UPDATE ENTREGAI SET STATUS = '01', TIPOENTREGA = 'R', IDTROCA = NULL, QUANTIDADE = 2"});
    auto outra = Tela({{"000001", "00000040", 10}});
    outra->cdsTrocas.First();
    outra->cdsTrocas.Edit();
    outra->cdsTrocas.FieldByName("QtdeOriginal").AsFloat(2);
    outra->cdsTrocas.Post();
    outra->btnOkClick();
    EXPECT_EQ(redistribuicoes, 1);
    EXPECT_TRUE(Mostrou(msgs, "Existe controle de entrega para o(s) pedido(s) informado(s) na troca.\rO sistema está "
                              "configurado para controlar a inclusão de itens de troca para o controle de entregas.\r"
                              "Informe a redistribuição de trocas na Entrega ao encerrar a troca."));
    EXPECT_EQ(Linhas("TROCA_CAB"), 1);
    EXPECT_EQ(Valor(*con, "SELECT STATUS FROM ENTREGAI"), "01");
    // The hook is static and its replacement refers to a local counter, so the former one is put
    // back before the test ends.
    TfrmRedistribuicaoEntregas::Executa() = anterior;
}

// The setting of a redistributed quantity that differs from the exchanged one (1 warns and accepts,
// 2 refuses, 3 lists the differences and asks the supervisor), with nothing confirmed and with 2 of
// an exchanged 5 confirmed; and an exact distribution, which no rule questions.
TEST_F(GravacaoTela, TheRedistributionRulesWarnRefuseOrAskTheSupervisor) {
    Executa(*con, {"INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                   " VALUES ('S', '1', 0)",
                   "INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (1, 7, '01', '000001', 2, '01', 'R', '2025-03-01', 1)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (2, 7, '01', '000001', 2, '02', 'E', '2025-03-02', 1)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " DATAPENTREGA, IDITEM) VALUES (3, 7, '01', '000001', 3, '01', 'R', '2025-03-03', 1)",
                   "SET GENERATOR GEN_ID_ENTREGA_I TO 100"});
    const std::string naoRedistribuida = "A quantidade informada na troca não foi redistribuída entre as entregas.";
    const std::string titulo = "Itens com diferença entre quantidade trocada e a quantidade informada";
    enum Acao { Nada, DoisDeCinco, Exato };
    // One row of the table: the setting, what the clerk did, the supervisor's answer, and what
    // must follow. That is the exact messages in order, the number of password requests, whether
    // the list of differences came up, whether the screen closed as accepted, and how many items
    // it handed over.
    struct Caso {
        int regra;
        Acao acao;
        bool libera;
        std::vector<std::string> avisos;
        int senhas;
        bool listaMostrada;
        bool fecha;
        std::size_t itens;
    };
    // The item counts follow from balances of 2, 2 and 3. Taking 2 uses up the first item whole,
    // so one item is handed over. The exact 5 takes 2, 2 and 1: two whole items, and the third
    // split into 2 kept and 1 taken, which makes four. A refusal hands over none.
    const std::vector<Caso> casos = {
        {1, Nada, true, {naoRedistribuida}, 0, false, true, 0},
        {2, Nada, true, {naoRedistribuida}, 0, false, false, 0},
        {3, Nada, true, {naoRedistribuida + "\r\rFavor informar a senha para liberação."}, 1, false, true, 0},
        {3, Nada, false, {naoRedistribuida + "\r\rFavor informar a senha para liberação."}, 1, false, false, 0},
        {1, DoisDeCinco, true, {"Existem itens onde a quantidade trocada não foi totalmente redistribuída."}, 0, false,
         true, 1},
        {2, DoisDeCinco, true,
         {"A quantidade 5,00 informada na troca para o produto 000001 não foi redistribuída entre as entregas.\r\r"
          "Favor concluir a redistribuição."},
         0, false, false, 0},
        {3, DoisDeCinco, true, {}, 1, true, true, 1},
        {3, DoisDeCinco, false, {}, 1, true, false, 0},
        {2, Exato, true, {}, 0, false, true, 4},
        {3, Exato, false, {}, 0, false, true, 4},
    };
    auto entrega = TControleEntregasController::getEntregac("01", "55", "00000040", TCondicaoEntrega{{"01", "02"}, {}});
    ASSERT_TRUE(entrega && entrega->Itens());
    int senhas = 0;
    bool libera = true;
    // libera is captured by reference, so each case sets the supervisor's answer without
    // installing the hook again.
    TFrmLancamentoDeTrocas::PedeLiberacao() = [&](bool, std::string& usuario) {
        ++senhas;
        usuario = "GERENTE";
        return libera;
    };
    std::vector<std::pair<std::string, std::vector<TLinhaListaGenerica>>> listas;
    auto anterior = TfrmRedistribuicaoEntregas::MostraDiferencas();
    // Collects the lists in place of showing them, so that both their title and their lines can be
    // checked.
    TfrmRedistribuicaoEntregas::MostraDiferencas() = [&](const std::string& t, const std::vector<TLinhaListaGenerica>& l) {
        listas.emplace_back(t, l);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("rule " + std::to_string(c.regra) + ", case " + std::to_string(c.acao) + (c.libera ? ", released" : ""));
        // The setting is held by the parameters instance once it has been read, so the update
        // takes effect only together with the reset that follows it.
        con->ExecuteDirect("UPDATE PARAMENTREGA SET REGRAQTDINFORMADAMENORTROCADA = " + std::to_string(c.regra));
        TParametrosBO::ResetInstance();
        libera = c.libera;
        senhas = 0;
        listas.clear();
        msgs->shown.clear();
        TColDadosTrocaControleEntrega dados;
        TDadosTrocaControleEntrega* d = dados.Add();
        d->IdTroca = "2500000020";
        d->CodEmpresa = "01";
        d->TipoPedido = "55";
        d->CodPedido = "00000040";
        d->CodProd = "000001";
        d->IdEntregaC = 7;
        d->QtdTroca = 5;
        d->QtdOriginal = 10;
        for (const auto& e : *entrega->Itens()) d->Entregas.push_back(e.get());
        TColEntregaiRef lista;
        TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, dados, false);
        ASSERT_EQ(tela.cdsItens.RecordCount(), 3);
        // Exchanged 5, informed 2: the first item is used up and 3 remain without a delivery,
        // which is the difference the rules are about.
        if (c.acao == DoisDeCinco) {
            tela.cdsItens.First();
            tela.informaQuantidade(2);
        } else if (c.acao == Exato) {
            tela.distribui(true);
        }
        if (c.acao != Nada) tela.btnConfirmarClick();
        ListaGenericaLimpa();
        // Plants a foreign entry in the shared list before the check. If the screen added its
        // differences without clearing the list first, two lines would be shown where one is
        // expected below.
        ListaGenericaAdiciona("999999", "left behind by another check", "");
        tela.btnOKClick();
        std::vector<std::string> avisos;
        for (const auto& m : msgs->shown) avisos.push_back(m.text);
        EXPECT_EQ(avisos, c.avisos);
        EXPECT_EQ(senhas, c.senhas);
        // Both directions are checked in one line: the screen must close when the case says so and
        // stay open when it does not.
        EXPECT_EQ(tela.result() == QDialog::Accepted, c.fecha);
        EXPECT_EQ(lista.size(), c.itens);
        if (c.listaMostrada) {
            ASSERT_EQ(listas.size(), 1u);
            EXPECT_EQ(listas[0].first, titulo);
            ASSERT_EQ(listas[0].second.size(), 1u) << "only this screen's differences";
            const TLinhaListaGenerica& l = listas[0].second[0];
            EXPECT_EQ(l.Codigo, "000001");
            EXPECT_EQ(l.Mensagem, "Quantidade 5,00 informada na troca não foi redistribuída - Pedido: 00000040");
            EXPECT_EQ(l.Tipo, "CAMISA");
            EXPECT_EQ(l.Detalhe1, "Pedido: 00000040");
        } else {
            EXPECT_TRUE(listas.empty());
        }
        // With nothing confirmed the refusal comes before the differences are gathered, so the
        // state of the list is checked for the other cases only.
        if (c.acao != Nada) {
            EXPECT_EQ(ListaGenericaQuantidade(), 0) << "the list is freed after every check";
        }
        // The planted entry may still be there after a case with nothing confirmed, so the list is
        // freed before the next round.
        ListaGenericaLibera();
        // The cases with one item are those that took the whole of the first delivery. It keeps
        // its id and changes its status, with no new item created.
        if (c.itens == 1) {
            EXPECT_EQ(lista[0]->Identregai, 1);
            EXPECT_EQ(lista[0]->Status, "13");
        }
    }
    TfrmRedistribuicaoEntregas::MostraDiferencas() = anterior;
}


// The clerk's road through the redistribution with keys and clicks at 1366 x 768: the screen widens
// for the batch column and stays on the display; any column entered is the exchanged quantity;
// only digits and the comma are typed; Ctrl+Del deletes nothing; each refusal empties the cell; a
// change of document while a row is in edition asks first, and "Não" keeps the document and its
// rows; what was confirmed is what the save writes.
TEST_F(GravacaoTela, TheRedistributionIsTypedWithKeysAndClicksAndAskedBeforeItsEditionIsDropped) {
    // Fractions are forbidden for products in general, then allowed again for KIT alone. CAMISA
    // must therefore refuse 1,5, while TECIDO may take 4,5 because the rule is looked up on the
    // product it is written off as. This runs before the helper, whose parameter reset makes the
    // PARAFAT change count.
    Executa(*con, {"UPDATE PARAFAT SET CONTROLAPRODUTOFRACIONADO = 'S'", "UPDATE PRODUTO SET FRACIONADO = 'N'",
                   // TECIDO is written off as KIT, which takes fractions.
                   "UPDATE PRODUTO SET CODPRODBAIXA = '000003' WHERE CODPROD = '000002'",
                   "UPDATE PRODUTO SET FRACIONADO = 'S' WHERE CODPROD = '000003'"});
    auto entregas = DuasEntregasPendentes({1, 4.5, 2}, "LOTE-A");
    ASSERT_TRUE(entregas);
    TColDadosTrocaControleEntrega& dados = entregas->dados;

    // Without batch control the batch column never shows; with it the screen widens by the column.
    int semLote = 0;
    {
        TColEntregaiRef lista;
        TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, dados, false);
        EXPECT_TRUE(tela.grdItens->isColumnHidden(2));
        semLote = tela.width();
    }
    con->ExecuteDirect("UPDATE PARAFAT SET CONTROLELOTE = 'S'");
    TParametrosBO::ResetInstance();
    TColEntregaiRef lista;
    TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, dados, false);
    ASSERT_FALSE(tela.grdItens->isColumnHidden(2));
    EXPECT_EQ(tela.width(), semLote + tela.grdItens->columnWidth(2));
    tela.show();
    // Keys need a focused control, and the offscreen platform has no user to activate the window.
    // An active window is also what lets the refusals speak, as the end of this test shows.
    QApplication::setActiveWindow(&tela);
    QApplication::processEvents();
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(tela.frameGeometry())) << tela.frameGeometry().width();
    for (const auto& f : mvtest::VerificaGeometria::Falhas(tela, "Redistribuicao")) ADD_FAILURE() << f;

    QAbstractItemModel* itens = tela.grdItens->model();
    QAbstractItemModel* pedidos = tela.grdPedidos->model();
    // Keys go where the focus is: the grid, or the cell's editor once typing began.
    auto digita = [](const char* texto) {
        for (const char* c = texto; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    };
    auto tecla = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    };
    auto quantidade = [&](int linha) { return itens->data(itens->index(linha, 7)).toString(); };
    auto produto = [&](int linha) { return FromQString(itens->data(itens->index(linha, 0)).toString()); };

    // A click on the description enters the exchanged quantity; letters, points and spaces are not typed.
    Clica(tela.grdItens, 0, 1);
    EXPECT_EQ(tela.grdItens->currentIndex().row(), 0);
    // The click was on column 1, yet the current cell is column 7, the one that takes typing.
    EXPECT_EQ(tela.grdItens->currentIndex().column(), 7);
    digita("a. ");
    tecla(Qt::Key_Delete);
    EXPECT_EQ(QApplication::focusWidget(), tela.grdItens) << "no cell opened for a letter";
    EXPECT_EQ(quantidade(0), "0,00");
    // Ctrl+Del deletes no row in either grid.
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    tela.grdPedidos->setFocus();
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(itens->rowCount(), 2);
    EXPECT_EQ(pedidos->rowCount(), 2);

    // A text that is no number is dropped without a word.
    Clica(tela.grdItens, 0, 0);
    // Digits and commas are let through one by one, so a text with two commas can be typed. It
    // fails to convert only when the cell is left, and then the former value stays.
    digita("1,,2");
    tecla(Qt::Key_Return);
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(quantidade(0), "0,00");
    EXPECT_FALSE(tela.btnConfirmar->isEnabled());
    // Refused values empty the cell, and Enter goes on to the next row.
    const std::vector<std::pair<const char*, std::string>> recusas = {
        {"3", "Quantidade trocada informada é maior que o saldo a entregar."},
        {"2", "Quantidade trocada informada é maior que o saldo informado na troca."},
        {"1,5", "O item não pode ser fracionado."},
    };
    for (const auto& [texto, aviso] : recusas) {
        SCOPED_TRACE(texto);
        msgs->shown.clear();
        Clica(tela.grdItens, 0, 0);
        digita(texto);
        tecla(Qt::Key_Return);
        // One message per refusal: leaving the cell and moving on to the next row must not raise
        // the same refusal twice.
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, aviso);
        EXPECT_EQ(quantidade(0), "0,00");
        EXPECT_EQ(tela.grdItens->currentIndex().row(), 1);
        EXPECT_EQ(tela.grdItens->currentIndex().column(), 7);
    }
    msgs->shown.clear();
    Clica(tela.grdItens, 0, 4);
    digita("1x");  // the letter is not taken
    tecla(Qt::Key_Return);
    // A cell left by a click or by Shift+Tab is taken too.
    digita("3");
    Clica(tela.grdItens, 0, 3);
    EXPECT_EQ(quantidade(1), "3,00");
    // Comes back to row 1 and replaces the 3 with 2. After Shift+Tab the next digits are typed
    // without a click and have to land in row 1 again, where 4,50 is expected.
    Clica(tela.grdItens, 1, 3);
    digita("2");
    tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(quantidade(1), "2,00");
    // TECIDO takes a fraction through the product it is written off as; Tab past the last row goes to "&Confirmar".
    digita("4,5");
    tecla(Qt::Key_Tab);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(quantidade(0), "1,00");
    EXPECT_EQ(quantidade(1), "4,50");
    EXPECT_TRUE(tela.btnConfirmar->hasFocus());
    EXPECT_TRUE(tela.btnCancelar->isEnabled());

    // Another document, by a click and by the arrow, while rows are in edition: "Não" keeps them.
    const std::string pergunta40 = "Existe item em edição para o pedido 55-00000040.\rDeseja descartar as alterações?";
    // Checks that refusing to drop the edits left everything alone: the document grid and its
    // dataset both back on the first order, the items of that order with their typed quantities,
    // and the confirm button still enabled.
    auto mesmoDocumento = [&] {
        EXPECT_EQ(tela.grdPedidos->currentIndex().row(), 0);
        EXPECT_EQ(tela.cdsPedidos.FieldByName("CodPedido").AsString(), "00000040");
        ASSERT_EQ(itens->rowCount(), 2);
        EXPECT_EQ(produto(0), "000001");
        EXPECT_EQ(quantidade(0), "1,00");
        EXPECT_EQ(quantidade(1), "4,50");
        EXPECT_TRUE(tela.btnConfirmar->isEnabled());
    };
    // One answer is queued for one question. The message count checked after each attempt proves
    // that the question came once and not again while the selection was being put back.
    msgs->script.push_back(plat::MsgButton::No);
    Clica(tela.grdPedidos, 1, 0);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, pergunta40);
    mesmoDocumento();
    msgs->script.push_back(plat::MsgButton::No);
    tela.grdPedidos->setFocus();
    tecla(Qt::Key_Down);
    ASSERT_EQ(msgs->shown.size(), 2u);
    EXPECT_EQ(msgs->shown[1].text, pergunta40);
    mesmoDocumento();

    // Confirmed, the document is left without a word.
    QTest::mouseClick(tela.btnConfirmar, Qt::LeftButton);
    EXPECT_FALSE(tela.btnConfirmar->isEnabled());
    msgs->shown.clear();
    Clica(tela.grdPedidos, 1, 0);
    EXPECT_TRUE(msgs->shown.empty());
    ASSERT_EQ(itens->rowCount(), 1);
    EXPECT_EQ(produto(0), "000004");
    // Typed there, then the arrow back up: "Sim" drops what was typed.
    tecla(Qt::Key_Return);
    digita("2");
    tecla(Qt::Key_Return);
    EXPECT_TRUE(tela.btnConfirmar->hasFocus());
    // The yes drops the 2 typed for PECA, which had not been confirmed. Going back to that
    // document below shows 0,00, so the quantity has to be typed and confirmed a second time.
    msgs->script.push_back(plat::MsgButton::Yes);
    tela.grdPedidos->setFocus();
    tecla(Qt::Key_Up);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Existe item em edição para o pedido 55-00000041.\rDeseja descartar as alterações?");
    ASSERT_EQ(itens->rowCount(), 2);
    EXPECT_EQ(quantidade(0), "1,00") << "the confirmed document keeps its rows";
    EXPECT_FALSE(tela.btnConfirmar->isEnabled());
    Clica(tela.grdPedidos, 1, 0);
    ASSERT_EQ(itens->rowCount(), 1);
    EXPECT_EQ(quantidade(0), "0,00");
    tecla(Qt::Key_Return);
    digita("2");
    tecla(Qt::Key_Return);
    QTest::mouseClick(tela.btnConfirmar, Qt::LeftButton);
    // Saves a picture only when the variable names a directory, for looking at the screen by eye.
    // The checks do not depend on it.
    if (const char* png = std::getenv("MV_REDISTRIBUICAO_PNG"); png && *png)
        tela.grab().save(QString::fromLocal8Bit(png) + "/teclas.png");
    msgs->shown.clear();
    QTest::mouseClick(tela.btnOK, Qt::LeftButton);
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;

    // What the exchange's save writes, read back.
    ASSERT_EQ(lista.size(), 6u);
    ASSERT_TRUE(TControleEntregasController::atualizaItensEntrega(lista));
    // A NULL batch would make the whole concatenated text NULL and LIST would skip the row, so a
    // missing or empty batch is turned into a dash.
    EXPECT_EQ(Valor(*con, "SELECT LIST(IDENTREGAI || ':' || CODPROD || ':' || STATUS || ':' || CAST(QUANTIDADE AS NUMERIC(9,2))"
                          " || ':' || COALESCE(NULLIF(CODLOTE, ''), '-'), ' ') FROM (SELECT * FROM ENTREGAI ORDER BY IDENTREGAI)"),
              "1:000001:01:1.00:LOTE-A 2:000002:01:1.50:- 3:000004:01:1.00:- 101:000001:13:1.00:LOTE-A "
              "102:000002:13:4.50:- 103:000004:13:2.00:-");

    // A value refused while another window is active is emptied without a word.
    TColEntregaiRef outra;
    // This screen is not shown, so it is not the active window. The 3 exceeds what CAMISA allows
    // and is emptied as before, but no message may come up.
    TfrmRedistribuicaoEntregas fundo(0, "A", "2500000020", outra, dados, false);
    msgs->shown.clear();
    fundo.cdsItens.First();
    fundo.informaQuantidade(3);
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_DOUBLE_EQ(fundo.cdsItens.FieldByName("Quantidade").AsFloat(), 0);
}

// The clerk goes on by Enter alone: from the documents into the quantities, past the last row onto
// "&Confirmar", which Enter presses (and the program's focus on it shows), then onto "&OK", which
// Enter presses too; Enter on the focused "?" opens the distribution's help. What was confirmed is
// what the save writes.
TEST_F(GravacaoTela, EnterConfirmsTheDocumentOnTheFocusedButtonAndTheSaveWritesIt) {
    // Whole quantities this time, so no rule on fractions plays a part: 1 of 2 CAMISA and 4 of 6
    // TECIDO. The second document is left unconfirmed on purpose.
    auto entregas = DuasEntregasPendentes({1, 4, 2});
    ASSERT_TRUE(entregas);
    TColEntregaiRef lista;
    TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, entregas->dados, false);
    tela.show();
    QApplication::setActiveWindow(&tela);
    QApplication::processEvents();
    auto tecla = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    };
    auto digita = [](const char* texto) {
        for (const char* c = texto; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    };
    QAbstractItemModel* itens = tela.grdItens->model();
    auto quantidade = [&](int linha) { return itens->data(itens->index(linha, 7)).toString(); };

    // The distribution's help, by Enter on "?" once it has the focus.
    tela.btnInfoGeral->setFocus(Qt::TabFocusReason);
    // Enter reaches the button through EnterPressionaBotaoFocado, installed with the application
    // object. Qt's own push buttons answer Space and leave Enter to a dialog's default button.
    tecla(Qt::Key_Return);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text.rfind("Redistribuição de trocas na entrega:", 0), 0u) << msgs->shown[0].text;
    msgs->shown.clear();

    tela.grdPedidos->setFocus();
    tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), tela.grdItens);
    digita("1");
    tecla(Qt::Key_Return);
    digita("4");
    // Taken just before the focus moves to the button, to be compared with a second picture taken
    // once it has it.
    const QImage semFoco = tela.btnConfirmar->grab().toImage();
    tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), tela.btnConfirmar);
    EXPECT_EQ(quantidade(0), "1,00");
    EXPECT_EQ(quantidade(1), "4,00");
    // The focus the program gave it is seen.
    EXPECT_NE(tela.btnConfirmar->grab().toImage(), semFoco);
    EXPECT_TRUE(tela.btnConfirmar->isEnabled());
    tecla(Qt::Key_Return);
    EXPECT_FALSE(tela.btnConfirmar->isEnabled()) << "Enter confirmed the document";
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(tela.cdsItensEntregas.RecordCount(), 2);

    // Both edit buttons off, the focus goes on to "&OK".
    ASSERT_EQ(QApplication::focusWidget(), tela.btnOK);
    tecla(Qt::Key_Return);
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    ASSERT_TRUE(TControleEntregasController::atualizaItensEntrega(lista));
    // Only the confirmed document changes: 2 becomes 1 and 1, 6 becomes 2 and 4. PECA keeps its 3
    // and gets no new item, as its document was not confirmed.
    EXPECT_EQ(Valor(*con, "SELECT LIST(IDENTREGAI || ':' || CODPROD || ':' || STATUS || ':' || CAST(QUANTIDADE AS NUMERIC(9,2)),"
                          " ' ') FROM (SELECT * FROM ENTREGAI ORDER BY IDENTREGAI)"),
              "1:000001:01:1.00 2:000002:01:2.00 3:000004:01:3.00 101:000001:13:1.00 102:000002:13:4.00");
}

// The product panel and the hint under the items: a click on an item row shows the row's product
// and the quantity the exchange informed for it; the arrows and Tab follow the row; another
// document hides it. In return mode the texts speak of the return.
TEST_F(GravacaoTela, TheProductPanelShowsTheClickedRowsProductAndTheInformedQuantity) {
    // The 1234.5 is far above the pending 3 of PECA. It is not confirmed here and serves to show
    // the informed quantity with its thousands point, as 1.234,50.
    auto entregas = DuasEntregasPendentes({1, 4.5, 1234.5});
    ASSERT_TRUE(entregas);
    TColDadosTrocaControleEntrega& dados = entregas->dados;

    auto texto = [](QLabel* l) { return FromQString(l->text()); };
    // The last constructor argument selects the return wording. The whole round is run for both,
    // as the panel has to behave the same with either set of texts.
    for (const bool devolucao : {false, true}) {
        SCOPED_TRACE(devolucao ? "return" : "exchange");
        TColEntregaiRef lista;
        TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, dados, devolucao);
        // Grows the window to its preferred size if it is smaller and does not shrink it, so that
        // the check for cut texts judges the layout at its natural size.
        tela.resize(tela.sizeHint().expandedTo(tela.size()));
        tela.show();
        QApplication::setActiveWindow(&tela);
        QApplication::processEvents();
        EXPECT_EQ(texto(tela.lblInfoItens), devolucao ? "Clique para visualizar a quantidade informada na devolução para cada item"
                                                       : "Clique para visualizar a quantidade informada na troca para cada item");
        EXPECT_TRUE(tela.lblInfoItens->isVisible());
        EXPECT_EQ(texto(tela.lblTroca), devolucao ? "Número Pedido Devolução:" : "Número Troca:");
        // In return mode the number is shown without its first two characters, 2500000020 becoming
        // 00000020.
        EXPECT_EQ(texto(tela.lblIdTroca), devolucao ? "00000020" : "2500000020");
        // QRect::right() is the last pixel inside the rectangle, so the 1 is taken off to get the
        // free space between the labels, which is 15 pixels.
        EXPECT_EQ(tela.lblIdTroca->x() - tela.lblTroca->geometry().right() - 1, 15);
        EXPECT_FALSE(tela.pnlProduto->isVisible()) << "nothing chosen yet";
        EXPECT_EQ(texto(tela.lblProduto), "Produto:");
        EXPECT_EQ(texto(tela.lblQtdeInformada), devolucao ? "Quantidade informada na devolução:" : "Quantidade informada na troca:");
        EXPECT_EQ(FromQString(tela.gbDistribuicao->title()),
                  devolucao ? "Redistribuição de Devoluções na Entrega" : "Redistribuição de Trocas na Entrega");

        // A click on the second item row.
        QAbstractItemModel* m = tela.grdItens->model();
        ASSERT_EQ(m->rowCount(), 2);
        Clica(tela.grdItens, 1, 1);
        EXPECT_TRUE(tela.pnlProduto->isVisible());
        EXPECT_EQ(texto(tela.lblDescProduto), "000002 - TECIDO");
        EXPECT_EQ(texto(tela.lblQtdeTroca), "4,50");
        if (const char* png = std::getenv("MV_REDISTRIBUICAO_PNG"); png && *png)
            tela.grab().save(QString::fromLocal8Bit(png) + (devolucao ? "/devolucao.png" : "/troca.png"));
        // Every text of the screen whole on the display.
        for (const auto& f : mvtest::VerificaGeometria::Falhas(tela, "Redistribuicao")) ADD_FAILURE() << f;

        // The arrow up, released on the first row, shows the first row's product.
        QTest::keyClick(tela.grdItens, Qt::Key_Up);
        EXPECT_EQ(texto(tela.lblDescProduto), "000001 - CAMISA");
        EXPECT_EQ(texto(tela.lblQtdeTroca), "1,00");
        // Tab goes on to the next row's quantity, with its product.
        QTest::keyClick(tela.grdItens, Qt::Key_Tab);
        EXPECT_EQ(tela.grdItens->currentIndex().row(), 1);
        EXPECT_EQ(tela.grdItens->currentIndex().column(), 7);
        EXPECT_EQ(texto(tela.lblDescProduto), "000002 - TECIDO");
        // Past the last row Enter goes to the button that ends the document.
        QTest::keyClick(tela.grdItens, Qt::Key_Return);
        // No quantity was typed, so there is nothing to confirm and the focus goes to OK. In the
        // typing tests the same step leads to the confirm button.
        EXPECT_TRUE(tela.btnOK->hasFocus());

        // Another document: the product shown belonged to the first, and goes.
        QAbstractItemModel* p = tela.grdPedidos->model();
        ASSERT_EQ(p->rowCount(), 2);
        Clica(tela.grdPedidos, 1, 0);
        EXPECT_FALSE(tela.pnlProduto->isVisible());
        // Enter in the documents goes to the quantity of its first item, with its product.
        QTest::keyClick(tela.grdPedidos, Qt::Key_Return);
        EXPECT_TRUE(tela.grdItens->hasFocus());
        EXPECT_EQ(tela.grdItens->currentIndex().column(), 7);
        EXPECT_TRUE(tela.pnlProduto->isVisible());
        EXPECT_EQ(texto(tela.lblDescProduto), "000004 - PECA");
        EXPECT_EQ(texto(tela.lblQtdeTroca), "1.234,50");
        // A quantity typed shows its row's product too.
        Clica(tela.grdPedidos, 0, 0);
        EXPECT_FALSE(tela.pnlProduto->isVisible());
        // Written through the model as the cell editor would do it, without a click on the row, so
        // the panel comes up because of the edit alone.
        ASSERT_TRUE(m->setData(m->index(0, 7), QString("1")));
        EXPECT_TRUE(tela.pnlProduto->isVisible());
        EXPECT_EQ(texto(tela.lblDescProduto), "000001 - CAMISA");
        tela.btnSairClick();
    }

    // The distribution's help.
    TColEntregaiRef lista;
    TfrmRedistribuicaoEntregas tela(0, "A", "2500000020", lista, dados, false);
    msgs->shown.clear();
    tela.btnInfoGeral->click();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text,
              "Redistribuição de trocas na entrega:\r\r- Cima p/ Baixo: O sistema irá distribuir a quantidade trocada de "
              "cima para baixo de acordo com o saldo a entregar;\r\r- Baixo p/ Cima: O sistema irá distribuir a quantidade "
              "trocada de baixo para cima de acordo com o saldo a entregar.");
    // Consulting: the balance titled "Quantidade", nothing to take, no distribution.
    TfrmRedistribuicaoEntregas consulta(0, "C", "2500000020", lista, dados, false);
    EXPECT_TRUE(consulta.grdItens->isColumnHidden(7));
    EXPECT_EQ(consulta.grdItens->model()->headerData(6, Qt::Horizontal).toString(), QString("Quantidade"));
    EXPECT_TRUE(consulta.gbDistribuicao->isHidden());
}

} // namespace
