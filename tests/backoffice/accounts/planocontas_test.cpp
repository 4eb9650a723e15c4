/*
 * Checks the rules of a chart of accounts: how a typed code is completed and classified by a mask,
 * when the CONTACT table lets an account be added, changed or deleted, and how accounts are copied
 * to other companies. The first tests work on plain strings; the rest fill a test database with
 * direct SQL, call the code under test and read the result back. The mask, the per-company flag
 * and the logged company are globals that the fixture sets before each test. Some tests turn the
 * flag on midway, so later calls see a different chart.
 */
#include <gtest/gtest.h>

#include "core/campoutil.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/accounts/planocontas.h"

namespace {

// Five levels of 1, 1, 1, 2 and 5 digits, 14 characters with the dots. A '#' left in a code marks
// a digit that was not filled.
const std::string kMascara = "#.#.#.##.#####";

// One typed code and what the functions must make of it. When formatoValido is false the loop
// stops there for that row, so its last three fields are placeholders.
struct Exemplo {
    const char* digitado;  // as the field gives it, blanks where nothing was typed
    bool formatoValido;
    // Start of the superior's code. A full code skips a level here: 1.1.1.01.00001 has the
    // superior prefix "1.1.1.", the same as 1.1.1.01.#####, not "1.1.1.01.".
    const char* prefixo;
    // Stops at 4 for this mask: 1.1.1.01.##### and 1.1.1.01.00001 both give 4, so tipo, "S" or
    // "A", is what tells them apart.
    int grau;
    const char* tipo;
};

TEST(CodigoAnalitico, WorkedExamplesOfTheMask) {
    const Exemplo casos[] = {
        {"1.#.1.##.#####", false, "", 0, ""},
        {"1.1.1.0#.#####", false, "", 0, ""},
        {"1. .1.  .     ", false, "", 0, ""},
        {"1.#.#.##.#####", true, "", 1, "S"},
        {"1. . .  .     ", true, "", 1, "S"},
        {"1.1.#.##.#####", true, "1.", 2, "S"},
        {"1.1.1.01.#####", true, "1.1.1.", 4, "S"},
        {"1.1.1.01.00001", true, "1.1.1.", 4, "A"},
        {"2.3.#.##.#####", true, "2.", 2, "S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Blanks become '#', so "1. . .  .     " and "1.#.#.##.#####" must lead to the same
        // answers below.
        const std::string codigo = planocontas::CompletaCodigo(c.digitado, kMascara);
        EXPECT_EQ(codigo.find(' '), std::string::npos);
        // Fatal on purpose of order: the functions after it are given a code whose format has been
        // accepted, and a mismatch here ends the test.
        ASSERT_EQ(planocontas::FormatoValido(codigo), c.formatoValido);
        if (!c.formatoValido) continue;
        EXPECT_EQ(planocontas::PrefixoSuperior(codigo), c.prefixo);
        EXPECT_EQ(GrauConta(codigo), c.grau);
        EXPECT_EQ(planocontas::AnalSint(codigo, kMascara), c.tipo);
    }
}

TEST(CodigoAnalitico, LevelPatternsAndDigits) {
    // The pattern keeps as many levels as the second argument says and ends in '%', the LIKE
    // wildcard: level 2 of 1.1.#.##.##### gives "1.1.%", which also matches the account itself.
    EXPECT_EQ(PadraoNivelConta("1.1.1.01.#####", 4, kMascara), "1.1.1.01.%");
    EXPECT_EQ(PadraoNivelConta("1.1.#.##.#####", 2, kMascara), "1.1.%");
    EXPECT_EQ(PadraoNivelConta("1.#.#.##.#####", 1, kMascara), "1.%");
    // More levels than the mask has: the whole code, cut back to the mask's length.
    EXPECT_EQ(PadraoNivelConta("1.1.1.01.00001", 9, kMascara), "1.1.1.01.00001");
    // A code without dots counts as one level, however many digits it has.
    EXPECT_EQ(GrauConta("123"), 1);
    // Removes the dot and the '#' but keeps letters and other signs, so the result is not
    // guaranteed to be numeric.
    EXPECT_EQ(ExtraiDigitos("1.2#a3`"), "12a3`");
}

class PlanoContas : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Must stay declared after db: members are built in order and destroyed in reverse, so the
    // connection is opened on a live database and closed before it goes.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // The logged company is 01 while Conta files accounts under 00 by default. With the
    // per-company flag off the chart of 00 is the one consulted; with it on, that of 01.
    void SetUp() override {
        MascaraContabil = kMascara;
        PlanoContasPorEmpresa = false;
        CodEmpresaLogada = "01";
    }
    void TearDown() override {
        MascaraContabil.clear();
        PlanoContasPorEmpresa = false;
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Inserts an account with GRAU worked out from the code, but NATSALDO and ANALSINT fixed at
    // 'D' and 'S' even for a full code. The overload below, which takes one SQL string, reads
    // instead of inserting.
    void Conta(int redu, const std::string& anal, const std::string& empresa = "00", const std::string& nat = "I") {
        Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, CODEMPRESA, DESCRICAO, NATLANCAMENTOS, NATSALDO, ANALSINT, "
             "GRAU) VALUES (" + std::to_string(redu) + ", '" + anal + "', '" + empresa + "', 'CONTA " + anal +
             "', '" + nat + "', 'D', 'S', " + std::to_string(GrauConta(anal)) + ")");
    }
    // Reads the first field of the first row without testing for an empty result, so it is meant
    // for queries such as COUNT(*) that return a row.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(PlanoContas, TheTypedCodeNeedsItsSuperiorAndNoTwin) {
    // A mask with no digit is reported as empty, which callers can tell from a refusal.
    auto a = planocontas::AnalisaCodigo(*con, "#.#.#.##.#####", kMascara, false);
    EXPECT_TRUE(a.vazio);
    a = planocontas::AnalisaCodigo(*con, "1.1.1.01.00001", kMascara, false);
    EXPECT_EQ(a.recusa, "Conta de Nível Superior Não Cadastrada !");
    Conta(1, "1.#.#.##.#####");
    Conta(2, "1.1.#.##.#####", "00", "C");
    Conta(3, "1.1.1.##.#####");
    // 1.1.1.01.##### was not inserted, yet the full code is accepted: its superior is looked up by
    // the prefix "1.1.1.", which account 3 satisfies.
    a = planocontas::AnalisaCodigo(*con, "1.1.1.01.00001", kMascara, false);
    EXPECT_EQ(a.recusa, "");
    EXPECT_EQ(a.grau, 4);
    EXPECT_EQ(a.tipo, "A");
    a = planocontas::AnalisaCodigo(*con, "1.1.#.##.#####", kMascara, false);
    EXPECT_EQ(a.recusa, "Conta Analítica já cadastrada !");
    // An alteration does not look for the twin; the superior's natures come with the answer.
    a = planocontas::AnalisaCodigo(*con, "1.1.2.##.#####", kMascara, true);
    EXPECT_EQ(a.recusa, "");
    EXPECT_TRUE(a.temSuperior);
    // The "C" can come from account 2 alone, the one row inserted with that nature: the superior
    // of 1.1.2 is 1.1, not the top account 1.
    EXPECT_EQ(a.natLancSuperior, "C");
    // Per company, the chart of company 00 is not the current company's.
    PlanoContasPorEmpresa = true;
    a = planocontas::AnalisaCodigo(*con, "1.1.#.##.#####", kMascara, false);
    EXPECT_EQ(a.recusa, "Conta de Nível Superior Não Cadastrada !");
    // Company 01 gets both the superior and the twin, so the check for the superior passes and the
    // refusal comes from the twin, with the wording used per company.
    Conta(4, "1.#.#.##.#####", "01");
    Conta(5, "1.1.#.##.#####", "01");
    a = planocontas::AnalisaCodigo(*con, "1.1.#.##.#####", kMascara, false);
    EXPECT_EQ(a.recusa, "Conta Analítica já cadastrada para a Empresa atual !");
}

TEST_F(PlanoContas, NextReducedCodeIsTheHighestOfEveryCompanyPlusOne) {
    EXPECT_EQ(planocontas::ProximoCodigo(*con), 1);
    Conta(7, "1.#.#.##.#####", "00");
    Conta(41, "1.#.#.##.#####", "02");
    // Numbering ignores the per-company flag: 01 is logged and has no account, but the 41 of
    // company 02 still counts, so the next code is 42.
    PlanoContasPorEmpresa = true;
    EXPECT_EQ(planocontas::ProximoCodigo(*con), 42);
    EXPECT_TRUE(planocontas::ContaReduzidaExiste(*con, 41));
    EXPECT_FALSE(planocontas::ContaReduzidaExiste(*con, 42));
}

TEST_F(PlanoContas, PostingNatureChangeNeedsNoPostingsSinceTheOpening) {
    Exec("UPDATE FILIAIS SET ABERTOINICIO = '2026-01-01'");
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA, ABERTOINICIO) VALUES ('01', 'LOJA 1', 'S', "
         "'2026-01-01')");
    // The account belongs to company 00 and the postings below carry their own company. The check
    // goes by the company of the posting, compared with the logged 01.
    Conta(3, "1.1.1.01.00001", "00", "C");
    EXPECT_TRUE(planocontas::ContaSemLancamentos(*con, "1.1.1.01.00001", 4));
    // A posting before the opening date, or of another company, does not count.
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('01', 1, 1, 3, '1.1.1.01.00001', '2025-06-01')");
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('02', 2, 1, 3, '1.1.1.01.00001', '2026-06-01')");
    EXPECT_TRUE(planocontas::ContaSemLancamentos(*con, "1.1.1.01.00001", 4));
    // One posting of company 01 after 2026-01-01 is enough to turn the answer to false.
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('01', 3, 1, 3, '1.1.1.01.00001', '2026-06-01')");
    const bool sem = planocontas::ContaSemLancamentos(*con, "1.1.1.01.00001", 4);
    EXPECT_FALSE(sem);
    // Stored nature, new nature and whether the change is refused once postings exist. A swap
    // between C and D is refused; moves to or from I, from an empty nature or to the same one
    // pass.
    struct Caso {
        const char* guardada;
        const char* nova;
        bool recusa;
    } casos[] = {{"C", "D", true}, {"D", "C", true}, {"C", "I", false}, {"D", "I", false},
                 {"I", "D", false}, {"", "C", false}, {"C", "C", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.guardada) + "->" + c.nova);
        EXPECT_EQ(!planocontas::RecusaNatLancamentos(c.guardada, c.nova, sem).empty(), c.recusa);
        // With no postings since the opening, each pair is accepted, the swaps between C and D
        // included.
        EXPECT_TRUE(planocontas::RecusaNatLancamentos(c.guardada, c.nova, true).empty());
    }
    EXPECT_EQ(planocontas::RecusaNatLancamentos("C", "D", false),
              "A Natureza dos Lançamentos desta Conta não pode ser modificada para \"Débito\", pois ela já possui "
              "Lançamentos de \"Crédito\" cadastrados !");
}

