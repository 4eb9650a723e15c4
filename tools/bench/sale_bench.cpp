// The items of a coupon against Firebird's interface used directly, on one embedded database with
// the full schema: a 100-item coupon (kits, lot items and serial items among them) recorded
// through TDmFireBird.GravaItemVenda, ConfirmaImpressaoItem and GravaMvGeralItens (header with its
// mirror, each item with its mirror and printer confirmation, the stock movements with their lot
// and serial rows) against direct inserts of the same ENCERRA, VENDPDV, mirror, MVGERAL,
// LOTEMOVBAIXA and CONTSER rows by statements prepared once, one transaction per coupon on both
// sides. Prints "sale-items ratio X.XX": our time over the direct time.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"
#include "curto.h"

namespace bench_sale {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Seconds;

// Item numbers run from 1 to this count on both sides. With 100 items the three tests below pick
// ten kits, ten lot items and ten serial items, and the other seventy are plain.
constexpr int kItens = 100;
// Both sides record this many coupons per round, and the callers advance their coupon numbers by
// the same amount, so changing it keeps the numbering consistent.
constexpr int kCupons = 3;  // coupons per round
const int kRodadas = bench::Rodadas(11);

// Pads on the left with zeros and never cuts digits: Zeros(7, 3) gives "007" and Zeros(1000, 3)
// gives "1000". The buffer holds 15 characters plus the terminator.
std::string Zeros(int n, int largura) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*d", largura, n);
    return b;
}

// Stands in for the fiscal printer with fixed answers, so no hardware is needed. Only Coo changes.
// The fixed date has to stay equal to the one encoded for the direct side in bench_main_sale.
class Dispositivo : public TJixImp {
public:
    // Nossa overwrites this before each coupon, so the starting value is just a placeholder.
    std::string Coo = "000001";
    std::string getNumeroCupom() override { return Coo; }
    std::string getDataMovimento() override { return "20/05/26"; }
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return "SERIE01"; }
    std::string getNumeroCaixa() override { return "001"; }
    int getContadorCupomFiscal() override { return 1; }
};

// Answers with the company "01" that Semeia, the ini file and the direct rows also use.
class Controle : public TControlePDV {
public:
    std::string getCodEmpresa() override { return "01"; }
};

// Item i: every tenth a kit of three components, the next a lot item, the next a serial item.
bool Kit(int i) { return i % 10 == 1; }
// Counts from 1 like Kit, so items 2, 12, ... 92 qualify. The three remainders differ, so an item
// is never of two kinds.
bool Lote(int i) { return i % 10 == 2; }
bool Serie(int i) { return i % 10 == 3; }

// Writes the parameter rows, the company and the kit definitions. Coupon items get no PRODUTO row
// here, only the kit components do; the items themselves live as TProduto objects built in
// bench_main_sale.
void Semeia(plat::db::Connection& c) {
    c.ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                    "VALUES ('01', 5, 'N', 'S', 'N')");
    c.ExecuteDirect("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', "
                    "'Referência Fabricante')");
    c.ExecuteDirect("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
    c.ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV, CONTROLESERIE) VALUES ('000001', 'S')");
    c.ExecuteDirect("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
    c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
    // A component's code is "9" and a five-digit number made from the kit and its position: kit
    // 11, component 2 gives 11 * 10 + 2 = 112, hence "900112". As k stays below 10, codes of
    // different kits cannot meet. The quantity equals the position, and Rodada repeats both the
    // codes and the quantities.
    for (int i = 1; i <= kItens; ++i)
        if (Kit(i))
            for (int k = 1; k <= 3; ++k)
                c.ExecuteDirect("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('" + bench::Codigo(i) +
                                "', '9" + Zeros(i * 10 + k, 5) + "', " + std::to_string(k) + ")");
    for (int i = 1; i <= kItens; ++i)
        if (Kit(i))
            for (int k = 1; k <= 3; ++k)
                c.ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) "
                                "VALUES ('9" + Zeros(i * 10 + k, 5) + "', 'COMPONENTE', 'S', 'R', 1, 'UN', 2)");
}

// The direct side. The statement pointers start null and are filled by bench_main_sale after
// construction, so Rodada must not run before all eight are set.
struct Direto : bench::Banco {
    using bench::Banco::Banco;
    Comando *encerra = nullptr, *espelhoEncerra = nullptr, *item = nullptr, *espelhoItem = nullptr,
            *confirma = nullptr, *mvgeral = nullptr, *lote = nullptr, *serie = nullptr;
    // One date for all rows with a DT_MOVIMENTO. It travels beside the value lists, not inside
    // them.
    ISC_TIMESTAMP data{};

