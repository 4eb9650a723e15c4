// The return-file run against direct prepared statements: a 10,000-line Unibanco file (5,000 entry
// confirmations, 5,000 liquidations) against 500,000 receivables, processed by TProcessaRetorno in
// one transaction, against the same title reads, updates and inserts (nosso número, the title,
// its movement, the bank movement, the movement number) by statements prepared once over lines
// cut beforehand, in one transaction on a copy of the same database. Prints "retorno ratio X.XX":
// our time over the direct time.
#include <chrono>
#include <cstdio>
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

namespace bench_retorno {

namespace fs = std::filesystem;

namespace {

const int kTitulos = bench::Curto() ? 5000 : 500000;
// The first kLiquidacoes titles are the ones to be settled, and the kEntradas after them get their
// number from the file. kTitulos must be at least the sum of both.
const int kLiquidacoes = bench::Curto() ? 500 : 5000;
const int kEntradas = bench::Curto() ? 500 : 5000;
const int kRodadas = bench::Rodadas(21);

// A letter and nine digits: 7 gives D000000007, ten characters, within the buffer.
std::string Doc(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "D%09d", i);
    return b;
}
// Eleven digits, the width RodaDireto cuts from the line: 5 gives 40900000005.
std::string Nosso(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%011lld", 40900000000LL + i);
    return b;
}
// An amount in cents, zero-filled to 13 digits: 10000, that is 100.00, gives 0000000010000. The
// value must have at most 13 digits, since the unsigned subtraction would wrap beyond that.
std::string Valor(long long c) {
    std::string v = std::to_string(c);
    return std::string(13 - v.size(), '0') + v;
}
// Builds a 400-column line from pairs of position and text. Positions count from 1, hence the pos
// - 1. A text must end by column 400, or the line would grow.
std::string Linha(std::vector<std::pair<size_t, std::string>> campos) {
    std::string s(400, ' ');
    for (const auto& [pos, t] : campos) s.replace(pos - 1, t.size(), t);
    return s;
}

// Builds the base database once. The connection is local, so it is gone when the function returns
// and the file can then be copied for the rounds.
void Prepara(const std::string& caminho) {
    plat::db::TConnectionParams p;
    p.database = caminho;
    plat::db::Connection::CreateDatabase(p, 8192, false);
    plat::db::Connection c(p);
    bench::CriaEsquema(c);
    // The settings rows and the account must agree with the literals RodaDireto writes: payment
    // form '05', bank '0409', agency '1234' and account '0012345-6'.
    for (const char* s : {
             "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')",
             "INSERT INTO PARACAD (USARLOG) VALUES ('N')",
             "INSERT INTO PARAREC (OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, GERACAIXADELIQUIDACOES,"
             " GERABANCOCONCILIADO, GERAUMMOVIBAN, USARDTCREDLIQ) VALUES ('001', '05', '06', 'N', 'N', 0, 0)",
             "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('05', 'COBRANCA', 'REC')",
             "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('06', 'CARTORIO', 'REC')",
             "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERACTB) VALUES ('001', 'LIQUIDACAO', 'N')",
             "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0409', 'UNIBANCO')",
             "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('409', '1234', '0012345-6', '01')",
             "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0409', '1234',"
             " '0012345-6', 0)",
             "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'CLIENTE BENCH', 'S')",
         })
        c.ExecuteDirect(s);
    c.StartTransaction(1);
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
             " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART) VALUES ('01', :D, '00000001', 'DP', '1',"
             " '2025-03-10', 100, 0, 0, 0, :N, '001')");
    // Titles past kLiquidacoes start with an empty number, so a search by number cannot find them
    // before an entry confirmation fills it. One transaction and one statement serve the whole
    // load.
    for (int i = 0; i < kTitulos; ++i) {
        q.ParamByName("D").AsString(Doc(i));
        q.ParamByName("N").AsString(i < kLiquidacoes ? Nosso(i) : std::string());
        q.ExecSQL();
    }
    c.Commit(1);
}

struct Registro {
    // Raw columns: doc is 15 characters wide and keeps its trailing blanks until it is trimmed for
    // use as a key.
    std::string ocorrencia, tipo, cliente, doc, nosso;
    double pago;
};

