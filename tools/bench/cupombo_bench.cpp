// The coupon apportionment against Firebird's interface used directly, on one embedded database
// with the full schema: a coupon of 200 sale lines in two tax groups with a discount.
// TCupomBO.GravaRateioCupom of that coupon (the closing record and its lines built from the
// device's closing and the product list, the apportionment, and each line's share and ICMS value
// updated) against the same 200 two-column updates by one prepared positional statement in one
// transaction. Prints "cupombo ratio X.XX": the direct time over ours (1.00 as fast as direct).
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "sale/cupombo.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "curto.h"

namespace bench_cupombo {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::CriaEsquema;
using bench::Seconds;

constexpr int kLinhas = 200;
// Each of them is the same coupon written again, in a transaction of its own on the direct side.
constexpr int kCupons = 20;  // coupons apportioned per round
const int kRodadas = bench::Rodadas(9);

// The printer as the apportionment sees it: fixed answers, with the closing attached later through
// Encerramento. Its coupon number must be the one in the rows of Preenche.
class Dispositivo : public TJixImp {
public:
    std::string getNumeroCupom() override { return "000123"; }
    std::string getNumeroCaixa() override { return "01"; }
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return "BENCH"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

class Controle : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return false; }
    std::string getCodEmpresa() override { return "01"; }
};

// The item number as stored, padded to three digits: 7 gives "007".
std::string Item(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", i);
    return b;
}

void Preenche(plat::db::Connection& c, TColProdutos& produtos) {
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kLinhas) +
        ") DO BEGIN INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, ID_ITEM, CODALIQICMS, "
        "TOTALITEMIMPRESSORA, CANCELADO, QUANTIDADE, VLRUNIT) VALUES (LPAD(:I, 6, '0'), '01', '0001', '000123', "
        "LPAD(:I, 3, '0'), '0000', :I, IIF(MOD(:I, 2) = 0, 'T01', 'T02'), 10 + MOD(:I, 7), 'N', 1, 10); "
        "I = I + 1; END END");
    for (int i = 1; i <= kLinhas; ++i) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = bench::Codigo(i);
        p->CodAliquota = i % 2 == 0 ? "T01" : "T02";
        p->TotalItemImpressora = 10 + i % 7;
        // The same value that Direto binds as "1.8".
        p->ValorIcms = 1.8;
        produtos.Add(std::move(p));
    }
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Belongs to the base, which prepared it; it must be set, and rateados filled, before the
    // first Rodada.
    Comando* atualiza = nullptr;

    // The shares ours wrote, read back once, so that both sides write the same values.
    std::vector<std::string> rateados;

    double Rodada() {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kCupons; ++k) {
            ITransaction* tra = Inicia();
            for (int i = 1; i <= kLinhas; ++i) {
                // Values in the order of the marks in the UPDATE: the two new values, then the
                // key. rateados counts from 0 and the lines from 1, hence i - 1.
                Liga(*atualiza, {rateados[static_cast<std::size_t>(i - 1)], "1.8", "0001", "000123", Item(i),
                                 bench::Codigo(i),
                                 "0000", "01", std::to_string(i)});
                atualiza->stmt->execute(&st, tra, atualiza->in, atualiza->inBuf.data(), nullptr, nullptr);
                Check(st);
                // The key names one line, so any other count means the values no longer fit the
                // filled rows.
                if (atualiza->stmt->getAffectedRecords(&st) != 1) throw std::runtime_error("direct update missed a line");
            }
            tra->commit(&st);
            Check(st);
        }
        return Seconds(t0);
    }
};

double Nossa(plat::db::Connection& c, Dispositivo& d, TColProdutos& produtos, const TParamsEcf& p, Controle& ctl) {
    auto t0 = std::chrono::steady_clock::now();
    // Repeats the call on the same coupon, so every pass works on the same 200 lines.
    for (int k = 0; k < kCupons; ++k) TCupomBO::getInstancia().GravaRateioCupom(d, produtos, p, ctl, &c);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_cupombo

int bench_main_cupombo(int, char**) {
    using namespace bench_cupombo;
    std::string path = (fs::temp_directory_path() / ("mvbench-cupombo-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        TColProdutos produtos;
        {
            // A connection only for the filling, closed before the measured one opens.
            plat::db::Connection c(params);
            CriaEsquema(c);
            Preenche(c, produtos);
        }
        plat::db::Connection c(params);
        // The global keeps the address of this local connection, so it is set to null before the
        // block ends.
        TConexao::getInstancia().setConexao(&c);
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        TParamsEcf& parametros = *ParamsEcf();
        parametros.Pdv = "01";
        parametros.TruncaArred = "A";
        auto dispositivo = std::make_unique<Dispositivo>();
        // Moving the unique_ptr does not move the object, so this reference stays good until the
        // printer is released below.
        Dispositivo& d = *dispositivo;
        DefineImpressoraFiscal(std::move(dispositivo));
        TEncerramento encerramento;
        encerramento.VlrDinheiro = 2000;
        encerramento.IndicadorDescAcresc = "D";
        encerramento.VlrDescAcresc = 137.45;
        // The printer only points to the local closing record, and the pointer is cleared before
        // the printer is released.
        d.Encerramento = &encerramento;
        Controle controle;

        double soma = 0;
        // Must come before the read below: it fills TOTALRATEADO, and its time is dropped.
        Nossa(c, d, produtos, parametros, controle);  // the shares both sides write
        Direto direto(path);
        {
            plat::db::Query q(c);
            // Ordered by ID_ITEM, row n is sale line n, which is how Rodada finds each share.
            q.SetSQL("SELECT TOTALRATEADO FROM VENDPDV ORDER BY ID_ITEM");
            q.Open();
            for (; !q.Eof(); q.Next()) {
                char b[32];
                // The share is held as text with two decimals, ready to be bound in every round
                // without being formatted again.
                std::snprintf(b, sizeof b, "%.2f", q.FieldByName("TOTALRATEADO").AsFloat());
                direto.rateados.push_back(b);
                soma += q.FieldByName("TOTALRATEADO").AsFloat();
            }
            q.Close();
        }
        if (static_cast<int>(direto.rateados.size()) != kLinhas) throw std::runtime_error("lines missing");
        // Preparing needs a transaction, but the statement outlives it and is executed later in
        // those of Rodada.
        ITransaction* tra = direto.Inicia();
        direto.atualiza = &direto.Prepara(
            tra, "UPDATE VENDPDV SET TOTALRATEADO = ?, VALORICMS = ? WHERE PDV = ? AND CUPOM = ? AND ITEM = ? "
                 "AND CODPROD = ? AND CODGRADE = ? AND CODEMPRESA = ? AND ID_ITEM = ?");
        tra->commit(&direto.st);
        Check(direto.st);

        const bench::Corrida corrida = bench::Corre(
            kRodadas, [&] { return Nossa(c, d, produtos, parametros, controle); }, [&] { return direto.Rodada(); },
            "cupombo");
        // Coupons per round over the median seconds: a median of 0.5 s gives 20 / 0.5 = 40.0
        // coupons/s.
        std::printf("cupombo: %.1f coupons/s, direct %.1f coupons/s (%d lines, total shares %.2f)\n",
                    kCupons / corrida.nossa.Mediana(), kCupons / corrida.direta.Mediana(), kLinhas, soma);
        bench::ImprimeTempos("cupombo", corrida);
        bench::ImprimeRazao("cupombo", corrida, true);
        d.Encerramento = nullptr;
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
        TConexao::getInstancia().setConexao(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_cupombo: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
