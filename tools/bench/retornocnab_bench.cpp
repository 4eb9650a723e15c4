// The CNAB reading frame against direct prepared statements: a 5,000-title Bradesco CNAB 400 file
// (4,000 paid, 500 entries confirmed, 500 our-numbers the base does not hold) against 200,000 open
// receivables, processed by TProcessaRetorno to its commit, against a loop over the same columns
// sliced beforehand running the title lookups, updates and inserts by statements prepared once, in
// one transaction on a copy of the same database: the same searches (the fallbacks of a line whose
// our-number is not found included), checks and rows (movement, bank entry and settlement closing
// with their columns) as the run. Prints "retornocnab ratio X.XX": our time over the direct time.
#include <algorithm>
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

namespace bench_retornocnab {

namespace fs = std::filesystem;

namespace {

const int kTitulos = bench::Curto() ? 2000 : 200000;
const int kPagos = bench::Curto() ? 400 : 4000;
const int kEntradas = bench::Curto() ? 50 : 500;
const int kSemTitulo = bench::Curto() ? 50 : 500;
const int kRodadas = bench::Rodadas(15);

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
std::string Valor(long long c) {
    std::string v = std::to_string(c);
    return std::string(13 - v.size(), '0') + v;
}
std::string Linha(std::vector<std::pair<size_t, std::string>> campos) {
    std::string s(400, ' ');
    for (const auto& [pos, t] : campos) s.replace(pos - 1, t.size(), t);
    return s;
}

void Prepara(const std::string& caminho) {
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
             "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'CLIENTE BENCH', 'S')",
         })
        c.ExecuteDirect(s);
    c.StartTransaction(1);
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
             " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CODBANCO) VALUES ('01', :D, '00000001', 'DP', '1',"
             " '2025-03-10', 100, 0, 0, 0, :N, '001', '0237')");
    for (int i = 0; i < kTitulos; ++i) {
        q.ParamByName("D").AsString(Doc(i));
        q.ParamByName("N").AsString(Nosso(i));
        q.ExecSQL();
    }
    c.Commit(1);
}

struct Registro {
    std::string ocorrencia, nosso, doc;
    double pago;
};

// Our run to its commit on the database at a: its seconds, or a negative figure when it did not
// settle every paid title.
double RodaNosso(const std::string& a, const std::string& arquivo, const plat::RecordingMessageService& msgs) {
    // Both ways on statistics measured afresh.
    const bench::RodadaRetorno r = bench::RodaRetorno(a, "0237", arquivo, true);
    if (!r.ok || r.liquidados != static_cast<size_t>(kPagos)) {
        std::fprintf(stderr, "retornocnab: the run did not settle every paid title (%zu)\n", r.liquidados);
        for (const auto& m : msgs.shown) std::fprintf(stderr, "%s\n", m.text.c_str());
        return -1;
    }
    return r.segundos;
}

