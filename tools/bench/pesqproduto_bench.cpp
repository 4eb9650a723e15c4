// One product search (TFPesqProduto.PPesquisaProd: the catalogue of PRODUTO read, the statement
// built, its rows loaded into the row set and the grid model made over them) against the same
// statement prepared once and fetched through Firebird's interface used directly: 100,000
// products in 5 branches, a 10-column configuration with ESTOQUE and QUANTIDADECOMPRADA,
// "C&ontendo, em todas as descrições".
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "direto.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/pesqprodutosql.h"
#include "curto.h"

namespace bench_pesqproduto {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

// Preenche gives every product five COMPPROD rows, one per branch, so 100,000 products mean
// 500,000 stock rows for the search to join.
const int kProdutos = bench::Medida(100000, 2000);
const int kRodadas = bench::Rodadas(7);
// Column names each closed by "#", the last one too. Preenche stores the string whole in
// CONFPESQUISA, and Entrada gets it back from there.
const char* const kCampos = "CODPROD#DESCRICAO#DESCRICAO2#REFERENCIA#UNIDADESAIDA#PRECO#ESTOQUE#QUANTIDADECOMPRADA#CODGRUPO#LUCRO#";

// The loop runs inside the server as one block, so filling costs one call and not six per product.
// Product 1234 becomes '001234' with a stock of 2 in branch 01 (1234 mod 7) and 1, 2, 3 and 4 in
// the other four. LPAD cuts longer numbers to six characters, so codes stay distinct only up to
// 999,999.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kProdutos) + ") DO BEGIN "
        "INSERT INTO PRODUTO (CODPROD, ATIVO, PRODBLOQUEADO, DESCRICAO, DESCRICAO2, REFERENCIA, UNIDADESAIDA, PRECO, "
        "LUCRO, CODGRUPO) VALUES (LPAD(:I, 6, '0'), 'S', 'N', "
        "IIF(MOD(:I, 10) = 0, 'PARAFUSO SEXTAVADO ' || :I, 'PRODUTO ' || :I), 'COMPLEMENTO', 'R' || :I, 'UN', "
        ":I / 100.0, 30, '001'); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '01', '0000', MOD(:I, 7), 0); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '02', '0000', 1, 0); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '03', '0000', 2, 0); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '04', '0000', 3, 0); "
        "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '05', '0000', 4, 0); "
        "I = I + 1; END END");
    c.ExecuteDirect("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('001', 'FIXACAO')");
    // Entrada looks this row up by 'COMBOPRODUTO' and uses the result at once, so it must be in
    // the base before Entrada is first called.
    c.ExecuteDirect("INSERT INTO CONFPESQUISA (TABELA, CAMPOS, DECIMAIS) VALUES ('COMBOPRODUTO', '" + std::string(kCampos) + "', 2)");
}

TEntradaPesquisaProduto Entrada(plat::db::Connection& c) {
    TEntradaPesquisaProduto e;
    auto conf = TConfPesquisaDao(c).Le("COMBOPRODUTO");
    e.campos = conf->campos;
    e.decimais = conf->decimais;
    e.codEmpresa = "01";
    e.dataTrabalho = "13/12/2026";
    e.parametros = LeParametrosPesquisa(c, "01");
    e.procuraPor = 7;
    e.ordenar = 1;
    // Both fragments occur in "PARAFUSO SEXTAVADO n" and neither in "PRODUTO n", so the text
    // singles out one product in ten: 10,000 of 100,000.
    e.texto = "PARAF SEXT";
    return e;
}

// The statement with "?" for its parameters, as the server receives it.
std::string Posicional(std::string sql, const std::vector<std::pair<std::string, std::string>>& parametros) {
    // Rodada binds the values by position, so the pairs must come in the order in which the
    // statement uses them, one value for each "?".
    for (const auto& [nome, valor] : parametros) sql = plat::StringReplace(sql, ":" + nome, "?", plat::rfReplaceAll);
    return sql;
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Null until the main routine stores what Prepara returned; Rodada dereferences it, so that
    // has to happen before the first round.
    Comando* pesquisa{};
    std::vector<std::string> valores;

    // Binding, fetching, and starting and committing the transaction are timed; preparing is not.
    // The clock is read before `lidas` is destroyed, so freeing the rows is left out. The count is
    // added to `linhas`, which the caller must zero.
    double Rodada(std::size_t& linhas) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> lidas;
        Liga(*pesquisa, valores);
        Le(tra, *pesquisa, lidas);
        linhas += lidas.size();
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// Nothing is kept between calls: the configuration, the parameters and the catalogue are read
// again and a new query is made, so each round pays for a whole search. As in Rodada, the locals
// are freed after the clock is read.
double Nossa(plat::db::Connection& c, std::size_t& linhas) {
    auto t0 = std::chrono::steady_clock::now();
    auto e = Entrada(c);
    auto sql = MontaSqlPesquisaProduto(e, LeCamposProduto(c));
    plat::db::Query q(c);
    q.SetSQL(sql.sql);
    for (const auto& [nome, valor] : sql.parametros) q.ParamByName(nome).AsString(valor);
    plat::RowSet resultado;
    resultado.LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> colunas;
    // A configured column becomes a grid column only if the result has a field of that name; the
    // others are passed over.
    for (const auto& col : MontaColunasPesquisa(c, "COMBOPRODUTO"))
        if (resultado.FindField(col.campo)) colunas.push_back({col.campo, col.titulo});
    plat::qt::RowSetModel modelo(resultado, colunas);
    linhas += static_cast<std::size_t>(modelo.rowCount());
    return Seconds(t0);
}

} // namespace

}  // namespace bench_pesqproduto

int bench_main_pesqproduto(int, char**) {
    using namespace bench_pesqproduto;
    std::string path =
        (fs::temp_directory_path() / ("mvbench-pesqproduto-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        auto e = Entrada(c);
        // Built from the same input as in Nossa, so both sides run the same search; here it is
        // done once, outside the timing.
        auto sql = MontaSqlPesquisaProduto(e, LeCamposProduto(c));
        Direto direto(path);
        ITransaction* tra = direto.Inicia();
        direto.pesquisa = &direto.Prepara(tra, Posicional(sql.sql, sql.parametros).c_str());
        for (const auto& p : sql.parametros) direto.valores.push_back(p.second);
        // A prepared Firebird statement belongs to the attachment, not to the transaction, so it
        // stays usable in the transactions that Rodada starts later.
        tra->commit(&direto.st);
        Check(direto.st);

        std::size_t nossa = 0, direta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Nossa adds to the counter; without this, three rounds of 10,000 rows would leave
                // 30,000. Zeroed each time, it ends with the last round's rows.
                nossa = 0;
                return Nossa(c, nossa);
            },
            [&] {
                direta = 0;
                return direto.Rodada(direta);
            },
            "pesqproduto");
        // Zero rows on both sides would also be equal, so an empty result is refused separately: a
        // ratio between two empty searches means nothing.
        if (nossa != direta || nossa == 0) {
            std::fprintf(stderr, "bench_pesqproduto: rows differ (%zu, %zu)\n", nossa, direta);
            return 1;
        }
        std::printf("pesqproduto: %d products x 5 branches, %zu rows, PPesquisaProd\n", kProdutos, nossa);
        bench::ImprimeTempos("pesqproduto", corrida);
        bench::ImprimeRazao("pesqproduto", corrida);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_pesqproduto: %s\n", ex.what());
        rc = 1;
    }
    // The error_code form reports a failed removal without throwing, so it can't replace the
    // result in `rc`. The try block has ended by now, and `c` and `direto` are destroyed.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
