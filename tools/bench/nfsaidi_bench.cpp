// The invoice item reader against Firebird's interface used directly, on one embedded database
// with the full schema: an invoice of 200 items, each of its own product with a detail row, a
// sale unit and a fiscal classification. TNfsaidiDao.listarDaNota of that invoice (items, and
// for each its branch with its state and its product with the detail) against the same reads
// by statements prepared once, decoded into plain structs.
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
#include "pos-records/documents/nfsaid.h"
#include "parameters/parametrosbo.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "records/sessao.h"
#include "curto.h"

namespace bench_nfsaidi {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Codigo;
using bench::Comando;
using bench::CriaEsquema;
using bench::Linha;
using bench::Seconds;

// Items per invoice as well as products, since Preenche gives each product one item. It bounds the
// fill loop and appears in the printed line.
constexpr int kProdutos = 200;
// Both sides loop by this same count, so the rates printed at the end divide one number by two
// different times.
const int kLeituras = bench::Medida(50, 5);  // reads of the whole invoice per round
const int kRodadas = bench::Rodadas(15);

// Fills the tables both sides read. The keys written here (branch 01, type NF, note 000000050,
// series 01, state PR, classification 0001) are repeated as literals in Rodada, and Nossa builds
// its note from the same invoice, so a change here has to be carried to both.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM, ALIQIPI) VALUES ('0001', '22021000', 5)");
    c.ExecuteDirect("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('PR', 'PARANA', '41')");
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'Matriz', 'PR')");
    // The total is the item price times the item count, 200 x 10.5 = 2100. It is a literal and
    // does not follow kProdutos.
    c.ExecuteDirect("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CANCELADO, TOTALNF) "
                    "VALUES ('01', '000000050', '01', 'NF', 'N', 2100)");
    // One block run inside the engine, so the 200 passes cost a single call. Each pass writes a
    // product, its branch price, its detail, its sale unit and its invoice item, all tied by the
    // code C. For I = 7, C is 000007, the reference REF000007, the bar code 789000007, and the
    // item carries 7 as ID_ITEM and SEQUENCIA.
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
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, TIPOPEDIDO, CODPEDIDO, ID_ITEM, "
        "QUANTIDADE, PRECOUNIT, CODTRIBUT, ALIQICM, BASEICM, CFOP, TOTALRATEADO, CODCSOSN, VLRPIS, CSTPIS, "
        "CODIGOBENEFICIO, ABATEUICMSDESONERADO, SEQUENCIA) VALUES ('01', '000000050', '01', :C, '0000', 'NF', "
        "'55000123', :I, 1, 10.5, '000', 18, 10.5, '5102', 0.5, '102', 0.17, '01', 'PR800001', 0, :I); "
        "I = I + 1; END END");
}

// The six reads of a product, each a list of plain rows.
struct ProdutoDireto {
    Linha produto;
    std::vector<Linha> precofilial, detalhe, unidades, especiais, clasfisc;
};

