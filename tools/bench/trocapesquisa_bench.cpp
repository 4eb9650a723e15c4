// The exchange screen's origin search: the header statement built by the exchange business object
// over a 20-day period with a limit of 10, read into the screen's row set, then the items of one
// 200-item order read into the items row set; against the same two statements prepared once and
// fetched through Firebird's interface used directly. 200,000 orders, about 1,000,000 items,
// 50,000 exchange items.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "direto.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/trocabo.h"
#include "curto.h"

namespace bench_trocapesquisa {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

const int kPedidos = bench::Medida(200000, 4000);
const int kTrocas = bench::Medida(50000, 1000);
const int kRodadas = bench::Rodadas(9);

// Each EXECUTE BLOCK runs its whole loop inside the server, so filling the tables costs one call
// rather than one per row. Orders go back one day for every 200: with 200000 orders, order 199800
// gives (200000 - 199800) / 200 = 1, so 30/12/2025. Even orders have type '55' and odd ones '51'.
// An order has 5 items, except the last, which has 200 and makes the item read heavy.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) VALUES ('500', 'VENDA', '2', 'N', 'N')");
    // Clients, and the products after them, are numbered 1 to 1000 because the orders pick theirs
    // with MOD(..., 1000) + 1, which stays in that range. Order 200000 gets client 00000001.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                    "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES (LPAD(:I, 8, '0'), 'CLIENTE ' || :I, 'S'); "
                    "I = I + 1; END END");
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, GRADE) VALUES (LPAD(:I, 6, '0'), 'PRODUTO ' || :I, 'S', 0); "
                    "I = I + 1; END END");
    // One order a day every 200 orders: about 1,000 days back from 31/12/2025, the last order newest.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; DECLARE N INTEGER; BEGIN WHILE (I <= " +
        std::to_string(kPedidos) +
        ") DO BEGIN "
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO, CODOPER,"
        " CODVENDEDOR) VALUES ('01', IIF(MOD(:I, 2) = 0, '55', '51'), LPAD(:I, 8, '0'), LPAD(CAST(MOD(:I, 1000) + 1 AS INTEGER), 8, '0'),"
        " CAST('2025-12-31' AS DATE) - CAST(FLOOR((" + std::to_string(kPedidos) + " - :I) / 200) AS INTEGER), 100, 'S', '500', '0001'); "
        "N = IIF(:I = " + std::to_string(kPedidos) + ", 200, 5); K = 1; "
        "WHILE (K <= N) DO BEGIN "
        "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
        " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', IIF(MOD(:I, 2) = 0, '55', '51'), LPAD(:I, 8, '0'),"
        " LPAD(CAST(MOD(:I + :K, 1000) + 1 AS INTEGER), 6, '0'), '0000', :K, :K, 3, 30, 30, 'UN', LPAD(CAST(MOD(:I, 1000) + 1 AS INTEGER), 8, '0')); "
        "K = K + 1; END "
        "I = I + 1; END END");
    // The last order alone on the newest day, so it heads the list.
    c.ExecuteDirect("UPDATE PEDIDOC SET DATAPEDIDO = DATAPEDIDO - 1 WHERE DATAPEDIDO = '2025-12-31' AND CODPEDIDO <> '" +
                    std::string(8 - std::to_string(kPedidos).size(), '0') + std::to_string(kPedidos) + "'");
    // The product expression is the one the order items use with K = 1, so an exchange item names
    // the same product as item 1 of its origin order: I = 1 points at order 00000004, type '55',
    // product 000006. It takes back 1 of the 3 units sold, so the origin item still has a balance
    // of 2.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kTrocas) +
                    ") DO BEGIN "
                    "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, CODEMPRESADOCTOORIGEM,"
                    " TIPODOCTOORIGEM, CODDOCTOORIGEM, IDITEMDOCORIGEM) VALUES ('25' || LPAD(:I, 8, '0'), 1,"
                    " LPAD(CAST(MOD(:I * 4 + 1, 1000) + 1 AS INTEGER), 6, '0'), '0000', 1, '01', IIF(MOD(:I * 4, 2) = 0, '55', '51'),"
                    " LPAD(CAST(:I * 4 AS INTEGER), 8, '0'), 1); "
                    "I = I + 1; END END");
}

// Both ends are days of the period: 12 to 31 December is 20 days. Nossa and the direct side both
// build their statements from this one filter, so a change here reaches both.
TFiltroPesquisaDocumentos Filtro() {
    TFiltroPesquisaDocumentos f;
    f.DataIni = plat::EncodeDate(2025, 12, 12);
    f.DataFim = plat::EncodeDate(2025, 12, 31);
    f.Limite = 10;
    return f;
}

