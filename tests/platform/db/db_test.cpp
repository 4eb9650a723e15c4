/*
 * Runs the database layer's connections, queries, parameters, fields and errors against a real
 * Firebird database, so the expected values show both the layer's own rules and the server's. Most
 * tests share a fixture that opens a connection and creates the table T_DB; they change it through
 * one query or connection and then read it back, often through a second connection, to see what
 * was really committed. The usual path is SetSQL, then the parameters by name, then ExecSQL or
 * Open, then the fields by name. The last groups do without the table or add to it: failed
 * connections, a legacy database and generator values under two SQL dialects.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "support/testdb.h"

using plat::db::Connection;
using plat::db::DbError;
using plat::db::EDatabaseError;
using plat::db::Field;
using plat::db::Query;

namespace {

// The type codes Field::SqlType is expected to report for the two columns whose declaration
// differs from their storage: on a dialect 1 database NUMERIC(15,2) is kept as a double and DATE
// as a timestamp.
constexpr unsigned kSqlDouble = 480;
constexpr unsigned kSqlTimestamp = 510;

// Googletest builds a new fixture object for each test, so a test has its own database object and
// its own T_DB, and may drop the table or reuse the same IDs without disturbing another.
class DbTest : public ::testing::Test {
protected:
    // The columns cover the conversions under test. The two NUMERIC columns differ on purpose:
    // with up to 9 digits the server stores a scaled integer, while 15 digits become a double in
    // dialect 1. The two blobs are one text and one binary.
    void SetUp() override {
        conn = db.Connect();
        conn->ExecuteDirect(
            "CREATE TABLE T_DB (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), CODIGO CHAR(5), "
            "VALOR NUMERIC(15,2), PRECO NUMERIC(9,2), QTD DOUBLE PRECISION, DATA DATE, "
            "OBS BLOB SUB_TYPE 1, DADOS BLOB SUB_TYPE 0, ATIVO SMALLINT)");
    }

    // Writes on the fixture's connection and leaves the other columns NULL. Outside an explicit
    // transaction the row is committed by the time this returns; inside one it belongs to that
    // transaction and goes with its rollback.
    void Insert(int id, const std::string& nome) {
        Query q(*conn);
        q.SetSQL("INSERT INTO T_DB (ID, NOME) VALUES (:ID, :NOME)");
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("NOME").AsString(nome);
        q.ExecSQL();
    }

    // The condition is glued straight after the table name, so a caller has to pass it with its
    // leading blank and the WHERE word, as in " WHERE ID = 30". COUNT gives one row even over an
    // empty table, so the field is read without testing Eof.
    int Count(Connection& c, const std::string& where = "") {
        Query q(c);
        q.SetSQL("SELECT COUNT(*) AS N FROM T_DB" + where);
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    // Declared before conn so that it is destroyed after it: members go in reverse order, and the
    // connection must be gone before the database it is attached to.
    mvtest::TestDatabase db;
    std::unique_ptr<Connection> conn;
};

// Dialect 1 reads double quotes as string delimiters; in dialect 3 the same text would name
// columns x and abc. The column is aliased LIT and looked up as "lit", which also holds the field
// lookup to ignoring case.
TEST_F(DbTest, DoubleQuotedTextIsALiteral) {
    Insert(1, "abc");
    Query q(*conn);
    q.SetSQL("SELECT \"x\" AS LIT, NOME FROM T_DB WHERE NOME = \"abc\"");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("lit").AsString(), "x");
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "abc");
}

// The plan names the index that serves a statement, as SET PLAN shows it.
TEST_F(DbTest, PlanNamesTheIndexThatServesTheStatement) {
    // The index is on the expression UPPER(NOME), so only a condition written with that same
    // expression can use it. The plain comparison on NOME further down finds no index and reads
    // the table in natural order.
    conn->ExecuteDirect("CREATE INDEX IX_T_DB_NOME_MAIUSC ON T_DB COMPUTED BY (UPPER(NOME))");
    Query q(*conn);
    q.SetSQL("SELECT ID FROM T_DB WHERE UPPER(NOME) STARTING WITH :P");
    // Plan is asked without Open and without a value for :P, so the statement only needs to be
    // prepared. The text keeps the line break the server puts before it.
    EXPECT_EQ(q.Plan(), "\nPLAN (T_DB INDEX (IX_T_DB_NOME_MAIUSC))");
    q.SetSQL("SELECT ID FROM T_DB WHERE NOME = :P");
    EXPECT_EQ(q.Plan(), "\nPLAN (T_DB NATURAL)");
}

// In dialect 1 a DATE column holds the time as well, so what is stored depends on the setter:
// AsDateTime keeps the time of day, AsDate leaves midnight.
TEST_F(DbTest, DateColumnKeepsTheTime) {
    TDateTime when = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, DATA) VALUES (:ID, :DATA)");
    q.ParamByName("ID").AsInteger(1);
    q.ParamByName("DATA").AsDateTime(when);
    q.ExecSQL();
    q.ParamByName("ID").AsInteger(2);
    q.ParamByName("DATA").AsDate(when);  // the time dropped
    q.ExecSQL();

    q.SetSQL("SELECT DATA FROM T_DB ORDER BY ID");
    q.Open();
    EXPECT_EQ(q.FieldByName("DATA").SqlType(), kSqlTimestamp);
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), when);
    // The text form stops at the seconds: the 250 ms that the comparison above still finds in the
    // value do not show here.
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/03/2024 14:03:07");
    q.Next();
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), plat::EncodeDate(2024, 3, 5));
    // A value at midnight is written as the date alone, without 00:00:00.
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/03/2024");
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// Three storage forms pass through the same accessors: VALOR comes as a double, PRECO as a scaled
// integer and QTD as a double with no scale. Text uses the comma in both directions.
TEST_F(DbTest, NumericReadsAsDoubleAndScaledIntegersByTheirScale) {
    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, VALOR, PRECO, QTD) VALUES (:ID, :VALOR, :PRECO, :QTD)");
    q.ParamByName("ID").AsInteger(1);
    q.ParamByName("VALOR").AsFloat(1234567.89);
    q.ParamByName("PRECO").AsString("12,5");  // text with the Brazilian decimal separator
    // In binary this sum is slightly more than 0.3 (0.30000000000000004), so the "0,3" expected
    // below holds the text conversion to rounding the noise away instead of printing every digit.
    q.ParamByName("QTD").AsFloat(0.1 + 0.2);
    q.ExecSQL();

    q.SetSQL("SELECT VALOR, PRECO, QTD FROM T_DB");
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").SqlType(), kSqlDouble);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 1234567.89);
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "1234567,89");
    EXPECT_DOUBLE_EQ(q.FieldByName("PRECO").AsFloat(), 12.5);
    EXPECT_EQ(q.FieldByName("PRECO").AsString(), "12,5");
    // A scale of -2 means the stored integer is multiplied by 10 to the power -2: 1250 is read as
    // 12.5.
    EXPECT_EQ(q.FieldByName("PRECO").Scale(), -2);
    EXPECT_EQ(q.FieldByName("QTD").AsString(), "0,3");
    EXPECT_EQ(q.FieldByName("PRECO").AsVariant().Type(), plat::VarType::Double);
}

TEST_F(DbTest, AccentedTextAndBlobsRoundTripUnchanged) {
    const std::string accented = "Ação ÇÃÕ é à ü ñ º ª €";
    // Holds each byte value from 0 to 255 once, so a zero byte taken as an end of string, or a
    // character conversion applied to the binary blob, would change the result.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // Grows past 100000 bytes, more than the 65535 that one blob segment can carry, so the text
    // has to be written and read in several pieces and joined without loss.
    std::string bigText;
    while (bigText.size() < 100000) bigText += accented + "\r\n";

    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, NOME, OBS, DADOS) VALUES (1, :NOME, :OBS, :DADOS)");
    q.ParamByName("NOME").AsString(accented);
    q.ParamByName("OBS").AsBlobText(bigText);
    q.ParamByName("DADOS").AsBlob(bytes);
    q.ExecSQL();

    Query r(*conn);
    r.SetSQL("SELECT NOME, OBS, DADOS FROM T_DB WHERE NOME = :NOME");
    // The accented text is also used as a search value: the row is found only if the parameter is
    // encoded the same way in a condition as in the insert.
    r.ParamByName("NOME").AsString(accented);
    r.Open();
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(r.FieldByName("NOME").AsString(), accented);
    EXPECT_EQ(r.FieldByName("OBS").AsBlobText(), bigText);
    EXPECT_EQ(r.FieldByName("DADOS").AsBytes(), bytes);
}

// Parameter names ignore case, so :Texto and :TEXTO are one parameter in two places. The count is
// therefore 2 (ID and Texto), and setting "texto" once fills both NOME and CODIGO.
TEST_F(DbTest, OneParameterNameUsedTwiceBindsBothPlaces) {
    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, NOME, CODIGO) VALUES (:ID, :Texto, :TEXTO)");
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName("id").AsInteger(7);
    q.ParamByName("texto").AsString("AB");
    q.ExecSQL();
    q.SetSQL("SELECT NOME, CODIGO FROM T_DB WHERE ID = :ID");
    q.ParamByName("ID").AsInteger(7);
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "AB");
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "AB   ");  // CHAR comes padded
}

// Only :C is a parameter. The others sit in a single-quoted literal, a double-quoted literal, a
// block comment and a line comment; replacing any of them would alter the text or leave a
// parameter nobody sets. RDB$DATABASE is the system table with exactly one row, so the SELECT
// gives one row.
TEST_F(DbTest, MarkersInsideQuotesAndCommentsAreNotParameters) {
    Query q(*conn);
    q.SetSQL("SELECT ':A' AS X, \":B\" AS Y, CAST(:C AS VARCHAR(5)) AS Z /* :D */ FROM RDB$DATABASE -- :E\n");
    EXPECT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.FindParam("A"), nullptr);
    q.ParamByName("C").AsString("c");
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsString(), ":A");
    EXPECT_EQ(q.FieldByName("Y").AsString(), ":B");
    EXPECT_EQ(q.FieldByName("Z").AsString(), "c");
}

