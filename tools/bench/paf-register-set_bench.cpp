// The PAF-ECF register set of a month of a fuel station against Firebird's interface used
// directly, on one embedded database with the full schema: 3,000 DAVs of 10 items with their
// mirrors, 20,000 products, 500 fuellings sold in coupons and a few board substitutions.
// TDmFireBird::BuscaRegistrosPAFECF (company in a state without the payment and goods registers:
// U1, D2-D4 with each row's digest checked against its mirror, B2, Anexo IX) against the same
// rows read by statements prepared once, decoded into plain structs, with the same digests
// recomputed and compared. Prints "paf-register-set ratio X.XX": our time over the direct time.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "dav/gravalogdao.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "statutory/anexos.h"
#include "statutory/registrospafecf.h"
#include "pos-records/documents/gravalog.h"
#include "posdata/firebird/catalogo_paf.h"
#include "posdata/firebird/dmfirebird.h"
#include "curto.h"

namespace bench_paf_register_set {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// Each DAV gives one D2 row and kItens D3 rows, so 3,000 of them make 33,000 rows with a digest to
// check.
const int kDavs = bench::Medida(3000, 100);
constexpr int kItens = 10;
// Also the modulus that spreads the DAV items over the products, so an item's code stays within
// those inserted.
const int kProdutos = bench::Medida(20000, 1000);
const int kAbastecimentos = bench::Medida(500, 50);
const int kRodadas = bench::Rodadas(7);

// A fiscal printer with constant answers, so no device is needed. Its machine number, 0001, is the
// one Preenche registers in PDVFISC, and its date is the last day of the period searched.
class Dispositivo : public TJixImp {
public:
    std::string getNumeroCupom() override { return "000123"; }
    std::string getNumeroCaixa() override { return "0001"; }
    std::string getNumeroSerie() override { return "BENCH"; }
    std::string getDataMovimento() override { return "31/05/26"; }
    // Null here means there is no Z reduction data to give.
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

// The till's settings: no electronic document, and the branch 01 under which Preenche writes the
// data.
class Controle : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return false; }
    std::string getCodEmpresa() override { return "01"; }
};

