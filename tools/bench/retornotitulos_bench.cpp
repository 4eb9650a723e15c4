// The return-file run on a shop's base: a Bradesco CNAB 400 file whose lines settle open titles, one
// line in ten carrying an our-number the base does not hold, processed by TProcessaRetorno to its
// commit on a database whose indexes were made on empty tables (as `mvdb create` and every shop's
// database that grew from empty have them), against the same lookups, updates and inserts by
// statements prepared once, in one transaction, on a copy whose index statistics were measured
// afresh. Bases of 10,000 and 100,000 titles, files of 1,000 and 10,000 lines; prints the time per
// line of each and, last, "retornotitulos-LINES ratio X.XX" (ours over direct, on the larger base).
//
// Short mode (CI): `bench_retornotitulos --curto` or MV_BENCH_CURTO=1 in the environment: bases of
// 2,000 and 20,000 titles, files of 100 and 1,000 lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/globais.h"
#include "core/inicio.h"
#include "curto.h"
#include "direto.h"
#include "platform/db/db.h"
#include "platform/db/statistics.h"
#include "platform/messages/messages.h"
#include "rodadaretorno.h"

namespace bench_retornotitulos {

namespace fs = std::filesystem;

namespace {

constexpr int kClientes = 1000;

std::string Doc(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "D%09d", i);
    return b;
}
// Eleven digits and a check digit, as the bank numbers its titles.
std::string Nosso(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%011lld%d", 23700000000LL + i, i % 10);
    return b;
}
std::string Cliente(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", i % kClientes + 1);
    return b;
}
// Due dates: a shop's base grows by days, about 274 titles falling due each day (100,000 in a year),
// so a larger base spans more days rather than piling more titles on each.
int gDias = 365;
int DiaDoAno(int i) { return i % gDias; }
std::string VencimentoIso(int i) {
    const TDateTime d{plat::EncodeDate(2025, 1, 1).value + DiaDoAno(i)};
    return plat::FormatDateTime("yyyy-mm-dd", d);
}
std::string VencimentoArquivo(int i) {
    const TDateTime d{plat::EncodeDate(2025, 1, 1).value + DiaDoAno(i)};
    return plat::FormatDateTime("ddmmyy", d);
}
std::string Numero(long long v, size_t largura) {
    std::string s = std::to_string(v);
    return std::string(largura - s.size(), '0') + s;
}
std::string Linha(std::vector<std::pair<size_t, std::string>> campos) {
    std::string s(400, ' ');
    for (const auto& [pos, t] : campos) s.replace(pos - 1, t.size(), t);
    return s;
}

// The schema, the collection settings and `titulos` open receivables, each with its our-number;
// the indexes keep the statistics they were made with.
void Prepara(const std::string& caminho, int titulos) {
    plat::db::TConnectionParams p;
    p.database = caminho;
    plat::db::Connection::CreateDatabase(p, 8192, false);
    plat::db::Connection c(p);
    bench::CriaEsquema(c);
    for (const char* s : {
             "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')",
             "INSERT INTO PARACAD (USARLOG) VALUES ('N')",
             "INSERT INTO PARAREC (OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, GERACAIXADELIQUIDACOES,"
             " GERABANCOCONCILIADO, GERAUMMOVIBAN, USARDTCREDLIQ) VALUES ('001', '05', '06', 'N', 'N', 0, 0)",
             "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('05', 'COBRANCA', 'REC')",
             "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('06', 'CARTORIO', 'REC')",
             "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERACTB) VALUES ('001', 'LIQUIDACAO', 'N')",
             "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0237', 'BRADESCO')",
             "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('237', '0400', '12345', '01')",
             "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0237', '0400',"
             " '12345', 0)",
         })
        c.ExecuteDirect(s);
    c.StartTransaction(1);
    plat::db::Query cli(c);
    cli.SetSQL("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES (:C, :N, 'S')");
    for (int i = 0; i < kClientes; ++i) {
        cli.ParamByName("C").AsString(Cliente(i));
        cli.ParamByName("N").AsString("CLIENTE " + Cliente(i));
        cli.ExecSQL();
    }
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
             " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CODBANCO) VALUES ('01', :D, :C, 'DP', '1',"
             " :V, 100, 0, 0, 0, :N, '001', '0237')");
    for (int i = 0; i < titulos; ++i) {
        q.ParamByName("D").AsString(Doc(i));
        q.ParamByName("C").AsString(Cliente(i));
        q.ParamByName("V").AsString(VencimentoIso(i));
        q.ParamByName("N").AsString(Nosso(i));
        q.ExecSQL();
    }
    c.Commit(1);
}

