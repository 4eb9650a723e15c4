/*
 * Checks how exchanges are numbered, stored, changed, deleted and looked up, through TTrocaBO and
 * in one test directly through TTroca_cabDao. The fixture builds an exchange in memory, a test
 * adjusts it and hands it to incluir, and the effects are then read back from the stock, serial,
 * batch, audit and cash tables. TTrocaBO::get() and the factory of the receivables store are
 * shared between tests, so a test that replaces a factory or dialog puts the earlier state back.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/financeirotroca.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/trocadao.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

class Troca : public mvtest::AmbienteTroca {
protected:
    // Builds an exchange with a single item and stores nothing; that is left to incluir. valor is
    // the total of the line, not a unit price: 30 for 2 units means 15 each. The origin document
    // 55/000777 is what the later lookups search by.
    std::unique_ptr<TTroca_cab> Cabecalho(const std::string& id, double valor, const std::string& unidade = "UN",
                                          double quantidade = 2) {
        auto cab = std::make_unique<TTroca_cab>();
        cab->Idtroca = id;
        cab->Codempresa = "01";
        cab->Data = plat::EncodeDate(2025, 3, 5);
        cab->Hora = "14:03";
        cab->Codcliente = "00000123";
        cab->Usuario = "DEMO";
        TTroca_item* item = cab->GetItens()->Add();
        item->Idtroca = id;
        item->Iditemtroca = 1;
        item->Codprod = "000001";
        item->Codgrade = "0000";
        item->Quantidade = quantidade;
        item->Valor = valor;
        item->Unidade = unidade;
        item->Codempresadoctoorigem = "01";
        item->Tipodoctoorigem = "55";
        item->Coddoctoorigem = "000777";
        return cab;
    }
};

TEST_F(Troca, NumbersTakeTheYearOfTodayAndWrapTheEightDigitsWithoutRestartingTheGenerator) {
    // Fixes today's date, since the first two digits of a number come from the current year.
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 15, 10, 0, 0, 0));
    con->ExecuteDirect("SET GENERATOR GEN_IDTROCA TO 4");
    EXPECT_EQ(TTrocaBO::get().gerarIdTroca(), "2500000005");
    con->ExecuteDirect("SET GENERATOR GEN_IDTROCA TO 99999998");
    EXPECT_EQ(TTrocaBO::get().gerarIdTroca(), "2599999999");
    // The generator stands at 100000000 here, one digit too many. The number starts again at
    // 00000001, not 00000000, and the next value, 100000001, gives 00000002.
    EXPECT_EQ(TTrocaBO::get().gerarIdTroca(), "2500000001");
    EXPECT_EQ(TTrocaBO::get().gerarIdTroca(), "2500000002");
    // GEN_ID with a step of 0 reads the generator without advancing it. Three calls from 99999998
    // leave it at 100000001, so the wrap is computed from the value and the generator keeps
    // counting.
    EXPECT_EQ(Valor(*con, "SELECT GEN_ID(GEN_IDTROCA, 0) FROM RDB$DATABASE"), "100000001");
}

TEST_F(Troca, IncluirWithStockMovesConvertedQuantitiesSerialsBatchesAndAuditRows) {
    // Serial and batch movements depend on these two settings. The other rows make one CX worth 12
    // base units and give batch L1 the dates that its movement will copy.
    Executa(*con, {"UPDATE PARAFAT SET CONTROLESERIE = 'S', CONTROLELOTE = 'S'",
                   "INSERT INTO PRODUNID (CODPROD, UNIDADE, MULTDIVIDE, FATORCONVERSAO, CODEMPRESA) VALUES"
                   " ('000001', 'CX', 'M', 12, '')",
                   "INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_FABRICACAO,"
                   " DT_VALIDADE) VALUES ('01', '01', '000001', 'NF1', '000001', 'L1', '2024-01-02', '2026-01-02')"});
    auto cab = Cabecalho("2500000005", 30, "CX", 2);
    TTroca_item* item = cab->GetItens()->GetItem(0);
    item->Series().Add()->Codserie = "SN1";
    auto* lote = item->Lotes().Add();
    lote->Codlote = "L1";
    lote->Quantidade = 2;
    lote->Iditemtroca = 1;
    // The second argument asks for the stock to be moved, and BAIXOUESTNATROCA records that choice
    // with the exchange.
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), true, false, false));

    plat::db::Query q(*con);
    q.SetSQL("SELECT * FROM MVGERAL_COM_ID_CHAMADAS ORDER BY SEQ");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("PTIPOMOV").AsString(), "09");
    EXPECT_EQ(q.FieldByName("PTIPOAGENTE").AsString(), "C");
    EXPECT_EQ(q.FieldByName("PCODIGOAGENTE").AsString(), "00000123");
    EXPECT_EQ(q.FieldByName("PDOCUMENTO").AsString(), "2500000005");
    // Stock is moved in the base unit: 2 CX times 12 is 24. The entry price stays per exchanged
    // unit, 30 / 2 = 15, and is not divided by the converted 24.
    EXPECT_DOUBLE_EQ(q.FieldByName("PQUANTIDADE").AsFloat(), 24);
    EXPECT_DOUBLE_EQ(q.FieldByName("PPRECOENTRADA").AsFloat(), 15);
    EXPECT_DOUBLE_EQ(q.FieldByName("PPRECOVENDA").AsFloat(), 30);
    EXPECT_EQ(q.FieldByName("POPERACAO").AsString(), "I");
    EXPECT_EQ(q.FieldByName("PID_ITEM").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("PUNIDADESAIDA").AsString(), "CX");
    q.Close();

    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM CONTSER WHERE TIPOMOV = '09' AND NUMSERIE = 'SN1'"
                          " AND CODIGOAGENTE = '00000123' AND DOCUMENTO = '2500000005'"), 1);
    // The expiry date comes from the batch row inserted above, as the exchange's own batch is
    // given only a code and a quantity.
    EXPECT_EQ(Valor(*con, "SELECT DT_VALIDADE FROM LOTES WHERE TIPOMOV = '09' AND DOCUMENTO = '2500000005'"),
              "02/01/2026");
    EXPECT_EQ(Valor(*con, "SELECT PRECO FROM LOTES WHERE TIPOMOV = '09'"), "15");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVLOTES WHERE TIPOMOV = '09' AND DOCTOORIG = '000777'"), 1);
    // The audit key joins branch 01, exchange 2500000005 and customer 00000123. The item's key
    // below adds product 000001 and grade 0000.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'TROCA_CAB' AND CHAVE = '01250000000500000123'"),
              1);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'TROCA_ITEM'"
                          " AND CHAVE = '012500000005000001230000010000'"), 1);
    EXPECT_EQ(Valor(*con, "SELECT BAIXOUESTNATROCA FROM TROCA_CAB"), "1");
    auto lida = TTrocaBO::get().buscarTroca("2500000005");
    ASSERT_TRUE(lida);
    ASSERT_EQ(lida->GetItens()->Count(), 1);
    EXPECT_EQ(lida->GetItens()->GetItem(0)->Series().Count(), 1);
    EXPECT_EQ(lida->GetItens()->GetItem(0)->Lotes().Count(), 1);
}

// Serial control is not switched on here, so the serial is kept with the exchange item but
// produces no row in CONTSER. Stock still moves, because that follows the flag of incluir.
TEST_F(Troca, WithoutSerialControlNoSerialMovementAndWithoutStockFlagNoMovementAtAll) {
    auto cab = Cabecalho("2500000006", 10);
    cab->GetItens()->GetItem(0)->Series().Add()->Codserie = "SN9";
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), true, false, false));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM CONTSER"), 0);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_ITEM_COMPLEMENTO_SERIE"), 1);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVGERAL_COM_ID_CHAMADAS"), 1);

    auto sem = Cabecalho("2500000007", 10);
    ASSERT_TRUE(TTrocaBO::get().incluir(sem.get(), false, false, false));
    EXPECT_EQ(Valor(*con, "SELECT BAIXOUESTNATROCA FROM TROCA_CAB WHERE IDTROCA = '2500000007'"), "0");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVGERAL_COM_ID_CHAMADAS"), 1);
    // The exchange was stored without moving stock, so deleting it must not move any back. The
    // count stays at the one movement of the first exchange.
    ASSERT_TRUE(TTrocaBO::get().excluir(sem.get(), false, false));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVGERAL_COM_ID_CHAMADAS"), 1);
}

TEST_F(Troca, ProductsStockedAsAnotherAndSubdivisionBasesMoveWhatTheyStandFor) {
    // Product 000001 is stocked as 000002 with a divisor of 0, and 000003 is a base whose stock is
    // held by 000004 at 25 percent.
    Executa(*con, {"UPDATE PRODUTO SET CODPRODBAIXA = '000002', FATORCONVBAIXA = 0, MULTDIVBAIXA = 'D'"
                   " WHERE CODPROD = '000001'",
                   "INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000003', '000004', 25)"});
    auto cab = Cabecalho("2500000008", 10, "UN", 3);
    TTroca_item* base = cab->GetItens()->Add();
    base->Iditemtroca = 2;
    base->Codprod = "000003";
    base->Codgrade = "0000";
    base->Quantidade = 2;
    base->Valor = 8;
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), true, false, false));
    // The factor of 0 leaves the quantity as it is, so 3 units of 000001 move 3 of 000002. Joining
    // the fields in SQL makes the database write the number, which explains the long row of
    // decimals.
    EXPECT_EQ(Valor(*con, "SELECT PCODPROD || '/' || PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE SEQ = 1"),
              "000002/3.000000000000000");
    // 25 percent of the 2 units exchanged is 0.5, moved on 000004 and not on the base product.
    EXPECT_EQ(Valor(*con, "SELECT PCODPROD || '/' || PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE SEQ = 2"),
              "000004/0.5000000000000000");
}

TEST_F(Troca, AlterarWritesTheOldAndNewTotalsOnlyWhenTheyDiffer) {
    // The audit text contains the date and time of the change, so the clock is held still.
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 5, 14, 3, 0, 0));
    auto cab = Cabecalho("2500000010", 10);
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), true, false, false));
    auto lida = TTrocaBO::get().buscarTroca("2500000010");
    lida->GetItens()->GetItem(0)->Valor = 12.5;
    ASSERT_TRUE(TTrocaBO::get().alterar(lida.get(), true, false));
    // Storing the exchange wrote an audit row too, and the condition on ACAO leaves it out.
    EXPECT_EQ(Valor(*con, "SELECT OBSERVACAO FROM MOVLOG WHERE NOMETAB = 'TROCA_CAB' AND ACAO <> 'Inclusão'"),
              "Troca alterada em: 05/03/2025 às 14:03, pelo usuário: DEMO. Total da troca alterado de R$10,00 para"
              " R$12,50.");
    // The stock of the stored items was taken back and written again for the new ones.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVGERAL WHERE DOCUMENTO = '2500000010'"), 1);
    EXPECT_EQ(Valor(*con, "SELECT VALOR FROM TROCA_ITEM WHERE IDTROCA = '2500000010'"), "12,5");

    // Clearing the log means that the queries below can only find rows written by the second
    // change.
    con->ExecuteDirect("DELETE FROM MOVLOG");
    auto de_novo = TTrocaBO::get().buscarTroca("2500000010");
    // 12.501 and the stored 12.5 are both 12,50 at two decimals, so the header's text leaves the
    // totals out. The item is still logged as altered, under product 000001 and grade 0000.
    de_novo->GetItens()->GetItem(0)->Valor = 12.501;
    ASSERT_TRUE(TTrocaBO::get().alterar(de_novo.get(), true, false));
    EXPECT_EQ(Valor(*con, "SELECT OBSERVACAO FROM MOVLOG WHERE NOMETAB = 'TROCA_CAB'"),
              "Troca alterada em: 05/03/2025 às 14:03, pelo usuário: DEMO.");
    EXPECT_EQ(Valor(*con, "SELECT OBSERVACAO FROM MOVLOG WHERE NOMETAB = 'TROCA_ITEM'"), "Item alterado:0000010000");
}

TEST_F(Troca, DeletingUndoesTodaysReturnPostingsAndReversesEarlierOnes) {
    // Two postings of returned money are prepared, one from today and one from three days ago.
    // They are tied to their exchanges only by the number in HISTORICO. The dates come from the
    // database's own TODAY, which a ScopedClock would not affect.
    Executa(*con, {"INSERT INTO PARAMTROCAS (CODEMPRESA, ABATERFINANCEIROCONTACXEXC) VALUES ('01', '1101')",
                   "INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DT_MOVIMENTO, HISTORICO, VALORMOV, DC) VALUES"
                   " ('01', '1001', CAST('TODAY' AS DATE), 'Ref. Devolução de troca nº 2500000011', 10, 'D')",
                   "INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DT_MOVIMENTO, HISTORICO, VALORMOV, DC) VALUES"
                   " ('01', '1001', CAST('TODAY' AS DATE) - 3, 'Ref. Devolução de troca nº 2500000012', 7, 'D')"});
    auto hoje = Cabecalho("2500000011", 10);
    auto antes = Cabecalho("2500000012", 7);
    ASSERT_TRUE(TTrocaBO::get().incluir(hoje.get(), false, false, false));
    ASSERT_TRUE(TTrocaBO::get().incluir(antes.get(), false, false, false));

    TTroca_cabDao dao(*con);
    ASSERT_TRUE(dao.excluir("2500000011"));
    // A posting made today is simply removed.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN WHERE HISTORICO LIKE '%2500000011%'"), 0);
    ASSERT_TRUE(dao.excluir("2500000012"));
    // An earlier posting stays as it was, and the deletion adds an opposite one. The exact
    // comparison keeps that new row, whose text begins with "Estorno", out of the count.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN WHERE HISTORICO = 'Ref. Devolução de troca nº 2500000012'"), 1);
    // The reversal turns the debit of 7 into a credit and goes to account 1101 from PARAMTROCAS,
    // not to 1001 where the original was posted.
    EXPECT_EQ(Valor(*con, "SELECT CONTACX || '/' || DC || '/' || VALORMOV FROM MOVIMEN WHERE HISTORICO LIKE 'Estorno%'"),
              "1101/C/7.000000000000000");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_CAB"), 0);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_ITEM"), 0);
    // Exchange 2500000012 is already gone, and deleting a number that is not stored returns false.
    EXPECT_FALSE(dao.excluir("2500000012"));
}

TEST_F(Troca, AReceivablesStoreHandedInRestoresAbatementsOnDeletion) {
    // Stands in for the receivables store and notes the exchange numbers it is asked about. A
    // local class cannot use the test's local variables directly, so the factory hands it a
    // pointer to the vector.
    struct Gravador : TDocurecDao {
        using TDocurecDao::TDocurecDao;
        std::vector<std::string>* restaurados;
        bool existeDocurecOrigemTroca(const std::string& id) override {
            restaurados->push_back(id);
            return true;
        }
    };
    std::vector<std::string> restaurados;
    auto anterior = DefineFabricaDocurecDao([&](plat::db::Connection& c) {
        auto g = std::make_unique<Gravador>(c);
        g->restaurados = &restaurados;
        return g;
    });
    auto cab = Cabecalho("2500000013", 10);
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, false, false));
    ASSERT_TRUE(TTrocaBO::get().excluir(cab.get(), false, false));
    // The factory holds a reference to the local vector, so it must not stay in place after the
    // test ends. The earlier one was returned by the first call.
    DefineFabricaDocurecDao(anterior);
    // One entry means that storing the exchange without abatement did not ask the store, and that
    // the deletion asked once.
    EXPECT_EQ(restaurados, std::vector<std::string>{"2500000013"});
}

TEST_F(Troca, ADialogCancelledAfterAnUnabatedOrderWritesNothing) {
    struct SemAbatimento : TDocurecDao {
        using TDocurecDao::TDocurecDao;
        bool abaterDocurecTroca(TTroca_cab&, bool) override {
            // The entry begins with the order number, branch, customer and kind, separated by
            // slashes. Together with the false result it reports an order that could not be
            // abated.
            ListaPedidosSemAbatimento.push_back("000777/01/00000123/55/10/0");
            return false;
        }
    };
    auto anterior = DefineFabricaDocurecDao(
        [](plat::db::Connection& c) { return std::make_unique<SemAbatimento>(c); });
    auto cab = Cabecalho("2500000014", 10);
    // The last argument asks for the abatement. No dialog has been defined yet, which counts as
    // cancelling, so incluir returns false and leaves neither the exchange nor an audit row.
    EXPECT_FALSE(TTrocaBO::get().incluir(cab.get(), true, false, true));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_CAB"), 0);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVLOG"), 0);
    TTrocaBO::get().DefineDialogoSemAbatimento([](const std::vector<std::string>&, const std::string&) {
        TRespostaSemAbatimento r;
        // With this answer incluir goes on although the order was not abated.
        r.Escolha = 1;
        return r;
    });
    EXPECT_TRUE(TTrocaBO::get().incluir(cab.get(), false, false, true));
    // The dialog is kept in the shared TTrocaBO object, so it is taken out again for the tests
    // that follow.
    TTrocaBO::get().DefineDialogoSemAbatimento(nullptr);
    DefineFabricaDocurecDao(anterior);
}

TEST_F(Troca, QuestionsAboutEarlierExchangesOfADocument) {
    // The temporary exchange lives until the whole expression has been evaluated, so the pointer
    // from get() is good for the length of the call.
    ASSERT_TRUE(TTrocaBO::get().incluir(Cabecalho("2500000015", 10).get(), false, false, false));
    ASSERT_TRUE(TTrocaBO::get().incluir(Cabecalho("2500000016", 10).get(), false, false, false));
    std::string ids;
    // An empty grade matches any grade. With true, the numbers of all matching exchanges are
    // joined by commas; the next call passes false and gets only the first.
    TTrocaBO::get().buscarTrocasDoItem("01", "000001", "", "000777", "55", true, ids);
    EXPECT_EQ(ids, "2500000015,2500000016");
    TTrocaBO::get().buscarTrocasDoItem("01", "000001", "0000", "000777", "55", false, ids);
    EXPECT_EQ(ids, "2500000015");
    TTrocaBO::get().buscarTrocasDoItem("01", "000009", "", "000777", "55", true, ids);
    // The text left by the previous call is cleared when nothing matches.
    EXPECT_EQ(ids, "");
    EXPECT_TRUE(TTrocaBO::get().trocaSemDocumentoEmitido("2500000015"));
    // An invoice number on an item is what makes the exchange count as having an issued document.
    con->ExecuteDirect("UPDATE TROCA_ITEM SET NUMNF = '123' WHERE IDTROCA = '2500000015'");
    EXPECT_FALSE(TTrocaBO::get().trocaSemDocumentoEmitido("2500000015"));
    // Both exchanges were stored without moving stock, which leaves stock still to be processed.
    EXPECT_TRUE(TTrocaBO::get().existeEstoqueNaoProcessado());
    EXPECT_TRUE(TTrocaBO::get().existeItemSemPedido());
    std::string tipo = "56", numero = "X";
    EXPECT_TRUE(TTrocaBO::get().validarDocumentoOrigem(tipo, numero, "", ""));
}

TEST_F(Troca, SerialsAndBatchesStillOpenToExchangeLeaveOutWhatWasExchanged) {
    Executa(*con, {
        "INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, MOVATUAL, ID_ITEM)"
        " VALUES ('S1', '000001', '01', '55', '000777', '00000123', 'S', 3)",
        "INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, MOVATUAL, ID_ITEM)"
        " VALUES ('S2', '000001', '01', '55', '000777', '00000123', 'S', 3)",
        "INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE)"
        " VALUES ('01', '55', '000777', '000001', 'L1', 3, 5)",
        "INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE)"
        " VALUES ('01', '55', '000777', '000001', 'L2', 3, 1)",
    });
    auto cab = Cabecalho("2500000020", 10);
    TTroca_item* item = cab->GetItens()->GetItem(0);
    // Must equal the ID_ITEM of 3 in the rows above, since exchanged serials and batches are taken
    // off the sold item they came from.
    item->Iditemdocorigem = 3;
    item->Series().Add()->Codserie = "S1";
    // Iditemtroca is not set on this batch, yet buscarLotesTroca below finds it under item 1.
    auto* lote = item->Lotes().Add();
    lote->Codlote = "L1";
    lote->Quantidade = 2;
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, false, false));

    auto series = TTrocaBO::get().buscarSeriesDisponiveis("000001", "01", "55", "000777", 3);
    ASSERT_TRUE(series);
    // S1 and S2 were sold on the item and S1 has been exchanged, so S2 alone is left.
    ASSERT_EQ(series->Count(), 1);
    EXPECT_EQ(series->GetItem(0)->Codserie, "S2");
    auto trocadas = TTrocaBO::get().buscarSeriesTrocadas("01", "000777", "55", "000001", "2500000020");
    ASSERT_TRUE(trocadas);
    EXPECT_EQ(trocadas->GetItem(0)->Codserie, "S1");
    // Without an exchange number the result is a null pointer, not an empty list, so callers have
    // to test it before use.
    EXPECT_EQ(TTrocaBO::get().buscarSeriesTrocadas("01", "000777", "55", "000001", ""), nullptr);

    auto lotes = TTrocaBO::get().buscarLotesDisponiveis("000001", "01", "55", "000777", 3);
    ASSERT_TRUE(lotes);
    ASSERT_EQ(lotes->Count(), 2);
    EXPECT_EQ(lotes->GetItem(0)->Codlote, "L1");
    // Batch L1 had 5 sold and 2 exchanged, which leaves 3. L2 was not touched and keeps its 1.
    EXPECT_DOUBLE_EQ(lotes->GetItem(0)->QuantidadeDisponivel, 3);
    EXPECT_DOUBLE_EQ(lotes->GetItem(1)->QuantidadeDisponivel, 1);
    auto daTroca = TTrocaBO::get().buscarLotesTroca("2500000020", "000001", 1);
    ASSERT_TRUE(daTroca);
    EXPECT_DOUBLE_EQ(daTroca->GetItem(0)->Quantidade, 2);

    auto daSerie = TTrocaBO::get().buscarTrocaDaSerie("S1");
    ASSERT_TRUE(daSerie);
    EXPECT_EQ(daSerie->Idtroca, "2500000020");
    // An empty serial finds no exchange, and the result is null.
    EXPECT_EQ(TTrocaBO::get().buscarTrocaDaSerie(""), nullptr);
}

} // namespace
