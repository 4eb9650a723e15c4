// The value rules of the settlement: discount limits, interest proposals, the paid value's bounds,
// returned goods and who may change the interest.
#include <gtest/gtest.h>

#include <string>

#include "core/juros.h"
#include "backoffice/receivables/liquidacaoindividual.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

// Adds nothing to AmbienteTroca; the tests use the connection con it holds and write the rows each
// rule reads.
class Regras : public mvtest::AmbienteTroca {};

// The limits are percentages of the 200.00 passed to the rule: 10 % gives 20.00 and 5 % gives
// 10.00. The limit itself is accepted and one cent more is refused. With both percentages at zero
// no percentage applies, and the discount only has to lie between zero and the open value, so
// 199.99 passes.
TEST_F(Regras, DiscountLimitsOfTheUserAndElseOfTheSystem) {
    struct Caso {
        double percUsuario, percSistema, desconto;
        bool aceito;
        std::string mensagem;
    } casos[] = {
        {10, 0, 20.00, true, ""},
        {10, 0, 20.01, false,
         "O desconto para esta liquidação ultrapassou o percentual máximo de desconto\rconfigurado para o usuário "
         "DEMO.\rO percentual máximo configurado para este usuário é de 10 %.\rO valor máximo de desconto disponível "
         "para este usuário é de R$ 20,00."},
        {10, 5, 20.00, true, ""},  // the user's limit replaces the system's
        {0, 5, 10.00, true, ""},
        {0, 5, 10.01, false,
         "O desconto para esta liquidação ultrapassou o percentual máximo de desconto\rconfigurado no sistema.\rValor "
         "máximo de desconto para esta liquidação é de: 10,00."},
        {0, 0, 199.99, true, ""},
        {0, 0, 200.01, false, "Valor desconto não pode ser maior que valor aberto."},
        {0, 0, -1, false, "Valor desconto não pode ser menor que zero."},
    };
    for (const Caso& c : casos) {
        // The user's percentage is not an argument of the rule, so it goes into CADUSUA before
        // each call, while the system's is passed in. A zero here is what lets the system's 5 %
        // take over.
        Executa(*con, {"UPDATE CADUSUA SET PERCMAXDESCLIQ = " + std::to_string(c.percUsuario)});
        const TVeredito v = ValorDescExit2(*con, c.desconto, 200.00, 200.00, "DEMO", c.percSistema);
        EXPECT_EQ(v.Aceito, c.aceito) << c.desconto;
        EXPECT_EQ(v.Mensagem, c.mensagem) << c.desconto;
    }
}

