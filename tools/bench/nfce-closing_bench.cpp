// The NFC-e note of a closed sale against Firebird's interface used directly, on one embedded
// database with the full schema: a 200-line note recorded through TDmFireBird.GravaNFCe and
// GravaComplNFCe (header with its tax totals, each line with its tax values and its J2 register
// and mirror, the lines' ICMS recomputed, the complement) against direct inserts of the same
// NFSAIDC, NFSAIDI, J2, mirror and COMPLNFCE rows by statements prepared once, one transaction per
// note on both sides. Prints "nfce-closing ratio X.XX": our time over the direct time.
#include <firebird/Interface.h>

#include <algorithm>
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
#include "devices/eletronicos/controlenfce.h"
#include "direto.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "records/sessao.h"
#include "general/funcoesmirvano.h"
#include "curto.h"

namespace bench_nfce_closing {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Seconds;

constexpr int kLinhas = 200;
constexpr int kNotas = 5;  // notes per round
const int kRodadas = bench::Rodadas(9);

// Fixes what would otherwise come from a real device. The movement date must remain the day that
// Direto writes, 2026-05-20, or the two sides would record different notes.
class Dispositivo : public TControleNFCe {
public:
    std::string getDataMovimento() override { return "20/05/26"; }
    std::string getModoArredondamento() override { return "A"; }
};

// Company '01' has to agree with the seeded rows, the Ini file and TEmpresa below.
class Controle : public TControlePDV {
public:
    std::string getCodEmpresa() override { return "01"; }
};

// Pads with zeros to eight digits: 600000 becomes "00600000". The buffer is large enough for any
// 32-bit int.
std::string Numero8(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", n);
    return b;
}
std::string Item(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", i);
    return b;
}

// Inserts one settings row per table, with company '01' where the table is kept by company. It
// runs before TParamsEcf and TDmFireBird are created, so they meet a database that already has its
// settings.
void Semeia(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'N', 'N')");
    c.ExecuteDirect("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', "
                    "'Referência Fabricante')");
    c.ExecuteDirect("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
    c.ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('')");
    c.ExecuteDirect("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
    c.ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA, CONTINGENCIA, DESCABATEICMS, PERMITECONTINGENCIA) "
                    "VALUES ('01', 'N', 'S', 1)");
}

struct Direto : bench::Banco {
    using bench::Banco::Banco;
    // Assigned by bench_main_nfce_closing before the first round; Rodada uses the six of them
    // without checking.
    Comando *cabecalho = nullptr, *linha = nullptr, *j2 = nullptr, *idJ2 = nullptr, *espelho = nullptr,
            *complemento = nullptr;
    // One date for the whole run, handed to Liga beside the text values. The J2 insert shows the
    // split: 19 placeholders, 18 strings and DATAEMISSAO taken from here.
    ISC_TIMESTAMP data{};

