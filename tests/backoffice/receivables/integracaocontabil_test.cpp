/*
 * Checks how formula text is calculated and how a movement is turned into accounting entries. A
 * configured line names a debit, a credit and a formula; FGerarContabil works out the amount from
 * the rows given in memory, finds the accounts, fills in the history, and writes a pair to LANCCTB
 * or, in queued mode, one row to CONTABILIZACAOFUTURA. The TChamadaContabil given to the engine
 * supplies the date that is checked and decides whether a failing formula warns or raises. Lines
 * have to be inserted before FGerarContabil is called.
 */
#include <gtest/gtest.h>

#include "core/formula.h"
#include "core/rotinasreceber.h"
#include "backoffice/receivables/integracaocontabil.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

TEST(Formula, NumbersOperatorsParenthesesAndIdentifiersThroughTheResolver) {
    // Stands in for the engine's own lookup. An empty result means the name is unknown, and a name
    // used with parameters raises its own error, whose text is looked for at the end of the test.
    auto resolvedor = [](const std::string& nome, bool comParametros) -> std::optional<plat::Variant> {
        if (comParametros) throw plat::Exception(MensagemIdentificadorSemParametros(nome));
        if (nome == "TAB_MOVIREC.VALORMOV") return plat::Variant(100.5);
        if (nome == "CLIENTE.NOME") return plat::Variant(std::string("MARIA"));
        return std::nullopt;
    };
    struct Caso {
        std::string formula, resultado;
    } casos[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-TAB_MOVIREC.VALORMOV / 2", "-50,25"},
        {"TAB_MOVIREC.VALORMOV - -0.5", "101"},
        {"CLIENTE.NOME", "MARIA"},
        {"10 / 4", "2,5"},
    };
    // Numbers in a formula use a point, but the result is written with a comma: -100.5 / 2 gives
    // -50,25. Multiplication binds tighter than addition, a minus may follow another operator, and
    // a text value on its own comes through unchanged.
    for (const Caso& c : casos) {
        std::string r;
        CalculaFormula(c.formula, r, resolvedor);
        EXPECT_EQ(r, c.resultado) << c.formula;
    }
    const std::string falhas[] = {"1 / 0", "1 +", "(1 + 2", "NADA.X", "2 $ 3", "TAB_MOVIREC.VALORMOV(1)"};
    for (const std::string& f : falhas) {
        std::string r;
        try {
            CalculaFormula(f, r, resolvedor);
            ADD_FAILURE() << f;
        } catch (const std::exception& e) {
            // Whatever the cause, the error must begin with the sentence that quotes the formula;
            // searching backwards from position 0 tests for exactly that beginning.
            EXPECT_EQ(std::string(e.what()).rfind("A Fórmula \"" + f + "\" não pôde ser calculada devido ao seguinte Erro:\r\n", 0), 0u) << e.what();
        }
    }
    std::string r;
    try {
        // The resolver's message has to survive inside the wrapped error. There is no failure for
        // a call that does not throw, because the loop above already demands that this formula
        // fails.
        CalculaFormula("TAB_MOVIREC.VALORMOV(1)", r, resolvedor);
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Identifier TAB_MOVIREC.VALORMOV does not require parameters"),
                  std::string::npos);
    }
}

class Contabil : public mvtest::AmbienteTroca {
protected:
    // The two accounts are found in different ways: CX has its number 11 in the row itself, while
    // CLI points to COMPCLIENTE.CONTAREDU, which gives 222 for this customer. Only 11 has a
    // CONTACT row, so 222 has no analytic account. TPCONTABPOSTERIOR 1 makes the engine post at
    // once.
    void SetUp() override {
        mvtest::AmbienteTroca::SetUp();
        Executa(*con, {
            "INSERT INTO INTCONTABILC (CODEMPRESA, CODOPER, TPCONTABPOSTERIOR) VALUES ('01', '003', '1')",
            "INSERT INTO HISTCTB (CODIGOHIS, DESCRICAO) VALUES ('00007', 'REC. DOC *DOC, DE *CLI.')",
            "INSERT INTO INTCONTACTI (CODCONTA, CODEMPRESA, TIPOCODCONTA, CONTAREDU) VALUES ('CX', '01', 'CR', '11')",
            "INSERT INTO INTCONTACTI (CODCONTA, CODEMPRESA, TIPOCODCONTA, TABELA, CAMPO) VALUES"
            " ('CLI', '01', 'AT', 'COMPCLIENTE', 'CONTAREDU')",
            "INSERT INTO COMPCLIENTE (CODEMPRESA, CODCLIENTE, CONTAREDU) VALUES ('01', '00000123', '222')",
            "INSERT INTO CONTACT (CONTAREDU, CONTAANAL) VALUES (11, '1.1.01')",
        });
    }
    // The history code is given as 7 although HISTCTB holds 00007, so the engine has to pad it.
    // The second history formula is blank and must be skipped, or the customer's name would not
    // reach the second placeholder.
    void Linha(const std::string& debito, const std::string& credito, const std::string& formula) {
        Executa(*con, {"INSERT INTO INTCONTABILI (CODEMPRESA, CODOPER, DEBITO, CREDITO, CODIGOHIS, FORMULA, FORMULAHISTPD1,"
                       " FORMULAHISTPD2, FORMULAHISTPD3) VALUES ('01', '003', '" + debito + "', '" + credito + "', '7', '" +
                       formula + "', 'TAB_MOVIREC.CODDOCTO', '', 'TAB_CLIENTE.NOME')"});
    }
    // The movement and its rows exist in memory alone. They are defined as MOVIREC and CLIENTE,
    // while the configured formulas say TAB_MOVIREC and TAB_CLIENTE, so the engine must accept the
    // prefix.
    std::unique_ptr<TIntegracaoContabil> Motor(TChamadaContabil chamada) {
        auto m = std::make_unique<TIntegracaoContabil>(*con, std::move(chamada));
        m->Movimento = {"01", "DP", "D100", "00000123", "04", "000000000042", plat::EncodeDate(2025, 3, 5)};
        m->CodCliente = "00000123";
        m->Linhas().Define("MOVIREC", {{"VALORMOV", 80.0}, {"CODDOCTO", std::string("D100")}, {"JUROSMULTA", 0.0}});
        m->Linhas().Define("CLIENTE", {{"NOME", std::string("MARIA")}});
        return m;
    }
};

