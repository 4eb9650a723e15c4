// Recording a DAV against Firebird's interface used directly, on one embedded database built from
// db/: a 300-item DAV recorded by TDav.gravar (header, lines, PAF-ECF registers, mirrors,
// reservations, audit), then one item cancelled and the DAV recorded again (renumbering and the
// D3 registers rewritten), against the same rows written by statements prepared once.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "dav-documents/escritores/dav.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "direto.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/item.h"
#include "pos-stock/estoquebo.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"
#include "curto.h"

namespace bench_dav {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Codigo;
using bench::Seconds;

// The totals in Rodada are written out by hand from this count and the unit price of 10: 300 x 10
// = "3000", and 299 x 10 = "2990" after the cancellation. Change the three together, or the two
// sides store different values.
constexpr int kItens = 300;
const int kRodadas = bench::Rodadas(7);
// Counted from 1, like the sequence numbers, so it must stay between 1 and kItens.
constexpr int kCancelado = 150;  // the item cancelled before the second recording

// Builds the sale in memory only. Its values are the ones Rodada binds as text (company 001, type
// 55, customer 000010, grade 0000, quantity 1, price 10), so a change here needs the same change
// there.
std::unique_ptr<TVenda> NovaVenda(std::shared_ptr<TDav> escritor) {
    auto venda = std::make_unique<TVenda>(0, escritor);
    TPedidoc& p = *venda->vCabecalho;
    p.Codempresa = "001";
    p.GetFiliais()->Codempresa = "001";
    p.Tipopedido = "55";
    p.Datapedido = plat::Date();
    p.GetCliente()->Codcliente = "000010";
    for (int i = 1; i <= kItens; ++i) {
        auto produto = std::make_unique<TProduto>();
        // Codigo(1) gives "000001", the form LPAD gives the rows seeded into PRODUTO and COMPPROD.
        produto->Codprod = Codigo(i);
        produto->Descricao = "PRODUTO " + Codigo(i);
        produto->Tipoprod = "P";
        produto->Unidadesaida = "UN";
        produto->Cfopdentrouf = "5102";
        produto->SetTipoEstoque(2);
        auto item = std::make_unique<TItem>();
        item->Sequencial = i;
        item->Quantidade = 1;
        item->PrecoVenda = 10;
        item->Unidade = "UN";
        item->CodGrade = "0000";
        item->Alterado = true;
        item->SetProduto(std::move(produto));
        venda->adicionarItem(std::move(item));
    }
    return venda;
}

// Ours: both recordings of one DAV.
double Nossa(plat::db::Connection& c) {
    // A new writer and a new sale for each call, so that the first gravar below always starts from
    // a DAV not yet recorded.
    auto escritor = std::make_shared<TDav>(c, nullptr);
    auto venda = NovaVenda(escritor);
    // The clock starts after the sale is built: only the two recordings and the two assignments
    // between them are timed.
    auto t0 = std::chrono::steady_clock::now();
    escritor->gravar(*venda);
    // Sequence numbers start at 1 and the list at 0, so item 150 is found at index 149.
    TItem& cancelado = *venda->vItens->GetItem(kCancelado - 1);
    cancelado.Status = tsCancelado;
    cancelado.Alterado = true;
    // The same sale object goes in again, which makes this a re-recording of the DAV rather than a
    // second one.
    escritor->gravar(*venda);
    return Seconds(t0);
}

// Direct: the rows of both recordings through statements prepared once. The mirrors' digests
// are taken as given: both sides store 32 characters.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Filled by Prepara and null until then. The commands belong to the base class, which keeps
    // them on the heap until it is destroyed, so these pointers stay valid while statements are
    // added.
    Comando *cab = nullptr, *cabAltera = nullptr, *item = nullptr, *d3 = nullptr, *espelhoI = nullptr,
            *reservaI = nullptr, *log = nullptr, *espelhoC = nullptr, *espelhoCAltera = nullptr, *reservaC = nullptr,
            *d2 = nullptr, *d2Altera = nullptr, *apagaItem = nullptr, *apagaEspelhoI = nullptr, *apagaReservaI = nullptr,
            *d4 = nullptr, *sequencia = nullptr, *apagaD3 = nullptr;
    // Runs on across rounds and is not reset, so item ids never repeat: round 1 uses 1 to 300,
    // round 2 uses 301 to 600.
    int id = 0;
    // Left at zero, which is 17 November 1858 in Firebird's calendar. Executa binds it to the
    // timestamp parameters, so no clock is read while rows are written.
    ISC_TIMESTAMP agora{};

