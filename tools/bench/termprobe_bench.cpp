// The payment-term usage probe against Firebird's interface used directly, on one embedded database
// built from db/: 1,000,000 rows in VENDPDV and in ENCERRA on other terms, a term used nowhere, and
// 100 runs of the probe (every table asked for one row, in order) through TSondaPrazo against the
// same statements prepared once and run directly.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "direto.h"
#include "platform/db/db.h"
#include "backoffice/registration/prazos.h"
#include "curto.h"

namespace bench_termprobe {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

const int kLinhas = bench::Medida(1000000, 2000);
const int kExecucoes = bench::Medida(100, 10);
// Rounds handed to bench::Corre. Each one times Nossa and Direta over kExecucoes runs.
const int kRodadas = bench::Rodadas(9);

void Popula(plat::db::Connection& c) {
    c.StartTransaction(1);
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kLinhas) +
                    ") DO BEGIN INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, ID_ITEM, "
                    "CODPRAZO) VALUES ('1', '001', '0001', :I, '001', '0', :I, '0' || MOD(:I, 90)); I = I + 1; END END");
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kLinhas) +
                    ") DO BEGIN INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CODPRAZO) VALUES ('001', '0001', :I, "
                    "'0' || MOD(:I, 90)); I = I + 1; END END");
    c.Commit(1);
    // Firebird does not refresh index selectivity on insert. Without these two statements the
    // optimizer would plan the probes with figures from before the load.
    c.ExecuteDirect("SET STATISTICS INDEX IX_VENDPDV_PRAZO");
    c.ExecuteDirect("SET STATISTICS INDEX IX_ENCERRA_PRAZO");
}

// The probe object is built before the clock starts; the transaction start and commit fall inside
// the measured time.
double Nossa(plat::db::Connection& c) {
    prazos::TSondaPrazo sonda(c);
    auto t0 = std::chrono::steady_clock::now();
    int achados = 0;
    c.StartTransaction(1);
    for (int i = 0; i < kExecucoes; ++i) achados += sonda.EmUso("999");
    c.Commit(1);
    // A "?" in the output means that some run found '999'. Using the count also keeps the results
    // of the loop in use.
    if (achados) std::printf("?");
    return bench::Seconds(t0);
}

// Opens its own attachment on each call and prepares the statements before the clock starts, so
// the time covers binding, opening, fetching and closing.
double Direta(const std::string& path) {
    bench::Banco b(path);
    ITransaction* tra = b.Inicia();
    std::vector<bench::Comando*> cmds;
    std::vector<int> nParams;
    for (const prazos::TSonda& s : prazos::Sondas()) {
        if (s.quando != prazos::TSonda::Sempre) continue;
        std::string sql = prazos::TextoSonda(s);
        int n = 0;
        // Firebird's interface takes positional markers, so each 10-character ":PCODPRAZO" becomes
        // "?". The search restarts from the front and ends when no name is left; a statement
        // naming the term twice gives n = 2.
        for (size_t p; (p = sql.find(":PCODPRAZO")) != std::string::npos; ++n) sql.replace(p, 10, "?");
        // The address is kept while further statements are prepared, so the returned reference has
        // to stay valid until the end of the function.
        cmds.push_back(&b.Prepara(tra, sql.c_str()));
        nParams.push_back(n);
    }
    auto t0 = std::chrono::steady_clock::now();
    std::vector<bench::Linha> linhas;
    int achados = 0;
    for (int i = 0; i < kExecucoes; ++i)
        for (size_t k = 0; k < cmds.size(); ++k) {
            b.Liga(*cmds[k], std::vector<std::string>(static_cast<size_t>(nParams[k]), "999"));
            IResultSet* rs = cmds[k]->stmt->openCursor(&b.st, tra, cmds[k]->in, cmds[k]->inBuf.data(), cmds[k]->out, 0);
            bench::Check(b.st);
            const bool achou = rs->fetchNext(&b.st, cmds[k]->outBuf.data()) == IStatus::RESULT_OK;
            rs->close(&b.st);
            bench::Check(b.st);
            if (achou) {
                ++achados;
                // Leaves the table loop alone; the next run starts again at the first table.
                break;
            }
        }
    const double t = bench::Seconds(t0);
    tra->commit(&b.st);
    bench::Check(b.st);
    if (achados) std::printf("?");
    return t;
}

} // namespace

}  // namespace bench_termprobe

int bench_main_termprobe(int, char**) {
    using namespace bench_termprobe;
    const std::string path =
        (fs::temp_directory_path() / ("mvbench-termprobe-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // Declared outside the block so that the times outlive the connection, which closes before
        // the file is removed.
        bench::Corrida corrida;
        {
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Popula(c);
            corrida = bench::Corre(kRodadas, [&] { return Nossa(c); }, [&] { return Direta(path); }, "termprobe");
        }
        std::printf("termprobe: probe runs %d, rows %d per table\n", kExecucoes, kLinhas);
        bench::ImprimeTempos("termprobe", corrida);
        bench::ImprimeRazao("termprobe", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "termprobe: %s\n", e.what());
        rc = 1;
    }
    fs::remove(path);
    return rc;
}