// The direct way over the same lines on the database at b: its seconds.
double RodaDireto(const std::string& b, const std::vector<std::string>& linhas) {
    // The columns sliced beforehand: only the database work is timed.
    std::vector<Registro> regs;
    for (size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        regs.push_back({l.substr(108, 2), l.substr(70, 12), l.substr(116, 10), std::stod(l.substr(253, 13)) / 100});
    }
    plat::db::TConnectionParams p;
    p.database = b;
    plat::db::Connection c(p);
    plat::db::RefreshIndexStatistics(c);
    auto t = std::chrono::steady_clock::now();
    c.StartTransaction(2);
    plat::db::Query dupl(c), titulo(c), movs(c), num(c), upd(c), mov(c), ban(c), nn(c), porNosso(c), porDoc(c),
        seq(c), ence(c);
    porNosso.SetSQL("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODEMPRESA = '01' AND NOSSONUMERO = :P0");
    porDoc.SetSQL("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODEMPRESA = '01' AND CODDOCTO = :P0");
    seq.SetSQL("SELECT GEN_ID(G_ENCELIQ, 1) FROM RDB$DATABASE");
    ence.SetSQL("INSERT INTO ENCELIQ (CODEMPRESA, CODPESSOA, TIPODOCTO, DOCUMENTO, ORIGEM, TELALIQ, DATALIQ,"
                " VLRDINHEIRO, VLRCARTAO, VLRCHEQUE, VLRDEPOSITO, VLRCREDITO, NUMORD, NUMORD2, SEQUENCIA) VALUES"
                " ('01', :P0, :P1, :P2, 'Receber', '6', '2025-03-05', 0, 0, 0, :P3, 0, :P4, '', :P5)");
    dupl.SetSQL("SELECT COUNT(*) FROM DOCUREC WHERE (NOSSONUMERO = :P0 OR NOSSONUMERO STARTING WITH :P1) AND"
                " SITUACAO = '1' AND CODEMPRESA = '01'");
    titulo.SetSQL("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODBANCO = '0237' AND (NOSSONUMERO = :P0 OR"
                  " NOSSONUMERO STARTING WITH :P1) AND CODEMPRESA = '01'");
    movs.SetSQL("SELECT COUNT(*) FROM MOVIREC WHERE CODEMPRESA = '01' AND CODCLIENTE = :P0 AND TIPODOCTO = :P1 AND"
                " CODDOCTO = :P2 AND TIPOMOV = '04' AND ESTORNADO <> 'S'");
    num.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
    upd.SetSQL("UPDATE DOCUREC SET SITUACAO = '2', VALORPAGO = :P0, VALORDESC = 0, NOSSONUMERO = :P4,"
               " STATUS_BOLETO = CASE WHEN STATUS_BOLETO = 1 THEN 2 ELSE STATUS_BOLETO END WHERE CODEMPRESA = '01'"
               " AND CODCLIENTE = :P1 AND TIPODOCTO = :P2 AND CODDOCTO = :P3");
    mov.SetSQL("INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMORD, NUMORD2, CONTACXA, TIPOMOV,"
               " DT_MOVIMENTO, DT_VENCIMENTO, VALORMOV, JUROSMULTA, CODOPER, SIST_MANU, CODBANCOPGTO, CODAGENPGTO,"
               " CONTAPGTO, CODFORMAPGTO, USUARIO, DATAHORA, ESTORNADO, SEQUENCIAENCELIQ) VALUES ('01', :P0, :P1,"
               " :P2, :P3, '', '', '04', '2025-03-05', '2025-03-10', :P4, 0, '001', 'B', '237', '0400', '12345',"
               " '05', 'BENCH', '050325100000', 'N', :P5)");
    ban.SetSQL("INSERT INTO MOVIBAN (CODEMPRESA, CODBANCO, CODAGEN, CONTA, DATAMOV, NUMORD, TIPOLANC, NUMDOC, DC,"
               " VALORMOV, CONCILIADO, LANCAVULSO, CODMOEDA, CC, NUMBORD, NUMORD2, NUMDOCORIG, CTCONTAB, HISTORICO,"
               " DATAHORA, CENTROCUSTO, CODEMPRESAORIGEM, ROTINADEORIGEM) VALUES ('01', '0237', '0400', '12345',"
               " '2025-03-05', :P0, 'REC', 'S/N', 'C', :P1, 'N', 'N', '', '', '', '', :P2, NULL, :P3,"
               " '2025-03-05', '', '01', 'RETORNO')");
    nn.SetSQL("UPDATE DOCUREC SET NOSSONUMERO = :P0 WHERE CODEMPRESA = '01' AND CODCLIENTE = :P1 AND TIPODOCTO = :P2"
              " AND CODDOCTO = :P3");
    for (const Registro& r : regs) {
        titulo.ParamByName("P0").AsString(r.nosso);
        titulo.ParamByName("P1").AsString(r.nosso.substr(0, 11));
        titulo.Open();
        bool achou = !titulo.Eof();
        std::string cliente, tipo, doc;
        if (achou) {
            cliente = titulo.FieldByName("CODCLIENTE").AsString();
            tipo = titulo.FieldByName("TIPODOCTO").AsString();
            doc = titulo.FieldByName("CODDOCTO").AsString();
        }
        titulo.Close();
        if (!achou) {
            // The run's fallbacks: the our-number alone, as the file gives it and with the dash
            // before its check digit, then the line's document.
            for (const std::string& n : {r.nosso, r.nosso.substr(0, r.nosso.size() - 1) + "-" + r.nosso.back()}) {
                porNosso.ParamByName("P0").AsString(n);
                porNosso.Open();
                porNosso.Close();
            }
            porDoc.ParamByName("P0").AsString(r.doc);
            porDoc.Open();
            achou = !porDoc.Eof();
            if (achou) {
                cliente = porDoc.FieldByName("CODCLIENTE").AsString();
                tipo = porDoc.FieldByName("TIPODOCTO").AsString();
                doc = porDoc.FieldByName("CODDOCTO").AsString();
            }
            porDoc.Close();
        }
        if (r.ocorrencia == "02") {
            if (!achou) continue;
            nn.ParamByName("P0").AsString(r.nosso);
            nn.ParamByName("P1").AsString(cliente);
            nn.ParamByName("P2").AsString(tipo);
            nn.ParamByName("P3").AsString(doc);
            nn.ExecSQL();
            continue;
        }
        dupl.ParamByName("P0").AsString(r.nosso);
        dupl.ParamByName("P1").AsString(r.nosso.substr(0, 11));
        dupl.Open();
        dupl.Close();
        if (!achou) continue;
        if (bench::Liquidacoes(movs, cliente, tipo, doc) > 0) continue;
        // Read again right before the movement is written, as the run guards a title a
        // concurrent run may have settled meanwhile.
        movs.Open();
        movs.Close();
        const std::string n = bench::ProximoNumOrd(num);
        upd.ParamByName("P0").AsFloat(r.pago);
        upd.ParamByName("P1").AsString(cliente);
        upd.ParamByName("P2").AsString(tipo);
        upd.ParamByName("P3").AsString(doc);
        upd.ParamByName("P4").AsString(r.nosso);
        upd.ExecSQL();
        seq.Open();
        const int sequencia = seq.Fields(0).AsInteger();
        seq.Close();
        mov.ParamByName("P0").AsString(doc);
        mov.ParamByName("P1").AsString(cliente);
        mov.ParamByName("P2").AsString(tipo);
        mov.ParamByName("P3").AsString(n);
        mov.ParamByName("P4").AsFloat(r.pago);
        mov.ParamByName("P5").AsInteger(sequencia);
        mov.ExecSQL();
        ence.ParamByName("P0").AsString(cliente);
        ence.ParamByName("P1").AsString(tipo);
        ence.ParamByName("P2").AsString(doc);
        ence.ParamByName("P3").AsFloat(r.pago);
        ence.ParamByName("P4").AsString(n);
        ence.ParamByName("P5").AsInteger(sequencia);
        ence.ExecSQL();
        ban.ParamByName("P0").AsString(n);
        ban.ParamByName("P1").AsFloat(r.pago);
        ban.ParamByName("P2").AsString(doc);
        ban.ParamByName("P3").AsString("Receb. doc. " + doc + " CLIENTE BENCH");
        ban.ExecSQL();
    }
    c.Commit(2);
    return bench::Seconds(t);
}

} // namespace

}  // namespace bench_retornocnab

