#pragma once
// Firebird data access in the manner of the original's dbExpress datasets: connections with
// numbered transactions, queries with :NAME parameters, fields read by name.
// The databases are SQL dialect 1 with the WIN1252 character set; text is Windows-1252 as stored.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/variant/variant.h"

namespace plat::db {

namespace detail {
struct ConnectionImpl;
struct Statement;
struct Parsed;
} // namespace detail

// Seconds a save waits for a row another station holds before it gives up, writes nothing and is
// told so: long enough for another station's own save to end, short enough that no window freezes
// while another clerk keeps a screen open. A program's setting may change it (TConexao's
// ESPERABLOQUEIO); tests set it on the connection (Connection::SetLockTimeout).
inline constexpr int kEsperaPorOutraEstacao = 5;

// Where and how to connect. A database name that is a file path opens the file with the
// embedded engine; "host:path" or "host/port:path" reaches a server.
struct TConnectionParams {
    std::string database;
    std::string user = "SYSDBA";
    std::string password;
    std::string role;
    std::string charset = "WIN1252";
    int dialect = 1;
    // How long a transaction waits for a row another transaction holds: n waits n seconds, 0
    // fails at once, -1 waits without limit (a maintenance tool that must outwait the tills; never
    // a clerk's save, which is told after kEsperaPorOutraEstacao seconds that another station holds
    // the row).
    int lockTimeout = kEsperaPorOutraEstacao;
};

// Failures of the data layer that do not come from the server ("Field 'X' not found").
class EDatabaseError : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// An error reported by the server: its message (Windows-1252, one line per status entry),
// the Firebird status codes in order and the SQLCODE.
class DbError : public EDatabaseError {
public:
    DbError(const std::string& message, std::vector<std::int64_t> codes, int sqlCode,
            std::vector<std::string> arguments = {}, int osError = 0)
        : EDatabaseError(message), codes_(std::move(codes)), sqlCode_(sqlCode), arguments_(std::move(arguments)),
          osError_(osError) {}
    const std::vector<std::int64_t>& Codes() const { return codes_; }
    int SqlCode() const { return sqlCode_; }
    // The status's text arguments in order (operations, file and folder names).
    const std::vector<std::string>& Arguments() const { return arguments_; }
    // The operating system's error number the status carries (errno), 0 when none.
    int OsError() const { return osError_; }
    bool HasCode(std::int64_t code) const;
    bool IsDeadlock() const;        // isc_deadlock anywhere in the status
    bool IsUpdateConflict() const;  // isc_update_conflict anywhere in the status
    bool IsLockConflict() const;    // isc_lock_conflict anywhere in the status

    static constexpr std::int64_t isc_deadlock = 335544336;
    static constexpr std::int64_t isc_update_conflict = 335544451;
    static constexpr std::int64_t isc_lock_conflict = 335544345;

private:
    std::vector<std::int64_t> codes_;
    int sqlCode_ = 0;
    std::vector<std::string> arguments_;
    int osError_ = 0;
};

// A statement that met a row another station holds or changed: its wait ran out, or the other
// station changed or deleted the row while this one waited for it. Its text is the clerk's, in
// Portuguese, naming the row and what became of it (gone only when a read after the failure found no
// row); the engine's codes stay, and its own words are TextoDoMotor.
class ConflitoEntreEstacoes : public DbError {
public:
    ConflitoEntreEstacoes(const std::string& texto, const DbError& motor)
        : DbError(texto, motor.Codes(), motor.SqlCode(), motor.Arguments(), motor.OsError()),
          motor_(motor.what()) {}
    const std::string& TextoDoMotor() const { return motor_; }

private:
    std::string motor_;
};

class Connection {
public:
    Connection();
    explicit Connection(const TConnectionParams& params);  // opens at once
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Open(const TConnectionParams& params);
    void Open();  // again with the last parameters
    // Rolls back what is still active, then detaches.
    void Close();
    bool Connected() const;
    const TConnectionParams& Params() const;

