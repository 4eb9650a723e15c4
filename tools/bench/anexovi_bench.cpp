// The PAF-ECF file data of one ECF over a month of a busy till against Firebird's interface used
// directly, on one embedded database with the full schema: 30,000 coupons with 200,000 items, a
// reduction Z a day with its totalisers, a management report a day and a payment line per
// coupon. TDmFireBird::BuscaDadosAnexoVI (records R01 to R07 filled from their six reads) against
// the same six statements prepared once and their rows decoded into plain structs. Prints
// "anexovi ratio X.XX": our time over the direct time (1.00 as fast as direct).
#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "statutory/anexos.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/dmfirebird.h"
#include "caixa.h"
#include "curto.h"

namespace bench_anexovi {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// The day number is pasted into a May 2026 date and the reads end on the 31st, so this must not
// pass 31.
const int kDias = bench::Medida(30, 2);
// Coupon numbers run on through the month and are padded to six digits, so days times coupons must
// stay below 1,000,000.
const int kCuponsDia = bench::Medida(1000, 50);
const int kRodadas = bench::Rodadas(15);


// May 2026: coupon c of the month has 7 items when c is not a multiple of 3, else 6 (200,000).
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'N', 'N')");
    // Company '01', machine '0001' and serial 'BENCH' recur in the rows below, in the values
    // Direto binds and in the answers of the fixed printer. Changing one alone makes a side read
    // no rows or different ones.
    c.ExecuteDirect("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, MARCA, MODELO, MFADICIONAL, NUMEROMAQUINA, "
                    "NUMSERIEDESCRIPTOGRAFADO, NUMEROORDEMECF, TIPOECF, VERSAOSB) VALUES ('001', '01', 'BEMATECH', "
                    "'MP-4000', 'A', '0001', 'BENCH', '0001', 'ECF-IF', '01.00.01')");
    c.ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, REFERENCIA) VALUES ('000001', 'ARROZ', 'V', "
                    "'REF1')");
    // One block run inside the server, which saves a round trip per row. N counts coupons across
    // days and is not reset: with 1000 a day, the reduction of day 1 is written with COO '000000'
    // and that of day 2 with '001000', since it is inserted before the day's coupons. Each
    // reduction gets five totaliser rows. Coupon 3 gets 6 items and coupon 4 gets 7; over 30,000
    // coupons that is 10,000 * 6 + 20,000 * 7 = 200,000.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE K INTEGER; DECLARE N INTEGER = 0; DECLARE I INTEGER; "
        "DECLARE DT DATE; DECLARE CUPOM VARCHAR(9); BEGIN WHILE (D <= " +
        std::to_string(kDias) +
        ") DO BEGIN DT = CAST('2026-05-' || LPAD(D, 2, '0') AS DATE); "
        "INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, COO, CRO, DATAEMISSAO, "
        "HORAEMISSAO, VENDABRUTADIARIA, DESCONTOISSQN, CODIGOOPERADOR) VALUES ('01', '0001', 'BENCH', :DT, "
        "LPAD(:D, 4, '0'), LPAD(:N, 6, '0'), '001', :DT, '23:00:00', 1000, 0, '00012'); "
        "INSERT INTO DETALHEREDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, CODIGOALIQUOTA, "
        "VALORACUMULADO, SEQUENCIA, CODIGOOPERADOR) SELECT '01', '0001', 'BENCH', :DT, LPAD(:D, 4, '0'), T.C, 100, "
        "T.S, '00012' FROM (SELECT 'T1800' AS C, 1 AS S FROM RDB$DATABASE UNION ALL SELECT 'T0700', 2 FROM "
        "RDB$DATABASE UNION ALL SELECT 'F1', 1 FROM RDB$DATABASE UNION ALL SELECT 'I1', 1 FROM RDB$DATABASE UNION "
        "ALL SELECT 'Can-T', 0 FROM RDB$DATABASE) T; "
        "INSERT INTO DEMAISDOCUMENTOSECF (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, COO, GNF, GRG, CDC, "
        "DENOMINACAO, DATAFINALEMISSAO, HORAFINALEMISSAO, CODIGOOPERADOR) VALUES ('01', '0001', 'BENCH', :DT, "
        "LPAD(:N, 6, '0'), 1, 1, 0, 'RG', :DT, '22:00:00', '00012'); "
        "K = 1; WHILE (K <= " +
        std::to_string(kCuponsDia) +
        ") DO BEGIN N = N + 1; CUPOM = LPAD(:N, 6, '0'); "
        "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CCF, COO, CODIGOOPERADOR, SUBTOTAL, "
        "TOTALLIQUIDO, CANCELADO) VALUES ('01', '0001', :CUPOM, '0001', :DT, :CUPOM, :CUPOM, '00012', 70, 70, 'N'); "
        "I = 1; WHILE (I <= IIF(MOD(:N, 3) = 0, 6, 7)) DO BEGIN "
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, DESCRICAO, QUANTIDADE, VLRUNIT, "
        "TOTALITEM, UNIDADESAIDA, ALIQICMS, TOTALIZADORICMS, CANCELADO, COO, CASASDECIMAISQTDE, CASASDECIMAISVLR) "
        "VALUES ('01', '0001', :CUPOM, LPAD(:I, 3, '0'), '000001', '0000', 'ARROZ', 1, 10, 10, 'UN', 18, "
        "'01T1800', 'N', :CUPOM, 3, 2); I = I + 1; END "
        "INSERT INTO ECF_REGISTROR07 (CODEMPRESA, MAQUINA, CODIGOOPERADOR, COO, TIPOPAGAMENTO, DATA, NUMEROSERIE, "
        "MFADICIONAL, MODELOECF, CCF, GNF, MEIOPAGTO, VALOR, CANCELADO, VALORCANCELADO) VALUES ('01', '0001', "
        "'00012', :CUPOM, 1, :DT, 'BENCH', 'A', 'MP-4000', :N, 0, 'DINHEIRO', 70, 'N', 0); "
        "K = K + 1; END D = D + 1; END END");
}

