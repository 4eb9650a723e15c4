// Connections, transactions, errors and the statement cache.
#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/db/fbinternal.h"
#include "platform/db/perfil.h"
#include "platform/db/textofalha.h"

namespace plat::db {

using namespace Firebird;

namespace {
// Every program that can raise the server's errors shows them to the clerk in Portuguese.
[[maybe_unused]] const bool g_textoDasFalhasDoBanco = (InstalaTextoDasFalhasDoBanco(), true);
} // namespace

namespace detail {

namespace {

// The client library's entry points: the utility and provider interfaces are both obtained from
// the master interface, so it has to be fetched first.
struct Fb {
    IMaster* master;
    IUtil* util;
    IProvider* provider;
    Fb() {
        master = fb_get_master_interface();
        util = master->getUtilInterface();
        provider = master->getDispatcher();
    }
};

// Built at the first call and then shared by every connection in the process. C++ makes this
// initialisation happen once even when several threads arrive together.
Fb& fb() {
    static Fb instance;
    return instance;
}

// The text arguments of a status from its code `code` on: the objects that entry names.
std::vector<std::string> ArgumentosDesde(const intptr_t* v, std::int64_t code) {
    // `achou` is never reset, so strings of entries after the wanted one are gathered too. A
    // caller may rely only on the leading items, which belong to the entry it asked for.
    std::vector<std::string> r;
    bool achou = false;
    // A status vector is a run of tags, each followed by its value. `isc_arg_cstring` alone
    // carries two values, a length and a pointer, so the step at the bottom must differ for it or
    // the walk would read a value as a tag.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        intptr_t tag = *p++;
        if (tag == isc_arg_gds && static_cast<std::int64_t>(*p) == code) achou = true;
        else if (achou && tag == isc_arg_string && *p) r.emplace_back(reinterpret_cast<const char*>(*p));
        else if (achou && tag == isc_arg_cstring && p[1])
            r.emplace_back(reinterpret_cast<const char*>(p[1]), static_cast<std::size_t>(p[0]));
        p += (tag == isc_arg_cstring) ? 2 : 1;
    }
    return r;
}

// A statement that names a table, column or procedure the database lacks, or a right on a table
// the user lacks, is what a database meets before `mvdb upgrade` brought it up to date: told in
// Portuguese with the command, the engine's words as detail. Empty for any other failure.
std::string FaltaNoEsquema(const intptr_t* v, const std::string& motor) {
    constexpr std::int64_t kNoPriv = 335544352, kFieldErr = 335544578, kRelationErr = 335544580,
                           kProcedureErr = 335544581;
    // The engine's message spans several lines; it is flattened to one so that it fits in the
    // parentheses at the end of the text. "a\r\nb" becomes "a b".
    std::string detalhe;
    for (char c : motor) {
        if (c == '\r') continue;
        detalhe += c == '\n' ? std::string(" ") : std::string(1, c);
    }
    const std::string comando = "execute mvdb upgrade neste banco de dados, como o dono do banco, para ";
    // The first name given with an error code, or empty when the status carries none, so the text
    // is still built without the name.
    auto primeiro = [&](std::int64_t code) {
        const auto a = ArgumentosDesde(v, code);
        return a.empty() ? std::string() : a.front();
    };
    std::string texto;
    bool tem = false;
    // Entries are taken in the engine's order and the first one that yields a text wins. A code
    // that yields none, such as a permission refusal for another kind of object, lets the search
    // go on to the next entry.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        intptr_t tag = *p++;
        if (tag == isc_arg_gds) {
            const auto code = static_cast<std::int64_t>(*p);
            if (code == kRelationErr) {
                texto = "O banco de dados não tem a tabela " + primeiro(code) +
                        ", que esta versão do sistema usa: " + comando + "acrescentá-la.";
            } else if (code == kFieldErr) {
                texto = "O banco de dados não tem a coluna " + primeiro(code) +
                        ", que esta versão do sistema usa: " + comando + "acrescentá-la.";
            } else if (code == kProcedureErr) {
                texto = "O banco de dados não tem o procedimento " + primeiro(code) +
                        ", que esta versão do sistema usa: " + comando + "acrescentá-lo.";
            } else if (code == kNoPriv) {
                // "no permission for SELECT access to TABLE X": a right on a table, view, column or
                // procedure; a refusal of the database itself or of a schema change is not this.
                const auto a = ArgumentosDesde(v, code);
                static const char* const direitos[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "REFERENCES", "EXECUTE"};
                // The size is tested first because `a[0]`, `a[1]` and `a[2]` are read below. For
                // "SELECT", "TABLE", "CLIENTES" the result is "na tabela CLIENTES" with the right
                // SELECT.
                const bool direito = a.size() >= 3 && std::find(std::begin(direitos), std::end(direitos), a[0]) != std::end(direitos);
                std::string objeto;
                if (direito && (a[1] == "TABLE" || a[1] == "VIEW")) objeto = "na tabela " + a[2];
                else if (direito && a[1] == "COLUMN") objeto = "na coluna " + a[2];
                else if (direito && a[1] == "PROCEDURE") objeto = "no procedimento " + a[2];
                // An object kind not handled above leaves `texto` empty, and the engine's own
                // message is then kept.
                if (!objeto.empty())
                    texto = "O usuário do banco de dados não tem permissão de " + a[0] + " " + objeto +
                            ": o dono do banco deve executar mvdb upgrade neste banco de dados, que dá aos usuários "
                            "o uso do que acrescenta, ou conceder essa permissão.";
            }
            if (!texto.empty()) {
                tem = true;
                break;
            }
        }
        p += (tag == isc_arg_cstring) ? 2 : 1;
    }
    // The explanation goes on the first line and the engine's words on the second, in parentheses.
    return tem ? texto + "\n(" + detalhe + ")" : std::string();
}

// The status of one failed call as a DbError; the status is read before anything reuses it.
[[noreturn]] void ThrowStatus(IStatus* s) {
    char text[4096];
    unsigned n = fb().util->formatStatus(text, sizeof text, s);
    // The reported length is capped at the buffer's size, so the string never reads past `text`.
    std::string message(text, std::min<unsigned>(n, sizeof text));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '\0'))
        message.pop_back();
    // Everything the exception needs is copied into strings and vectors here, since `v` points
    // into the status and its content is lost at the next call that uses the same status.
    std::vector<std::int64_t> codes;
    std::vector<std::string> arguments;
    int osError = 0;
    const intptr_t* v = s->getErrors();
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        intptr_t tag = *p++;
        // All the codes are kept, not just the first: `HasCode` searches the whole chain, where
        // the telling code may come after a general one. Of the operating system errors, the first
        // is the one kept.
        if (tag == isc_arg_gds) codes.push_back(static_cast<std::int64_t>(*p));
        else if (tag == isc_arg_unix && osError == 0) osError = static_cast<int>(*p);
        else if ((tag == isc_arg_string || tag == isc_arg_interpreted || tag == isc_arg_sql_state) && *p)
            arguments.emplace_back(reinterpret_cast<const char*>(*p));
        else if (tag == isc_arg_cstring && p[1])
            arguments.emplace_back(reinterpret_cast<const char*>(p[1]), static_cast<std::size_t>(p[0]));
        p += (tag == isc_arg_cstring) ? 2 : 1;
    }
    int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    const std::string falta = FaltaNoEsquema(v, message);
    // Only the wording changes. Codes, SQL code and arguments remain those of the engine, so tests
    // such as `HasCode` work the same with either message.
    if (!falta.empty()) message = falta;
    throw DbError(message, std::move(codes), sqlCode, std::move(arguments), osError);
}

