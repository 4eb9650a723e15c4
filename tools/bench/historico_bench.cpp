// The customer history's due dates (THistoricoDados::MontaVencimentos: interest settings, holidays,
// the customer's extensions, returns and partial payments, every document with its balance,
// interest, fine and the nine texts of its row) for a customer with 2,000 open documents and their
// movements, against one direct read of the documents and one of the movements through Firebird's
// interface, the interest computed in memory and the same texts formatted.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "core/juros.h"
#include "direto.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "backoffice/customer-satellites/historico/historicodados.h"
#include "curto.h"

namespace bench_historico {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

constexpr int kDocumentos = 2000;
const int kRodadas = bench::Rodadas(7);

void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME, DT_CADASTRO) VALUES ('000123', 'CLIENTE', '01/01/2020')");
    // Emptied first, so the row inserted next is the table's only one and both sides work from one
    // group of settings.
    c.ExecuteDirect("DELETE FROM PARAREC");
    // Rate 3, fine 2 and grace 2 are repeated as constants in Rodada; change them here and the
    // direct totals stop matching until those change too.
    c.ExecuteDirect("INSERT INTO PARAREC (TAXAJUROS, JUROSVMDOLAR, CARENCIAJUROS, TIPOJUROS, TIPODIASJUROS) VALUES "
                    "(3, 2, 2, 'S', '1')");
    c.ExecuteDirect("INSERT INTO FERIADOS (DATA, DESCRICAO) VALUES ('21/04', 'TIRADENTES')");
    c.ExecuteDirect("INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('001', 'BANCO DO BRASIL')");
    c.ExecuteDirect("INSERT INTO CARTEIR (CODCART, DESCRICAO) VALUES ('1', 'SIMPLES')");
    // The loop runs inside the database engine, so one call creates the documents and their
    // movements instead of thousands of separate inserts.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kDocumentos) + ") DO BEGIN "
        "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, DT_EMISSAO, DT_VENCIMENTO, SITUACAO, "
        "VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL, CODMOEDA, CODBANCO, CODCART, OBSERVACAO) VALUES ('01', '000123', "
        "'DP', LPAD(:I, 10, '0') || '-A', DATEADD(:I DAY TO CAST('2024-01-01' AS TIMESTAMP)), DATEADD(:I + 30 DAY TO CAST("
        "'2024-01-01' AS TIMESTAMP)), IIF(MOD(:I, 4) = 0, '3', '1'), 100 + MOD(:I, 50), 0, IIF(MOD(:I, 4) = 0, 10, 0), 0, '01', "
        "'001', '1', 'DOCUMENTO ' || :I); "
        "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, DT_MOVIMENTO, VALORMOV, NUMORD) "
        "VALUES ('01', '000123', 'DP', LPAD(:I, 10, '0') || '-A', '01', DATEADD(:I DAY TO CAST('2024-01-01' AS TIMESTAMP)), 100, :I); "
        "IF (MOD(:I, 4) = 0) THEN INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, "
        "DT_MOVIMENTO, VALORMOV, NUMORD) VALUES ('01', '000123', 'DP', LPAD(:I, 10, '0') || '-A', '05', "
        "DATEADD(:I + 40 DAY TO CAST('2024-01-01' AS TIMESTAMP)), 10, :I); "
        "I = I + 1; END END");
}

// A fixed working date keeps the result the same whatever day the benchmark runs. It is day 911
// counted from 2024-01-01, so documents up to I = 880 fall due before it and the later ones do
// not, which exercises both the charged and the uncharged case.
const TDateTime kTrabalho = plat::EncodeDate(2026, 6, 30);

