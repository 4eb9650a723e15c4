// The DANFE of a 990-item NF-e from its stored XML to a PDF through the loader (settings read, the
// document bound, rows and parameters prepared, the built-in layout drawn and painted), against
// the same texts, boxes and bars painted straight into QPdfWriter. Prints both times and
// "danfe-nfe ratio X.XX" (ours over direct).
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/conexao.h"
#include "direto.h"
#include "bindings/nfe/nfe.h"
#include "nfe/danfe/danfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "curto.h"

namespace bench_danfe_nfe {

namespace fs = std::filesystem;

namespace {

// Short mode leaves this count alone: it cuts the rounds, not the note, so even a short run lays
// out all 990 items.
constexpr int kItens = 990;
// Set during static initialisation, so MV_BENCH_CURTO has to be in the environment before the
// process starts: 1 round with it, 7 without.
const int kRodadas = bench::Rodadas(7);

// The value goes in as it stands, with no XML escaping, so callers must pass text free of `<` and
// `&`.
std::string E(const char* tag, const std::string& v) { return std::string("<") + tag + ">" + v + "</" + tag + ">"; }

std::string Documento() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<infNFe versao=\"4.00\" Id=\"NFe35241212345678000195550010000012341123456781\"><ide>" +
                    E("natOp", "VENDA") + E("mod", "55") + E("serie", "1") + E("nNF", "1234") +
                    E("dhEmi", "2024-12-10T10:30:00-03:00") + E("tpNF", "1") + E("idDest", "1") + E("tpEmis", "1") +
                    E("tpAmb", "1") + E("finNFe", "1") + "</ide><emit>" + E("CNPJ", "12345678000195") +
                    E("xNome", "LOJA MODELO LTDA") + "<enderEmit>" + E("xLgr", "RUA DAS FLORES") + E("nro", "100") +
                    E("xBairro", "CENTRO") + E("xMun", "SAO PAULO") + E("UF", "SP") + E("CEP", "01001000") +
                    E("fone", "1133334444") + "</enderEmit>" + E("IE", "111222333444") + "</emit><dest>" +
                    E("CNPJ", "98765432000110") + E("xNome", "CLIENTE EXEMPLO SA") + "<enderDest>" +
                    E("xLgr", "AV ATLANTICA") + E("nro", "500") + E("xBairro", "COPACABANA") +
                    E("xMun", "RIO DE JANEIRO") + E("UF", "RJ") + E("CEP", "22010000") + "</enderDest>" +
                    E("indIEDest", "1") + E("IE", "12345678") + "</dest>";
    // The items vary so that the layout meets different row shapes. `i` starts at 0 and the item
    // number is `i + 1`: the long description falls on items 1, 8, 15 and so on (142 of the 990),
    // the batch data on items 1, 11, 21 (99 of them), and the two ICMS groups alternate from item
    // to item.
    for (int i = 0; i < kItens; ++i) {
        const std::string n = std::to_string(i + 1);
        s += "<det nItem=\"" + n + "\"><prod>" + E("cProd", "P" + n) +
             E("xProd", "PRODUTO NUMERO " + n + (i % 7 == 0 ? " COM UMA DESCRICAO BEM MAIS LONGA QUE A COLUNA" : "")) +
             E("NCM", "73181500") + E("CFOP", "5102") + E("uCom", "UN") + E("qCom", "2.0000") +
             E("vUnCom", "10.0000000000") + E("vProd", "20.00") + E("vUnTrib", "10.0000000000") + E("vDesc", "0.50");
        if (i % 10 == 0)
            s += "<rastro>" + E("nLote", "L" + n) + E("qLote", "2.000") + E("dFab", "2024-01-01") +
                 E("dVal", "2026-01-01") + "</rastro>";
        s += "</prod><imposto><ICMS>";
        // The figures of this group agree with the item: 20.00 less the 0.50 discount gives the
        // base of 19.50, and 18 % of that is 3.51.
        s += i % 2 == 0 ? "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>19.50</vBC><pICMS>18.00</pICMS>"
                          "<vICMS>3.51</vICMS></ICMS00>"
                        : "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>12.00</vBCSTRet><vICMSSTRet>2.16</vICMSSTRet>"
                          "</ICMS60>";
        s += "</ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>20.00</vBC><pIPI>5.0000</pIPI><vIPI>1.00</vIPI>"
             "</IPITrib></IPI></imposto>" + E("infAdProd", "ITEM " + n) + "</det>";
    }
    // Every total is the same filler, 1.00, and not a sum of the items; a check of totals against
    // items would need real figures here.
    s += "<total><ICMSTot>";
    for (const char* t : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI", "vPIS",
                          "vCOFINS", "vOutro", "vNF"})
        s += E(t, "1.00");
    s += "</ICMSTot></total><transp>" + E("modFrete", "0") + "</transp><cobr>";
    // The zeros are part of the literals, so the number and the month come out well formed only
    // while `d` has one digit: 001 due 2025-01-10 up to 003 due 2025-03-10.
    for (int d = 1; d <= 3; ++d)
        s += "<dup>" + E("nDup", "00" + std::to_string(d)) + E("dVenc", "2025-0" + std::to_string(d) + "-10") +
             E("vDup", "33.33") + "</dup>";
    s += "</cobr><pag><detPag>" + E("tPag", "15") + E("vPag", "100.00") + "</detPag></pag><infAdic>" +
         E("infCpl", "PEDIDO 77") + "</infAdic></infNFe></NFe>";
    return s;
}