    // Call once, after the tables exist and before the first Rodada. The transaction serves only
    // the preparation: the statements outlive its commit and run later in the transactions Rodada
    // opens.
    void Prepara() {
        ITransaction* tra = Inicia();
        // The base must be named because this struct's own Prepara hides it. The statement has
        // seven markers but Rodada passes six texts: Liga fills DATAPEDIDO from the timestamp and
        // takes no text for it. The other statements with a date follow the same rule.
        cab = &Banco::Prepara(tra, "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, ID_DAVPV, CODCLIENTE, "
                                   "DATAPEDIDO, TOTALPEDIDO, FATURADO, REGISTROEMUSO) VALUES (?, ?, ?, ?, ?, ?, ?, 'N', 'S')");
        cabAltera = &Banco::Prepara(tra, "UPDATE PEDIDOC SET TOTALPEDIDO = ?, DATAPEDIDO = ? WHERE CODEMPRESA = ? "
                                         "AND TIPOPEDIDO = ? AND CODPEDIDO = ?");
        item = &Banco::Prepara(tra, "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, "
                                    "CODGRADE, QUANTIDADE, PRECOUNIT, SEQUENCIA, ID_ITEM, CANCELADO) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')");
        d3 = &Banco::Prepara(tra, "INSERT INTO ECF_REGISTROD3 (CODEMPRESA, NUMDAV, NUMITEM, DT_INCLUSAO, CODPROD, "
                                  "DESCRICAO, QUANTIDADE, UNIDADE, VLRUNIT, TOTALLIQUIDO, CANCELADO) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')");
        espelhoI = &Banco::Prepara(tra, "INSERT INTO ESPELHOPEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, "
                                        "CODGRADE, SEQUENCIA, MD5) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // SEQUENCIA here receives the item's id, not its line number, unlike PEDIDOI and
        // ESPELHOPEDIDOI. The matching delete, apagaReservaI, must therefore be given the id too.
        reservaI = &Banco::Prepara(tra, "UPDATE OR INSERT INTO RESERVASI (CODRESERVA, CODPROD, QUANTIDADE, PRECO, "
                                        "CODGRADE, SEQUENCIA) VALUES (?, ?, ?, ?, ?, ?) MATCHING (CODRESERVA, CODPROD, "
                                        "CODGRADE, SEQUENCIA)");
        log = &Banco::Prepara(tra, "INSERT INTO MOVLOG (NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA, OBSERVACAO) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        espelhoC = &Banco::Prepara(tra, "INSERT INTO ESPELHOPEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, MD5) "
                                        "VALUES (?, ?, ?, ?, ?)");
        espelhoCAltera = &Banco::Prepara(tra, "UPDATE ESPELHOPEDIDOC SET MD5 = ? WHERE CODEMPRESA = ? AND "
                                              "TIPOPEDIDO = ? AND CODPEDIDO = ?");
        reservaC = &Banco::Prepara(tra, "INSERT INTO RESERVASC (CODRESERVA, DATARESERVA, CODEMPRESA, CODCLIENTE, "
                                        "CODPEDIDO) VALUES (?, ?, ?, ?, ?)");
        d2 = &Banco::Prepara(tra, "INSERT INTO ECF_REGISTROD2 (CODEMPRESA, NUMDAV, DATADAV, TITULODAV, VALORDAV) "
                                  "VALUES (?, ?, ?, ?, ?)");
        d2Altera = &Banco::Prepara(tra, "UPDATE ECF_REGISTROD2 SET VALORDAV = ? WHERE CODEMPRESA = ? AND NUMDAV = ?");
        apagaItem = &Banco::Prepara(tra, "DELETE FROM PEDIDOI WHERE CODEMPRESA = ? AND TIPOPEDIDO = ? AND "
                                         "CODPEDIDO = ? AND CODPROD = ? AND CODGRADE = ? AND SEQUENCIA = ?");
        apagaEspelhoI = &Banco::Prepara(tra, "DELETE FROM ESPELHOPEDIDOI WHERE CODEMPRESA = ? AND TIPOPEDIDO = ? AND "
                                             "CODPEDIDO = ? AND CODPROD = ? AND CODGRADE = ? AND SEQUENCIA = ?");
        apagaReservaI = &Banco::Prepara(tra, "DELETE FROM RESERVASI WHERE CODRESERVA = ? AND CODPROD = ? AND "
                                             "CODGRADE = ? AND SEQUENCIA = ?");
        d4 = &Banco::Prepara(tra, "INSERT INTO ECF_REGISTROD4 (ID, CODEMPRESA, NUMDAV, NUMITEM, DT_ALTERACAO, CODPROD, "
                                  "DESCRICAO, QUANTIDADE, UNIDADE, VLRUNIT, TOTALLIQUIDO, CANCELADO, TIPOALTERACAO) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', 'E')");
        // The new number is the first parameter and the old one the last, since SEQUENCIA is both
        // set and searched for.
        sequencia = &Banco::Prepara(tra, "UPDATE PEDIDOI SET SEQUENCIA = ? WHERE CODEMPRESA = ? AND TIPOPEDIDO = ? "
                                         "AND CODPEDIDO = ? AND CODPROD = ? AND CODGRADE = ? AND SEQUENCIA = ?");
        apagaD3 = &Banco::Prepara(tra, "DELETE FROM ECF_REGISTROD3 WHERE CODEMPRESA = ? AND NUMDAV = ?");
        tra->commit(&st);
        Check(st);
    }

