/*
 * Drives the exchange entry screen as a clerk would, calling its handlers or sending real key and
 * mouse events, then checks its widgets, its in-memory datasets and the database rows. The fixture
 * seeds one sale and swaps the modal dialogs for hooks, so a test steers them through plain fields
 * such as quantidade and liberador and reads back what they saw. The usual path is mode 1, a
 * document search, choosing the current sale line, and saving. Settings, access level and database
 * rows have to be in place before the step that reads them, so tests change them before building a
 * screen or repeating a search.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include "backoffice/exchanges/ui/aplicacaolancamento.h"
#include "core/acessos.h"
#include "core/messageutil.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/detalhetroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "nfe/engine/unidadebo.h"
#include "support/trocapagina.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Mensagem;
using plat::qt::FromQString;

// Settings, two valid operations, a reason and a counter sale (55) of 3 units valued 3.375.
class Lancamento : public mvtest::AmbienteTroca {
protected:
    // Scratch folder that MV_EXE_DIR points at for the test. The process id in its name keeps
    // parallel runs from writing over each other's preference file.
    std::filesystem::path pasta;
    // The base fixture goes first because the inserts below need its connection. The cached unit
    // object is dropped both here and in TearDown, so that no instance filled from one test's
    // database serves another.
    void SetUp() override {
        mvtest::AppLancamentoTrocas();
        AmbienteTroca::SetUp();
        TUnidadeBO::ResetInstance();
        pasta = std::filesystem::temp_directory_path() / ("lanctroca" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // Level 3 opens inclusion, change and deletion, so tests that are not about access meet no
        // closed button. It has to be in the cache before a screen is built.
        GravaNivelAcessoCache("FrmLancamentoDeTrocas", "3");
        // The customer and product searches answer with an empty choice instead of opening a
        // window that would block the run. These hooks outlive a test, and setting them again here
        // undoes whatever the previous test put in them.
        TFreCliente::AbrePesquisa() = [](plat::db::Connection*) { return std::string(); };
        TFreProduto::AbrePesquisa() = [](plat::db::Connection*) { return std::make_pair(std::string(), std::string()); };
        Executa(*con, {
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('700', 'TROCA ID', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('701', 'TROCA NID', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) VALUES ('500', 'VENDA', '2', 'N', 'N')",
            "INSERT INTO PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
            " QTDEPADRAODIASCONSULTA, CONSIDERAACRESCIMO, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE)"
            " VALUES ('01', '700', '701', 10, 30, 0, 1, 0)",
            "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')",
            "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO, CODOPER)"
            " VALUES ('01', '55', '00000040', '00000123', '2025-03-04', 3.375, 'S', '500')",
            "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
            " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', '55', '00000040', '000001', '0000', 1, 1, 3,"
            " 3.375, 3.375, 'UN', '00000123')",
            "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
            " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', '55', '00000040', '000002', '0000', 2, 2, 1,"
            " 10, 10, 'UN', '00000123')",
        });
        quantidade = -1;
        // Replaces the item detail dialog. A negative quantidade takes the whole balance offered,
        // any other value is taken as it is, and the credit equals the unit value, so no change of
        // credit arises. Reason 1 matches the row inserted above. The offered balance is kept in
        // disponivel for the test to examine.
        DetalheItemTroca() = [this](TDetalheItem& d) {
            ++dialogos;
            disponivel = d.Disponivel;
            d.Quantidade = quantidade < 0 ? d.Disponivel : quantidade;
            d.ValorCredito = d.ValorUnitario;
            d.Motivo = "1";
            d.DescMotivo = "DEFEITO";
        };
        // Replaces the prompt for a releasing user. An empty liberador means that nobody released,
        // so the hook returns false; otherwise that name is handed back as the one who did. Each
        // request is counted, refused or not.
        TFrmLancamentoDeTrocas::PedeLiberacao() = [this](bool, std::string& usuario) {
            ++liberacoes;
            usuario = liberador;
            return !liberador.empty();
        };
    }
    // Undoes SetUp with the base fixture last, since it was set up before the rest. Screens are
    // locals of the test bodies, so they are already gone when this runs.
    void TearDown() override {
        ::unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta);
        LimpaNivelAcessoCache();
        TUnidadeBO::ResetInstance();
        AmbienteTroca::TearDown();
    }

    // The screen in Inclusão with the counter sale listed.
    std::unique_ptr<TFrmLancamentoDeTrocas> TelaComPedido() {
        // The sale of 4 March lies 11 days before the fixed clock, inside the 30 days seeded in
        // PARAMTROCAS, so a search with untouched filters finds it.
        auto tela = std::make_unique<TFrmLancamentoDeTrocas>();
        tela->btnModoClick(1);
        tela->pesquisaDocumentos();
        EXPECT_EQ(tela->cdsCabec.RecordCount(), 1);
        // The sale has two lines and the selection works on the current one, so the cursor is put
        // on product 000001 explicitly. Callers that want the other line move it afterwards.
        tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
        return tela;
    }

    // Quantity the detail dialog will answer with; below zero it means everything available. It is
    // read when the dialog runs, so a test may change it between two selections.
    double quantidade = -1;
    // Balance the screen offered to the last detail dialog.
    double disponivel = 0;
    // Number of detail dialogs opened; zero proves that an item was refused before the clerk was
    // asked anything.
    int dialogos = 0;
    // Number of times a release was requested.
    int liberacoes = 0;
    // User who grants the release; empty refuses it.
    std::string liberador;
    // Holds the date at 15 March 2025 from the fixture's construction, before SetUp runs, until
    // after TearDown. The year prefixes and search periods in the tests rely on it.
    plat::ScopedClock relogio{plat::EncodeDate(2025, 3, 15)};
};

// The stored numbers have ten digits, and the first two follow the year of DATA in the 2024 and
// 2025 rows. Typing 5 finds 2400000005 while that is the sole match and 2500000005 once a 2025 row
// exists. The row with prefix 00 shows that a number from 2000 is still reached.
TEST_F(Lancamento, AShortNumberIsFoundUnderTheNewestYearThatHasIt) {
    Executa(*con, {"INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2400000005', '01', '2024-05-01', '00000123')",
                   "INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('0000000006', '01', '2000-05-01', '00000123')"});
    TFrmLancamentoDeTrocas tela;
    // Mode 4 works on an existing exchange: it opens the number field and shows the hint asking
    // for the number.
    tela.btnModoClick(4);
    ASSERT_TRUE(tela.edtIdTroca->isEnabled());
    EXPECT_EQ(FromQString(tela.pnlDica->text()), "Informe o Número da Troca.");
    tela.edtIdTroca->setText("5");
    tela.buscaTrocaPeloNumero();
    EXPECT_EQ(FromQString(tela.edtIdTroca->text()), "2400000005");
    EXPECT_TRUE(tela.TrocaCarregada);
    EXPECT_EQ(tela.vClienteCredito->Codigo(), "00000123");

    // Inserted while the screen is already open: the second lookup has to query the table again
    // rather than reuse what the first one found.
    con->ExecuteDirect("INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2500000005', '01', '2025-03-01', '00000123')");
    // The first lookup left an exchange loaded, so the screen goes back to its start before the
    // mode is chosen again.
    tela.reiniciaTela();
    tela.btnModoClick(4);
    tela.edtIdTroca->setText("5");
    tela.buscaTrocaPeloNumero();
    EXPECT_EQ(FromQString(tela.edtIdTroca->text()), "2500000005");

    // 6 exists only as 0000000006 and is found without a message; 77 exists under no year, so it
    // is refused and nothing stays loaded.
    for (const char* numero : {"6", "77"}) {
        tela.reiniciaTela();
        tela.btnModoClick(4);
        // Cleared in each round because the branch for 6 asserts that no message at all was shown.
        msgs->shown.clear();
        tela.edtIdTroca->setText(numero);
        tela.buscaTrocaPeloNumero();
        if (std::string(numero) == "6") {
            EXPECT_EQ(FromQString(tela.edtIdTroca->text()), "0000000006");
            EXPECT_TRUE(msgs->shown.empty());
        } else {
            EXPECT_EQ(Mensagem(msgs), "Troca não cadastrada");
            EXPECT_FALSE(tela.TrocaCarregada);
        }
    }
}

// The table is dropped before the screen is built, so the start-up check meets a database without
// it. It reports this in a message and closes the buttons instead of letting a query error
// through.
TEST_F(Lancamento, WithoutTheSettingsTableEverythingIsDisabled) {
    con->ExecuteDirect("DROP TABLE PARAMTROCAS");
    TFrmLancamentoDeTrocas tela;
    // Shown as the program shows it: its start-up checks run once it is on view.
    tela.show();
    QApplication::processEvents();
    EXPECT_EQ(Mensagem(msgs), "As tabelas para a rotina de trocas ainda não foram criadas.\rExecute a rotina de "
                              "atualização de banco de dados para criá-las.");
    for (QPushButton* b : {tela.btnIncluir, tela.btnAlterar, tela.btnConsultar, tela.btnPesquisar, tela.btnOk})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(Lancamento, WithoutReasonsOnlyTheReasonsButtonStaysEnabled) {
    con->ExecuteDirect("DELETE FROM TROCA_MOTIVOS");
    TFrmLancamentoDeTrocas tela;
    // Shown as the program shows it: its start-up checks run once it is on view.
    tela.show();
    QApplication::processEvents();
    // Matches a part of the text, since this message says more than the sentence checked here.
    EXPECT_NE(Mensagem(msgs).find("Todo item de troca exige a informação de um motivo cadastrado"), std::string::npos);
    // The reasons button has to stay open: it leads to the register where the lacking reason can
    // be added, so closing it would leave the clerk with no way on.
    EXPECT_TRUE(tela.btnMotivosTroca->isEnabled());
    for (QPushButton* b : {tela.btnIncluir, tela.btnAlterar, tela.btnConsultar, tela.btnPesquisar, tela.btnConfigTroca})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// Level 1 can only consult, level 2 adds inclusion and change, level 3 adds deletion. The buttons
// are read right after construction, without showing the window, so the level must be applied by
// the constructor.
TEST_F(Lancamento, AccessLevelsGateTheModes) {
    struct Caso {
        const char* nivel;
        bool inclui, altera, exclui;
    };
    for (const Caso& c : {Caso{"1", false, false, false}, Caso{"2", true, true, false}, Caso{"3", true, true, true}}) {
        // Written before the screen is built in each round; a screen already open would still show
        // the former level.
        GravaNivelAcessoCache("FrmLancamentoDeTrocas", c.nivel);
        TFrmLancamentoDeTrocas tela;
        EXPECT_EQ(tela.btnIncluir->isEnabled(), c.inclui) << c.nivel;
        EXPECT_EQ(tela.btnAlterar->isEnabled(), c.altera) << c.nivel;
        EXPECT_EQ(tela.btnExcluir->isEnabled(), c.exclui) << c.nivel;
        EXPECT_TRUE(tela.btnConsultar->isEnabled());
    }
}

// CLIENTEAV holds 999, yet both 999 and 00000999 are refused, so the typed code has to be brought
// to the stored eight digits before it is compared. Code 00000000 is refused although the setting
// does not name it. A refusal also empties the field, so the rejected code cannot go on to the
// save.
TEST_F(Lancamento, WalkInAndDeactivatedCustomersCannotReceiveTheCredit) {
    Executa(*con, {"UPDATE PARAFAT SET CLIENTEAV = '999'",
                   "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'AVULSO', 'S')",
                   "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000000', 'CONSUMIDOR', 'S')",
                   "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000777', 'INATIVO', 'N')"});
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    struct Caso {
        const char* codigo;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"999", "Não é permitido informar cliente avulso."},
                          Caso{"00000999", "Não é permitido informar cliente avulso."},
                          Caso{"00000000", "Não é permitido informar cliente avulso."},
                          Caso{"777", "Não é permitido informar cliente desativado."}}) {
        tela.vClienteCredito->SetCodigo(c.codigo);
        // Setting the code from the program moves no focus, so the exit handler that validates it
        // is called by hand.
        tela.vClienteCreditoExit();
        EXPECT_EQ(Mensagem(msgs), c.mensagem) << c.codigo;
        EXPECT_TRUE(tela.vClienteCredito->Codigo().empty()) << c.codigo;
    }
    msgs->shown.clear();
    // The accepted case: 123 is padded to 00000123, the registered code, and stays in the field.
    tela.vClienteCredito->SetCodigo("123");
    tela.vClienteCreditoExit();
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(tela.vClienteCredito->Codigo(), "00000123");
}

// TRUNCARVALORES decides the half cent of 3.375: N rounds it up to 3.38 and S cuts it to 3.37.
// Taking 2 of the 3 units gives 2 x 1.125 = 2.25, with nothing left to cut.
TEST_F(Lancamento, TheWholeBalanceOfACounterSaleIsValuedToCents) {
    struct Caso {
        const char* truncar;
        double quantidade;
        double valor;
    };
    for (const Caso& c : {Caso{"N", -1, 3.38}, Caso{"S", -1, 3.37}, Caso{"S", 2, 2.25}}) {
        con->ExecuteDirect("DELETE FROM PARAPDV");
        con->ExecuteDirect(std::string("INSERT INTO PARAPDV (CODEMPRESA, TRUNCARVALORES) VALUES ('01', '") + c.truncar + "')");
        // The parameters object keeps what it has read, so it is discarded after the row changes
        // and before the next screen uses it; otherwise the S rounds would still work with N.
        TParametrosBO::ResetInstance();
        quantidade = c.quantidade;
        auto tela = TelaComPedido();
        // The balance is 3 again in every round, because the earlier screens were discarded
        // without saving.
        EXPECT_DOUBLE_EQ(tela->cdsItens.FieldByName("QUANTIDADE").AsFloat(), 3);
        tela->selecionaItemDocumento(false);
        ASSERT_EQ(tela->cdsTrocas.RecordCount(), 1) << Mensagem(msgs);
        EXPECT_DOUBLE_EQ(tela->cdsTrocas.FieldByName("Valor").AsFloat(), c.valor) << c.truncar << c.quantidade;
        EXPECT_EQ(tela->cdsTrocas.FieldByName("Tipodoctoorig").AsString(), "55");
        EXPECT_EQ(tela->cdsTrocas.FieldByName("Documentoorig").AsString(), "00000040");
        // Choosing the item lowers the balance shown in the sale's own line: 3 - 3 = 0 for the
        // whole, 3 - 2 = 1 for the partial case.
        EXPECT_DOUBLE_EQ(tela->cdsItens.FieldByName("QUANTIDADE").AsFloat(), c.quantidade < 0 ? 0 : 3 - c.quantidade);
        EXPECT_DOUBLE_EQ(tela->TotalTroca, c.valor);
        // The window is not shown in this test, so isVisible would be false for every child.
        // isVisibleTo asks whether the label would appear if its window did.
        EXPECT_TRUE(tela->lblValorTroca->isVisibleTo(tela.get()));
    }
}

// The balance on screen goes 3, 1, 0 and back to 3: two units are taken, the same line is then
// raised to three, and finally it is deleted.
TEST_F(Lancamento, TakingTheSameItemAgainChangesItsLineAndDeletingGivesTheBalanceBack) {
    quantidade = 2;
    auto tela = TelaComPedido();
    tela->selecionaItemDocumento(false);
    ASSERT_EQ(tela->cdsTrocas.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(tela->cdsItens.FieldByName("QUANTIDADE").AsFloat(), 1);
    quantidade = 3;
    tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
    tela->selecionaItemDocumento(false);
    // Still one line: the second choice is recognised as the same sold item and replaces the
    // quantity. A second line would claim 2 + 3 = 5 of the 3 units sold.
    ASSERT_EQ(tela->cdsTrocas.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(disponivel, 3);  // the line's own quantity is open to it again
    EXPECT_DOUBLE_EQ(tela->cdsTrocas.FieldByName("Qtdetroca").AsFloat(), 3);
    tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
    EXPECT_DOUBLE_EQ(tela->cdsItens.FieldByName("QUANTIDADE").AsFloat(), 0);

    // The answer is queued before the call, because the question is asked and answered inside it.
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->excluiItemTroca(false);
    EXPECT_EQ(Mensagem(msgs), "Deseja excluir o item \"000001\"?");
    EXPECT_TRUE(tela->cdsTrocas.IsEmpty());
    tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
    EXPECT_DOUBLE_EQ(tela->cdsItens.FieldByName("QUANTIDADE").AsFloat(), 3);
    // The marker goes back to N together with the balance, so the sale's line looks untouched
    // again. The total's label disappears with the last exchange line.
    EXPECT_EQ(tela->cdsItens.FieldByName("MARCADOR").AsString(), "N");
    EXPECT_FALSE(tela->lblValorTroca->isVisibleTo(tela.get()));
}

// Two stations exchange the same sold item: station B, on an attachment of its own, records an
// exchange of the whole 3 units while the clerk at station A has them on the screen. While B's save
// is open A's save waits its bound (one second here) for B's lock and is told which item another
// station holds; once B committed, A's save reads the balance again and refuses. Each refusal is told
// by its reason alone, never after the general notice nor with a type name. Neither writes anything
// of A's: the credit and the exchanged quantity count once.
TEST_F(Lancamento, AnItemAnotherStationTookIsRefusedAndCountedOnce) {
    // With this setting the save also generates a customer credit, so a double save would show up
    // in CREDITOS as well as in TROCA_ITEM.
    con->ExecuteDirect("UPDATE PARAMTROCAS SET GERACREDITOFINALTROCA = 1");
    auto tela = TelaComPedido();
    tela->selecionaItemDocumento(false);
    ASSERT_EQ(tela->cdsTrocas.RecordCount(), 1) << Mensagem(msgs);
    tela->vClienteCredito->SetCodigo("00000123");

    // A second connection to the same database. Locks are held between transactions, so the
    // conflict needs a transaction that is not A's.
    auto estacaoB = db.Connect();
    TTrocaBO trocasB(*estacaoB);
    TTroca_cab troca;
    troca.Idtroca = "2500000900";
    troca.Codempresa = "01";
    troca.Data = plat::EncodeDate(2025, 3, 15);
    troca.Hora = "10:00:00";
    troca.Codcliente = "00000123";
    troca.Usuario = "DEMO";
    auto itens = std::make_unique<TColTroca_item>();
    // The collection owns the item and this pointer only serves to fill it in. The whole
    // collection then passes to troca through SetItens.
    TTroca_item* item = itens->Add();
    item->Idtroca = troca.Idtroca;
    item->Iditemtroca = 1;
    item->Codprod = "000001";
    item->Codgrade = "0000";
    item->Quantidade = 3;
    // The same value A's screen computes for the 3 units: 3.375 rounded to cents.
    item->Valor = 3.38;
    item->Codempresadoctoorigem = "01";
    item->Tipodoctoorigem = "55";
    item->Coddoctoorigem = "00000040";
    // Together with company, type and document number, this names the very sale line A has chosen,
    // the one with ID_ITEM 1. With another line there would be no conflict.
    item->Iditemdocorigem = 1;
    item->Motivo = 1;
    item->Unidade = "UN";
    troca.SetItens(std::move(itens));
    // The transaction is opened here and stays open after incluir, which keeps B's lock and its
    // uncommitted rows in place during the first round below.
    estacaoB->StartTransaction(1);
    ASSERT_TRUE(trocasB.incluir(&troca, false, true, false));

    // Looks through all the messages shown, so the negative checks also catch a text that is not
    // the last one.
    auto mostrou = [&](const std::string& trecho) {
        for (const auto& m : msgs->shown)
            if (m.text.find(trecho) != std::string::npos) return true;
        return false;
    };
    struct Caso {
        bool bGravou;
        const char* recusa;
    };
    // The order of the cases matters: the first needs B's transaction still open and the second
    // needs it committed, which cannot be undone. In the second, 3 sold less the 3 taken by B
    // leaves 0 against the 3 A wants.
    for (const Caso& c : {Caso{false, "Não foi possível gravar: outra estação está alterando o item 000001 do documento"
                                      " 00000040 neste momento, ou acabou de alterá-lo. Esta estação esperou por ele"
                                      " até 1 segundo e nada foi gravado"},
                          Caso{true, "O item 000001 do documento 00000040 não tem mais saldo para esta troca: restam 0"
                                     " e a troca leva 3. Outra estação já o trocou"}}) {
        if (c.bGravou) estacaoB->Commit(1);
        // Both stations run on this one thread, so an unbounded wait would hang the test: B can
        // commit only after A's save has returned. The 1 is also the second named in the expected
        // message.
        con->SetLockTimeout(1);
        msgs->shown.clear();
        tela->btnOkClick();
        EXPECT_TRUE(mostrou(c.recusa)) << c.bGravou << ": " << Mensagem(msgs);
        EXPECT_EQ(msgs->shown.size(), 1u) << c.bGravou << ": " << Mensagem(msgs);
        EXPECT_FALSE(mostrou("Houve um problema ao gravar a movimentação de troca.")) << c.bGravou;
        EXPECT_FALSE(mostrou("Error")) << c.bGravou;
        EXPECT_FALSE(mostrou("incluída com sucesso")) << c.bGravou;
        EXPECT_EQ(tela->cdsTrocas.RecordCount(), 1) << "the lines stay for the clerk";
        // A refused save has to end its transaction too; left open, it would keep its locks and an
        // old view of the data for the next attempt.
        EXPECT_FALSE(con->InTransaction());
    }
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_CAB"), 1);
    // LIST joins the rows into one text, so this single comparison checks both that there is one
    // row and what it holds. The number 2500000900 identifies it as B's.
    EXPECT_EQ(mvtest::Valor(*con, "SELECT LIST(IDTROCA || ':' || CAST(QUANTIDADE AS NUMERIC(9,2))) FROM TROCA_ITEM"),
              "2500000900:3.00");
    EXPECT_EQ(mvtest::Valor(*con, "SELECT LIST(DOCUMENTO || ':' || CAST(VALORMOVIMENTO AS NUMERIC(9,2))) FROM CREDITOS"),
              "2500000900:3.38");
    // Closes B's connection before the fixture tears the database down. trocasB still refers to
    // that connection, so it must not be used past this point.
    estacaoB.reset();
}

// A database the upgrade has not reached lacks the procedure that locks the sold item: the save is
// refused, nothing written, and the clerk reads what is missing and the command that adds it, once,
// without the general notice and without a type name.
TEST_F(Lancamento, AnExchangeOnADatabaseWithoutTheItemsLockSaysWhatToRun) {
    // Dropped before the screen is built, so loading and choosing the item still work and the lack
    // is met at the save.
    con->ExecuteDirect("DROP PROCEDURE SP_TRAVA_ITEM_TROCA");
    auto tela = TelaComPedido();
    tela->selecionaItemDocumento(false);
    ASSERT_EQ(tela->cdsTrocas.RecordCount(), 1) << Mensagem(msgs);
    tela->vClienteCredito->SetCodigo("00000123");
    msgs->shown.clear();
    tela->btnOkClick();
    ASSERT_EQ(msgs->shown.size(), 1u) << Mensagem(msgs);
    const std::string texto = msgs->shown.at(0).text;
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this sentence; whatever follows it is left open.
    EXPECT_EQ(texto.rfind("O banco de dados não tem o procedimento SP_TRAVA_ITEM_TROCA, que esta versão do sistema usa:"
                          " execute mvdb upgrade neste banco de dados",
                          0),
              0u)
        << texto;
    EXPECT_EQ(texto.find("EDatabaseError"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Exception"), std::string::npos) << texto;
    EXPECT_EQ(tela->cdsTrocas.RecordCount(), 1) << "the lines stay for the clerk";
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_CAB"), 0);
    EXPECT_FALSE(con->InTransaction());
}

// The serial's row in CONTSER leads to sale 00000040, and the exchange row for that same sale line
// gives the exchange number. The message combines both, so the clerk can find where the unit was
// returned.
TEST_F(Lancamento, AReturnedSerialNamesItsPreSaleAndExchange) {
    Executa(*con, {"INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, MOVATUAL)"
                   " VALUES ('SN1', '000001', '01', '55', '00000040', '00000123', 'N')",
                   "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
                   " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('2500000009', 1, '000001', '0000', 1, '01',"
                   " '55', '00000040', 1)"});
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    tela.edtNumSerie->setText("SN1");
    tela.pesquisaDocumentos();
    EXPECT_EQ(Mensagem(msgs), "O produto com o número de série informado já foi devolvido.\rPré-venda número: 00000040"
                              "\rTroca número: 2500000009");
    EXPECT_TRUE(tela.edtNumSerie->text().isEmpty());  // the filters are cleared
    // A typed order ignores the period.
    tela.edtDocto->setText("40");
    tela.edtDtIni->SetValue("01/01/2025");
    tela.edtDtFim->SetValue("02/01/2025");
    tela.pesquisaDocumentos();
    EXPECT_EQ(FromQString(tela.edtDocto->text()), "00000040");
    EXPECT_EQ(tela.cdsCabec.RecordCount(), 1);
}

TEST_F(Lancamento, ServiceAndPromotionalItemsAreRefused) {
    // Changed before the search, so that the line listed for product 000002 already carries the
    // service type.
    con->ExecuteDirect("UPDATE PRODUTO SET TIPOPROD = 'S' WHERE CODPROD = '000002'");
    auto tela = TelaComPedido();
    tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000002")));
    tela->selecionaItemDocumento(false);
    EXPECT_EQ(Mensagem(msgs), "Não é permitido informar itens de serviço.");
    EXPECT_TRUE(tela->cdsTrocas.IsEmpty());

    tela->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
    // The promotional mark is put straight into the listed row, not into the database, so the
    // refusal has to come from the row on screen. Post is needed for the edit to count as stored.
    tela->cdsItens.Edit();
    tela->cdsItens.FieldByName("PRECOPROMOCIONAL").AsString("S");
    tela->cdsItens.Post();
    tela->selecionaItemDocumento(false);
    EXPECT_EQ(Mensagem(msgs), "Não é permitido fazer trocas de itens que foram vendidos com preço promocional.");
    EXPECT_TRUE(tela->cdsTrocas.IsEmpty());
    // Both refusals come before the detail dialog, so the clerk is not asked for a quantity that
    // would then be thrown away.
    EXPECT_EQ(dialogos, 0);
}

// One product for each ground of refusal: service, kit, serial control and lot control. A KITCAB
// row is what makes 000003 a kit; the other three are marked in PRODUTO itself.
TEST_F(Lancamento, ProductsThatCannotBeTakenWithoutADocument) {
    Executa(*con, {"UPDATE PRODUTO SET TIPOPROD = 'S' WHERE CODPROD = '000002'",
                   "INSERT INTO KITCAB (ID_KIT, CODPROD) VALUES (1, '000003')",
                   "UPDATE PRODUTO SET CONTROLESERIE = 'S' WHERE CODPROD = '000004'",
                   "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, CONTROLELOTE) VALUES ('000005', 'LOTE', 'S', 'S')"});
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    struct Caso {
        const char* codigo;
        const char* mensagem;
    };
    for (const Caso& c :
         {Caso{"000002", "Não é possível realizar a troca de um serviço."},
          Caso{"000003", "O produto informado é um Kit. Para devolvê-lo, informe os itens que compôem o kit."},
          Caso{"000004", "O produto informado possúi controle de Série. Não é possível realizar troca de item com série sem "
                         "documento de origem."},
          Caso{"000005", "O produto informado possúi controle de Lote. Não é possível realizar troca de item com lote sem "
                         "documento de origem."}}) {
        // The field is filled first so that its being empty afterwards shows the refusal cleared
        // it. The two arguments are the product's code and the text typed, equal here because the
        // product is entered by its own code.
        tela.vProdutoSemOrig->SetCodigo(c.codigo);
        EXPECT_FALSE(tela.carregaProdutoSemOrigem(c.codigo, c.codigo));
        EXPECT_EQ(Mensagem(msgs), c.mensagem);
        EXPECT_TRUE(tela.vProdutoSemOrig->Codigo().empty());
    }
}

// Product 000002 costs 20, but its grid 0002 has a bar code and a price of 12 of its own. Read by
// that bar code, the grid is chosen and 12 becomes both the price and the suggested credit.
TEST_F(Lancamento, AGridBarCodeChoosesThatGridAndItsPrice) {
    Executa(*con, {"UPDATE PRODUTO SET GRADE = 1, PRECO = 20 WHERE CODPROD = '000002'",
                   "INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0001', 'P')",
                   "INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0002', 'M')",
                   "INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000002', '0001', 'S')",
                   "INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, PRECOGRADE, ATIVA) VALUES ('000002', '0002', '789000', 12, 'S')"});
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    tela.vProdutoSemOrig->SetCodigo("000002");
    // The second argument carries what was typed, and it alone tells the two calls of this test
    // apart.
    ASSERT_TRUE(tela.carregaProdutoSemOrigem("000002", "789000"));
    EXPECT_EQ(FromQString(tela.cmbGrade->currentText()), "0002 - M");
    EXPECT_DOUBLE_EQ(tela.edtPrecoSemOrig->Value(), 12);
    EXPECT_DOUBLE_EQ(tela.edtVlrCredito->Value(), 12);
    // Typed by its own code the grid is left to be chosen.
    ASSERT_TRUE(tela.carregaProdutoSemOrigem("000002", "000002"));
    EXPECT_EQ(tela.cmbGrade->currentIndex(), -1);
    EXPECT_EQ(tela.cmbGrade->count(), 2);
    EXPECT_DOUBLE_EQ(tela.edtPrecoSemOrig->Value(), 20);
}

// The credit is lowered from the product's price of 50 to 40, which with ALTERACREDITOITEM at 2
// calls for a release. The release is asked for when the item is selected, not when the value is
// typed.
TEST_F(Lancamento, AChangedCreditValueAsksForAReleaseAndRecordsWhoGaveIt) {
    Executa(*con, {"UPDATE PARAMTROCAS SET ALTERACREDITOITEM = 2",
                   "UPDATE PRODUTO SET UNIDADESAIDA = 'UN' WHERE CODPROD = '000001'",
                   "INSERT INTO PERMISSAOUSUARIOTROCA (ID, USUARIO, ALTERARCREDITODOITEM) VALUES (1, 'GERENTE', 1)",
                   "INSERT INTO PERMISSAOUSUARIOTROCA (ID, USUARIO, ALTERARCREDITODOITEM) VALUES (2, 'DEMO', 1)"});
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    tela.vProdutoSemOrig->SetCodigo("000001");
    ASSERT_TRUE(tela.carregaProdutoSemOrigem("000001", "000001"));
    EXPECT_DOUBLE_EQ(tela.edtPrecoSemOrig->Value(), 50);
    tela.edtQtdeSemOrig->SetValue(2);
    tela.edtVlrCredito->SetValue(40);
    tela.edtCodMotivo->setText("1");
    // Setting the text alone chooses nothing in the list; this call matches code 1 to its entry,
    // as leaving the field would.
    tela.validaMotivo(tela.edtCodMotivo, tela.cmbMotivos);
    // Nobody releases: nothing is taken.
    tela.btnSelecionarItemClick();
    EXPECT_EQ(liberacoes, 1);
    EXPECT_TRUE(tela.cdsTrocas.IsEmpty());
    liberador = "GERENTE";
    // Nothing is typed again before the second click, so the refused attempt must have left the
    // entry intact.
    tela.btnSelecionarItemClick();
    ASSERT_EQ(tela.cdsTrocas.RecordCount(), 1);
    EXPECT_EQ(tela.cdsTrocas.FieldByName("UsuLibAlteracaoCredito").AsString(), "GERENTE");
    // The line holds the total, 2 units at the changed credit of 40, not the 50 of the price.
    EXPECT_DOUBLE_EQ(tela.cdsTrocas.FieldByName("Valor").AsFloat(), 80);
    // This line has no sale behind it, and the flag tells it from the lines chosen out of a
    // document. With no grid given, it gets the default one, 0000.
    EXPECT_FALSE(tela.cdsTrocas.FieldByName("ComDoctoOrigem").AsBoolean());
    EXPECT_EQ(tela.cdsTrocas.FieldByName("DescGrade").AsString(), "0000 - GRADE PADRÃO");
    // The tab is clear for the next item.
    EXPECT_TRUE(tela.vProdutoSemOrig->Codigo().empty());
}

// Entering the reasons with no code drops the list on its first entry; leaving without a choice
// leaves no code.
TEST_F(Lancamento, TheReasonListDropsDownWhenEnteredWithoutACode) {
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    // The popup and the focus events need a window on view, unlike the tests that only read
    // values.
    tela.show();
    QApplication::processEvents();
    ASSERT_GT(tela.cmbMotivos->count(), 0);
    tela.cmbMotivos->setEnabled(true);
    // The empty code is the condition for the drop-down, so it is cleared before the focus
    // arrives.
    tela.edtCodMotivo->clear();
    tela.cmbMotivos->setFocus();
    QApplication::processEvents();
    // The list is examined only after the event loop has run, so opening it may be put off until
    // the focus change is over.
    QApplication::processEvents();
    ASSERT_TRUE(tela.cmbMotivos->view()->isVisible());
    EXPECT_EQ(tela.cmbMotivos->view()->currentIndex().row(), 0);
    tela.cmbMotivos->hidePopup();
    QApplication::processEvents();
    ASSERT_FALSE(tela.cmbMotivos->view()->isVisible());
    // With a code typed the list stays closed.
    tela.edtCodMotivo->setFocus();
    tela.edtCodMotivo->setText("1");
    tela.validaMotivo(tela.edtCodMotivo, tela.cmbMotivos);
    tela.cmbMotivos->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(tela.cmbMotivos->view()->isVisible());
    EXPECT_EQ(FromQString(tela.edtCodMotivo->text()), "1");
    // Left with no choice: the code goes.
    tela.cmbMotivos->setCurrentIndex(-1);
    tela.edtCodMotivo->setText("1");
    // The choice is removed again after the code is typed, so that the focus leaves with a code in
    // the field and nothing chosen, whatever the typing may have selected.
    tela.cmbMotivos->setCurrentIndex(-1);
    tela.edtJustificativaSemOrig->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(tela.edtCodMotivo->text().isEmpty());
}

// The reasons' register opened from the entry: a reason added there is in the list when it closes,
// and the reason already typed keeps its description beside its number.
TEST_F(Lancamento, AReasonAddedInItsRegisterIsInTheListAndTheTypedOneStays) {
    // The reasons' register has an access entry of its own, separate from the one SetUp writes for
    // the exchange screen.
    GravaNivelAcessoCache("FrmMotivosTrocas", "3");
    TFrmLancamentoDeTrocas tela;
    tela.btnModoClick(1);
    tela.show();
    QApplication::processEvents();
    tela.edtCodMotivo->setText("1");
    ASSERT_TRUE(tela.validaMotivo(tela.edtCodMotivo, tela.cmbMotivos));
    ASSERT_EQ(FromQString(tela.cmbMotivos->currentText()), "DEFEITO");
    // The hook is shared by all screens and the replacement captures this test, so the former one
    // is kept and put back right after the click.
    const auto anterior = TFrmLancamentoDeTrocas::AbreMotivos();
    // Plays the clerk adding reason 2 in the register. The row goes straight into the table, so
    // the screen can learn of it only by loading its list again once the hook returns.
    TFrmLancamentoDeTrocas::AbreMotivos() = [this](TFrmLancamentoDeTrocas&) {
        Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (2, 'AVARIA')"});
    };
    tela.btnMotivosTrocaClick();
    TFrmLancamentoDeTrocas::AbreMotivos() = anterior;
    EXPECT_GE(tela.cmbMotivos->findText("AVARIA"), 0);
    // Reloading a list normally loses its choice. Code 1 and its description must both survive, or
    // the number would stand beside no reason.
    EXPECT_EQ(FromQString(tela.edtCodMotivo->text()), "1");
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "DEFEITO");
    tela.edtCodMotivo->setText("2");
    EXPECT_TRUE(tela.validaMotivo(tela.edtCodMotivo, tela.cmbMotivos));
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "AVARIA");
}

// The line break is not counted: ABC and DEF are 6 characters, so 250 - 6 = 244 remain, where
// counting the break would give 243. A text of 260 is cut to 250, even when it is set from the
// program.
TEST_F(Lancamento, TheJustificationCounter) {
    TFrmLancamentoDeTrocas tela;
    tela.edtJustificativaSemOrig->setPlainText("ABC\nDEF");
    EXPECT_EQ(FromQString(tela.lblContador->text()), "Restam 244/250 caracteres.");
    tela.edtJustificativaSemOrig->setPlainText(QString(260, 'X'));
    EXPECT_EQ(tela.edtJustificativaSemOrig->toPlainText().size(), 250);
}

// Two screens share one file in the scratch folder: the first writes its filters on closing, the
// second starts from them and then clears them.
TEST_F(Lancamento, ThePlacementIsKeptFromTheFirstInclusionAndClearedByLimpar) {
    TFrmLancamentoDeTrocas tela;
    const auto ini = pasta / "LancamentoDeTrocas.ini";
    tela.GravaPreferencias();
    EXPECT_FALSE(std::filesystem::exists(ini));  // not active before an Inclusão
    tela.btnModoClick(1);
    tela.chkNfe->setChecked(true);
    tela.edtQtdeDoctos->SetValue(15);
    // Closing the form is what writes the file, so it comes after the filters are changed.
    tela.FormClose();
    std::ifstream f(ini);
    std::stringstream texto;
    texto << f.rdbuf();
    EXPECT_NE(texto.str().find("[LancamentoDeTrocas]"), std::string::npos);
    EXPECT_NE(texto.str().find("chkNfe.Checked=1"), std::string::npos);
    EXPECT_NE(texto.str().find("edtQtdeDoctos.Value=15"), std::string::npos);

    TFrmLancamentoDeTrocas outra;
    // The saved filters are checked once mode 1 has been entered, the same step that makes saving
    // active.
    outra.btnModoClick(1);
    EXPECT_TRUE(outra.chkNfe->isChecked());
    EXPECT_DOUBLE_EQ(outra.edtQtdeDoctos->Value(), 15);
    outra.btnLimparComOrigClick();
    // Opened anew, because the first stream has already been read to its end. The check holds
    // whether the section was removed or the whole file.
    std::ifstream g(ini);
    std::stringstream depois;
    depois << g.rdbuf();
    EXPECT_EQ(depois.str().find("[LancamentoDeTrocas]"), std::string::npos);
}

// The number typed and left with Tab is looked up as with Enter; an unknown one is refused there.
TEST_F(Lancamento, ANumberLeftWithTabIsLookedUpAsWithEnter) {
    Executa(*con, {"INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2400000005', '01', '2024-05-01', '00000123')"});
    TFrmLancamentoDeTrocas tela;
    tela.show();
    // Qt gives the keyboard focus only to widgets of the active window. Without this, Tab would
    // produce no focus change to trigger the lookup.
    QApplication::setActiveWindow(&tela);
    // The unknown number goes first, so that its refusal is seen on a screen where no exchange has
    // been loaded yet.
    for (const char* numero : {"77", "5"}) {
        tela.reiniciaTela();
        tela.btnModoClick(4);
        msgs->shown.clear();
        tela.edtIdTroca->setFocus();
        QTest::keyClicks(tela.edtIdTroca, numero);
        QTest::keyClick(tela.edtIdTroca, Qt::Key_Tab);
        if (std::string(numero) == "77") {
            EXPECT_EQ(Mensagem(msgs), "Troca não cadastrada");
            EXPECT_FALSE(tela.TrocaCarregada);
        } else {
            EXPECT_EQ(FromQString(tela.edtIdTroca->text()), "2400000005");
            EXPECT_TRUE(tela.TrocaCarregada);
            EXPECT_EQ(tela.vClienteCredito->Codigo(), "00000123");
        }
    }
}

// A bad date on the filters, then another page asked for as the display sends it (the wheel over
// the tabs, Ctrl+Tab, a click on "Sem Documento de Origem"), with that tab shown or hidden: the
// date is checked and refused once when a page could be shown, the page stays under its own tab,
// and what is typed next goes into the date, never into the product's code.
TEST_F(Lancamento, AnotherPageAskedForPastABadDateKeepsThePageAndTheTyping) {
    enum class Troca { Roda, CtrlTab, Clique };
    for (const bool semOrigem : {true, false}) {
        // Decides whether the second tab appears, so it is written before the screen is built.
        Executa(*con, {std::string("UPDATE PARAMTROCAS SET PERMITEITEMSEMDOCTOORIGEM = ") + (semOrigem ? "1" : "0")});
        for (const Troca troca : {Troca::Roda, Troca::CtrlTab, Troca::Clique}) {
            // With the tab hidden there is nothing to click; the wheel and Ctrl+Tab can still be
            // tried.
            if (troca == Troca::Clique && !semOrigem) continue;
            SCOPED_TRACE(std::to_string(static_cast<int>(troca)) + (semOrigem ? " duas abas" : " uma aba"));
            TFrmLancamentoDeTrocas tela;
            tela.resize(1366, 700);
            tela.show();
            QApplication::setActiveWindow(&tela);
            tela.btnModoClick(1);
            ASSERT_EQ(tela.tbsDocumentos->isTabVisible(1), semOrigem);
            tela.edtDtIni->setFocus();
            tela.edtDtIni->selectAll();
            // Day 32 of month 13. The digits go in without separators and the field supplies them,
            // as 01032025 reading back as 01/03/2025 shows further down.
            QTest::keyClicks(tela.edtDtIni, "32132025");
            msgs->shown.clear();
            QTabBar* abas = tela.tbsDocumentos->tabBar();
            // The wheel and click events go to the window, so positions on the tab bar are
            // converted to the window's coordinates.
            const QPoint sobreAbas = abas->mapTo(&tela, abas->tabRect(0).center());
            switch (troca) {
            case Troca::Roda: {
                // One notch downwards, which on a tab bar asks for the next tab.
                QWheelEvent roda(QPointF(sobreAbas), tela.mapToGlobal(QPointF(sobreAbas)), QPoint(), QPoint(0, -120),
                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                // Sent to the window rather than to the tab bar, so Qt finds the widget under the
                // pointer and delivers it along the path a real event takes.
                QApplication::sendEvent(tela.windowHandle(), &roda);
                break;
            }
            case Troca::CtrlTab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier); break;
            case Troca::Clique:
                QTest::mouseClick(tela.windowHandle(), Qt::LeftButton, {}, abas->mapTo(&tela, abas->tabRect(1).center()));
                break;
            }
            QApplication::processEvents();
            // With a single tab there is no page to move to, so the date is not checked and no
            // message may appear.
            if (semOrigem) {
                ASSERT_EQ(msgs->shown.size(), 1u);
                EXPECT_EQ(msgs->shown[0].text, "Data Inicial inválida.");
            } else {
                EXPECT_TRUE(msgs->shown.empty()) << Mensagem(msgs);
            }
            EXPECT_EQ(tela.tbsDocumentos->currentWidget(), tela.ComDoctoOrigem);
            // Page and tab are checked separately: a refused change could leave the bar marking
            // the second tab above the first page.
            EXPECT_EQ(tela.tbsDocumentos->widget(abas->currentIndex()), tela.ComDoctoOrigem);
            // An assertion that stops the test, because the typing that follows goes to whichever
            // widget has the focus.
            ASSERT_EQ(QApplication::focusWidget(), tela.edtDtIni);
            tela.edtDtIni->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), "01032025");
            EXPECT_EQ(tela.edtDtIni->Texto(), "01/03/2025");
            EXPECT_EQ(FromQString(tela.vProdutoSemOrig->edCodProd->text()), "");
        }
    }
}

// A button the focus is not on is never drawn as the one Enter presses: the dialog makes no button
// beside a field its default (the customer's "..." was drawn highlighted from the start).
TEST_F(Lancamento, NoButtonIsDrawnAsTheDefaultWithoutTheFocus) {
    TFrmLancamentoDeTrocas tela;
    tela.resize(1366, 700);
    tela.show();
    QApplication::setActiveWindow(&tela);
    QApplication::processEvents();
    // -1 stands for the screen as it opens, with no mode chosen; 1 enters the inclusion. The check
    // is repeated because a mode change enables other buttons and moves the focus.
    for (const int modo : {-1, 1}) {
        if (modo > 0) tela.btnModoClick(modo);
        QApplication::processEvents();
        for (QPushButton* b : tela.findChildren<QPushButton*>()) {
            if (!b->hasFocus()) {
                EXPECT_FALSE(b->isDefault()) << FromQString(b->objectName()) << " no modo " << modo;
            }
        }
    }
}

// Leaving an empty product code for the other page runs its check but opens no search, whatever
// asks for the page: the page changes, no window comes up, and what is typed next goes into the page
// asked for. The search stays on Enter in the field.
TEST_F(Lancamento, LeavingAnEmptyProductCodeForTheOtherPageOpensNoSearch) {
    using mvtest::TrocaDePagina;
    int pesquisas = 0;
    // Counts the searches and answers with a product, so a search opened by mistake would also
    // show as a code in the field. It refers to a local of this test, and SetUp replaces the hook
    // before the next one runs.
    TFreProduto::AbrePesquisa() = [&pesquisas](plat::db::Connection*) {
        ++pesquisas;
        return std::make_pair(std::string("000001"), std::string("PRODUTO"));
    };
    for (const TrocaDePagina troca : mvtest::TodasAsTrocas()) {
        // The page without a document is the last: only the ways back (and a click or the mnemonic
        // of the first tab) lead anywhere from it.
        if (!mvtest::ParaTras(troca) && troca != TrocaDePagina::Clique && troca != TrocaDePagina::Mnemonico) continue;
        SCOPED_TRACE(mvtest::NomeDaTroca(troca));
        TFrmLancamentoDeTrocas tela;
        tela.resize(1366, 700);
        tela.show();
        QApplication::setActiveWindow(&tela);
        tela.btnModoClick(1);
        tela.tbsDocumentos->setCurrentWidget(tela.SemDoctoOrigem);
        QApplication::processEvents();
        // The empty code must have the focus at the start, or leaving the page would not run the
        // field's check and the round would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), tela.vProdutoSemOrig->edCodProd);
        mvtest::TrocaPagina(tela.tbsDocumentos, troca, 0);
        EXPECT_EQ(pesquisas, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(tela.tbsDocumentos->currentWidget(), tela.ComDoctoOrigem);
        QWidget* foco = QApplication::focusWidget();
        // The focus has to land inside the page asked for; typing 456 there then shows that no key
        // still reaches the product code.
        ASSERT_TRUE(foco && tela.ComDoctoOrigem->isAncestorOf(foco));
        QTest::keyClicks(foco, "456");
        EXPECT_EQ(FromQString(tela.vProdutoSemOrig->edCodProd->text()), "");
        EXPECT_TRUE(msgs->shown.empty()) << Mensagem(msgs);
    }
    // Tab leaves the empty code as it is; Enter opens the search.
    TFrmLancamentoDeTrocas tela;
    tela.show();
    QApplication::setActiveWindow(&tela);
    tela.btnModoClick(1);
    tela.tbsDocumentos->setCurrentWidget(tela.SemDoctoOrigem);
    // Tab and Enter both finish the field, and the count tells them apart: still 0 after Tab,
    // exactly 1 after Enter.
    QTest::keyClick(tela.vProdutoSemOrig->edCodProd, Qt::Key_Tab);
    EXPECT_EQ(pesquisas, 0);
    // Tab moved the focus away, so it is brought back before Enter is pressed on the same empty
    // code.
    tela.vProdutoSemOrig->edCodProd->setFocus();
    QTest::keyClick(tela.vProdutoSemOrig->edCodProd, Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
}

} // namespace