    // Writes the notes numbered primeiro to primeiro + 4, each in its own transaction: header,
    // then for each line the item, its J2 row, that row's ID and its mirror, and last the
    // complement. Errors are raised by Check and end the benchmark through the handler in
    // bench_main_nfce_closing.
    double Rodada(int primeiro) {
        auto t0 = std::chrono::steady_clock::now();
        TFuncoesMirvano& f = CriaFuncoesMirvano();
        const TDateTime emissao = plat::EncodeDate(2026, 5, 20);
        for (int k = 0; k < kNotas; ++k) {
            // The order code used below replaces the first two digits: note "00600000" gets
            // "10600000".
            const std::string numero = Numero8(primeiro + k);
            ITransaction* tra = Inicia();
            std::vector<std::string> c = {"01", numero, "10", "10" + numero.substr(2), "56", "10:00:00", "10:00",
                                          "000001", "", "", "", "", "", "N", "000", "", "1990", "10", "0"};
            for (int i = 0; i < 24; ++i) c.push_back("0");
            for (int i = 0; i < 10; ++i) c.push_back("");
            for (const char* v : {"361.8", "1809", "0", "0", "0", "0", "0", "0", "200", "1", "", "0", "1809", "N",
                                  "65", "0", "0", "0", "0", "", "", "N", "", "", "", "0", "0", "", "0", "0", "0", ""})
                c.push_back(v);
            Liga(*cabecalho, c, &data);
            cabecalho->stmt->execute(&st, tra, cabecalho->in, cabecalho->inBuf.data(), nullptr, nullptr);
            Check(st);
            for (int i = 1; i <= kLinhas; ++i) {
                const std::string codigo = bench::Codigo(i), item = Item(i);
                // The amounts are worked out beforehand from the same sale that Nossa records. The
                // discount of 10 over 200 equal lines is 0.05 each, or 0.5 percent, so a line of
                // 10 is worth 9.95, and 18 percent of that is 1.791, stored as 1.79.
                std::vector<std::string> l = {"01", numero, "10", "10" + numero.substr(2), "56", codigo, "0000", "1",
                                              "1", "000", "", "10", "0", "0", "0"};
                for (int j = 0; j < 11; ++j) l.push_back("0");
                for (const char* v : {"18", "100", "100", "9.95", "1.79", "0", "0", "0", "UNID", "5102", "0.5", "0",
                                      "0.05", "9.95", "0000", "0", "0", "0", "49", "0", "0", "0", "49", "0", "0", "0"})
                    l.push_back(v);
                // Twice on purpose: once for SEQUENCIA and once for ID_ITEM.
                l.push_back(std::to_string(i));
                l.push_back(std::to_string(i));
                for (const char* v : {"", "", "0", "0", "0", "10", "0.05", "0", "0", "0", "0", "0"}) l.push_back(v);
                Liga(*linha, l, &data);
                linha->stmt->execute(&st, tra, linha->in, linha->inBuf.data(), nullptr, nullptr);
                Check(st);
                // These values appear again in the GeraEspelhoItemDocumento call below; change one
                // list and the mirror no longer describes the row.
                std::vector<std::string> r = {"01", "12345678000195", item, codigo, "PRODUTO " + codigo, "1", "UNI", "10",
                                              "0", "0", "10", "T1800", "3", "2", numero, "10", "", "3"};
                Liga(*j2, r, &data);
                j2->stmt->execute(&st, tra, j2->in, j2->inBuf.data(), nullptr, nullptr);
                Check(st);
                // The J2 statement does not hand back the row's ID, so it is read by the same four
                // columns that its MATCHING clause uses.
                Liga(*idJ2, {"01", numero, "10", item});
                std::vector<bench::Linha> ids;
                Le(tra, *idJ2, ids);
                // Computed for each line inside the timed part, because the hash is work that the
                // mirror needs and not only a constant to store.
                const std::string md5 = f.GeraEspelhoItemDocumento("12345678000195", emissao, item, codigo,
                                                                   "PRODUTO " + codigo, 1, "UNI", 10, 0, 0, 10, "T1800",
                                                                   3, 2, numero, "10", "", "3");
                // at(0) throws if the J2 row was not found, so a mirror is never written for a
                // missing ID.
                Liga(*espelho, {std::to_string(ids.at(0).inteiros.at(0)), md5});
                espelho->stmt->execute(&st, tra, espelho->in, espelho->inBuf.data(), nullptr, nullptr);
                Check(st);
            }
            Liga(*complemento, {"01", numero, "10", "12345678909", "", "CONSUMIDOR", "", "1"});
            complemento->stmt->execute(&st, tra, complemento->in, complemento->inBuf.data(), nullptr, nullptr);
            Check(st);
            // One commit per note, so both sides pay the cost of a commit equally often.
            tra->commit(&st);
            Check(st);
        }
        return Seconds(t0);
    }
};

// Builds the placeholder list: Marcas(3) gives "?, ?, ?" and Marcas(0) an empty text.
std::string Marcas(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

// GravaNFCe takes no arguments: the note comes from the objects registered beforehand, so only the
// number on the device changes between notes. Both writes share transaction 1, and the note and
// its complement are confirmed together.
double Nossa(TDmFireBird& dm, Dispositivo& d, int primeiro) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < kNotas; ++k) {
        d.setNumeroNota(std::to_string(primeiro + k));
        dm.IniciaTransacao(1);
        dm.GravaNFCe();
        dm.GravaComplNFCe();
        dm.ConfirmaTransacao(1);
    }
    return Seconds(t0);
}

} // namespace

}  // namespace bench_nfce_closing