TEST_F(PlanoContas, DeletionRefusals) {
    Conta(1, "1.#.#.##.#####");
    Conta(2, "1.1.#.##.#####");
    Conta(3, "1.1.1.##.#####");
    Conta(4, "1.2.#.##.#####");
    Conta(5, "1.2.1.##.#####");
    // Account 5 has no sub-accounts, so its refusal can come from the posting alone.
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('01', 1, 1, 5, '1.2.1.##.#####', '2026-06-01')");
    // The rows also fix which rule wins: 1.#.#.##.##### has sub-accounts, yet it gets the refusal
    // of its own rather than the one about accounts below it. An empty message means the deletion
    // may go ahead.
    struct Caso {
        const char* anal;
        int redu;
        const char* mensagem;
        const char* titulo;
    } casos[] = {
        {"9.9.#.##.#####", 9, "Conta não localizada no banco de dados! Esta exclusão será cancelada.", ""},
        {"1.#.#.##.#####", 1, "Esta conta não pode ser excluída!", "Atenção"},
        {"1.2.1.##.#####", 5, "Esta operação não pode ser concluída,\rhá movimentações para a conta selecionada.",
         "Informação"},
        {"1.1.#.##.#####", 2,
         "Esta operação não pode ser concluída, há conta(s) analítica(s) superior(es) á conta selecionada.",
         "Informação"},
        {"1.1.1.##.#####", 3, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.anal);
        const auto r = planocontas::VerificaExclusao(*con, c.anal, c.redu);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(r.titulo, c.titulo);
    }
    planocontas::ExcluiConta(*con, 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CONTAREDU = 3"), 0);
    // With its sub-account gone, 1.1 stands alone and may go.
    EXPECT_EQ(planocontas::VerificaExclusao(*con, "1.1.#.##.#####", 2).mensagem, "");
}

TEST_F(PlanoContas, DaoWritesEveryColumnAndNamesItselfOnFailure) {
    // The text is compared whole, so adding or moving a column means changing it here too.
    // NATUREZACONTA is not in the list, which is why the row saved below must have it null.
    EXPECT_EQ(TContactDao::sqlInserir(),
              "INSERT INTO Contact (Contaredu, Contaanal, Codempresa, Descricao, Natlancamentos, Natsaldo, Analsint, "
              "Grau, Contaref, Codalterdata, DataCadastro, IDENTIFICADORCONTACONTABIL, GrupoConta, PatrimonioLiquido) "
              "VALUES (:Contaredu, :Contaanal, :Codempresa, :Descricao, :Natlancamentos, :Natsaldo, :Analsint, :Grau, "
              ":Contaref, :Codalterdata, :DataCadastro, :IDENTIFICADORCONTACONTABIL, :GrupoConta, :PatrimonioLiquido)");
    TContactDao dao(*con);
    EXPECT_EQ(dao.maiorCodigo(), 0);
    // DataCadastro is left unset and must reach the table as NULL, not as some zero date.
    TContact c;
    c.ContaRedu = 10;
    c.ContaAnal = "1.#.#.##.#####";
    c.CodEmpresa = "00";
    c.Descricao = "ATIVO";
    c.GrupoConta = 1;
    c.PatrimonioLiquido = 1;
    EXPECT_TRUE(dao.inserir(c));
    EXPECT_EQ(dao.maiorCodigo(), 10);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CONTAREDU = 10 AND GRUPOCONTA = 1 AND PATRIMONIOLIQUIDO = 1 "
                    "AND DATACADASTRO IS NULL AND NATUREZACONTA IS NULL"),
              1);
    // The same object is inserted twice to hit the duplicate key. FAIL() returns from the test
    // instead of throwing by default, so the catch does not swallow it.
    try {
        dao.inserir(c);
        FAIL() << "duplicate key went through";
    } catch (const std::exception& e) {
        // rfind with position 0 tests for a prefix; the database's own reason follows it and is
        // not compared.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TContactDao.\rMotivo: ", 0),
                  0u);
    }
}

