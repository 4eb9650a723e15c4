// Stock reservation against Firebird's interface used directly, on one embedded database with the
// stock schema: a DAV of 200 plain products reserved item by item through TEstoqueBO (header
// check, COMPPROD read, RESERVASI lookup and upsert, stale-grade read) against the same five
// statements prepared once, run with their parameters in message buffers and read from them.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "dav/venda.h"
#include "direto.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/item.h"
#include "pos-stock/estoquebo.h"
#include "parameters/parametrosbo.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "curto.h"

namespace bench_estoque {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Codigo;
using bench::CriaEsquema;
using bench::Seconds;

// The seed loop, the sale and the direct rounds all count from 1 to this number, so each item
// finds its COMPPROD row under the same six-digit code.
constexpr int kItens = 200;
const int kRodadas = bench::Rodadas(7);
// ESTOQUE and QUANTBLOQUEADA among the columns of COMPPROD.
constexpr unsigned kEstoque = 2;
// Both are zero-based places in the output of "Select * From Compprod", so they follow the column
// order of the table: a column put in before them shifts them without any error from the engine.
constexpr unsigned kBloqueada = 3;

// Ours: the sale the DAV writers hand over, reserved item by item.
double Nossa(plat::db::Connection& c, TVenda& venda) {
    // The clock covers the start of the transaction and its commit, as it does in Direto::Rodada,
    // so both sides pay for the same boundaries.
    auto t0 = std::chrono::steady_clock::now();
    c.StartTransaction(1);
    TEstoqueBO& bo = TEstoqueBO::getInstancia(c);
    for (TItem* item : *venda.vItens) bo.efetuarReserva(*item, false, false, true);
    c.Commit(1);
    return Seconds(t0);
}

// A message buffer laid out by a statement's metadata; every field not null.
struct Mensagem {
    IMessageMetadata* meta;
    // Held as 64-bit words so that the buffer starts on an 8-byte boundary. The length is rounded
    // up: 20 bytes give 20 / 8 + 1 = 3 words, and 24 bytes give 4.
    std::vector<std::uint64_t> dados;
    std::vector<unsigned> off;
    // Points into dados, which is sized once in the constructor. Resizing dados later, or copying
    // the struct, would leave this pointer on the wrong storage.
    unsigned char* buf;

    Mensagem(IMessageMetadata* m, CheckStatusWrapper& st) : meta(m) {
        dados.resize(meta->getMessageLength(&st) / 8 + 1);
        buf = reinterpret_cast<unsigned char*>(dados.data());
        for (unsigned k = 0; k < meta->getCount(&st); ++k) {
            off.push_back(meta->getOffset(&st, k));
            *reinterpret_cast<short*>(buf + meta->getNullOffset(&st, k)) = 0;
        }
        Check(st);
    }
    // The setters copy raw bytes with no conversion, so the parameter must be described by the
    // metadata with exactly this type: a 32-bit integer here, a double in Dbl.
    void Int(unsigned k, std::int32_t v) { std::memcpy(buf + off[k], &v, 4); }
    void Dbl(unsigned k, double v) { std::memcpy(buf + off[k], &v, 8); }
    // Writes the layout of a VARCHAR field: a two-byte length, then the characters with no
    // terminator. "0000" takes 2 + 4 bytes. The text must fit the length the metadata declares,
    // since the copy does not look at it.
    void Txt(unsigned k, const std::string& v) {
        auto n = static_cast<std::uint16_t>(v.size());
        std::memcpy(buf + off[k], &n, 2);
        std::memcpy(buf + off[k] + 2, v.data(), n);
    }
    // Reads the value without looking at the null flag, which suits the two COMPPROD columns it is
    // used on, as the seed fills both.
    double LeDbl(unsigned k) const {
        double v;
        std::memcpy(&v, buf + off[k], 8);
        return v;
    }
};

// The statements belong to the attachment in banco_. The destructor body runs before the members
// are destroyed, so they are freed while the attachment is still there.
class Direto {
public:
    explicit Direto(const std::string& path) : banco_(path) {}
    ~Direto() {
        // A statement that was never prepared still has a null pointer and is passed over.
        for (Sentenca* s : {&cab_, &comp_, &res_, &upsert_, &antiga_})
            if (s->stmt) s->stmt->free(&banco_.st);
    }