// A database name reaches a server when it carries a host ("host:path", "host/port:path",
// "inet://..."); a bare path (also "C:\..." with a drive letter) is opened by the embedded engine.
bool IsRemote(const std::string& name) {
    std::size_t colon = name.find(':');
    // The colon's position tells a host from a drive: in "C:\dados.fdb" it is at 1, so the name is
    // local; in "srv:/dados.fdb" it is at 3, so it is remote. A name that begins with "/" stays
    // local even with a colon further on.
    if (colon == std::string::npos || colon < 2) return false;
    return name[0] != '/';
}

// A status of its own for calls made without a connection, disposed of at the end of the scope,
// also when an exception leaves it. Copying is barred because two copies would dispose of the same
// status.
struct LocalStatus {
    CheckStatusWrapper w;
    LocalStatus() : w(fb().master->getStatus()) {}
    ~LocalStatus() { w.dispose(); }
    LocalStatus(const LocalStatus&) = delete;
    LocalStatus& operator=(const LocalStatus&) = delete;
};

// Builds the parameter block for attaching or creating. `pageSize` and `forcedWrites` are read
// only when `create` is true; plain attaches pass placeholder values for them.
std::vector<unsigned char> BuildDpb(const TConnectionParams& p, bool create, int pageSize, bool forcedWrites,
                                    int pageBuffers) {
    LocalStatus ls;
    CheckStatusWrapper& st = ls.w;
    IXpbBuilder* b = fb().util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    // The builder has to be disposed of by hand, so it is released before the exception leaves. It
    // may be null when obtaining it is what failed.
    auto check = [&] {
        if (Failed(st)) {
            if (b) b->dispose();
            b = nullptr;
            ThrowStatus(&st);
        }
    };
    check();
    if (!p.user.empty()) b->insertString(&st, isc_dpb_user_name, p.user.c_str());
    if (!p.password.empty()) b->insertString(&st, isc_dpb_password, p.password.c_str());
    if (!p.role.empty()) b->insertString(&st, isc_dpb_sql_role_name, p.role.c_str());
    b->insertString(&st, isc_dpb_lc_ctype, p.charset.empty() ? "WIN1252" : p.charset.c_str());
    b->insertInt(&st, isc_dpb_sql_dialect, p.dialect);
    // Limits a local file to the embedded engine; without this the client library would go through
    // its configured list of providers.
    if (!IsRemote(p.database)) b->insertString(&st, isc_dpb_config, "Providers=Engine12");
    if (create) {
        b->insertInt(&st, isc_dpb_page_size, pageSize);
        b->insertInt(&st, isc_dpb_set_db_sql_dialect, p.dialect);
        b->insertString(&st, isc_dpb_set_db_charset, p.charset.empty() ? "WIN1252" : p.charset.c_str());
        b->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
    }
    // Zero leaves the database's stored cache size alone, which is what an ordinary `Open` asks
    // for.
    if (pageBuffers > 0) b->insertInt(&st, isc_dpb_set_page_buffers, pageBuffers);
    check();
    const unsigned char* buf = b->getBuffer(&st);
    unsigned len = b->getBufferLength(&st);
    check();
    // The buffer belongs to the builder, so its bytes are copied before `dispose`.
    std::vector<unsigned char> out(buf, buf + len);
    b->dispose();
    return out;
}

