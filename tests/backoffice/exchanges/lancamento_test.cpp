/*
 * Checks the entry rules of an exchange: number lookup, line values, balances, customers, masks,
 * operations and quantities. The first tests call pure functions of the lancamentotroca namespace
 * and need no database. Those on the Entrada fixture write their own rows and settings through the
 * inherited connection con, then call the function under test. Several change a setting halfway,
 * so their statements depend on the order in which they stand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/trocabo.h"

namespace {

using mvtest::Executa;
namespace lt = lancamentotroca;

// The list holds the text as typed, then one ten-digit candidate for each two-digit year: 25 down
// to 00 is 26, plus the typed text makes 27. Each candidate is the year followed by the number
// padded with zeros to eight digits.
TEST(LancamentoTroca, ANumberTypedWithoutItsYearIsTriedUnderEveryYearDownTo2000) {
    const auto ids = lt::CandidatosIdTroca("5", 2025);
    ASSERT_EQ(ids.size(), 27u);
    EXPECT_EQ(ids[0], "5");
    EXPECT_EQ(ids[1], "2500000005");
    EXPECT_EQ(ids[2], "2400000005");
    EXPECT_EQ(ids.back(), "0000000005");
    // A longer text keeps its rightmost eight digits after the year.
    EXPECT_EQ(lt::CandidatosIdTroca("123456789", 2025)[1], "2523456789");
}

// The unit price 1.125 times 3 is 3.375, which shows how the third decimal is treated. Kind 55
// rounds it to 3.38, or cuts it to 3.37 when truncar is set, but dav brings the rounding back.
// Kind 51 keeps 3.375 even with truncar. Two of three units give 2.25, which has no third decimal
// to lose.
TEST(LancamentoTroca, TheValueOfALineTakenFromADocument) {
    struct Caso {
        const char* tipo;
        double quantidade, original;
        bool dav, truncar;
        double valor;
    };
    for (const Caso& c : std::vector<Caso>{{"55", 3, 3, false, false, 3.38},
                                           {"55", 3, 3, false, true, 3.37},
                                           {"55", 3, 3, true, true, 3.38},
                                           {"55", 2, 3, false, true, 2.25},
                                           {"51", 3, 3, false, true, 3.375}}) {
        EXPECT_DOUBLE_EQ(lt::ValorLinhaDocumento(c.tipo, 1.125, c.quantidade, c.original, c.dav, c.truncar), c.valor)
            << c.tipo << " " << c.quantidade << " " << c.truncar;
    }
}

// The first two arguments are added when they hold something: 2 + 3 = 5 in the first case,
// although the last two would give 2. Only when both are zero do the last two count, as in 1 + 3 =
// 4.
TEST(LancamentoTroca, TheBalanceADeletedLineGivesBack) {
    EXPECT_DOUBLE_EQ(lt::SaldoDevolvido(2, 3, 0, 2), 5);  // a line of a loaded exchange
    EXPECT_DOUBLE_EQ(lt::SaldoDevolvido(0, 5, 2, 3), 5);  // the balance read
    EXPECT_DOUBLE_EQ(lt::SaldoDevolvido(0, 0, 1, 3), 4);  // nothing read: what is left plus the line
}

// Both "\r\n" and a lone "\n" count as nothing, so either text uses 6 of the 250 characters and
// leaves 244.
TEST(LancamentoTroca, TheJustificationCounterIgnoresLineBreaks) {
    EXPECT_EQ(lt::TextoContador(""), "Restam 250/250 caracteres.");
    EXPECT_EQ(lt::TextoContador("ABC\r\nDEF"), "Restam 244/250 caracteres.");
    EXPECT_EQ(lt::TextoContador("ABC\nDEF"), "Restam 244/250 caracteres.");
}

// Leading zeros are ignored on both sides of the comparison. A code made only of zeros is a
// walk-in customer whatever the second argument says, while an empty second argument does not turn
// an ordinary code such as 123 into one.
TEST(LancamentoTroca, WalkInCustomersWithOrWithoutLeadingZeros) {
    EXPECT_TRUE(lt::EhClienteAvulso("999", "00000999"));
    EXPECT_TRUE(lt::EhClienteAvulso("00000999", "999"));
    EXPECT_TRUE(lt::EhClienteAvulso("00000000", ""));
    EXPECT_TRUE(lt::EhClienteAvulso("0", "123"));
    EXPECT_FALSE(lt::EhClienteAvulso("123", "999"));
    EXPECT_FALSE(lt::EhClienteAvulso("123", ""));
}

// Decimals are the digits after the point. The comma in "#,##0" only groups thousands, so that
// mask has none, and an empty mask falls back to 2.
TEST(LancamentoTroca, MaskDecimals) {
    EXPECT_EQ(lt::DecimaisDaMascara(""), 2);
    EXPECT_EQ(lt::DecimaisDaMascara("#,##0"), 0);
    EXPECT_EQ(lt::DecimaisDaMascara("#,##0.000"), 3);
    EXPECT_EQ(lt::DecimaisDaMascara("0.0000"), 4);
}

class Entrada : public mvtest::AmbienteTroca {};

// The operation is stored with ATUALEST 'S', which fits MOVIMENTACAODEESTOQUE 0 but not 1. The
// last check repeats the arguments of the first, so only the changed setting can account for the
// different answer.
TEST_F(Entrada, AnExchangeOperationMustFitTheStockSetting) {
    Executa(*con, {"INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST,"
                   " COMISSAO) VALUES ('700', 'TROCA', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
                   "INSERT INTO PARAMTROCAS (CODEMPRESA, MOVIMENTACAODEESTOQUE) VALUES ('01', 0)"});
    EXPECT_TRUE(lt::OperacaoValida(*con, "700", "S"));
    EXPECT_FALSE(lt::OperacaoValida(*con, "700", "N"));
    // Keeping the stock asks for an operation that does not update it.
    con->ExecuteDirect("UPDATE PARAMTROCAS SET MOVIMENTACAODEESTOQUE = 1");
    EXPECT_FALSE(lt::OperacaoValida(*con, "700", "S"));
}

TEST_F(Entrada, ItemsOfEachHeaderAreReadOnceAndKeepTheirChanges) {
    Executa(*con, {
        "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) VALUES ('500', 'VENDA', '2', 'N', 'N')",
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO, CODOPER)"
        " VALUES ('01', '51', '00000030', '00000123', '2025-03-02', 100, 'S', '500')",
        "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
        " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', '51', '00000030', '000001', '0000', 1, 1, 10,"
        " 100, 100, 'UN', '00000123')",
        // 3 exchanged before, 2 returned on an invoice of the order.
        "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
        " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('2500000001', 1, '000001', '0000', 3, '01', '51',"
        " '00000030', 1)",
        "INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, DOCTOORIGEM, TIPODOCTOORIGEM, QUANTIDADE)"
        " VALUES ('01', '000001', '0000', '00000030', 'PD', 2)",
    });
    TFiltroPesquisaDocumentos f;
    f.DataIni = plat::EncodeDate(2025, 3, 1);
    f.DataFim = plat::EncodeDate(2025, 3, 5);
    TConsultaSQL cab, itens;
    TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, f);
    plat::RowSet cdsCabec, cdsItens;
    lt::AbreCabecalhos(*con, cab, cdsCabec);
    ASSERT_EQ(cdsCabec.RecordCount(), 1);
    // The result tells whether the items were read by this call: true the first time, false once
    // the header's items are already in cdsItens.
    EXPECT_TRUE(lt::CarregaItensCabecalho(*con, itens, cdsCabec, cdsItens));
    ASSERT_EQ(cdsItens.RecordCount(), 1);
    // The balance is what can still be exchanged: 10 sold less 3 exchanged less 2 returned.
    EXPECT_DOUBLE_EQ(cdsItens.FieldByName("QUANTIDADE").AsFloat(), 5);
    EXPECT_EQ(cdsItens.FieldByName("CABPEDIDO").AsString(), "00000030");
    cdsItens.Edit();
    // The edit marks the loaded row. If the second call read the items again, the quantity would
    // go back to 5 and the user's change would be lost.
    cdsItens.FieldByName("QUANTIDADE").AsFloat(1);
    cdsItens.Post();
    EXPECT_FALSE(lt::CarregaItensCabecalho(*con, itens, cdsCabec, cdsItens));
    EXPECT_DOUBLE_EQ(cdsItens.FieldByName("QUANTIDADE").AsFloat(), 1);
}

TEST_F(Entrada, FractionsOnlyForProductsThatMayBeFractionedWhenControlled) {
    Executa(*con, {"UPDATE PRODUTO SET FRACIONADO = 'N' WHERE CODPROD = '000001'",
                   "UPDATE PRODUTO SET FRACIONADO = 'S' WHERE CODPROD = '000002'"});
    EXPECT_TRUE(lt::ValidaQuantidadeFracionada(*con, "000001", 2.5));  // not controlled
    // The checks below depend on this setting. With it on, a refusal also shows a message, which
    // the fixture collects in msgs->shown.
    con->ExecuteDirect("UPDATE PARAFAT SET CONTROLAPRODUTOFRACIONADO = 'S'");
    EXPECT_FALSE(lt::ValidaQuantidadeFracionada(*con, "000001", 2.5));
    EXPECT_EQ(msgs->shown.back().text, "Esse produto não pode ser fracionado.");
    // A whole quantity passes even for a product marked 'N', because only a fractional part is
    // subject to the rule.
    EXPECT_TRUE(lt::ValidaQuantidadeFracionada(*con, "000001", 2));
    EXPECT_TRUE(lt::ValidaQuantidadeFracionada(*con, "000002", 2.5));
    // A product stocked as another follows that one.
    con->ExecuteDirect("UPDATE PRODUTO SET CODPRODBAIXA = '000002' WHERE CODPROD = '000001'");
    EXPECT_TRUE(lt::ValidaQuantidadeFracionada(*con, "000001", 2.5));
}

} // namespace