    ITransaction* Inicia() {
        // With no parameter block the engine uses its defaults, a writing snapshot transaction
        // that waits on locks. The snapshot is taken anew in each round, so it sees what our side
        // has committed before it.
        ITransaction* t = banco_.att->startTransaction(&banco_.st, 0, nullptr);
        Check(banco_.st);
        return t;
    }

    // The transaction serves only to prepare. The statements stay with the attachment after its
    // commit and run later in the transaction of each round.
    void Prepara() {
        ITransaction* tra = Inicia();
        Prepara(tra, cab_, "SELECT CODRESERVA FROM RESERVASC WHERE CODRESERVA = ? AND CODEMPRESA = ? "
                           "AND ((COALESCE(RESERVASC.TIPOPEDIDO,'')= '') OR RESERVASC.TIPOPEDIDO = ?)");
        Prepara(tra, comp_, "Select * From Compprod Where CODPROD = ? And CODEMPRESA = ? And CODGRADE = ?");
        Prepara(tra, res_, "Select * From Reservasi Where CODRESERVA = ? And CODPROD = ? And CODGRADE = ? "
                           "And SEQUENCIA = ?");
        Prepara(tra, upsert_, "UPDATE OR INSERT INTO RESERVASI (CODRESERVA, CODPROD, QUANTIDADE, PRECO, BAIXADO, "
                              "CODGRADE, SEQUENCIA) VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (CODRESERVA, CODPROD, "
                              "CODGRADE, SEQUENCIA)");
        Prepara(tra, antiga_, "SELECT * FROM Reservasi WHERE CODRESERVA = ? AND CODPROD = ? AND SEQUENCIA = ?");
        tra->commit(&banco_.st);
        Check(banco_.st);
    }

    // Runs the five statements for each item inside one transaction. The reservation number must
    // be one our side has already committed, or the header check finds no row.
    double Rodada(int codReserva) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        // Gathers what was read so that the values are really used. With a stock of 1000 and
        // nothing blocked, an item whose header and stock rows are both found adds 1 + 1000 =
        // 1001.
        double soma = 0;
        for (int i = 1; i <= kItens; ++i) {
            const std::string prod = Codigo(i);
            cab_.in->Int(0, codReserva);
            cab_.in->Txt(1, "01");
            cab_.in->Txt(2, "55");
            soma += Um(cab_, tra);

            comp_.in->Txt(0, prod);
            comp_.in->Txt(1, "01");
            comp_.in->Txt(2, "0000");
            if (Um(comp_, tra)) soma += comp_.out->LeDbl(kEstoque) - comp_.out->LeDbl(kBloqueada);

            res_.in->Int(0, codReserva);
            res_.in->Txt(1, prod);
            res_.in->Txt(2, "0000");
            res_.in->Int(3, i);
            // The answer is not needed, because the upsert below decides by its MATCHING columns
            // whether to update or insert. The read is there because our side does it too.
            Um(res_, tra);

            upsert_.in->Int(0, codReserva);
            upsert_.in->Txt(1, prod);
            // Quantity 1 and price 10 are those of the items in the sale, and the sequence is the
            // item's number. Later rounds therefore match the same rows and update them instead of
            // adding more.
            upsert_.in->Dbl(2, 1);
            upsert_.in->Dbl(3, 10);
            upsert_.in->Txt(4, "");
            upsert_.in->Txt(5, "0000");
            upsert_.in->Int(6, i);
            upsert_.stmt->execute(&banco_.st, tra, upsert_.in->meta, upsert_.in->buf, nullptr, nullptr);
            Check(banco_.st);

            // Looks the item up without its grade, so a row kept under another grade would be
            // found as well.
            antiga_.in->Int(0, codReserva);
            antiga_.in->Txt(1, prod);
            antiga_.in->Int(2, i);
            Um(antiga_, tra);
        }
        tra->commit(&banco_.st);
        Check(banco_.st);
        if (soma < 0) std::printf("?");
        return Seconds(t0);
    }

private:
    // Only a SELECT gets an output message. For the upsert out stays null, so that statement must
    // go through execute and not through Um.
    struct Sentenca {
        IStatement* stmt = nullptr;
        std::unique_ptr<Mensagem> in, out;
    };

