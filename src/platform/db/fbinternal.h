#pragma once
// Private to mv_platform_db: the Firebird objects behind Connection and Query.
#include <firebird/Interface.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/db.h"

namespace plat::db::detail {

inline unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // Accented Windows-1252 letters, so parameter names such as :DESCRIÇÃO match in any case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
}

struct CiHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) {
            h ^= UpperByte(c);
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct CiEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (UpperByte(static_cast<unsigned char>(a[i])) != UpperByte(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

using CiIndex = std::unordered_map<std::string, int, CiHash, CiEqual>;

// SQL text with :NAME parameters turned into positional markers.
struct Parsed {
    std::string sql;              // as the caller wrote it
    std::string serverSql;        // with "?" in place of each :NAME
    std::vector<std::string> names;  // distinct names, first spelling kept
    std::vector<int> slots;       // for each "?", the index into names
    std::vector<std::size_t> marks;  // for each "?", its offset in serverSql
    bool block = false;           // EXECUTE BLOCK: its inputs are "?" alone
    CiIndex index;
    unsigned dialect = 0;         // from a leading "SET SQL DIALECT n;"; 0: the connection's
};

std::shared_ptr<Parsed> ParseSql(const std::string& sql);

inline bool Failed(Firebird::CheckStatusWrapper& st) {
    return (st.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}
// The status of a failed call as a DbError.
[[noreturn]] void ThrowFrom(Firebird::IStatus* s);

struct Txn {
    Firebird::ITransaction* tra = nullptr;
    int id = 0;
    std::vector<ConnectionImpl*> conns;
};

struct Slot {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct ConnectionImpl {
    TConnectionParams params;
    Firebird::IAttachment* att = nullptr;
    Firebird::CheckStatusWrapper status;
    std::vector<unsigned char> tpbWrite;
    std::vector<unsigned char> tpbRead;
    Firebird::ITransaction* readTra = nullptr;
    std::vector<std::shared_ptr<Txn>> txns;  // in the order they started
    std::unordered_set<Statement*> live;     // declared before the cache: statements leave it on destruction
    std::unordered_map<std::string, std::shared_ptr<Statement>> cache;
    std::uint64_t clock = 0;

    ConnectionImpl();
    ~ConnectionImpl();

    void Open(const TConnectionParams& p);
    void Close();
    void RequireOpen() const;
    void Check();  // throws DbError when the status holds an error

    Firebird::ITransaction* Current() const { return txns.empty() ? nullptr : txns.back()->tra; }
    Firebird::ITransaction* ReadTransaction();
    Firebird::ITransaction* StartWrite();
    void EndOwn(Firebird::ITransaction*& tra, bool commit);
    std::shared_ptr<Txn> FindTxn(int id) const;
    void EndTxn(const std::shared_ptr<Txn>& txn, bool commit);
    void CloseCursorsOf(Firebird::ITransaction* tra);

    std::shared_ptr<Statement> Acquire(const std::string& sql, const std::shared_ptr<const Parsed>& parsed);
    void Evict();
    // Idle prepared statements hold their tables: they go before a change of the schema.
    void DropIdleStatements();
};

struct Statement {
    ConnectionImpl* conn = nullptr;
    std::shared_ptr<const Parsed> parsed;
    Firebird::IStatement* stmt = nullptr;
    unsigned stmtType = 0;

    Firebird::IMessageMetadata* inMeta = nullptr;
    std::vector<Slot> in;
    // For each "?", the width of text the server takes there; a search's text longer than that is
    // sent cast to a VARCHAR as wide as it (`wideAs`, 0 where the parameter stays as written).
    std::vector<unsigned> serverWidth;
    std::vector<unsigned> wideAs;
    std::vector<std::uint64_t> inBuf;  // 8-byte aligned message

    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<Field> fields;
    std::vector<std::uint64_t> outBuf;
    CiIndex fieldIndex;

    Firebird::IResultSet* cursor = nullptr;
    Firebird::ITransaction* tra = nullptr;  // of the current row (cursor, blobs)
    bool ownTra = false;                    // a write transaction of our own, committed at close
    bool active = false;
    bool eof = true;
    bool hasRow = false;

    bool busy = false;
    bool cached = false;
    bool oneRowInsert = false;  // INSERT ... VALUES: one row on success, no need to ask the server
    // Run in a transaction still open and its count not asked yet: asked when a caller reads it,
    // or before the transaction ends.
    bool contagemPendente = false;
    int contagem = 0;
    std::uint64_t lastUse = 0;

    Statement(ConnectionImpl* c, std::shared_ptr<const Parsed> p);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Prepare();
    void Free();
    // The prepared form and its descriptions, the cursor left as it is.
    void ReleasePrepared();
    void CloseCursor(bool commitOwn = true);
    bool IsSelect() const;
    bool HasOutput() const { return !fields.empty(); }
    // The rows the last execution affected, asked of the server now if `agora` or still pending.
    int Contagem(bool agora = false);

    void Bind(const std::vector<Param>& params, Firebird::ITransaction* t);
    void Fetch();
    // A write refused for a text longer than its column (`e`): raised again in Portuguese, naming
    // the field and the lengths, its codes kept (textolongo.cpp). Returns for any other failure.
    void NomeiaTextoLongo(const std::vector<Param>& params, const DbError& e) const;

    unsigned char* InData() { return reinterpret_cast<unsigned char*>(inBuf.data()); }
    unsigned char* OutData() { return reinterpret_cast<unsigned char*>(outBuf.data()); }
    const unsigned char* OutData() const { return reinterpret_cast<const unsigned char*>(outBuf.data()); }

private:
    void DescribeInput();
    void DescribeOutput();
    bool WriteSlot(std::size_t k, const Param* p, Firebird::ITransaction* t, std::size_t& need, bool& inSql);
    void Widen(std::size_t k, std::size_t length);
    void WidenInSql(std::size_t k, std::size_t length);
    std::string ServerSql() const;
    bool IsSearch() const;
};

} // namespace plat::db::detail