// The direct side: it opens the same database file by path and takes its connection, status and
// statement helpers from bench::Banco.
struct Direto : bench::Banco {
    using bench::Banco::Banco;

    // The six reads of one ECF and month, every row decoded; answers the rows read.
    double Rodada(int& linhas) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        const std::string sqls[] = {catalogo::SqlRegistrosR02(), catalogo::SqlRegistrosR03(),
                                    catalogo::SqlRegistrosR04(), catalogo::SqlRegistrosR05(),
                                    catalogo::SqlRegistrosR06(), catalogo::SqlRegistrosR07()};
        linhas = 0;
        for (const std::string& sql : sqls) {
            // The named parameters in the order the statements use them.
            std::string posicional = sql;
            std::vector<std::string> valores;
            // Turns each ":NAME" into a "?" and queues its value, so values stand in the order of
            // the marks and a name used twice is queued twice. For example "= :PMAQUINA" becomes
            // "= ?" and queues "0001". The search starts from the beginning each time and ends
            // when no colon is left, so a replacement text must not contain a colon.
            for (;;) {
                const auto p = posicional.find(':');
                if (p == std::string::npos) break;
                auto fim = p + 1;
                // A name runs over letters, digits and underscores; the cast keeps isalnum defined
                // for negative char values.
                while (fim < posicional.size() && (std::isalnum(static_cast<unsigned char>(posicional[fim])) ||
                                                   posicional[fim] == '_'))
                    ++fim;
                const std::string nome = posicional.substr(p + 1, fim - p - 1);
                // The period as literals: the interface's binder takes one timestamp for all dates.
                if (nome == "PDATAINI" || nome == "PDATAFIM") {
                    // Firebird reads dates with dots as day.month.year. The two ends are the same
                    // days that Nossa passes.
                    posicional.replace(p, fim - p, nome == "PDATAINI" ? "'01.05.2026'" : "'31.05.2026'");
                    continue;
                }
                // A name that is neither company nor machine is bound as the serial number, so a
                // new parameter in these statements needs its own case here.
                valores.push_back(nome == "PCODEMPRESA" ? "01" : nome == "PMAQUINA" ? "0001" : "BENCH");
                posicional.replace(p, fim - p, "?");
            }
            bench::Comando& c = Prepara(tra, posicional.c_str());
            Liga(c, valores);
            std::vector<bench::Linha> rows;
            Le(tra, c, rows);
            linhas += static_cast<int>(rows.size());
        }
        // The commit belongs to the measured time, and one transaction covers all six reads.
        tra->commit(&st);
        bench::Check(st);
        return Seconds(t0);
    }
};

