/*
 * Tests four small data access classes: the free description of an order item, the service entry
 * of a branch's municipality, the recipient complement of an invoice and the NFSe batch. The
 * fixture only opens a database and inserts no rows, so each test seeds what it needs. A search
 * that matches nothing returns null in all four, while a database error arrives as an exception.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/documents/documentosaux.h"
#include "support/testdb.h"

namespace {

class DocumentosAuxTest : public ::testing::Test {
protected:
    void SetUp() override { con_ = db_.Connect(); }
    void Executa(const std::string& sql) { con_->ExecuteDirect(sql); }
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

TEST_F(DocumentosAuxTest, FreeDescriptionRoundTrip) {
    TPrdncadDao dao(*con_);
    TPrdncad p;
    p.Codempresa = "001";
    p.Tipopedido = "PD";
    p.Codpedido = "000001";
    p.Codprod = "000900";
    p.Id_item = 3;
    // The whole text has 300 characters while Linha1 takes only its first 50, so the size check
    // below proves that the long column is not cut to a line.
    p.Desclivre = std::string(300, 'd');
    p.Linha1 = p.Desclivre.substr(0, 50);
    EXPECT_TRUE(dao.alterar(p));  // no row yet: still true, nothing written
    EXPECT_EQ(dao.buscar("001", "PD", "000001", "000900", 3), nullptr);
    EXPECT_TRUE(dao.inserir(p));
    p.Linha2 = "SEGUNDA";
    p.Peso = 1.5;
    EXPECT_TRUE(dao.alterar(p));
    auto lido = dao.buscar("001", "PD", "000001", "000900", 3);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Desclivre.size(), 300u);
    EXPECT_EQ(lido->Linha2, "SEGUNDA");
    EXPECT_DOUBLE_EQ(lido->Peso, 1.5);
    EXPECT_TRUE(dao.excluir("001", "PD", "000001", "000900", 3));
    EXPECT_EQ(dao.buscar("001", "PD", "000001", "000900", 3), nullptr);
}

TEST_F(DocumentosAuxTest, ServiceEntryOfTheBranchsMunicipality) {
    // The lookup needs this chain: branch 001 has city 1, city 1 has municipality 4106902, and the
    // service list has activity 0107 for that municipality.
    Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'CURITIBA', 'PR', '4106902')");
    Executa("INSERT INTO FILIAIS (CODEMPRESA, CODCIDADE, ESTADO) VALUES ('001', '1', 'PR')");
    Executa("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, CODIGOATIVIDADE, DESCRICAOATIVIDADE, "
            "ALIQUOTAISS, ISENTO, CODIGOLISTASERVICO) VALUES ('4106902', '0107', '0107', 'SUPORTE', 5, 'N', '1.07')");
    TListaservicosnfseDao dao(*con_);
    // The service entry exists, but no row yet ties product 000900 to an activity, so the result
    // is null and not an error.
    EXPECT_EQ(dao.buscar("000900", "001"), nullptr);
    Executa("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE, CODIGOATIVIDADE) "
            "VALUES ('000900', '4106902', '0107', '0107')");
    auto s = dao.buscar("000900", "001");
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->ALIQUOTAISS, 5);
    EXPECT_EQ(s->Codigolistaservico, "1.07");
    EXPECT_EQ(s->Descricaoatividade, "SUPORTE");

    // Dropping a table that the query needs forces a real database error.
    Executa("DROP TABLE SERVICO_CODATIVIDADE");
    try {
        dao.buscar("000900", "001");
        // FAIL records the failure and returns from the test; it is not caught by the handler
        // below.
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // rfind with position 0 succeeds only at the start, so this is a prefix check; the rest of
        // the text comes from the database and may vary.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao obter aliquota de ISS: \r", 0), 0u);
    }
}

TEST_F(DocumentosAuxTest, RecipientComplementTakesSeriesBeforeNumber) {
    Executa("INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, DOCUMENTOESTRANGEIRO) "
            "VALUES ('001', '000000050', '01', 'FULANO', 'P123')");
    TComplnfDao dao(*con_);
    // Series and number are both strings, so swapping them would still compile; the order is
    // branch, series, number.
    EXPECT_EQ(dao.buscar("001", "02", "000000050"), nullptr);
    auto c = dao.buscar("001", "01", "000000050");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nome, "FULANO");
    EXPECT_EQ(c->DocumentoEstrangeiro, "P123");
}

TEST_F(DocumentosAuxTest, NfseBatchByCondition) {
    Executa("INSERT INTO LOTENFSE (CODEMPRESA, LOTE, NUMNF, SERIENF, NUMERONFSE, STATUS, SINCEMISSAO) "
            "VALUES ('001', 7, '000000050', '01', '2024000000001', 'A', 1)");
    TLoteNfseDao dao(*con_);
    // The caller writes the condition itself, so each text value goes through Quoted to become an
    // SQL literal.
    auto l = dao.buscar("CODEMPRESA = " + TGenericDAO::Quoted("001") + " AND NUMNF = " +
                        TGenericDAO::Quoted("000000050") + " AND SERIENF = " + TGenericDAO::Quoted("01"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Lote, 7);
    EXPECT_EQ(l->NumeroNFSe, "2024000000001");
    EXPECT_EQ(l->SincEmissao, 1);
    EXPECT_EQ(dao.buscar("NUMNF = " + TGenericDAO::Quoted("1")), nullptr);
}

} // namespace