// Builds the transaction options. For a write transaction `lockTimeout` has three cases: 0 fails
// at once on a held row, a positive value waits that many seconds, a negative one waits with no
// limit. A read transaction ignores it.
std::vector<unsigned char> BuildTpb(bool write, int lockTimeout) {
    std::vector<unsigned char> t{isc_tpb_version3,
                                 static_cast<unsigned char>(write ? isc_tpb_write : isc_tpb_read),
                                 isc_tpb_read_committed, isc_tpb_rec_version};
    if (!write) return t;
    if (lockTimeout == 0) {
        t.push_back(isc_tpb_nowait);
    } else {
        t.push_back(isc_tpb_wait);
        if (lockTimeout > 0) {
            t.push_back(isc_tpb_lock_timeout);
            t.push_back(4);
            auto v = static_cast<std::uint32_t>(lockTimeout);
            // The value goes out in four bytes, lowest first, as the length byte before it
            // announces: 10 becomes 0A 00 00 00, and 300 becomes 2C 01 00 00.
            for (int i = 0; i < 4; ++i) t.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    }
    return t;
}

// Statements kept per connection before `Acquire` starts evicting. It is not a hard ceiling: when
// all of them are busy nothing can be evicted and the cache grows past it.
constexpr std::size_t kCacheLimit = 256;

} // namespace