// The clock stops right after the call, so the checks and the counting are not measured.
double Nossa(TDmFireBird& dm, int& linhas) {
    auto t0 = std::chrono::steady_clock::now();
    auto anexos = dm.BuscaDadosAnexoVI(1, plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 31));
    const double s = Seconds(t0);
    // The base holds a single ECF, so anything but one entry means the data or the settings do not
    // match.
    if (!anexos || anexos->Count() != 1) throw std::runtime_error("no file data");
    const TAnexoVI& a = *anexos->GetItem(0);
    // The six lists are dereferenced next, so each must exist; a list present with no rows passes
    // and shows only in the count.
    if (!a.R02 || !a.R03 || !a.R04 || !a.R05 || !a.R06 || !a.R07) throw std::runtime_error("a record list is empty");
    linhas = a.R02->Count() + a.R03->Count() + a.R04->Count() + a.R05->Count() + a.R06->Count() + a.R07->Count();
    return s;
}

} // namespace

}  // namespace bench_anexovi

int bench_main_anexovi(int, char**) {
    using namespace bench_anexovi;
    // The process number keeps runs at the same time out of each other's folder.
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-anexovi-" + std::to_string(::getpid()));
    fs::create_directories(pasta / "Arquivos Fiscais");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it. It is the serial used in the rows.
    std::ofstream(pasta / "Arquivos Fiscais" / "ArqEleAnexoX.txt") << "BENCH";
    const std::string path = (pasta / "base.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // The block ends the filling connection before either measured side opens its own.
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Preenche(c);
        }
        // Points the settings at the temporary base; it is written before the parameters and the
        // data module are created.
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=1\n[CONEXAO]\nCAMINHO=" << path
                                                << "\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        TParamsEcf& parametros = CriaParamsEcf();
        // Printer, till controller and company are handed over to globals before the data module
        // is built, and are released in the closing lines of this block.
        DefineImpressoraFiscal(std::make_unique<bench::DispositivoFixo>());
        DefineControlePDV(std::make_unique<bench::ControleFixo>());
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        DefineEmpresaPdv(std::move(empresa));
        auto dm = std::make_unique<TDmFireBird>(parametros);

        Direto direto(path);
        int nossas = 0, diretas = 0;
        const bench::Corrida c = bench::Corre(
            kRodadas, [&] { return Nossa(*dm, nossas); }, [&] { return direto.Rodada(diretas); }, "anexovi");
        // Both counts come from the last round. Equal totals are the check that the two sides did
        // the same reading; the contents are not compared.
        if (nossas != diretas) throw std::runtime_error("row counts differ");
        std::printf("anexovi: %d rows, BuscaDadosAnexoVI\n", nossas);
        bench::ImprimeTempos("anexovi", c);
        bench::ImprimeRazao("anexovi", c);
        // The data module was built on a reference to the parameters, so it goes before they are
        // released.
        dm.reset();
        DefineEmpresaPdv(nullptr);
        DefineControlePDV(nullptr);
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_anexovi: %s\n", e.what());
        rc = 1;
    }
    // Reached after success and failure alike, when the objects of the try block are gone. With
    // the error code a failed removal does not throw.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}