// The two lookups differ on a missing name: FindField answers nullptr and lets the caller decide,
// FieldByName and ParamByName raise an error that quotes the name as it was asked for.
TEST_F(DbTest, MissingFieldOrParameterRaisesNamingIt) {
    Insert(1, "a");
    Query q(*conn);
    q.SetSQL("SELECT ID FROM T_DB");
    q.Open();
    EXPECT_EQ(q.FindField("NAOEXISTE"), nullptr);
    try {
        q.FieldByName("NAOEXISTE");
        // FAIL records the failure and returns from the test; it does not throw here, so the catch
        // below cannot mistake it for the expected error.
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'NAOEXISTE' not found");
    }
    try {
        q.ParamByName("P");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Parameter 'P' not found");
    }
}

// Two transactions update the same row. The first holds it uncommitted, so the second must fail,
// with an error that answers both IsDeadlock and IsUpdateConflict and has the type the layer keeps
// for conflicts between stations.
TEST_F(DbTest, TwoConnectionsUpdatingOneRowGiveALockConflict) {
    Insert(1, "a");
    auto params = db.Params();
    params.lockTimeout = 0;  // fail at once instead of waiting for the other transaction
    // Both connections are opened from the changed parameters; the fixture's own connection keeps
    // its settings and has no explicit transaction that could hold the row.
    Connection a(params), b(params);
    a.StartTransaction(1);
    b.StartTransaction(1);
    Query qa(a), qb(b);
    qa.SetSQL("UPDATE T_DB SET NOME = 'A' WHERE ID = 1");
    qa.ExecSQL();
    qb.SetSQL("UPDATE T_DB SET NOME = 'B' WHERE ID = 1");
    try {
        qb.ExecSQL();
        FAIL() << "no conflict";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.IsDeadlock()) << e.what();
        EXPECT_TRUE(e.IsUpdateConflict()) << e.what();
        // The clerk's text names the row; the engine's own words stay with the failure.
        const auto* conflito = dynamic_cast<const plat::db::ConflitoEntreEstacoes*>(&e);
        ASSERT_TRUE(conflito) << e.what();
        EXPECT_NE(conflito->TextoDoMotor().find("update conflicts with concurrent update"), std::string::npos)
            << conflito->TextoDoMotor();
        // -913 is the SQL code Firebird gives to the deadlock family, which includes update
        // conflicts, so the translated message has not replaced the original code.
        EXPECT_EQ(e.SqlCode(), -913);
    }
    // The losing transaction is still active after its failed statement and has to be ended
    // explicitly.
    b.Rollback(1);
    a.Commit(1);
}

// With a nonzero timeout the second DELETE waits for the first transaction. Both run on this one
// thread, so the first can never finish while the second waits: only the timeout can end it, and
// without one the test would hang. The expiry is reported as a deadlock too.
TEST_F(DbTest, LockTimeoutEndsTheWait) {
    Insert(1, "a");
    auto params = db.Params();
    params.lockTimeout = 1;
    Connection a(params), b(params);
    a.StartTransaction(1);
    b.StartTransaction(1);
    Query qa(a), qb(b);
    qa.SetSQL("DELETE FROM T_DB WHERE ID = 1");
    qa.ExecSQL();
    qb.SetSQL("DELETE FROM T_DB WHERE ID = 1");
    try {
        qb.ExecSQL();
        FAIL() << "no conflict";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.IsDeadlock()) << e.what();
    }
    b.Rollback(1);
    a.Rollback(1);
}