// The direct side. PreparaTodos must run before the first Rodada, which follows the statement
// pointers without testing them for null.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    using bench::Banco::Prepara;
    // Addresses of the commands the base class returns by reference; nothing here frees them.
    Comando *itens{}, *filial{}, *estado{}, *produto{}, *detalhe{}, *unidades{}, *especiais{}, *clasfisc{};

    // Stores the prepared command in the member passed by reference. This overload would hide the
    // base's two-argument Prepara if the using declaration above did not bring it back into scope,
    // and the call in its body would not compile.
    void Prepara(ITransaction* tra, Comando*& c, const char* sql) { c = &Prepara(tra, sql); }

    // Called once, in a transaction of its own that ends before the rounds. A Firebird statement
    // belongs to the attachment and not to the transaction that prepared it, so Rodada can run
    // these under a new transaction each time.
    void PreparaTodos(ITransaction* tra) {
        // The markers are bound by position, so the values in Rodada must keep this order: branch,
        // type, number, series. As the columns come from a star, the places Rodada reads in textos
        // follow the table's own column order.
        Prepara(tra, itens,
                " Select * From Nfsaidi Where CodEmpresa = ? AND tipoPedido = ? AND Numnf = ? and SERIE = ? ");
        Prepara(tra, filial, "SELECT * FROM FILIAIS WHERE CODEMPRESA = ?");
        Prepara(tra, estado, "SELECT * FROM ESTADOS WHERE ESTADO = ?");
        Prepara(tra, produto, " Select Produto.*, Null as CodGradePesquisa From Produto Where CODPROD = ? ");
        Prepara(tra, detalhe, " Select * From Produtodetalhe Where CODPROD = ? ");
        Prepara(tra, unidades, " Select * From Produnid where CodProd = ? And CodEmpresa = ? ");
        // The day is compared with both ends of the price's period, ends included: a price valid
        // from 1 to 31 December 2026 would be picked for the 13th.
        Prepara(tra, especiais,
                "Select Precosespeciais.Codprod, Precosespeciais.Codcliente_status, Precosespeciais.Datainicial, "
                "Precosespeciais.Datafinal, Precosespeciais.Preco, Precosespeciais.Menorpreco, Precosespeciais.Codgrade "
                "From Precosespeciais Where Codprod = ? And Datainicial <= ? And Datafinal >= ? ");
        Prepara(tra, clasfisc,
                "Select Clasfisc.Codclasfis, Clasfisc.Codnbm, Clasfisc.Aliqipi, Clasfisc.Pisconfretido, "
                "Clasfisc.Codigoncm, Clasfisc.Codnatreceita, Clasfisc.Idclasfiscjava, Clasfisc.Version, "
                "Clasfisc.Coddctf_pis, Clasfisc.Coddctf_cofins, Clasfisc.IdNatReceita From Clasfisc Where CODCLASFIS = ?");
    }

    // One timed round: a single transaction, kLeituras passes over the invoice, and for each item
    // the dependent reads one after another. The time includes starting and committing the
    // transaction, as it does in Nossa.
    double Rodada(double& soma) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        // The same day main sets as the session's movement date, with the time part at midnight.
        ISC_TIMESTAMP hoje{m->getUtilInterface()->encodeDate(2026, 12, 13), 0};
        // Each level of reading has its own vector. The item loop walks linhas and keeps
        // references into it, so an inner read must not be pointed at linhas.
        std::vector<Linha> linhas, filiais, estados, produtos;
        ProdutoDireto p;
        for (int i = 0; i < kLeituras; ++i) {
            Liga(*itens, {"01", "NF", "000000050", "01"});
            Le(tra, *itens, linhas);
            for (const Linha& item : linhas) {
                // textos holds just the text columns, counted from zero in select order, so 0 and
                // 3 are the first and fourth text columns of the item and not column numbers of
                // the whole row.
                const std::string& codempresa = item.textos[0];
                Liga(*filial, {codempresa});
                Le(tra, *filial, filiais);
                if (!filiais.empty()) {
                    // The state read depends on the branch having been found; its key is the one
                    // state Preenche inserts.
                    Liga(*estado, {"PR"});
                    Le(tra, *estado, estados);
                }
                const std::string& codprod = item.textos[3];
                Liga(*produto, {codprod});
                Le(tra, *produto, produtos);
                // Without its product an item skips the four reads below and adds nothing to the
                // sum.
                if (produtos.empty()) continue;
                // Takes the row's contents without copying them. What stays in produtos is a
                // moved-from row that must not be read before the next Le.
                p.produto = std::move(produtos.front());
                Liga(*detalhe, {codprod});
                Le(tra, *detalhe, p.detalhe);
                Liga(*unidades, {codprod, ""});
                Le(tra, *unidades, p.unidades);
                Liga(*especiais, {codprod}, &hoje);
                Le(tra, *especiais, p.especiais);
                // The classification Preenche gives to every product, bound as a literal.
                Liga(*clasfisc, {"0001"});
                Le(tra, *clasfisc, p.clasfisc);
                // Uses something from the reads so that their results count for something. It adds
                // up sizes, while Nossa adds flags and an amount, so the two sums are not meant to
                // be equal.
                soma += item.reais.size() + p.produto.reais.size() + p.detalhe.size() + p.unidades.size() +
                        p.clasfisc.size() + estados.size();
            }
        }
        // Committed before the clock is read, so the cost of ending the transaction is part of the
        // round.
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// The same work through the DAO, on the connection main shares with the rest of the program. The
// DAO and the note used as key are built once per round, inside the timed span.
double Nossa(plat::db::Connection& c, double& soma) {
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    TNfsaidiDao dao(c);
    TNfsaidc nota;
    nota.Filiais->Codempresa = "01";
    nota.Tipopedido = "NF";
    nota.Numnf = "000000050";
    nota.Serie = "1";
    for (int i = 0; i < kLeituras; ++i) {
        std::unique_ptr<TColNfsaidi> itens = dao.listarDaNota(nota);
        // A null list is taken as no items. The list is owned by this pass and freed at its end,
        // so destroying the objects is timed too.
        for (int k = 0; itens && k < itens->Count(); ++k) {
            TNfsaidi* item = itens->GetItem(k);
            // Asking for the detail keeps it within the measured work. An item with its branch and
            // its detail adds 1 + 1 + 0.5, the last being the TOTALRATEADO from Preenche, so a
            // pass over 200 such items adds 500.
            soma += (item->Filial ? 1 : 0) + (item->Produto && item->Produto->getProdutodetalhe() ? 1 : 0) +
                    item->getTotalrateado();
        }
    }
    c.Commit(1);
    return Seconds(t0);
}

} // namespace

}  // namespace bench_nfsaidi

