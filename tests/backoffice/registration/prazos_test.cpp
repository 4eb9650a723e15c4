/*
 * Checks the rules for payment terms in two parts. The ProbesFixture tests write rows to a test
 * database and ask whether a term is in use, which message refuses its deactivation and which code
 * comes next. The Cronograma tests need no database: Com builds a schedule in memory and the
 * checking functions return a message, where empty text means accepted. The probes read rows that
 * Insere pads with filler values, so a test names just the columns it is about.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/registration/prazos.h"

namespace {

using namespace prazos;

// The database is declared before the connection, so the connection is destroyed first. GoogleTest
// builds a new fixture object for each test, so these members are not carried from one test to the
// next.
class ProbesFixture : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // A row with the given values and something in every other required column.
    void Insere(const std::string& tabela, std::vector<std::pair<std::string, std::string>> valores) {
        // Asks the system catalogue which columns of the table refuse null and appends a filler
        // for those the caller left out. Values are pasted into the SQL as they come, so text must
        // arrive with its own quotes, as in "'010'".
        plat::db::Query q(*con);
        // The catalogue pads its names with blanks; without TRIM the comparison with the caller's
        // column names would miss, and a column could be listed twice in the INSERT.
        q.SetSQL("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                 "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T AND RF.RDB$NULL_FLAG = 1");
        q.ParamByName("T").AsString(tabela);
        for (q.Open(); !q.Eof(); q.Next()) {
            const std::string c = q.Fields(0).AsString();
            bool tem = false;
            for (const auto& v : valores) tem = tem || v.first == c;
            if (tem) continue;
            const int tipo = q.Fields(1).AsInteger();
            // Types 12 and 35 get a date literal, 14 and 37 the text '1', which fits even a
            // one-character column, and the remaining types a bare 1.
            valores.emplace_back(c, tipo == 12 || tipo == 35 ? "'2026-01-01'" : tipo == 14 || tipo == 37 ? "'1'" : "1");
        }
        std::string cols, vals;
        for (const auto& [c, v] : valores) {
            cols += (cols.empty() ? "" : ", ") + c;
            vals += (vals.empty() ? "" : ", ") + v;
        }
        Exec("INSERT INTO " + tabela + " (" + cols + ") VALUES (" + vals + ")");
    }
};

TEST_F(ProbesFixture, EachProbeTableFindsTheTermAndTheExceptionsDoNot) {
    // Every probe that runs here, one at a time: a row with the term makes it "in use".
    for (const TSonda& s : prazos::Sondas()) {
        // Probes tied to a condition would not see their row here; the one for materials has its
        // own test below.
        if (s.quando != TSonda::Sempre) continue;
        const std::string t = s.tabela;
        SCOPED_TRACE(t);
        if (t == "PARAFAT") continue;  // below
        Insere(t, {{"CODPRAZO", "'010'"}});
        EXPECT_TRUE(FPrazoEmUso(*con, "010"));
        EXPECT_FALSE(FPrazoEmUso(*con, "011"));
        // Empties the table so that the next probe has to find its own row; a leftover '010' would
        // make the later checks pass by themselves.
        Exec("DELETE FROM " + t);
    }
    // A billed-out order ("X") and a cancelled invoice do not count.
    Insere("PEDIDOC", {{"CODPRAZO", "'020'"}, {"FATURADO", "'X'"}});
    Insere("NFSAIDC", {{"CODPRAZO", "'020'"}, {"CANCELADO", "'S'"}});
    EXPECT_FALSE(FPrazoEmUso(*con, "020"));
    // Just the invoice changes, so the answer turns true because of it; the order marked 'X' still
    // does not count.
    Exec("UPDATE NFSAIDC SET CANCELADO = 'N'");
    EXPECT_TRUE(FPrazoEmUso(*con, "020"));
}

TEST_F(ProbesFixture, TheMaterialsProbeRunsOnlyWithItsModule) {
    Insere("NFENTRCMAT", {{"CODPRAZO", "'050'"}});
    EXPECT_FALSE(FPrazoEmUso(*con, "050"));
    // The flag is global and outlives the test, so it is put back to false at the end. EXPECT,
    // unlike ASSERT, goes on after a failure and so still reaches that reset.
    ModuloMateriaisAtivo = true;
    EXPECT_TRUE(FPrazoEmUso(*con, "050"));
    ModuloMateriaisAtivo = false;
}

TEST_F(ProbesFixture, AnyOfTheThreeDefaultTermsOfTheBillingParametersIsInUse) {
    // The table is emptied on each pass and one column receives '030', so a hit can come from that
    // column alone.
    for (const char* col : {"CODPRAZO1", "CODPRAZO2", "CODPRAZO3"}) {
        Exec("DELETE FROM PARAFAT");
        Insere("PARAFAT", {{col, "'030'"}});
        EXPECT_TRUE(FPrazoEmUso(*con, "030")) << col;
    }
}

TEST_F(ProbesFixture, CustomersCardsAndTheDeactivationMessage) {
    EXPECT_FALSE(FPrazoComClientes(*con, "040"));
    // Read this result the opposite way from the name: it is true while no card carries the term
    // and turns false once the cards below exist.
    EXPECT_TRUE(FPrazoEmCartao(*con, "040"));
    EXPECT_EQ(MensagemDesativacao(*con, "040"), "");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODPRAZO) VALUES ('00000009', 'JOAO', '040')");
    // Card 002 goes in before 001 while the message lists 001 first, so the list has to be sorted
    // and not left in insertion order.
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('002', 'VISTA', 2, '040')");
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('001', 'MASTRO', 2, '040')");
    EXPECT_TRUE(FPrazoComClientes(*con, "040"));
    EXPECT_FALSE(FPrazoEmCartao(*con, "040"));
    EXPECT_EQ(MensagemDesativacao(*con, "040"),
              "O prazo não pode ser desativado pois está vinculado a cartões, clientes, financeiras e/ou convênios. \r"
              "Cartões: 001 - MASTRO, 002 - VISTA.\rClientes: 00000009 - JOAO.\r");
    // A card row with TIPO 1 is listed under Convenios and those with TIPO 2 under Cartões. A
    // group without rows gets no heading, as the previous message shows.
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('003', 'CONV', 1, '040')");
    Exec("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO, CODPRAZO) VALUES ('07', 'FIN', '040')");
    EXPECT_EQ(MensagemDesativacao(*con, "040"),
              "O prazo não pode ser desativado pois está vinculado a cartões, clientes, financeiras e/ou convênios. \r"
              "Cartões: 001 - MASTRO, 002 - VISTA.\rConvenios: 003 - CONV.\rFinanceiras: 07 - FIN.\r"
              "Clientes: 00000009 - JOAO.\r");
}

TEST_F(ProbesFixture, TheCashTermIsWrittenOnceAndCodesFollowTheHighest) {
    // The result tells whether the row was written: true on the first call, false when '000' is
    // already there.
    EXPECT_TRUE(GaranteAVista(*con));
    EXPECT_FALSE(GaranteAVista(*con));
    plat::db::Query q(*con);
    q.SetSQL("SELECT DESCRICAO, PRAZO12, PERCENT1, TXEMISSAOBOLETO FROM CONDPAG WHERE CODPRAZO = '000'");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "À VISTA");
    EXPECT_EQ(q.Fields(1).AsFloat(), 0);
    EXPECT_EQ(ProximoCodigo(*con), "001");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('999', 'X')");
    // After 999 the next number no longer fits three digits, so the proposal wraps to 000. It does
    // not look for a free code: 000 is already the cash term.
    EXPECT_EQ(ProximoCodigo(*con), "000");
}

// Fills the slots from the start, so term n sits at index n - 1 and slots without a value keep the
// defaults of TCronograma. Callers must not pass more values than there are slots.
TCronograma Com(std::initializer_list<double> p, std::initializer_list<double> pc = {}) {
    TCronograma c;
    size_t i = 0;
    for (double v : p) c.prazo[i++] = v;
    i = 0;
    for (double v : pc) c.percentual[i++] = v;
    return c;
}

TEST(Cronograma, TermChecksFollowTheirOrderAndMessages) {
    // The number n counts from 1 and picks the term being checked. The wording differs in capitals
    // and punctuation from term to term, so the texts are compared exactly. In {30, 0, 90} with n
    // = 3, 90 is above both earlier terms, so the refusal comes from the zero in term 2; those
    // refusals are the ones that set focoPrazo1.
    struct Caso {
        TCronograma c;
        int n;
        std::string mensagem;
        bool focoPrazo1;
    } casos[] = {
        {Com({30, 60, 90}), 3, "", false},
        {Com({30, 60, 60}), 3, "Este prazo deve ser maior que todos os prazos anteriores.", false},
        {Com({30, 20}), 2, "Este Prazo deve ser maior que todos os prazos anteriores !", false},
        {Com({0, 30}), 2, "", false},  // term 1 of 0 is not compared
        {Com({0, 30, 20}), 3, "Este prazo deve ser maior que todos os prazos anteriores.", false},
        {Com({30, 0, 90}), 3, "Todos os Prazos anteriores a este devem ser diferentes de zero. (Exceto o prazo 1)", true},
        {Com({30, 0, 90, 120}), 4, "Todos os prazos anteriores a este devem ser diferentes de zero. (Exceto o Prazo 1)",
         true},
        {Com({30, 60, 90, 120, 150, 180, 0, 240}), 8,
         "Todos os Prazos Anteriores a Este Devem Ser Diferentes de Zero. (Exceto o Prazo 1)", true},
        {Com({30, 60, 90, 120, 150, 180, 170}), 7, "Este Prazo deve ser maior que todos os prazos anteriores.", false},
        {Com({30, -5}), 2, "Prazo 2 não pode ser menor que zero.", false},
    };
    for (const Caso& k : casos) {
        const TResultado r = ChecaPrazo(k.c, k.n, true);
        EXPECT_EQ(r.mensagem, k.mensagem) << k.n;
        if (!r.Passou()) {
            EXPECT_EQ(r.focoPrazo1, k.focoPrazo1) << k.n;
        }
    }
    // A disabled edit passes (after the sign check).
    EXPECT_TRUE(ChecaPrazo(Com({30, 60, 60}), 3, false).Passou());
}

TEST(Cronograma, SharesTotalsAndTheOtherLimits) {
    // A share is given to term n while its term stays 0. The loop starts at 2 because the first
    // share is exempt.
    for (int n = 2; n <= 12; ++n) {
        TCronograma c;
        c.percentual[static_cast<size_t>(n - 1)] = 20;
        EXPECT_EQ(ChecaPercentual(c, n, true).mensagem,
                  "O Prazo De Um Percentual Deve Ser Diferente de Zero !(Exceto Percentual 1)")
            << n;
    }
    EXPECT_TRUE(TotalPercentuaisValido(Com({30, 60, 90}, {33.33, 33.33, 33.34})));
    // Terms whose shares are all 0 are refused; no terms and no shares pass.
    EXPECT_FALSE(TotalPercentuaisValido(Com({30})));
    EXPECT_FALSE(TotalPercentuaisValido(Com({30, 60}, {0, 0})));
    EXPECT_TRUE(TotalPercentuaisValido(Com({})));
    // The shares add up to 90, not to the 100 reached by 33.33 + 33.33 + 33.34 above.
    EXPECT_FALSE(TotalPercentuaisValido(Com({30, 60}, {50, 40})));
    // The label goes into the message as given, which is why the quotation marks are part of the
    // argument.
    EXPECT_EQ(AteDia31(32, "\"Vencer Dia\""), "\"Vencer Dia\" não pode ser maior que 31.");
    EXPECT_EQ(NaoNegativo(-1, "Carência"), "Carência não pode ser menor que zero.");
    EXPECT_EQ(ChecaParcelas(0), "Número de parcelas não pode ser menor que 1 ou maior que 120.");
    EXPECT_EQ(ChecaParcelas(120), "");
    EXPECT_EQ(ChecaIntervalo(95), "Intervalo para o parcelamento não pode ser maior que 90 dias.");
    EXPECT_EQ(ChecaIntervalo(0), "Intervalo para o parcelamento não pode ser menor que 1 dia.");
    EXPECT_TRUE(PrazoVazio(Com({}), 0));
    // The second argument counts too: with 10 there, a schedule without terms is no longer empty.
    EXPECT_FALSE(PrazoVazio(Com({}), 10));
}

} // namespace
