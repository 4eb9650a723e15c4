// The data layer against Firebird's interface used directly, on one embedded database in one run:
// 100,000 single-row UPDATE OR INSERT (named parameters against positional ones) and 100,000 rows
// read by field name (against reads from the message buffer).
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "curto.h"

namespace bench_db {

using namespace Firebird;
using plat::db::Connection;
using plat::db::Query;

namespace {

// Both upserts write this many rows, with ids from 1, and both reads compare their row count with
// it.
const int kRows = bench::Medida(100000, 5000);
const int kRounds = bench::Rodadas(21);

// MATCHING (ID) turns a repeated run into updates of the same rows. Columns and clause must stay
// equal to those of the positional text below, or the two sides do different work.
const char* kUpsert =
    "UPDATE OR INSERT INTO BENCH (ID, NOME, VALOR, QTD, DATA, CODIGO) "
    "VALUES (:ID, :NOME, :VALOR, :QTD, :DATA, :CODIGO) MATCHING (ID)";
// The order of the markers fixes the indexes used in Direct::Upsert: 0 is ID, 1 NOME, 2 VALOR, 3
// QTD, 4 DATA and 5 CODIGO.
const char* kUpsertPositional =
    "UPDATE OR INSERT INTO BENCH (ID, NOME, VALOR, QTD, DATA, CODIGO) "
    "VALUES (?, ?, ?, ?, ?, ?) MATCHING (ID)";
// Shared by both reads. Direct::Read takes the columns by position, so reordering them here breaks
// it, while OursRead looks them up by name.
const char* kSelect = "SELECT ID, NOME, VALOR, QTD, DATA, CODIGO FROM BENCH";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Only errors stop the run; a status holding just warnings passes. On an error the text goes to
// stderr and the process exits with 1, so code after a Check can rely on the call having worked.
void Check(CheckStatusWrapper& st) {
    if (st.getState() & IStatus::STATE_ERRORS) {
        char buf[2048];
        fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
        std::fprintf(stderr, "firebird: %s\n", buf);
        std::exit(1);
    }
}

std::string Name(int i) { return "PRODUTO NUMERO " + std::to_string(i); }

// The same rows both ways: the name, value and quantity change with the round.
double OursUpsert(Connection& c, int round) {
    // The timed part covers the transaction from start to commit, as in Direct::Upsert.
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    TDateTime when = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    for (int i = 1; i <= kRows; ++i) {
        Query q(c);  // one query per row, as the data-access classes do
        q.SetSQL(kUpsert);
        q.ParamByName("ID").AsInteger(i);
        // Row 1 in round 2 gets the name "PRODUTO NUMERO 3", the value 0.01 + 2 = 2.01 and the
        // quantity 1 + 2 = 3. The direct side uses the same formulas.
        q.ParamByName("NOME").AsString(Name(i + round));
        q.ParamByName("VALOR").AsFloat(i * 0.01 + round);
        q.ParamByName("QTD").AsInteger(i % 1000 + round);
        q.ParamByName("DATA").AsDateTime(when);
        q.ParamByName("CODIGO").AsString("UN");
        q.ExecSQL();
    }
    c.Commit(1);
    return Seconds(t0);
}

// A message buffer of the six BENCH columns, laid out by the statement's metadata.
struct Message {
    std::vector<std::uint64_t> msg;  // 8-byte aligned
    // Points into msg's own storage, so the two must stay together; a copied struct would point at
    // the other one's buffer, hence the deleted copy operations.
    unsigned char* buf;
    // Room for exactly six columns, indexed in statement order: position of the value, position of
    // its null flag, and length in bytes.
    unsigned off[6], nul[6], len[6];