// ---- connection ---------------------------------------------------------------------------

ConnectionImpl::ConnectionImpl() : status(fb().master->getStatus()) {}

// A destructor must not throw, so errors from `Close` are dropped. The cache is cleared again
// because `Close` returns early when there is no attachment, and the status goes last because the
// calls before it report through it.
ConnectionImpl::~ConnectionImpl() {
    try {
        Close();
    } catch (...) {
    }
    cache.clear();
    status.dispose();
}

// Has to follow the client call directly: the next call on `status` would replace the error it
// looks for.
void ConnectionImpl::Check() {
    if (Failed(status)) ThrowStatus(&status);
}

void ConnectionImpl::RequireOpen() const {
    if (!att) throw EDatabaseError("Database is not connected");
}

// Any earlier attachment is closed first. The parameters are stored before attaching, so after a
// failure `Connection::Open()` can try again with the same ones, while `att` is set only on
// success and the connection still counts as closed.
void ConnectionImpl::Open(const TConnectionParams& p) {
    Close();
    params = p;
    std::vector<unsigned char> dpb = BuildDpb(p, false, 0, true, 0);
    IAttachment* a = fb().provider->attachDatabase(&status, p.database.c_str(),
                                                   static_cast<unsigned>(dpb.size()), dpb.data());
    Check();
    att = a;
    tpbWrite = BuildTpb(true, p.lockTimeout);
    tpbRead = BuildTpb(false, p.lockTimeout);
}

// Works from the inside out: statements, then numbered transactions, then the shared read
// transaction, then the attachment they all depend on. Numbered transactions still open are rolled
// back, never committed.
void ConnectionImpl::Close() {
    if (!att) return;
    for (Statement* s : live) s->Free();
    cache.clear();
    // The loop ends because each pass takes the last entry off the list, either in `EndTxn` or,
    // when that throws, in the handler below.
    while (!txns.empty()) {
        try {
            EndTxn(txns.back(), false);
        } catch (...) {
            // The transaction may be gone with a broken link; forget it here.
            auto t = txns.back();
            // A transaction may span several connections, so it is removed from the list of each;
            // otherwise another one would try to end it again.
            for (ConnectionImpl* c : t->conns)
                c->txns.erase(std::remove(c->txns.begin(), c->txns.end(), t), c->txns.end());
            if (t->tra) t->tra->release();
            t->tra = nullptr;
        }
    }
    if (readTra) {
        readTra->commit(&status);
        // A commit that fails does not stop the closing: the interface is released, and the error
        // is not reported. The detach below follows the same rule.
        if (Failed(status)) readTra->release();
        readTra = nullptr;
    }
    att->detach(&status);
    if (Failed(status)) att->release();
    att = nullptr;
}

// Started at the first need and kept until `Close` or `DropIdleStatements` ends it. The attachment
// must already be open, since this does not test it.
ITransaction* ConnectionImpl::ReadTransaction() {
    // Selects outside an explicit transaction share one read-only read-committed transaction:
    // the engine starts those pre-committed, so keeping it open holds back no garbage collection
    // and each fetch sees what others committed.
    if (!readTra) {
        readTra = att->startTransaction(&status, static_cast<unsigned>(tpbRead.size()), tpbRead.data());
        Check();
    }
    return readTra;
}