// The preview is skipped; the PDF is written as the program writes it.
struct SoPDF : danfe::TSaidaDanfe {
    // Both do nothing, so a round needs no window and no printer and its time holds only the PDF.
    void Visualiza(const plat::report::DisplayList&, const std::string&) override {}
    void Imprime(const plat::report::DisplayList&, const std::string&) override {}
    void GravaPDF(const plat::report::DisplayList& p, const std::string& a, const std::string& t) override {
        // The same function is timed alone in the breakdown after the rounds, so that painting
        // figure can be set against a whole round.
        danfe::GravaPDFDanfe(p, a, t);
    }
};

// The direct way: the same items painted with QPainter onto QPdfWriter, nothing prepared.
void PintaDireto(const plat::report::DisplayList& l, const std::string& arquivo) {
    QPdfWriter pdf(QString::fromStdString(arquivo));
    // Resolution and page size are set before the painter starts, because once painting has begun
    // a new page size counts only from the next page.
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Declared after `pdf`, so it is destroyed first and ends the painting while the writer still
    // exists. The file is therefore complete when this function returns, and the caller's clock
    // includes that work.
    QPainter p(&pdf);
    // Dots per millimetre at the 600 dpi set above, about 23.62, so an item at 10 mm lands at dot
    // 236. The two 600s must change together.
    const double k = 600 / 25.4;
    QFont fonte("Arial");
    // Each page goes through the whole list and skips the items of other pages. That keeps the
    // list's own order within a page and does not need the list sorted by page.
    for (int pg = 0; pg < l.PageCount(); ++pg) {
        // The painter already stands on a first page, so a new one is asked for only from the
        // second on; otherwise the PDF would open with a blank sheet.
        if (pg > 0) pdf.newPage();
        for (const auto& it : l.items) {
            if (it.page != pg) continue;
            if (it.kind == plat::report::ItemKind::Text) {
                fonte.setPointSizeF(it.font.size);
                fonte.setBold(it.font.bold);
                p.setFont(fonte);
                // A text narrower than 1 mm, or with no width, gets a box 1 mm wide. The bytes are
                // read as Latin-1, one character each, with the length given explicitly.
                p.drawText(QRectF(it.x * k, it.y * k, std::max(1.0, it.w) * k, it.h * k),
                           QString::fromLatin1(it.text.data(), static_cast<int>(it.text.size())));
            } else if (it.kind == plat::report::ItemKind::Rect) {
                p.drawRect(QRectF(it.x * k, it.y * k, it.w * k, it.h * k));
            } else if (it.kind == plat::report::ItemKind::Bars) {
                double x = it.x * k;
                // The floor of 1 avoids dividing by zero when there are no widths; the loop below
                // then paints nothing.
                const double m = it.w * k / std::max(1, static_cast<int>(it.widths.size()));
                // Even entries are bars and odd ones the gaps after them, hence the step of two.
                // With three entries the last pass has `b` = 2 and no gap to read, so the test
                // against the size adds 0 instead of reading past the end.
                for (std::size_t b = 0; b < it.widths.size(); b += 2) {
                    p.fillRect(QRectF(x, it.y * k, it.widths[b] * m, it.h * k), Qt::black);
                    x += it.widths[b] * m + (b + 1 < it.widths.size() ? it.widths[b + 1] * m : 0);
                }
            }
        }
    }
}