// `linhas` detail lines: nine in ten settle a title of the base (spread over it), the tenth carries
// an our-number and a document the base does not hold.
std::vector<std::string> Arquivo(int titulos, int linhas) {
    std::vector<std::string> v{Linha({{1, "02RETORNO"}, {40, "0012345"}, {77, "237BRADESCO"}, {95, "050325"},
                                      {395, "000001"}})};
    const int passo = titulos / linhas;
    for (int i = 0; i < linhas; ++i) {
        const bool alheio = i % 10 == 9;
        const int t = alheio ? titulos + i : i * passo;
        v.push_back(Linha({{1, "1"}, {71, Nosso(t)}, {109, "06"}, {111, "040325"}, {117, alheio ? "X" + Doc(t) : Doc(t)},
                           {147, VencimentoArquivo(t)}, {153, Numero(10000, 13)}, {176, Numero(0, 13)},
                           {254, Numero(10000, 13)}, {319, "00"}, {395, Numero(static_cast<long long>(v.size()) + 1, 6)}}));
    }
    v.push_back(Linha({{1, "9"}, {395, Numero(static_cast<long long>(v.size()) + 1, 6)}}));
    return v;
}

struct Registro {
    std::string nosso, doc;
    double pago;
};

// Our run, as the screen makes it; seconds.
double Corrida(const std::string& banco, const std::string& arquivo, int liquidacoes) {
    const bench::RodadaRetorno r = bench::RodaRetorno(banco, "0237", arquivo, false);
    if (!r.ok || r.liquidados != static_cast<size_t>(liquidacoes)) {
        std::fprintf(stderr, "retornotitulos: the run did not settle every title (%zu of %d)\n", r.liquidados,
                     liquidacoes);
        std::exit(1);
    }
    return r.segundos;
}

// The same work by statements prepared once on a base whose statistics were just measured; seconds.
double Direto(const std::string& banco, const std::vector<std::string>& linhas) {
    std::vector<Registro> regs;
    for (size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        regs.push_back({l.substr(70, 12), l.substr(116, 10), std::stod(l.substr(253, 13)) / 100});
    }
    plat::db::TConnectionParams p;
    p.database = banco;
    plat::db::Connection c(p);
    plat::db::RefreshIndexStatistics(c);
    auto t = std::chrono::steady_clock::now();
    c.StartTransaction(2);
    plat::db::Query dupl(c), titulo(c), movs(c), num(c), upd(c), mov(c), ban(c), leMov(c);
    dupl.SetSQL("SELECT COUNT(*) FROM DOCUREC WHERE (NOSSONUMERO = :P0 OR NOSSONUMERO STARTING WITH :P1) AND"
                " SITUACAO = '1' AND CODEMPRESA = '01'");
    titulo.SetSQL("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODBANCO = '0237' AND (NOSSONUMERO = :P0 OR"
                  " NOSSONUMERO STARTING WITH :P1) AND CODEMPRESA = '01'");
    movs.SetSQL("SELECT COUNT(*) FROM MOVIREC WHERE CODEMPRESA = '01' AND CODCLIENTE = :P0 AND TIPODOCTO = :P1 AND"
                " CODDOCTO = :P2 AND TIPOMOV = '04' AND ESTORNADO <> 'S'");
    num.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
    upd.SetSQL("UPDATE DOCUREC SET SITUACAO = '2', VALORPAGO = :P0, VALORDESC = 0 WHERE CODEMPRESA = '01' AND"
               " CODCLIENTE = :P1 AND TIPODOCTO = :P2 AND CODDOCTO = :P3");
    mov.SetSQL("INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMORD, TIPOMOV, VALORMOV,"
               " JUROSMULTA, SIST_MANU, CODFORMAPGTO, ESTORNADO) VALUES ('01', :P0, :P1, :P2, :P3, '04', :P4, 0, 'B',"
               " '05', 'N')");
    ban.SetSQL("INSERT INTO MOVIBAN (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMORD, TIPOLANC, NUMDOC, DC, VALORMOV)"
               " VALUES ('01', '0237', '0400', '12345', :P0, 'REC', 'S/N', 'C', :P1)");
    leMov.SetSQL("SELECT * FROM MOVIREC WHERE CODEMPRESA = '01' AND NUMORD = :P0");
    for (const Registro& r : regs) {
        dupl.ParamByName("P0").AsString(r.nosso);
        dupl.ParamByName("P1").AsString(r.nosso.substr(0, 11));
        dupl.Open();
        dupl.Close();
        titulo.ParamByName("P0").AsString(r.nosso);
        titulo.ParamByName("P1").AsString(r.nosso.substr(0, 11));
        titulo.Open();
        const bool achou = !titulo.Eof();
        std::string cliente, tipo, doc;
        if (achou) {
            cliente = titulo.FieldByName("CODCLIENTE").AsString();
            tipo = titulo.FieldByName("TIPODOCTO").AsString();
            doc = titulo.FieldByName("CODDOCTO").AsString();
        }
        titulo.Close();
        if (!achou) continue;
        if (bench::Liquidacoes(movs, cliente, tipo, doc) > 0) continue;
        const std::string n = bench::ProximoNumOrd(num);
        upd.ParamByName("P0").AsFloat(r.pago);
        upd.ParamByName("P1").AsString(cliente);
        upd.ParamByName("P2").AsString(tipo);
        upd.ParamByName("P3").AsString(doc);
        upd.ExecSQL();
        mov.ParamByName("P0").AsString(doc);
        mov.ParamByName("P1").AsString(cliente);
        mov.ParamByName("P2").AsString(tipo);
        mov.ParamByName("P3").AsString(n);
        mov.ParamByName("P4").AsFloat(r.pago);
        mov.ExecSQL();
        leMov.ParamByName("P0").AsString(n);
        leMov.Open();
        leMov.Close();
        ban.ParamByName("P0").AsString(n);
        ban.ParamByName("P1").AsFloat(r.pago);
        ban.ExecSQL();
    }
    c.Commit(2);
    return bench::Seconds(t);
}

} // namespace

}  // namespace bench_retornotitulos