    // Values go in the order of the statement's markers with the date left out: ENCERRA has 24
    // markers but gets 23 values, the date marker being covered by the separate timestamp. A
    // column added to a statement needs its value at the matching place in the list.
    void Executa(ITransaction* tra, Comando& c, const std::vector<std::string>& v) {
        Liga(c, v, &data);
        c.stmt->execute(&st, tra, c.in, c.inBuf.data(), nullptr, nullptr);
        Check(st);
    }

    // Records kCupons coupons numbered from primeiro, each in its own transaction, and returns the
    // seconds including the commits. The numbers must be new to the database on each call; the
    // caller sees to that.
    double Rodada(int primeiro) {
        auto t0 = std::chrono::steady_clock::now();
        TFuncoesMirvano& f = CriaFuncoesMirvano();
        for (int k = 0; k < kCupons; ++k) {
            const std::string coo = Zeros(primeiro + k, 6);
            // The stock rows carry this longer number: coupon 600000 becomes document "03600000".
            const std::string documento = "03" + coo;
            ITransaction* tra = Inicia();
            Executa(tra, *encerra, {"01", "0003", coo, coo, "", "", "", "0001", "", "000001", "N", "N", "", "", "000001",
                                    "0", "", "A", "", "", "", "0", "0"});
            Executa(tra, *espelhoEncerra, {"0003", coo, "01", "", ""});
            for (int i = 1; i <= kItens; ++i) {
                const std::string codigo = bench::Codigo(i), item3 = Zeros(i, 3);
                // The item's mirror value is computed here for each item instead of being a
                // constant, so that work counts in the direct time too.
                const std::string md5 = f.GeraEspelhoDetalhesCupom("SERIE01", "", "", "", coo, "000001", codigo, "",
                                                                   "PRODUTO " + codigo, "UN", "01T1800", "N", "", "T", 1,
                                                                   10, 10, 0, 0, 0, 0, 0, i, 2, 2);
                Executa(tra, *espelhoItem, {"0003", coo, item3, codigo, "0000", "01", md5});
                // The item goes in with FLAG 'N'. The serial number is filled only for serial
                // items, for example "S600000013" for item 13 of coupon 600000.
                Executa(tra, *item, {"01", "0003", coo, item3, coo, codigo, "0000", "###PRODUTO " + codigo, "", "0001",
                                     Serie(i) ? "S" + coo + item3 : "", "1", "10", "0", "0", "10", "N", "000001", "",
                                     "", "18", "", "01", "100", "01T1800", "S", "N", "UN", "", "T", "2", "2", "0", "0",
                                     "0", "0", "", "0", "0"});
                // Has to follow the insert of the same item: the update finds its row by company,
                // PDV, coupon and item, and would change nothing if the row were not there yet.
                Executa(tra, *confirma, {"10", "01", "0003", coo, item3});
            }
            // Stock movements wait until all items are in, the same order in which Nossa calls
            // GravaItemVenda for each item and GravaMvGeralItens once.
            for (int i = 1; i <= kItens; ++i) {
                const std::string codigo = bench::Codigo(i);
                // A kit moves its three components and not itself, with the component's position
                // as quantity and 0 as ID_ITEM. One coupon thus writes 10 * 3 + 90 = 120 MVGERAL
                // rows.
                if (Kit(i)) {
                    for (int c = 1; c <= 3; ++c)
                        Executa(tra, *mvgeral, {"01", "9" + Zeros(i * 10 + c, 5), "0000", "C", "000001", "56",
                                                documento, std::to_string(c), "0", "1", "0", "", "UN", "S", "S", "0"});
                    continue;
                }
                Executa(tra, *mvgeral, {"01", codigo, "0000", "C", "000001", "56", documento, "1", "0", "10", "0", "",
                                        "UN", "S", "S", std::to_string(i)});
                if (Lote(i)) Executa(tra, *lote, {"01", documento, codigo, "L1", "000001", "1", "", std::to_string(i)});
                // Builds the same serial number as the VENDPDV row above; the two expressions have
                // to change together.
                if (Serie(i))
                    Executa(tra, *serie, {"S" + coo + Zeros(i, 3), codigo, "01", documento, "000001", "10",
                                          std::to_string(i)});
            }
            tra->commit(&st);
            Check(st);
        }
        return Seconds(t0);
    }
};