// The caller owns the result and has to end it with `EndOwn`; it is not entered in `txns`, so
// `Close` would not find it.
ITransaction* ConnectionImpl::StartWrite() {
    PerfilMedida medida("(start write transaction)", PerfilEtapa::Transacao);
    ITransaction* t = att->startTransaction(&status, static_cast<unsigned>(tpbWrite.size()), tpbWrite.data());
    Check();
    return t;
}

// Ends a transaction from `StartWrite` and sets the caller's pointer to null, whether or not it
// succeeds. A null pointer is accepted and does nothing, so a caller that ran in someone else's
// transaction can call this all the same.
void ConnectionImpl::EndOwn(ITransaction*& tra, bool commit) {
    if (!tra) return;
    PerfilMedida medida(commit ? "(commit own transaction)" : "(roll back own transaction)", PerfilEtapa::Transacao);
    if (commit) {
        tra->commit(&status);
        if (Failed(status)) {
            // Keep the server's reason; the rollback only frees the transaction.
            try {
                // Throwing and catching on the spot builds the exception while `status` still
                // holds the commit's error. The rollback in the handler overwrites the status, and
                // `throw` then passes on the error already built.
                ThrowStatus(&status);
            } catch (...) {
                tra->rollback(&status);
                if (Failed(status)) tra->release();
                tra = nullptr;
                throw;
            }
        }
    } else {
        // A failed rollback raises nothing, which lets callers use this inside a handler without
        // losing the error they are handling.
        tra->rollback(&status);
        if (Failed(status)) tra->release();
    }
    tra = nullptr;
}

std::shared_ptr<Txn> ConnectionImpl::FindTxn(int id) const {
    for (const auto& t : txns)
        if (t->id == id) return t;
    return nullptr;
}

void ConnectionImpl::CloseCursorsOf(ITransaction* tra) {
    for (Statement* s : live)
        if (s->tra == tra) s->CloseCursor(false);
}

void ConnectionImpl::EndTxn(const std::shared_ptr<Txn>& ended, bool commit) {
    // The caller's reference may be the list entry erased below.
    const std::shared_ptr<Txn> txn = ended;
    // A count not asked yet is asked while its transaction is still there to answer it.
    for (ConnectionImpl* c : txn->conns)
        for (Statement* s : c->live)
            if (s->contagemPendente && s->tra == txn->tra) s->Contagem();
    // Cursors are closed on every connection that takes part before the transaction they read in
    // ends. They stay closed even when the commit then fails and the transaction remains active.
    for (ConnectionImpl* c : txn->conns) c->CloseCursorsOf(txn->tra);
    PerfilMedida medida(commit ? "(commit numbered transaction)" : "(roll back numbered transaction)", PerfilEtapa::Transacao);
    if (commit)
        txn->tra->commit(&status);
    else
        txn->tra->rollback(&status);
    // A failed commit leaves the transaction active so that the caller can roll it back.
    Check();
    // Reached only on success, so a transaction whose commit failed is still found by its id and
    // `Rollback` can end it.
    for (ConnectionImpl* c : txn->conns)
        c->txns.erase(std::remove(c->txns.begin(), c->txns.end(), txn), c->txns.end());
    // Others may still hold this `Txn` through a shared pointer; the null tells them that it has
    // ended.
    txn->tra = nullptr;
}