// The count leaves a prepared statement on T_DB in the connection's cache. Such a statement could
// keep the table in use and make the DROP fail, so the layer has to let go of it first; the system
// catalogue then confirms that the table is gone.
TEST_F(DbTest, CachedStatementsDoNotHoldATableBeingDropped) {
    Insert(1, "a");
    EXPECT_EQ(Count(*conn), 1);
    EXPECT_GT(conn->CachedStatementCount(), 0);
    conn->ExecuteDirect("DROP TABLE T_DB");
    Query q(*conn);
    q.SetSQL("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_DB'");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

// A statement with no explicit transaction is committed on its own. The reader counts three times
// on one connection, and each count has to see what the other connection has just committed, not
// the state at its first read.
TEST_F(DbTest, StatementOutsideATransactionIsVisibleAtOnce) {
    auto other = db.Connect();
    EXPECT_EQ(Count(*other), 0);  // leaves the reader's transaction open
    Insert(1, "a");
    EXPECT_EQ(Count(*other), 1);
    conn->ExecuteDirect("DELETE FROM T_DB");
    EXPECT_EQ(Count(*other), 0);
}

// Starts do not nest: the second StartTransaction adds no level, so the single Commit below ends
// the transaction. Until then the row is seen by its own connection and by no other.
TEST_F(DbTest, ExplicitTransactionHidesItsWorkUntilCommit) {
    auto other = db.Connect();
    conn->StartTransaction(1);
    conn->StartTransaction(1);  // already active: nothing happens
    EXPECT_TRUE(conn->InTransaction(1));
    EXPECT_FALSE(conn->InTransaction(2));
    Insert(1, "a");
    EXPECT_EQ(Count(*other), 0);
    EXPECT_EQ(Count(*conn), 1);
    conn->Commit(1);
    // Without a number InTransaction covers every transaction of the connection, not just number
    // 1.
    EXPECT_FALSE(conn->InTransaction());
    conn->Commit(1);  // not active: nothing happens
    EXPECT_EQ(Count(*other), 1);
}

// One transaction covers both connections, so their inserts are kept or undone together whichever
// of them ends it. The rolled back pass comes first and leaves no rows, which lets the second pass
// insert IDs 1 and 2 again without a key conflict.
TEST_F(DbTest, TransactionSpanningTwoConnections) {
    auto second = db.Connect();
    for (bool commit : {false, true}) {
        conn->StartTransaction(1, {second.get()});
        EXPECT_TRUE(second->InTransaction(1));
        Insert(1, "main");
        Query q(*second);
        q.SetSQL("INSERT INTO T_DB (ID, NOME) VALUES (2, 'second')");
        q.ExecSQL();
        if (commit)
            conn->Commit(1);
        else
            second->Rollback(1);  // either connection ends it for both
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_FALSE(second->InTransaction());
        // A third connection outside the transaction shows what was really committed: 0 rows after
        // the rollback, 2 after the commit.
        auto third = db.Connect();
        EXPECT_EQ(Count(*third), commit ? 2 : 0);
    }
}

// Statements that give back a single set of values without a cursor run through ExecSQL, and their
// outputs are then read as fields with no Open.
TEST_F(DbTest, ReturningValuesAndProcedureOutputs) {
    conn->ExecuteDirect(
        "CREATE PROCEDURE P_SOMA (A INTEGER, B INTEGER) RETURNS (S INTEGER, T VARCHAR(10)) AS "
        "BEGIN S = A + B; T = 'ok'; END");
    Query q(*conn);
    q.SetSQL("EXECUTE PROCEDURE P_SOMA(:A, :B)");
    q.ParamByName("A").AsInteger(2);
    q.ParamByName("B").AsInteger(40);
    q.ExecSQL();
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("T").AsString(), "ok");

    // No row has ID 5, so this inserts. MATCHING names the column that decides between update and
    // insert, and RETURNING supplies the fields, while ExecSQL still answers the number of rows.
    q.SetSQL("UPDATE OR INSERT INTO T_DB (ID, NOME) VALUES (:ID, :NOME) MATCHING (ID) RETURNING ID, NOME");
    q.ParamByName("ID").AsInteger(5);
    q.ParamByName("NOME").AsString("cinco");
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "cinco");
}

// The text is a SELECT, but running it inserts a row, so it cannot be treated as a plain read: it
// needs a transaction that may write and that is committed at the end.
TEST_F(DbTest, SelectableProcedureThatWritesRunsOutsideATransaction) {
    conn->ExecuteDirect(
        "CREATE PROCEDURE P_GRAVA (ID INTEGER) RETURNS (N INTEGER) AS "
        "BEGIN INSERT INTO T_DB (ID) VALUES (:ID); N = 1; SUSPEND; END");
    Query q(*conn);
    q.SetSQL("SELECT N FROM P_GRAVA(:ID)");
    q.ParamByName("ID").AsInteger(3);
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    // The row is checked from another connection only after Close, when the query's own
    // transaction has ended.
    q.Close();
    auto other = db.Connect();
    EXPECT_EQ(Count(*other), 1);
}

// ExecSQL returns the same count that RowsAffected gives afterwards. With IDs 1 to 3 and MAX at 2,
// two rows change.
TEST_F(DbTest, RowsAffected) {
    for (int i = 1; i <= 3; ++i) Insert(i, "x");
    Query q(*conn);
    q.SetSQL("UPDATE T_DB SET NOME = :N WHERE ID <= :MAX");
    q.ParamByName("N").AsString("y");
    q.ParamByName("MAX").AsInteger(2);
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_THROW(q.Open(), EDatabaseError);  // no result set

    q.SetSQL("SELECT ID FROM T_DB WHERE ID > 100");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.IsEmpty());
    // On an empty result the field still exists and reads as null, so a caller may look at it
    // without testing Eof first.
    EXPECT_TRUE(q.FieldByName("ID").IsNull());
}