    // Takes the texts in marker order, leaving out the timestamps. Liga overwrites the command's
    // own input buffer, so nothing remains from the previous row. These statements return no rows,
    // hence the null output arguments. A failure ends the process in Check, so callers have no
    // rollback to do.
    void Executa(ITransaction* tra, Comando& c, const std::vector<std::string>& v) {
        Liga(c, v, &agora);
        c.stmt->execute(&st, tra, c.in, c.inBuf.data(), nullptr, nullptr);
        Check(st);
    }

    // Only the key and the text vary. The action, user and time are constants, even for the entry
    // that reports a deletion.
    void Log(ITransaction* tra, const std::string& chave, const std::string& texto) {
        Executa(tra, *log, {"PEDIDOI", chave, "Inclusão", "MARIA", "10:00:00", "ORVALEN", texto});
    }

    // Writes one DAV twice, in two transactions, and returns the seconds for both. The number n
    // must differ between calls on the same database because the document keys come from it: n = 1
    // gives pedido D1000001, dav 2026D10000001 and reserva 900001.
    double Rodada(int n) {
        const std::string pedido = "D" + std::to_string(1000000 + n);
        const std::string dav = "2026D" + std::to_string(10000000 + n);
        const std::string chave = "00155" + pedido;
        const std::string md5(32, 'A');
        const std::string reserva = std::to_string(900000 + n);
        // The strings shared by the whole round are built before this point; those made for single
        // items are built inside the timed part.
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        Log(tra, chave, "Iniciando gravação/atualização do pedido");
        Executa(tra, *cab, {"001", "55", pedido, dav, "000010", "3000"});
        Executa(tra, *espelhoC, {"001", "55", pedido, "000010", md5});
        Log(tra, chave, "Iniciando gravação do pedido.");
        Executa(tra, *reservaC, {reserva, "001", "000010", pedido});
        for (int i = 1; i <= kItens; ++i) {
            // Line number and item id agree only in round 1. In round 2 the first item has seq 1
            // and id 301.
            const std::string prod = Codigo(i), seq = std::to_string(i), idItem = std::to_string(++id);
            Executa(tra, *item, {"001", "55", pedido, "000010", prod, "0000", "1", "10", seq, idItem});
            Executa(tra, *d3, {"001", dav, seq, prod, "PRODUTO " + prod, "1", "UN", "10", "10"});
            Executa(tra, *espelhoI, {"001", "55", pedido, prod, "0000", seq, md5});
            // Ends with idItem where the statements above use seq, because the reservation is
            // keyed by item id.
            Executa(tra, *reservaI, {reserva, prod, "1", "10", "0000", idItem});
            Log(tra, chave, "Inserção do item " + idItem + ", produto: " + prod);
        }
        Executa(tra, *d2, {"001", dav, "PEDIDO", "3000"});
        Log(tra, chave, "Finalizando operação." + pedido);
        // The first recording is committed on its own, so the second one works on stored rows in a
        // new transaction.
        tra->commit(&st);
        Check(st);

        // The second recording: one item cancelled, the rest renumbered and their D3 rewritten.
        const int primeiro = id - kItens;
        tra = Inicia();
        Log(tra, chave, "Iniciando gravação/atualização do pedido" + pedido);
        Executa(tra, *cabAltera, {"2990", "001", "55", pedido});
        Executa(tra, *espelhoCAltera, {md5, "001", "55", pedido});
        Log(tra, chave, "Pedido já gravado anteriormente, atualizando-o.MARIA");
        // primeiro is the id counter as it stood before this round. In round 2 that is 600 - 300 =
        // 300, so the cancelled item's id is 300 + 150 = 450, the value its insert received.
        const std::string prodCancelado = Codigo(kCancelado), idCancelado = std::to_string(primeiro + kCancelado);
        Executa(tra, *apagaItem, {"001", "55", pedido, prodCancelado, "0000", std::to_string(kCancelado)});
        // One D4 row is written per round, so 100000 + n is enough to keep its ID distinct.
        Executa(tra, *d4, {std::to_string(100000 + n), "001", dav, std::to_string(kCancelado), prodCancelado,
                           "PRODUTO " + prodCancelado, "1", "UN", "10", "10"});
        Executa(tra, *apagaEspelhoI, {"001", "55", pedido, prodCancelado, "0000", std::to_string(kCancelado)});
        Executa(tra, *apagaReservaI, {reserva, prodCancelado, "0000", idCancelado});
        Log(tra, chave, "Exclusão do item " + idCancelado + ", produto: " + prodCancelado);
        Executa(tra, *d2Altera, {"2990", "001", dav});
        // Removes all 300 D3 rows of the DAV, the cancelled one included. It has to run before the
        // loop, which inserts the 299 new ones under the same NUMDAV.
        Executa(tra, *apagaD3, {"001", dav});
        int seq = 0;
        // i is the old number and seq the new one. Items 1 to 149 are updated to the number they
        // already have, 151 becomes 150 and 300 becomes 299. The product code in the search also
        // keeps an update from touching a neighbour that has just taken the same number.
        for (int i = 1; i <= kItens; ++i) {
            if (i == kCancelado) continue;
            const std::string prod = Codigo(i), s = std::to_string(++seq);
            Executa(tra, *sequencia, {s, "001", "55", pedido, prod, "0000", std::to_string(i)});
            Executa(tra, *d3, {"001", dav, s, prod, "PRODUTO " + prod, "1", "UN", "10", "10"});
        }
        Log(tra, chave, "Finalizando operação." + pedido);
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

} // namespace

}  // namespace bench_dav

