/*
 * Checks the DAOs of three tax tables: insert, update and lookup for TCst and TCodcest, and the
 * choice of table for CARGATRIB. Records go in through the DAO or plain SQL and are read back
 * through buscar, so a field lost in either direction shows up as a mismatch. Lookups without a
 * match give null, and a duplicate key raises plat::Exception.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/tax/cst.h"
#include "support/testdb.h"

TEST(TCstDaoImpl, InsertsReadsAndUpdatesByCode) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCstDaoImpl dao(*con);
    EXPECT_EQ(dao.buscar("060"), nullptr);
    TCst cst;
    cst.Codtribut = "060";
    cst.Isentooutras = "O";
    cst.Idcstjava = 7;
    cst.Version = plat::EncodeDate(2024, 3, 5);
    EXPECT_TRUE(dao.inserir(cst));
    // The code stays "060", so alterar must find the row inserted above. Idcstjava and Version are
    // not touched again and must survive the update.
    cst.Isentooutras = "I";
    cst.Naogeracreditoicms = "S";
    EXPECT_TRUE(dao.alterar(cst));
    auto lido = dao.buscar("060");
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Isentooutras, "I");
    EXPECT_EQ(lido->Naogeracreditoicms, "S");
    EXPECT_EQ(lido->Idcstjava, 7);
    EXPECT_EQ(lido->Version, plat::EncodeDate(2024, 3, 5));
}

TEST(TCstDaoImpl, DuplicateInsertNamesTheClass) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCstDaoImpl dao(*con);
    TCst cst;
    cst.Codtribut = "000";
    dao.inserir(cst);
    try {
        // The first insert took code "000", so the same record now breaks the key. The message
        // must start with the class name and "\rMotivo: "; the database's own text after it is not
        // compared.
        dao.inserir(cst);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TCstDaoImpl.\rMotivo: ", 0),
                  0u);
    }
}

TEST(TCodcestDao, UpdateKeepsOrRenamesTheCode) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCodcestDao dao(*con);
    TCodcest cest;
    cest.Codigo = "0100100";
    cest.Descricao = std::string(3000, 'x');  // longer than any text column: a blob
    // The 250 milliseconds are there to show that Version keeps its fraction of a second through
    // the round trip.
    cest.Version = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    cest.IdCESTJava = 3;
    EXPECT_TRUE(dao.inserir(cest));
    auto lido = dao.buscar("0100100");
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Descricao.size(), 3000u);
    EXPECT_EQ(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", lido->Version), "2024-03-05 14:03:07.250");

    cest.Descricao = "PECAS";
    // An empty second argument keeps the code: the row 0100100 is updated in place.
    EXPECT_TRUE(dao.alterar(cest, ""));
    EXPECT_EQ(dao.buscar("0100100")->Descricao, "PECAS");
    // A second argument that is filled becomes the new code, while cest.Codigo still names the row
    // to change. The old code then finds nothing, and IdCESTJava moves along with the row.
    EXPECT_TRUE(dao.alterar(cest, "0100200"));
    EXPECT_EQ(dao.buscar("0100100"), nullptr);
    ASSERT_NE(dao.buscar("0100200"), nullptr);
    EXPECT_EQ(dao.buscar("0100200")->IdCESTJava, 3);
}

TEST(TCargatribDao, ServiceOrGoodsTableThenTheFurtherOne) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CARGATRIB (CODEMPRESA, CODIGO, EX, TABELA, ALIQNAC, ALIQIMP, CHAVE) "
                       "VALUES ('001', 22021000, 0, '0', 13.45, 20.1, 'K0')");
    con->ExecuteDirect("INSERT INTO CARGATRIB (CODEMPRESA, CODIGO, EX, TABELA, ALIQNAC, CHAVE) "
                       "VALUES ('001', 22021000, 0, '2', 9, 'K2')");
    con->ExecuteDirect("INSERT INTO CARGATRIB (CODEMPRESA, CODIGO, EX, TABELA, MUNICIPAL, CHAVE) "
                       "VALUES ('001', 1401, 0, '1', 2, 'K1')");
    con->ExecuteDirect("INSERT INTO CARGATRIB (CODEMPRESA, CODIGO, EX, TABELA, CHAVE) "
                       "VALUES ('001', 84713012, 0, '2', 'SO2')");
    TCargatribDao dao(*con);
    struct Caso {
        const char* servico;
        int codigo;
        const char* chave;  // nullptr: nothing
    } casos[] = {
        {"N", 22021000, "K0"}, {"S", 22021000, "K2"}, {"S", 1401, "K1"},
        {"N", 1401, nullptr},  {"N", 84713012, "SO2"}, {"N", 99, nullptr},
    };
    // "N" tries TABELA 0 and "S" tries TABELA 1, and both fall back to TABELA 2. So 22021000 gives
    // K0 for "N" but K2 for "S", which has no row in 1. Code 1401 exists in 1 alone, so "N" finds
    // nothing.
    for (const auto& c : casos) {
        auto r = dao.buscarPorTipo("001", c.servico, c.codigo);
        if (!c.chave) {
            EXPECT_EQ(r, nullptr) << c.codigo;
        } else {
            ASSERT_NE(r, nullptr) << c.codigo;
            EXPECT_EQ(r->Chave, c.chave);
        }
    }
    auto r = dao.buscar(22021000, 0, "0", "001");
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->Aliqnac, 13.45);
    EXPECT_DOUBLE_EQ(r->Aliqimp, 20.1);
    EXPECT_EQ(dao.buscar(22021000, 0, "0", "002"), nullptr);
}
