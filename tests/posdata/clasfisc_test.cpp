// The tax classification of a product on embedded databases, and the NFC-e NCM check of a
// classification code, which must flag an NCM that the NCM table does not have.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pos-model/consultas.h"
#include "pos-model/registros.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Holds one product for each case: 000001 with a classification whose NCM is registered, 000002
// with one whose NCM is not, and 000003 with no classification.
class ClasFisc : public ::testing::Test {
protected:
    // The ini text is given at construction, so it is in place before SetUp seeds the tables and
    // before a test calls CriaDm.
    ClasFisc() : till("", "[NFC-E]\nUSANFCE=1\nSERIE=10\n") {}
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // The company is process-wide state and takes over the object; TearDown sets it to null so
        // that it does not reach the next test.
        DefineEmpresaPdv(std::move(empresa));
        till.Executa("INSERT INTO NCM (ID, NCM) VALUES (1, 61091000)");
        till.Executa("INSERT INTO CLASFISC (CODCLASFIS, CODNBM, ALIQIPI, PISCONFRETIDO, CODIGONCM, CODNATRECEITA) "
                     "VALUES ('0001', 'NBM1', 5, '0', '61091000', '101')");
        // 99999999 is deliberately absent from the NCM table, which makes 0002 the one
        // classification that fails the check.
        till.Executa("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('0002', '99999999')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODCLASFIS) VALUES ('000001', 'CAMISA', '0001')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODCLASFIS) VALUES ('000002', 'BONE', '0002')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000003', 'MEIA')");
    }
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    TTillFixture till;
};

TEST_F(ClasFisc, ProductGivesItsClassificationWithEveryColumn) {
    TDmFireBird& dm = till.CriaDm();
    auto clas = dm.BuscaClasFisc("000001");
    ASSERT_TRUE(clas);
    EXPECT_EQ(clas->CodClasFis, "0001");
    EXPECT_EQ(clas->CodNBM, "NBM1");
    EXPECT_DOUBLE_EQ(clas->AliqIPI, 5);
    EXPECT_EQ(clas->PisConfRetido, "0");
    EXPECT_EQ(clas->CodigoNCM, "61091000");
    EXPECT_EQ(clas->CodNatReceita, "101");
    // A longer code is read by its last six characters.
    auto porFim = dm.BuscaClasFisc("XY000002");
    ASSERT_TRUE(porFim);
    EXPECT_EQ(porFim->CodigoNCM, "99999999");
    EXPECT_FALSE(dm.BuscaClasFisc("000003"));  // no classification
    EXPECT_FALSE(dm.BuscaClasFisc("000009"));  // no product
    // The last six characters of this code hold quotes; the search must come back empty and not
    // fail or match a row.
    EXPECT_FALSE(dm.BuscaClasFisc("0' OR '1'='1"));
}

// The check refuses just a classification that exists and has an unregistered NCM. The unknown
// code 0009 and the empty code leave nothing to compare, so they are accepted without a message.
TEST_F(ClasFisc, NcmCheckOfAClassificationFlagsAnUnknownNcm) {
    TDmFireBird& dm = till.CriaDm();
    const struct {
        const char* codigo;
        bool aceita;
    } casos[] = {{"0001", true}, {"0002", false}, {"0009", true}, {"", true}};
    for (const auto& c : casos) {
        // Messages pile up in the till, so without this the one shown for 0002 would still be
        // there when 0009 is checked.
        till.Mensagens->shown.clear();
        EXPECT_EQ(dm.ValidaNcmProdutos(nullptr, c.codigo), c.aceita) << c.codigo;
        if (c.aceita) {
            EXPECT_TRUE(till.Mensagens->shown.empty()) << c.codigo;
        } else {
            // Has to be an ASSERT, as the next line reads the first message and there may be none.
            ASSERT_EQ(till.Mensagens->shown.size(), 1u) << c.codigo;
            EXPECT_EQ(till.Mensagens->shown[0].text, "Código NCM 99999999 é inválido.\rVerifique o cadastro do produto.");
        }
    }
}

} // namespace