// The statement with "?" for its parameters, and their values in the order they appear.
struct Posicional {
    std::string sql;
    std::vector<plat::Variant> valores;
};

// Turns named parameters into Firebird's positional ones. A name used twice gets two "?" and its
// value twice: "A >= :X OR B = :X" becomes "A >= ? OR B = ?" with two copies of X. Names are
// compared in upper case. A name must occur once over Parametros and extras together, since a
// value is added for each match while one "?" is written, and the later values would otherwise
// shift.
Posicional Converte(const TConsultaSQL& c, const std::vector<std::pair<std::string, plat::Variant>>& extras = {}) {
    Posicional p;
    std::vector<std::pair<std::string, plat::Variant>> todos = c.Parametros;
    todos.insert(todos.end(), extras.begin(), extras.end());
    const std::string& s = c.Sql;
    for (std::size_t i = 0; i < s.size();) {
        // A colon inside quotes, as in '10:30', must not be read as a parameter. A doubled quote
        // needs no case of its own: 'a''b' is copied as two literals side by side, giving the same
        // text.
        if (s[i] == '\'') {  // literals pass as they are
            const std::size_t fim = s.find('\'', i + 1);
            p.sql += s.substr(i, fim - i + 1);
            i = fim + 1;
            continue;
        }
        if (s[i] == ':') {
            std::size_t j = i + 1;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            const std::string nome = plat::UpperCase(s.substr(i + 1, j - i - 1));
            for (const auto& [n, v] : todos)
                if (plat::UpperCase(n) == nome) p.valores.push_back(v);
            p.sql += "?";
            i = j;
            continue;
        }
        p.sql += s[i++];
    }
    return p;
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Set in the main function from what Prepara returns, and needed before the first Rodada. This
    // struct doesn't delete them.
    Comando* cabecalho{};
    Comando* itens{};
    Posicional pc, pi;

    // Texts and dates by the parameter's type.
    void Liga(Comando& c, const std::vector<plat::Variant>& valores) {
        // The input buffer follows the layout of the statement's metadata, so values and null
        // marks are written at the offsets it reports. Parameter k takes valores[k], so the list
        // needs at least as many values as the statement has parameters, in the order of the "?"
        // marks.
        auto* buf = reinterpret_cast<unsigned char*>(c.inBuf.data());
        const unsigned n = c.in->getCount(&st);
        for (unsigned k = 0; k < n; ++k) {
            const unsigned off = c.in->getOffset(&st, k);
            *reinterpret_cast<short*>(buf + c.in->getNullOffset(&st, k)) = 0;
            // The lowest bit of a Firebird type code only says that the column may be null, so it
            // is cleared before comparing.
            const unsigned tipo = c.in->getType(&st, k) & ~1u;
            if (tipo == SQL_TIMESTAMP) {
                int a, m, d;
                plat::DecodeDate(valores[k].AsDateTime(), a, m, d);
                // The time part stays zero, so the parameter means midnight at the start of that
                // day.
                ISC_TIMESTAMP ts{};
                ts.timestamp_date = this->m->getUtilInterface()->encodeDate(a, m, d);
                std::memcpy(buf + off, &ts, sizeof ts);
            } else {
                // This branch writes the SQL_VARYING layout: a two-byte length, then the bytes
                // with no terminator. "00200000" is stored as 8 followed by its eight characters.
                // A parameter that isn't a timestamp must therefore be described as varying text,
                // with room for the value.
                const std::string s = valores[k].AsString();
                auto len = static_cast<std::uint16_t>(s.size());
                std::memcpy(buf + off, &len, 2);
                std::memcpy(buf + off + 2, s.data(), s.size());
            }
        }
    }

    // Times the transaction, both bindings, both reads and the commit, but not the preparation,
    // which is done once beforehand. The row count is added to linhas, so the caller sets it to
    // zero first. The elapsed time is taken before the row vectors are destroyed, as in Nossa with
    // its row sets.
    double Rodada(std::size_t& linhas) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> cab, its;
        Liga(*cabecalho, pc.valores);
        Le(tra, *cabecalho, cab);
        Liga(*itens, pi.valores);
        Le(tra, *itens, its);
        linhas += cab.size() + its.size();
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

// The statement texts are built inside the timed part, because the screen's search includes that
// work in each round.
double Nossa(plat::db::Connection& c, std::size_t& linhas) {
    auto t0 = std::chrono::steady_clock::now();
    TConsultaSQL cab, itens;
    TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, Filtro());
    plat::RowSet cdsCabec, cdsItens;
    lancamentotroca::AbreCabecalhos(c, cab, cdsCabec);
    // The item load receives the header row set, so it is put on its first row beforehand. That
    // should be the 200-item order, the one the direct side names by its key; reading another
    // order's items would make the row counts differ.
    cdsCabec.First();
    lancamentotroca::CarregaItensCabecalho(c, itens, cdsCabec, cdsItens);
    linhas += static_cast<std::size_t>(cdsCabec.RecordCount() + cdsItens.RecordCount());
    return Seconds(t0);
}

} // namespace

}  // namespace bench_trocapesquisa

