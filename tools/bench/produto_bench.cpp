// The product reader against Firebird's interface used directly, on one embedded database with
// the product schema: 50,000 products, each with a branch price, a detail row, a sale unit and a
// fiscal classification. 2,000 reads by code (direct code search, with the detail, for a branch)
// through TProdutoDaoImpl.buscar against the same six reads (product, branch price, detail,
// units, special prices, classification) by statements prepared once, decoded into plain structs.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "direto.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/products/produtodao.h"
#include "parameters/parametrosbo.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "records/sessao.h"
#include "curto.h"

namespace bench_produto {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Codigo;
using bench::Comando;
using bench::CriaEsquema;
using bench::Linha;
using bench::Seconds;

const int kProdutos = bench::Medida(50000, 2000);
// Sorteado multiplies by the prime 7919 and wraps at kProdutos. Neither 50000 nor 2000 is
// divisible by it, so codes do not repeat while kLeituras stays within kProdutos. With 50000
// products, i = 0 gives 1, i = 1 gives 7920 and i = 7 gives 55433 % 50000 + 1 = 5434.
const int kLeituras = bench::Medida(2000, 100);
const int kRodadas = bench::Rodadas(7);

// The i-th code read, spread over the table.
int Sorteado(int i) { return static_cast<int>((static_cast<long long>(i) * 7919) % kProdutos) + 1; }

// The classification '0001' and branch '01' go in first because the product rows and both readers
// refer to them by these literals. No special price is inserted, so that read runs on each product
// but finds no row.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM, ALIQIPI) VALUES ('0001', '22021000', 5)");
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'Matriz')");
    // The loop runs inside the server, so one call fills four tables without a round trip per row.
    // LPAD makes six-digit codes (7 becomes '000007'), which must agree with what Codigo builds
    // for the reads. The sale unit is stored with an empty CODEMPRESA, and Rodada binds an empty
    // text to find it.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C VARCHAR(6); BEGIN WHILE (I <= " + std::to_string(kProdutos) +
        ") DO BEGIN C = LPAD(I, 6, '0'); "
        "INSERT INTO PRODUTO (CODPROD, ATIVO, REFERENCIA, DESCRICAO, CODGRUPO, TIPOPROD, UNIDADEENT, UNIDADESAIDA, "
        "FATORCONVERSAO, MULTDIVIDE, PRECO, PRECO2, CODCLASFIS, CODTRIBUT00, ALIQICMSREG00, DT_CADASTRO, VERSION, "
        "ESCALARELEVANTE, GRADE, CONTROLELOTE, CONTROLESERIE, CODTIPOPRODUTO, IDPRODUTOJAVA) VALUES (:C, 'S', 'REF' || "
        ":C, 'PRODUTO NUMERO ' || :C, '001', 'R', 'UN', 'UN', 1, 'M', 10.5, 11.5, '0001', '000', 18, '2024-03-05', "
        "'2024-03-05 10:00:00', 1, 0, 'N', 'N', '00', :I); "
        "INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO, PRECO2, DESCPRECO1, MARGEM1) VALUES ('01', :C, 9.9, 10.9, "
        "'VAREJO', 30); "
        "INSERT INTO PRODUTODETALHE (CODPROD, PIS_CST, ALIQPIS, COFINS_CST, ALIQCOFINS, CODCSOSN) VALUES (:C, '01', "
        "1.65, '01', 7.6, '0102'); "
        "INSERT INTO PRODUNID (CODPROD, UNIDADE, MULTDIVIDE, FATORCONVERSAO, CODEMPRESA, CODBARRA, PRECO) VALUES (:C, "
        "'CX', 'M', 12, '', '789' || :C, 100); "
        "I = I + 1; END END");
}

// The six reads of a product, each a list of plain rows.
struct ProdutoDireto {
    // One row, since the product is read by its code. The related reads are vectors because they
    // may bring no row or several.
    Linha produto;
    std::vector<Linha> precofilial, detalhe, unidades, especiais, clasfisc;
};

