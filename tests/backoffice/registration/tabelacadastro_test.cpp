/*
 * Runs TTabelaCadastro over the CADSEGM table through ordering, nearest-key search, editing,
 * insertion, deletion and filtering. It is one long test whose steps build on the rows and the
 * position left by the steps before, so their order matters. Conta checks the results with a query
 * of its own, apart from the rows held by the table object.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/registration/tabelacadastro.h"

namespace {

class Tabela : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(Tabela, OrdersSearchesAndWritesByKey) {
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('001', 'VAREJO')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('002', 'ATACADO')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('003', 'MERCADO')");
    TTabelaCadastro t(*con, "CADSEGM", {"CODSEGMENTO"});
    t.AdicionaIndice("CadSegm2", "DESCRICAO;CODSEGMENTO");
    t.Abre();
    t.First();
    EXPECT_EQ(t.Texto("CODSEGMENTO"), "001");
    t.SetIndice("CadSegm2");
    t.First();
    EXPECT_EQ(t.Texto("DESCRICAO"), "ATACADO");
    // The nearest key at or after the text; past the end, the first row.
    struct {
        const char* texto;
        const char* esperado;
    } casos[] = {{"M", "MERCADO"}, {"MZ", "VAREJO"}, {"A", "ATACADO"}, {"ZZ", "ATACADO"}};
    // By description the rows are ATACADO, MERCADO, VAREJO. "MZ" sorts after MERCADO and so lands
    // on VAREJO, while "ZZ" is past the end and returns to ATACADO.
    for (const auto& c : casos) {
        t.FindNearest(c.texto);
        EXPECT_EQ(t.Texto("DESCRICAO"), c.esperado) << c.texto;
    }
    t.SetIndice("");
    ASSERT_TRUE(t.FindKey({"002"}));
    t.Edit();
    t.FieldByName("DESCRICAO").AsString("ATACADO'S");
    t.Post();
    // The doubled quote is SQL's escape for one apostrophe, so Post must have stored ATACADO'S as
    // typed.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADSEGM WHERE DESCRICAO = 'ATACADO''S'"), 1);
    t.Append();
    t.FieldByName("CODSEGMENTO").AsString("004");
    t.FieldByName("DESCRICAO").AsString("NOVO");
    t.Post();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADSEGM"), 4);
    ASSERT_TRUE(t.FindKey({"002"}));
    t.Delete();
    EXPECT_EQ(t.Texto("CODSEGMENTO"), "003");  // the next row
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADSEGM"), 3);
    // The key refuses a second row with the same code, and nothing stays open.
    t.Append();
    t.FieldByName("CODSEGMENTO").AsString("001");
    EXPECT_THROW(t.Post(), std::exception);
    t.Cancel();
    EXPECT_FALSE(con->InTransaction());
    // The values are a list, not a range: 001, 003 and 004 exist by now, and 003 is left out of
    // the count.
    t.Filtra("CODSEGMENTO", {"001", "004"});
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) ++n;
    EXPECT_EQ(n, 2);
}

} // namespace