// The direct way: two statements, the rules applied in memory.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Set by bench_main_historico from what Prepara returns; Rodada dereferences both, so they
    // must be assigned before the first round.
    Comando *docs{}, *movs{};
    TFeriados feriados;  // read once, as the direct way would keep them

    // Reads the movements and then the documents inside one transaction, and does the arithmetic
    // on the rows held in memory. It adds to linhas and total without clearing them, so the caller
    // zeroes them before each call.
    double Rodada(std::size_t& linhas, double& total) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> ls, ms;
        Liga(*movs, {"000123"});
        Le(tra, *movs, ms);
        // Latest '05' date for each company, document type and number. A new key starts at 0, so
        // the max below keeps the most recent day number whatever order the movements arrive in.
        std::map<std::tuple<std::string, std::string, std::string>, double> parcial;
        for (const auto& m : ms) {
            auto& d = parcial[{m.textos[0], m.textos[1], m.textos[2]}];
            d = std::max(d, m.reais[0]);
        }
        Liga(*docs, {"000123"});
        Le(tra, *docs, ls);
        // Both results are already copied into ls and ms, so the transaction can end before the
        // computing begins.
        tra->commit(&st);
        Check(st);
        // Must hold the same figures as the PARAREC row written by Preenche.
        const TParametrosJuros p{"1", 3, 2, 2, "S", "", ""};
        const double trabalho = std::floor(kTrabalho.value);
        for (const auto& l : ls) {
            const std::string& situacao = l.textos[3];
            if (situacao != "1" && situacao != "3" && situacao != "5") continue;
            // Value less discount, payment and return, in the order the SELECT lists them: text
            // columns and numeric columns are indexed separately, so reais[0] and reais[1] are the
            // two dates and the amounts start at 2.
            const double saldo = l.reais[2] - l.reais[3] - l.reais[4] - l.reais[5];
            const double venc = l.reais[1];
            // Grace limit: the due date goes through ProximoDiaUtil, the grace days are added, and
            // the sum goes through it again, since the added days may land on a day that has to
            // move too. The floors drop the time of day so whole days are compared.
            const double carencia = std::floor(ProximoDiaUtil(
                feriados, TDateTime(std::floor(ProximoDiaUtil(feriados, TDateTime(venc)).value) + p.CarenciaJuros)).value);
            double dias = 0;
            // A partly paid document counts from the later of its last payment and the grace
            // limit, and gets no days if no payment was found. With I = 4, paid on day 44 after
            // its grace limit, the count is 911 - 44 = 867 days.
            if (situacao == "3") {
                auto it = parcial.find({l.textos[0], l.textos[1], l.textos[2]});
                double desde = it == parcial.end() ? 0 : it->second;
                if (trabalho >= carencia && desde > 0) dias = std::max(0.0, trabalho - std::max(desde, carencia));
            } else if (carencia < trabalho) {
                // The grace limit decides only whether interest is due; once it has passed, the
                // days run from the due date itself. For I = 1, due on day 31, that is 911 - 31 =
                // 880 days.
                dias = trabalho - venc;
            }
            // The monthly rate is spread over 30 days, while the fine is charged once and only
            // when days were counted. For I = 1 with a balance of 101: interest 3 / 30 / 100 * 101
            // * 880 = 88.88, fine 2.02, total 191.90. Each part is rounded to cents before it is
            // added.
            const double juros = p.TaxaJuros / 30 / 100 * saldo * dias, multa = dias > 0 ? p.JurosVmDolar / 100 * saldo : 0;
            const double com = saldo + std::round(juros * 100) / 100 + std::round(multa * 100) / 100;
            total += com;
            std::string c[9] = {l.textos[0],
                                plat::FormatDateTime("dd/mm/yyyy", TDateTime(venc)),
                                l.textos[1],
                                l.textos[2],
                                plat::FormatFloat("###,###,###,##0.00", saldo),
                                plat::FormatFloat("###,###,###,##0.00", com),
                                plat::FormatDateTime("dd/mm/yyyy", TDateTime(l.reais[0])),
                                l.textos[4] + " - " + l.textos[5],
                                l.textos[6] + " - " + l.textos[7]};
            // The count is taken through the formatted array, so the texts are really used.
            linhas += c[0].empty() ? 0 : 1;
        }
        return Seconds(t0);
    }
};

