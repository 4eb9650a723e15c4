// The stock movements of an electronic-document sale against Firebird's interface used directly,
// on one embedded database with the full schema: a 200-line sale moved through
// TDmFireBird.GravaMovimentoEstoqueNFCe (each line checked for an earlier movement, for being a
// kit or a product subdivision, then moved through the stock procedure with its item) against
// 200 EXECUTE PROCEDURE PGRAVA_MVGERAL_COM_ID calls prepared once, one transaction per sale on
// both sides. Prints "nfce-stock ratio X.XX": our time over the direct time.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "curto.h"

namespace bench_nfce_stock {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Seconds;

// Sizes the seeded products, the lines put in ColProdutos, the direct loop and the expected count
// alike, so changing it here keeps both sides and the final check in step.
constexpr int kLinhas = 200;
// Each round uses up this many document numbers per side, and the callers in main advance their
// start number by the same amount.
constexpr int kVendas = 3;  // sales per round
const int kRodadas = bench::Rodadas(9);

// Pads with zeros on the left: Zeros(100, 6) gives "000100". The width is a minimum, so a
// seven-digit number at width 6 comes out with all seven digits.
std::string Zeros(int n, int largura) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*d", largura, n);
    return b;
}

// Answers for the fiscal printer with fixed values. Only Coo changes: Nossa sets it before each
// sale, so each one runs under its own coupon number.
class Dispositivo : public TJixImp {
public:
    std::string Coo = "000001";
    std::string getNumeroCupom() override { return Coo; }
    // The same day as the timestamp main encodes for the direct side, 2026-05-20; change both
    // together.
    std::string getDataMovimento() override { return "20/05/26"; }
    std::string getModoArredondamento() override { return "A"; }
};

class Controle : public TControlePDV {
public:
    std::string getCodEmpresa() override { return "01"; }
};

// Seeds what both sides read. The product codes come from bench::Codigo here, in the sale's lines
// and in the direct calls, so they agree. A round takes 6 units of each product (3 sales of 1
// unit, on two sides), which a stock of 1000000 outlasts by far.
void Semeia(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'S', 'N')");
    c.ExecuteDirect("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', "
                    "'Referência Fabricante')");
    c.ExecuteDirect("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
    c.ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000001')");
    c.ExecuteDirect("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
    for (int i = 1; i <= kLinhas; ++i) {
        c.ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES ('" +
                        bench::Codigo(i) + "', 'PRODUTO', 'S', 'R', 10, 'UN', 2)");
        c.ExecuteDirect("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('" + bench::Codigo(i) +
                        "', '01', '0000', 1000000)");
    }
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Has to be set before Rodada, which uses it without a null check; main points it at the
    // prepared statement.
    Comando* procedimento = nullptr;
    ISC_TIMESTAMP data{};

    // Sells kVendas documents numbered from primeiro. The commits lie inside the timed span, as
    // ConfirmaTransacao does in Nossa.
    double Rodada(int primeiro) {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kVendas; ++k) {
            // With primeiro 600000 the first sale becomes document "03600000".
            const std::string documento = "03" + Zeros(primeiro + k, 6);
            ITransaction* tra = Inicia();
            for (int i = 1; i <= kLinhas; ++i) {
                // Nine texts and the timestamp fill the statement's ten markers. The texts follow
                // the order of the markers, and quantity 1, price 10 and unit UN equal those of
                // the products in ColProdutos.
                Liga(*procedimento, {"01", bench::Codigo(i), "0000", "000001", documento, "1", "10", "UN",
                                     std::to_string(i)},
                     &data);
                // No output metadata or buffer is passed, since no result is read. The call
                // reports failure through st, hence the Check after it.
                procedimento->stmt->execute(&st, tra, procedimento->in, procedimento->inBuf.data(), nullptr, nullptr);
                Check(st);
            }
            // A successful commit also releases the transaction interface, so tra needs no release
            // of its own.
            tra->commit(&st);
            Check(st);
        }
        return Seconds(t0);
    }
};

// Sells the same ColProdutos lines kVendas times. The coupon number has to change first: the lines
// are checked for an earlier movement, and a repeated number would measure that case instead of a
// new sale.
double Nossa(TDmFireBird& dm, Dispositivo& d, int primeiro) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < kVendas; ++k) {
        d.Coo = Zeros(primeiro + k, 6);
        dm.IniciaTransacao(1);
        dm.GravaMovimentoEstoqueNFCe();
        dm.ConfirmaTransacao(1);
    }
    return Seconds(t0);
}

} // namespace

}  // namespace bench_nfce_stock