// Inside a transaction the count is asked of the server only when read: read at once, after other
// statements ran, after the commit or the rollback, it is the count of the query's last run.
TEST_F(DbTest, RowsAffectedInsideATransactionReadLateOrNever) {
    // Five rows, IDs 1 to 5, feed the counts that follow: the update reaches 3 and then 2 of them,
    // the delete takes ID 5, and the update-or-insert finds ID 4 already there.
    for (int i = 1; i <= 5; ++i) Insert(i, "x");
    conn->StartTransaction(1);
    Query atualiza(*conn);
    atualiza.SetSQL("UPDATE T_DB SET NOME = 'y' WHERE ID <= :MAX");
    atualiza.ParamByName("MAX").AsInteger(3);
    EXPECT_EQ(atualiza.ExecSQL(), 3);
    atualiza.ParamByName("MAX").AsInteger(2);
    atualiza.ExecSQL();  // its count never read

    Query apaga(*conn);
    apaga.SetSQL("DELETE FROM T_DB WHERE ID = 5");
    apaga.ExecSQL();
    Query regrava(*conn);
    regrava.SetSQL("UPDATE OR INSERT INTO T_DB (ID, NOME) VALUES (:ID, 'z') MATCHING (ID)");
    regrava.ParamByName("ID").AsInteger(4);
    regrava.ExecSQL();
    for (int i = 0; i < 3; ++i) {
        Query outra(*conn);  // a query per row, as the records do, their counts never read
        outra.SetSQL("UPDATE OR INSERT INTO T_DB (ID, NOME) VALUES (:ID, 'w') MATCHING (ID)");
        outra.ParamByName("ID").AsInteger(20 + i);
        outra.ExecSQL();
    }
    // The inserted IDs are 20, 21 and 22. This count is one more statement run before the update's
    // own count is read, so the answer below must belong to that query and not to whatever ran
    // last.
    EXPECT_EQ(Count(*conn, " WHERE NOME = 'w'"), 3);
    // The answer is 2, from the second run with MAX at 2; the 3 of the first run must not be
    // remembered.
    EXPECT_EQ(atualiza.RowsAffected(), 2);
    conn->Commit(1);
    EXPECT_EQ(apaga.RowsAffected(), 1);
    EXPECT_EQ(regrava.RowsAffected(), 1);

    conn->StartTransaction(1);
    apaga.ExecSQL();
    EXPECT_EQ(apaga.RowsAffected(), 0);  // the row went with the first run
    regrava.ParamByName("ID").AsInteger(30);
    regrava.ExecSQL();
    conn->Rollback(1);
    // The count tells what the statement did when it ran, so it stays 1 even though the rollback
    // removed row 30.
    EXPECT_EQ(regrava.RowsAffected(), 1);
    EXPECT_EQ(Count(*conn, " WHERE ID = 30"), 0);
    // A new text forgets the last run's count.
    regrava.SetSQL("SELECT ID FROM T_DB");
    EXPECT_EQ(regrava.RowsAffected(), 0);
}

// A one-row insert answers 1 without asking the server; the other inserts keep the server's count.
TEST_F(DbTest, RowsAffectedByInserts) {
    for (int i = 1; i <= 3; ++i) Insert(i, "x");
    // The texts are built to mislead a search for keywords: VALUES appears inside a literal or a
    // comment of an INSERT ... SELECT, and SELECT inside a comment or a subquery of a one-row
    // insert. Taking one kind for the other would answer 1 where the server counts 3, 0 or 2.
    const struct {
        const char* sql;
        int linhas;
    } casos[] = {
        {"INSERT INTO T_DB (ID, NOME) VALUES (10, 'VALUES')", 1},
        {"/* SELECT */ INSERT INTO T_DB (ID, NOME) VALUES (11, (SELECT FIRST 1 NOME FROM T_DB))", 1},
        {"INSERT INTO T_DB (ID, NOME) SELECT ID + 100, 'VALUES' FROM T_DB WHERE ID <= 3", 3},
        {"INSERT INTO T_DB (ID, NOME) SELECT ID + 200, NOME FROM T_DB WHERE ID < 0", 0},
        {"insert into T_DB (ID, NOME) -- VALUES\n select ID + 300, NOME from T_DB where ID = 1", 1},
        {"insert into T_DB (ID, NOME) -- VALUES\n select ID + 400, NOME from T_DB where ID <= 2", 2},
    };
    // The order matters little because each case inserts IDs in a range of its own, and the
    // conditions pick only the starting rows 1 to 3: ID <= 3 copies three, ID < 0 none, ID <= 2
    // two.
    for (const auto& c : casos) {
        Query q(*conn);
        q.SetSQL(c.sql);
        EXPECT_EQ(q.ExecSQL(), c.linhas) << c.sql;
        EXPECT_EQ(q.RowsAffected(), c.linhas) << c.sql;
    }
}

// Each setter is deliberately of another type than its column, so the value must be converted on
// the way: text to integer, double to text, integer to CHAR, text to double, boolean to SMALLINT
// and text to timestamp.
TEST_F(DbTest, ValuesConvertToTheParameterType) {
    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, NOME, CODIGO, QTD, ATIVO, DATA) VALUES (:ID, :NOME, :CODIGO, :QTD, :ATIVO, :DATA)");
    q.ParamByName("ID").AsString("9");
    q.ParamByName("NOME").AsFloat(1.5);
    q.ParamByName("CODIGO").AsInteger(42);
    q.ParamByName("QTD").AsString("1234,5");
    q.ParamByName("ATIVO").AsBoolean(true);
    q.ParamByName("DATA").AsString("05/03/2024 10:20:30");
    q.ExecSQL();
    q.SetSQL("SELECT * FROM T_DB");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 9);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "1,5");
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "42   ");
    EXPECT_DOUBLE_EQ(q.FieldByName("QTD").AsFloat(), 1234.5);
    EXPECT_EQ(q.FieldByName("ATIVO").AsInteger(), 1);
    EXPECT_TRUE(q.FieldByName("ATIVO").AsBoolean());
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), plat::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    // A column never set is null, and the typed getters turn that into a neutral value, such as 0
    // for AsFloat. Only IsNull and the variant tell a null from a stored zero.
    EXPECT_TRUE(q.FieldByName("OBS").IsNull());
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "");
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0);
    EXPECT_TRUE(q.FieldByName("VALOR").AsVariant().IsNull());
}

