/*
 * Tests the lookup that turns one typed text into one product. The three keys stored in PARAPESQ
 * say how the text is tried, as code, reference or maker's reference, and barcodes of grades and
 * units are covered too. A test reads the code found and how it was found, in ChaveEncontrada and
 * EncontradoPorChave. A text that finds nothing still gives an object, with an empty code.
 */
#include <gtest/gtest.h>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "search-print/search/dados.h"
#include "search-print/search/produtodao.h"
#include "support/testdb.h"

namespace {

class ProdutoDaoTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    void SetUp() override {
        // Set again before each test, because the branch range test leaves another company in this
        // global.
        CodEmpresaLogada = "01";
        mvtest::Executa(*con, {
            "INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', 'Referência Fabricante')",
            "INSERT INTO PARACAD (CODEMPRESAPROD) VALUES ('N')",
        });
        mvtest::Produto(*con, "000123", "PARAFUSO", "REF1");
        mvtest::Produto(*con, "P00012", "SERVICO", "");
        mvtest::Produto(*con, "000200", "ARRUELA", "ABC-2");
        mvtest::Produto(*con, "000300", "PORCA", "XYZ", "S", "REFFABRICANTE='FAB-9'");
        mvtest::Produto(*con, "000400", "CAMISA", "CAM");
        mvtest::Executa(*con, {
            "UPDATE PRODUTO SET GRADE = 1 WHERE CODPROD = '000400'",
            "INSERT INTO RELACIONAREFANT (REFERENCIAATUAL, REFERENCIAANTIGA) VALUES ('ABC-2', 'ABC-1')",
            "INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0002', 'AZUL')",
            "INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, ATIVA) VALUES ('000400', '0002', '7891234567895', 'S')",
            "INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000300', 'CX', '', '7890000000017')",
        });
    }
    // Rewrites the stored key order. The update has no condition, since SetUp puts a single row in
    // the table.
    void Chaves(const char* k1, const char* k2, const char* k3) {
        con->ExecuteDirect(std::string("UPDATE PARAPESQ SET CHAVE1 = '") + k1 + "', CHAVE2 = '" + k2 + "', CHAVE3 = '" + k3 + "'");
    }
};

TEST_F(ProdutoDaoTest, CodeFirstPadsTheTypedCode) {
    auto p = TClassProdutoDAO::localizaProduto(*con, "123");
    EXPECT_EQ(p->GetCodProd(), "000123");
    EXPECT_EQ(p->ChaveEncontrada, 1);
    EXPECT_TRUE(p->EncontradoPorChave);
    EXPECT_TRUE(p->Ativo);
    EXPECT_EQ(p->Descricao, "PARAFUSO");
}

TEST_F(ProdutoDaoTest, PrefixedShortCodeIsNotAKeyMatch) {
    // The letter is kept and the number padded behind it, so P12 becomes P00012, but this does not
    // count as found by key.
    auto p = TClassProdutoDAO::localizaProduto(*con, "P12");
    EXPECT_EQ(p->GetCodProd(), "P00012");
    EXPECT_FALSE(p->EncontradoPorChave);
}

TEST_F(ProdutoDaoTest, OldReferenceFindsItsReplacement) {
    Chaves("Referência", "Código Produto", "Referência Fabricante");
    auto p = TClassProdutoDAO::localizaProduto(*con, "ABC-1");
    EXPECT_EQ(p->GetCodProd(), "000200");
    // The value tells the kind of key, not its place: the reference now stands first in the order
    // and still gives 2.
    EXPECT_EQ(p->ChaveEncontrada, 2);
    EXPECT_TRUE(p->EncontradoPorChave);
}