// Writes the base data with plain SQL and then the DAVs through TGravaLogDao, so the digests the
// rounds check come from the program's own code.
void Preenche(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO) VALUES ('01', 'POSTO', "
                    "'11222333000181', 'MG')");
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'S', 'N', 'N')");
    // Codes run from 000001 up to kProdutos padded to six digits, the range the DAV items draw
    // from.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE P VARCHAR(6); BEGIN WHILE (I <= " +
                    std::to_string(kProdutos) +
                    ") DO BEGIN P = LPAD(:I, 6, '0'); INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, "
                    "UNIDADESAIDA) VALUES (:P, 'PRODUTO ' || :P, 'REF-' || :P, 'UN'); I = I + 1; END END");
    c.ExecuteDirect("INSERT INTO PDVFISC (MAQUINA, NUMSERIE, CODEMPRESA, NUMEROMAQUINA) VALUES ('0001', '066069078067072', '01', "
                    "'0001')");
    // Tank 01 holds product 000001, and nozzle 01-01 below draws from that tank. The fuellings
    // name this nozzle and this product, so the codes have to change together.
    c.ExecuteDirect("INSERT INTO TANQUES (CODEMPRESA, CODTANQUE, DESCRICAO, CODPROD) VALUES ('01', '01', 'GASOLINA', "
                    "'000001')");
    c.ExecuteDirect("INSERT INTO BOMBAS (CODBICO, CODEMPRESA, CODTANQUE, DESCRICAO) VALUES ('01-01', '01', '01', "
                    "'GASOLINA COMUM')");
    // 500 fuellings, each sold in a coupon of its own.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE CUPOM VARCHAR(6); DECLARE DT DATE; DECLARE HR VARCHAR(8); "
        "BEGIN WHILE (I <= " + std::to_string(kAbastecimentos) +
        ") DO BEGIN CUPOM = LPAD(:I, 6, '0'); DT = DATEADD(MOD(:I, 30) DAY TO CAST('01.05.2026' AS DATE)); "
        "HR = LPAD(MOD(:I, 24), 2, '0') || ':' || LPAD(MOD(:I, 60), 2, '0') || ':00'; "
        "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, HORA, CANCELADO) VALUES ('01', '0001', "
        ":CUPOM, '0001', :DT, '10:00', 'N'); "
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, CODBICO, DATAMOV, "
        "HORAMOV, ENCERRANTEINICIAL, ENCERRANTEFINAL, CANCELADO) VALUES ('01', '0001', :CUPOM, '001', 1, '000001', "
        "'0000', 20, '01-01', :DT, :HR, :I * 20, :I * 20 + 20, 'N'); "
        "INSERT INTO MVABAST (DATA, HORA, CODBICO, LITRAGEM, PDV, CUPOM, EMITIDO) VALUES (:DT, :HR, '01-01', 20, "
        "'0001', :CUPOM, 'S'); I = I + 1; END END");
    // Twelve substitutions, dated 2 to 13 May. They must all fall inside the period: the direct
    // statement kB2 has no date condition and counts each one, and main stops if the two sides'
    // row counts differ.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12) DO BEGIN "
                    "INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO, "
                    "HORASUBSTITUICAO, MOTIVOSUBSTITUICAO, ENCERRANTEANTESSUBST, ENCERRANTEAPOSSUBST) VALUES (:I, "
                    "'01', '01', DATEADD(:I DAY TO CAST('01.05.2026' AS DATE)), '08:00:00', 'PLACA', 1000, 1000); "
                    "I = I + 1; END END");
    // The DAV registers with their mirrors, written as the DAV log writes them.
    TGravaLogDao dao(c);
    // One transaction around all the DAVs, committed after the last, instead of one for each row.
    c.StartTransaction(1);
    for (int d = 1; d <= kDavs; ++d) {
        TGravaLog g;
        g.SetCodempresa("01");
        // Starting from 100001 keeps the numbers at six digits, so ordering them as text is the
        // same as ordering them by value.
        g.SetNumdav(std::to_string(100000 + d));
        // The day runs from 1 to 30, never past the end of May: d = 29 gives the 30th and d = 30
        // the 1st again.
        g.SetData(plat::EncodeDate(2026, 5, 1 + d % 30));
        g.SetCnpjemitente("11.222.333/0001-81");
        g.SetNrofabricacaoecf("BE0123456789");
        g.SetMfadicional("A");
        g.SetTipoecf("ECF-IF");
        g.SetMarcaecf("MARCA");
        g.SetModeloecf("MODELO 1");
        g.SetCooimpressao(std::to_string(d));
        g.SetTitulodav("ORCAMENTO");
        g.SetValordav(123.45 + d);
        g.SetCooecffiscal(std::to_string(d + 10));
        g.SetSequencialecffiscal(1);
        g.SetNomecliente("CLIENTE " + std::to_string(d));
        g.SetCnpjcliente("123.456.789-09");
        dao.inserirRegistroD2(g);
        for (int i = 1; i <= kItens; ++i) {
            TGravaLog it;
            it.SetCodempresa("01");
            // The item repeats its header's branch and number, the pair by which kD3 joins the
            // item to its D2 row and so finds its date.
            it.SetNumdav(g.GetNumdav());
            it.SetNumitem(i);
            it.SetData(g.GetData());
            // The remainder plus 1 stays between 1 and kProdutos. With 20,000 products, DAV 1 item
            // 1 takes code 12, and DAV 3000 item 10 takes 30010 mod 20000 + 1 = 10011.
            it.SetCodprod(bench::Codigo(1 + (d * kItens + i) % kProdutos));
            it.Referencia = "REF";
            it.SetDescricao("PRODUTO DO DAV " + std::to_string(i));
            it.SetQuantidade(i);
            it.SetUnidade("UN");
            it.SetVlrunit(2.5);
            // Unit price times quantity, so item 4 comes to 10.00.
            it.SetTotalliquido(2.5 * i);
            it.SetSittribut("T");
            it.SetAliquota(18);
            it.SetCancelado("N");
            it.SetCasasdecimaisqtde(3);
            it.SetCasasdecimaisvalor(2);
            dao.inserirRegistroD3(it);
        }
    }
    c.Commit(1);
}

