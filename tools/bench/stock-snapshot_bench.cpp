// The first stock snapshot at the last reduction Z against Firebird's interface used directly, on
// one embedded database with the full schema: 20,000 products with two grades each and their
// stock. TDmFireBird::GravaEstoqueUltimaReducaoZ (product list, stock, digest, stock row and its
// mirror per grade, control row and its mirror, one transaction) against the same product rows
// read by one prepared statement and the same stock rows and mirrors written by two prepared
// inserts with the digest computed in memory, in one transaction. Prints "stock-snapshot ratio
// X.XX": our time over the direct time (1.00 as fast as direct).
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"
#include "curto.h"

namespace bench_stock_snapshot {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Seconds;

const int kProdutos = bench::Medida(20000, 1000);
const int kRodadas = bench::Rodadas(15);

class Dispositivo : public TJixImp {
public:
    std::string getNumeroCupom() override { return "000123"; }
    std::string getNumeroCaixa() override { return "0001"; }
    std::string getNumeroSerie() override { return "BENCH"; }
    std::string getDataMovimento() override { return "20/05/26"; }
    TDateTime getDataUltimoDocumento() override { return plat::EncodeDate(2026, 5, 20); }
    std::string getHoraUltimoDocumento() override { return "18:00:00"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

class Controle : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return false; }
    std::string getCodEmpresa() override { return "01"; }
};

void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'LOJA', '11222333000181')");
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'N', 'N')");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE P VARCHAR(6); BEGIN WHILE (I <= " +
        std::to_string(kProdutos) +
        ") DO BEGIN P = LPAD(:I, 6, '0'); "
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODCEST) VALUES (:P, 'PRODUTO ' || :P, "
        "'REFERENCIA-' || :P, 'UN', '0100100'); "
        "INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES (:P, '0001', 'S'); "
        "INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES (:P, '0002', 'S'); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES (:P, '01', '0001', :I / 7.0); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES (:P, '01', '0002', :I / 3.0); "
        "I = I + 1; END END");
}