// Hands out a prepared statement marked busy. An idle one with exactly the same text is reused;
// otherwise a new one is prepared. If two open queries share a text, the first holds the cached
// statement and the second gets one with `cached` left unset.
std::shared_ptr<Statement> ConnectionImpl::Acquire(const std::string& sql,
                                                   const std::shared_ptr<const Parsed>& parsed) {
    RequireOpen();
    auto it = cache.find(sql);
    if (it != cache.end() && !it->second->busy) {
        it->second->busy = true;
        it->second->lastUse = ++clock;
        return it->second;
    }
    auto s = std::make_shared<Statement>(this, parsed);
    // Preparing comes before the cache is touched, so a text the engine refuses throws from here
    // and leaves no entry behind.
    s->Prepare();
    s->busy = true;
    s->lastUse = ++clock;
    // A text already cached but in use by another open query gets a statement of its own,
    // dropped when that query lets it go.
    if (it == cache.end()) {
        if (cache.size() >= kCacheLimit) Evict();
        s->cached = true;
        cache.emplace(sql, s);
    }
    return s;
}

// Drops the idle statement used longest ago. With `lastUse` 5 (busy), 7 and 9, the one at 7 goes.
// Busy statements are passed over because a query is still working with them; if there is no idle
// one, nothing is dropped.
void ConnectionImpl::Evict() {
    auto victim = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (!it->second->busy && (victim == cache.end() || it->second->lastUse < victim->second->lastUse))
            victim = it;
    if (victim != cache.end()) {
        // The flag is cleared before the erase, as the map's reference may be the last one and
        // `victim` cannot be used afterwards.
        victim->second->cached = false;
        cache.erase(victim);
    }
}

// Called before a schema change: prepared statements and an open transaction keep the engine's
// hold on the tables they use, which can make it refuse the change as "object in use". Busy
// statements are left alone.
void ConnectionImpl::DropIdleStatements() {
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second->busy) {
            ++it;
        } else {
            it->second->cached = false;
            it = cache.erase(it);
        }
    }
    // The shared read transaction goes too unless an open cursor still reads in it.
    if (readTra) {
        // Ending the transaction under an open cursor would cut off its reading, so one live
        // statement in it is enough to keep it.
        bool inUse = false;
        for (Statement* s : live)
            if (s->tra == readTra) inUse = true;
        if (!inUse) {
            readTra->commit(&status);
            if (Failed(status)) readTra->release();
            readTra = nullptr;
        }
    }
}

// `ThrowStatus` sits in an unnamed namespace and cannot be reached from other source files; this
// gives them, and the `Connection` methods below, a way to it.
[[noreturn]] void ThrowFrom(IStatus* s) { ThrowStatus(s); }

namespace {

// CREATE, ALTER, DROP, RECREATE ... after any leading blanks and comments.
bool IsSchemaChange(const std::string& sql) {
    // Blanks and comments may alternate, hence the loop. A comment that never closes leaves no
    // statement to look at and gives false.
    std::size_t i = 0;
    const std::size_t n = sql.size();
    for (;;) {
        while (i < n && static_cast<unsigned char>(sql[i]) <= ' ') ++i;
        // The search stops on the line break itself, which the blank skipping of the next round
        // then passes over.
        if (sql.compare(i, 2, "--") == 0) {
            i = sql.find('\n', i);
            if (i == std::string::npos) return false;
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) return false;
            i += 2;
        } else {
            break;
        }
    }
    // Letters are gathered up to ten, more than the longest word tested (RECREATE, eight), so a
    // longer word cut at ten cannot match by accident.
    std::string word;
    while (i < n && std::isalpha(static_cast<unsigned char>(sql[i])) && word.size() < 10)
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
    return word == "CREATE" || word == "ALTER" || word == "DROP" || word == "RECREATE" || word == "COMMENT";
}

} // namespace

} // namespace detail

// ---- errors ---------------------------------------------------------------------------------

bool DbError::HasCode(std::int64_t code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}
// These tests do not exclude one another: one failure often carries several codes, such as a
// deadlock together with an update conflict, and then more than one returns true.
bool DbError::IsDeadlock() const { return HasCode(isc_deadlock); }
bool DbError::IsUpdateConflict() const { return HasCode(isc_update_conflict); }
bool DbError::IsLockConflict() const { return HasCode(isc_lock_conflict); }

// ---- Connection -----------------------------------------------------------------------------

