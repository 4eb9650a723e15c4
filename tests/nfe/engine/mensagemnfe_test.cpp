#include "nfe/engine/mensagemnfe.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

class MensagemnfeTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    void Insere(int id, const std::string& codigo, const std::string& regra, const std::string& amigavel) {
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO MENSAGENSNFE (ID, CODIGO, TIPO, DESCRICAO_REGRA, MENSAGEMAMIGAVEL) "
                 "VALUES (:ID, :C, 'R', :D, :M)");
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("C").AsString(codigo);
        q.ParamByName("D").AsString(regra);
        q.ParamByName("M").AsString(amigavel);
        q.ExecSQL();
    }
};

TEST_F(MensagemnfeTest, CatalogueTextOrTheMotive) {
    Insere(1, "135", "Evento registrado", "Cancelamento homologado.");
    Insere(2, "217", "NF-e inexistente", "");
    Insere(3, "12345678901234567890", "Regra longa", "Texto longo");
    TMensagemnfeDao dao(*cn);
    EXPECT_EQ(dao.RetornaMensagem("135", "Evento registrado e vinculado"), "Status: 135 - Cancelamento homologado.");
    EXPECT_EQ(dao.RetornaMensagem("135", "x", true), "Status: 135 - Evento registrado Cancelamento homologado.");
    EXPECT_EQ(dao.RetornaMensagem("217", "Rejeição"), "Status: 217 - NF-e inexistente");
    EXPECT_EQ(dao.RetornaMensagem("999", "Motivo da Sefaz"), "Status: 999 - Motivo da Sefaz");
    // Looked up by the first 20 characters, shown whole.
    EXPECT_EQ(dao.RetornaMensagem("12345678901234567890XY", "m"), "Status: 12345678901234567890XY - Texto longo");
    // 806 without series, company and number takes the catalogue path.
    EXPECT_EQ(dao.RetornaMensagem("806", "Operação com ICMS-ST sem CEST"),
              "Status: 806 - Operação com ICMS-ST sem CEST");
}

TEST_F(MensagemnfeTest, BuscarAlwaysGivesAnEntry) {
    Insere(7, "cProd", "Código do produto", "Informe o código.");
    auto dao = TMensagemnfeDao::Create(*cn);
    auto e = dao->buscar("cProd");
    EXPECT_EQ(e->Id, 7);
    EXPECT_EQ(e->Descricao_Regra, "Código do produto");
    auto vazio = dao->buscar("nada");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Id, 0);
    EXPECT_EQ(vazio->Codigo, "");
}

} // namespace