// The tables emptied, and the deleted rows' old versions collected by a read of each table at once:
// left to the engine's garbage collector, they would be collected in the middle of the next timed
// round, of whichever way came next, and that round would measure the collector.
void Limpa(plat::db::Connection& c) {
    for (const char* t : {"ESTOQUEULTIMAREDZ", "ESPELHOESTOQUEULTIMAREDZ", "ESTOQUEULTIMAREDZ_C",
                          "ESPELHOESTOQUEULTIMAREDZ_C"}) {
        c.ExecuteDirect(std::string("DELETE FROM ") + t);
        c.StartTransaction(1);
        plat::db::Query q(c);
        q.SetSQL(std::string("SELECT COUNT(*) FROM ") + t);
        q.Open();
        q.Close();
        c.Commit(1);
    }
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;

    double Rodada(int& linhas) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        // The rows the snapshot needs, as the data module asks for them: the classification's NCM
        // for the digest and whether the product is a kit or a subdivision base, whose stock is
        // computed apart (none is, here).
        Comando& le = Prepara(
            tra, "SELECT P.CODPROD, P.DESCRICAO, P.REFERENCIA, P.UNIDADESAIDA, P.CODCEST, C.CODIGONCM, "
                 "COALESCE(G.CODGRADE, '0000'), (SELECT ROUND(SUM(CP.ESTOQUE), 5) FROM COMPPROD CP "
                 "WHERE CP.CODEMPRESA = '01' AND CP.CODPROD = P.CODPROD AND CP.CODGRADE = COALESCE(G.CODGRADE, '0000')), "
                 "(CASE WHEN EXISTS(SELECT 1 FROM KITPADRAO K WHERE K.CODKIT = P.CODPROD) "
                 "OR EXISTS(SELECT 1 FROM KITCAB KC WHERE KC.CODPROD = P.CODPROD) "
                 "OR EXISTS(SELECT 1 FROM ITEMBAIXAR IB WHERE IB.CODPRODBASE = P.CODPROD) THEN 'S' ELSE 'N' END) "
                 "FROM PRODUTO P LEFT JOIN CLASFISC C ON (C.CODCLASFIS = P.CODCLASFIS) "
                 "LEFT JOIN PRODGRADE G ON (G.CODPROD = P.CODPROD AND COALESCE(NULLIF(G.ATIVA, ''), 'S') = 'S') "
                 "ORDER BY P.CODPROD, 7");
        Comando& estoque = Prepara(tra, "INSERT INTO ESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, ESTOQUE, CODGRADE, "
                                        "CNPJEMITENTE, DESCRICAO, UNIDADE, CODPRODCOMPLETO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        Comando& espelho = Prepara(tra, "INSERT INTO ESPELHOESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, CODGRADE, MD5) "
                                        "VALUES (?, ?, ?, ?)");
        std::vector<bench::Linha> produtos;
        Le(tra, le, produtos);
        TFuncoesMirvano f;
        for (const bench::Linha& l : produtos) {
            const double quantidade = f.Trunca(3, l.reais.empty() ? 0 : l.reais[0]);
            if (l.textos[7] == "S") throw std::runtime_error("a kit among the products");
            const std::string md5 = f.GeraEspelhoEstoque("11222333000181", l.textos[0], l.textos[2], l.textos[4],
                                                         l.textos[5], l.textos[1], quantidade, l.textos[3]);
            char q[32];
            std::snprintf(q, sizeof q, "%.3f", quantidade);
            Liga(estoque, {l.textos[0], "01", q, l.textos[6], "11222333000181", l.textos[1], l.textos[3],
                           l.textos[2].substr(0, 13)});
            estoque.stmt->execute(&st, tra, estoque.in, estoque.inBuf.data(), nullptr, nullptr);
            Check(st);
            Liga(espelho, {l.textos[0], "01", l.textos[6], md5});
            espelho.stmt->execute(&st, tra, espelho.in, espelho.inBuf.data(), nullptr, nullptr);
            Check(st);
        }
        tra->commit(&st);
        Check(st);
        linhas = static_cast<int>(produtos.size());
        return Seconds(t0);
    }
};

double Nossa(TDmFireBird& dm, Controle& controle) {
    controle.estoqueUltimaReducaoGravado = false;
    auto t0 = std::chrono::steady_clock::now();
    if (!dm.GravaEstoqueUltimaReducaoZ() || !controle.estoqueUltimaReducaoGravado)
        throw std::runtime_error("snapshot failed");
    return Seconds(t0);
}

} // namespace

}  // namespace bench_stock_snapshot

int bench_main_stock_snapshot(int, char**) {
    using namespace bench_stock_snapshot;
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-stock-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "base.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Preenche(c);
        }
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=1\n[CONEXAO]\nCAMINHO=" << path
                                                << "\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        TParamsEcf& parametros = CriaParamsEcf();
        DefineImpressoraFiscal(std::make_unique<Dispositivo>());
        auto controle = std::make_unique<Controle>();
        Controle& ctl = *controle;
        DefineControlePDV(std::move(controle));
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "11222333000181";
        DefineEmpresaPdv(std::move(empresa));
        auto dm = std::make_unique<TDmFireBird>(parametros);
        plat::db::Connection limpeza(params);

        Direto direto(path);
        int linhas = 0;
        // Each round of each way on the table emptied beforehand (untimed).
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                Limpa(limpeza);
                return Nossa(*dm, ctl);
            },
            [&] {
                Limpa(limpeza);
                return direto.Rodada(linhas);
            },
            "stock-snapshot");
        std::printf("stock-snapshot: %d rows, %.0f rows/s, direct %.0f rows/s (GravaEstoqueUltimaReducaoZ)\n", linhas,
                    linhas / corrida.nossa.Mediana(), linhas / corrida.direta.Mediana());
        bench::ImprimeTempos("stock-snapshot", corrida);
        bench::ImprimeRazao("stock-snapshot", corrida);
        dm.reset();
        DefineEmpresaPdv(nullptr);
        DefineControlePDV(nullptr);
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stock-snapshot: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}