// MARIANA contains ANA, so a plain substring search would wrongly let ANA through. Comma,
// semicolon and space all separate names, and the comparison ignores case. An empty list gives the
// right to nobody, and an empty user is refused even when the list has names.
TEST_F(Regras, OnlyWholeListedNamesMayChangeTheInterest) {
    struct Caso {
        std::string lista, usuario;
        bool pode;
    } casos[] = {
        {"MARIANA", "ANA", false}, {"MARIANA, ANA", "ana", true}, {"JOSE;ANA", "ANA", true},
        {"JOSE ANA", "ANA", true}, {"", "ANA", false},           {"ANA", "", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(UsuarioPodeAlterarJuros(c.lista, c.usuario), c.pode) << c.lista;
}

TEST_F(Regras, PaidValueBounds) {
    struct Caso {
        double pago;
        std::string mensagem;
    } casos[] = {
        {102.00, ""},
        {102.01, "O valor pago não pode ser maior que o valor em aberto."},
    };
    // The ceiling is open value plus interest less discount: 100.00 + 2.50 - 0.50 = 102.00. Paying
    // exactly that is accepted.
    for (const Caso& c : casos) EXPECT_EQ(ValidaValorMaximo(c.pago, 100.00, 2.50, 0.50).Mensagem, c.mensagem);
    EXPECT_EQ(ValorPagoExit2(0, 0).Mensagem, "Valor pago não pode ser igual à zero.");
    EXPECT_EQ(ValorPagoExit2(-1, 0).Mensagem, "Valor pago não pode ser menor que zero.");
    // The second argument is the interest: 5 paid against 6 of interest is refused, while 6
    // against 6 passes because the payment may cover the interest alone.
    EXPECT_EQ(ValorPagoExit2(5, 6).Mensagem, "Valor pago não pode ser menor que o valor dos juros.");
    EXPECT_TRUE(ValorPagoExit2(6, 6).Aceito);
    EXPECT_EQ(FValidaJurosMulta(-0.01).Mensagem, "Valor de juros e multa inválido.");
}

// Both ends are inclusive of the day itself: the movement date 05/03 is accepted and the day after
// is not. A date before the issue on 01/03 is refused unless the permission is "S", which lifts
// the lower bound.
TEST_F(Regras, PaymentDateBounds) {
    const TDateTime trabalho = plat::EncodeDate(2025, 3, 5), emissao = plat::EncodeDate(2025, 3, 1);
    struct Caso {
        std::string texto, permite, mensagem;
    } casos[] = {
        {"05/03/2025", "N", ""},
        {"32/03/2025", "N", "Data inválida."},
        {"06/03/2025", "N", "Data de pagamento não pode ser maior a data do movimento."},
        {"28/02/2025", "N", "Data de pagamento não pode ser inferior a data de emissão."},
        {"28/02/2025", "S", ""},
    };
    for (const Caso& c : casos) {
        TDateTime d;
        // Only the message is compared, so an empty one stands for acceptance; the date left in d
        // is not looked at.
        EXPECT_EQ(ValidaDataPagamento(c.texto, trabalho, emissao, c.permite, d).Mensagem, c.mensagem) << c.texto;
    }
}

TEST_F(Regras, ReturnedGoodsCountUntilALaterReversal) {
    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " VALORDEVOL, SITUACAO) VALUES ('01', '00000123', 'NF', '55', 100, 5, 10, 20, '1')"});
    auto doc = TDocumentoLiquidacao::Le(*con, "01", "00000123", "NF", "55");
    ASSERT_TRUE(doc.Achou);
    // With no movements stored, the return is deducted along with discount and payment: 100 - 5 -
    // 10 - 20 = 65.
    EXPECT_DOUBLE_EQ(ValorEmAberto(*con, doc), 65.0);
    // The 06 carries NUMORD 10 and the 09 carries 9, so the 06 is the later one and the 20
    // returned stops being deducted: 100 - 5 - 10 = 85. The document is not read again, so the
    // difference comes from MOVIREC alone.
    Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD)"
                   " VALUES ('01', '00000123', 'NF', '55', '06', '000010')",
                   "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD)"
                   " VALUES ('01', '00000123', 'NF', '55', '09', '000009')"});
    EXPECT_DOUBLE_EQ(ValorEmAberto(*con, doc), 85.0);
    // Moving the 09 past the 06, 11 against 10, makes the return count again and brings back 65.
    // The order is told by NUMORD, not by the order of insertion.
    Executa(*con, {"UPDATE MOVIREC SET NUMORD = '000011' WHERE TIPOMOV = '09'"});
    EXPECT_DOUBLE_EQ(ValorEmAberto(*con, doc), 65.0);
}