TEST_F(Contabil, ALineWritesABalancedPairCreditFirstWithItsHistoryFilledIn) {
    Linha("CLI", "CX", "TAB_MOVIREC.VALORMOV + TAB_MOVIREC.JUROSMULTA");
    Linha("CLI", "CX", "TAB_MOVIREC.JUROSMULTA");  // 0: nothing for this line
    // The first line comes to 80 + 0 = 80 and gives two rows. The second comes to 0 and gives
    // none, so the count is 2 and not 4.
    auto m = Motor(TChamadaContabil::Liquidacao(plat::EncodeDate(2025, 3, 1)));
    ASSERT_TRUE(m->FGerarContabil("01", "003"));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM LANCCTB"), 2);
    // Nothing follows the last slash because account 222 has no analytic account. It must be
    // stored as blank and not as null, since joining a null would drop the whole row from the
    // list.
    EXPECT_EQ(Valor(*con, "SELECT LIST(SEQUENCIA || NATUREZA || CONTAREDU || '/' || CONTAANAL, ';') FROM"
                          " (SELECT * FROM LANCCTB ORDER BY SEQUENCIA)"),
              "0C11/1.1.01;1D222/");
    // The shared NUMEROLANC is what ties debit and credit together as one entry.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(DISTINCT NUMEROLANC) FROM LANCCTB"), 1);
    EXPECT_EQ(Valor(*con, "SELECT FIRST 1 HISTORICO FROM LANCCTB"), "REC. DOC D100, DE MARIA.");
    EXPECT_EQ(Valor(*con, "SELECT FIRST 1 CODIGOHIS || '/' || NUMORD || '/' || CODDOCTO || '/' || USUARIO || '/' ||"
                          " TIPOLANC FROM LANCCTB"),
              "00007/000000000042/D100/DEMO/D");
    EXPECT_EQ(Valor(*con, "SELECT FIRST 1 VALORLANC FROM LANCCTB"), "80");
    // Begins with 5 March and not with the 1 March given to Liquidacao, which serves the period
    // check.
    EXPECT_EQ(Valor(*con, "SELECT FIRST 1 SUBSTRING(DATAHORA FROM 1 FOR 6) FROM LANCCTB"), "050325");
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Contabil, ADateOutsideThePostingPeriodWritesNothing) {
    Linha("CLI", "CX", "TAB_MOVIREC.VALORMOV");
    Executa(*con, {"UPDATE FILIAIS SET LANCINICIO = '2025-03-01', LANCFIM = '2025-03-31'"});
    // The movement is dated 5 March, inside the period, yet the posting is refused: what counts is
    // the date of the call, here one day too early.
    auto m = Motor(TChamadaContabil::Liquidacao(plat::EncodeDate(2025, 2, 28)));
    EXPECT_FALSE(m->FGerarContabil("01", "003"));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM LANCCTB"), 0);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Information);
    EXPECT_EQ(msgs->shown[0].text, "Data de emissão fora do período de lançamentos.\r"
                                   "Não será realizada a integração contábil dessa liquidação.");
    // The last day of the period is still accepted.
    auto dentro = Motor(TChamadaContabil::Liquidacao(plat::EncodeDate(2025, 3, 31)));
    EXPECT_TRUE(dentro->FGerarContabil("01", "003"));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM LANCCTB"), 2);
}

