// The till's customer search "starts with" a name (TDmFireBird::DsPesquisaCliente on NOME: the
// statement built from the search's columns, every row read into the data set) on bases of 100,000
// and 500,000 customers, one in 200 of them a "MARIA ...", against the same statement prepared once
// and fetched through Firebird's interface used directly. Each base is a database as mvdb create
// makes it (the schema, and the page cache its header gives), so the figures are a shop's: each
// size also prints the pages the search read from the disk in one repeat (none once the rows it
// reads fit in the cache; with the engine's default of 2,048 pages, some 2,500 at every repeat of
// 500,000 customers). Prints "pesqcliente-N ratio X.XX" per base: our time over the direct time
// (1.00 as fast as direct).
#include <firebird/Interface.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "../dbtool/criacao.h"
#include "direto.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "caixa.h"
#include "curto.h"

namespace bench_pesqcliente {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// Every search a round makes, as the clerk types it.
const char* const kNome = "MARIA";
const int kRodadas = bench::Rodadas(21);


// `n` customers in 100 cities, a row as wide as a shop's (address, phones, documents); one in 200 is a
// "MARIA DA SILVA n", the others "CLIENTE n", so that the ones the search finds lie on pages apart.
void Preenche(plat::db::Connection& c, int n) {
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'N', 'N')");
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES (LPAD(:I, 5, '0'), 'CIDADE ' || :I, 'MG'); "
                    "I = I + 1; END END");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(n) + ") DO BEGIN "
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, FONE, CODCIDADE, "
        "ESTADO, ATIVO) VALUES (LPAD(:I, 8, '0'), IIF(MOD(:I, 200) = 0, 'MARIA DA SILVA ' || :I, 'CLIENTE ' || :I), "
        "'LOJA ' || :I, LPAD(:I, 11, '1'), 'F', 'RUA DAS FLORES, ' || :I || ', APARTAMENTO ' || MOD(:I, 97), "
        "'BAIRRO ' || MOD(:I, 50), '(31) 3' || LPAD(:I, 7, '0'), LPAD(CAST(MOD(:I, 100) + 1 AS INTEGER), 5, '0'), 'MG', 'S'); "
        "I = I + 1; END END");
    // As a shop's maintenance leaves them (mvdb statistics): the optimizer sees the grown table.
    c.ExecuteDirect("SET STATISTICS INDEX IX_CLIENTE_NOME_MAIUSC");
}

// The pages the engine read from the disk for the database so far (every attachment of this process).
long long PaginasLidas(plat::db::Connection& c) {
    c.StartTransaction(9);
    plat::db::Query q(c);
    q.SetSQL("SELECT I.MON$PAGE_READS FROM MON$DATABASE D JOIN MON$IO_STATS I ON I.MON$STAT_ID = D.MON$STAT_ID");
    q.Open();
    const long long r = q.Fields(0).AsInt64();
    q.Close();
    c.Commit(9);
    return r;
}

int PaginasEmCache(plat::db::Connection& c) {
    plat::db::Query q(c);
    q.SetSQL("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
    q.Open();
    return q.Fields(0).AsInteger();
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    bench::Comando* pesquisa = nullptr;
    std::vector<std::string> valores;

    double Rodada(std::size_t& linhas) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<bench::Linha> lidas;
        Liga(*pesquisa, valores);
        Le(tra, *pesquisa, lidas);
        linhas = lidas.size();
        tra->commit(&st);
        bench::Check(st);
        return Seconds(t0);
    }
};

double Nossa(TDmFireBird& dm, std::size_t& linhas) {
    auto t0 = std::chrono::steady_clock::now();
    auto ds = dm.DsPesquisaCliente("NOME", kNome);
    linhas = static_cast<std::size_t>(ds->DataSet()->RecordCount());
    return Seconds(t0);
}

