/*
 * Checks how CarregaItensDocumento gets from a receivable to the items of the order behind it.
 * SetUp stores four orders through Pedido, and the test adds receivables through Receber whose own
 * number or source number points at an order in differing forms. A table of cases then drives the
 * loads, and each found case must yield one item row with its product, quantity, payment term and
 * order total.
 */
#include <gtest/gtest.h>

#include "platform/data/rowset.h"
#include "backoffice/receivables/itensdocumento.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

class ItensDocumento : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        AmbienteTroca::SetUp();
        Executa(*con, {"INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('001', '30/60 DIAS')"});
        Pedido("0000000001", "N");
        Pedido("00000002", "N");
        Pedido("01000003", "N");
        Pedido("0000000004", "X");  // invoiced away
    }
    // Stores a header and two items: product 000001 with quantity 2, and product 000002 flagged
    // CANCELADO. A load that ignored the flag would return two rows.
    void Pedido(const std::string& codigo, const std::string& faturado) {
        Executa(*con, {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, CODPRAZO,"
                       " FATURADO, TOTALPEDIDO) VALUES ('01', 'PD', '" + codigo + "', '000123', '2025-01-10', '001', '" +
                           faturado + "', 80)",
                       "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE,"
                       " SEQUENCIA, QUANTIDADE, TOTALRATEADO) VALUES ('01', 'PD', '" + codigo +
                           "', '000123', '000001', '0', 1, 2, 80)",
                       "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE,"
                       " SEQUENCIA, QUANTIDADE, TOTALRATEADO, CANCELADO) VALUES ('01', 'PD', '" + codigo +
                           "', '000123', '000002', '0', 2, 1, 10, 'S')"});
    }
    void Receber(const std::string& docto, const std::string& origem) {
        Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, NUMDOCORIG) VALUES ('01',"
                       " '000123', 'DP', '" + docto + "', '" + origem + "')"});
    }
};

TEST_F(ItensDocumento, TheReceivableNamesItsOrderInThreeWays) {
    Receber("R1", "PD0000000001");    // type and code from the source number
    Receber("PD00000002", "OS0005");  // a service order's receivable: from its own number
    Receber("R3", "PD01XX000003");    // only the second reading finds it
    Receber("R4", "PD0000000004");    // the order was invoiced away
    Receber("R5", "PD9999999999");
    // The second case passes its number with blanks on both sides although it is stored without
    // them. Only R3 expects a description with no spaces around the dash, so the format also tells
    // which reading produced the row.
    struct Caso {
        std::string docto, descricao;
        bool achou;
    } casos[] = {
        {"R1", "000001 - CAMISA", true},
        {" PD00000002 ", "000001 - CAMISA", true},
        {"R3", "000001-CAMISA", true},
        {"R4", "", false},
        {"R5", "", false},
    };
    for (const auto& c : casos) {
        plat::RowSet itens;
        ASSERT_EQ(CarregaItensDocumento(*con, "01", "000123", "DP", c.docto, itens), c.achou) << c.docto;
        // For a receivable without a usable order only the return value is checked.
        if (!c.achou) continue;
        ASSERT_EQ(itens.RecordCount(), 1) << c.docto;  // the cancelled item is left out
        itens.First();
        EXPECT_EQ(itens.FieldByName("DESCPROD").AsString(), c.descricao);
        EXPECT_EQ(itens.FieldByName("QTDE").AsFloat(), 2);
        EXPECT_EQ(itens.FieldByName("PRAZO").AsString(), "30/60 DIAS");
        EXPECT_EQ(itens.FieldByName("TOTALPEDIDO").AsFloat(), 80);
    }
}

} // namespace