class Clonagem : public PlanoContas {
protected:
    // Builds the marked accounts in memory, without ContaRedu or CodEmpresa, since the copy gives
    // each its new number and company.
    std::vector<TContact> Marcadas(std::initializer_list<const char*> codigos) {
        std::vector<TContact> r;
        for (const char* a : codigos) {
            TContact c;
            c.ContaAnal = a;
            c.Descricao = std::string("CONTA ") + a;
            c.NatLancamentos = "I";
            c.NatSaldo = "D";
            c.AnalSint = "S";
            c.Grau = GrauConta(a);
            r.push_back(c);
        }
        return r;
    }
    // Lists what lies outside company 01 as "number:company:code " in order of number. Each entry
    // ends in a blank, so the expected text does too.
    std::string Copias() {
        plat::db::Query q(*con);
        q.SetSQL("SELECT CONTAREDU, CODEMPRESA, CONTAANAL FROM CONTACT WHERE CODEMPRESA <> '01' ORDER BY CONTAREDU");
        std::string r;
        for (q.Open(); !q.Eof(); q.Next())
            r += q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString() + " ";
        return r;
    }
};

TEST_F(Clonagem, TwoDestinationsNumberedInOrderAndExistingCodesKept) {
    Conta(1, "1.#.#.##.#####", "01");
    Conta(2, "1.1.#.##.#####", "01");
    Conta(3, "1.2.#.##.#####", "01");
    const auto marcadas = Marcadas({"1.#.#.##.#####", "1.1.#.##.#####", "1.2.#.##.#####"});
    // The origin 01 is among the destinations and must be skipped. Numbers run on from 3, one
    // destination after the other: 4 to 6 for 02, 7 to 9 for 03.
    ASSERT_TRUE(planocontas::ClonaContas(*con, "01", {"01", "02", "03"}, marcadas));
    EXPECT_EQ(Copias(),
              "4:02:1.#.#.##.##### 5:02:1.1.#.##.##### 6:02:1.2.#.##.##### "
              "7:03:1.#.#.##.##### 8:03:1.1.#.##.##### 9:03:1.2.#.##.##### ");
    // Again: every account is there already; nothing is inserted and the copy succeeds.
    ASSERT_TRUE(planocontas::ClonaContas(*con, "01", {"02", "03"}, marcadas));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT"), 9);
    // A destination keeps its own account of the same code.
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, CODEMPRESA, DESCRICAO) VALUES (50, '1.3.#.##.#####', '04', 'MINHA')");
    // 1.3 exists in 04 and is passed over without using up a number; 1.1 then gets 51, the highest
    // code, 50, plus one.
    ASSERT_TRUE(planocontas::ClonaContas(*con, "01", {"04"}, Marcadas({"1.3.#.##.#####", "1.1.#.##.#####"})));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CODEMPRESA = '04' AND CONTAANAL = '1.3.#.##.#####'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CODEMPRESA = '04' AND CONTAREDU = 51"), 1);
}