// The D2 and D3 columns in the order the direct reads decode them.
const char* const kD2 =
    "SELECT D.CODEMPRESA, D.NUMDAV, D.CNPJEMITENTE, D.NROFABRICACAOECF, D.MFADICIONAL, D.TIPOECF, D.MARCAECF, "
    "D.MODELOECF, D.COOIMPRESSAO, D.TITULODAV, D.COOECFFISCAL, D.NOMECLIENTE, D.CNPJCLIENTE, E.MD5, "
    "D.SEQUENCIALECFFISCAL, D.VALORDAV, D.DATADAV FROM ECF_REGISTROD2 D LEFT JOIN ESPELHOECF_REGISTROD2 E ON "
    "E.CODEMPRESA = D.CODEMPRESA AND E.NUMDAV = D.NUMDAV WHERE D.CODEMPRESA = '01' AND D.DATADAV BETWEEN "
    "'01.05.2026' AND '31.05.2026' ORDER BY D.NUMDAV";
// The period is tested on the D2 header, not on the item. The mirror comes by a left join, as in
// kD2, so an item without a mirror still arrives, with no digest, and is counted as divergent
// instead of vanishing. Moving a column shifts the places Rodada reads within the columns of the
// same kind.
const char* const kD3 =
    "SELECT D.CODEMPRESA, D.NUMDAV, D.CODPROD, D.DESCRICAO, D.UNIDADE, D.SITTRIBUT, D.CANCELADO, D.REFERENCIA, E.MD5, "
    "D.NUMITEM, D.CASASDECIMAISQTDE, D.CASASDECIMAISVALOR, D.QUANTIDADE, D.VLRUNIT, D.VLRDESC, D.VLRACRESC, "
    "D.TOTALLIQUIDO, D.ALIQUOTA, D.DT_INCLUSAO FROM ECF_REGISTROD3 D INNER JOIN ECF_REGISTROD2 C ON C.CODEMPRESA = "
    "D.CODEMPRESA AND C.NUMDAV = D.NUMDAV LEFT JOIN ESPELHOECF_REGISTROD3 E ON E.CODEMPRESA = D.CODEMPRESA AND "
    "E.NUMDAV = D.NUMDAV AND E.NUMITEM = D.NUMITEM WHERE C.CODEMPRESA = '01' AND C.DATADAV BETWEEN '01.05.2026' AND "
    "'31.05.2026' ORDER BY D.NUMDAV, D.NUMITEM";
// Takes the whole table with no period; it matches the register only because Preenche dates every
// substitution inside the month.
const char* const kB2 =
    "SELECT CODBOMBA, CODBICO, HORASUBSTITUICAO, MOTIVOSUBSTITUICAO, CGCEMPRESAMANUTENCAO, CPFTECNICO, "
    "CODSUBSTITUICAO, LACRESREMOVIDOS, LACRESAPLICADOS, ENCERRANTEANTESSUBST, ENCERRANTEAPOSSUBST, DATASUBSTITUICAO "
    "FROM SUBST_PLACA_ELETRONICA ORDER BY DATASUBSTITUICAO, CODBOMBA, CODBICO";

// Passes the day number on with no offset, so the value decoded from the row must already count
// days as TDateTime does. A shift here would change any digest that covers the date.
plat::TDateTime Dia(double diasFirebird) { return plat::TDateTime(diasFirebird); }

// Reads the same registers with no objects in between except the TGravaLog that gerarMD5 takes, so
// both sides compute digests with the same function.
struct Direto : bench::Banco {
    using bench::Banco::Banco;