// The direct way over the same lines on the database at b: its seconds.
double RodaDireto(const std::string& b, const std::vector<std::string>& linhas) {
    // The lines cut beforehand: only the database work is timed.
    std::vector<Registro> regs;
    // Starts at 1 to skip the header. The trailer needs no skipping, as it is added to the file's
    // text and not to linhas.
    for (size_t i = 1; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        // Offsets are the line's positions less one: the occurrence at column 109 is cut from 108,
        // the paid amount at 254 from 253. Dividing by 100 turns 0000000010000 into 100.00.
        regs.push_back({l.substr(108, 2), l.substr(37, 2), l.substr(39, 8), l.substr(48, 15), l.substr(126, 11),
                        std::stod(l.substr(253, 13)) / 100});
    }
    plat::db::TConnectionParams p;
    p.database = b;
    plat::db::Connection c(p);
    // The direct way on statistics measured afresh (untimed), as a shop's maintenance leaves them.
    plat::db::RefreshIndexStatistics(c);
    // Connecting and refreshing statistics stay outside the clock; setting up the statements, the
    // loop and the commit are inside.
    auto t = std::chrono::steady_clock::now();
    c.StartTransaction(2);
    plat::db::Query nn(c), titulo(c), movs(c), num(c), upd(c), mov(c), ban(c);
    nn.SetSQL("UPDATE DOCUREC SET NOSSONUMERO = :P0 WHERE CODEMPRESA = '01' AND CODCLIENTE = :P1 AND TIPODOCTO = :P2"
              " AND CODDOCTO = :P3");
    titulo.SetSQL("SELECT VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL FROM DOCUREC WHERE NOSSONUMERO = :P0");
    // Counts settlements not reversed. A null ESTORNADO would fail the comparison and not be
    // counted, so the insert below writes 'N' explicitly.
    movs.SetSQL("SELECT COUNT(*) FROM MOVIREC WHERE CODEMPRESA = '01' AND CODCLIENTE = :P0 AND TIPODOCTO = :P1 AND"
                " CODDOCTO = :P2 AND TIPOMOV = '04' AND ESTORNADO <> 'S'");
    num.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
    // Adds to VALORPAGO instead of replacing it, which is one reason a title that already has a
    // settlement must be skipped before this runs.
    upd.SetSQL("UPDATE DOCUREC SET SITUACAO = 2, VALORPAGO = VALORPAGO + :P0, VALORDESC = 0, NOSSONUMERO = :P1 WHERE"
               " CODEMPRESA = '01' AND CODCLIENTE = :P2 AND TIPODOCTO = :P3 AND CODDOCTO = :P4");
    mov.SetSQL("INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMORD, TIPOMOV, VALORMOV,"
               " JUROSMULTA, SIST_MANU, CODFORMAPGTO, ESTORNADO) VALUES ('01', :P0, :P1, :P2, :P3, '04', :P4, 0, 'B', '05', 'N')");
    ban.SetSQL("INSERT INTO MOVIBAN (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMORD, TIPOLANC, NUMDOC, DC, VALORMOV)"
               " VALUES ('01', '0409', '1234', '0012345-6', :P0, 'REC', 'S/N', 'C', :P1)");
    for (const Registro& r : regs) {
        // Occurrence "02" confirms an entry: it writes the bank's number on the title, found by
        // client, type and document, and creates no movement.
        if (r.ocorrencia == "02") {
            nn.ParamByName("P0").AsString(r.nosso);
            nn.ParamByName("P1").AsString(r.cliente);
            nn.ParamByName("P2").AsString(r.tipo);
            // Drops the trailing blanks of the fixed column. For a blank column the search yields
            // npos, and npos + 1 wraps to 0, giving an empty text.
            nn.ParamByName("P3").AsString(r.doc.substr(0, r.doc.find_last_not_of(' ') + 1));
            nn.ExecSQL();
            continue;
        }
        titulo.ParamByName("P0").AsString(r.nosso);
        titulo.Open();
        const double saldo = titulo.Fields(0).AsFloat() - titulo.Fields(1).AsFloat() - titulo.Fields(2).AsFloat() -
                             titulo.Fields(3).AsFloat();
        titulo.Close();
        const std::string doc = r.doc.substr(0, r.doc.find_last_not_of(' ') + 1);
        // Skips a title that already has a settlement, so it is not paid twice and takes no
        // movement number.
        if (bench::Liquidacoes(movs, r.cliente, r.tipo, doc) > 0) continue;
        // Obtained once per settlement and written to both the title's movement and the bank
        // movement, which ties the two rows together.
        const std::string n = bench::ProximoNumOrd(num);
        upd.ParamByName("P0").AsFloat(r.pago);
        upd.ParamByName("P1").AsString(r.nosso);
        upd.ParamByName("P2").AsString(r.cliente);
        upd.ParamByName("P3").AsString(r.tipo);
        upd.ParamByName("P4").AsString(doc);
        upd.ExecSQL();
        mov.ParamByName("P0").AsString(doc);
        mov.ParamByName("P1").AsString(r.cliente);
        mov.ParamByName("P2").AsString(r.tipo);
        mov.ParamByName("P3").AsString(n);
        mov.ParamByName("P4").AsFloat(r.pago);
        mov.ExecSQL();
        ban.ParamByName("P0").AsString(n);
        ban.ParamByName("P1").AsFloat(saldo > 0 ? r.pago : r.pago);
        ban.ExecSQL();
    }
    // A single commit for the whole file, counted in the returned time.
    c.Commit(2);
    return bench::Seconds(t);
}

} // namespace

}  // namespace bench_retorno