// The statement our search sends, with its named parameters in the order it uses them.
std::pair<std::string, std::vector<std::string>> Posicional(TDmFireBird& dm) {
    auto ds = dm.DsPesquisaCliente("NOME", kNome);
    auto* conjunto = dynamic_cast<plat::db::TSimpleDataSet*>(ds->DataSet());
    if (!conjunto) throw std::runtime_error("the search gave no statement");
    std::string sql = conjunto->CommandText();
    std::vector<std::string> valores;
    for (std::size_t p = sql.find(':'); p != std::string::npos; p = sql.find(':', p + 1)) {
        auto fim = p + 1;
        while (fim < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[fim])) || sql[fim] == '_')) ++fim;
        valores.push_back(conjunto->ParamByName(sql.substr(p + 1, fim - p - 1)).Value().AsString());
        sql.replace(p, fim - p, "?");
    }
    return {sql, valores};
}

} // namespace

}  // namespace bench_pesqcliente

int bench_main_pesqcliente(int, char**) {
    using namespace bench_pesqcliente;
    const std::vector<int> tamanhos = bench::Curto() ? std::vector<int>{2000} : std::vector<int>{100000, 500000};
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-pesqcliente-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    // One database file, made again for each size: the till's settings name it once.
    const std::string path = (pasta / "base.fdb").string();
    std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=1\n[CONEXAO]\nCAMINHO=" << path << "\n";
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    TParamsEcf& parametros = CriaParamsEcf();
    DefineImpressoraFiscal(std::make_unique<bench::DispositivoFixo>());
    DefineControlePDV(std::make_unique<bench::ControleFixo>());
    auto empresa = std::make_unique<TEmpresa>();
    empresa->CodEmpresa = "01";
    DefineEmpresaPdv(std::move(empresa));
    int rc = 0;
    std::vector<std::pair<int, double>> razoes;
    try {
        for (int clientes : tamanhos) {
            fs::remove(path);
            plat::db::TConnectionParams params;
            params.database = path;
            plat::db::Connection::CreateDatabase(params, 8192, false);
            auto t0 = std::chrono::steady_clock::now();
            {
                plat::db::Connection c(params);
                bench::CriaEsquema(c);
                Preenche(c, clientes);
            }
            // The build's template keeps the engine's default (db/CMakeLists.txt): the cache mvdb create
            // gives a shop's database, taken when the engine opens it again.
            plat::db::Connection::SetPageBuffers(params, mvdb::kPaginasEmCache);
            std::printf("base: %d customers in %.1f s\n", clientes, Seconds(t0));
            auto dm = std::make_unique<TDmFireBird>(parametros);
            plat::db::Connection monitor(params);
            Direto direto(path);
            {
                const auto [sql, valores] = Posicional(*dm);
                ITransaction* tra = direto.Inicia();
                direto.pesquisa = &direto.Prepara(tra, sql.c_str());
                direto.valores = valores;
                tra->commit(&direto.st);
                bench::Check(direto.st);
            }
            const std::string nome = "pesqcliente-" + std::to_string(clientes);
            std::size_t nossas = 0, diretas = 0;
            const bench::Corrida corrida = bench::Corre(
                kRodadas, [&] { return Nossa(*dm, nossas); }, [&] { return direto.Rodada(diretas); }, nome.c_str());
            if (nossas != diretas || nossas != static_cast<std::size_t>(clientes / 200))
                throw std::runtime_error("rows differ (" + std::to_string(nossas) + ", " + std::to_string(diretas) + ")");
            // One repeat more of ours, its reads from the disk counted.
            const long long antes = PaginasLidas(monitor);
            Nossa(*dm, nossas);
            const long long lidas = PaginasLidas(monitor) - antes;
            std::printf("%s: %zu customers found of %d; page cache %d pages; %lld pages read from the disk in a repeat\n",
                        nome.c_str(), nossas, clientes, PaginasEmCache(monitor), lidas);
            bench::ImprimeTempos(nome.c_str(), corrida);
            razoes.emplace_back(clientes, corrida.Razao());
            direto.pesquisa = nullptr;
            monitor.Close();
            dm.reset();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pesqcliente: %s\n", e.what());
        rc = 1;
    }
    DefineEmpresaPdv(nullptr);
    DefineControlePDV(nullptr);
    DefineImpressoraFiscal(nullptr);
    DefineParamsEcf(nullptr);
    std::error_code ec;
    fs::remove_all(pasta, ec);
    if (rc != 0) return rc;
    for (const auto& [clientes, razao] : razoes) std::printf("pesqcliente-%d ratio %.2f\n", clientes, razao);
    return 0;
}
