// The schema that keeps one web record in one row, brought to a database made before it: web ids
// stored twice by earlier cycles lose their second row's link (the rows stay), the unique indexes
// are made, and the script can run again.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/db.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace {

// Gives the first column of the first row as text. A query without rows gives "<nada>", so a
// missing row can't pass for an empty string or a count of 0.
std::string ValorEsquema(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// Runs the mvdb tool to its end and returns its exit code. What was in saida is replaced by the
// whole standard output followed by the whole error output, so a test can search for a message
// without knowing its stream, but can't judge the order between the two.
int Mvdb(const std::vector<std::string>& args, std::string& saida) {
    plat::ProcessOptions o;
    o.captureOutput = o.captureError = true;
    o.stdinFromNull = true;
    auto p = plat::StartProcess(MV_MVDB_EXE, args, o);
    p->WaitFor(-1);
    saida = p->Output() + p->ErrorOutput();
    return p->ExitCode();
}

} // namespace

TEST(EsquemaCiclo, WebIdsStoredTwiceKeepTheirFirstRowAndBecomeUnique) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        // This connection has to be closed before the file is released below: the embedded engine
        // would keep the child process out of a database still held here.
        auto c = banco.Connect();
        for (const char* sql : {
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0001', 'A', 1)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0003', 'A', 1)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0004', 'LOCAL', 0)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0005', 'LOCAL', 0)",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('001', 'X', '7')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('002', 'X', '7')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('003', 'LOCAL', '')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('004', 'LOCAL', '')"})
            c->ExecuteDirect(sql);
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const std::string script = std::string(MV_SCHEMA_DIR) + "/sync-cycle.added.sql";
    std::string saida;
    ASSERT_EQ(Mvdb({"exec", banco.Path(), script}, saida), 0) << saida;
    ASSERT_EQ(Mvdb({"exec", banco.Path(), script}, saida), 0) << saida;

    auto c = banco.Connect();
    // COALESCE makes a removed link visible as -1. Without it the null would turn the whole
    // concatenation null, and LIST would skip the row instead of showing it. So 0003=-1 is a link
    // taken away, while 0004=0 is a stored zero left as it was.
    EXPECT_EQ(ValorEsquema(*c, "SELECT LIST(CODVENDEDOR || '=' || COALESCE(COD_VENDEDOR_JAVA, -1), ' ') FROM "
                              "(SELECT * FROM VENDEND ORDER BY CODVENDEDOR)"),
              "0001=1 0003=-1 0004=0 0005=0");
    // Here null and the empty text must stay apart: 002 lost its link, 003 and 004 keep the empty
    // value they had.
    EXPECT_EQ(ValorEsquema(*c, "SELECT LIST(CODPRAZO || '=' || COALESCE(COD_CONDPAG_JAVA, 'null'), ' ') FROM "
                              "(SELECT * FROM CONDPAG ORDER BY CODPRAZO)"),
              "001=7 002=null 003= 004=");
    // The seller code 0009 is new, so only the web id 1, still held by 0001, can make this insert
    // fail.
    EXPECT_THROW(c->ExecuteDirect("INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0009', 'B', 1)"),
                 plat::db::DbError);
    // Zero stands for no web record and is already in 0004 and 0005, so uniqueness must not reach
    // it.
    EXPECT_NO_THROW(c->ExecuteDirect("INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0010', 'L', 0)"));
    EXPECT_EQ(ValorEsquema(*c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRAVASINCJAVA'"), "1");
    c->Close();
}

// Through mvdb upgrade, every row whose web id is taken away is named, with the row that keeps it;
// the rows of the shop's own (no web id) are not.
TEST(EsquemaCiclo, TheUpgradeNamesEveryRowWhoseWebIdItTakesAway) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        // Three sellers share id 1, so two rows must lose it to the same keeper, 0001. The payment
        // term 002 holds its 7 behind a space and still counts as a repeat of 001.
        for (const char* sql : {
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0001', 'A', 1)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0003', 'A', 1)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0007', 'A', 1)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0004', 'LOCAL', 0)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, COD_VENDEDOR_JAVA) VALUES ('0005', 'LOCAL', 0)",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('001', 'X', '7')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('002', 'X', ' 7')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('003', 'LOCAL', '')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, COD_CONDPAG_JAVA) VALUES ('004', 'LOCAL', '')"})
            c->ExecuteDirect(sql);
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    saida = plat::Utf8ToCp1252(saida);  // the tool writes UTF-8 for the terminal
    for (const char* linha :
         {"acertado: VENDEND CODVENDEDOR 0003: COD_VENDEDOR_JAVA 1 retirado, repetido (fica com CODVENDEDOR 0001)\n",
          "acertado: VENDEND CODVENDEDOR 0007: COD_VENDEDOR_JAVA 1 retirado, repetido (fica com CODVENDEDOR 0001)\n",
          "acertado: CONDPAG CODPRAZO 002: COD_CONDPAG_JAVA 7 retirado, repetido (fica com CODPRAZO 001)\n"})
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << saida;
    // The bare code is enough for seller 0004, but the payment term needs its column name in
    // front: "003" alone would also match seller 0003, which is rightly named.
    EXPECT_EQ(saida.find("0004"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("CODPRAZO 003"), std::string::npos) << saida;
    // The three are sellers 0003 and 0007 and payment term 002.
    EXPECT_NE(saida.find(", 3 acertos de dados"), std::string::npos) << saida;
    auto c = banco.Connect();
    EXPECT_EQ(ValorEsquema(*c, "SELECT LIST(CODVENDEDOR || '=' || COALESCE(COD_VENDEDOR_JAVA, -1), ' ') FROM "
                              "(SELECT * FROM VENDEND ORDER BY CODVENDEDOR)"),
              "0001=1 0003=-1 0004=0 0005=0 0007=-1");
    c->Close();
    // Done, it names nothing again.
    banco.ReleaseForOtherProcesses();
    // The second upgrade finds the data already put right. The whole output is compared, so one
    // extra line about a row would fail the test.
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_EQ(plat::Utf8ToCp1252(saida), "o banco de dados está atualizado: nada a acrescentar.\n");
}

TEST(EsquemaCiclo, MvdbSaysItDoesNotReplaceAServersDatabase) {
    std::string saida;
    // The host and port before the path make this a server's database, which the tool must refuse
    // with exit code 2 instead of treating it as a file to replace.
    EXPECT_EQ(Mvdb({"create", "127.0.0.1/1:/nao/existe.fdb", "--replace"}, saida), 2);
    EXPECT_NE(saida.find("--replace works on local files only"), std::string::npos) << saida;
}
