// The lots text of an item (TClassGerarXmlNfe::RetornaTextoLotes) against Firebird's interface
// used directly: an order item with 100 lot write-offs, each lot in the register among 2,000 lots
// of other products; one join of the write-offs with their lots, prepared once (the item id in the
// statement), and the same text
// built from its rows.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "direto.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "curto.h"

namespace bench_lotes {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

constexpr int kLotes = 100;
// Texts built in each round, all inside one transaction.
constexpr int kLeituras = 50;
const int kRodadas = bench::Rodadas(7);

// The first loop's products are MOD(I, 50) + 2, that is 000002 to 000051, so none of its 2,000
// lots belongs to product 000001. The second loop gives that product lots A001 to A100, each with
// one write-off. Even write-offs carry a manufacture date and odd ones have null, so half the
// lines take their dates from the write-off and half from the register.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO PRODUTO (CODPROD, TIPOPROD) VALUES ('000001', 'P')");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
        "INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_FABRICACAO, DT_VALIDADE) "
        "VALUES ('01', '01', '000001', 'NF' || :I, LPAD(MOD(:I, 50) + 2, 6, '0'), 'L' || :I, '2025-01-01', "
        "'2026-01-01'); I = I + 1; END END");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kLotes) + ") DO BEGIN "
        "INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_FABRICACAO, DT_VALIDADE) "
        "VALUES ('01', '01', '000001', 'NF1', '000001', 'A' || LPAD(:I, 3, '0'), '2025-02-01', '2026-02-01'); "
        "INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, "
        "DT_FABRICACAO, DT_VALIDADE) VALUES ('01', '51', 'PED1', '000001', 'A' || LPAD(:I, 3, '0'), 1, :I * 0.5, "
        "IIF(MOD(:I, 2) = 0, '2024-05-05', NULL), '2027-05-05'); I = I + 1; END END");
}

// Day 0 stands for no date and gives an empty text.
std::string Data(double dia) { return dia == 0 ? std::string() : plat::DateToStr(plat::TDateTime(dia)); }

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    Comando* lotes{};

    // Rodada relies on this column order: the lot code is the only text, and the numbers are the
    // quantity, the two write-off dates and then the two register dates. There is no ORDER BY,
    // which does no harm to the check, because only lengths are compared.
    void PreparaTodos(ITransaction* tra) {
        lotes = &Prepara(tra, "SELECT M.CODLOTE, M.QUANTIDADE, M.DT_FABRICACAO, M.DT_VALIDADE, L.DT_FABRICACAO, "
                              "L.DT_VALIDADE FROM LOTEMOVBAIXA M JOIN PRODUTO P ON P.CODPROD = M.CODPROD "
                              "JOIN LOTES L ON L.CODPROD = M.CODPROD AND L.CODLOTE = M.CODLOTE "
                              "AND L.CODEMPRESA = M.CODEMPRESA WHERE M.CODEMPRESA = ? AND M.TIPOMOV = ? "
                              "AND M.DOCUMENTO = ? AND M.CODPROD = ? AND M.ID_ITEM = 1");
    }

    // Runs the statement kLeituras times in one transaction and adds the length of each text to
    // tamanho, which the caller must have set to zero.
    double Rodada(std::size_t& tamanho) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> linhas;
        for (int i = 0; i < kLeituras; ++i) {
            // Values go in the order of the question marks: company, movement type, document,
            // product.
            Liga(*lotes, {"01", "51", "PED1", "000001"});
            Le(tra, *lotes, linhas);
            std::string texto;
            for (const Linha& l : linhas) {
                // The write-off's dates are used only as a pair: if either is absent, both come
                // from the register. Lot A001 has no manufacture date in its write-off, so it
                // shows 2025-02-01 and 2026-02-01 although the write-off has an expiry date; A002
                // shows 2024-05-05 and 2027-05-05.
                const bool mov = l.reais[1] != 0 && l.reais[2] != 0;
                // Added before a lot only when one is already there, so the text neither begins
                // nor ends with a separator.
                if (!texto.empty()) texto += "; ";
                texto += "Lote: " + plat::Trim(l.textos[0]) + " Qtd: " +
                         TClassGerarXmlNfe::FormataDecimal(2, l.reais[0]) + " Fab: " +
                         Data(mov ? l.reais[1] : l.reais[3]) + " Val: " + Data(mov ? l.reais[2] : l.reais[4]);
            }
            tamanho += texto.size();
        }
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// One query object serves the 50 calls, and one transaction spans them, as on the direct side. The
// arguments select the same item as Direto, but here the document comes before the movement type.
// Adds to tamanho without clearing it.
double Nossa(plat::db::Connection& c, std::size_t& tamanho) {
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    plat::db::Query q(c);
    for (int i = 0; i < kLeituras; ++i)
        tamanho += TClassGerarXmlNfe::RetornaTextoLotes(q, "01", "PED1", "51", "000001", 1, false).size();
    c.Commit(1);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_lotes

int bench_main_lotes(int, char**) {
    using namespace bench_lotes;
    std::string path = (fs::temp_directory_path() / ("mvbench-lotes-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        // Opened once the rows exist. The statement is prepared in a transaction of its own,
        // committed before the rounds start, so preparing is not timed.
        Direto direto(path);
        ITransaction* tra = direto.Inicia();
        direto.PreparaTodos(tra);
        tra->commit(&direto.st);
        Check(direto.st);

        std::size_t nossa = 0, direta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Restarted each time, so the totals compared below cover one round of 50 texts.
                nossa = 0;
                return Nossa(c, nossa);
            },
            [&] {
                direta = 0;
                return direto.Rodada(direta);
            },
            "lotes");
        // Compares the total bytes of the last round on each side, not the texts themselves. A
        // different number of lots or a missing date would show up as a different length.
        if (nossa != direta) {
            std::fprintf(stderr, "bench_lotes: texts differ (%zu, %zu bytes)\n", nossa, direta);
            return 1;
        }
        // Rate from the median round: 50 reads in 0.01 s would print as 5000 items/s.
        std::printf("lotes: %.0f items/s, direct %.0f items/s (%d lots, %d reads, RetornaTextoLotes)\n",
                    kLeituras / corrida.nossa.Mediana(), kLeituras / corrida.direta.Mediana(), kLotes, kLeituras);
        bench::ImprimeTempos("lotes", corrida);
        bench::ImprimeRazao("lotes", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lotes: %s\n", e.what());
        rc = 1;
    }
    // Runs after the try block has closed both connections; a failed removal is ignored.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
