/*
 * Checks how the NFC-e settings of one branch are read: TParanfceDao looks the row up by branch
 * code and gives null when there is none. Rows are inserted by plain SQL. The tests then follow
 * each value into its field, including how integer columns become flags and which constructor
 * values survive when the database lacks a column.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "pos-records/parameters/paranfce.h"
#include "support/testdb.h"

TEST(TParanfceDao, MissingBranchGivesNothing) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TParanfceDao dao(*con);
    EXPECT_EQ(dao.buscar("001"), nullptr);
}

TEST(TParanfceDao, ReadsTheBranchRow) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // PERMITECONTINGENCIA and EXIBEDESCONTOITENS are stored as 0 because the legacy test expects 1
    // and true for them without a stored value; a 0 here proves that the column was really read.
    con->ExecuteDirect(
        "INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, VERSAOLAYOUT, DIASALERTA, FLAGMONITOR, "
        "AGRUPARITENSREPETIDOS, PERMITECONTINGENCIA, EXIBEDESCONTOITENS, USAENDENTREGAVENDADOMICILIO, "
        "ENDERECOAPI, CODPROD_PAGTO_ELETRONICO, CODBARRVENDINC) VALUES "
        "('001', 'C:\\XML', '4.00', 7, '05.03.2024 10:00:00', 2, 0, 0, 1, 'https://api', 'P1', 3)");
    // A second branch shows that the lookup honours the key, and its flag of 1 is the counterpart
    // of the 2 above.
    con->ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA, AGRUPARITENSREPETIDOS) VALUES ('002', 1)");
    TParanfceDao dao(*con);
    auto p = dao.buscar("001");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetCodempresa(), "001");
    EXPECT_EQ(p->GetDiretorioxml(), "C:\\XML");
    EXPECT_EQ(p->GetVersaolayout(), "4.00");
    EXPECT_EQ(p->Diasalerta, 7);
    EXPECT_EQ(p->Flagmonitor, plat::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    EXPECT_FALSE(p->AGRUPARITENSREPETIDOS);  // 2 is not 1
    EXPECT_EQ(p->PERMITECONTINGENCIA, 0);
    EXPECT_FALSE(p->EXIBEDESCONTOITENS);
    EXPECT_TRUE(p->USAENDENTREGAVENDADOMICILIO);
    EXPECT_EQ(p->EnderecoAPI, "https://api");
    EXPECT_EQ(p->CODPROD_PAGTO_ELETRONICO, "P1");
    EXPECT_EQ(p->CODBARRVENDINC, 3);
    EXPECT_TRUE(dao.buscar("002")->AGRUPARITENSREPETIDOS);
}

TEST(TParanfceDao, LegacyDatabaseKeepsConstructorValues) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    // AGRUPARITENSREPETIDOS is present even in the legacy table, so its stored 0 is read as false.
    // The other fields checked below are not set by this insert.
    con->ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA, AGRUPARITENSREPETIDOS) VALUES ('001', 0)");
    TParanfceDao dao(*con);
    auto p = dao.buscar("001");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PERMITECONTINGENCIA, 1);
    EXPECT_TRUE(p->EXIBEDESCONTOITENS);
    EXPECT_FALSE(p->USAENDENTREGAVENDADOMICILIO);
    EXPECT_EQ(p->EnderecoAPI, "");
    EXPECT_EQ(p->GERARGRUPOCOMBUSTIVEL, 0);
    EXPECT_EQ(p->CODOPER_PAGTO_ELETRONICO, "");
    EXPECT_FALSE(p->AGRUPARITENSREPETIDOS);
}