    // Every row of the registers, the digests of D2 and D3 recomputed and compared with their
    // mirrors; answers the rows read and the rows whose digest differs.
    double Rodada(int& linhas, int& divergentes) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        // The counters belong to the caller and survive from one round to the next, so each round
        // starts them again.
        linhas = divergentes = 0;
        std::vector<bench::Linha> rows;
        Le(tra, Prepara(tra, kD2), rows);
        for (const bench::Linha& l : rows) {
            TGravaLog g;
            // A row is split by kind into textos, inteiros and reais, each counted from zero in
            // select order, with dates among the reais. In kD2 the digest is therefore textos[13],
            // the sequence inteiros[0], the value reais[0] and the date reais[1].
            g.SetCodempresa(l.textos[0]);
            g.SetNumdav(l.textos[1]);
            g.SetCnpjemitente(l.textos[2]);
            g.SetNrofabricacaoecf(l.textos[3]);
            g.SetMfadicional(l.textos[4]);
            g.SetTipoecf(l.textos[5]);
            g.SetMarcaecf(l.textos[6]);
            g.SetModeloecf(l.textos[7]);
            g.SetCooimpressao(l.textos[8]);
            g.SetTitulodav(l.textos[9]);
            g.SetCooecffiscal(l.textos[10]);
            g.SetNomecliente(l.textos[11]);
            g.SetCnpjcliente(l.textos[12]);
            g.SetSequencialecffiscal(static_cast<int>(l.inteiros[0]));
            g.SetValordav(l.reais[0]);
            g.SetData(Dia(l.reais[1]));
            // An empty stored digest counts as divergent at once, without computing one. Otherwise
            // the digest is recomputed from the fields just set, rD2 choosing the kind of
            // register, so each field that goes into it must be filled above.
            if (l.textos[13].empty() || l.textos[13] != TGravaLogDao::gerarMD5(TGravaLogDao::rD2, g)) ++divergentes;
            ++linhas;
        }
        rows.clear();
        Le(tra, Prepara(tra, kD3), rows);
        for (const bench::Linha& l : rows) {
            TGravaLog g;
            // The same decoding for kD3, whose columns come in another order: the digest is
            // textos[8] and the date, the last column, is reais[6].
            g.SetCodempresa(l.textos[0]);
            g.SetNumdav(l.textos[1]);
            g.SetCodprod(l.textos[2]);
            g.SetDescricao(l.textos[3]);
            g.SetUnidade(l.textos[4]);
            g.SetSittribut(l.textos[5]);
            g.SetCancelado(l.textos[6]);
            g.Referencia = l.textos[7];
            g.SetNumitem(static_cast<int>(l.inteiros[0]));
            g.SetCasasdecimaisqtde(static_cast<int>(l.inteiros[1]));
            g.SetCasasdecimaisvalor(static_cast<int>(l.inteiros[2]));
            g.SetQuantidade(l.reais[0]);
            g.SetVlrunit(l.reais[1]);
            g.SetVlrdesc(l.reais[2]);
            g.SetVlracresc(l.reais[3]);
            g.SetTotalliquido(l.reais[4]);
            g.SetAliquota(l.reais[5]);
            g.SetData(Dia(l.reais[6]));
            // The test made for D2, with the item's kind of register.
            if (l.textos[8].empty() || l.textos[8] != TGravaLogDao::gerarMD5(TGravaLogDao::rD3, g)) ++divergentes;
            ++linhas;
        }
        rows.clear();
        Le(tra, Prepara(tra, kB2), rows);
        // These rows, like the tank movements below, have no digest to check and are only counted.
        linhas += static_cast<int>(rows.size());
        rows.clear();
        // The tank movements by the statement the register set runs, the period as literals.
        std::string tanques = catalogo::SqlMovimentoTanques();
        // Replaces each occurrence of each name, searching again from the start after every
        // change. The search ends because no value contains any of the names. The quotes are part
        // of the values, as they go straight into the SQL.
        for (const auto& [nome, valor] : {std::make_pair(":PDATAINI", "'01.05.2026'"),
                                          std::make_pair(":PDATAFIM", "'31.05.2026'"),
                                          std::make_pair(":PCODEMPRESA", "'01'")})
            for (auto p = tanques.find(nome); p != std::string::npos; p = tanques.find(nome))
                tanques.replace(p, std::string(nome).size(), valor);
        Le(tra, Prepara(tra, tanques.c_str()), rows);
        linhas += static_cast<int>(rows.size());
        tra->commit(&st);
        bench::Check(st);
        return Seconds(t0);
    }
};

