// The customer selection's listing grid (TFFiltroCl: PMontaSelecao, then PCarregaGrade with its
// sale-date updates) for 20,000 customers, 2,000 of them with ten orders each, 15 columns of which
// six come from related tables and two are the first and last sale, against one direct pass through
// Firebird's interface: the selection fetched once, one grouped read of the orders, the related rows
// hashed, the same texts formatted and the same updates, each in its own transaction.
#include <firebird/Interface.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "direto.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/editmask.h"
#include "platform/text/text.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "curto.h"

namespace bench_filtrocl {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

// Both pairs of sizes keep ten customers for each one with orders (20000 / 2000 and 2000 / 200).
// Preenche relies on that whole quotient to pick who gets orders.
const int kClientes = bench::Medida(20000, 2000);
const int kComPedidos = bench::Medida(2000, 200);
const int kRodadas = bench::Rodadas(7);

// Fills the related tables first, then the customers that point at them with their orders, and
// last the column setup the grid is built from.
void Preenche(plat::db::Connection& c) {
    // Ten rows in each table, with keys padded to three or four digits. The customers build their
    // codes with the same padding, so each code finds its row.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN "
                    "INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES (LPAD(:I, 3, '0'), 'SEGMENTO ' || :I); "
                    "INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES (LPAD(:I, 3, '0'), 'STATUS ' || :I); "
                    "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES (LPAD(:I, 3, '0'), 'PRAZO ' || :I); "
                    "INSERT INTO TRANSPT (CODTRANSPT, NOME) VALUES (LPAD(:I, 4, '0'), 'TRANSPORTADORA ' || :I); "
                    "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES (LPAD(:I, 4, '0'), 'VENDEDOR ' || :I); "
                    "I = I + 1; END END");
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES (LPAD(:I, 5, '0'), 'CIDADE ' || :I, 'MG'); "
                    "I = I + 1; END END");
    // Everything derives from I, so each run has the same data. Customer 20 is even: a person with
    // the 11-digit number 11111111120. Odd ones are companies with 14 digits. With a step of 10,
    // customer 20 also gets ten orders, dated N * 7 + 20 days after 1 January 2024, so its first
    // sale is 28 January and its last 31 March.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kClientes) + ") DO BEGIN "
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, FONE, LIMITECREDITO, DT_CADASTRO, "
        "CODCIDADE, CODCLASCLI, CODSEGMENTO, CODVENDEND1, CODTRANSPT, CODPRAZO, ESTADO) VALUES (LPAD(:I, 8, '0'), "
        "'CLIENTE NUMERO ' || :I, IIF(MOD(:I, 2) = 0, LPAD(:I, 11, '1'), LPAD(:I, 14, '2')), IIF(MOD(:I, 2) = 0, 'F', "
        "'J'), 'RUA ' || :I, 'BAIRRO ' || MOD(:I, 40), '3133' || LPAD(:I, 6, '0'), MOD(:I, 1000) * 10.5, "
        "DATEADD(MOD(:I, 3000) DAY TO CAST('2015-01-01' AS TIMESTAMP)), LPAD(MOD(:I, 100) + 1, 5, '0'), "
        "LPAD(MOD(:I, 10) + 1, 3, '0'), LPAD(MOD(:I, 10) + 1, 3, '0'), LPAD(MOD(:I, 10) + 1, 4, '0'), "
        "LPAD(MOD(:I, 10) + 1, 4, '0'), LPAD(MOD(:I, 10) + 1, 3, '0'), 'MG'); "
        "IF (MOD(:I, " + std::to_string(kClientes / kComPedidos) + ") = 0) THEN BEGIN "
        "  INSERT INTO PEDIDOC (CODEMPRESA, CODCLIENTE, TIPOPEDIDO, CODPEDIDO, DATAPEDIDO) SELECT '01', LPAD(:I, 8, '0'), "
        "  '51', LPAD(:I, 8, '0') || '-' || N, DATEADD(N * 7 + MOD(:I, 30) DAY TO CAST('2024-01-01' AS TIMESTAMP)) FROM "
        "  (SELECT 1 AS N FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE "
        "  UNION ALL SELECT 4 FROM RDB$DATABASE UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM "
        "  RDB$DATABASE UNION ALL SELECT 7 FROM RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE UNION ALL SELECT 9 "
        "  FROM RDB$DATABASE UNION ALL SELECT 10 FROM RDB$DATABASE) T; "
        "END "
        "I = I + 1; END END");
    // Removes columns already set up for this form, so that the grid has exactly the fifteen
    // below.
    c.ExecuteDirect("DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'");
    // Table, field, title and width. The order is also that of the cells Rodada fills by index: 0
    // to 8 from the customer, 9 to 14 from the related tables. Moving a row here means moving it
    // there.
    const char* colunas[][4] = {{"CLIENTE", "CODCLIENTE", "Código", "8"},     {"CLIENTE", "NOME", "Nome", "40"},
                                {"CLIENTE", "CGCCPF", "CGC/CPF", "18"},       {"CLIENTE", "ENDERECO", "Endereço", "40"},
                                {"CLIENTE", "FONE", "Telefone", "14"},        {"CLIENTE", "LIMITECREDITO", "Limite", "14"},
                                {"CLIENTE", "DT_CADASTRO", "Cadastro", "10"}, {"CLIENTE", "DT_PRIMVENDA", "Primeira", "10"},
                                {"CLIENTE", "DT_ULTVENDA", "Última", "10"},   {"CIDADES", "CIDADE", "Cidade", "25"},
                                {"CLASCLI", "DESCRICAO", "Status", "20"},     {"CADSEGM", "DESCRICAO", "Segmento", "20"},
                                {"VENDEND", "NOME", "Vendedor", "20"},        {"TRANSPT", "NOME", "Transportadora", "20"},
                                {"CONDPAG", "DESCRICAO", "Prazo", "20"}};
    int n = 0;
    for (const auto& col : colunas) {
        c.ExecuteDirect(std::string("INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, "
                                    "SELECIONADO, TAMANHO, MASCARA, CALCULADO, FORMULA, TOTALCOL) VALUES ('FFILTROCL', '") +
                        col[0] + "', '" + col[1] + "', '" + col[2] + "', " + std::to_string(n) + ", " +
                        std::to_string(n) + ", 'S', 'N', " + col[3] + ", '', 'N', '', 'N')");
        ++n;
    }
}

