// The row set against plain structs: 100,000 rows of an embedded database query filled into a
// row set and read back through the field accessors, against the same rows read from the query
// straight into a std::vector of structs. Prints "rowset ratio X.XX" (row set time over direct).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "curto.h"

namespace bench_rowset {

using plat::db::Connection;
using plat::db::Query;

namespace {

constexpr int kRows = 100000;
const int kRounds = bench::Rodadas(7);
// Both ways run this one text, so they fetch the same columns and rows and their times and
// checksums can be compared.
const char* kSelect = "SELECT ID, NOME, VALOR, QTD, DATA, CODIGO FROM BENCH";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Owns its strings, so a row stays readable after the query has moved on to the next one.
struct RowStruct {
    int id;
    std::string nome;
    double valor;
    int qtd;
    TDateTime data;
    std::string codigo;
};

// Times everything from building the query to the last sum, growth of the vector included. The
// result is added to `check`, which the caller must zero first.
double Direct(Connection& c, double& check) {
    auto t0 = std::chrono::steady_clock::now();
    Query q(c);
    q.SetSQL(kSelect);
    q.Open();
    // The fields are looked up by name once, and the same references then read each row as `Next`
    // advances.
    auto& id = q.FieldByName("ID");
    auto& nome = q.FieldByName("NOME");
    auto& valor = q.FieldByName("VALOR");
    auto& qtd = q.FieldByName("QTD");
    auto& data = q.FieldByName("DATA");
    auto& codigo = q.FieldByName("CODIGO");
    std::vector<RowStruct> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({id.AsInteger(), nome.AsString(), valor.AsFloat(), qtd.AsInteger(), data.AsDateTime(), codigo.AsString()});
    // Reads back every member, string lengths included, so that the stored rows are really used
    // and the sum can be set against that of `Ours`.
    for (const auto& r : rows) check += r.id + r.valor + r.qtd + r.data.value + static_cast<double>(r.nome.size() + r.codigo.size());
    return Seconds(t0);
}

// Loads the whole result into the row set before reading any of it, matching the two passes of
// `Direct`, and adds the same terms per row.
double Ours(Connection& c, double& check) {
    auto t0 = std::chrono::steady_clock::now();
    Query q(c);
    q.SetSQL(kSelect);
    plat::RowSet rs;
    rs.LoadFromQuery(q);
    auto id = rs.FieldByName("ID");
    auto nome = rs.FieldByName("NOME");
    auto valor = rs.FieldByName("VALOR");
    auto qtd = rs.FieldByName("QTD");
    auto data = rs.FieldByName("DATA");
    auto codigo = rs.FieldByName("CODIGO");
    for (rs.First(); !rs.Eof(); rs.Next())
        check += id.AsInteger() + valor.AsFloat() + qtd.AsInteger() + data.AsDateTime().value +
                 static_cast<double>(nome.AsString().size() + codigo.AsString().size());
    return Seconds(t0);
}

} // namespace

}  // namespace bench_rowset

int bench_main_rowset(int, char**) {
    using namespace bench_rowset;
    namespace fs = std::filesystem;
    // The process id keeps runs going on at the same time from sharing a database file.
    std::string path = (fs::temp_directory_path() / ("mvbench-rowset-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    // The connection lives inside this block, so it is closed before the file is removed below, on
    // failure too.
    try {
        Connection c(params);
        c.ExecuteDirect(
            "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), "
            "QTD INTEGER, DATA DATE, CODIGO CHAR(3))");
        // Row 100, for example, gets VALOR 125.00, QTD 3 (100 mod 97) and a date 100 days on,
        // 2024-06-13.
        c.ExecuteDirect(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kRows) + ") DO BEGIN "
            "INSERT INTO BENCH VALUES (:I, 'PRODUTO NUMERO ' || :I, :I * 1.25, MOD(:I, 97), "
            "CAST('2024-03-05 14:03:07' AS TIMESTAMP) + MOD(:I, 365), 'UN'); I = I + 1; END END");
        double a = 0, b = 0;
        const bench::Corrida corrida = bench::Corre(
            kRounds,
            [&] {
                // Without the reset the sum would pile up over the rounds; as it is, `a` and `b`
                // each hold their last round's sum.
                a = 0;
                return Ours(c, a);
            },
            [&] {
                b = 0;
                return Direct(c, b);
            },
            "rowset");
        // The tolerance is relative: a sum of 10,000,000,000 allows a difference of 10,000. A
        // mismatch is printed but leaves the return code at 0.
        if (std::abs(a - b) > 1e-6 * std::abs(b)) std::printf("  checksums differ: %.6f against %.6f\n", a, b);
        std::printf("rowset: row set %.0f rows/s, direct %.0f rows/s (%d rows)\n", kRows / corrida.nossa.Mediana(),
                    kRows / corrida.direta.Mediana(), kRows);
        bench::ImprimeTempos("rowset", corrida);
        bench::ImprimeRazao("rowset", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rowset: %s\n", e.what());
        rc = 1;
    }
    // With an error code `remove` reports failure without throwing, so a file that cannot be
    // deleted does not change the result.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