int bench_main_retornocnab(int, char**) {
    using namespace bench_retornocnab;
    plat::ScopedRecordingMessages msgs;
    const fs::path pasta = fs::temp_directory_path() / ("mv-bench-retornocnab-" + std::to_string(getpid()));
    fs::create_directories(pasta);
    const std::string base = (pasta / "base.fdb").string();
    auto t0 = std::chrono::steady_clock::now();
    Prepara(base);
    std::printf("database: %d titles in %.1f s\n", kTitulos, bench::Seconds(t0));

    std::vector<std::string> linhas{Linha({{1, "02RETORNO"}, {40, "0012345"}, {77, "237BRADESCO"}, {95, "050325"}})};
    for (int i = 0; i < kPagos + kEntradas + kSemTitulo; ++i) {
        const bool pago = i < kPagos, entrada = !pago && i < kPagos + kEntradas;
        // The unmatched our-numbers are past the last title; their documents are in the base.
        const std::string nosso = Nosso(pago || entrada ? i : kTitulos + i);
        linhas.push_back(Linha({{1, "1"}, {71, nosso}, {109, pago ? "06" : "02"}, {111, "040325"}, {117, Doc(i)},
                                {147, "100325"}, {153, Valor(10000)}, {176, Valor(0)}, {254, Valor(pago ? 10000 : 0)},
                                {319, "00"}}));
    }
    {
        char seq[8];
        std::snprintf(seq, sizeof seq, "%06zu", linhas.size() + 1);
        linhas.push_back(Linha({{1, "9"}, {395, seq}}));
    }
    const std::string arquivo = (pasta / "BRADESCO.RET").string();
    CodEmpresaLogada = "01";
    NomeUsuarioLogado = "BENCH";
    DataAtual = "05/03/2025";

    // Each round of each way on its own fresh copy of the database, ours on a fresh copy of the file
    // (the run marks it): only the run is timed.
    int copia = 0;
    auto nova = [&](const char* nome) {
        const std::string c = (pasta / (nome + std::to_string(++copia) + ".fdb")).string();
        fs::copy_file(base, c);
        return c;
    };
    bool falhou = false;
    const bench::Corrida corrida = bench::Corre(
        kRodadas,
        [&] {
            const std::string a = nova("nosso");
            {
                std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
                for (const auto& l : linhas) f << l << "\r\n";
            }
            const double s = RodaNosso(a, arquivo, msgs.service());
            if (s < 0) falhou = true;
            std::error_code ec;
            fs::remove(a, ec);
            return s;
        },
        [&] {
            const std::string b = nova("direto");
            const double s = RodaDireto(b, linhas);
            std::error_code ec;
            fs::remove(b, ec);
            return s;
        },
        "retornocnab");
    std::error_code ec;
    fs::remove_all(pasta, ec);
    if (falhou) return 1;
    std::printf("return run: %d titles, %d paid\n", kPagos + kEntradas + kSemTitulo, kPagos);
    bench::ImprimeTempos("retornocnab", corrida);
    bench::ImprimeRazao("retornocnab", corrida);
    return 0;
}