int bench_main_nfce_closing(int, char**) {
    using namespace bench_nfce_closing;
    // A directory instead of a single file, because the Ini file has to sit beside the database.
    // The process id keeps simultaneous runs apart.
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-nfce-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "pdv.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // The inner block closes this connection before the point-of-sale objects open the
            // database themselves.
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Semeia(c);
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the settings object is created. Its CAMINHO points at the database
        // just seeded.
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=3\n[CONEXAO]\nCAMINHO=" << path
                                                << "\nESPERABLOQUEIO=0\n[NFC-E]\nUSANFCE=1\nSERIE=10\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // Registered first because TDmFireBird is built from *ParamsEcf(), and only after
        // MV_EXE_DIR has been set to the directory holding the Ini file.
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        DefineControlePDV(std::make_unique<Controle>());
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "12.345.678/0001-95";
        DefineEmpresaPdv(std::move(empresa));
        auto dm = std::make_unique<TDmFireBird>(*ParamsEcf());
        TSessao::getInstancia().setFilialLogada("01");
        auto dispositivo = std::make_unique<Dispositivo>();
        // Taken before the move, which leaves the unique_ptr empty. The object lives on with its
        // new owner, and d remains valid until the device is replaced by null at the end.
        Dispositivo& d = *dispositivo;
        DefineImpressoraFiscal(std::move(dispositivo));
        d.setSerie("10");
        // A sale of 200 * 10 = 2000 with a discount of 10, paid with 1990 in cash. The device
        // keeps only a pointer to this local object, so the pointer must be cleared before the
        // object goes out of scope.
        TEncerramento encerramento;
        encerramento.Cliente->CodCliente = "000001";
        encerramento.Cliente->Nome = "CONSUMIDOR";
        encerramento.Cliente->CGCCPF = "12345678909";
        encerramento.SubTotal = kLinhas * 10;
        encerramento.IndicadorDescAcresc = "D";
        encerramento.VlrDescAcresc = 10;
        encerramento.VlrDinheiro = kLinhas * 10 - 10;
        d.Encerramento = &encerramento;
        // Codes and descriptions are formed just as in Direto::Rodada, so both sides write the
        // same items. Ownership of each product passes to the collection.
        for (int i = 1; i <= kLinhas; ++i) {
            auto p = std::make_unique<classProduto::TProduto>();
            p->CodProd = bench::Codigo(i);
            p->Descricao = "PRODUTO " + p->CodProd;
            p->Quantidade = 1;
            p->PrecoUnit = 10;
            p->UnidadeSaida = "UNID";
            p->Aliquota = 18;
            p->CstCsosn = "000";
            p->TotalItemImpressora = 10;
            ColProdutos().Add(std::move(p));
        }
        // Needs the closing data and the products in place, since it spreads the header discount
        // over the lines. It runs once, outside the timed rounds; the direct side has the
        // resulting 0.05 written in as a constant.
        dm->RateiaDescontoCabecalho();

        Direto direto(path);
        // Firebird's own calendar conversion, for the same day as getDataMovimento. A time of 0 is
        // midnight.
        direto.data.timestamp_date = direto.m->getUtilInterface()->encodeDate(2026, 5, 20);
        direto.data.timestamp_time = 0;
        ITransaction* tra = direto.Inicia();
        const std::string cab =
            "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, DATASAIDA, HORAEMISSAO, "
            "HORASAIDA, CODCLIENTE, CODOPER, NOP, NOP2, GERALIVRO, GERALIVROIPI, CANCELADO, CODPRAZO, CODVENDEDOR, "
            "TOTALNF, DESCONTOVLR, OUTRASDESPESAS, DESCONTOPERC, TOTALIPI, PESOBRUTO, PESOLIQ, BASESUBSTRIB, "
            "TOTALICMSSUBSTRIB, VALORISSRETIDO, BASEIPI, TOTALICMLUCRO, TOTALAVISTA, TOTALAPRAZO, VLRRETPISCOFINS, "
            "TOTALICMSOPANT, ENCFORANF, IRRF, ALIQIRRF, CAMPOLIVRE5, CAMPOLIVRE6, CAMPOLIVRE7, CAMPOLIVRE8, "
            "PERCINSSRETIDO, INSSRETIDO, VLRCREDPISCOFINS, FRETEAUTONOMO, ESPECIE, OBSLIVROFISCAL, ORIGEMNOTA, "
            "CAMPOLIVRE1, CAMPOLIVRE2, CAMPOLIVRE3, CAMPOLIVRE4, PEDIDOCOMPRA, OBSERVACAO, ANOTACOES, CAMPOLIVRE9, "
            "TOTALICM, BASEICM, TOTALFCP, TOTALBCMONORET, TOTALICMSMONORET, TOTALISS, BASEISS, ALIQUOTASISS, "
            "QTDVOLUMES, FRETEPORCONTA, DADOSADIC, ICMSREDUZIDO, VALORBASEICM, NFTRANSF, MODELO, VLRTOTALTRIBUTOS, "
            "VLRAPROXTRIBFEDERAL, VLRAPROXTRIBESTADUAL, VLRAPROXTRIBMUNICIPAL, CHAVEIBPT, CODIGOOPERADOR, "
            "ENTREGADOMICILIO, CODTRANSPT, CODDAV, PLACA, KM, CAIXA, CODTURNO, FLAGEXCLUIUICMSPISCOFINS, "
            "IDPROCESSOREFERENCIADO, FRETE, TIPOFRETE) VALUES (" + Marcas(88) + ")";
        direto.cabecalho = &direto.Prepara(tra, cab.c_str());
        // The 66 placeholders match the 66 columns, and Rodada builds its values in this order in
        // groups of 15, 11, 26, 2 and 12. Adding a column means changing the list, the count and
        // the matching group together.
        const std::string lin =
            "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODPROD, CODGRADE, QUANTIDADE, "
            "QTDEUNIDPADRAO, CODTRIBUT, CODIGOBENEFICIO, PRECOUNIT, DESCONTOVLR, TOTDESCITEM, VLRRATEIOODESPESAS, "
            "ALIQIPI, PERCICMSSUBSTRIBSAIDA, PERCBASESUBSTRIBSAIDA, VALORIPI, PRECOMAXCONSUMIDOR, VLRBASEICMSST, "
            "VLRICMSST, VLRIPINDEST, VLRICMSSTNDEST, VLRBASEIPI, PERCIVASUBSTRIBSAIDA, ALIQICM, BASEICM, PERCBASEICMS, "
            "VLRBASEICMS, VLRICMS, ALIQISS, ALIQFCP, VALORFCP, UNIDADESAIDA, CFOP, PERCRATEIOITEM, PESO, DESCRATEADO, "
            "TOTALRATEADO, CODCSOSN, ALIQPIS, VLRPIS, BASEPIS, CSTPIS, ALIQCOFINS, VLRCOFINS, BASECOFINS, CSTCOFINS, "
            "BCMONORET, ICMSMONORET, ADREMICMSRET, SEQUENCIA, ID_ITEM, NUMSERIE, CODBICO, ENCERRANTEINICIAL, "
            "ENCERRANTEFINAL, LITRAGEMBOMBA, TOTPRODUTO, TOTDESCONTO, TOTACRESCIMO, VLRRATEIOFRETE, ICMSDESONERADO, "
            "VLRICMSDESONERADO, MOTIVODESONERACAO) VALUES (" + Marcas(66) + ")";
        direto.linha = &direto.Prepara(tra, lin.c_str());
        // MATCHING makes company, note, series and item the key: a repeated key updates the row
        // instead of adding one. The rounds use new note numbers, so in practice they insert.
        direto.j2 = &direto.Prepara(
            tra, "UPDATE OR INSERT INTO ECF_REGISTROJ2 (CODEMPRESA, CNPJ, DATAEMISSAO, ITEM, CODPROD, DESCRICAO, "
                 "QUANTIDADE, UNIDADE, VALORUNIT, DESCITEM, ACRESCITEM, VALORTOTLIQ, TOTALIZADORPARC, CASASDECQUANT, "
                 "CASASDECVALOR, NUMNOTAFISCAL, SERIENOTAFISCAL, CHAVEACESSO, TIPODOC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CODEMPRESA, NUMNOTAFISCAL, SERIENOTAFISCAL, ITEM)");
        direto.idJ2 = &direto.Prepara(tra, "SELECT ID FROM ECF_REGISTROJ2 WHERE CODEMPRESA = ? AND NUMNOTAFISCAL = ? "
                                           "AND SERIENOTAFISCAL = ? AND ITEM = ?");
        // Keyed by the J2 row's ID, so a J2 row has at most one mirror.
        direto.espelho = &direto.Prepara(
            tra, "UPDATE OR INSERT INTO ESPELHOECF_REGISTROJ2 (ID, MD5) VALUES (?, ?) MATCHING (ID)");
        direto.complemento = &direto.Prepara(
            tra, "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, IDESTRANGEIRO, NOME, EMAIL, SINCEMISSAO) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // The prepared statements are used again in the transactions that Rodada opens, so this
        // one can end here.
        tra->commit(&direto.st);
        Check(direto.st);

        // Each round its own notes on each side; the rounds that warm up fill both statement caches.
        int nossa = 100, dela = 600000;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                const double s = Nossa(*dm, d, nossa);
                // Moves past the five notes just written: 100 to 104, then from 105. The two sides
                // start so far apart that our numbers would reach 600000 only after 119,980 calls.
                nossa += kNotas;
                return s;
            },
            [&] {
                const double s = direto.Rodada(dela);
                dela += kNotas;
                return s;
            },
            "nfce-closing");
        // Notes per second from the median round: five notes in 0.5 s would print as 10.0.
        std::printf("nfce-closing: %.1f notes/s, direct %.1f notes/s (%d lines per note, GravaNFCe)\n",
                    kNotas / corrida.nossa.Mediana(), kNotas / corrida.direta.Mediana(), kLinhas);
        bench::ImprimeTempos("nfce-closing", corrida);
        bench::ImprimeRazao("nfce-closing", corrida);
        // Undone in order of dependence. The pointer to the local closing is cleared while the
        // device still exists, and d must not be used once the device is replaced. dm goes before
        // the settings it was built from.
        d.Encerramento = nullptr;
        ColProdutos().Clear();
        DefineImpressoraFiscal(nullptr);
        dm.reset();
        TSessao::ResetInstance();
        DefineEmpresaPdv(nullptr);
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nfce-closing: %s\n", e.what());
        rc = 1;
    }
    // The direct connection closed with the try block, so the directory can be removed with the
    // database and Ini file in it; a failure here does not change rc.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}