TEST_F(DbTest, NullParameterAndTooLongTextAreTheServersBusiness) {
    Query q(*conn);
    q.SetSQL("INSERT INTO T_DB (ID, CODIGO) VALUES (:ID, :CODIGO)");
    q.ParamByName("ID").AsInteger(1);
    // Clear sends NULL. The statement is not set again between the three runs, so each run must
    // assign the parameter anew or it would carry over the previous value.
    q.ParamByName("CODIGO").Clear();
    q.ExecSQL();
    q.ParamByName("ID").AsInteger(2);
    q.ParamByName("CODIGO").AsString("ABC       ");  // trailing blanks fit
    q.ExecSQL();
    q.ParamByName("ID").AsInteger(3);
    q.ParamByName("CODIGO").AsString("ABCDEFGH");  // never cut silently
    // Eight letters do not fit CHAR(5). The server refuses the row, so the total further down is
    // 2: the null one and 'ABC'.
    EXPECT_THROW(q.ExecSQL(), DbError);
    EXPECT_EQ(Count(*conn, " WHERE CODIGO IS NULL"), 1);
    EXPECT_EQ(Count(*conn, " WHERE CODIGO = 'ABC'"), 1);
    EXPECT_EQ(Count(*conn), 2);

    q.SetSQL("UPDATE T_DB SET ATIVO = :ATIVO");
    // SMALLINT ends at 32767. The value must reach the server as it is and be refused; cut to 16
    // bits it would be stored as another number.
    q.ParamByName("ATIVO").AsInt64(100000);  // beyond SMALLINT
    EXPECT_THROW(q.ExecSQL(), DbError);
}

// SetSQL stays outside the try because it does not contact the server about the table: the unknown
// name comes out at Open, with SQL code -204 and the table named in the message.
TEST_F(DbTest, ServerErrorCarriesMessageAndCodes) {
    Query q(*conn);
    q.SetSQL("SELECT * FROM TABELA_QUE_NAO_EXISTE");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << e.what();
        EXPECT_EQ(e.SqlCode(), -204);
        EXPECT_FALSE(e.Codes().empty());
        EXPECT_FALSE(e.IsDeadlock());
    }
}

// A second query with the same text, opened while the first is still reading, must get a statement
// of its own; sharing one would move the outer cursor. The pairs prove it: three outer rows by
// three inner rows, in order.
TEST_F(DbTest, CachedStatementIsReusedAndNeverSharedByTwoOpenQueries) {
    for (int i = 1; i <= 3; ++i) Insert(i, "n" + std::to_string(i));
    const std::string sql = "SELECT ID FROM T_DB ORDER BY ID";
    // Taken after the inserts, so their statement is already counted and the SELECT is the only
    // text that can add to the number.
    int before = conn->CachedStatementCount();
    std::string pairs;
    Query outer(*conn);
    outer.SetSQL(sql);
    for (outer.Open(); !outer.Eof(); outer.Next()) {
        Query inner(*conn);
        inner.SetSQL(sql);  // the cached statement is busy with the outer loop
        for (inner.Open(); !inner.Eof(); inner.Next())
            pairs += outer.FieldByName("ID").AsString() + inner.FieldByName("ID").AsString() + " ";
    }
    EXPECT_EQ(pairs, "11 12 13 21 22 23 31 32 33 ");
    // Only one statement stays cached for the text, although several inner queries ran it beside
    // the outer one.
    EXPECT_EQ(conn->CachedStatementCount(), before + 1);
    outer.Close();
    Query again(*conn);
    again.SetSQL(sql);
    again.Open();
    EXPECT_EQ(again.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(conn->CachedStatementCount(), before + 1);
}

// Ending a transaction ends the cursors opened in it: after the commit the query reports Eof even
// though none of its three rows had been passed. Closing the connection undoes an unfinished
// transaction, so row 9 is never kept.
TEST_F(DbTest, CommitClosesOpenCursorsAndCloseRollsBack) {
    for (int i = 1; i <= 3; ++i) Insert(i, "x");
    conn->StartTransaction(1);
    Query q(*conn);
    q.SetSQL("SELECT ID FROM T_DB");
    q.Open();
    conn->Commit(1);
    EXPECT_TRUE(q.Eof());
    q.Next();  // harmless

    conn->StartTransaction(1);
    Insert(9, "rolled back");
    conn->Close();
    EXPECT_FALSE(conn->Connected());
    // The query outlives the closing of its connection but cannot run until the connection is open
    // again. Its text is kept, so the later Open needs no new SetSQL.
    EXPECT_THROW(q.Open(), EDatabaseError);
    conn->Open();
    EXPECT_EQ(Count(*conn), 3);
    q.Open();  // prepared again on the new attachment
    EXPECT_FALSE(q.Eof());
}

// With slashes or dots the day comes first, with hyphens the year does. The seconds and the
// fraction may be left out, and blanks around the text are ignored.
TEST_F(DbTest, DateTextInTheFormsTheServerReads) {
    struct Case {
        const char* text;
        TDateTime expected;
    };
    const Case cases[] = {
        {"05/03/2024 14:03:07", plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0)},
        {"05/03/2024", plat::EncodeDate(2024, 3, 5)},
        {"05.03.2024 14:03:07", plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0)},
        {"05.03.2024", plat::EncodeDate(2024, 3, 5)},
        {"2024-03-05 14:03:07.250", plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250)},
        {"2024-03-05 14:03:07", plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0)},
        {"2024-03-05", plat::EncodeDate(2024, 3, 5)},
        {" 2024-12-31 23:59 ", plat::EncodeDateTime(2024, 12, 31, 23, 59, 0, 0)},
    };
    Query q(*conn);
    int id = 0;
    for (const Case& c : cases) {
        q.SetSQL("INSERT INTO T_DB (ID, DATA) VALUES (:ID, :DATA)");
        q.ParamByName("ID").AsInteger(++id);
        q.ParamByName("DATA").AsString(c.text);
        q.ExecSQL();
        q.SetSQL("SELECT DATA FROM T_DB WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        q.Open();
        EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), c.expected) << c.text;
        q.Close();
    }
    // Text compared with a date column in a condition converts the same way.
    q.SetSQL("SELECT COUNT(*) AS N FROM T_DB WHERE DATA < :LIMITE");
    // One second past the commonest time in the list. Of the eight rows only 31 December falls
    // outside; the one at 14:03:07.250 is still below the limit, which gives 7.
    q.ParamByName("LIMITE").AsString("05.03.2024 14:03:08");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 7);
    q.Close();
    // These include a month 13, a day 32, an hour 25 and a word. Each must raise an error instead
    // of being stored as some other date; the check accepts the base exception, so it does not
    // matter whether the layer or the server refuses.
    for (const char* bad : {"2024-13-05", "32.01.2024", "05.03.2024 25:00:00", "ontem", ""}) {
        q.SetSQL("INSERT INTO T_DB (ID, DATA) VALUES (99, :DATA)");
        q.ParamByName("DATA").AsString(bad);
        EXPECT_THROW(q.ExecSQL(), plat::Exception) << bad;
    }
}