int bench_main_retornotitulos(int argc, char** argv) {
    using namespace bench_retornotitulos;
    bool curto = std::getenv("MV_BENCH_CURTO") && std::strcmp(std::getenv("MV_BENCH_CURTO"), "0") != 0;
    for (int i = 1; i < argc; ++i) curto = curto || std::strcmp(argv[i], "--curto") == 0;
    const std::vector<int> bases = curto ? std::vector<int>{200, 1000} : std::vector<int>{10000, 100000};
    const std::vector<int> tamanhos = curto ? std::vector<int>{20, 100} : std::vector<int>{1000, 10000};

    plat::ScopedRecordingMessages msgs;
    CodEmpresaLogada = "01";
    NomeUsuarioLogado = "BENCH";
    DataAtual = "05/03/2025";
    const fs::path pasta = fs::temp_directory_path() / ("mv-bench-retornotitulos-" + std::to_string(getpid()));
    fs::create_directories(pasta);
    // Per base and file size: ours and direct, in seconds per line, and the rounds' own ratios.
    std::vector<std::vector<std::pair<double, double>>> porLinha;
    std::vector<std::vector<double>> razoes;
    for (int titulos : bases) {
        gDias = std::max(1, titulos / 274);
        const std::string modelo = (pasta / ("base-" + std::to_string(titulos) + ".fdb")).string();
        auto t0 = std::chrono::steady_clock::now();
        Prepara(modelo, titulos);
        std::printf("base: %d open titles in %.1f s\n", titulos, bench::Seconds(t0));
        porLinha.emplace_back();
        razoes.emplace_back();
        for (int tamanho : tamanhos) {
            const std::vector<std::string> linhas = Arquivo(titulos, tamanho);
            const std::string arquivo = (pasta / ("BRADESCO-" + std::to_string(tamanho) + ".RET")).string();
            const std::string a = (pasta / "nosso.fdb").string(), b = (pasta / "direto.fdb").string();
            const int liquidacoes = tamanho - tamanho / 10;
            // Each round of each way on a fresh copy of the base, ours on a fresh copy of the file (the run
            // marks it): only the run is timed.
            const std::string nome = "retornotitulos-" + std::to_string(titulos) + "-" + std::to_string(tamanho);
            // The ratio lines are the larger base's: its rounds are long and lean on the memory a
            // neighbour on the host shares, whose busy stretches last tens of seconds, so its median
            // takes enough rounds to span several of them.
            const bench::Corrida corrida = bench::Corre(
                curto ? 1 : titulos == bases.back() ? 27 : 9,
                [&] {
                    fs::copy_file(modelo, a, fs::copy_options::overwrite_existing);
                    {
                        std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
                        for (const auto& l : linhas) f << l << "\r\n";
                    }
                    return Corrida(a, arquivo, liquidacoes);
                },
                [&] {
                    fs::copy_file(modelo, b, fs::copy_options::overwrite_existing);
                    return Direto(b, linhas);
                },
                nome.c_str(), curto ? 0 : 1);
            bench::ImprimeTempos(nome.c_str(), corrida);
            const double nosso = corrida.nossa.Mediana(), direto = corrida.direta.Mediana();
            porLinha.back().push_back({nosso / tamanho, direto / tamanho});
            razoes.back().push_back(corrida.Razao());
            std::printf("%d titles, %d lines (%d settled, %d foreign our-numbers): ours %.2f s (%.3f ms/line), direct"
                        " %.2f s (%.3f ms/line)\n",
                        titulos, tamanho, liquidacoes, tamanho - liquidacoes, nosso, 1000 * nosso / tamanho, direto,
                        1000 * direto / tamanho);
        }
    }
    for (size_t j = 0; j < tamanhos.size(); ++j)
        std::printf("time per line from %d to %d titles at %d lines: ours x%.2f, direct x%.2f\n", bases[0], bases[1],
                    tamanhos[j], porLinha[1][j].first / porLinha[0][j].first,
                    porLinha[1][j].second / porLinha[0][j].second);
    std::error_code ec;
    fs::remove_all(pasta, ec);
    for (size_t j = 0; j < tamanhos.size(); ++j)
        std::printf("retornotitulos-%d ratio %.2f\n", tamanhos[j], razoes[1][j]);
    return 0;
}