// Uses the steady clock, so a change of the system's time during a round cannot distort the
// figure.
double Segundos(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

}  // namespace bench_danfe_nfe

int bench_main_danfe_nfe(int argc, char** argv) {
    using namespace bench_danfe_nfe;
    // Comes before the large buffers of either way are allocated, so that both run under the same
    // limits.
    bench::FixaLimitesDoAlocador();
    // Qt picks its platform plugin when the application object is built, so this must come first;
    // it lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The process id in the name keeps two runs at the same time out of each other's database and
    // PDFs.
    const fs::path dir = fs::temp_directory_path() / ("mvbench-danfe-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string banco = (dir / "danfe.fdb").string();
    plat::db::TConnectionParams params;
    params.database = banco;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    // Declared outside the try so that a failure still reaches the removal of the folder and the
    // return below.
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        // The branch code '01' ties these rows together and is the same one set in the session and
        // passed to the loader; the note's number matches the loader's too, with its leading
        // zeros.
        c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL) VALUES ('01', 'LOJA MODELO LTDA')");
        c.ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ENVIOPDF, DIRETORIOXML) VALUES "
                        "('01', '4.00', 1, 'S', '" + dir.string() + "')");
        c.ExecuteDirect("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '00001234', '1', "
                        "'000001')");
        TConexao::getInstancia().setConexao(&c);
        TParametrosBO::getInstancia(&c);
        TSessao::getInstancia().setFilialLogada("01");
        danfe::DefineSaida(std::make_unique<SoPDF>());
        const std::string xml = (dir / "DANF00001234.xml").string();
        // The stream is a temporary, closed at the end of this statement, so the XML is fully on
        // disk before the loader opens it.
        std::ofstream(xml) << Documento();

        // One loader serves all the rounds; its `Paginas` holds the latest layout, which the
        // direct way reads.
        danfe::TDanfeNFe loader(c);
        int paginas = 0;
        // The direct way paints the pages our last round laid out: ours runs first in the first round.
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                const auto t = std::chrono::steady_clock::now();
                loader.CarregarDadosDanfe(xml, "01", "00001234", "1", true, false, false, 1);
                // The clock stops before the pages are counted, so that bookkeeping is not charged
                // to our way.
                const double s = Segundos(t);
                paginas = loader.Paginas.PageCount();
                return s;
            },
            [&] {
                const auto t = std::chrono::steady_clock::now();
                PintaDireto(loader.Paginas, (dir / "direto.pdf").string());
                return Segundos(t);
            });
        {
            // Where our time goes: binding, preparation, drawing, painting.
            auto t = std::chrono::steady_clock::now();
            // A single pass over each stage, run after the rounds and kept out of `corrida`: it
            // shows where the time goes but does not touch the ratio.
            auto nfe = NFe::LoadNFe(xml);
            const double carga = Segundos(t);
            danfe::TEntradaDanfe e;
            danfe::TDadosDanfe d;
            // The same clock variable is restarted before each stage, so building the empty
            // structures above is not counted in any of them.
            t = std::chrono::steady_clock::now();
            danfe::PreparaDanfe(*nfe, e, d);
            const double prepara = Segundos(t);
            t = std::chrono::steady_clock::now();
            const auto l = danfe::DesenhaDanfe(d, "");
            const double desenha = Segundos(t);
            t = std::chrono::steady_clock::now();
            danfe::GravaPDFDanfe(l, (dir / "nosso.pdf").string(), "");
            const double pinta = Segundos(t);
            std::printf("ligação %.3f s, dados %.3f s, desenho %.3f s, pintura %.3f s\n", carga, prepara, desenha, pinta);
        }
        std::printf("DANFE de %d itens, %d páginas (%s)\n", kItens, paginas, danfe::UltimoLayout().c_str());
        std::printf("carga e PDF pelo DANFE: %.3f s; mesmos textos direto no QPdfWriter: %.3f s\n",
                    corrida.nossa.Mediana(), corrida.direta.Mediana());
        bench::ImprimeTempos("danfe-nfe", corrida);
        bench::ImprimeRazao("danfe-nfe", corrida);
        // The output object and the singletons are let go inside the try, while the connection
        // they were given still exists; `c` is destroyed when this block ends.
        danfe::DefineSaida(nullptr);
        TConexao::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_danfe-nfe: %s\n", e.what());
        rc = 1;
    }
    // With an error code the removal does not throw on a filesystem error, so a leftover file does
    // not change the result of the run.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
