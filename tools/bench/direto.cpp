/*
 * Builds the benchmark database's schema and runs SQL through Firebird's own interface, with as
 * little as possible in between. CriaEsquema comes first, since its quick way, copying a template,
 * needs the file to have no other attachment. A Banco then attaches to the same file and owns the
 * statements it prepares. Liga writes the parameters into a command's input buffer, from which the
 * caller executes it or Le opens a cursor, with Decodifica turning each fetched message into a
 * Linha. All calls of a Banco share one status, and Check ends the process on an error.
 */
#include "direto.h"

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../dbtool/script.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

using namespace Firebird;
namespace fs = std::filesystem;

namespace bench {

namespace {

// Binary mode keeps the bytes as they are in the file. One that cannot be opened yields an empty
// string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Codigo(int i) {
    // Pads to six digits: 42 becomes "000042". The number must lie between 0 and 999999, because
    // the count of zeros is unsigned and cannot go below none.
    std::string s = std::to_string(i);
    return std::string(6 - s.size(), '0') + s;
}

void Check(CheckStatusWrapper& st) {
    if (st.getState() & IStatus::STATE_ERRORS) {
        char buf[2048];
        fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
        std::fprintf(stderr, "firebird: %s\n", buf);
        // Leaves through exit, so the destructors of the callers' locals do not run.
        std::exit(1);
    }
}

namespace {

// The first column of the first row, as a number.
int Conta(plat::db::Connection& c, const char* sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

// The build's template (db/CMakeLists.txt) holds the schema of db/ as the database tool applies it,
// made again whenever a schema file changes: copied over a new, empty database that only this
// attachment has open, it spares the benchmark the hundred-odd schema files (seconds of every run,
// and CI runs each benchmark once). False when there is none, it is older than a schema file, or
// the database is not new and only ours.
bool CopiaModelo(plat::db::Connection& c, const std::vector<fs::path>& esquemas) {
    const fs::path modelo = fs::path(MV_BINARY_DIR) / "db" / "template.fdb";
    std::error_code ec;
    const auto feito = fs::last_write_time(modelo, ec);
    // A template that does not exist ends here, and the caller falls back to running the scripts.
    if (ec) return false;
    // On a failure last_write_time returns the earliest possible time, which passes the
    // comparison, so ec is tested after it. An equal time counts as up to date.
    for (const auto& f : esquemas)
        if (fs::last_write_time(f, ec) > feito || ec) return false;
    const std::string banco = c.Params().database;
    if (banco.empty() || !fs::exists(banco) || c.InTransaction()) return false;
    // No user tables means there is nothing to lose by overwriting. The attachment count includes
    // this connection itself, so 1 means nobody else has the file open.
    if (Conta(c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0") != 0 ||
        Conta(c, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0") != 1)
        return false;
    // The file is replaced only while the connection is closed. The same object is then opened
    // again, so the caller's reference stays usable.
    c.Close();
    fs::copy_file(modelo, banco, fs::copy_options::overwrite_existing);
    c.Open();
    return true;
}

} // namespace

void CriaEsquema(plat::db::Connection& c) {
    std::vector<fs::path> base, added;
    for (const auto& e : fs::directory_iterator(fs::path(MV_SOURCE_DIR) / "db")) {
        std::string name = e.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".sql") != 0) continue;
        // The longer ending is tested apart because ".added.sql" also ends in ".sql". Those files
        // go into their own list so that they run after the base ones.
        bool isAdded = name.size() > 10 && name.compare(name.size() - 10, 10, ".added.sql") == 0;
        (isAdded ? added : base).push_back(e.path());
    }
    // A directory is listed in no fixed order, so the file names decide the order of execution
    // within each group.
    std::sort(base.begin(), base.end());
    std::sort(added.begin(), added.end());
    base.insert(base.end(), added.begin(), added.end());
    if (CopiaModelo(c, base)) return;
    // Converted to Windows-1252 before splitting, then run one statement at a time. Commands meant
    // for a client program are skipped, as the server would not accept them.
    for (const auto& file : base)
        for (const auto& st : mvdb::SplitScript(plat::Utf8ToCp1252(ReadAll(file))))
            if (!mvdb::IsClientCommand(st.text)) c.ExecuteDirect(st.text);
}

Banco::Banco(const std::string& path) {
    IXpbBuilder* dpb = m->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    att = m->getDispatcher()->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    Check(st);
    dpb->dispose();
}

Banco::~Banco() {
    // Statements and their metadata belong to the attachment, so they go before the detach.
    for (const auto& c : comandos_) {
        c->in->release();
        c->out->release();
        c->stmt->free(&st);
    }
    att->detach(&st);
    st.dispose();
}

// The caller must commit the result, and a successful commit also releases the object, so the
// pointer is not to be used afterwards.
ITransaction* Banco::Inicia() {
    const unsigned char w[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    ITransaction* t = att->startTransaction(&st, sizeof w, w);
    Check(st);
    return t;
}

Comando& Banco::Prepara(ITransaction* tra, const char* sql) {
    auto novo = std::make_unique<Comando>();
    Comando& c = *novo;
    c.stmt = att->prepare(&st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    Check(st);
    // The command lives on the heap under comandos_, so the returned reference stays valid when
    // the vector grows, until the Banco is destroyed.
    comandos_.push_back(std::move(novo));
    c.in = c.stmt->getInputMetadata(&st);
    c.out = c.stmt->getOutputMetadata(&st);
    c.inBuf.assign(c.in->getMessageLength(&st) / 8 + 1, 0);
    c.outBuf.assign(c.out->getMessageLength(&st) / 8 + 1, 0);
    c.nOut = c.out->getCount(&st);
    for (unsigned k = 0; k < c.nOut; ++k) {
        c.off.push_back(c.out->getOffset(&st, k));
        c.nul.push_back(c.out->getNullOffset(&st, k));
        // The lowest bit of a Firebird type code only says that the column may be null. Clearing
        // it lets one case serve both forms.
        c.tipo.push_back(c.out->getType(&st, k) & ~1u);
        c.len.push_back(c.out->getLength(&st, k));
    }
    Check(st);
    return c;
}

// Walks the parameters in order. Each timestamp takes data and the others take the next text, so
// textos needs one entry per parameter that is not a timestamp: with (text, date, number),
// textos[1] is the number.
void Banco::Liga(Comando& c, const std::vector<std::string>& textos, const ISC_TIMESTAMP* data) {
    auto* buf = reinterpret_cast<unsigned char*>(c.inBuf.data());
    unsigned n = c.in->getCount(&st);
    std::size_t t = 0;
    for (unsigned k = 0; k < n; ++k) {
        unsigned off = c.in->getOffset(&st, k);
        *reinterpret_cast<short*>(buf + c.in->getNullOffset(&st, k)) = 0;
        unsigned tipo = c.in->getType(&st, k) & ~1u;
        if (tipo == SQL_TIMESTAMP) {
            std::memcpy(buf + off, data, sizeof *data);
        } else if (tipo == SQL_DOUBLE) {
            const double v = std::stod(textos[t++]);
            std::memcpy(buf + off, &v, sizeof v);
        } else if (tipo == SQL_LONG) {
            const std::int32_t v = std::stoi(textos[t++]);
            std::memcpy(buf + off, &v, sizeof v);
        } else {
            // Stored as a two-byte length and the characters, so the text must fit the parameter's
            // declared size.
            const std::string& s = textos[t++];
            auto len = static_cast<std::uint16_t>(s.size());
            std::memcpy(buf + off, &len, 2);
            std::memcpy(buf + off + 2, s.data(), s.size());
        }
    }
}

// Sorts the columns into three lists by type, each in select order: an integer, a text and an
// integer become inteiros[0], textos[0] and inteiros[1]. A null still adds an empty or zero entry,
// so the positions hold for every row.
void Banco::Decodifica(const Comando& c, Linha& l) {
    const auto* buf = reinterpret_cast<const unsigned char*>(c.outBuf.data());
    l.Limpa();
    for (unsigned k = 0; k < c.nOut; ++k) {
        const unsigned char* d = buf + c.off[k];
        bool nulo = *reinterpret_cast<const short*>(buf + c.nul[k]) != 0;
        switch (c.tipo[k]) {
        case SQL_VARYING: {
            std::uint16_t n;
            std::memcpy(&n, d, 2);
            l.textos.emplace_back(nulo ? std::string() : std::string(reinterpret_cast<const char*>(d + 2), n));
            break;
        }
        case SQL_TEXT:
            // A fixed-length column comes back at its full length, trailing blanks included.
            l.textos.emplace_back(nulo ? std::string() : std::string(reinterpret_cast<const char*>(d), c.len[k]));
            break;
        case SQL_LONG: {
            std::int32_t v = 0;
            if (!nulo) std::memcpy(&v, d, 4);
            l.inteiros.push_back(v);
            break;
        }
        case SQL_SHORT: {
            std::int16_t v = 0;
            if (!nulo) std::memcpy(&v, d, 2);
            l.inteiros.push_back(v);
            break;
        }
        case SQL_DOUBLE: {
            double v = 0;
            if (!nulo) std::memcpy(&v, d, 8);
            l.reais.push_back(v);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts{};
            if (!nulo) std::memcpy(&ts, d, sizeof ts);
            l.reais.push_back(nulo ? 0 : (static_cast<double>(ts.timestamp_date) - 15018) +
                                              ts.timestamp_time / 864000000.0);
            break;
        }
        default:  // blobs (left null in the data), nulls of no type
            l.textos.emplace_back();
            break;
        }
    }
}

// Liga must have filled the input buffer first if the query has parameters. Earlier contents of
// linhas are dropped, and an empty result leaves it empty.
void Banco::Le(ITransaction* tra, Comando& c, std::vector<Linha>& linhas) {
    linhas.clear();
    IResultSet* rs = c.stmt->openCursor(&st, tra, c.in, c.inBuf.data(), c.out, 0);
    Check(st);
    while (rs->fetchNext(&st, c.outBuf.data()) == IStatus::RESULT_OK) {
        linhas.emplace_back();
        Decodifica(c, linhas.back());
    }
    // A failed fetch also ends the loop, and only this check separates it from the normal end of
    // the rows.
    Check(st);
    rs->close(&st);
    Check(st);
}

} // namespace bench
