// The DANFE NFC-e of a 100-item note from its stored signed XML to a PDF through the device's print
// run (working copy written, note bound, datasets loaded, layout prepared, the PDF written through
// the Qt output), against the same texts, boxes and bars painted straight into QPdfWriter.
// Prints both times and "danfe ratio X.XX" (direct over ours: 1.00 means no overhead).
#include <QGuiApplication>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/conexao.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "direto.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/report/reportqt.h"
#include "pos-model/paramsecf.h"
#include "records/sessao.h"
#include "curto.h"

namespace bench_danfe {

namespace fs = std::filesystem;

namespace {

// The totals and the payment in the XML, and the amounts in the database rows, are literals worked
// out for 100 items; a new count means changing them too.
constexpr int kItens = 100;
// Short mode brings this down to one round, while the note keeps its full size.
const int kRodadas = bench::Rodadas(7);

std::string E(const char* tag, const std::string& v) { return std::string("<") + tag + ">" + v + "</" + tag + ">"; }

// The access key inside `Id` is repeated in the COMPLNFCE row that stores this XML, so the two
// must be changed together, as must the note number.
std::string Nota() {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<infNFe versao=\"4.00\" Id=\"NFe35201212345678000195650010000001231000001230\"><ide>" +
                    E("cUF", "35") + E("cNF", "00000123") + E("natOp", "VENDA") + E("mod", "65") + E("serie", "1") +
                    E("nNF", "123") + E("dhEmi", "2020-12-14T10:30:00-03:00") + E("tpNF", "1") + E("idDest", "1") +
                    E("cMunFG", "3550308") + E("tpImp", "4") + E("tpEmis", "1") + E("cDV", "0") + E("tpAmb", "2") +
                    E("finNFe", "1") + E("indFinal", "1") + E("indPres", "1") + E("procEmi", "0") +
                    E("verProc", "1.0") + "</ide><emit>" + E("CNPJ", "12345678000195") +
                    E("xNome", "LOJA MODELO LTDA") + "<enderEmit>" + E("xLgr", "RUA DAS FLORES") + E("nro", "100") +
                    E("xBairro", "CENTRO") + E("cMun", "3550308") + E("xMun", "SAO PAULO") + E("UF", "SP") +
                    E("CEP", "1001000") + "</enderEmit>" + E("IE", "111222333444") + E("CRT", "3") + "</emit>";
    // Numbered from 1 here, so the long description falls on items 7, 14 and so on up to 98, 14 in
    // all.
    for (int i = 1; i <= kItens; ++i) {
        const std::string n = std::to_string(i);
        x += "<det nItem=\"" + n + "\"><prod>" + E("cProd", "P" + n) + "<cEAN></cEAN>" +
             E("xProd", "PRODUTO NUMERO " + n + (i % 7 == 0 ? " COM UMA DESCRICAO BEM MAIS LONGA QUE A COLUNA" : "")) +
             E("NCM", "73181500") + E("CFOP", "5102") + E("uCom", "UN") + E("qCom", "2.0000") +
             E("vUnCom", "10.5000") + E("vProd", "21.00") + "</prod></det>";
    }
    // Adds up with the items: 100 items of 2 x 10.50 make 2100.00, and 2150.00 paid less 50.00
    // change gives the same.
    x += "<total><ICMSTot>" + E("vBC", "0.00") + E("vICMS", "0.00") + E("vProd", "2100.00") + E("vDesc", "0.00") +
         E("vOutro", "0.00") + E("vNF", "2100.00") + "</ICMSTot></total><pag><detPag>" + E("tPag", "01") +
         E("vPag", "2150.00") + "</detPag>" + E("vTroco", "50.00") + "</pag></infNFe></NFe>";
    return x;
}

// The direct way: the same items painted with QPainter onto QPdfWriter, nothing prepared.
void PintaDireto(const plat::report::DisplayList& l, const std::string& arquivo) {
    QPdfWriter pdf(QString::fromStdString(arquivo));
    pdf.setResolution(600);
    // With no margins the origin is the corner of the paper, so the items' coordinates apply
    // without a shift.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size, in millimetres, serves for the whole file. The list must have at
    // least one page; the timed round before this one throws when it has none.
    pdf.setPageSize(QPageSize(QSizeF(l.pages[0].width, l.pages[0].height), QPageSize::Millimeter));
    // Started only after the geometry is set, and destroyed before `pdf`, which completes the file
    // before the caller reads the clock.
    QPainter p(&pdf);
    // Turns millimetres into dots at 600 dpi: a width of 72 mm becomes about 1701 dots.
    const double k = 600 / 25.4;
    QFont fonte("Arial");
    for (int pg = 0; pg < l.PageCount(); ++pg) {
        if (pg > 0) pdf.newPage();
        for (const auto& it : l.items) {
            if (it.page != pg) continue;
            if (it.kind == plat::report::ItemKind::Text) {
                fonte.setPointSizeF(it.font.size);
                fonte.setBold(it.font.bold);
                // The painter keeps its own copy of the font, so the changes above take effect
                // only once it is set again.
                p.setFont(fonte);
                p.drawText(QRectF(it.x * k, it.y * k, std::max(1.0, it.w) * k, it.h * k),
                           QString::fromLatin1(it.text.data(), static_cast<int>(it.text.size())));
            } else if (it.kind == plat::report::ItemKind::Rect) {
                p.drawRect(QRectF(it.x * k, it.y * k, it.w * k, it.h * k));
            } else if (it.kind == plat::report::ItemKind::Line) {
                // For a line, width and height are the offset to its other end: x 5, y 10, w 70, h
                // 0 runs from (5, 10) to (75, 10) mm.
                p.drawLine(QPointF(it.x * k, it.y * k), QPointF((it.x + it.w) * k, (it.y + it.h) * k));
            } else if (it.kind == plat::report::ItemKind::QrCode && it.qr.size > 0) {
                // The side of one module, from the width alone since the code is square: 25
                // modules across 25 mm give 1 mm each. The size test above keeps an empty code
                // from dividing by zero.
                const double m = it.w * k / it.qr.size;
                // One filled square for each dark module; light ones are left as bare paper.
                for (int y = 0; y < it.qr.size; ++y)
                    for (int x = 0; x < it.qr.size; ++x)
                        if (it.qr.At(x, y)) p.fillRect(QRectF(it.x * k + x * m, it.y * k + y * m, m, m), Qt::black);
            } else if (it.kind == plat::report::ItemKind::Bars) {
                double x = it.x * k;
                const double m = it.w * k / std::max(1, static_cast<int>(it.widths.size()));
                // Bars and gaps alternate, starting with a bar. `x` moves past both on each pass,
                // and a list that ends on a bar has no gap to add.
                for (std::size_t b = 0; b < it.widths.size(); b += 2) {
                    p.fillRect(QRectF(x, it.y * k, it.widths[b] * m, it.h * k), Qt::black);
                    x += it.widths[b] * m + (b + 1 < it.widths.size() ? it.widths[b + 1] * m : 0);
                }
            }
        }
    }
}

} // namespace

}  // namespace bench_danfe