// Zero or less means no date and gives an empty cell; R returns 0 for a null column. Day 42005
// gives 01/01/2015.
std::string Data(double dia) { return dia > 0 ? plat::FormatDateTime("dd/mm/yyyy", TDateTime(dia)) : std::string(); }

// Firebird counts days from 17 November 1858 and TDateTime from 30 December 1899, 15018 days
// later. 1 January 2024 is 45292 here and 60310 there. The time of day is dropped, which loses
// nothing as the seeded orders are all at midnight.
ISC_TIMESTAMP Timestamp(double dia) {
    ISC_TIMESTAMP ts{};
    ts.timestamp_date = static_cast<ISC_DATE>(std::floor(dia) + 15018);
    ts.timestamp_time = 0;
    return ts;
}

// The direct way.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // These point at statements owned by Banco, which keeps each in its own allocation, so they
    // stay valid while more are prepared. They must be set before the first round.
    Comando *clientes{}, *pedidos{}, *primeira{}, *ultima{};
    std::vector<Comando*> relacionadas;  // CIDADES, CLASCLI, CADSEGM, VENDEND, TRANSPT, CONDPAG: key, value
    // The needed columns of the selection by name: their place in the output message.
    std::unordered_map<std::string, unsigned> colunas;

    // Needs clientes to be set. When two output columns share a name, emplace keeps the first one.
    void Localiza() {
        for (unsigned k = 0; k < clientes->nOut; ++k) {
            colunas.emplace(clientes->out->getAlias(&st, k), k);
            Check(st);
        }
    }
    // Only the columns the grid shows are decoded from each fetched row.
    std::string T(const unsigned char* buf, const char* nome) const {
        // A name the selection does not return throws out_of_range here, which ends the benchmark
        // instead of comparing wrong cells.
        const unsigned k = colunas.at(nome);
        if (*reinterpret_cast<const short*>(buf + clientes->nul[k])) return "";
        const unsigned char* d = buf + clientes->off[k];
        // A VARCHAR carries its own length in the first two bytes. Other columns are taken as
        // fixed text at full width, trailing blanks included, which is why codes are trimmed
        // before they serve as keys.
        if (clientes->tipo[k] == SQL_VARYING) {
            std::uint16_t n;
            std::memcpy(&n, d, 2);
            return std::string(reinterpret_cast<const char*>(d + 2), n);
        }
        return std::string(reinterpret_cast<const char*>(d), clientes->len[k]);
    }
    // A null gives 0, which Data then shows as an empty cell.
    double R(const unsigned char* buf, const char* nome) const {
        const unsigned k = colunas.at(nome);
        if (*reinterpret_cast<const short*>(buf + clientes->nul[k])) return 0;
        const unsigned char* d = buf + clientes->off[k];
        if (clientes->tipo[k] == SQL_TIMESTAMP) {
            ISC_TIMESTAMP ts{};
            std::memcpy(&ts, d, sizeof ts);
            // The time counts ten-thousandths of a second, 864,000,000 to a day, so noon is
            // 432,000,000 and adds 0.5.
            return (static_cast<double>(ts.timestamp_date) - 15018) + ts.timestamp_time / 864000000.0;
        }
        double v = 0;
        // Anything that is not a timestamp is read as an 8-byte double, so only columns described
        // that way may be asked for.
        std::memcpy(&v, d, 8);
        return v;
    }

    // Reads everything in one transaction, joins it in memory, then formats the rows and writes
    // the sale dates back customer by customer. The clock covers all of it, the updates too.
    double Rodada(std::vector<std::vector<std::string>>& grade) {
        auto t0 = std::chrono::steady_clock::now();
        grade.clear();
        ITransaction* tra = Inicia();
        std::vector<Linha> ps;
        // The needed columns of every selected customer, in the statement's order.
        std::vector<std::vector<std::string>> cs;
        // Credit limit and registration date, kept at the same index as the texts in cs.
        std::vector<std::pair<double, double>> reaisCs;
        // The order matters: the first five go to cells by position, and the six codes from index
        // 5 on follow the order of relacionadas.
        static const char* textos[] = {"CODCLIENTE", "NOME", "CGCCPF", "ENDERECO", "FONE", "CODCIDADE", "CODCLASCLI",
                                       "CODSEGMENTO", "CODVENDEND1", "CODTRANSPT", "CODPRAZO"};
        {
            Liga(*clientes, {});
            IResultSet* rs = clientes->stmt->openCursor(&st, tra, clientes->in, clientes->inBuf.data(), clientes->out, 0);
            Check(st);
            // The one row buffer is overwritten by each fetch, so the texts are copied out before
            // the next.
            const auto* buf = reinterpret_cast<const unsigned char*>(clientes->outBuf.data());
            while (rs->fetchNext(&st, clientes->outBuf.data()) == IStatus::RESULT_OK) {
                std::vector<std::string> t;
                t.reserve(11);
                for (const char* n : textos) t.push_back(T(buf, n));
                cs.push_back(std::move(t));
                reaisCs.emplace_back(R(buf, "LIMITECREDITO"), R(buf, "DT_CADASTRO"));
            }
            // The loop stops on an error just as it does at the last row; this check tells the two
            // apart.
            Check(st);
            rs->close(&st);
            Check(st);
        }
        Liga(*pedidos, {});
        Le(tra, *pedidos, ps);
        std::vector<std::unordered_map<std::string, std::string>> mapas(relacionadas.size());
        for (size_t i = 0; i < relacionadas.size(); ++i) {
            std::vector<Linha> r;
            Liga(*relacionadas[i], {});
            Le(tra, *relacionadas[i], r);
            // The code is trimmed on both sides of the lookup, since a fixed-width column comes
            // with trailing blanks.
            for (auto& l : r) mapas[i].emplace(plat::Trim(l.textos[0]), l.textos[1]);
        }
        // All rows have been copied by now, so the reading transaction ends before the first
        // update starts its own.
        tra->commit(&st);
        Check(st);
        std::unordered_map<std::string, std::pair<double, double>> datas;
        // The two reals are the MIN and MAX of the grouped read, in that order: first sale, last
        // sale.
        for (const auto& p : ps) datas.emplace(plat::Trim(p.textos[0]), std::make_pair(p.reais[0], p.reais[1]));
        // Each call is a whole transaction, started and committed for one date of one customer.
        // With 2,000 customers who have orders, that is 4,000 commits in a round.
        auto atualiza = [this](Comando* c, const std::string& cod, double dia) {
            ITransaction* t = Inicia();
            const ISC_TIMESTAMP ts = Timestamp(dia);
            Liga(*c, {cod}, &ts);
            c->stmt->execute(&st, t, c->in, c->inBuf.data(), nullptr, nullptr);
            Check(st);
            t->commit(&st);
            Check(st);
        };
        for (size_t r = 0; r < cs.size(); ++r) {
            const auto& l = cs[r];
            const std::string cod = plat::Trim(l[0]);
            // Cells start empty and stay so when nothing is found, as for the sale dates of a
            // customer without orders.
            std::vector<std::string> linha(15);
            linha[0] = l[0];
            linha[1] = l[1];
            const std::string cgc = plat::Trim(l[2]);
            // The length picks the mask: 11 digits give 111.111.111-20, and 14 give
            // 22.222.222/2222-21. An empty number is left empty instead of showing the bare
            // punctuation.
            linha[2] = cgc.empty() ? cgc
                                   : plat::FormatMaskText(cgc.size() < 12 ? "000\\.000\\.000\\-00;0;"
                                                                          : "00\\.000\\.000\\/0000\\-00;0;",
                                                          cgc);
            linha[3] = l[3];
            linha[4] = l[4];
            linha[5] = plat::FloatToStr(reaisCs[r].first);
            linha[6] = Data(reaisCs[r].second);
            auto d = datas.find(cod);
            if (d != datas.end()) {
                linha[7] = Data(d->second.first);
                linha[8] = Data(d->second.second);
                atualiza(primeira, cod, d->second.first);
                atualiza(ultima, cod, d->second.second);
            }
            for (size_t i = 0; i < mapas.size(); ++i) {
                // Map i answers for code 5 + i and fills cell 9 + i: for i = 0 the city code in
                // l[5] gives the city name in linha[9]. An unknown code leaves the cell blank.
                auto m = mapas[i].find(plat::Trim(l[5 + i]));
                if (m != mapas[i].end()) linha[9 + i] = m->second;
            }
            // Rows keep the order of the selection, which the cell by cell comparison at the end
            // depends on.
            grade.push_back(std::move(linha));
        }
        return Seconds(t0);
    }
};