    // Starts transaction `id` unless it is active already. With other connections, one
    // transaction spans all of them (two-phase commit): Commit or Rollback on any of them ends
    // it everywhere. Statements run in the newest active transaction of their connection;
    // outside any, each statement commits on its own.
    void StartTransaction(int id, std::initializer_list<Connection*> others = {});
    void StartTransaction(int id, const std::vector<Connection*>& others);
    // Transaction `id` that can only read: a statement that would change data fails in it (a
    // stored statement run on a user's behalf cannot write, whatever it says).
    void StartReadOnlyTransaction(int id);
    void Commit(int id);    // nothing when `id` is not active
    void Rollback(int id);  // nothing when `id` is not active
    bool InTransaction() const;  // any transaction active
    bool InTransaction(int id) const;

    // Runs one statement without parameters (DDL, scripts).
    void ExecuteDirect(const std::string& sql);

    // How long the transactions started from now on wait for a row another transaction holds (as
    // TConnectionParams::lockTimeout); those already active keep theirs.
    void SetLockTimeout(int seconds);

    // Creates a database file (or server database) in dialect 1 with default character set
    // WIN1252 and the given page size. Forced writes off suits throw-away databases (tests,
    // templates) only. `pageBuffers` above 0 is written in the database's header as the pages the
    // engine caches for it (as `gfix -buffers` sets it); 0 leaves the server's default.
    static void CreateDatabase(const TConnectionParams& params, int pageSize = 8192,
                               bool forcedWrites = true, int pageBuffers = 0);
    // Writes `pageBuffers` (above 0) in an existing database's header, as CreateDatabase does; the
    // engine takes it when it next opens the database (no attachment of this process open to it).
    static void SetPageBuffers(const TConnectionParams& params, int pageBuffers);

    // Prepared statements kept for reuse.
    int CachedStatementCount() const;

private:
    friend class Query;
    std::shared_ptr<detail::ConnectionImpl> impl_;
};

// A parameter value of a query. Values convert to the parameter's declared SQL type when the
// statement runs (a text into a numeric column with the Brazilian settings, a number into text...).
class Param {
public:
    enum class Kind : std::uint8_t { Null, Integer, Double, Text, DateTime, Blob };

    const std::string& Name() const { return *name_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    Kind ValueKind() const { return kind_; }

    Param& AsString(std::string_view v) { kind_ = Kind::Text; s_.assign(v.data(), v.size()); return *this; }
    Param& AsString(const char* v) { return AsString(std::string_view(v ? v : "")); }
    Param& AsInteger(int v) { kind_ = Kind::Integer; i_ = v; return *this; }
    Param& AsInt64(std::int64_t v) { kind_ = Kind::Integer; i_ = v; return *this; }
    Param& AsFloat(double v) { kind_ = Kind::Double; d_ = v; return *this; }
    Param& AsCurrency(double v) { return AsFloat(v); }
    // The time of day is dropped.
    Param& AsDate(TDateTime v);
    Param& AsDateTime(TDateTime v) { kind_ = Kind::DateTime; d_ = v.value; return *this; }
    // Stored as the integer 1 or 0.
    Param& AsBoolean(bool v) { kind_ = Kind::Integer; i_ = v ? 1 : 0; return *this; }
    // Blob contents: bytes kept exactly as given.
    Param& AsBlob(std::string_view bytes) { kind_ = Kind::Blob; s_.assign(bytes.data(), bytes.size()); return *this; }
    Param& AsBlobText(std::string_view text) { return AsBlob(text); }
    Param& Clear() { kind_ = Kind::Null; return *this; }
    Param& Value(const Variant& v);
    Variant Value() const;

private:
    friend class Query;
    friend struct detail::Statement;
    const std::string* name_ = nullptr;
    Kind kind_ = Kind::Null;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
};

// A column of the current row. References stay valid while the query stays open.
class Field {
public:
    const std::string& Name() const { return name_; }
    bool IsNull() const;
    // A double as FloatToStr, a date "dd/mm/yyyy" (plus " hh:nn:ss" unless midnight), a scaled
    // integer by its scale, a CHAR padded as the server gives it, null as "".
    std::string AsString() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    std::string AsBlobText() const;
    std::string AsBytes() const;
    Variant AsVariant() const;