TEST_F(Contabil, ASecondLineWithoutAccountsLeavesNoRowOfTheFirst) {
    Linha("CLI", "CX", "TAB_MOVIREC.VALORMOV");
    // The first line could be posted by itself; this one has a debit account that does not exist.
    // An entry set is written whole or not at all, so the first line's pair must go as well.
    Linha("NADA", "CX", "TAB_MOVIREC.VALORMOV");
    auto m = Motor(TChamadaContabil::RetornoBancario(plat::EncodeDate(2025, 3, 5)));
    // In the run's transaction: the run's own work stays.
    con->StartTransaction(1);
    Executa(*con, {"INSERT INTO MOVIMEN (CODEMPRESA, HISTORICO) VALUES ('01', 'DA CORRIDA')"});
    // A missing account is reported by a message and false, not by an exception, even in the
    // return run.
    EXPECT_FALSE(m->FGerarContabil("01", "003"));
    ASSERT_TRUE(con->InTransaction());
    con->Commit(1);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM LANCCTB"), 0);
    // The row written by the run before the call is still there after its commit, so only the
    // engine's own rows were undone.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 1);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Não irá gerar lançamentos na contabilidade porque a conta contábil de \r"
                                       "crédito ou de débito não foi encontrada.");
}

TEST_F(Contabil, QueuedModeWritesOneEntryWithTheAccountsFound) {
    Executa(*con, {"UPDATE INTCONTABILC SET TPCONTABPOSTERIOR = '2'"});
    Linha("NADA", "CX", "TAB_MOVIREC.VALORMOV");
    auto m = Motor(TChamadaContabil::RetornoBancario(plat::EncodeDate(2025, 3, 5)));
    // The debit account that stops an immediate posting does not stop a queued one: it is recorded
    // as 0 in a single row holding both sides.
    ASSERT_TRUE(m->FGerarContabil("01", "003"));
    // CHAVE lists the movement's fields from branch to order number, each followed by the
    // separator, the last one included. The movement's date is not part of it.
    EXPECT_EQ(Valor(*con, "SELECT CONTAREDUDEB || '/' || CONTAREDUCRED || '/' || ORIGEMLANCAMENTO || '/' || CHAVE"
                          " FROM CONTABILIZACAOFUTURA"),
              "0/11/09/01$%$DP$%$D100$%$00000123$%$04$%$000000000042$%$");
    // The return run puts its own prefix before the history, which the settlement in the first
    // test did not have.
    EXPECT_EQ(Valor(*con, "SELECT HISTORICO FROM CONTABILIZACAOFUTURA"), "ARQ. RETORNO: REC. DOC D100, DE MARIA.");
}

TEST_F(Contabil, AFailingAmountWarnsInTheSettlementAndRaisesInTheReturnRun) {
    // The field is not among those defined by Motor, so the formula cannot be calculated.
    Linha("CLI", "CX", "TAB_MOVIREC.NAOEXISTE");
    auto liq = Motor(TChamadaContabil::Liquidacao(plat::EncodeDate(2025, 3, 5)));
    EXPECT_FALSE(liq->FGerarContabil("01", "003"));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text.rfind("Não irá realizar integração contábil para este documento.\r"
                                        "Motivo: Não conseguiu calcular o valor do lançamento contábil (A Fórmula",
                                        0),
              0u);
    auto ret = Motor(TChamadaContabil::RetornoBancario(plat::EncodeDate(2025, 3, 5)));
    // The same failure that gave the settlement a message and false is raised here, so a caller in
    // the return run must be ready to catch it. No transaction may stay open behind it.
    EXPECT_THROW(ret->FGerarContabil("01", "003"), plat::Exception);
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Contabil, PlaceholdersEndAtABlankOrAMarkAndSurplusOnesStay) {
    auto m = Motor(TChamadaContabil::Liquidacao(plat::EncodeDate(2025, 3, 5)));
    // Placeholders are filled by position, and the letters after the asterisk do not matter. The
    // comma that ends the first one is kept.
    EXPECT_EQ(m->PreencheHistorico("PAGO *A, POR *B", {"TAB_MOVIREC.CODDOCTO", "CLIENTE.NOME"}), "PAGO D100, POR MARIA");
    EXPECT_EQ(m->PreencheHistorico("SEM MARCAS", {"1"}), "SEM MARCAS");
    // There is one formula for two placeholders, so the second stays as written.
    EXPECT_EQ(m->PreencheHistorico("*A e *B!", {"TAB_MOVIREC.VALORMOV"}), "80 e *B!");
    // An operation without a configuration row counts as success with nothing to do, so true does
    // not prove that entries were written.
    EXPECT_TRUE(m->FGerarContabil("01", "999"));  // no integration for the operation
}

} // namespace
