/*
 * Checks how a benefit code is chosen for a product and tax code, how lists of such codes are
 * stored, and when ICMS relief is required. Both fixtures build on the shared-connection base: a
 * test seeds the branch, parameters and rows first, then calls a controller, which finds the
 * database through the shared connection. Parameters are cached at first use, so a test that
 * changes them midway has to reset TParametrosBO before the next call.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-tax/codigobeneficiocontroller.h"
#include "records/vendas.h"
#include "pos-tax/taxsupport.h"

namespace {

class CodigoBeneficioTest : public ConexaoCompartilhadaTest {
protected:
    // Codes are stored without the leading digit that callers pass, as in "20" for "020". The type
    // keeps two families of codes apart: the tests use 0 for codes such as "20" and 1 for codes
    // such as "102".
    void Beneficio(const char* uf, const char* codigo, int tipo, const char* beneficio) {
        Executa(std::string("INSERT INTO CODIGOBENEFICIO (UF, CODPROD, CODIGOTRIBUTARIO, TIPOCODTRIBUTARIO, "
                            "CODIGOBENEFICIO) VALUES ('") + uf + "', '000001', '" + codigo + "', " +
                std::to_string(tipo) + ", '" + beneficio + "')");
    }
    // Uses the same state and product as Beneficio, so a record built here meets the rows seeded
    // there. The previous code stays unset; tests of the update mode fill it in.
    static std::unique_ptr<TCodigobeneficio> Registro(const char* codigo, const char* beneficio) {
        auto r = std::make_unique<TCodigobeneficio>();
        r->Uf = "PR";
        r->Codprod = "000001";
        r->Codigotributario = codigo;
        r->Codigobeneficio = beneficio;
        return r;
    }
    int Linhas() {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT COUNT(*) AS N FROM CODIGOBENEFICIO");
        q.Open();
        return q.FieldByName("N").AsInteger();
    }
};

// The first digit is dropped before the search: "020" finds the row "20" of type 0, and "0102"
// finds "102" of type 1.
TEST_F(CodigoBeneficioTest, CodeByStateProductAndTaxCode) {
    Filial("PR");
    ParaDiv("UF_OBRIGA_CBENEF", "SC;PR");
    ParaDiv("UF_INFO_SEM_CBENEF", "PR");
    Beneficio("PR", "20", 0, "PR800001");
    Beneficio("PR", "102", 1, "PR810000");
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "020", 0), "PR800001");
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "0102", 1), "PR810000");
    // No row exists for 90 or 900, and PR is in UF_INFO_SEM_CBENEF, so the fixed text is returned
    // in place of a code.
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "090", 0), "SEM CBENEF");
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "0900", 1), "SEM CBENEF");
    // Code 40 has no row either, but here the fixed text is not used and the result is empty. In
    // the next case a row for 20 exists, but type 2 matches neither family.
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "040", 0), "");
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "020", 2), "");
}

TEST_F(CodigoBeneficioTest, UnlistedStateOrSimplifiedRegimeGivesNothing) {
    Filial("PR", "S");
    ParaDiv("UF_OBRIGA_CBENEF", "PR");
    ParaDiv("UF_INFO_SEM_CBENEF", "PR");
    Beneficio("PR", "20", 0, "PR800001");
    // "S" alone does not skip the choice; with Codregtribut "1" nothing is chosen.
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "020", 0), "PR800001");
    Executa("INSERT INTO PARANFE (CODEMPRESA, CODREGTRIBUT) VALUES ('001', '1')");
    // The first call has already loaded the parameters, so without this reset the new PARANFE row
    // would go unnoticed.
    TParametrosBO::ResetInstance();
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "020", 0), "");
    // The fixed text for a missing code is withheld as well, although PR is in both lists.
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "090", 0), "");
}

// The list of states is the gate: PR is not in "SC", so the matching row for code 20 is not used.
TEST_F(CodigoBeneficioTest, StateMissingFromTheListGivesNothingEvenWithARow) {
    Filial("PR");
    ParaDiv("UF_OBRIGA_CBENEF", "SC");
    Beneficio("PR", "20", 0, "PR800001");
    EXPECT_EQ(TCodigoBeneficioController::retornaCodigoBeneficio("000001", "020", 0), "");
}

// With false as second argument gravar replaces rows. Two old rows go and one new row comes in,
// hence a count of 1, and the new row is found under its empty tax code. The transaction must be
// closed on return.
TEST_F(CodigoBeneficioTest, ReplaceModeDeletesThenInserts) {
    Filial("PR");
    Beneficio("PR", "20", 0, "OLD20");
    Beneficio("PR", "40", 0, "OLD40");
    TColCodigobeneficio lista;
    lista.Add(Registro("", "NEW00"));  // empty tax code: every row of the state and product goes
    EXPECT_TRUE(TCodigoBeneficioController::gravar(&lista, false));
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(TCodigoBeneficioController::buscar("PR", "000001", "")->Codigobeneficio, "NEW00");
    EXPECT_FALSE(conexao_->InTransaction());
}

// With true as second argument gravar changes existing rows and inserts none. Row 20 changes
// because "old20" and "OLD20" match regardless of case, row 40 stays because it does not hold
// "OTHER", and 60 has no row to change. The result is true even though two of the three records
// changed nothing.
TEST_F(CodigoBeneficioTest, UpdateOnlyChangesRowsHoldingThePreviousCode) {
    Filial("PR");
    Beneficio("PR", "20", 0, "old20");
    Beneficio("PR", "40", 0, "OLD40");
    TColCodigobeneficio lista;
    // Add returns the stored record, so its previous code can still be set after ownership has
    // passed to the list.
    lista.Add(Registro("20", "NEW20"))->CodigobeneficioAnterior = "OLD20";
    lista.Add(Registro("40", "NEW40"))->CodigobeneficioAnterior = "OTHER";
    lista.Add(Registro("60", "NEW60"))->CodigobeneficioAnterior = "";
    EXPECT_TRUE(TCodigoBeneficioController::gravar(&lista, true));
    EXPECT_EQ(TCodigoBeneficioController::buscar("PR", "000001", "20")->Codigobeneficio, "NEW20");
    EXPECT_EQ(TCodigoBeneficioController::buscar("PR", "000001", "40")->Codigobeneficio, "OLD40");
    EXPECT_EQ(TCodigoBeneficioController::buscar("PR", "000001", "60"), nullptr);
    // A null list counts as nothing to do and succeeds.
    EXPECT_TRUE(TCodigoBeneficioController::gravar(nullptr, false));
}

// The second record cannot be stored, so the whole replacement must be undone: OLD20 is readable
// again afterwards, and the valid NEW20 is not kept either.
TEST_F(CodigoBeneficioTest, FailingReplaceRollsBackAndExplains) {
    Filial("PR");
    Beneficio("PR", "20", 0, "OLD20");
    TColCodigobeneficio lista;
    lista.Add(Registro("20", "NEW20"));
    lista.Add(Registro("40", "CODIGO-LONGO-DEMAIS"));  // too long for the column
    try {
        TCodigoBeneficioController::gravar(&lista, false);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test; whatever follows the fixed text is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao gravar o cadastro de código de benefício. Motivo: \r"
                                              "Ocorreu um erro ao tentar inserir os dados da TCodigobeneficioDAO.",
                                              0),
                  0u);
    }
    EXPECT_FALSE(conexao_->InTransaction());
    EXPECT_EQ(TCodigoBeneficioController::buscar("PR", "000001", "20")->Codigobeneficio, "OLD20");
}

// A flag is true for 1 but not for every nonzero value: OBRIGATORIO 2 reads as false. The search
// needs both state and tax code, so SC finds nothing.
TEST_F(CodigoBeneficioTest, ConfigurationRow) {
    Executa("INSERT INTO CODIGOBENEFICIO_CONFIG (UF, CODIGOTRIBUTARIO, TIPOCODTRIBUTARIO, HABILITADO, OBRIGATORIO) "
            "VALUES ('PR', '20', 0, 1, 2)");
    auto c = TCodigoBeneficioController::buscarConfiguracao("PR", "20");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Habilitado);
    EXPECT_FALSE(c->Obrigatorio);
    EXPECT_EQ(TCodigoBeneficioController::buscarConfiguracao("SC", "20"), nullptr);
}

class DesoneracaoTest : public ConexaoCompartilhadaTest {
protected:
    // Reasons 2 and 3 carry the same list on purpose, so that the joined result can show that
    // repeated codes are merged. The base SetUp must run first, as Executa needs its connection.
    void SetUp() override {
        ConexaoCompartilhadaTest::SetUp();
        Executa("INSERT INTO MOTIVO_DESONERACAO (CODIGO, CODIGOS_TRIBUTARIOS) VALUES (1, '20')");
        Executa("INSERT INTO MOTIVO_DESONERACAO (CODIGO, CODIGOS_TRIBUTARIOS) VALUES (2, '40,41')");
        Executa("INSERT INTO MOTIVO_DESONERACAO (CODIGO, CODIGOS_TRIBUTARIOS) VALUES (3, '40,41')");
        Executa("INSERT INTO MOTIVO_DESONERACAO (CODIGO, CODIGOS_TRIBUTARIOS) VALUES (4, '90')");
    }
    // The parameters stand in another order than in the controller call, so that the tax code,
    // rate and base come first and the rest can be left out.
    bool Exige(const char* cst, double aliq, double base, const TCliente* cliente = nullptr, double perc = 0,
               int indicador = 0, bool somenteEstado = false) {
        return TMotivoDesoneracaoController::get().exigeIcmsDesonerado(cst, indicador, cliente, aliq, base, perc,
                                                                      somenteEstado);
    }
};

// A blank filter takes the whole table, and a condition works with or without its leading "where".
// The four rows hold 20; 40,41; 40,41; 90, which join to 20,40,41,90.
TEST_F(DesoneracaoTest, CodesAreJoinedOncePerValue) {
    EXPECT_EQ(TMotivoDesoneracaoController::get().codigosTributarios(" "), "20,40,41,90");
    EXPECT_EQ(TMotivoDesoneracaoController::get().codigosTributarios("CODIGO > 3"), "90");
    EXPECT_EQ(TMotivoDesoneracaoController::get().codigosTributarios("where CODIGO = 1"), "20");
}

// The first digit is dropped, so "020" is checked as 20. For 20 the base decides: 100 means no
// reduction and no relief, 61.11 gives relief, and 99.99995 is just 0.00005 short of 100 and
// counts as full. For 40 the rate decides: 0 gives relief and 17 does not.
TEST_F(DesoneracaoTest, ReliefByTaxCodeRateAndBase) {
    Filial("PR");
    ParaDiv("UF_EXIGE_ICMSDESONERADO", "PR");
    EXPECT_FALSE(Exige("020", 0, 100));
    EXPECT_FALSE(Exige("020", 0, 99.99995));  // within 0.0001 of 100
    EXPECT_TRUE(Exige("020", 0, 61.11));
    EXPECT_TRUE(Exige("040", 0, 0));
    EXPECT_TRUE(Exige("040", 0.00005, 0));  // not above 0 beyond 0.0001
    EXPECT_FALSE(Exige("040", 17, 0));
    EXPECT_FALSE(Exige("060", 0, 0));  // not in the relief list
    EXPECT_FALSE(Exige(" ", 0, 0));
    EXPECT_TRUE(Exige("", 17, 100, nullptr, 0, 0, true));  // only the state decides
}

TEST_F(DesoneracaoTest, StateListRegimeAndCustomerDestination) {
    Filial("PR");
    ParaDiv("UF_EXIGE_ICMSDESONERADO", "SP");
    EXPECT_FALSE(Exige("040", 0, 0));
    EXPECT_TRUE(Exige("040", 0, 0, nullptr, 0, 1));  // indicator 1 passes without the state

    TCliente cliente;
    cliente.Estado = "PR";
    // The earlier calls have cached the list with "SP", so the cache is dropped for the updated
    // "PR" to be read.
    TParametrosBO::ResetInstance();
    Executa("UPDATE PARADIV SET CAMPOSTRING = 'PR' WHERE ID_DESCRICAO = 'UF_EXIGE_ICMSDESONERADO'");
    EXPECT_FALSE(Exige("040", 0, 0, &cliente, 100));  // same state as the branch
    // Once filled, Estadoent decides in place of Estado, which is still PR: the destination now
    // differs from the branch, and relief is given.
    cliente.Estadoent = "SP";
    EXPECT_TRUE(Exige("040", 0, 0, &cliente, 100));
    EXPECT_TRUE(Exige("040", 0, 0, &cliente, 50));
}

// Here the "S" of the branch is enough for a refusal, with no PARANFE row needed. It outweighs the
// listed state even when just the state is asked about.
TEST_F(DesoneracaoTest, SimplifiedRegimeRefusesRelief) {
    Filial("PR", "S");
    ParaDiv("UF_EXIGE_ICMSDESONERADO", "PR");
    EXPECT_FALSE(Exige("040", 0, 0, nullptr, 0, 0, true));
}

// Because AB is in the relief list, the code gets past the point where an unlisted one such as
// "060" returns false, and it then throws.
TEST_F(DesoneracaoTest, NonNumericListedTaxCodeFails) {
    Filial("PR");
    ParaDiv("UF_EXIGE_ICMSDESONERADO", "PR");
    Executa("INSERT INTO MOTIVO_DESONERACAO (CODIGO, CODIGOS_TRIBUTARIOS) VALUES (5, 'AB')");
    EXPECT_THROW(Exige("0AB", 0, 0), std::exception);
}

} // namespace