int bench_main_dav(int, char**) {
    using namespace bench_dav;
    // The process id in the name keeps two runs on one machine from using the same database file.
    std::string path = (fs::temp_directory_path() / ("mvbench-dav-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // Declared outside the inner block so that the figures survive it: they are printed after
        // both attachments are closed.
        bench::Corrida corrida;
        {
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            // Seeds the products and their stock with codes padded to six digits, matching Codigo,
            // and under company 001 and grade 0000, matching the sale.
            c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kItens) +
                            ") DO BEGIN INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, TIPOPROD) VALUES "
                            "(LPAD(:I, 6, '0'), 'PRODUTO ' || LPAD(:I, 6, '0'), 'UN', 'P'); INSERT INTO COMPPROD "
                            "(CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES (LPAD(:I, 6, '0'), '001', "
                            "'0000', 100000, 0); I = I + 1; END END");
            // Hands over the address of a local object, which is why the pointer is set back to
            // null before this block ends.
            TConexao::getInstancia().setConexao(&c);
            auto filial = std::make_unique<TFiliais>();
            filial->Codempresa = "001";
            TSessao::getInstancia().setFilialLogada(std::move(filial));
            auto usuario = std::make_unique<TCadusua>();
            // The same user name that the direct side writes to MOVLOG.
            usuario->Usuario = "MARIA";
            TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
            TParametrosBO::getInstancia(&c);
            // Must come after CriaEsquema, which copies the template only while a single
            // attachment is open, and after the tables exist, since Prepara compiles against them.
            // Being declared after c, it is also detached first.
            Direto direto(path);
            direto.Prepara();
            // Incremented before each call, so the direct rounds get n = 1, 2, 3 and so on, and
            // with them fresh document keys.
            int rodadaDireta = 0;
            corrida = bench::Corre(
                kRodadas, [&] { return Nossa(c); }, [&] { return direto.Rodada(++rodadaDireta); }, "dav-gravar");
            // The singletons are dropped while the connection still exists, and the shared
            // connection pointer is cleared last.
            TEstoqueBO::ResetInstance();
            TItemBO::ResetInstance();
            TParametrosBO::ResetInstance();
            TSessao::ResetInstance();
            TConexao::getInstancia().setConexao(nullptr);
        }
        std::printf("dav-gravar: %d items recorded, one cancelled and recorded again\n", kItens);
        bench::ImprimeTempos("dav-gravar", corrida);
        bench::ImprimeRazao("dav-gravar", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_dav: %s\n", e.what());
        rc = 1;
    }
    // With an error code, remove does not throw, and the result is ignored: a file that cannot be
    // deleted leaves the exit code as it was.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
