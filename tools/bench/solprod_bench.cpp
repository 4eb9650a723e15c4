// The unavailable-product report against the same work done directly: 50,000 request items with
// type-3 grades (the grade text composed from the sub-grades) printed in the product layout with
// grades to a port mapped to a file, against the same statement fetched through Firebird's
// interface and the same lines written with one buffered stream. Prints "solprod ratio X.XX"
// (report time over direct time).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "direto.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/exchanges/unavailable/relatoriosolprod.h"
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"
#include "curto.h"

namespace bench_solprod {

namespace {

// 500 requests of 100 items make the 50,000 rows.
const int kSolicitacoes = bench::Medida(500, 20);
constexpr int kItensPorSolicitacao = 100;
const int kRodadas = bench::Rodadas(9);

// Fills with blanks up to the column and never cuts: text already longer than that stays whole and
// pushes the following columns right.
void Pad(std::string& linha, int coluna) {
    if (static_cast<int>(linha.size()) < coluna) linha.append(static_cast<size_t>(coluna) - linha.size(), ' ');
}

// Fills the sub-grades, request headers and items in one transaction.
void Popula(plat::db::Connection& c) {
    c.StartTransaction(1);
    plat::db::Query q(c);
    // Both divisions use the codes 01 to 10, so a code is unique only together with its
    // TIPODIVISAO. Grade "0804" means 08 of division 1 and 04 of division 2.
    for (int d = 1; d <= 2; ++d)
        for (int s = 1; s <= 10; ++s) {
            q.SetSQL("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES (:C, :D, :T)");
            q.ParamByName("C").AsString(plat::FormatFloat("00", s));
            q.ParamByName("D").AsString((d == 1 ? "COR " : "TAM ") + std::to_string(s));
            q.ParamByName("T").AsInteger(d);
            q.ExecSQL();
        }
    q.SetSQL("INSERT INTO SOL_PROD_IND_C (NUM_SOLICITACAO, DATA, CODEMPRESA, CODVENDEDOR, COD_CLIENTE, NOME_CLIENTE) "
             "VALUES (:N, :D, '01', '0000', :C, 'CLIENTE')");
    // A second query object, so that header and item inserts keep their own statement while they
    // alternate in the loop.
    plat::db::Query i(c);
    i.SetSQL("INSERT INTO SOL_PROD_IND_I (NUM_SOLICITACAO, CODPROD, DESCRICAO, CODGRADE, QTDE_SOL, PRECO_ATUAL, "
             "ENVIAR_EMAIL) VALUES (:N, :P, :DS, :G, :Q, 1, 0)");
    for (int n = 1; n <= kSolicitacoes; ++n) {
        q.ParamByName("N").AsInteger(n);
        // The day stays within 1 to 28 and so exists in each month: n = 13 gives 14 February.
        q.ParamByName("D").AsDate(plat::EncodeDate(2026, 1 + n % 12, 1 + n % 28));
        q.ParamByName("C").AsString(bench::Codigo(n) + "00");
        q.ExecSQL();
        for (int k = 0; k < kItensPorSolicitacao; ++k) {
            i.ParamByName("N").AsInteger(n);
            i.ParamByName("P").AsString(bench::Codigo(1 + (n * 7 + k) % 3000));
            i.ParamByName("DS").AsString("PRODUTO DE TESTE NUMERO " + std::to_string(k));
            // The units digit of k picks the first half and the tens digit the second: k = 37
            // gives "0804". The 100 items of a request thus cover all 100 combinations once.
            i.ParamByName("G").AsString(plat::FormatFloat("00", 1 + k % 10) + plat::FormatFloat("00", 1 + (k / 10) % 10));
            // Runs from 1 to 25 in steps of 1.5 and starts again at k = 17, so some quantities
            // have a fraction.
            i.ParamByName("Q").AsFloat(1 + (k % 17) * 1.5);
            i.ExecSQL();
        }
    }
    c.Commit(1);
}

// Timed from creating the query to closing the print job, so fetching, composing the grades and
// output all count.
double Relatorio(plat::db::Connection& c, const std::string& sql) {
    auto t0 = std::chrono::steady_clock::now();
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    plat::RowSet linhas;
    linhas.LoadFromQuery(q);
    TPrintFast pf;
    // Does not reach a real port: the Mirvano.ini written by bench_main_solprod maps this name to
    // a file.
    pf.PrinterPort = "LPT1";
    pf.PageWidth = 159;
    pf.SetPageHeader(false);
    if (!pf.inicializa()) std::abort();
    TClassSolProdNaoDispDAO dao(c);
    TRelatorioSolProd r(dao);
    TOpcoesRelatorioSolProd o;
    // Selects the layout with grades, whose columns Direto writes by hand.
    o.grades = true;
    r.Imprime(pf, linhas, o, nullptr);
    pf.novaPagina();
    pf.finaliza();
    return bench::Seconds(t0);
}

// Does the report's work by hand: fetches the same statement, composes the grade texts and writes
// the lines to its own file. Both statements are prepared inside the timed part.
double Direto(bench::Banco& b, const std::string& sql, const std::string& arquivo) {
    auto t0 = std::chrono::steady_clock::now();
    Firebird::ITransaction* tra = b.Inicia();
    bench::Comando& c = b.Prepara(tra, sql.c_str());
    std::vector<bench::Linha> linhas;
    b.Le(tra, c, linhas);
    // One execution brings both halves of a grade, so the two markers take the first and second
    // pair of digits.
    bench::Comando& s = b.Prepara(
        tra, "select TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE as DESCRICAO from SUBGRADE where CODSUBGRADE = ? and "
             "TIPODIVISAO = 1 union select TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE as DESCRICAO from SUBGRADE where "
             "CODSUBGRADE = ? and TIPODIVISAO = 2");
    // Each grade code is looked up once per round. With 100 distinct codes in the data, that is
    // 100 queries instead of 50,000.
    std::map<std::string, std::string> grades;
    std::FILE* porta = std::fopen(arquivo.c_str(), "wb");
    // Static because the stream uses it until fclose; setvbuf has to come before the first write.
    static char buffer[1 << 16];
    std::setvbuf(porta, buffer, _IOFBF, sizeof buffer);
    TPrintFast tabela;  // only for its translation table
    // Accents are converted before writing, and the line end is written explicitly since the file
    // is opened in binary mode.
    auto grava = [&](const std::string& l) {
        const std::string t = tabela.converteAcentos(l);
        std::fwrite(t.data(), 1, t.size(), porta);
        std::fwrite("\r\n", 1, 2, porta);
    };
    std::string l = "PRODUTO ";
    Pad(l, 10);
    l += "DESCRICAO ";
    Pad(l, 70);
    l += "GRADE ";
    Pad(l, 80);
    l += "DESCRICAO ";
    Pad(l, 120);
    l += "QTDE. SOLICITADA ";
    Pad(l, 141);
    l += "DATA SOLICITACAO ";
    grava(l);
    grava(std::string(159, '='));
    std::vector<bench::Linha> sub;
    for (const auto& r : linhas) {
        const std::string cod = plat::Trim(r.textos[2]);
        auto it = grades.find(cod);
        if (it == grades.end()) {
            // "0804" is bound as "08" and "04". A code shorter than two characters would make the
            // second substr throw.
            b.Liga(s, {cod.substr(0, 2), cod.substr(2, 2)});
            b.Le(tra, s, sub);
            std::string d;
            // With both halves found the text is, for example, "COR 8 TAM 4". With one it is
            // repeated, and with none the text stays empty; the empty result is cached as well.
            if (!sub.empty()) {
                const std::string a = plat::Trim(sub[0].textos[1]);
                d = a + " " + (sub.size() > 1 ? plat::Trim(sub[1].textos[1]) : a);
            }
            it = grades.emplace(cod, d).first;
        }
        // A text already in the row wins over the composed one.
        const std::string grade = plat::Trim(r.textos[8]).empty() ? it->second : r.textos[8];
        l = plat::Trim(r.textos[0]);
        Pad(l, 10);
        l += plat::Trim(r.textos[1]);
        Pad(l, 70);
        l += cod;
        Pad(l, 80);
        l += grade;
        Pad(l, 120);
        // Right-aligns the quantity in 16 characters: a five-character text gets 11 blanks. The
        // min keeps the unsigned subtraction from wrapping when the text is longer.
        std::string q = plat::FormatFloat("#,##0.00", r.reais[0]);
        l += std::string(16 - std::min<size_t>(16, q.size()), ' ') + q;
        Pad(l, 147);
        l += plat::FormatDateTime("dd/mm/yyyy", TDateTime{r.reais[1]});
        grava(l);
    }
    // The form feed ends the page, as novaPagina is called at the end of Relatorio.
    std::fputc('\x0C', porta);
    // Closing flushes what is still buffered, and it happens before the time is taken.
    std::fclose(porta);
    tra->commit(&b.st);
    bench::Check(b.st);
    tra->release();
    return bench::Seconds(t0);
}

} // namespace

}  // namespace bench_solprod