// Returns 0 when both sides ran and the movement count is right, 1 after an exception or a wrong
// count. The process id in the folder name keeps simultaneous runs apart.
int bench_main_nfce_stock(int, char**) {
    using namespace bench_nfce_stock;
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-nfce-stock-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "pdv.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // The inner block closes this connection before either side opens the database for
            // measuring.
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Semeia(c);
        }
        // The temporary stream is flushed and closed at the end of this statement, so the settings
        // are on disk before TDmFireBird is built.
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=3\n[CONEXAO]\nCAMINHO=" << path
                                                << "\nESPERABLOQUEIO=0\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // Registered before the data module, whose constructor argument dereferences ParamsEcf().
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        DefineControlePDV(std::make_unique<Controle>());
        auto dispositivo = std::make_unique<Dispositivo>();
        // Taken before the move: ownership passes to DefineImpressoraFiscal, and d stays valid
        // until that is called with nullptr below.
        Dispositivo& d = *dispositivo;
        DefineImpressoraFiscal(std::move(dispositivo));
        auto dm = std::make_unique<TDmFireBird>(*ParamsEcf());
        TEncerramento encerramento;
        encerramento.TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento.TipoOperacao->AtualEst = true;
        // The device gets a plain pointer to a local object, which is why it is set back to null
        // before the block ends.
        d.Encerramento = &encerramento;
        for (int i = 1; i <= kLinhas; ++i) {
            auto p = std::make_unique<classProduto::TProduto>();
            p->CodProd = bench::Codigo(i);
            p->Descricao = "PRODUTO " + p->CodProd;
            p->Quantidade = 1;
            p->PrecoUnit = 10;
            p->UnidadeSaida = "UN";
            p->TipoProd = "R";
            ColProdutos().Add(std::move(p));
        }

        Direto direto(path);
        direto.data.timestamp_date = direto.m->getUtilInterface()->encodeDate(2026, 5, 20);
        direto.data.timestamp_time = 0;
        // Preparing needs a transaction, but the statement belongs to the attachment and outlives
        // this commit, so the rounds run it in transactions of their own.
        ITransaction* tra = direto.Inicia();
        // The constant values as literals: what a program calling the procedure directly writes.
        direto.procedimento = &direto.Prepara(
            tra, "EXECUTE PROCEDURE PGRAVA_MVGERAL_COM_ID (?, ?, ?, ?, 'C', ?, '56', ?, ?, 0, ?, 0, '', ?, 'S', 'S', "
                 "'I', ?)");
        tra->commit(&direto.st);
        Check(direto.st);

        // Each round its own sales on each side; the rounds that warm up fill both statement caches.
        int nossa = 100, dela = 600000;
        // The start numbers move on after each round (100, 103, 106 and 600000, 600003, 600006),
        // so no sale repeats a document of its own side.
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                const double s = Nossa(*dm, d, nossa);
                nossa += kVendas;
                return s;
            },
            [&] {
                const double s = direto.Rodada(dela);
                dela += kVendas;
                return s;
            },
            "nfce-stock");
        std::printf("nfce-stock: %.1f sales/s, direct %.1f sales/s (%d lines per sale)\n",
                    kVendas / corrida.nossa.Mediana(), kVendas / corrida.direta.Mediana(), kLinhas);
        bench::ImprimeTempos("nfce-stock", corrida);
        bench::ImprimeRazao("nfce-stock", corrida);
        d.Encerramento = nullptr;
        ColProdutos().Clear();
        dm.reset();
        {
            // Both sides must have moved every line of every sale, or the figures compare nothing.
            plat::db::Connection c(params);
            plat::db::Query q(c);
            q.SetSQL("SELECT COUNT(*) AS N FROM MVGERAL WHERE TIPOMOV = '56'");
            q.Open();
            // Warm-up rounds write movements too and have to be counted. With 9 measured rounds
            // and 1 warm-up, for example, 2 * 10 * 3 * 200 gives 12000.
            const int esperado = 2 * (kRodadas + corrida.aquecidas) * kVendas * kLinhas;
            if (q.FieldByName("N").AsInteger() != esperado) {
                std::fprintf(stderr, "bench_nfce-stock: %d stock movements, expected %d\n",
                             q.FieldByName("N").AsInteger(), esperado);
                rc = 1;
            }
        }
        DefineImpressoraFiscal(nullptr);
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nfce-stock: %s\n", e.what());
        rc = 1;
    }
    // With an error_code, a folder that cannot be removed neither throws nor changes the result.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}