// Our side of a round, with the same coupon count and one transaction per coupon. The product list
// is shared state filled once by bench_main_sale and reused for each coupon, so only the coupon
// number and the serial numbers are renewed here.
double Nossa(TDmFireBird& dm, Dispositivo& d, Controle& controle, int primeiro) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < kCupons; ++k) {
        // Set before any recording, since the data module can learn the coupon number only from
        // the device's getNumeroCupom.
        d.Coo = Zeros(primeiro + k, 6);
        TColProdutos& lista = ColProdutos();
        for (int i = 0; i < lista.Count(); ++i) {
            classProduto::TProduto& p = *lista.GetItem(i);
            // A non-null Seriais marks a serial item. Its list is replaced, not added to, so each
            // coupon carries exactly one serial per item, and the coupon number inside it keeps
            // serials from repeating between coupons.
            if (p.Seriais) {
                p.Seriais = std::make_unique<TColSerial>();
                auto s = std::make_unique<TSerial>();
                // The list counts from 0 and the item numbers from 1, hence i + 1: position 12 is
                // item 13 and ends in "013", as on the direct side.
                s->SetNumero("S" + d.Coo + Zeros(i + 1, 3));
                p.Seriais->adicionar(std::move(s));
            }
        }
        dm.IniciaTransacao(1);
        for (int i = 0; i < lista.Count(); ++i) {
            // GravaItemVenda takes no argument, so the current item is handed over through the
            // shared control object. The index must be set before the call, or the item recorded
            // would not be the one confirmed on the next line.
            controle.setIndiceItemAtual(i);
            dm.GravaItemVenda();
            dm.ConfirmaImpressaoItem(i);
        }
        // Runs once per coupon, after the loop and inside the same transaction, so items and stock
        // movements are committed together.
        dm.GravaMvGeralItens();
        dm.ConfirmaTransacao(1);
    }
    return Seconds(t0);
}

} // namespace

}  // namespace bench_sale