// Creates and fills a temporary database, runs the rounds, prints the figures and deletes the
// database. Answers 0, or 1 when an exception was caught.
int bench_main_nfsaidi(int, char**) {
    using namespace bench_nfsaidi;
    // The process id keeps two runs at the same time from using one file.
    std::string path = (fs::temp_directory_path() / ("mvbench-nfsaidi-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        CriaEsquema(c);
        Preenche(c);
        // As in the program: the shared connection, a logged branch, the parameter cache.
        TConexao::getInstancia().setConexao(&c);
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        // The session takes ownership of the branch; filial is null after this.
        TSessao::getInstancia().setFilialLogada(std::move(filial));
        TSessao::getInstancia().setDataMovimento(plat::EncodeDate(2026, 12, 13));
        // Called for its effect, the result being dropped: the instance is set up with this
        // connection before the first round and not during it.
        TParametrosBO::getInstancia(&c);

        // Opened on the same file by its path, apart from the connection c that Nossa uses.
        Direto direto(path);
        ITransaction* tra = direto.Inicia();
        direto.PreparaTodos(tra);
        // Ends the preparing transaction here, which leaves preparation outside the measured
        // rounds.
        tra->commit(&direto.st);
        Check(direto.st);

        double somaNossa = 0, somaDireta = 0;
        // The first function is our side and the second the direct one; each returns the seconds
        // of its round. The sums are set to zero at the start of a round, so they hold one round
        // and not a running total.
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
            "nfsaidi-itens");
        // A round reads the invoice kLeituras times, so the rate is that count over the median
        // seconds: 50 reads in 2 s would print 25.0 invoices/s.
        std::printf("nfsaidi-itens: %.1f invoices/s, direct %.1f invoices/s (%d reads of %d items, listarDaNota)\n",
                    kLeituras / corrida.nossa.Mediana(), kLeituras / corrida.direta.Mediana(), kLeituras, kProdutos);
        bench::ImprimeTempos("nfsaidi-itens", corrida);
        bench::ImprimeRazao("nfsaidi-itens", corrida);
        // These objects live on after this block while c does not, so the parameters, the session
        // and the shared pointer are let go before c is destroyed.
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nfsaidi: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    // By now the try block has closed both users of the file. The error_code form does not throw
    // on a failed delete, and rc stays as it was.
    fs::remove(path, ec);
    return rc;
}