int bench_main_retorno(int, char**) {
    using namespace bench_retorno;
    plat::ScopedRecordingMessages msgs;
    const fs::path pasta = fs::temp_directory_path() / ("mv-bench-retorno-" + std::to_string(getpid()));
    fs::create_directories(pasta);
    const std::string a = (pasta / "base.fdb").string();
    auto t0 = std::chrono::steady_clock::now();
    Prepara(a);
    std::printf("database: %d titles in %.1f s\n", kTitulos, bench::Seconds(t0));

    std::vector<std::string> linhas{Linha({{1, "02RETORNO"}, {77, "409UNIBANCO"}, {95, "050325"}})};
    for (int i = 0; i < kEntradas + kLiquidacoes; ++i) {
        // Odd lines settle and even lines confirm. With 5000 of each, i = 1 settles title 0 and i
        // = 3 title 1, while i = 0 confirms title 5000 and i = 2 title 5001. The ranges do not
        // overlap, so no title appears twice. This split needs kEntradas and kLiquidacoes to be
        // equal.
        const bool liq = i % 2 == 1;
        const int t = liq ? i / 2 : kLiquidacoes + i / 2;
        // Confirmed titles get numbers from 100000 + t, clear of the seeded ones. The settled
        // lines pay 10000 cents, the full 100.00 of the title.
        linhas.push_back(Linha({{1, "1"}, {18, "1234"}, {22, "012345"}, {38, "DP"}, {40, "00000001"}, {49, Doc(t)},
                                {109, liq ? "06" : "02"}, {111, "040325"}, {117, Doc(t)},
                                {127, liq ? Nosso(t) : Nosso(100000 + t)}, {147, "100325"}, {153, Valor(10000)},
                                {176, Valor(0)}, {189, Valor(0)}, {228, Valor(0)}, {241, Valor(0)},
                                {254, Valor(liq ? 10000 : 0)}, {267, Valor(0)}}));
    }
    const std::string arquivo = (pasta / "UNIBANCO.RET").string();
    std::string conteudo;
    for (const auto& l : linhas) conteudo += l + "\r\n";
    {
        // The trailer, whose sequence is its line: the run refuses a file without one.
        const std::string seq = std::to_string(linhas.size() + 1);
        conteudo += Linha({{1, "9"}, {395, std::string(6 - seq.size(), '0') + seq}}) + "\r\n";
    }
    // Shared globals, set before the first round. The date is the one in the file's header.
    CodEmpresaLogada = "01";
    NomeUsuarioLogado = "BENCH";
    DataAtual = "05/03/2025";

    // Each round of each way on its own fresh copy of the database, ours on a fresh copy of the file
    // (the run marks it): only the run is timed.
    int copia = 0;
    // The counter gives each copy a new name, as copy_file fails on an existing target. Reusing a
    // copy would let a round find its titles already settled.
    auto nova = [&](const char* nome) {
        const std::string c = (pasta / (nome + std::to_string(++copia) + ".fdb")).string();
        fs::copy_file(a, c);
        return c;
    };
    bool falhou = false;
    const bench::Corrida corrida = bench::Corre(
        kRodadas,
        [&] {
            const std::string banco = nova("nosso");
            {
                // Binary mode keeps the \r\n endings as written, and the inner block closes the
                // file before the run opens it.
                std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
                f << conteudo;
            }
            const bench::RodadaRetorno r = bench::RodaRetorno(banco, "0409", arquivo, false);
            // One bad round is enough: the flag is not cleared again, so a fast but incomplete run
            // cannot pass for a good time.
            if (!r.ok || r.ocorrencias != static_cast<size_t>(kLiquidacoes)) falhou = true;
            // The copy is deleted after the seconds were taken, so large databases do not pile up
            // over the rounds and the deletion is not measured.
            std::error_code ec;
            fs::remove(banco, ec);
            return r.segundos;
        },
        [&] {
            const std::string banco = nova("direto");
            const double s = RodaDireto(banco, linhas);
            std::error_code ec;
            fs::remove(banco, ec);
            return s;
        },
        "retorno");
    // Tested after the rounds and before printing, so times of a run that failed its check are not
    // reported.
    if (falhou) {
        std::fprintf(stderr, "retorno: the run did not settle every title\n");
        return 1;
    }
    std::printf("return run: %d lines, %d liquidations\n", kEntradas + kLiquidacoes, kLiquidacoes);
    bench::ImprimeTempos("retorno", corrida);
    std::error_code ec;
    fs::remove_all(pasta, ec);
    bench::ImprimeRazao("retorno", corrida);
    return 0;
}