// Builds a temporary database and the global objects the data module works with, runs both sides
// and prints the figures. Returns 0, or 1 when a standard exception was caught.
int bench_main_sale(int, char**) {
    using namespace bench_sale;
    // The process id in the name keeps two simultaneous runs out of each other's folder.
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-sale-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string path = (pasta / "pdv.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        {
            // The inner block closes the seeding connection before the data module and the direct
            // side are set up.
            plat::db::Connection c(params);
            bench::CriaEsquema(c);
            Semeia(c);
        }
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before TParamsEcf is built. PDV=3 corresponds to "0003" in the direct rows.
        std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=3\nDECIMAISVALOR=2\n"
                                                   "DECIMAISQUANT=2\n[CONEXAO]\nCAMINHO="
                                                << path << "\nESPERABLOQUEIO=0\n";
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // The parameters come first because TDmFireBird is constructed from *ParamsEcf() further
        // down.
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        auto controleDono = std::make_unique<Controle>();
        // The reference is taken before ownership moves to the global holder and stays usable
        // until DefineControlePDV(nullptr) at the end. The device below is handled the same way.
        Controle& controle = *controleDono;
        DefineControlePDV(std::move(controleDono));
        auto dispositivo = std::make_unique<Dispositivo>();
        Dispositivo& d = *dispositivo;
        DefineImpressoraFiscal(std::move(dispositivo));
        auto dm = std::make_unique<TDmFireBird>(*ParamsEcf());
        TEncerramento encerramento;
        encerramento.TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento.TipoOperacao->AtualEst = true;
        // The device gets a plain pointer to a local object, which is why it is set back to null
        // before this block ends.
        d.Encerramento = &encerramento;
        // Item i lands at list position i - 1. Quantity 1, price 10, rate 18 and unit "UN" repeat
        // the literals in Direto::Rodada; change them on both sides or the rows stop matching.
        for (int i = 1; i <= kItens; ++i) {
            auto p = std::make_unique<classProduto::TProduto>();
            p->CodProd = bench::Codigo(i);
            p->Descricao = "PRODUTO " + p->CodProd;
            p->Quantidade = 1;
            p->PrecoUnit = 10;
            p->UnidadeSaida = "UN";
            p->CodAliquota = "01";
            p->Aliquota = 18;
            p->TipoProd = "R";
            // One lot covers the item's whole quantity of 1, matching the single LOTEMOVBAIXA row
            // written directly.
            if (Lote(i)) {
                p->Lotes = std::make_unique<TColLotes>();
                auto l = std::make_unique<TLote>();
                l->CodEmpresa = "01";
                l->CodProd = p->CodProd;
                l->CodLote = "L1";
                l->QtdBaixada = 1;
                p->Lotes->adicionar(std::move(l));
            }
            if (Serie(i)) {
                p->ControleSerie = "S";
                // Left empty on purpose: it only marks the item, and Nossa puts in a list with the
                // coupon's serial before recording.
                p->Seriais = std::make_unique<TColSerial>();
            }
            ColProdutos().Add(std::move(p));
        }

        Direto direto(path);
        // 20 May 2026 at midnight, the day Dispositivo reports as "20/05/26", so both sides date
        // their rows alike.
        direto.data.timestamp_date = direto.m->getUtilInterface()->encodeDate(2026, 5, 20);
        direto.data.timestamp_time = 0;
        // Used only for preparing. The statements stay valid after this transaction is committed
        // and are executed later under each coupon's own one.
        ITransaction* tra = direto.Inicia();
        direto.encerra = &direto.Prepara(
            tra, "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, COO, CONTROLE, CODTURNO, CODVENDEDOR, MAQUINA, "
                 "DT_MOVIMENTO, CODIGOOPERADOR, CODCLIENTE, FLAG, CANCELADO, CRO, HORA, CCF, GNF, NSU, TRUNCARRED, "
                 "CODDAV, CODEMPRESADAV, TIPODAV, FLAGEXCLUIUICMSPISCOFINS, IDPROCESSOREFERENCIADO) VALUES (?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        direto.espelhoEncerra =
            &direto.Prepara(tra, "INSERT INTO ESPELHOENCERRA (PDV, CUPOM, CODEMPRESA, MD5, MD5R7) VALUES (?, ?, ?, ?, ?)");
        direto.item = &direto.Prepara(
            tra, "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, COO, CODPROD, CODGRADE, DESCRICAO, REFERENCIA, "
                 "MAQUINA, NUMSERIE, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES, TOTALITEM, FLAG, CODCLIENTE, CODPRAZO, "
                 "CODSAIDA, ALIQICMS, TIPOALIQZERO, CODALIQICMS, BASEICMS, TOTALIZADORICMS, BAIXOUEST, CANCELADO, "
                 "UNIDADESAIDA, IAT, IPPT, CASASDECIMAISQTDE, CASASDECIMAISVLR, QTDECANCELADA, VLRCANCELADO, "
                 "VLRCANCELAMENTOACRESCIMO, IDSEQKIT, CODIGOOPERADOR, PESO, PESOTOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        direto.espelhoItem = &direto.Prepara(
            tra, "INSERT INTO ESPELHOVENDPDV (PDV, CUPOM, ITEM, CODPROD, CODGRADE, CODEMPRESA, MD5) VALUES (?, ?, ?, ?, "
                 "?, ?, ?)");
        // The total is the first marker and the four key columns follow, so the value list in
        // Rodada starts with "10".
        direto.confirma = &direto.Prepara(
            tra, "UPDATE VENDPDV SET FLAG = 'S', TOTALITEMIMPRESSORA = ? WHERE CODEMPRESA = ? AND PDV = ? AND CUPOM = ? "
                 "AND ITEM = ?");
        direto.mvgeral = &direto.Prepara(
            tra, "INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, TIPOAGENTE, CODIGOAGENTE, TIPOMOV, "
                 "DOCUMENTO, QUANTIDADE, PRECOCUSTO, PRECOVENDA, PRECOENTRADA, TURNO, UNIDADESAIDA, "
                 "CONVERTER_QUANT_PRECO, BAIXAR_OUTRO_PRODUTO, ID_ITEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?)");
        // TIPOMOV is a literal here and in the CONTSER insert, so their value lists carry no entry
        // for it, while MVGERAL takes it as a value.
        direto.lote = &direto.Prepara(
            tra, "INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, CODCLIENTE, DT_MOVIMENTO, "
                 "QUANTIDADE, DOCTOORIG, ID_ITEM) VALUES (?, '56', ?, ?, ?, ?, ?, ?, ?, ?)");
        direto.serie = &direto.Prepara(
            tra, "INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, DT_MOVIMENTO, "
                 "VALOR, MOVATUAL, ID_ITEM) VALUES (?, ?, ?, '56', ?, ?, ?, ?, 'S', ?)");
        tra->commit(&direto.st);
        Check(direto.st);

        // Each round its own coupons on each side; the rounds that warm up fill both statement caches.
        int nossa = 100, dela = 600000;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                const double s = Nossa(*dm, d, controle, nossa);
                // Moves on to unused numbers: the first round takes 100 to 102, the next starts at
                // 103. The direct side does the same from 600000, far enough away that the two
                // ranges do not meet.
                nossa += kCupons;
                return s;
            },
            [&] {
                const double s = direto.Rodada(dela);
                dela += kCupons;
                return s;
            },
            "sale-items");
        // Coupons per second from the median round: with 3 coupons, a median of 0.06 s would print
        // 50.0.
        std::printf("sale-items: %.1f coupons/s, direct %.1f coupons/s (%d items per coupon)\n",
                    kCupons / corrida.nossa.Mediana(), kCupons / corrida.direta.Mediana(), kItens);
        bench::ImprimeTempos("sale-items", corrida);
        bench::ImprimeRazao("sale-items", corrida);
        d.Encerramento = nullptr;
        ColProdutos().Clear();
        // The data module goes before the device, the control object and the parameters, because
        // it was built on the parameters and works with the other two.
        dm.reset();
        DefineImpressoraFiscal(nullptr);
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sale: %s\n", e.what());
        rc = 1;
    }
    // With an error code, a failed removal does not throw, so the result in rc is still returned.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return rc;
}
