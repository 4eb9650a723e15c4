// Index statistics measured again: an index made on an empty table keeps an empty table's
// selectivity until RefreshIndexStatistics measures it on the rows the table holds now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/statistics.h"
#include "platform/os/process.h"
#include "support/servidorfb.h"
#include "support/testdb.h"

using plat::db::Connection;
using plat::db::Query;
using mvtest::TestDatabase;

namespace {

double Seletividade(Connection& c, const std::string& indice) {
    Query q(c);
    q.SetSQL("SELECT COALESCE(RDB$STATISTICS, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :I");
    q.ParamByName("I").AsString(indice);
    q.Open();
    EXPECT_FALSE(q.Eof()) << indice;
    return q.Eof() ? -1 : q.Fields(0).AsFloat();
}

TEST(EstatisticasIndices, IndexesMadeOnEmptyTablesAreMeasuredAgainOnTheirRows) {
    TestDatabase db;
    auto c = db.Connect();
    c->ExecuteDirect("CREATE TABLE T_EST_A (ID INTEGER NOT NULL, GRUPO INTEGER, CODIGO VARCHAR(10))");
    c->ExecuteDirect("CREATE INDEX IX_EST_A_GRUPO ON T_EST_A (GRUPO)");
    c->ExecuteDirect("CREATE INDEX IX_EST_A_CODIGO ON T_EST_A (CODIGO)");
    c->ExecuteDirect("CREATE TABLE T_EST_B (ID INTEGER NOT NULL, CODIGO VARCHAR(10))");
    c->ExecuteDirect("CREATE INDEX IX_EST_B_CODIGO ON T_EST_B (CODIGO)");
    c->StartTransaction(1);
    Query a(*c), b(*c);
    a.SetSQL("INSERT INTO T_EST_A (ID, GRUPO, CODIGO) VALUES (:I, :G, :C)");
    b.SetSQL("INSERT INTO T_EST_B (ID, CODIGO) VALUES (:I, :C)");
    for (int i = 0; i < 1000; ++i) {
        a.ParamByName("I").AsInteger(i);
        a.ParamByName("G").AsInteger(i % 2);
        a.ParamByName("C").AsString("C" + std::to_string(i));
        a.ExecSQL();
        b.ParamByName("I").AsInteger(i);
        b.ParamByName("C").AsString("C" + std::to_string(i));
        b.ExecSQL();
    }
    c->Commit(1);
    // The figures of the empty tables, however many rows came since.
    for (const char* i : {"IX_EST_A_GRUPO", "IX_EST_A_CODIGO", "IX_EST_B_CODIGO"}) EXPECT_EQ(Seletividade(*c, i), 0) << i;

    // Only the tables asked for (named in any case).
    EXPECT_EQ(plat::db::RefreshIndexStatistics(*c, {"t_est_a"}), 2);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_A_GRUPO"), 0.5, 1e-6);         // two values
    EXPECT_NEAR(Seletividade(*c, "IX_EST_A_CODIGO"), 1.0 / 1000, 1e-6);  // one value a row
    EXPECT_EQ(Seletividade(*c, "IX_EST_B_CODIGO"), 0);

    // Every user table: the other index too, and the schema's own indexes, never the system's.
    const int todos = plat::db::RefreshIndexStatistics(*c);
    EXPECT_GE(todos, 3);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_B_CODIGO"), 1.0 / 1000, 1e-6);
    Query q(*c);
    q.SetSQL("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
             " AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0");
    q.Open();
    EXPECT_EQ(todos, q.Fields(0).AsInteger());
    q.Close();

    // Inside a transaction of the caller, which keeps it.
    c->StartTransaction(2);
    EXPECT_EQ(plat::db::RefreshIndexStatistics(*c, {"T_EST_B"}), 1);
    EXPECT_TRUE(c->InTransaction(2));
    c->Commit(2);
}

// Figures left sound by the last measuring are kept: only a table whose indexes were never measured
// on rows, or that has more than doubled since, is measured again (its unique index always, to
// count the rows).
TEST(EstatisticasIndices, OnlyStaleFiguresAreMeasuredAgain) {
    TestDatabase db;
    auto c = db.Connect();
    c->ExecuteDirect("CREATE TABLE T_EST_C (ID INTEGER NOT NULL PRIMARY KEY, GRUPO INTEGER, CODIGO VARCHAR(10))");
    c->ExecuteDirect("CREATE INDEX IX_EST_C_CODIGO ON T_EST_C (CODIGO)");
    c->ExecuteDirect("CREATE INDEX IX_EST_C_GRUPO ON T_EST_C (GRUPO)");
    c->ExecuteDirect("CREATE TABLE T_EST_D (ID INTEGER NOT NULL PRIMARY KEY, CODIGO VARCHAR(10))");
    c->ExecuteDirect("CREATE INDEX IX_EST_D_CODIGO ON T_EST_D (CODIGO)");
    int proximo = 0;
    auto insere = [&](int n) {
        c->StartTransaction(1);
        Query a(*c);
        a.SetSQL("INSERT INTO T_EST_C (ID, GRUPO, CODIGO) VALUES (:I, :G, :C)");
        for (int i = 0; i < n; ++i, ++proximo) {
            a.ParamByName("I").AsInteger(proximo);
            a.ParamByName("G").AsInteger(proximo % 4);
            a.ParamByName("C").AsString("C" + std::to_string(proximo));
            a.ExecSQL();
        }
        c->Commit(1);
    };
    const std::vector<std::string> tabelas{"T_EST_C", "T_EST_D"};
    insere(1000);
    // Never measured on its rows: the whole table; the empty one is left as it is.
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabelas), 3);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_C_CODIGO"), 1.0 / 1000, 1e-7);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_C_GRUPO"), 0.25, 1e-7);
    EXPECT_EQ(Seletividade(*c, "IX_EST_D_CODIGO"), 0);

    // Grown, but not doubled: sound figures, kept (and nothing measured to learn it).
    insere(900);
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabelas), 0);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_C_CODIGO"), 1.0 / 1000, 1e-7);

    // Doubled since: measured again; then sound.
    insere(200);
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabelas), 3);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_C_CODIGO"), 1.0 / 2100, 1e-7);
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabelas), 0);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_C_CODIGO"), 1.0 / 2100, 1e-7);

    // Inside a transaction of the caller, which keeps it, and sees the rows it wrote itself.
    c->StartTransaction(2);
    Query a(*c);
    a.SetSQL("INSERT INTO T_EST_D (ID, CODIGO) VALUES (1, 'X')");
    a.ExecSQL();
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabelas), 2);  // T_EST_D: its key and its code
    EXPECT_TRUE(c->InTransaction(2));
    c->Commit(2);
}

