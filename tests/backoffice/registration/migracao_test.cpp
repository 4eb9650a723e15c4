// A base made before the registration screens' columns were widened is brought up to their sizes
// by the scripts that add columns, keeping its rows, and the scripts run again change nothing.
#include <gtest/gtest.h>

#include <string>

#include "dbtool/script.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace {

// The marker "<nada>" keeps a query without rows apart from one that returns an empty text.
std::string Valor(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// Runs a schema script one statement at a time. Commands meant for the client tool are skipped, as
// the engine would not accept them, and the text is converted from UTF-8 to code page 1252 before
// it is executed.
void Roda(plat::db::Connection& c, const char* arquivo) {
    const std::string texto = plat::ReadFileBytes(std::string(MV_SCHEMA_DIR) + "/" + arquivo);
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(texto)) {
        if (mvdb::IsClientCommand(st.text)) continue;
        c.ExecuteDirect(plat::Utf8ToCp1252(st.text));
    }
}

// Reads the declared length in characters from Firebird's system tables. A column holds only the
// name of its field definition there, so the length takes a join. A missing column gives "<nada>".
std::string Tamanho(plat::db::Connection& c, const char* tabela, const char* coluna) {
    return Valor(c, std::string("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '") +
                 tabela + "' AND RF.RDB$FIELD_NAME = '" + coluna + "'");
}

TEST(MigracaoCadastros, NarrowColumnsOfAnOlderBaseAreWidenedAndKeepTheirRows) {
    mvtest::TestDatabase db;
    auto c = db.Connect();
    // The columns as older bases made them.
    for (const char* sql : {"ALTER TABLE CONDPAG DROP DESCPRIVENC", "ALTER TABLE CONDPAG ADD DESCPRIVENC VARCHAR(1)",
                            "ALTER TABLE FORNECE DROP EMAIL", "ALTER TABLE FORNECE ADD EMAIL VARCHAR(60)",
                            "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESCPRIVENC) VALUES ('001', 'TRINTA', '3')",
                            "INSERT INTO FORNECE (CODFORNEC, NOME, EMAIL) VALUES ('000001', 'FORNECEDOR', 'a@b.com')"})
        c->ExecuteDirect(sql);
    // Makes sure the column really is narrow; otherwise the checks below would pass without any
    // widening.
    ASSERT_EQ(Tamanho(*c, "CONDPAG", "DESCPRIVENC"), "1");
    // The second pass runs the scripts over columns already widened, and must find the same sizes
    // and values.
    for (int vez = 0; vez < 2; ++vez) {
        Roda(*c, "customer-checks.added.sql");
        Roda(*c, "registration.added.sql");
        EXPECT_EQ(Tamanho(*c, "CONDPAG", "DESCPRIVENC"), "15");
        EXPECT_EQ(Tamanho(*c, "FORNECE", "EMAIL"), "100");
        EXPECT_EQ(Valor(*c, "SELECT DESCPRIVENC FROM CONDPAG WHERE CODPRAZO = '001'"), "3");
        EXPECT_EQ(Valor(*c, "SELECT EMAIL FROM FORNECE WHERE CODFORNEC = '000001'"), "a@b.com");
    }
    // Exactly 15 characters, so it fills the widened column to its limit.
    c->ExecuteDirect("UPDATE CONDPAG SET DESCPRIVENC = '30 DIAS DA NOTA' WHERE CODPRAZO = '001'");
    EXPECT_EQ(Valor(*c, "SELECT DESCPRIVENC FROM CONDPAG WHERE CODPRAZO = '001'"), "30 DIAS DA NOTA");
}

} // namespace
