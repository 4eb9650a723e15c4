/*
 * Runs the per-branch parameter record against a test database that each test makes for itself.
 * Values go in through the static writer gravarParaDivEmp, or by plain SQL, and come back through
 * buscar on a DAO bound to the same connection. Together the tests fix the contract between the
 * two: how key, type and value are normalised on the way in, which column a value lands in, and
 * what a reader gets when the row or a column is absent. Failed writes are judged by the row count
 * or by the start of the error message.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/parameters/paradivemp.h"
#include "support/testdb.h"

namespace {

// Counts the whole table with no filter, so a duplicate row and a stray row under another key both
// show up.
int ContaLinhas(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("SELECT COUNT(*) AS QTDE FROM PARADIVEMP");
    q.Open();
    return q.FieldByName("QTDE").AsInteger();
}

} // namespace

// The static getters take the raw pointer and must accept null: callers can pass the result of
// buscar straight on without testing it, and get 0, empty text or date zero.
TEST(TParaDivEmp, MissingRowReadsAsNeutralValues) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TParaDivEmpDao dao(*con);
    std::unique_ptr<TParaDivEmp> row = dao.buscar("001", "UTILIZADAV");
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(TParaDivEmp::GetCampoInteger(row.get()), 0);
    EXPECT_EQ(TParaDivEmp::GetCampoString(row.get()), "");
    EXPECT_EQ(TParaDivEmp::GetCampoDate(row.get()), TDateTime(0));
    EXPECT_EQ(TParaDivEmp::GetCampoFloat(row.get()), 0);
}

TEST(TParaDivEmp, WriterUpperCasesKeyAndTypeAndReaderFindsIt) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // The last argument is the upper-case flag. Key and type are given in lower case here, and the
    // row is then looked up and checked in upper case.
    ASSERT_TRUE(TParaDivEmpDao::gravarParaDivEmp("a01", "enviarsemgtin", "i", Variant(1), "", 0, con.get(), true));
    TParaDivEmpDao dao(*con);
    auto row = dao.buscar("A01", "ENVIARSEMGTIN");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Id_CodEmpresa, "A01");
    EXPECT_EQ(row->Id_Descricao, "ENVIARSEMGTIN");
    EXPECT_EQ(row->Tipo, "I");
    EXPECT_EQ(row->CampoInteger, 1);
    // The reader binds the key exactly as given.
    EXPECT_EQ(dao.buscar("A01", "enviarsemgtin"), nullptr);
}

TEST(TParaDivEmp, WritingTwiceLeavesOneRowWithTheSecondValue) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    ASSERT_TRUE(TParaDivEmpDao::gravarParaDivEmp("001", "VALIDAITENSIMPORTADOSECF", "I", Variant(1), "Legenda", 1, con.get(), true));
    // The same branch and key again: this call has to replace the value 1 by 2 in the existing
    // row, not add a second one.
    ASSERT_TRUE(TParaDivEmpDao::gravarParaDivEmp("001", "VALIDAITENSIMPORTADOSECF", "I", Variant(2), "Legenda", 1, con.get(), true));
    EXPECT_EQ(ContaLinhas(*con), 1);
    TParaDivEmpDao dao(*con);
    auto row = dao.buscar("001", "VALIDAITENSIMPORTADOSECF");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->CampoInteger, 2);
    EXPECT_EQ(row->Legenda, "Legenda");
    EXPECT_EQ(row->Utiliza_Painel_Regras, 1);
}

TEST(TParaDivEmp, ValueGoesToTheColumnOfItsType) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    struct Caso {
        const char* chave;
        const char* tipo;
        Variant valor;
        bool maiusculo;
    };
    // The flag in the last column matters for type B only: the S and C rows pass false and are
    // still expected in upper case.
    const Caso casos[] = {
        {"TEXTODENAOCOBRANCAFCP", "S", Variant("Fcp não cobrado"), false},
        {"LETRA", "C", Variant("abc"), false},
        {"DATA_NT_1.6", "D", Variant("25/12/2024"), true},
        {"FLUTUANTE", "F", Variant("1,5"), true},
        {"BLOB_MINUSCULO", "B", Variant("Token-Aa"), false},
        {"BLOB_MAIUSCULO", "B", Variant("Token-Aa"), true},
        {"OUTRO", "X", Variant("9"), true},
    };
    for (const Caso& c : casos)
        ASSERT_TRUE(TParaDivEmpDao::gravarParaDivEmp("001", c.chave, c.tipo, c.valor, "", 0, con.get(), c.maiusculo)) << c.chave;

    TParaDivEmpDao dao(*con);
    // Upper-casing touches ASCII letters only, so the accented letter keeps its case: "não"
    // becomes "NãO".
    EXPECT_EQ(dao.buscar("001", "TEXTODENAOCOBRANCAFCP")->CampoString, "FCP NãO COBRADO");
    EXPECT_EQ(dao.buscar("001", "LETRA")->CampoChar, "ABC");
    EXPECT_EQ(dao.buscar("001", "DATA_NT_1.6")->CampoDate, plat::EncodeDate(2024, 12, 25));
    // The text "1,5" uses a decimal comma and has to arrive as the number 1.5.
    EXPECT_DOUBLE_EQ(dao.buscar("001", "FLUTUANTE")->CampoFloat, 1.5);
    EXPECT_EQ(dao.buscar("001", "BLOB_MINUSCULO")->Campoblob, "Token-Aa");
    EXPECT_EQ(dao.buscar("001", "BLOB_MAIUSCULO")->Campoblob, "TOKEN-AA");
    // An unknown type still gives a row with its key and type, but the value "9" reaches neither
    // the text nor the integer column.
    auto outro = dao.buscar("001", "OUTRO");
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(outro->Tipo, "X");
    EXPECT_EQ(outro->CampoString, "");
    EXPECT_EQ(outro->CampoInteger, 0);
}

TEST(TParaDivEmp, ConversionErrorWritesNothing) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // February has no 31st and "um" is not a number. Both must fail before anything is stored,
    // hence the count of 0 at the end.
    EXPECT_THROW(TParaDivEmpDao::gravarParaDivEmp("001", "DATA_NT_1.6", "D", Variant("31/02/2024"), "", 0, con.get(), true),
                 plat::EConvertError);
    EXPECT_THROW(TParaDivEmpDao::gravarParaDivEmp("001", "UTILIZADAV", "I", Variant("um"), "", 0, con.get(), true),
                 plat::EConvertError);
    EXPECT_EQ(ContaLinhas(*con), 0);
}

TEST(TParaDivEmp, LegacyDatabaseReadsButCannotWrite) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    // Plain SQL naming just these four columns, because the writer cannot be used on this
    // database. Legenda and Utiliza_Painel_Regras then read as empty and 0.
    con->ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
                       "VALUES ('001', 'UTILIZADAV', 'I', 1)");
    TParaDivEmpDao dao(*con);
    auto row = dao.buscar("001", "UTILIZADAV");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->CampoInteger, 1);
    EXPECT_EQ(row->Legenda, "");
    EXPECT_EQ(row->Utiliza_Painel_Regras, 0);
    try {
        dao.gravar(*row);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // rfind with position 0 gives 0 only when the message starts with this text. What follows
        // is the cause, which the test leaves open.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivEmpDao.\rMotivo: ", 0), 0u)
            << e.what();
    }
}