// PreparaTodos must run before the first Rodada, which dereferences the six command pointers
// without testing them. The prepared commands are then reused by later rounds, so preparation
// stays out of the measured time.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    using bench::Banco::Prepara;
    // Null until PreparaTodos sets them. They hold the addresses of commands that the base's
    // Prepara returns by reference, so those objects must stay in place while rounds run.
    Comando *produto{}, *precofilial{}, *detalhe{}, *unidades{}, *especiais{}, *clasfisc{};

    // Stores the address of the command made by the base's two-argument Prepara. Declaring this
    // overload would hide the base's one, which is why the using declaration above is needed.
    void Prepara(ITransaction* tra, Comando*& c, const char* sql) { c = &Prepara(tra, sql); }

    // The order of the question marks is a contract with the Liga calls in Rodada: the branch
    // price takes company then code, while the units take code then company. Changing one side
    // alone would search with swapped values.
    void PreparaTodos(ITransaction* tra) {
        Prepara(tra, produto, " Select Produto.*, Null as CodGradePesquisa From Produto Where CODPROD = ? ");
        Prepara(tra, precofilial, " Select * From Precofilial Where CODEMPRESA = ? And CODPROD = ? ");
        Prepara(tra, detalhe, " Select * From Produtodetalhe Where CODPROD = ? ");
        Prepara(tra, unidades, " Select * From Produnid where CodProd = ? And CodEmpresa = ? ");
        // Keeps prices whose period contains the date, both ends included. Rodada supplies the
        // code as text and a single timestamp for the two date marks.
        Prepara(tra, especiais,
                "Select Precosespeciais.Codprod, Precosespeciais.Codcliente_status, Precosespeciais.Datainicial, "
                "Precosespeciais.Datafinal, Precosespeciais.Preco, Precosespeciais.Menorpreco, Precosespeciais.Codgrade "
                "From Precosespeciais Where Codprod = ? And Datainicial <= ? And Datafinal >= ? ");
        Prepara(tra, clasfisc,
                "Select Clasfisc.Codclasfis, Clasfisc.Codnbm, Clasfisc.Aliqipi, Clasfisc.Pisconfretido, "
                "Clasfisc.Codigoncm, Clasfisc.Codnatreceita, Clasfisc.Idclasfiscjava, Clasfisc.Version, "
                "Clasfisc.Coddctf_pis, Clasfisc.Coddctf_cofins, Clasfisc.IdNatReceita From Clasfisc Where CODCLASFIS = ?");
    }

    // Adds to soma without clearing it, so the caller zeroes it first. The measured time covers
    // starting the transaction, the reads with their decoding, and the commit.
    double Rodada(double& soma) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        // Midnight of the same day that the main function sets as the session's movement date, so
        // both readers look for special prices on one date.
        ISC_TIMESTAMP hoje{m->getUtilInterface()->encodeDate(2026, 12, 13), 0};
        std::vector<Linha> produtos;
        ProdutoDireto p;
        for (int i = 0; i < kLeituras; ++i) {
            std::string cod = Codigo(Sorteado(i));
            Liga(*produto, {cod});
            Le(tra, *produto, produtos);
            // Relies on Le replacing the rows of the previous read; a leftover row would make a
            // missing code look found.
            if (produtos.empty()) continue;
            p.produto = std::move(produtos.front());
            // A reference into p.produto, valid for the rest of this iteration because that row is
            // next replaced when the following product is moved in. It takes the first text column
            // of Produto.* to be CODPROD.
            const std::string& codprod = p.produto.textos[0];
            Liga(*precofilial, {"01", codprod});
            Le(tra, *precofilial, p.precofilial);
            Liga(*detalhe, {codprod});
            Le(tra, *detalhe, p.detalhe);
            Liga(*unidades, {codprod, ""});
            Le(tra, *unidades, p.unidades);
            Liga(*especiais, {codprod}, &hoje);
            Le(tra, *especiais, p.especiais);
            // The literal is enough because Preenche gives each product the classification '0001'.
            Liga(*clasfisc, {"0001"});
            Le(tra, *clasfisc, p.clasfisc);
            // Uses the decoded rows so that the reads have a visible result. The branch price row
            // is indexed only after the test for emptiness. This total counts numeric columns,
            // which Nossa does not, so the two sums are not meant to be equal.
            soma += p.produto.reais.size() + p.precofilial.size() + p.detalhe.size() + p.unidades.size() +
                    p.clasfisc.size() + (p.precofilial.empty() ? 0 : p.precofilial[0].reais[0]);
        }
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// Mirrors Rodada's boundaries: the clock includes the transaction's start and commit, and also the
// construction of the DAO. Each product is freed at the end of its iteration, so that cost is
// measured too.
double Nossa(plat::db::Connection& c, double& soma) {
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    TProdutoDaoImpl dao(c);
    for (int i = 0; i < kLeituras; ++i) {
        std::unique_ptr<TProduto> p = dao.buscar(Codigo(Sorteado(i)), "01", true, true, false, false, false);
        if (!p) continue;
        // The related objects are tested for null before use. A product loaded with its seeded
        // rows adds 1 for the price row, 1 for the detail, 1 unit, 1 for the classification and
        // the price 9.9, or 13.9.
        soma += (p->GetPrecofilial() ? 1 : 0) + (p->getProdutodetalhe() ? 1 : 0) +
                (p->GetProdunid() ? p->GetProdunid()->Count() : 0) + (p->GetClasfisc() ? 1 : 0) +
                (p->GetPrecofilial() ? p->GetPrecofilial()->Preco : 0);
    }
    c.Commit(1);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_produto

int bench_main_produto(int, char**) {
    using namespace bench_produto;
    // The process id keeps simultaneous runs from sharing a database file.
    std::string path = (fs::temp_directory_path() / ("mvbench-produto-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // Declared inside the try block, so the connection is destroyed before the file is removed
        // below.
        plat::db::Connection c(params);
        CriaEsquema(c);
        Preenche(c);
        // As in the program: the shared connection, a logged branch, the parameter cache.
        TConexao::getInstancia().setConexao(&c);
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        TSessao::getInstancia().setFilialLogada(std::move(filial));
        TSessao::getInstancia().setDataMovimento(plat::EncodeDate(2026, 12, 13));
        TParametrosBO::getInstancia(&c);

        // Opens the same file on its own, after the schema and rows exist, because preparing the
        // statements needs the tables.
        Direto direto(path);
        // A short transaction just for preparing. The statements outlive its commit, and each
        // round runs them in a transaction of its own.
        ITransaction* tra = direto.Inicia();
        direto.PreparaTodos(tra);
        tra->commit(&direto.st);
        Check(direto.st);

        double somaNossa = 0, somaDireta = 0;
        // Both lambdas zero their sum at the start, so a total covers one round instead of growing
        // with the number of rounds.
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
            "produto-buscar");
        // Speed is the number of reads over the median round time: 2000 reads in a median of 0.5 s
        // print as 4000 reads/s.
        std::printf("produto-buscar: %.0f reads/s, direct %.0f reads/s (%d reads of %d products, buscar)\n",
                    kLeituras / corrida.nossa.Mediana(), kLeituras / corrida.direta.Mediana(), kLeituras, kProdutos);
        bench::ImprimeTempos("produto-buscar", corrida);
        bench::ImprimeRazao("produto-buscar", corrida);
        // These singletons outlive this function while c does not, so what was set up from c is
        // dropped before the block ends.
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_produto: %s\n", e.what());
        rc = 1;
    }
    // With an error code the removal does not throw, and a failure to delete leaves rc as it was.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