int bench_main_danfe(int argc, char** argv) {
    using namespace bench_danfe;
    // Must precede the application object, which loads the platform plugin; no display is needed
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("mvbench-danfenfce-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The folder and this variable are in place before the connection and the program's own
    // objects are made, so what those look up beside the program is found in the scratch folder.
    setenv("MV_EXE_DIR", dir.c_str(), 1);
    plat::WriteFileBytes((dir / "ConfigMail.ini").string(), "[Email]\r\nDe=loja@modelo.com.br\r\n");
    plat::db::TConnectionParams params;
    params.database = (dir / "danfe.fdb").string();
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        // These rows mirror the XML: environment 2, state SP, a total of 2100, and 2150 in cash
        // with 50 of change. The order code 1000123 links the note to its payment and is the one
        // passed to the print call.
        for (const char* sql : {
                 "INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, ESTADO) VALUES ('01', "
                 "'LOJA MODELO LTDA', 'LOJA MODELO', '12345678000195', 'SP')",
                 "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')",
                 "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')",
                 "INSERT INTO PARAMECF (CODEMPRESA, FONTETRIBUTOAPROX) VALUES ('01', 'IBPT')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO) VALUES ('000000', 'CONSUMIDOR', "
                 "'', 'F', 'SP')",
                 "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, TIPOPEDIDO, CODPEDIDO, "
                 "TOTALNF, VLRAPROXTRIBFEDERAL, VLRAPROXTRIBESTADUAL, CHAVEIBPT, CANCELADO) VALUES ('01', '00000123', "
                 "'01', '000000', '2020-12-14', '56', '1000123', 2100, 150, 200, 'ABC123', 'N')",
                 "INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO) VALUES "
                 "('01', '56', '1000123', '000000', 2150, 50)"})
            c.ExecuteDirect(sql);
        // Kept out of the list above because it carries the scratch folder's path, known only at
        // run time; the slash is added here because the path does not end in one.
        c.ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, TIPOAMBIENTE, UFWS, IDTOKEN, CODIGOTOKEN, "
                        "CONTINGENCIA, VERSAOLAYOUT, VERSAOCONSSITXML) VALUES ('01', '" + dir.string() +
                        "/', '2', 'SP', '000001', 'CSC', 'N', '4.00', '4.00')");
        {
            // The note is bound as parameters, not joined into the SQL, so neither its length nor
            // its quotes matter to the statement. The block ends the query's life before the
            // rounds start.
            const std::string xml = Nota();
            plat::db::Query q(c);
            q.SetSQL("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO, PROTOCOLO, DATAHORAPROTOCOLO, "
                     "QRCODE, NFCEASSINADAXML, PROTNFEASSINADAXML) VALUES ('01', '00000123', '01', "
                     "'35201212345678000195650010000001231000001230', '135200000012345', '2020-12-14 10:31:00', "
                     "'https://qr?p=123', :X, :P)");
            q.ParamByName("X").AsString(xml);
            q.ParamByName("P").AsString("<nfeProc>" + xml + "</nfeProc>");
            q.ExecSQL();
        }
        TConexao::getInstancia().setConexao(&c);
        TParametrosBO::getInstancia(&c);
        TSessao::getInstancia().setFilialLogada("01");
        TParamsEcf& p = CriaParamsEcf();
        // Ends in a slash here, while the configuration below takes the same folder without one.
        p.DiretorioXML = dir.string() + "/";
        TConfiguracaoNFCe config;
        config.DiretorioXML = dir.string();
        config.CodEmpresa = "01";
        TControleNFCeCompleto nfce;
        // Gets plain pointers, so the connection and `config` must outlive `nfce`; being declared
        // earlier, they are destroyed after it.
        nfce.setConexaoNFCe(&c, &config);

        // The program's own output, with the prepared list kept for the direct way.
        InstalaSaidaRelatoriosNFCeQt();
        plat::report::DisplayList ultima;
        // Taken after the Qt output is installed and before it is replaced: the wrapper below
        // calls this copy, and reading the slot again at that point would make it call itself.
        auto pdfQt = SaidaRelatoriosNFCe().pdf;
        SaidaRelatoriosNFCe().pdf = [&](const plat::report::DisplayList& l, const std::string& a, const TExportadorPDF& e) {
            // Copied inside the timed print run, so our figure carries the cost of this copy as
            // well.
            ultima = l;
            return pdfQt(l, a, e);
        };

        // A message would stop a till; here it ends the benchmark with its text.
        plat::ScopedRecordingMessages mensagens;
        // The direct way paints the list our last round prepared: ours runs first in the first round.
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                const auto t = std::chrono::steady_clock::now();
                nfce.imprimeDanfe(c, "01", "00000123", "1", "1000123", false, false, false, false, false);
                // The clock is read before the checks, so they cost our way nothing.
                const double s = bench::Seconds(t);
                // A recorded message means the print run complained, and the time of such a round
                // must not count; the throw ends the benchmark with exit code 1.
                if (!mensagens->shown.empty()) throw std::runtime_error(mensagens->shown.front().text);
                if (ultima.PageCount() == 0) throw std::runtime_error("no DANFE was written");
                return s;
            },
            [&] {
                const auto t = std::chrono::steady_clock::now();
                // Paints the list kept by the wrapper, so the direct way has exactly the items our
                // last round drew, with no share in preparing them.
                PintaDireto(ultima, (dir / "direto.pdf").string());
                return bench::Seconds(t);
            });
        // The folder is new to this process, so finding the file shows that one of these rounds
        // wrote it. Without this test a run that produced nothing could still print a ratio.
        if (!fs::exists(dir / "DANFE_NFCE00000123_01.pdf") || ultima.items.empty())
            throw std::runtime_error("no DANFE was written");
        std::printf("DANFE NFC-e de %d itens, %zu elementos, %d pagina(s)\n", kItens, ultima.items.size(),
                    ultima.PageCount());
        std::printf("XML, carga e PDF pela impressao do DANFE: %.3f s; mesmos textos direto no QPdfWriter: %.3f s\n",
                    corrida.nossa.Mediana(), corrida.direta.Mediana());
        bench::ImprimeTempos("danfe", corrida);
        // The `true` turns the ratio round to direct over ours, so higher is better: 0.80 means
        // our way took 1.25 times as long.
        bench::ImprimeRazao("danfe", corrida, true);
        // The wrapper holds references to `ultima` and `pdfQt`, locals of this block, so it is
        // removed before they go out of scope. The singletons follow while the connection is still
        // open.
        SaidaRelatoriosNFCe() = {};
        TdmDANFE::Libera();
        DefineParamsEcf(nullptr);
        TConexao::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
    } catch (const std::exception& e) {
        // The failure goes to stderr, apart from the ratio line that scripts read on stdout.
        std::fprintf(stderr, "bench_danfe: %s\n", e.what());
        rc = 1;
    }
    // Runs after success and failure alike, once the block above has closed the connection to the
    // database in this folder.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