TEST_F(DbTest, VeryLongTextsAreRefusedOrKeptWhole) {
    Query q(*conn);
    // The sizes sit around the limits where a length could go wrong: 61 is one past the column,
    // 32768 one past the longest VARCHAR, and 65535 the last that fits 16 bits. 65546 is the
    // telling one: cut to 16 bits it becomes 10, which would fit the column and be stored without
    // complaint.
    for (std::size_t size : {std::size_t{61}, std::size_t{32768}, std::size_t{40000}, std::size_t{65534},
                             std::size_t{65535}, std::size_t{65536 + 10}, std::size_t{70000}}) {
        // The same ID serves every size because no insert may succeed; a row stored by mistake is
        // reported and also shows in the count after the loop.
        q.SetSQL("INSERT INTO T_DB (ID, NOME) VALUES (1, :NOME)");
        q.ParamByName("NOME").AsString(std::string(size, 'x'));
        try {
            q.ExecSQL();
            ADD_FAILURE() << size << " stored";
        } catch (const DbError& e) {
            constexpr std::int64_t isc_string_truncation = 335544914;
            EXPECT_TRUE(e.HasCode(isc_string_truncation)) << size << ": " << e.what();
            EXPECT_EQ(e.SqlCode(), -303) << size;
        }
    }
    EXPECT_EQ(Count(*conn), 0);
    // The other side of the rule: a long text within its declared length comes back whole.
    const std::string longest(32000, 'y');
    q.SetSQL("SELECT CAST(:T AS VARCHAR(32000)) AS X FROM RDB$DATABASE");
    q.ParamByName("T").AsString(longest);
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsString(), longest);
    q.Close();
    // Blanks past the column are the server's to drop, however many.
    q.SetSQL("INSERT INTO T_DB (ID, NOME) VALUES (1, :NOME)");
    q.ParamByName("NOME").AsString("abc" + std::string(70000, ' '));
    q.ExecSQL();
    EXPECT_EQ(Count(*conn, " WHERE NOME = 'abc'"), 1);
    std::string big;
    // The repeating alphabet makes a lost or misplaced piece visible, which a run of one letter
    // would not.
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>('a' + i % 26));
    q.SetSQL("INSERT INTO T_DB (ID, OBS) VALUES (2, :OBS)");
    q.ParamByName("OBS").AsBlobText(big);
    q.ExecSQL();
    q.SetSQL("SELECT OBS FROM T_DB WHERE ID = 2");
    q.Open();
    EXPECT_EQ(q.FieldByName("OBS").AsBlobText(), big);
}

// What a clerk types into a search may be longer than the column it is compared with (a paste, a
// scanned line): a query finds nothing past the column, never the engine's truncation nor its
// limit on an index's key, in every form a search compares with, the columns indexed as the
// shop's are; a pattern longer than the column that can match (the "%" around a text as long as
// the column) still finds its row. Writing such a text stays refused.
TEST_F(DbTest, ASearchTextLongerThanItsColumnFindsNothingInsteadOfFailing) {
    // Indexed columns add a second limit to the one on the column's length: a search value also
    // has to fit the index's key.
    conn->ExecuteDirect("CREATE INDEX IX_T_DB_NOME ON T_DB (NOME)");
    conn->ExecuteDirect("CREATE INDEX IX_T_DB_NOME_MAIUSC ON T_DB COMPUTED BY (UPPER(NOME))");
    conn->ExecuteDirect("CREATE INDEX IX_T_DB_CODIGO ON T_DB (CODIGO)");
    // Exactly as long as the column and made of the same letter as the long searches below. If a
    // search text were cut to 60 characters it would match this row, and the count would be 1
    // instead of 0.
    const std::string cheio(60, 'N');
    Insert(1, cheio);
    Insert(2, "ANA");
    conn->ExecuteDirect("UPDATE T_DB SET CODIGO = 'AB' WHERE ID = 2");
    // Every condition must find nothing for a long run of N and exactly one row for "ANA", so each
    // can be run through the same two checks. Where :T appears twice, one value fills both places.
    const char* const condicoes[] = {
        "NOME BETWEEN :T AND :T",
        "NOME IN ('X', :T)",
        ":T = NOME",
        "NOME IS NOT DISTINCT FROM :T",
        "NOME = :T",
        "NOME LIKE :T",
        "UPPER(NOME) LIKE :T || '%'",
        "NOME LIKE '%' || :T || '%'",
        "NOME STARTING WITH :T",
        "UPPER(NOME) STARTING WITH :T AND UPPER(NOME) LIKE :T",
        "NOME CONTAINING :T",
        "CODIGO = :T OR NOME = :T",
        "NOME IN (SELECT NOME FROM T_DB WHERE NOME = :T)",
        "REPLACE(NOME, '-', '') LIKE :T",
    };
    Query q(*conn);
    for (const char* condicao : condicoes) {
        for (std::size_t tamanho : {std::size_t{61}, std::size_t{300}, std::size_t{1000}, std::size_t{2048},
                                    std::size_t{5000}, std::size_t{40000}}) {
            SCOPED_TRACE(std::string(condicao) + " " + std::to_string(tamanho));
            q.SetSQL(std::string("SELECT COUNT(*) AS N FROM T_DB WHERE ") + condicao);
            q.ParamByName("T").AsString(std::string(tamanho, 'N'));
            q.Open();
            EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
            q.Close();
        }
        // The same statement still finds what fits.
        q.SetSQL(std::string("SELECT COUNT(*) AS N FROM T_DB WHERE ") + condicao);
        q.ParamByName("T").AsString("ANA");
        q.Open();
        EXPECT_EQ(q.FieldByName("N").AsInteger(), 1) << condicao;
        q.Close();
    }
    q.SetSQL("SELECT ID FROM T_DB WHERE NOME LIKE :T");
    // These patterns have 62, 63 and 61 characters, all longer than the column, yet they match
    // since "%" may stand for nothing. Refusing a pattern by its length alone would lose the row.
    for (const std::string& padrao : {"%" + cheio + "%", cheio + "%%%", "%" + cheio}) {
        q.ParamByName("T").AsString(padrao);
        q.Open();
        ASSERT_FALSE(q.Eof()) << padrao;
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
        q.Close();
    }
    // The statement sent wide is still served by the index.
    q.SetSQL("SELECT COUNT(*) AS N FROM T_DB WHERE UPPER(NOME) STARTING WITH :T AND UPPER(NOME) LIKE :T");
    q.ParamByName("T").AsString(std::string(5000, 'N'));
    q.Open();
    q.Close();
    EXPECT_NE(q.Plan().find("IX_T_DB_NOME_MAIUSC"), std::string::npos) << q.Plan();
    // Blanks past the column count for nothing, whatever follows them counts, however far.
    for (const char* condicao : {"NOME = :T", "CODIGO = :T", "UPPER(NOME) STARTING WITH :T", "NOME IN (:T)"}) {
        q.SetSQL(std::string("SELECT COUNT(*) AS N FROM T_DB WHERE ") + condicao);
        for (std::size_t tamanho : {std::size_t{100}, std::size_t{2048}, std::size_t{40000}}) {
            SCOPED_TRACE(std::string(condicao) + " " + std::to_string(tamanho));
            // The first letter of the condition picks the stored text to look for: 'C' is the
            // CODIGO condition, where row 2 holds "AB"; the others look at NOME, where it holds
            // "ANA".
            const std::string texto = condicao[0] == 'C' ? "AB" : "ANA";
            // The X at the far end makes the value different from the stored text, so nothing may
            // be found. Cutting the value at the column's width would drop the X and match
            // wrongly.
            q.ParamByName("T").AsString(texto + std::string(tamanho, ' ') + "X");
            q.Open();
            EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
            q.Close();
            q.ParamByName("T").AsString(texto + std::string(tamanho, ' '));
            q.Open();
            // Equality and IN ignore trailing blanks, so the row is found. STARTING WITH, the
            // condition beginning with 'U', counts them as part of the prefix, and "ANA" does not
            // begin with "ANA" and a hundred blanks.
            EXPECT_EQ(q.FieldByName("N").AsInteger(), condicao[0] == 'U' ? 0 : 1);
            q.Close();
        }
    }
    // The leniency is for comparisons only: the same kind of text assigned to the column is
    // refused, and the row keeps its value.
    q.SetSQL("UPDATE T_DB SET NOME = :T WHERE ID = 2");
    q.ParamByName("T").AsString(std::string(61, 'N'));
    EXPECT_THROW(q.ExecSQL(), DbError);
    EXPECT_EQ(Count(*conn, " WHERE NOME = 'ANA'"), 1);
}