    // Firebird SQL type (SQL_TEXT, SQL_VARYING, ... without the nullable bit), size and scale.
    unsigned SqlType() const { return type_; }
    unsigned Size() const { return length_; }
    int Scale() const { return scale_; }

private:
    friend struct detail::Statement;
    const detail::Statement* st_ = nullptr;
    std::string name_;
    unsigned type_ = 0;
    int subType_ = 0;
    int scale_ = 0;
    unsigned length_ = 0;
    unsigned offset_ = 0;
    unsigned nullOffset_ = 0;

    const unsigned char* Data() const;
    double ScaledValue() const;
    std::string ReadBlob() const;
};

class Query;

// The rows a statement affected, asked of the server only when read: asking costs the engine as
// much as a third of a one-row UPDATE OR INSERT, and most callers never read it. Read it before
// the query runs again; it is not kept past the full expression that ran it.
class LinhasAfetadas {
public:
    explicit LinhasAfetadas(const Query& q) : q_(&q) {}
    operator int() const;

private:
    const Query* q_;
};

class Query {
public:
    explicit Query(Connection& connection);
    // A new query on the connection `other` runs on (a routine that gets only a query).
    static std::unique_ptr<Query> OnConnectionOf(const Query& other);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Closes the query and forgets the parameters (and the name below).
    void SetSQL(const std::string& sql);
    // The row as the clerk knows it ("o item 000001 do documento 00000040"), named when a statement
    // meets another station's hold on it; without it the statement's table and key name it.
    void NomeDoRegistro(const std::string& nome) { nomeRegistro_ = nome; }
    const std::string& SQL() const { return sql_; }

    // Case-insensitive; a missing name raises "Parameter 'X' not found".
    Param& ParamByName(std::string_view name);
    Param* FindParam(std::string_view name);
    int ParamCount() const { return static_cast<int>(params_.size()); }
    Param& Params(int index);

    // Prepares now instead of on first use.
    void Prepare();
    // What the server says the statement is, once prepared (prepares when needed).
    enum class StatementKind { Select, SelectForUpdate, Insert, Update, Delete, ExecProcedure, Ddl, Other };
    StatementKind Kind();
    // The server's plan of the statement, once prepared (prepares when needed), as SET PLAN shows it:
    // whether a search is served by an index.
    std::string Plan();
    void Open();
    bool Eof() const;
    bool IsEmpty() const;
    void Next();
    void Close();
    bool Active() const;
    // Runs the statement and answers the rows affected; RETURNING values and EXECUTE PROCEDURE
    // outputs are read afterwards as fields.
    LinhasAfetadas ExecSQL();
    // The rows the last run affected, while the query keeps its text.
    int RowsAffected() const;

    // A missing field raises "Field 'X' not found".
    Field& FieldByName(std::string_view name);
    Field* FindField(std::string_view name);
    Field& Fields(int index);
    int FieldCount() const;

private:
    explicit Query(std::shared_ptr<detail::ConnectionImpl> conn) : conn_(std::move(conn)) {}

    std::shared_ptr<detail::ConnectionImpl> conn_;
    std::string sql_;
    std::shared_ptr<const detail::Parsed> parsed_;
    std::shared_ptr<detail::Statement> stmt_;
    std::vector<Param> params_;
    // Below zero: the statement knows it and has not been asked yet.
    mutable int rowsAffected_ = 0;

    std::string nomeRegistro_;

    detail::Statement& Ready();
    void Release();
    // A failure `e` of this statement that is another station's hold or change: raised again as
    // ConflitoEntreEstacoes (conflito.cpp). Returns for any other failure.
    void NomeiaConflito(const DbError& e);
};

inline LinhasAfetadas::operator int() const { return q_->RowsAffected(); }

// A text column of the current row without the blanks around it; empty for null.
std::string TextoAparado(Query& q, const char* campo);

} // namespace plat::db
