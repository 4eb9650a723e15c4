// The payment of orders rebuilt from their closing records (layout 3.10's payment indicator).
#include "nfe/engine/formapagamento.h"

#include <gtest/gtest.h>

#include "core/conexao.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

// GoogleTest builds a new fixture object for each test, so db and cn are made anew every time. cn
// is declared after db because it is initialised from it, and it is therefore destroyed first.
class FormaPagamentoTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();

    void Exec(const std::string& sql) { cn->ExecuteDirect(sql); }
    // Loads the payment of a single order through the DAO, on the same connection that Exec writes
    // with. Company '01' is fixed here, so rows inserted under another company would not belong to
    // the order asked for.
    TFormaPagamentoMirvano Carrega(const std::string& tipo, const std::string& pedido) {
        TFormaPagamentoMirvano f;
        f.CodEmpresa = "01";
        f.CodCliente = "000001";
        f.Pedidos.push_back({"01", tipo, pedido});
        TFormaPagamentoMirvanoDAO(*cn).carregar(f);
        return f;
    }
};

TEST_F(FormaPagamentoTest, CashIsNetOfChange) {
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO, VLRRECEBER) VALUES ('01', "
         "'55', 'P1', 100, 20, 0)");
    const auto f = Carrega("55", "P1");
    // 100 in cash less 20 of change leaves 80. With nothing left to receive, the order also counts
    // as paid at sight.
    EXPECT_DOUBLE_EQ(f.ValorDinheiro, 80);
    EXPECT_TRUE(f.aVista());
}

TEST_F(FormaPagamentoTest, LastInstalmentTakesTheRoundingRest) {
    // Three stored instalments of 33.33 add up to 99.99, against 100 to receive. The missing 0.01
    // goes to the last one, which becomes 33.34 while the others keep their stored value.
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO, VLRRECEBER) VALUES ('01', "
         "'51', 'P2', 0, 0, 100)");
    Exec("INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRPARC01, VENCPARC01, VLRPARC02, VENCPARC02, "
         "VLRPARC03, VENCPARC03) VALUES ('01', '51', 'P2', 33.33, '2024-02-10', 33.33, '2024-03-10', 33.33, "
         "'2024-04-10')");
    const auto f = Carrega("51", "P2");
    // ASSERT rather than EXPECT, as the lines below index into the list and must not run if it is
    // shorter.
    ASSERT_EQ(f.CondicaoPagamento.Parcelas.size(), 3u);
    EXPECT_DOUBLE_EQ(f.CondicaoPagamento.Parcelas[0].Valor, 33.33);
    EXPECT_DOUBLE_EQ(f.CondicaoPagamento.Parcelas[2].Valor, 33.34);
    EXPECT_FALSE(f.aVista());
}

TEST_F(FormaPagamentoTest, AnOrderCodeWithAQuoteLoadsItsOwnRowsOnly) {
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('01', '51', "
         "'A\"B', 10, 0)");
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('01', '51', "
         "'A', 50, 0)");
    // This code contains quotes and SQL words, yet it is plain data: the search for 'ZZZ', which
    // has no row, must still give 0.
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('01', '51', "
         "'\" Or \"1\" = \"1', 70, 0)");
    EXPECT_DOUBLE_EQ(Carrega("51", "A\"B").ValorDinheiro, 10);
    EXPECT_DOUBLE_EQ(Carrega("51", "ZZZ").ValorDinheiro, 0);
}

TEST_F(FormaPagamentoTest, AnEmptyOrderListFillsNothing) {
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('01', '51', "
         "'P', 10, 0)");
    // No company, customer or order is set; the stored row with 10 in cash must not be picked up.
    TFormaPagamentoMirvano f;
    TFormaPagamentoMirvanoDAO(*cn).carregar(f);
    EXPECT_DOUBLE_EQ(f.ValorDinheiro, 0);
    EXPECT_TRUE(f.Convenios.empty());
    EXPECT_TRUE(f.aVista());
}

TEST_F(FormaPagamentoTest, AgreementsOfAnInvoiceOfSeveralOrders) {
    Exec("INSERT INTO CONVENCEFATVARPED (CODEMPRESA, NUMERONFE, SERIENFE, CONVENIO, VALOR) VALUES ('01', "
         "'00000010', '01', 'C1', 40)");
    TFormaPagamentoMirvano f;
    f.CodEmpresa = "01";
    f.NumNf = "00000010";
    f.Serie = "01";
    f.TipoPedido = "VP";
    // For type 'VP' the order entry carries the invoice number as its code, the same value as
    // NumNf.
    f.Pedidos.push_back({"01", "VP", "00000010"});
    TFormaPagamentoMirvanoDAO(*cn).carregar(f);
    ASSERT_EQ(f.Convenios.size(), 1u);
    EXPECT_EQ(f.Convenios[0].Convenio, "C1");
    EXPECT_TRUE(f.Convenios[0].DoConvencefat);
}

TEST_F(FormaPagamentoTest, DigitalPaymentsAreNeverBankPayments) {
    // Unfinished on purpose: each call below completes it with bank, document, value and digital
    // payment id. The document '51P9' is the order type followed by the order code.
    const std::string movimento =
        "INSERT INTO MOVIBAN (CODEMPRESA, CODAGEN, CONTA, CODBANCO, NUMDOCORIG, VALORMOV, IDPAGAMENTODIGITAL) "
        "VALUES ('01', 'A', 'C', ";
    // Id 7 marks a digital payment, so bank '001' is left out; id 0 below is an ordinary movement
    // and stays.
    Exec(movimento + "'001', '51P9', 30, 7)");
    Exec(movimento + "'002', '51P9', 20, 0)");
    const auto f = Carrega("51", "P9");
    ASSERT_EQ(f.Bancos.size(), 1u);
    EXPECT_EQ(f.Bancos[0].CodBanco, "002");
}

TEST_F(FormaPagamentoTest, PaymentIndicatorOfLayout310) {
    TConexao::getInstancia().setConexao(cn.get());
    Exec("INSERT INTO CDOPERC (CODOPER, USAFORMADEPAGAMENTO) VALUES ('001', 'N')");
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('01', '55', "
         "'P1', 100, 0)");
    TConfiguracaoNFe c;
    EXPECT_EQ(TClassGerarXmlNfe::RetornaIndPag(*cn, c, "01", "001", "000001", "1", "", "P1", "55"), "0");
    // Rows and arguments are the same as in the call before, so the change from "0" to "2" comes
    // from this flag alone.
    c.FlagExecucao = true;
    EXPECT_EQ(TClassGerarXmlNfe::RetornaIndPag(*cn, c, "01", "001", "000001", "1", "", "P1", "55"), "2");
    EXPECT_THROW(TClassGerarXmlNfe::RetornaIndPag(*cn, c, "01", "001", "000001", "1", "", "", "55"), plat::Exception);
    // The singleton outlives the test and holds a bare pointer to a connection that cn owns, so it
    // is reset before the fixture destroys it.
    TConexao::ResetInstance();
}

} // namespace