TEST_F(Regras, InterestIsProposedOnlyWhenTheSettingsSaySo) {
    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " SITUACAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '55', 1000, 0, 0, '1', '2025-02-21')",
                   "INSERT INTO DESPESASDECOBRANCA (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALOR)"
                   " VALUES ('01', '00000123', 'NF', '55', 4.5)"});
    auto doc = TDocumentoLiquidacao::Le(*con, "01", "00000123", "NF", "55");
    // RegParamJuros is shared by the whole program, so it is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure; an ASSERT there would leave the test
    // before the restore.
    const TParametrosJuros guardado = RegParamJuros;
    RegParamJuros = {};
    RegParamJuros.TaxaJuros = 3;
    RegParamJuros.SugereJuros = "N";
    // Nothing is proposed although the title is ten days late and a rate is set: "N" in
    // SugereJuros outweighs both.
    EXPECT_DOUBLE_EQ(FCalculaJurosDocumento(*con, doc, "03/03/2025", "N"), 0.0);
    RegParamJuros.SugereJuros = "S";
    // Due Friday 21/02, paid Monday 03/03: 10 days at 3 % a month.
    EXPECT_NEAR(FCalculaJurosDocumento(*con, doc, "03/03/2025", "N"), 10.00, 0.005);
    RegParamJuros.TipoJuros = "C";
    // Compound interest over a third of a month: 1000 * (1.03^(10/30) - 1) = 9.90, against 10.00
    // for the simple kind.
    EXPECT_NEAR(FCalculaJurosDocumento(*con, doc, "03/03/2025", "N"), 9.90, 0.005);
    RegParamJuros = guardado;
    EXPECT_DOUBLE_EQ(FDespesasCobranca(*con, doc, "S"), 4.5);
    EXPECT_DOUBLE_EQ(FDespesasCobranca(*con, doc, "N"), 0.0);
}

// A due date on a weekend or holiday moves to the next working day, and paying by then costs
// nothing. Once that day has passed, the days count from the original due date: due Saturday 01/03
// and paid Tuesday 04/03 is 3 days, not 1. At 3 % a month on 1000 a day is worth 1.00, and the
// fine of 2 % adds 20.00. Grace works the same way: 5 days from Monday 03/03 end on Saturday
// 08/03, which moves to Monday 10/03, and on the 11th all 8 days are charged.
TEST_F(Regras, LateDaysCountFromTheDueDateAfterWeekendsHolidaysAndGrace) {
    // The holiday is stored as day and month without a year, which is why it covers both the 2025
    // and the 2026 case.
    Executa(*con, {"INSERT INTO FERIADOS (DATA, DESCRICAO) VALUES ('25/12', 'NATAL')"});
    struct Caso {
        const char* nome;
        const char* vencimento;
        const char* pagamento;
        double carencia, esperado;
    } casos[] = {
        {"saturday due, paid monday", "2025-03-01", "03/03/2025", 0, 0.00},
        {"saturday due, paid tuesday: 3 days and the fine", "2025-03-01", "04/03/2025", 0, 3.00 + 20.00},
        {"grace 5 from monday, paid the next monday", "2025-03-03", "10/03/2025", 5, 0.00},
        {"grace 5 from monday, paid the next tuesday: 8 days", "2025-03-03", "11/03/2025", 5, 8.00 + 20.00},
        {"christmas 2025 is a holiday", "2025-12-25", "26/12/2025", 0, 0.00},
        {"christmas of every year", "2026-12-25", "28/12/2026", 0, 0.00},
        {"the day after christmas is not", "2025-12-26", "29/12/2025", 0, 3.00 + 20.00},
    };
    const TParametrosJuros guardado = RegParamJuros;
    for (const Caso& c : casos) {
        // Each case reuses the same document key, so the previous row must go before the next due
        // date is inserted.
        Executa(*con, {"DELETE FROM DOCUREC",
                       "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC,"
                       " VALORPAGO, SITUACAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '55', 1000, 0, 0, '1', '" +
                           std::string(c.vencimento) + "')"});
        RegParamJuros = {};
        RegParamJuros.TaxaJuros = 3;
        RegParamJuros.JurosVmDolar = 2;
        RegParamJuros.CarenciaJuros = c.carencia;
        RegParamJuros.SugereJuros = "S";
        const auto doc = TDocumentoLiquidacao::Le(*con, "01", "00000123", "NF", "55");
        EXPECT_NEAR(FCalculaJurosDocumento(*con, doc, c.pagamento, "N"), c.esperado, 0.005) << c.nome;
    }
    RegParamJuros = guardado;
}

}  // namespace