Connection::Connection() : impl_(std::make_shared<detail::ConnectionImpl>()) {}

// Delegating to the default constructor completes the object first, so if `Open` throws the
// destructor still runs.
Connection::Connection(const TConnectionParams& params) : Connection() { Open(params); }

// Closes explicitly instead of leaving it to the destructor of `impl_`, which is shared: another
// holder would otherwise keep the attachment open. Errors are dropped because a destructor must
// not throw.
Connection::~Connection() {
    try {
        impl_->Close();
    } catch (...) {
    }
}

void Connection::Open(const TConnectionParams& params) { impl_->Open(params); }

// Reopens with the parameters last given, including a lock timeout changed since by
// `SetLockTimeout`.
void Connection::Open() { impl_->Open(impl_->params); }

void Connection::Close() { impl_->Close(); }

bool Connection::Connected() const { return impl_->att != nullptr; }

const TConnectionParams& Connection::Params() const { return impl_->params; }

void Connection::StartTransaction(int id, std::initializer_list<Connection*> others) {
    StartTransaction(id, std::vector<Connection*>(others));
}

// Starts a write transaction under the caller's number, on this connection alone or as one
// distributed transaction over several. If the number is already running here the call does
// nothing, and `others` is not looked at.
void Connection::StartTransaction(int id, const std::vector<Connection*>& others) {
    auto& c = *impl_;
    c.RequireOpen();
    if (c.FindTxn(id)) return;
    auto txn = std::make_shared<detail::Txn>();
    txn->id = id;
    txn->conns.push_back(&c);
    for (Connection* o : others) {
        // Null entries and this connection itself are passed over. The rest must be open, which is
        // tested before anything starts, so a closed one leaves no transaction behind.
        if (!o || o->impl_.get() == &c) continue;
        o->impl_->RequireOpen();
        txn->conns.push_back(o->impl_.get());
    }
    if (txn->conns.size() == 1) {
        txn->tra = c.StartWrite();
    } else {
        IDtc* dtc = detail::fb().master->getDtc();
        IDtcStart* b = dtc->startBuilder(&c.status);
        c.Check();
        for (detail::ConnectionImpl* ci : txn->conns) {
            // Each connection brings its own options, so each keeps its own lock timeout, while
            // errors of all of them are reported in this connection's status.
            b->addWithTpb(&c.status, ci->att, static_cast<unsigned>(ci->tpbWrite.size()), ci->tpbWrite.data());
            if (detail::Failed(c.status)) {
                try {
                    detail::ThrowFrom(&c.status);
                } catch (...) {
                    b->dispose();
                    throw;
                }
            }
        }
        ITransaction* t = b->start(&c.status);
        // A successful start destroys the builder itself, so only the failed path disposes of it,
        // once the error has been turned into an exception.
        if (detail::Failed(c.status)) {
            try {
                detail::ThrowFrom(&c.status);
            } catch (...) {
                b->dispose();
                throw;
            }
        }
        txn->tra = t;
    }
    // Entered in every list only after the start succeeded. Any of the connections can then end it
    // by its number, and `EndTxn` ends it for all.
    for (detail::ConnectionImpl* ci : txn->conns) ci->txns.push_back(txn);
}

// Uses the same options as the shared read transaction but has a number, so it lasts until
// `Commit` or `Rollback` is called with it. A number already running is left as it is.
void Connection::StartReadOnlyTransaction(int id) {
    auto& c = *impl_;
    c.RequireOpen();
    if (c.FindTxn(id)) return;
    auto txn = std::make_shared<detail::Txn>();
    txn->id = id;
    txn->conns.push_back(&c);
    txn->tra = c.att->startTransaction(&c.status, static_cast<unsigned>(c.tpbRead.size()), c.tpbRead.data());
    c.Check();
    c.txns.push_back(txn);
}

// A number that is not running is ignored without error, here and in `Rollback`, so ending twice
// does no harm.
void Connection::Commit(int id) {
    if (auto t = impl_->FindTxn(id)) impl_->EndTxn(t, true);
}