TEST_F(ProdutoDaoTest, MakerReferenceAndBarcodes) {
    auto fab = TClassProdutoDAO::localizaProduto(*con, "fab-9");
    EXPECT_EQ(fab->GetCodProd(), "000300");
    EXPECT_EQ(fab->ChaveEncontrada, 3);
    // Referencia carries the reference that matched, not the product's own XYZ.
    EXPECT_EQ(fab->Referencia, "FAB-9");

    auto grade = TClassProdutoDAO::localizaProduto(*con, "7891234567895");
    EXPECT_EQ(grade->GetCodProd(), "000400");
    // A grade's barcode loads just that grade, and the product counts as found by key although no
    // key number is set.
    ASSERT_EQ(grade->Grades.Count(), 1);
    EXPECT_EQ(grade->Grades.GetItem(0)->GetCodGrade(), "0002");
    EXPECT_EQ(grade->Grades.GetItem(0)->Descricao, "AZUL");
    EXPECT_EQ(grade->Referencia, "7891234567895");
    EXPECT_TRUE(grade->EncontradoPorChave);
    EXPECT_EQ(grade->ChaveEncontrada, 0);

    // The product code followed by the grade code, 000400 and 0002, typed as one text.
    auto codigoEGrade = TClassProdutoDAO::localizaProduto(*con, "0004000002");
    EXPECT_EQ(codigoEGrade->GetCodProd(), "000400");
    EXPECT_EQ(codigoEGrade->Grades.Count(), 1);

    auto unidade = TClassProdutoDAO::localizaProduto(*con, "7890000000017");
    EXPECT_EQ(unidade->GetCodProd(), "000300");
    EXPECT_EQ(unidade->ChaveEncontrada, 4);
    EXPECT_EQ(unidade->Grades.Count(), 0);

    EXPECT_EQ(TClassProdutoDAO::buscaCodBarraGrade(*con, "000400", "0002"), "7891234567895");
    EXPECT_EQ(TClassProdutoDAO::buscaCodBarraGrade(*con, "000400", "0003"), "");
}

TEST_F(ProdutoDaoTest, WithoutCodeTheTextIsNotACode) {
    // The third argument leaves the code out of the search, so 123 no longer leads to 000123 while
    // a reference still does.
    auto p = TClassProdutoDAO::localizaProduto(*con, "123", true);
    EXPECT_EQ(p->GetCodProd(), "");
    auto r = TClassProdutoDAO::localizaProduto(*con, "ref1", true);
    EXPECT_EQ(r->GetCodProd(), "000123");
    EXPECT_EQ(r->ChaveEncontrada, 2);
    EXPECT_TRUE(TClassProdutoDAO::localizaProduto(*con, "")->GetCodProd().empty());
}

TEST_F(ProdutoDaoTest, CompanyRangeKeepsOtherBranchesCodesOut) {
    con->ExecuteDirect("UPDATE PARACAD SET CODEMPRESAPROD = 'S'");
    mvtest::Produto(*con, "030123", "PARAFUSO 03");
    CodEmpresaLogada = "03";
    EXPECT_EQ(TClassProdutoDAO::localizaProduto(*con, "000123")->GetCodProd(), "");
    EXPECT_EQ(TClassProdutoDAO::localizaProduto(*con, "030123")->GetCodProd(), "030123");
    // Company 03 sees codes starting with 03; the fourth argument lifts that limit.
    EXPECT_EQ(TClassProdutoDAO::localizaProduto(*con, "000123", false, true)->GetCodProd(), "000123");
}

TEST_F(ProdutoDaoTest, ActiveProductWinsASharedReference) {
    // The inactive product has the lower code and is inserted first, so neither order could make
    // the active one win by chance.
    mvtest::Produto(*con, "000500", "VELHO", "DUP", "N");
    mvtest::Produto(*con, "000600", "NOVO", "DUP", "S");
    Chaves("Referência", "", "");
    auto p = TClassProdutoDAO::localizaProduto(*con, "DUP");
    EXPECT_EQ(p->GetCodProd(), "000600");
}

TEST_F(ProdutoDaoTest, PlainCodeLookupFillsOnlyTheBasics) {
    auto p = TClassProdutoDAO::localizaPorCodigo(*con, "1000123");
    // Of the seven digits typed, the last six make the code. Referencia stays empty although the
    // product has REF1.
    EXPECT_EQ(p->GetCodProd(), "000123");
    EXPECT_EQ(p->Referencia, "");
    EXPECT_TRUE(TClassProdutoDAO::localizaPorCodigo(*con, "  ")->GetCodProd().empty());
    EXPECT_EQ(TClassParaPesq::tipoChave("Refer"), 2);
    EXPECT_EQ(TClassParaPesq::tipoChave("Código"), 0);
}

} // namespace