int bench_main_trocapesquisa(int, char**) {
    using namespace bench_trocapesquisa;
    // The process id in the name keeps two runs at the same time from using one database file.
    std::string path =
        (fs::temp_directory_path() / ("mvbench-trocapesquisa-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // The connection lives inside the try block, so it is closed before the file is removed at
        // the end.
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        auto t0 = std::chrono::steady_clock::now();
        Preenche(c);
        // Index statistics as a database in use has them (they were taken on empty tables).
        {
            plat::db::Query q(c);
            // Trim drops the blank padding of the system table's name column, and Coalesce treats
            // an empty system flag as a user index.
            q.SetSQL("Select Trim(Rdb$Index_Name) From Rdb$Indices Where Coalesce(Rdb$System_Flag, 0) = 0");
            std::vector<std::string> indices;
            // The names are collected and the query closed first, so no cursor is open on the
            // index table while the SET STATISTICS statements run.
            for (q.Open(); !q.Eof(); q.Next()) indices.push_back(q.Fields(0).AsString());
            q.Close();
            for (const auto& i : indices) c.ExecuteDirect("SET STATISTICS INDEX " + i);
        }
        {
            plat::db::Query q(c);
            q.SetSQL("Select Count(*), Max(Datapedido), Min(Datapedido) From Pedidoc");
            q.Open();
            // The time covers the filling and the statistics. Field 2 is the oldest date and field
            // 1 the newest, so the range prints from old to new.
            std::printf("data: %.1f s, %d orders, %s .. %s\n", Seconds(t0), q.Fields(0).AsInteger(),
                        q.Fields(2).AsString().c_str(), q.Fields(1).AsString().c_str());
        }
        // TConexao gets a plain pointer to the local connection, which is why it is cleared below
        // while c still exists. The logged branch is "01", the company of the orders and exchange
        // items written by Preenche.
        TConexao::get().setConexao(&c);
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        TSessao::get().setFilialLogada(std::move(filial));

        TConsultaSQL cab, itens;
        TTrocaBO::get().montarSQLPesquisaDocumentos(cab, itens, Filtro());
        Direto direto(path);
        direto.pc = Converte(cab);
        const std::string ultimo = plat::PadLeft(std::to_string(kPedidos), 8, '0');
        // The item statement also needs the key of one order, given here for the last one. Its
        // type follows the same parity rule as Preenche: 200000 is even, so "55", with code
        // "00200000". pc and pi must be filled before Prepara, which takes their text.
        direto.pi = Converte(itens, {{"CODEMPRESA", plat::Variant(std::string("01"))},
                                     {"TIPOPEDIDO", plat::Variant(std::string(kPedidos % 2 ? "51" : "55"))},
                                     {"CODPEDIDO", plat::Variant(ultimo)}});
        // Prepared statements outlive the transaction they were prepared in, so this one is
        // committed at once and Rodada opens its own.
        ITransaction* tra = direto.Inicia();
        direto.cabecalho = &direto.Prepara(tra, direto.pc.sql.c_str());
        direto.itens = &direto.Prepara(tra, direto.pi.sql.c_str());
        tra->commit(&direto.st);
        Check(direto.st);

        std::size_t nossa = 0, direta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Both sides add to their counter, so it is set to zero in each round; after the
                // race it holds the rows of the last round alone.
                nossa = 0;
                return Nossa(c, nossa);
            },
            [&] {
                direta = 0;
                return direto.Rodada(direta);
            },
            "trocapesquisa");
        // Equal counts show that both sides read the same amount. Fewer than 200 rows would mean
        // that the large order's items weren't fetched, and the times would say nothing about the
        // item read.
        if (nossa != direta || nossa < 200) {
            std::fprintf(stderr, "bench_trocapesquisa: rows differ (%zu, %zu)\n", nossa, direta);
            return 1;
        }
        std::printf("trocapesquisa: %d orders, %d exchange items, 20 days, limit 10, %zu rows, screen search\n",
                    kPedidos, kTrocas, nossa);
        bench::ImprimeTempos("trocapesquisa", corrida);
        bench::ImprimeRazao("trocapesquisa", corrida);
        TTrocaBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::get().setConexao(nullptr);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_trocapesquisa: %s\n", ex.what());
        rc = 1;
    }
    // With an error code, remove reports a failure there instead of throwing, so a file that can't
    // be deleted doesn't change the result.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