// The selection must be built before the grid is loaded from it. The two parts are timed from the
// same start, so the grid's share is the difference.
double Nossa(TFFiltroCl& tela, std::vector<std::vector<std::string>>& grade) {
    auto t0 = std::chrono::steady_clock::now();
    tela.PMontaSelecao();
    const double selecao = Seconds(t0);
    tela.PCarregaGrade();
    const double total = Seconds(t0);
    // Copied after the total is taken, so the copy for the comparison costs our side nothing.
    grade = tela.GradeVendas.linhas;
    std::printf("  selection %.3f s, grid %.3f s\n", selecao, total - selecao);
    return total;
}

}  // namespace

}  // namespace bench_filtrocl

int bench_main_filtrocl(int argc, char** argv) {
    using namespace bench_filtrocl;
    // Qt reads this variable when QApplication is constructed, so it is set first. A platform
    // already chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Puts an empty function in place before the screen is created, so that it is the one called
    // during the race.
    TFFiltroCl::RegistraUso() = [](const std::string&, const std::string&) {};
    std::string path = (fs::temp_directory_path() / ("mvbench-filtrocl-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        // The screen as the customer screen opens it (its lists read at creation, outside the race).
        TFFiltroCl tela(nullptr, &c);
        // The selection is the screen's own statement, fetched whole by the direct way too.
        tela.PMontaSelecao();
        // The engine takes only "?" parameters, so the named ones become literals. The range
        // covers every seeded code, from 00000001 to that of the last customer.
        std::string selecao = plat::ReplaceAll(tela.QrSelecao().CommandText(), ":PCodClienteInic", "'00000000'");
        selecao = plat::ReplaceAll(selecao, ":PCodClienteFim", "'99999999'");
        Direto direto(path);
        ITransaction* tra = direto.Inicia();
        direto.clientes = &direto.Prepara(tra, selecao.c_str());
        direto.Localiza();
        // Rodada reads the code as the first text and the two dates as the first and second real,
        // so the column order is fixed.
        direto.pedidos = &direto.Prepara(tra, "SELECT CODCLIENTE, MIN(DATAPEDIDO), MAX(DATAPEDIDO) FROM PEDIDOC WHERE "
                                              "CODCLIENTE IS NOT NULL GROUP BY CODCLIENTE");
        // Key first, then the text to show, in the order of cells 9 to 14.
        for (const char* sql : {"SELECT CODCIDADE, CIDADE FROM CIDADES", "SELECT CODCLASCLI, DESCRICAO FROM CLASCLI",
                                "SELECT CODSEGMENTO, DESCRICAO FROM CADSEGM", "SELECT CODVENDEDOR, NOME FROM VENDEND",
                                "SELECT CODTRANSPT, NOME FROM TRANSPT", "SELECT CODPRAZO, DESCRICAO FROM CONDPAG"})
            direto.relacionadas.push_back(&direto.Prepara(tra, sql));
        direto.primeira = &direto.Prepara(tra, "UPDATE CLIENTE SET DT_PRIMVENDA = ? WHERE CODCLIENTE = ?");
        direto.ultima = &direto.Prepara(tra, "UPDATE CLIENTE SET DT_ULTVENDA = ? WHERE CODCLIENTE = ?");
        // The prepared statements remain usable after this commit; each round brings its own
        // transactions.
        tra->commit(&direto.st);
        Check(direto.st);
        std::vector<std::vector<std::string>> nossa, direta;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Emptied before Nossa starts its clock, so freeing the rows of the previous round
                // is not measured. The direct side does the same below.
                nossa.clear();
                return Nossa(tela, nossa);
            },
            [&] {
                direta.clear();
                return direto.Rodada(direta);
            },
            "filtrocl");
        {
            // Compares what the last round of each side left. The row count is checked as well,
            // because two results that were equally short would otherwise pass as equal.
            if (nossa != direta || nossa.size() != static_cast<size_t>(kClientes)) {
                std::fprintf(stderr, "bench_filtrocl: results differ (%zu rows, %zu rows)\n", nossa.size(),
                             direta.size());
                // Shows the first differing cell only. When just the number of rows differs, the
                // counts printed above are all there is to see.
                for (size_t r = 0; r < std::min(nossa.size(), direta.size()); ++r)
                    for (size_t k = 0; k < nossa[r].size() && k < direta[r].size(); ++k)
                        if (nossa[r][k] != direta[r][k]) {
                            std::fprintf(stderr, "row %zu column %zu: '%s' / '%s'\n", r, k, nossa[r][k].c_str(),
                                         direta[r][k].c_str());
                            return 1;
                        }
                return 1;
            }
        }
        std::printf("filtrocl: %d customers (%d with ten orders), 15 columns, PMontaSelecao + PCarregaGrade\n",
                    kClientes, kComPedidos);
        bench::ImprimeTempos("filtrocl", corrida);
        bench::ImprimeRazao("filtrocl", corrida);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_filtrocl: %s\n", ex.what());
        rc = 1;
    }
    std::error_code ec;
    // By now the screen and both attachments, all local to the try block, have been destroyed, so
    // the database file is no longer in use.
    fs::remove(path, ec);
    return rc;
}