// Times one call of the register search for May 2026, then counts what it returned for main to
// compare with the direct side.
double Nossa(TDmFireBird& dm, int& linhas, int& divergentes) {
    auto t0 = std::chrono::steady_clock::now();
    auto r = dm.BuscaRegistrosPAFECF(nullptr, "1", plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 31), false);
    // The clock stops here, so the checks and counts below are not charged to our side.
    const double s = Seconds(t0);
    // A missing register becomes an exception, which fails the run, before the loops below could
    // follow a null pointer.
    if (!r || !r->D2 || !r->D3 || !r->B2 || !r->AnexoIX) throw std::runtime_error("a register is missing");
    divergentes = 0;
    // Our side shows a failed digest by a question mark in the text: in the model for D2, in the
    // description for D3. The texts Preenche writes, such as MODELO 1 and PRODUTO DO DAV 3, have
    // none, so they cannot be counted by mistake.
    for (int i = 0; i < r->D2->Count(); ++i)
        if (r->D2->GetItem(i)->Modelo.find('?') != std::string::npos) ++divergentes;
    for (int i = 0; i < r->D3->Count(); ++i)
        if (r->D3->GetItem(i)->Descricao.find('?') != std::string::npos) ++divergentes;
    // The same four sets Rodada counts. At full size that is 3,000 + 30,000 + 12 plus the tank
    // movements.
    linhas = r->D2->Count() + r->D3->Count() + r->B2->Count() + r->AnexoIX->C2->Count();
    return s;
}

} // namespace

}  // namespace bench_paf_register_set

// Builds the database and the settings the program expects, runs the rounds, and refuses to print
// a ratio unless both sides agree on rows and digests. Answers 0, or 1 when an exception was
// caught.
int bench_main_paf_register_set(int, char**) {
    using namespace bench_paf_register_set;
    // A folder and not a single file, because the settings file sits beside the database; the
    // process id keeps simultaneous runs apart.
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-pafregs-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "base.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // Lives only in this inner block, so the filling connection is closed before the two
            // sides open the database for themselves.
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Preenche(c);
        }
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete and closed before the parameters are created.
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=1\n[CONEXAO]\nCAMINHO=" << path
                                                << "\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        TParamsEcf& parametros = CriaParamsEcf();
        // The printer, the till and the company are handed over by unique_ptr; the matching calls
        // with nullptr at the end take them away again.
        DefineImpressoraFiscal(std::make_unique<Dispositivo>());
        DefineControlePDV(std::make_unique<Controle>());
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // The same state, branch and CNPJ as the FILIAIS row. The state decides which registers
        // are produced, and Nossa needs D2, D3, B2 and Anexo IX to be among them.
        empresa->Estado = "MG";
        empresa->CGC = "11222333000181";
        DefineEmpresaPdv(std::move(empresa));
        auto dm = std::make_unique<TDmFireBird>(parametros);

        Direto direto(path);
        // Filled through references by each round, so after Corre they hold the counts of the last
        // round of each side.
        int nossas = 0, diretas = 0, divNossas = 0, divDiretas = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas, [&] { return Nossa(*dm, nossas, divNossas); },
            [&] { return direto.Rodada(diretas, divDiretas); }, "paf-register-set");
        // A ratio means something only if both sides read the same rows, so a difference ends the
        // run before anything is printed.
        if (nossas != diretas) throw std::runtime_error("row counts differ: " + std::to_string(nossas) + " against " +
                                                        std::to_string(diretas));
        // Equal counts are not enough: 3 on both sides also fails. The mirrors were written
        // together with their rows, so the right number is zero.
        if (divNossas != divDiretas || divNossas != 0) throw std::runtime_error("digest checks differ");
        // Rows of one round over the median seconds of each side: 33,000 rows in 0.5 s would be
        // 66,000 rows/s.
        std::printf("paf-register-set: %d rows, %.0f rows/s, direct %.0f rows/s (BuscaRegistrosPAFECF)\n", nossas,
                    nossas / corrida.nossa.Mediana(), diretas / corrida.direta.Mediana());
        bench::ImprimeTempos("paf-register-set", corrida);
        bench::ImprimeRazao("paf-register-set", corrida);
        // The data module was built on the parameters by reference, so it goes first and the
        // parameters last.
        dm.reset();
        DefineEmpresaPdv(nullptr);
        DefineControlePDV(nullptr);
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_paf-register-set: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    // Removes the database and the settings file together. An error lands in ec, so a failed
    // clean-up neither throws nor changes the result.
    fs::remove_all(pasta, ec);
    return rc;
}
