/*
 * Checks which tax profile is picked for a product, branch and operation, and which CSOSN code is
 * picked for a customer and product. The profile tests look at the order of the searches as well
 * as the result, by overriding the virtual search and recording its arguments. The CSOSN tests go
 * through TImpostoBO and seed customers who differ in state, country and person type.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-records/tax/impostobo.h"
#include "pos-tax/perfilimpostocontroller.h"
#include "records/perfilimposto.h"
#include "pos-tax/taxsupport.h"

namespace {

// Counts the look-ups and the classification/segment each asked for.
class ControladorContado : public TPerfilImpostoController {
public:
    // One entry per search, written as classification/segment, so "/" is the search with both
    // empty. Entries pile up over several calls on the same controller.
    std::vector<std::string> consultas;

protected:
    std::unique_ptr<TPerfilimposto> buscar(const std::string& p, const std::string& e, const std::string& o,
                                           const std::string& cla, const std::string& seg) override {
        // Recorded before the real search runs, so a search that finds nothing is counted too.
        consultas.push_back(cla + "/" + seg);
        return TPerfilImpostoController::buscar(p, e, o, cla, seg);
    }
};

class PerfilImpostoTest : public ConexaoCompartilhadaTest {
protected:
    // Profile `id` for product 000001, branch 001, operation 5102, with one taxation line.
    void Perfil(int id, int padrao, const std::string& cla, const std::string& seg) {
        // The one id is used as key and as link in all six tables, which ties the rows together;
        // each call in a test therefore needs a new id. The description "P" plus the id is what
        // Resolve returns.
        const std::string n = std::to_string(id);
        Executa("INSERT INTO PERFILIMPOSTO (ID, DESCRICAO, ATIVO) VALUES (" + n + ", 'P" + n + "', 1)");
        Executa("INSERT INTO PERFILIMPOSTO_ITENS (ID, ID_PERFILIMPOSTO, CODPROD) VALUES (" + n + ", " + n + ", '000001')");
        Executa("INSERT INTO PERFILIMPOSTO_FILIAL (ID, ID_PERFILIMPOSTO, CODEMPRESA) VALUES (" + n + ", " + n + ", '001')");
        Executa("INSERT INTO PERFILIMPOSTO_OPERACAO (ID, ID_PERFILIMPOSTO, CODOPER) VALUES (" + n + ", " + n + ", '5102')");
        // An empty classification or segment is stored as NULL, not as an empty text: Perfil(3, 0,
        // "CLA", "") writes 'CLA' and NULL.
        Executa("INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CODCLASSIFICACAOFISCAL, CODSEGMENTO) "
                "VALUES (" + n + ", " + n + ", " + std::to_string(padrao) + ", " + (cla.empty() ? "NULL" : "'" + cla + "'") +
                ", " + (seg.empty() ? "NULL" : "'" + seg + "'") + ")");
        Executa("INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF, CST) "
                "VALUES (" + n + ", " + n + ", " + n + ", 'PR', '000')");
    }
    // Inserts the switches and the two order values, so call it once per test and before the first
    // Resolve. The lower order value is tried first.
    void Config(int cla, int seg, int ordemCla, int ordemSeg) {
        Executa("INSERT INTO PERFILIMPOSTO_CONFIG (OBRIGAPERFILIMPOSTO, USACLASSIFICACAOFISCAL, USASEGMENTO, "
                "CONSIDERARCSOSNPERFIL) VALUES (0, " + std::to_string(cla) + ", " + std::to_string(seg) + ", 1)");
        ParaDiv("ORDEM_CLASFISCAL_PERFIL", "", ordemCla);
        ParaDiv("ORDEM_SEGMENTO_PERFIL", "", ordemSeg);
    }
    std::string Resolve(ControladorContado& c, const std::string& cla, const std::string& seg) {
        auto p = c.retornaPerfilImposto("000001", "001", "5102", cla, seg);
        return p ? p->Descricao : "-";
    }
};

// Profile 2 fits the classification CLA, but with both switches off it is not even searched for:
// the single search returns the default.
TEST_F(PerfilImpostoTest, BothSwitchesOffGiveTheDefaultWithOneLookUp) {
    Perfil(1, 1, "", "");
    Perfil(2, 0, "CLA", "");
    Config(0, 0, 1, 2);
    ControladorContado c;
    EXPECT_EQ(Resolve(c, "CLA", "SEG"), "P1");
    EXPECT_EQ(c.consultas.size(), 1u);
}

// The default is searched first, then the segment because its order 1 is below 2, then both
// together. The pair finds nothing at first, so P2 stands, and the classification alone is not
// searched although P3 would fit.
TEST_F(PerfilImpostoTest, LowerOrderFirstAndTheProfileOfBothWins) {
    Perfil(1, 1, "", "");
    Perfil(2, 0, "", "SEG");
    Perfil(3, 0, "CLA", "");
    Config(1, 1, 2, 1);
    ControladorContado c;
    EXPECT_EQ(Resolve(c, "CLA", "SEG"), "P2");
    EXPECT_EQ(c.consultas, (std::vector<std::string>{"/", "/SEG", "CLA/SEG"}));
    // With a profile that fits both codes, the last search succeeds and replaces the segment's P2.
    Perfil(4, 0, "CLA", "SEG");
    EXPECT_EQ(Resolve(c, "CLA", "SEG"), "P4");
}

// Both orders are 1, so the classification takes the second search and P3 wins; the segment is not
// searched alone, although P2 would fit.
TEST_F(PerfilImpostoTest, EqualOrdersTryClassificationFirst) {
    Perfil(1, 1, "", "");
    Perfil(2, 0, "", "SEG");
    Perfil(3, 0, "CLA", "");
    Config(1, 1, 1, 1);
    ControladorContado c;
    EXPECT_EQ(Resolve(c, "CLA", "SEG"), "P3");
    EXPECT_EQ(c.consultas, (std::vector<std::string>{"/", "CLA/", "CLA/SEG"}));
}

// A classification of blanks counts as empty, so the default search is the only one made. With a
// real code the same controller goes on to find P3.
TEST_F(PerfilImpostoTest, OnlyClassificationWithAnEmptyCodeGivesTheDefault) {
    Perfil(1, 1, "", "");
    Perfil(3, 0, "CLA", "");
    Config(1, 0, 0, 0);
    ControladorContado c;
    EXPECT_EQ(Resolve(c, "  ", ""), "P1");
    EXPECT_EQ(c.consultas.size(), 1u);
    EXPECT_EQ(Resolve(c, "CLA", ""), "P3");
    EXPECT_TRUE(c.considerarCSOSNPerfil());
}

// A database error inside the search must reach the caller as plat::Exception with a fixed opening
// text; the comparison covers just that start.
TEST_F(PerfilImpostoTest, FailureIsWrapped) {
    Executa("DROP TABLE PERFILIMPOSTO_TRIBUTACAO_UF");
    try {
        TPerfilImpostoController::getInstancia().retornaPerfilImposto("000001", "001", "5102", "", "");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao retornar dados do Perfil de Imposto para NF. ", 0), 0u);
    }
}

class BuscarCsosnTest : public ConexaoCompartilhadaTest {
protected:
    // Customer 000010 is a person in the branch's state, 000011 a company in another state, and
    // 000012 a person in the branch's state but with another country code. The null country of
    // 000011 does not make it foreign.
    void SetUp() override {
        ConexaoCompartilhadaTest::SetUp();
        Filial("PR");
        Executa("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('1058', 'Brasil')");
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000001', 'X')");
        Executa("INSERT INTO CLIENTE (CODCLIENTE, PESSOA_FJ, ESTADO, CODPAIS) VALUES ('000010', 'F', 'PR', '1058')");
        Executa("INSERT INTO CLIENTE (CODCLIENTE, PESSOA_FJ, ESTADO, CODPAIS) VALUES ('000011', 'J', 'SP', NULL)");
        Executa("INSERT INTO CLIENTE (CODCLIENTE, PESSOA_FJ, ESTADO, CODPAIS) VALUES ('000012', 'F', 'PR', '0639')");
    }
    // Operation 0 is for customers in the branch's state and 1 for other states; person type 0
    // matches 'F' and 1 matches 'J'. A padrao of 1 marks the row to fall back on.
    void Csosn(const char* codigo, int operacao, int pessoa, int padrao) {
        Executa(std::string("INSERT INTO CSOSN_PROD (CODCSOSN, CODPROD, OPERACAO, TIPOPESSOA, PADRAO) VALUES ('") +
                codigo + "', '000001', " + std::to_string(operacao) + ", " + std::to_string(pessoa) + ", " +
                std::to_string(padrao) + ")");
    }
    std::string Busca(const std::string& cliente) {
        return TImpostoBO::getInstancia(*conexao_, "001").buscarCsosn(cliente, "000001");
    }
};

// Rows 102 and 900 share operation 0 and person type 0, so the default flag alone sets them apart.
// Customer 000010 must get 102 while it exists, and 900 after it is deleted.
TEST_F(BuscarCsosnTest, OperationRowThenDefaultRowThenDetail) {
    Csosn("102", 0, 0, 0);
    Csosn("500", 1, 1, 0);
    Csosn("900", 0, 0, 1);
    EXPECT_EQ(Busca("000010"), "102");  // same state, person
    EXPECT_EQ(Busca("000011"), "500");  // other state, company
    EXPECT_EQ(Busca("000012"), "900");  // abroad: default row
    // No operation-0 row for the customer in the branch's state: the default row.
    Executa("DELETE FROM CSOSN_PROD WHERE CODCSOSN = '102'");
    EXPECT_EQ(Busca("000010"), "900");
}

// The one row is for operation 1, so 000010 reaches it just through its default flag. With no
// CSOSN_PROD rows left, the code comes from PRODUTODETALHE.
TEST_F(BuscarCsosnTest, MissingOperationRowFallsToDefaultAndDetail) {
    Csosn("900", 1, 0, 1);
    EXPECT_EQ(Busca("000010"), "900");
    Executa("DELETE FROM CSOSN_PROD");
    Executa("INSERT INTO PRODUTODETALHE (CODPROD, CODCSOSN) VALUES ('000001', '101')");
    EXPECT_EQ(Busca("000012"), "101");
    // An unknown or blank customer gives an empty code, even though the product detail could
    // supply 101.
    EXPECT_EQ(Busca("999999"), "");
    EXPECT_EQ(Busca(" "), "");
}

// Whether a customer is foreign depends on the Brasil row in PAISES. Without it, country 1058 no
// longer counts as domestic and 000010 drops from 102 to the default 900. The second call sees the
// deletion, so the country table is read anew.
TEST_F(BuscarCsosnTest, WithoutBrazilEveryCountryIsForeign) {
    Csosn("102", 0, 0, 0);
    Csosn("900", 0, 0, 1);
    EXPECT_EQ(Busca("000010"), "102");
    Executa("DELETE FROM PAISES");
    EXPECT_EQ(Busca("000010"), "900");
}

TEST_F(BuscarCsosnTest, ErrorCarriesItsClassName) {
    Executa("DROP TABLE CSOSN_PROD");
    try {
        Busca("000010");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("\r"), std::string::npos);
        EXPECT_NE(m.find("CSOSN_PROD"), std::string::npos);
    }
}

} // namespace