// Figures measured on ten thousand rows or more stand as they are however the table grows: the run
// that asks reads none of its rows to learn it (a count reads every row), and the scheduled
// maintenance measures them again. Fewer rows than that, and a table that more than doubled is
// measured again.
TEST(EstatisticasIndices, FiguresMeasuredOnTenThousandRowsOrMoreStandWithoutReadingTheTable) {
    TestDatabase db;
    auto c = db.Connect();
    c->ExecuteDirect("CREATE TABLE T_EST_E (ID INTEGER NOT NULL PRIMARY KEY, CODIGO VARCHAR(10))");
    c->ExecuteDirect("CREATE INDEX IX_EST_E_CODIGO ON T_EST_E (CODIGO)");
    std::string digitos = "SELECT 0 AS I FROM RDB$DATABASE";
    for (int d = 1; d < 10; ++d) digitos += " UNION ALL SELECT " + std::to_string(d) + " FROM RDB$DATABASE";
    // `n` rows more, numbered from `de`, in one statement.
    auto insere = [&](int de, int n) {
        c->ExecuteDirect("INSERT INTO T_EST_E (ID, CODIGO) SELECT N, 'C' || N FROM (SELECT CAST(" + std::to_string(de) +
                         " + A.I * 10000 + B.I * 1000 + C.I * 100 + D.I * 10 + E.I AS INTEGER) AS N FROM (" + digitos + ") A, (" +
                         digitos + ") B, (" + digitos + ") C, (" + digitos + ") D, (" + digitos + ") E) T WHERE N < " +
                         std::to_string(de + n));
    };
    const std::vector<std::string> tabela{"T_EST_E"};
    insere(0, 9999);
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabela), 2);
    insere(9999, 10000);  // more than doubled, on figures of fewer than ten thousand rows
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabela), 2);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_E_CODIGO"), 1.0 / 19999, 1e-9);
    insere(19999, 30001);  // more than doubled again: the figures stand
    // The records this attachment has read in a natural scan so far (each query its own snapshot).
    auto lidas = [&] {
        Query q(*c);
        q.SetSQL("SELECT R.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R"
                 " ON R.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q.Open();
        return q.Fields(0).AsInt64();
    };
    const long long antes = lidas();
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(*c, tabela), 0);
    EXPECT_LT(lidas() - antes, 1000);
    EXPECT_NEAR(Seletividade(*c, "IX_EST_E_CODIGO"), 1.0 / 19999, 1e-9);
}

} // namespace