TEST_F(Clonagem, AFailedInsertLeavesNothing) {
    Conta(1, "1.#.#.##.#####", "01");
    // The second destination's code does not fit the column: its insert fails after the first's.
    EXPECT_THROW(planocontas::ClonaContas(*con, "01", {"02", "123"}, Marcadas({"1.#.#.##.#####"})), std::exception);
    // The account already copied to 02 is gone as well, so all destinations share one transaction,
    // and it has been closed by the time the exception arrives.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT"), 1);
    EXPECT_FALSE(con->InTransaction());
}

} // namespace

namespace {

TEST_F(PlanoContas, FirstValueOfATableAsAFlag) {
    // With no row in the table the value reads as false rather than raising an error.
    EXPECT_FALSE(TFuncoesBD::RetornaValor(*con, "EXPORTAALTERDATA", "PARACTB").AsBoolean());
    Exec("INSERT INTO PARACTB (EXPORTAALTERDATA) VALUES ('S')");
    EXPECT_TRUE(TFuncoesBD::RetornaValor(*con, "EXPORTAALTERDATA", "PARACTB").AsBoolean());
    Exec("UPDATE PARACTB SET EXPORTAALTERDATA = '1'");
    EXPECT_TRUE(TFuncoesBD::RetornaValor(*con, "EXPORTAALTERDATA", "PARACTB").AsBoolean());
    Exec("UPDATE PARACTB SET EXPORTAALTERDATA = 'N'");
    EXPECT_FALSE(TFuncoesBD::RetornaValor(*con, "EXPORTAALTERDATA", "PARACTB").AsBoolean());
    // Conditions are bound; names must be plain identifiers.
    Conta(3, "1.#.#.##.#####", "05");
    // Names, values and types are parallel lists, one entry per condition. No company filter is
    // added: the account found is of 05 while 01 is logged.
    EXPECT_EQ(TFuncoesBD::RetornaValor(*con, "DESCRICAO", "CONTACT", {"CONTAREDU"}, {plat::Variant(3)}, {"I"}).AsString(),
              "CONTA 1.#.#.##.#####");
    EXPECT_THROW(TFuncoesBD::RetornaValor(*con, "DESCRICAO", "CONTACT; DROP", {}, {}, {}), std::exception);
    try {
        TFuncoesBD::RetornaValor(*con, "DESCRICAO", "CONTACT", {"CONTAREDU"}, {}, {"I"});
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Quantidade de parâmetros, valores e tipos devem ser iguais.");
    }
}

} // namespace