TEST_F(DbTest, ExecuteBlockBindsItsInputsAndKeepsItsVariables) {
    for (int i = 1; i <= 3; ++i) Insert(i, "x");
    Query q(*conn);
    q.SetSQL(
        "EXECUTE BLOCK (LIMITE INTEGER = :LIMITE, NOME VARCHAR(60) = :NOME) RETURNS (N INTEGER) AS\n"
        "DECLARE VARIABLE I INTEGER;\n"
        "BEGIN\n"
        "  N = 0;\n"
        "  FOR SELECT ID FROM T_DB WHERE ID <= :LIMITE INTO :I DO\n"
        "  BEGIN\n"
        "    UPDATE T_DB SET NOME = :NOME WHERE ID = :I;\n"
        "    N = N + 1;\n"
        "  END\n"
        "  SUSPEND;\n"
        "END");
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName("LIMITE").AsInteger(2);
    q.ParamByName("NOME").AsString("bloco");
    conn->StartTransaction(1);
    q.Open();
    // With LIMITE at 2 the loop visits IDs 1 and 2. SUSPEND hands back the one row with N, so the
    // block is opened like a SELECT although it also updates.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    q.Close();
    conn->Commit(1);
    EXPECT_EQ(Count(*conn, " WHERE NOME = 'bloco'"), 2);
}

// Each thread opens a connection of its own; none is shared between them. The two write to the
// same table at the same time, with IDs from 1000 to 1199 and from 2000 to 2199, so they never
// meet on a key.
TEST_F(DbTest, TwoConnectionsOnTwoThreadsAtOnce) {
    constexpr int kRows = 200;
    auto work = [this](int base, std::string& failure) {
        // An exception leaving a thread's function would end the whole program, so it is caught
        // here and handed back as text. Each thread writes only its own string, and the strings
        // are read after both joins.
        try {
            auto c = db.Connect();
            Query q(*c);
            q.SetSQL("INSERT INTO T_DB (ID, NOME) VALUES (:ID, :NOME)");
            for (int i = 0; i < kRows; ++i) {
                q.ParamByName("ID").AsInteger(base + i);
                q.ParamByName("NOME").AsString("t" + std::to_string(base));
                q.ExecSQL();
            }
            q.SetSQL("SELECT COUNT(*) AS N FROM T_DB WHERE NOME = :NOME");
            q.ParamByName("NOME").AsString("t" + std::to_string(base));
            q.Open();
            if (q.FieldByName("N").AsInteger() != kRows) failure = "count";
        } catch (const std::exception& e) {
            failure = e.what();
        }
    };
    std::string f1, f2;
    // std::ref is needed because std::thread copies its arguments; without it the function could
    // not receive the caller's string.
    std::thread t1(work, 1000, std::ref(f1));
    std::thread t2(work, 2000, std::ref(f2));
    t1.join();
    t2.join();
    EXPECT_EQ(f1, "");
    EXPECT_EQ(f2, "");
    EXPECT_EQ(Count(*conn), 2 * kRows);
}

// Covers the awkward orders of destruction: queries that go away while still open, and a query
// that outlives its connection. None may lose committed work, end somebody else's transaction or
// touch what is already gone.
TEST_F(DbTest, QueriesDestroyedOpenOrOutlivingTheirConnection) {
    for (int i = 1; i <= 3; ++i) Insert(i, "x");
    conn->ExecuteDirect(
        "CREATE PROCEDURE P_GRAVA2 (ID INTEGER) RETURNS (N INTEGER) AS "
        "BEGIN INSERT INTO T_DB (ID) VALUES (:ID); N = 1; SUSPEND; END");
    {
        // Open in the shared read transaction, in a transaction of its own and in an explicit one.
        Query shared(*conn);
        shared.SetSQL("SELECT ID FROM T_DB");
        shared.Open();
        Query own(*conn);
        own.SetSQL("SELECT N FROM P_GRAVA2(:ID)");
        // This run inserts row 10, which explains the 4 counted from a new connection after the
        // block: the three first rows and this one.
        own.ParamByName("ID").AsInteger(10);
        own.Open();
    }
    EXPECT_EQ(Count(*db.Connect()), 4);  // its own transaction was committed when it went
    conn->StartTransaction(1);
    {
        // The query dies with its cursor open inside an explicit transaction. That must close the
        // cursor only: the insert of row 11 still awaits the Commit below, which brings the count
        // to 5.
        Query q(*conn);
        q.SetSQL("SELECT ID FROM T_DB");
        q.Open();
        Insert(11, "y");
    }
    conn->Commit(1);
    EXPECT_EQ(Count(*conn), 5);

    auto other = db.Connect();
    auto q = std::make_unique<Query>(*other);
    q->SetSQL("SELECT ID, OBS FROM T_DB ORDER BY ID");
    q->Open();
    // The reference points into the query, not the connection, so it must stay usable after the
    // connection is destroyed; it then reads as null, and a new Open raises an error.
    Field& id = q->FieldByName("ID");
    other.reset();  // the connection goes first
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_TRUE(id.IsNull());
    q.reset();
}

