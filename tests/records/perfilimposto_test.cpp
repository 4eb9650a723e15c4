/*
 * Runs TPerfilimpostoDAO::buscar against a freshly filled database and checks which tax profile,
 * and which single tax line of it, comes back for a product, branch, operation, classification and
 * segment. The fixture writes two profiles whose lines are bound to different codes, so the line
 * ID in the result tells which rule was chosen. The tests read one loaded profile in full, walk a
 * table of classification and segment pairs, and break one condition at a time to see the lookup
 * come back empty.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "records/perfilimposto.h"
#include "support/testdb.h"

namespace {

class PerfilimpostoTest : public ::testing::Test {
protected:
    // In profile 1 the CSTPIS repeats the line ID, '01' to '04', so a wrong pick shows in either
    // field. The four lines have 2, 1, 0 and 1 states, and the table test relies on these numbers:
    // a state row added here changes its expected counts.
    void SetUp() override {
        conexao_ = banco_.Connect();
        // Profile 1: default line 1, classification line 2, segment line 3, both line 4.
        for (const char* sql : {
                 "INSERT INTO PERFILIMPOSTO (ID, DESCRICAO, ATIVO) VALUES (1, 'Varejo', 1)",
                 "INSERT INTO PERFILIMPOSTO_ITENS (ID, ID_PERFILIMPOSTO, CODPROD) VALUES (1, 1, '000010')",
                 "INSERT INTO PERFILIMPOSTO_FILIAL (ID, ID_PERFILIMPOSTO, CODEMPRESA) VALUES (1, 1, '001')",
                 "INSERT INTO PERFILIMPOSTO_OPERACAO (ID, ID_PERFILIMPOSTO, CODOPER) VALUES (1, 1, '5102')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CSTPIS, ALIQPIS) "
                 "VALUES (1, 1, 1, '01', 1.65)",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CODCLASSIFICACAOFISCAL, CSTPIS) "
                 "VALUES (2, 1, 0, 'CL''A', '02')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CODSEGMENTO, CSTPIS) "
                 "VALUES (3, 1, 0, 'SEG', '03')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CODCLASSIFICACAOFISCAL, "
                 "CODSEGMENTO, CSTPIS) VALUES (4, 1, 0, 'CL''A', 'SEG', '04')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF, CSOSN, "
                 "ALIQICMS, MOTIVODESONERACAO) VALUES (2, 1, 1, 'RJ', '0102', 20, 9)",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF) "
                 "VALUES (1, 1, 1, 'SP')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF) "
                 "VALUES (3, 1, 2, 'MG')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF) "
                 "VALUES (4, 1, 4, 'SC')",
                 // Profile 2 (product 000020): one line bound to classification and segment together.
                 "INSERT INTO PERFILIMPOSTO (ID, DESCRICAO, ATIVO) VALUES (2, 'Atacado', 1)",
                 "INSERT INTO PERFILIMPOSTO_ITENS (ID, ID_PERFILIMPOSTO, CODPROD) VALUES (2, 2, '000020')",
                 "INSERT INTO PERFILIMPOSTO_FILIAL (ID, ID_PERFILIMPOSTO, CODEMPRESA) VALUES (2, 2, '001')",
                 "INSERT INTO PERFILIMPOSTO_OPERACAO (ID, ID_PERFILIMPOSTO, CODOPER) VALUES (2, 2, '5102')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CODCLASSIFICACAOFISCAL, "
                 "CODSEGMENTO) VALUES (5, 2, 0, 'C2', 'S2')",
                 "INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF) "
                 "VALUES (5, 2, 5, 'SP')",
             })
            conexao_->ExecuteDirect(sql);
    }
    void TearDown() override { conexao_.reset(); }
    // Declared before the connection so that it is destroyed after it.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(PerfilimpostoTest, LinhaPadraoComOperacaoEEstados) {
    auto perfil = TPerfilimpostoDAO(*conexao_).buscar("000010", "001", "5102", "", "");
    ASSERT_TRUE(perfil);
    EXPECT_EQ(perfil->Id, 1);
    EXPECT_TRUE(perfil->Ativo);
    EXPECT_EQ(perfil->Descricao, "Varejo");
    ASSERT_TRUE(perfil->Operacao);
    EXPECT_EQ(perfil->Operacao->Codoper, "5102");
    ASSERT_TRUE(perfil->Tributacao);
    EXPECT_EQ(perfil->Tributacao->Id, 1);
    EXPECT_EQ(perfil->Tributacao->Cstpis, "01");
    EXPECT_DOUBLE_EQ(perfil->Tributacao->Aliqpis, 1.65);
    ASSERT_EQ(perfil->TributacaoUf.Count(), 2);
    // RJ was inserted first but has ID 2, and SP has ID 1, so the expected order is by ID and
    // neither by insertion nor by state name.
    EXPECT_EQ(perfil->TributacaoUf[0]->Uf, "SP");
    EXPECT_EQ(perfil->TributacaoUf[1]->Uf, "RJ");
    EXPECT_EQ(perfil->TributacaoUf[1]->CSOSN, "0102");
    EXPECT_DOUBLE_EQ(perfil->TributacaoUf[1]->Aliqicms, 20);
    EXPECT_EQ(perfil->TributacaoUf[1]->MotivoDesoneracao, 9);
}

TEST_F(PerfilimpostoTest, LinhaPelaClassificacaoESegmento) {
    struct Caso {
        const char* produto;
        const char* classificacao;
        const char* segmento;
        int tributacao;  // 0: nothing
        int estados;
    };
    const Caso casos[] = {
        {"000010", "", "", 1, 2},
        {"000010", "CL'A", "", 2, 1},      // a quote in the code is data, not SQL
        {"000010", "", "SEG", 3, 0},
        {"000010", "CL'A", "SEG", 4, 1},
        {"000010", "CL", "", 0, 0},
        {"000010", "X' OR '1'='1", "", 0, 0},
        {"000020", "", "", 0, 0},          // no default line
        {"000020", "C2", "S2", 5, 1},
        {"000020", "C2", "", 0, 0},        // the row matches, but no line of exactly that classification
        {"000099", "", "", 0, 0},
    };
    for (const Caso& c : casos) {
        // Names the failing row in the output, since the rows share the same assertions.
        SCOPED_TRACE(std::string(c.produto) + " [" + c.classificacao + "] [" + c.segmento + "]");
        auto perfil = TPerfilimpostoDAO(*conexao_).buscar(c.produto, "001", "5102", c.classificacao, c.segmento);
        if (c.tributacao == 0) {
            // No match must be a null result. The loop goes on from here because the ASSERT lines
            // below would leave the whole test at the first empty row.
            EXPECT_FALSE(perfil);
            continue;
        }
        ASSERT_TRUE(perfil);
        ASSERT_TRUE(perfil->Tributacao);
        EXPECT_EQ(perfil->Tributacao->Id, c.tributacao);
        EXPECT_EQ(perfil->TributacaoUf.Count(), c.estados);
    }
}

TEST_F(PerfilimpostoTest, FilialOperacaoEPerfilInativo) {
    TPerfilimpostoDAO dao(*conexao_);
    EXPECT_FALSE(dao.buscar("000010", "002", "5102", "", ""));
    EXPECT_FALSE(dao.buscar("000010", "001", "5405", "", ""));
    // The same call succeeds in LinhaPadraoComOperacaoEEstados, so the cleared flag alone accounts
    // for the empty result.
    conexao_->ExecuteDirect("UPDATE PERFILIMPOSTO SET ATIVO = 0 WHERE ID = 1");
    EXPECT_FALSE(dao.buscar("000010", "001", "5102", "", ""));
}

} // namespace