    void Prepara(ITransaction* tra, Sentenca& s, const char* sql) {
        // Length 0 tells the engine that the text ends at its null character, and 1 is the SQL
        // dialect. The metadata is asked for along with the prepare because the message buffers
        // are laid out from it right away.
        s.stmt = banco_.att->prepare(&banco_.st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
        Check(banco_.st);
        s.in = std::make_unique<Mensagem>(s.stmt->getInputMetadata(&banco_.st), banco_.st);
        if (s.stmt->getType(&banco_.st) == isc_info_sql_stmt_select)
            s.out = std::make_unique<Mensagem>(s.stmt->getOutputMetadata(&banco_.st), banco_.st);
        Check(banco_.st);
    }

    // Opens the statement and fetches its first row; true when there was one.
    bool Um(Sentenca& s, ITransaction* tra) {
        IResultSet* rs = s.stmt->openCursor(&banco_.st, tra, s.in->meta, s.in->buf, s.out->meta, 0);
        Check(banco_.st);
        // The row lands in s.out, which keeps its former contents when there is none, so a caller
        // may read it only after true.
        const bool achou = rs->fetchNext(&banco_.st, s.out->buf) == IStatus::RESULT_OK;
        rs->close(&banco_.st);
        Check(banco_.st);
        return achou;
    }

    bench::Banco banco_;
    Sentenca cab_, comp_, res_, upsert_, antiga_;
};

} // namespace

}  // namespace bench_estoque

int bench_main_estoque(int, char**) {
    using namespace bench_estoque;
    std::string path = (fs::temp_directory_path() / ("mvbench-estoque-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // Declared outside the inner block because the figures are printed after both attachments
        // have closed.
        bench::Corrida corrida;
        {
            plat::db::Connection c(params);
            CriaEsquema(c);
            // LPAD gives the same six-digit codes as Codigo, and the company and grade are the
            // ones Rodada binds.
            c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kItens) +
                            ") DO BEGIN INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) "
                            "VALUES (LPAD(:I, 6, '0'), '01', '0000', 1000, 0); I = I + 1; END END");
            TConexao::getInstancia().setConexao(&c);
            auto filial = std::make_unique<TFiliais>();
            filial->Codempresa = "01";
            TSessao::getInstancia().setFilialLogada(std::move(filial));
            TParametrosBO::getInstancia(&c);

            TVenda venda;
            // The company "01" and order type "55" set here are repeated in the header check of
            // Rodada; change them in both places.
            venda.vTipoDAV = 2;
            venda.vCabecalho->Codempresa = "01";
            venda.vCabecalho->Tipopedido = "55";
            venda.vCabecalho->Codpedido = "000777";
            venda.vParametrosDav = std::make_unique<TParamdav>();
            for (int i = 1; i <= kItens; ++i) {
                auto item = std::make_unique<TItem>();
                item->IdItem = item->Sequencial = i;
                item->Quantidade = 1;
                item->PrecoVenda = 10;
                item->Unidade = "UN";
                item->CodGrade = "0000";
                auto produto = std::make_unique<TProduto>();
                produto->Codprod = Codigo(i);
                produto->Unidadesaida = "UN";
                item->SetProduto(std::move(produto));
                venda.adicionarItem(std::move(item));
            }
            // Created after the schema, since the statements can only be prepared once their
            // tables exist.
            Direto direto(path);
            direto.Prepara();
            // The direct way works on the reservation our first round made: ours runs first in the first round.
            corrida = bench::Corre(
                kRodadas, [&] { return Nossa(c, venda); },
                [&] { return direto.Rodada(venda.vReservasC->Codreserva); }, "estoque-reserva");
            // These instances outlive the block while the connection c does not, so they are
            // dropped, and the shared pointer to c cleared, before it is destroyed.
            TEstoqueBO::ResetInstance();
            TParametrosBO::ResetInstance();
            TSessao::ResetInstance();
            TConexao::getInstancia().setConexao(nullptr);
        }
        // The medians are seconds for a whole round: 0.05 s for 200 items prints as 4000 items/s.
        std::printf("estoque-reserva: %.0f items/s, direct %.0f items/s (%d items)\n",
                    kItens / corrida.nossa.Mediana(), kItens / corrida.direta.Mediana(), kItens);
        bench::ImprimeTempos("estoque-reserva", corrida);
        bench::ImprimeRazao("estoque-reserva", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_estoque: %s\n", e.what());
        rc = 1;
    }
    // The error code overload keeps a failed removal from throwing or changing the result.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