// The object is built anew in each call, so its construction falls inside the measured time.
// TodasFiliais is switched on because the direct query does not filter by company either.
double Nossa(plat::db::Connection& c, std::size_t& linhas, double& total) {
    auto t0 = std::chrono::steady_clock::now();
    THistoricoDados dados(c, "01");
    dados.Parametros().TodasFiliais = true;
    const TVencimentos v = dados.MontaVencimentos("000123", TOrdemVencimentos::Emissao, kTrabalho);
    linhas += v.linhas.size();
    total += v.totalJuros;
    return Seconds(t0);
}

} // namespace

}  // namespace bench_historico

int bench_main_historico(int, char**) {
    using namespace bench_historico;
    std::string path = (fs::temp_directory_path() / ("mvbench-historico-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        // Opened after Preenche, because the statements prepared below need the tables to exist.
        // The holidays are loaded once here, outside the timed rounds.
        Direto direto(path);
        direto.feriados.Carrega(c);
        ITransaction* tra = direto.Inicia();
        // Rodada reads these columns by position, so their order must stay in step with its textos
        // and reais indexes. The left joins keep a document whose bank or portfolio has no row.
        direto.docs = &direto.Prepara(
            tra, "SELECT D.CODEMPRESA, D.TIPODOCTO, D.CODDOCTO, D.SITUACAO, D.CODBANCO, B.NOMEBANCO, D.CODCART, "
                 "C.DESCRICAO, D.DT_EMISSAO, D.DT_VENCIMENTO, D.VALORDOCTO, D.VALORDESC, D.VALORPAGO, D.VALORDEVOL "
                 "FROM DOCUREC D LEFT JOIN CARTEIR C ON C.CODCART = D.CODCART LEFT JOIN BANCOS B ON B.CODBANCO = "
                 "D.CODBANCO WHERE D.CODCLIENTE = ? ORDER BY D.DT_EMISSAO, D.DT_VENCIMENTO, D.TIPODOCTO");
        // COALESCE lets a movement with a null ESTORNADO count as not reversed; a plain comparison
        // with null would drop it.
        direto.movs = &direto.Prepara(tra, "SELECT CODEMPRESA, TIPODOCTO, CODDOCTO, DT_MOVIMENTO FROM MOVIREC WHERE "
                                           "CODCLIENTE = ? AND TIPOMOV = '05' AND COALESCE(ESTORNADO, 'N') <> 'S'");
        tra->commit(&direto.st);
        Check(direto.st);
        std::size_t nossa = 0, direta = 0;
        double totalNossa = 0, totalDireto = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Cleared each time, so the values left after the last round describe one round
                // and can be compared below.
                nossa = 0;
                totalNossa = 0;
                return Nossa(c, nossa, totalNossa);
            },
            [&] {
                direta = 0;
                totalDireto = 0;
                return direto.Rodada(direta, totalDireto);
            },
            "historico");
        {
            // Times mean something only if both sides did the same work. Zero rows is refused as
            // well, since two empty results would otherwise agree; totals may differ by at most
            // one cent, to absorb floating-point sums.
            if (nossa != direta || nossa == 0 || std::fabs(totalNossa - totalDireto) > 0.01) {
                std::fprintf(stderr, "bench_historico: results differ (%zu rows %.2f, %zu rows %.2f)\n", nossa,
                             totalNossa, direta, totalDireto);
                return 1;
            }
        }
        std::printf("historico: %d open documents with their movements (MontaVencimentos), %zu rows\n", kDocumentos,
                    nossa);
        bench::ImprimeTempos("historico", corrida);
        bench::ImprimeRazao("historico", corrida);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_historico: %s\n", ex.what());
        rc = 1;
    }
    // The connections were closed on leaving the try block. With an error code, a failed removal
    // neither throws nor changes the result.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
