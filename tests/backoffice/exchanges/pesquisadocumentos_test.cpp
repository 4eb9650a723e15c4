/*
 * Checks the two SQL statements behind the document search, one for order headers and one for the
 * items of a single order. The fixture stores a small set of sales, and each test fills a filter,
 * has TTrocaBO build both statements, binds the filter values with Aplica and reads the rows. The
 * items statement also needs the branch, kind and number of its order, which the caller binds
 * itself. Expected balances are worked out from the stored sales, exchanges and returns, so a
 * change to the sample rows changes the results of several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/trocabo.h"

namespace {

using mvtest::Executa;

// Formats a field with %g, so that 5.0 becomes "5" and can be joined into an expected text without
// trailing zeros.
std::string Num(plat::db::Query& q, const char* campo) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%g", q.FieldByName(campo).AsFloat());
    return texto;
}

// Sales of branch 01 around the work date: 10 (counter sale, 03/01) with two items, one partly
// exchanged and returned; 11 (invoice, 03/02); 12 (counter sale, 02/01, outside the period);
// 13 (reserved); 14 (coupon whose only unit was exchanged).
class Pesquisa : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        // The base fixture is set up first, since the inserts below go through its connection.
        AmbienteTroca::SetUp();
        // Starting from a std::string makes the + operators join text rather than add to a
        // pointer. The values go in unescaped, so they must not contain quotes.
        auto pedido = [](const char* tipo, const char* numero, const char* data) {
            return std::string("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO,"
                               " TOTALPEDIDO, FATURADO, CODOPER, CODVENDEDOR) VALUES ('01', '") +
                   tipo + "', '" + numero + "', '00000123', '" + data + "', 100, 'S', '500', '0007')";
        };
        // seq fills both SEQUENCIA and ID_ITEM, so the IDITEMDOCORIGEM of 1 in the exchange rows
        // below points at the item added with seq 1. total likewise fills both TOTALRATEADO and
        // TOTALITEM.
        auto item = [](const char* tipo, const char* numero, const char* prod, int seq, double qtde, double total) {
            return std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA,"
                               " ID_ITEM, QUANTIDADE, TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', '") +
                   tipo + "', '" + numero + "', '" + prod + "', '0000', " + std::to_string(seq) + ", " +
                   std::to_string(seq) + ", " + std::to_string(qtde) + ", " + std::to_string(total) + ", " +
                   std::to_string(total) + ", 'UN', '00000123')";
        };
        // What is left decides which orders appear: the first item of order 10 keeps 10 - 3 - 2 =
        // 5, while order 14 has 1 - 1 = 0. Order 13 is left out for another reason, its row in
        // RESERVASC.
        Executa(*con, {
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) VALUES ('500', 'VENDA', '2', 'N', 'N')",
            pedido("55", "00000010", "2025-03-01"),
            pedido("51", "00000011", "2025-03-02"),
            pedido("55", "00000012", "2025-02-01"),
            pedido("55", "00000013", "2025-03-03"),
            pedido("56", "00000014", "2025-03-04"),
            item("55", "00000010", "000001", 1, 10, 100),
            item("55", "00000010", "000002", 2, 2, 20),
            item("51", "00000011", "000001", 1, 1, 50),
            item("55", "00000012", "000001", 1, 1, 50),
            item("55", "00000013", "000001", 1, 1, 50),
            item("56", "00000014", "000001", 1, 1, 50),
            "INSERT INTO RESERVASC (CODRESERVA, CODEMPRESA, CODPEDIDO) VALUES ('00000001', '01', '00000013')",
            "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
            " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('2500000001', 1, '000001', '0000', 3, '01', '55',"
            " '00000010', 1)",
            "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
            " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('2500000002', 1, '000001', '0000', 1, '01', '56',"
            " '00000014', 1)",
            "INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, DOCTOORIGEM, TIPODOCTOORIGEM, QUANTIDADE)"
            " VALUES ('01', '000001', '0000', '00000010', 'PD', 2)",
        });
    }

    // The first day belongs to the period: order 10 is dated 2025-03-01 and is expected in the
    // results.
    TFiltroPesquisaDocumentos Periodo() {
        TFiltroPesquisaDocumentos f;
        f.DataIni = plat::EncodeDate(2025, 3, 1);
        f.DataFim = plat::EncodeDate(2025, 3, 5);
        return f;
    }

    // The order numbers the header statement lists, in its order.
    std::vector<std::string> Cabecalhos(const TFiltroPesquisaDocumentos& f) {
        TConsultaSQL cab, itens;
        // One call builds both statements, so an items object has to be passed even though only
        // the headers are run here.
        TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, f);
        plat::db::Query q(*con);
        q.SetSQL(cab.Sql);
        // The values are bound after the SQL text is set, because the parameters they go to come
        // from that text.
        cab.Aplica(q);
        std::vector<std::string> numeros;
        for (q.Open(); !q.Eof(); q.Next()) numeros.push_back(q.FieldByName("CODPEDIDO").AsString());
        return numeros;
    }
};

// With no box ticked, all kinds are searched. PAF mode removes '55' in both situations, so ticking
// 55 and 56 leaves only '56'. The order of the list is fixed, with '55' last among ticked kinds,
// and the texts are compared exactly, including the spaces around the unticked lists.
TEST_F(Pesquisa, TheKindListFollowsTheTickedBoxesAndPafMode) {
    struct Caso {
        bool t51, t55, t56, t65, paf;
        const char* lista;
    };
    for (const Caso& c : std::vector<Caso>{{false, false, false, false, false, " '51','55','56','65' "},
                                           {false, false, false, false, true, " '51','56','65' "},
                                           {true, true, false, false, false, "'51','55'"},
                                           {false, true, true, true, false, "'56','65','55'"},
                                           {false, true, true, false, true, "'56'"}}) {
        TFiltroPesquisaDocumentos f;
        f.Tipo51 = c.t51;
        f.Tipo55 = c.t55;
        f.Tipo56 = c.t56;
        f.Tipo65 = c.t65;
        f.ModoPaf = c.paf;
        EXPECT_EQ(TTrocaBO::listaTiposPesquisa(f), c.lista);
    }
}

TEST_F(Pesquisa, HeadersOfThePeriodNewestFirstWithoutReservedOrFullyExchangedOrders) {
    auto f = Periodo();
    EXPECT_EQ(Cabecalhos(f), (std::vector<std::string>{"00000011", "00000010"}));
    f.Limite = 1;
    EXPECT_EQ(Cabecalhos(f), std::vector<std::string>{"00000011"});
    // A limit of 0 must not mean zero rows. Of the kind 55 orders, 12 is outside the period and 13
    // is reserved, which leaves order 10.
    f.Limite = 0;
    f.Tipo55 = true;
    EXPECT_EQ(Cabecalhos(f), std::vector<std::string>{"00000010"});
    // A partly exchanged coupon is listed again once it has a unit left.
    con->ExecuteDirect("UPDATE PEDIDOI SET QUANTIDADE = 2 WHERE CODPEDIDO = '00000014'");
    // Order 14 now has 2 sold less 1 exchanged, so one unit is left, and its date of 03/04 puts it
    // first.
    EXPECT_EQ(Cabecalhos(Periodo()), (std::vector<std::string>{"00000014", "00000011", "00000010"}));
}

TEST_F(Pesquisa, AnOrderTypedByNumberIgnoresThePeriodAndTypedValuesAreBound) {
    auto f = Periodo();
    // Order 12 is dated 2025-02-01, before the period, and would be missing if the dates still
    // applied.
    f.Pedidos = {"00000012"};
    EXPECT_EQ(Cabecalhos(f), std::vector<std::string>{"00000012"});
    f = Periodo();
    f.CodVendedor = "0007";
    // The seller is the same on all the sample orders, so it is the product that narrows the
    // result: only order 10 has an item of 000002.
    f.CodProduto = "000002";
    EXPECT_EQ(Cabecalhos(f), std::vector<std::string>{"00000010"});
    f = Periodo();
    // The quote would end a literal early if the text were pasted into the SQL. Bound as a
    // parameter, it is just a customer code that matches nobody.
    f.CodCliente = "O'BRIEN";
    EXPECT_TRUE(Cabecalhos(f).empty());
    f = Periodo();
    // Pasted into the statement, this text would make the condition true and list orders. An empty
    // result shows that it was compared as one value.
    f.NumSerie = "X' OR '1'='1";
    EXPECT_TRUE(Cabecalhos(f).empty());
}

TEST_F(Pesquisa, ItemsShowTheBalanceLeftAfterExchangesAndReturns) {
    TConsultaSQL cab, itens;
    TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, Periodo());
    plat::db::Query q(*con);
    q.SetSQL(itens.Sql);
    itens.Aplica(q);
    // These three parameters identify the order whose items are wanted. Aplica takes care of the
    // filter's values only, so they are bound separately for each order read.
    q.ParamByName("CODEMPRESA").AsString("01");
    q.ParamByName("TIPOPEDIDO").AsString("55");
    q.ParamByName("CODPEDIDO").AsString("00000010");
    std::vector<std::string> linhas;
    for (q.Open(); !q.Eof(); q.Next())
        linhas.push_back(q.FieldByName("CODPROD").AsString() + "/" + Num(q, "QUANTIDADE") + "/" +
                         Num(q, "QUANTITEMPEDIDO") + "/" + Num(q, "PRECOUNIT") + "/" + q.FieldByName("MARCADOR").AsString() + "/" + q.FieldByName("PRECOPROMOCIONAL").AsString() +
                         "/" + q.FieldByName("DESCGRADE").AsString());
    // Sorting keeps the comparison independent of the order in which the statement returns the
    // items. The unit price in the texts is the total over the quantity: 100 / 10 and 20 / 2 both
    // give 10.
    std::sort(linhas.begin(), linhas.end());
    // 10 sold, 3 exchanged, 2 returned.
    EXPECT_EQ(linhas, (std::vector<std::string>{"000001/5/10/10/N/N/0000 - GRADE PADRÃO",
                                                "000002/2/2/10/N/N/0000 - GRADE PADRÃO"}));

    // Once the counter sale went into a coupon, the coupon's exchanges count instead of its own.
    Executa(*con, {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO,"
                   " FATURADO, CODOPER, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO) VALUES ('01',"
                   " '56', '00000020', '00000123', '2025-03-01', 100, 'S', '500', '01', '55', '00000010')",
                   "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
                   " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('2500000003', 1, '000001', '0000', 4,"
                   " '01', '56', '00000020', 1)"});
    // Reopening runs the same statement again with the parameters already bound, now against the
    // coupon that names order 10 as its imported order.
    q.Close();
    q.Open();
    ASSERT_FALSE(q.Eof());
    while (!q.Eof() && q.FieldByName("CODPROD").AsString() != "000001") q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(Num(q, "QUANTIDADE"), "4");  // 10 sold, 4 exchanged on the coupon, 2 returned

    // With the surcharge setting the counter sale's lines are valued by their own total.
    auto f = Periodo();
    // The statements are built anew because the filter shapes their text, and the order's three
    // parameters must then be given again. The product filter leaves one row, so the query is at
    // its end after one Next.
    f.ConsideraAcrescimo = true;
    f.CodProduto = "000001";
    TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, f);
    q.SetSQL(itens.Sql);
    itens.Aplica(q);
    q.ParamByName("CODEMPRESA").AsString("01");
    q.ParamByName("TIPOPEDIDO").AsString("55");
    q.ParamByName("CODPEDIDO").AsString("00000010");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("CODPROD").AsString(), "000001");
    q.Next();
    EXPECT_TRUE(q.Eof());
}

} // namespace
