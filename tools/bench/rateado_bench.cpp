// The share of an amount for each item of an invoice (TClassGerarXmlNfe::RetornaValorRateado)
// against Firebird's interface used directly: for each of the 500 items of one invoice, two
// statements prepared once (the invoice's sum, the item's row) and the division in the program.
#include <firebird/Interface.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "direto.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/db/db.h"
#include "curto.h"

namespace bench_rateado {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Codigo;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

const int kItens = bench::Medida(500, 100);
const int kRodadas = bench::Rodadas(9);

// Products whose number is a multiple of 10 get TIPOPROD 'S', which both statements of Direto
// exclude. Invoice 000000050 holds I * 1.5 per item; 000000051 repeats the products with the value
// 2, so a search that lost its invoice filter would change the result. With 500 items the eligible
// sum is 1.5 * (125250 - 12750) = 168750.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C VARCHAR(6); BEGIN WHILE (I <= " + std::to_string(kItens) +
        ") DO BEGIN C = LPAD(I, 6, '0'); "
        "INSERT INTO PRODUTO (CODPROD, TIPOPROD) VALUES (:C, IIF(MOD(:I, 10) = 0, 'S', 'P')); "
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, ID_ITEM, TOTALRATEADO, ALIQICM) "
        "VALUES ('01', '000000050', '01', :C, '0000', :I, :I * 1.5, 18); "
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, ID_ITEM, TOTALRATEADO, ALIQICM) "
        "VALUES ('01', '000000051', '01', :C, '0000', :I, 2, 18); "
        "I = I + 1; END END");
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Set by PreparaTodos, which has to run before Rodada dereferences them.
    Comando *soma{}, *item{};

    void PreparaTodos(ITransaction* tra) {
        soma = &Prepara(tra, "SELECT SUM(I.TOTALRATEADO) FROM NFSAIDI I JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
                             "WHERE I.CODEMPRESA = ? AND I.NUMNF = ? AND I.SERIE = ? AND P.TIPOPROD <> 'S'");
        // Carries the same TIPOPROD filter as the sum. An excluded item therefore returns no row,
        // and its value is not in the divisor either, so the shares of the remaining items add up
        // to the whole amount.
        item = &Prepara(tra, "SELECT I.TOTALRATEADO FROM NFSAIDI I JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
                             "WHERE I.CODEMPRESA = ? AND I.NUMNF = ? AND I.SERIE = ? AND I.CODPROD = ? "
                             "AND I.CODGRADE = ? AND P.TIPOPROD <> 'S'");
    }

    // Reads the invoice's sum again for each item, although it does not change, because Nossa also
    // asks for one item's share per call and passes no sum. Reading it once would make the two
    // ways do different work.
    double Rodada(double& total) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> somas, itens;
        for (int i = 1; i <= kItens; ++i) {
            Liga(*soma, {"01", "000000050", "01"});
            Le(tra, *soma, somas);
            Liga(*item, {"01", "000000050", "01", Codigo(i), "0000"});
            Le(tra, *item, itens);
            // Items 10, 20, 30 and so on find no row here and add nothing. The test for zero
            // protects the division below.
            if (itens.empty() || somas.empty() || somas[0].reais[0] == 0) continue;
            // Item 1 of 500 gets 100 * 1.5 / 168750, about 0.00089. Over the 450 eligible items
            // the total comes to 100, apart from floating-point error.
            total += 100.0 * itens[0].reais[0] / somas[0].reais[0];
        }
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// One transaction covers the whole loop, as in Rodada. The amount 100.0 passed below must stay
// equal to the factor used there, or the comparison of the sums in the main function fails.
double Nossa(plat::db::Connection& c, double& total) {
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    for (int i = 1; i <= kItens; ++i)
        total += TClassGerarXmlNfe::RetornaValorRateado(c, "01", "000000050", "01", Codigo(i), "0000", 100.0, false);
    c.Commit(1);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_rateado

int bench_main_rateado(int, char**) {
    using namespace bench_rateado;
    std::string path = (fs::temp_directory_path() / ("mvbench-rateado-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        Direto direto(path);
        // The statements are prepared in their own transaction before the timing starts; they
        // remain usable after this commit.
        ITransaction* tra = direto.Inicia();
        direto.PreparaTodos(tra);
        tra->commit(&direto.st);
        Check(direto.st);

        double somaNossa = 0, somaDireta = 0;
        // Each call clears its sum first, so after the rounds both variables hold the total of a
        // single pass and can be compared.
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                somaNossa = 0;
                return Nossa(c, somaNossa);
            },
            [&] {
                somaDireta = 0;
                return direto.Rodada(somaDireta);
            },
            "rateado");
        // Checks that the two ways computed the same shares before speeds are printed. The
        // tolerance absorbs floating-point error from adding hundreds of quotients; a larger gap
        // ends with status 1.
        if (std::abs(somaNossa - somaDireta) > 1e-6) {
            std::fprintf(stderr, "bench_rateado: sums differ (%.6f, %.6f)\n", somaNossa, somaDireta);
            return 1;
        }
        std::printf("rateado: %.0f items/s, direct %.0f items/s (%d items, RetornaValorRateado)\n",
                    kItens / corrida.nossa.Mediana(), kItens / corrida.direta.Mediana(), kItens);
        bench::ImprimeTempos("rateado", corrida);
        bench::ImprimeRazao("rateado", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rateado: %s\n", e.what());
        rc = 1;
    }
    // Runs after the connections of the try block are gone. The error code keeps a failed removal
    // from throwing.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