// On a server, a user that does not own the database (the shop's usual case) is refused every
// index: the refresh says how many and why instead of skipping them without a word, and so does
// the maintenance command, which ends in failure when it could measure none. The owner measures them.
// Outside the anonymous namespace: the test programs are compiled in batches, in which a fixture
// of an anonymous type warns.
class EstatisticasServidor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string motivo;
        servidor_ = mvtest::ServidorFirebird::Inicia(motivo);
        if (!servidor_) GTEST_SKIP() << motivo;
        arquivo_ = servidor_->CopiaModelo("loja.fdb");
    }
    int IndicesDe(Connection& c, const std::string& tabelas) {
        Query q(c);
        q.SetSQL("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                 " AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0" + tabelas);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // The database's owner reaches the file directly (the test's server has no password for it).
    plat::db::TConnectionParams Dono() const {
        plat::db::TConnectionParams p;
        p.database = arquivo_;
        p.user = "SYSDBA";
        return p;
    }
    std::unique_ptr<mvtest::ServidorFirebird> servidor_;
    std::string arquivo_;
};

TEST_F(EstatisticasServidor, IndexesTheUserMayNotMeasureAreCountedWithTheReason) {
    int receber = 0;
    {
        // The owner, on the file itself (before the server opens it): every index measured.
        Connection d(Dono());
        receber = IndicesDe(d, " AND RDB$RELATION_NAME IN ('DOCUREC', 'MOVIREC')");
        ASSERT_GT(receber, 1);
        plat::db::IndexStatisticsRefusals recusas;
        EXPECT_EQ(plat::db::RefreshIndexStatistics(d, {"DOCUREC", "MOVIREC"}, &recusas), receber);
        EXPECT_EQ(recusas.count, 0);
    }
    Connection c(servidor_->Params(arquivo_));
    plat::db::IndexStatisticsRefusals recusas;
    EXPECT_EQ(plat::db::RefreshIndexStatistics(c, {"DOCUREC", "MOVIREC"}, &recusas), 0);
    EXPECT_EQ(recusas.count, receber);
    EXPECT_EQ(recusas.reason.rfind("no permission for ALTER access to TABLE ", 0), 0u) << recusas.reason;
    // What the owner measured is sound (empty tables' figures on empty tables): nothing is stale,
    // so nothing is asked and nothing refused.
    recusas = {};
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(c, {"DOCUREC", "MOVIREC"}, &recusas), 0);
    EXPECT_EQ(recusas.count, 0) << recusas.reason;
}

// The figures are read, which any user may: right after the owner measured the receivables on
// their rows, the user that may not measure is refused nothing; once a table has more than doubled,
// it is refused that table's indexes, and only those.
TEST_F(EstatisticasServidor, AUserThatMayNotMeasureIsRefusedOnlyWhatIsStale) {
    const auto insere = mvtest::InsereTitulosReceber;
    const std::vector<std::string> receber{"DOCUREC", "MOVIREC"};
    int docurec = 0;
    {
        Connection d(Dono());
        docurec = IndicesDe(d, " AND RDB$RELATION_NAME = 'DOCUREC'");
        ASSERT_GT(docurec, 1);
        insere(d, 0, 100);
        EXPECT_EQ(plat::db::RefreshIndexStatistics(d, receber), IndicesDe(d, " AND RDB$RELATION_NAME IN ('DOCUREC', 'MOVIREC')"));
    }
    Connection c(servidor_->Params(arquivo_));
    plat::db::IndexStatisticsRefusals recusas;
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(c, receber, &recusas), 0);
    EXPECT_EQ(recusas.count, 0) << recusas.reason;

    insere(c, 100, 200);  // doubled: still sound
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(c, receber, &recusas), 0);
    EXPECT_EQ(recusas.count, 0) << recusas.reason;

    insere(c, 200, 201);  // more than doubled
    EXPECT_EQ(plat::db::RefreshStaleIndexStatistics(c, receber, &recusas), 0);
    EXPECT_EQ(recusas.count, docurec);
    EXPECT_EQ(recusas.reason.rfind("no permission for ALTER access to TABLE ", 0), 0u) << recusas.reason;
    EXPECT_NE(recusas.reason.find("DOCUREC"), std::string::npos) << recusas.reason;
}

TEST_F(EstatisticasServidor, TheMaintenanceCommandSaysWhatItCouldNotMeasureAndFails) {
    struct Caso {
        const char* nome;
        bool dono;
        int codigo;
    } casos[] = {{"dono", true, 0}, {"outro usuário", false, 1}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        plat::ProcessOptions o;
        o.captureOutput = o.captureError = true;
        o.stdinFromNull = true;
        std::vector<std::string> args = {"statistics", caso.dono ? arquivo_ : servidor_->Nome(arquivo_), "DOCUREC"};
        if (!caso.dono) {
            args.insert(args.end(), {"--user", servidor_->Usuario()});
            o.env = {{"MV_DB_PASSWORD", servidor_->Senha()}};
        }
        auto p = plat::StartProcess(MV_MVDB_EXE, args, o);
        p->WaitFor(-1);
        const std::string saida = p->Output() + p->ErrorOutput();
        EXPECT_EQ(p->ExitCode(), caso.codigo) << saida;
        if (caso.dono) {
            EXPECT_EQ(saida.find("not measured"), std::string::npos) << saida;
        } else {
            EXPECT_NE(saida.find("statistics: 0 indexes measured"), std::string::npos) << saida;
            EXPECT_NE(saida.find("indexes not measured"), std::string::npos) << saida;
            EXPECT_NE(saida.find("run as the database's owner or SYSDBA"), std::string::npos) << saida;
        }
    }
}