    // The length is turned into 8-byte words and rounded up: 65 bytes give 65 / 8 + 1 = 9 words,
    // or 72 bytes. The metadata is only read here and not kept, so the caller still has to release
    // it.
    Message(IMessageMetadata* meta, CheckStatusWrapper& st)
        : msg(meta->getMessageLength(&st) / 8 + 1), buf(reinterpret_cast<unsigned char*>(msg.data())) {
        for (unsigned k = 0; k < 6; ++k) {
            off[k] = meta->getOffset(&st, k);
            nul[k] = meta->getNullOffset(&st, k);
            len[k] = meta->getLength(&st, k);
        }
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// A single attachment that lives through all rounds, while each round prepares its statement anew.
// The one status object is shared by every call, so it must be checked before a later call
// replaces its contents.
struct Direct {
    IMaster* m = fb_get_master_interface();
    // Built from m, so it has to stay declared after it.
    CheckStatusWrapper st{m->getStatus()};
    IAttachment* att = nullptr;

    explicit Direct(const std::string& path) {
        IXpbBuilder* dpb = m->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
        // In dialect 1 a DATE column carries a time as well, and NUMERIC(15,2) is held as a
        // double. The 8-byte copies for DATA and VALOR below depend on both.
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        // Selects the embedded engine, so the database file is opened inside this process and no
        // server takes part.
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
        att = m->getDispatcher()->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        Check(st);
        dpb->dispose();
    }
    ~Direct() {
        // Detach reports through st, so the status is disposed of last.
        att->detach(&st);
        st.dispose();
    }

    // Returns a running transaction that the caller must commit. Both modes read the last
    // committed version of a row; the writing one also states that it waits for a conflicting
    // transaction instead of failing at once.
    ITransaction* Start(bool write) {
        const unsigned char w[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
        const unsigned char r[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
        ITransaction* t = write ? att->startTransaction(&st, sizeof w, w) : att->startTransaction(&st, sizeof r, r);
        Check(st);
        return t;
    }

    double Upsert(int round) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Start(true);
        // Prepared once for all the rows of the round, inside the timed part. The 1 after the text
        // is the SQL dialect, the same as the attachment's.
        IStatement* stmt = att->prepare(&st, tra, 0, kUpsertPositional, 1, IStatement::PREPARE_PREFETCH_METADATA);
        Check(st);
        IMessageMetadata* meta = stmt->getInputMetadata(&st);
        Message message(meta, st);
        unsigned char* buf = message.buf;
        const unsigned* off = message.off;
        const unsigned* len = message.len;
        // A zero flag means not null. The loop below never touches the flags, so clearing them
        // once serves every row.
        for (unsigned k = 0; k < 6; ++k) *reinterpret_cast<short*>(buf + message.nul[k]) = 0;
        ISC_TIMESTAMP when;
        when.timestamp_date = m->getUtilInterface()->encodeDate(2024, 3, 5);
        // The last argument counts ten-thousandths of a second: 2500 is the 250 ms that OursUpsert
        // passes to EncodeDateTime.
        when.timestamp_time = m->getUtilInterface()->encodeTime(14, 3, 7, 2500);
        for (int i = 1; i <= kRows; ++i) {
            std::int32_t id = i;
            std::memcpy(buf + off[0], &id, 4);
            std::string nome = Name(i + round);
            // A VARCHAR is sent as a two-byte length followed by the characters, without a
            // terminator. The text must fit the 40 declared: "PRODUTO NUMERO 100000" takes 21.
            auto n = static_cast<std::uint16_t>(nome.size());
            std::memcpy(buf + off[1], &n, 2);
            std::memcpy(buf + off[1] + 2, nome.data(), n);
            double valor = i * 0.01 + round;
            std::memcpy(buf + off[2], &valor, 8);
            std::int32_t qtd = i % 1000 + round;
            std::memcpy(buf + off[3], &qtd, 4);
            std::memcpy(buf + off[4], &when, sizeof when);
            // A CHAR has no length in front, so the field is filled with blanks to its full size
            // first and "UN" is written over the start.
            std::memset(buf + off[5], ' ', len[5]);
            std::memcpy(buf + off[5], "UN", 2);
            stmt->execute(&st, tra, meta, buf, nullptr, nullptr);
            Check(st);
        }
        tra->commit(&st);
        Check(st);
        // The metadata is released only after the last execute, which needs it to interpret the
        // buffer.
        meta->release();
        stmt->free(&st);
        return Seconds(t0);
    }

    // Adds to the caller's checksum without clearing it, so the caller sets it to zero before each
    // pass.
    double Read(double& checksum) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Start(false);
        IStatement* stmt = att->prepare(&st, tra, 0, kSelect, 1, IStatement::PREPARE_PREFETCH_METADATA);
        Check(st);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st);
        Message message(meta, st);
        unsigned char* buf = message.buf;
        const unsigned* off = message.off;
        const unsigned* nul = message.nul;
        const unsigned* len = message.len;
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        Check(st);
        int rows = 0;
        // The loop stops both at the end of the rows and on a failed fetch. The Check after it
        // tells the two apart.
        while (rs->fetchNext(&st, buf) == IStatus::RESULT_OK) {
            std::int32_t id;
            std::memcpy(&id, buf + off[0], 4);
            std::uint16_t n;
            std::memcpy(&n, buf + off[1], 2);
            std::string nome(reinterpret_cast<char*>(buf + off[1] + 2), n);
            double valor;
            std::memcpy(&valor, buf + off[2], 8);
            std::int32_t qtd;
            std::memcpy(&qtd, buf + off[3], 4);
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, buf + off[4], sizeof ts);
            // Firebird counts days from 17 November 1858 and TDateTime from 30 December 1899,
            // 15018 days later. The time is in ten-thousandths of a second, 864,000,000 to a day.
            // For 5 March 2024 at 14:03:07.25 this gives 60374 - 15018 = 45356, plus 505,872,500 /
            // 864,000,000, about 0.5855.
            double data = (static_cast<double>(ts.timestamp_date) - 15018) + ts.timestamp_time / 864000000.0;
            std::string codigo(reinterpret_cast<char*>(buf + off[5]), len[5]);
            bool anyNull = *reinterpret_cast<short*>(buf + nul[0]) != 0;
            checksum += id + static_cast<double>(nome.size()) + valor + qtd + data + codigo.size() + anyNull;
            ++rows;
        }
        Check(st);
        rs->close(&st);
        meta->release();
        stmt->free(&st);
        tra->commit(&st);
        Check(st);
        // A wrong row count is reported but does not stop the run or change the exit code.
        if (rows != kRows) std::fprintf(stderr, "direct read %d rows\n", rows);
        return Seconds(t0);
    }
};

// Looks each field up by name for every row, and that cost is part of the measurement. The
// conversions and the sum mirror Direct::Read term by term, so a change to one checksum has to be
// made in the other.
double OursRead(Connection& c, double& checksum) {
    auto t0 = std::chrono::steady_clock::now();
    Query q(c);
    q.SetSQL(kSelect);
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        int id = q.FieldByName("ID").AsInteger();
        std::string nome = q.FieldByName("NOME").AsString();
        double valor = q.FieldByName("VALOR").AsFloat();
        int qtd = q.FieldByName("QTD").AsInteger();
        double data = q.FieldByName("DATA").AsDateTime().value;
        std::string codigo = q.FieldByName("CODIGO").AsString();
        bool anyNull = q.FieldByName("ID").IsNull();
        checksum += id + static_cast<double>(nome.size()) + valor + qtd + data + codigo.size() + anyNull;
        ++rows;
    }
    q.Close();
    if (rows != kRows) std::fprintf(stderr, "layer read %d rows\n", rows);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_db

int bench_main_db(int, char**) {
    using namespace bench_db;
    namespace fs = std::filesystem;
    std::string path = (fs::temp_directory_path() / ("mvbench-db-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    // The same kind of database for both paths; forced writes off keeps the disk out of the figures.
    Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        Connection c(params);
        c.ExecuteDirect(
            "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), "
            "QTD INTEGER, DATA DATE, CODIGO CHAR(3))");
        // Attached after the table is created, because the first Upsert prepares against it
        // straight away.
        Direct direct(path);
        // Fill the table once so that every measured round updates the same rows.
        direct.Upsert(0);

        // Each round's values differ from the last's, so that every round updates every row.
        int roundOurs = 0, roundDirect = 0;
        const bench::Corrida upsert = bench::Corre(
            kRounds, [&] { return OursUpsert(c, ++roundOurs); }, [&] { return direct.Upsert(++roundDirect); },
            "db-upsert");
        double sumOurs = 0, sumDirect = 0;
        const bench::Corrida read = bench::Corre(
            kRounds,
            [&] {
                // Cleared on each pass, so the comparison further down sees the sum of the last
                // round alone and not a total over all of them.
                sumOurs = 0;
                return OursRead(c, sumOurs);
            },
            [&] {
                sumDirect = 0;
                return direct.Read(sumDirect);
            },
            "db-read");
        // The tolerance is relative, one part in a million, to allow for rounding over many
        // additions of doubles. A difference is printed and the benchmark still ends normally.
        if (std::abs(sumOurs - sumDirect) > 1e-6 * std::abs(sumDirect))
            std::printf("  checksums differ: %.6f against %.6f\n", sumOurs, sumDirect);
        // Rows divided by the median time in seconds: 5000 rows in 0.25 s would print as 20000
        // rows/s.
        std::printf("db upsert: layer %.0f rows/s, direct %.0f rows/s (%d rows)\n", kRows / upsert.nossa.Mediana(),
                    kRows / upsert.direta.Mediana(), kRows);
        std::printf("db read: layer %.0f rows/s, direct %.0f rows/s (%d rows)\n", kRows / read.nossa.Mediana(),
                    kRows / read.direta.Mediana(), kRows);
        bench::ImprimeTempos("db-upsert", upsert);
        bench::ImprimeTempos("db-read", read);
        bench::ImprimeRazao("db-upsert", upsert, true);
        bench::ImprimeRazao("db-read", read, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_db: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