void Connection::Rollback(int id) {
    if (auto t = impl_->FindTxn(id)) impl_->EndTxn(t, false);
}

// Counts numbered transactions only; the shared read transaction and those that `ExecuteDirect`
// starts for itself do not show here.
bool Connection::InTransaction() const { return !impl_->txns.empty(); }

bool Connection::InTransaction(int id) const { return impl_->FindTxn(id) != nullptr; }

// Runs a statement without parameters or a result set, and without the cache. It joins the current
// transaction if there is one; otherwise it starts its own and commits it at once.
void Connection::ExecuteDirect(const std::string& sql) {
    auto& c = *impl_;
    c.RequireOpen();
    // Has to come before the current transaction is chosen and the statement is executed, because
    // the idle statements would still hold the objects about to change.
    if (detail::IsSchemaChange(sql)) c.DropIdleStatements();
    ITransaction* tra = c.Current();
    ITransaction* own = nullptr;
    if (!tra) tra = own = c.StartWrite();
    detail::PerfilMedida medida(sql, detail::PerfilEtapa::Executa);
    c.att->execute(&c.status, tra, static_cast<unsigned>(sql.size()), sql.c_str(),
                   static_cast<unsigned>(c.params.dialect), nullptr, nullptr, nullptr, nullptr);
    if (detail::Failed(c.status)) {
        // The exception is built before `EndOwn` rolls back and reuses the status. When the
        // statement ran in the caller's transaction `own` is null, so that transaction stays open
        // for the caller to decide.
        try {
            c.Check();
        } catch (...) {
            c.EndOwn(own, false);
            throw;
        }
    }
    c.EndOwn(own, true);
}

// Attaches only to pass the new cache size, which the engine stores in the database, and detaches
// again. It needs no open `Connection`. With `pageBuffers` 0 or less nothing is changed.
void Connection::SetPageBuffers(const TConnectionParams& params, int pageBuffers) {
    std::vector<unsigned char> dpb = detail::BuildDpb(params, false, 0, true, pageBuffers);
    detail::LocalStatus ls;
    IAttachment* a = detail::fb().provider->attachDatabase(&ls.w, params.database.c_str(),
                                                           static_cast<unsigned>(dpb.size()), dpb.data());
    if (detail::Failed(ls.w)) detail::ThrowFrom(&ls.w);
    a->detach(&ls.w);
    if (detail::Failed(ls.w)) a->release();
}

// Takes effect for transactions started from now on; those already running keep the options they
// began with. It can be called while closed, but `Open` with other parameters replaces the value.
void Connection::SetLockTimeout(int seconds) {
    auto& c = *impl_;
    c.params.lockTimeout = seconds;
    c.tpbWrite = detail::BuildTpb(true, seconds);
    c.tpbRead = detail::BuildTpb(false, seconds);
}

// Creates the file and detaches at once, so the caller still has to open a connection to use it. A
// failed detach is not reported, as the database already exists by then.
void Connection::CreateDatabase(const TConnectionParams& params, int pageSize, bool forcedWrites, int pageBuffers) {
    std::vector<unsigned char> dpb = detail::BuildDpb(params, true, pageSize, forcedWrites, pageBuffers);
    detail::LocalStatus ls;
    IAttachment* a = detail::fb().provider->createDatabase(&ls.w, params.database.c_str(),
                                                           static_cast<unsigned>(dpb.size()), dpb.data());
    if (detail::Failed(ls.w)) detail::ThrowFrom(&ls.w);
    a->detach(&ls.w);
    if (detail::Failed(ls.w)) a->release();
}

// Counts busy and idle cached statements, but not the extra ones `Acquire` makes when a text is
// already in use.
int Connection::CachedStatementCount() const { return static_cast<int>(impl_->cache.size()); }

} // namespace plat::db