// The form of the database name decides the route: host/port:path goes through the network, a bare
// path is opened as a local file. The file does not exist, so both fail, and the error code tells
// which route was taken.
TEST(DbConnection, APathOpensTheFileAndAHostNameGoesToTheNetwork) {
    constexpr std::int64_t isc_network_error = 335544721;
    constexpr std::int64_t isc_io_error = 335544344;
    struct Case {
        const char* database;
        std::int64_t code;
    };
    // Port 1 refuses at once: the name reached the network, not the embedded engine.
    for (const Case& c : {Case{"127.0.0.1/1:/tmp/mvtest/nao_existe.fdb", isc_network_error},
                          Case{"/tmp/mvtest/nao_existe.fdb", isc_io_error}}) {
        plat::db::TConnectionParams p;
        p.database = c.database;
        try {
            // Constructing the Connection already opens it, so the error comes from this line.
            Connection conn(p);
            ADD_FAILURE() << c.database << " opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.HasCode(c.code)) << c.database << ": " << e.what();
        }
    }
}

// Counts the columns of the user's tables in each database from the system catalogue; the legacy
// one must have fewer. COALESCE takes a null system flag as 0, so tables marked either way are
// counted as the user's.
TEST(DbLegacyTemplate, LacksTheAddedColumns) {
    auto columns = [](const mvtest::TestDatabase& d) {
        auto c = d.Connect();
        Query q(*c);
        q.SetSQL("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        q.Open();
        return q.FieldByName("N").AsInteger();
    };
    mvtest::TestDatabase full;
    mvtest::TestDatabase legacy = mvtest::TestDatabase::Legacy();
    // Both databases exist at once, so they need separate files; otherwise the comparison would
    // count one database twice.
    EXPECT_NE(full.Path(), legacy.Path());
    EXPECT_LT(columns(legacy), columns(full));
}

} // namespace

namespace {

// Advances the generator G_DB by one and returns the new value, so every call changes what the
// next one gives. A dialeto of 0 sends the text in the connection's dialect; another number puts a
// SET SQL DIALECT prefix before the SELECT in the same text, which makes the two texts distinct.
std::int64_t Proximo(Connection& c, int dialeto) {
    Query q(c);
    q.SetSQL((dialeto ? "SET SQL DIALECT " + std::to_string(dialeto) + "; " : std::string()) +
             "SELECT GEN_ID(G_DB, 1) AS V FROM RDB$DATABASE");
    q.Open();
    return q.FieldByName("V").AsInt64();
}

} // namespace

TEST_F(DbTest, DialectThreeStatementReadsTheGeneratorsWholeValueOnADialectOneDatabase) {
    conn->ExecuteDirect("CREATE GENERATOR G_DB");
    // Starts one below the largest 32-bit integer, so the first call gives 2147483647 and the
    // second crosses the limit. In dialect 1 the value 2147483648 comes back as -2147483648, while
    // the dialect 3 calls that follow show the generator itself went on counting correctly.
    conn->ExecuteDirect("SET GENERATOR G_DB TO 2147483646");
    // The same text in the connection's dialect cuts the value to 32 bits.
    EXPECT_EQ(Proximo(*conn, 0), 2147483647);
    EXPECT_EQ(Proximo(*conn, 0), -2147483648LL);
    EXPECT_EQ(Proximo(*conn, 3), 2147483649LL);
    EXPECT_EQ(Proximo(*conn, 3), 2147483650LL);
    // Both texts stay prepared side by side, each in its own dialect.
    EXPECT_EQ(Proximo(*conn, 0), -2147483645LL);
    // The dialect 1 call just before took 2147483651, which less 4294967296 reads as -2147483645;
    // the next whole value is therefore 2147483652.
    EXPECT_EQ(Proximo(*conn, 3), 2147483652LL);
}
// A write with a text past its column is refused in Portuguese, naming the column the statement
// stores it in (the engine names none) and both lengths; nothing is stored, and the failure keeps
// the engine's codes. Blanks past the column still fit.
TEST_F(DbTest, AWriteWithATextPastItsColumnNamesTheField) {
    // The parameter's name is not enough to name the column: PNOME has to be reported as NOME,
    // found through the column list, a SET clause or a name qualified with its table. The second
    // text has 65 letters and 3 blanks and is reported as 65, since trailing blanks do not count.
    const struct {
        const char* sql;
        const char* parametro;
        std::string texto;
        std::string esperado;
    } casos[] = {
        {"INSERT INTO T_DB (ID, NOME, CODIGO) VALUES (:ID, :NOME, :CODIGO)", "CODIGO", "ABCDEFGH",
         "O texto do campo CODIGO tem 8 caracteres, mais do que os 5 que ele aceita."},
        {"INSERT INTO T_DB (ID, CODIGO, NOME) VALUES (:ID, 'A', :PNOME)", "PNOME", std::string(65, 'n') + "   ",
         "O texto do campo NOME tem 65 caracteres, mais do que os 60 que ele aceita."},
        {"UPDATE T_DB SET T_DB.NOME = :PNOME WHERE ID = :ID", "PNOME", std::string(61, 'n'),
         "O texto do campo NOME tem 61 caracteres, mais do que os 60 que ele aceita."},
        {"UPDATE T_DB SET NOME = :PNOME WHERE ID = :ID", "PNOME", std::string(40000, 'n'),
         "O texto do campo NOME tem 40000 caracteres, mais do que os 60 que ele aceita."},
    };
    // The one row has ID 7 while the cases use ID 8, so the updates match no row. They are refused
    // all the same: the text's length is checked whether or not a row would receive it.
    Insert(7, "antes");
    for (const auto& c : casos) {
        Query q(*conn);
        q.SetSQL(c.sql);
        q.ParamByName("ID").AsInteger(8);
        q.ParamByName(c.parametro).AsString(c.texto);
        try {
            q.ExecSQL();
            ADD_FAILURE() << c.sql << " stored";
        } catch (const DbError& e) {
            // Compares the whole sentence, so the column's name and both lengths have to be right;
            // the checks below hold the engine's own codes to staying behind the translated text.
            EXPECT_EQ(std::string(e.what()), c.esperado) << c.sql;
            constexpr std::int64_t isc_string_truncation = 335544914;
            EXPECT_TRUE(e.HasCode(isc_string_truncation)) << c.sql;
            EXPECT_EQ(e.SqlCode(), -303) << c.sql;
        }
    }
    EXPECT_EQ(Count(*conn), 1);
    EXPECT_EQ(Count(*conn, " WHERE NOME = 'antes'"), 1);
}