int bench_main_solprod(int, char**) {
    using namespace bench_solprod;
    char modelo[] = "/tmp/mvbenchspXXXXXX";
    const std::string dir = ::mkdtemp(modelo);
    ::setenv("MV_EXE_DIR", dir.c_str(), 1);
    // Relative paths now resolve inside the temporary folder, so it has to be left again before it
    // is deleted.
    std::filesystem::current_path(dir);
    plat::WriteFileBytes(dir + "/Mirvano.ini", "[PORTAS]\r\nLPT1=" + dir + "/relatorio.prn\r\n");
    const std::string banco = dir + "/solprod.fdb";
    plat::db::TConnectionParams p;
    p.database = banco;
    plat::db::Connection::CreateDatabase(p, 8192, false);
    // Declared outside the block so the timings survive after both connections are closed.
    bench::Corrida corrida;
    std::string sql;
    {
        plat::db::Connection c(p);
        bench::CriaEsquema(c);
        Popula(c);
        TFiltrosRelatorioSolProd f;
        // Both sides run this same text, so a change in the report's statement also changes the
        // column positions Direto reads.
        sql = SqlRelatorioSolProd(f);
        bench::Banco b(banco);
        corrida = bench::Corre(
            kRodadas, [&] { return Relatorio(c, sql); }, [&] { return Direto(b, sql, dir + "/direto.prn"); },
            "solprod");
    }
    std::printf("solprod: %d items\n", kSolicitacoes * kItensPorSolicitacao);
    // Leaves the folder first, so the process is not standing in a directory that is being
    // removed.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    bench::ImprimeTempos("solprod", corrida);
    bench::ImprimeRazao("solprod", corrida);
    return 0;
}
