// Label printing against the same drawing done directly: 1,000 salesperson labels of six text
// fields and a Code 128 bar code through the label printer (layout, stored command, field
// settings, centimetre canvas) to PDF, against the same texts and bars painted straight into a
// QPdfWriter. Prints both times and "labels ratio X.XX" (printer time over direct time).
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "direto.h"
#include "platform/barcode/barcode.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/report/canvascm.h"
#include "platform/report/reportqt.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/imprimiretiqueta.h"
#include "curto.h"

namespace bench_labels {

namespace {

constexpr int kVendedores = 10;
constexpr int kPorVendedor = 100;
const int kRodadas = bench::Rodadas(9);
// The order is shared knowledge: Grade puts field i in grid column i + 1, and Direto reads the bar
// code from column 1, the first field here.
const std::vector<std::string> kCampos = {"VENDEND.CODVENDEDOR", "VENDEND.NOME",          "VENDEND.ATIVO",
                                          "VENDEND.CODEMPRESA",  "VENDEND.CODBARRASVEND", "VENDEND.COD_VENDEDOR_JAVA",
                                          "VENDEND.VERSION"};

// Used twice: stored in the database for the printer, and read directly by Direto for its
// geometry. Members not set here keep the defaults of TConfigEtiqueta, so both drawings start from
// one description.
etiquetas::TConfigEtiqueta Layout() {
    etiquetas::TConfigEtiqueta c;
    c.codEtiq = "001";
    c.nome = "BENCH";
    c.tabela = "V";
    c.usaCodBarra = true;
    c.modelo = 1;
    c.campoUsaCodBarra = 0;
    c.comando = etiquetas::MontaComando(kCampos, true, false);
    return c;
}

// Row 0 holds the headings and each later row one salesperson, nine cells wide: a marker, the
// seven fields and the number of labels wanted. The substr(8) cuts the "VENDEND." prefix, so
// "VENDEND.NOME" becomes "NOME".
TGradeEtiqueta Grade() {
    TGradeEtiqueta g;
    std::vector<std::string> cab{""};
    for (const auto& c : kCampos) cab.push_back(c.substr(8));
    cab.push_back("Nº Etq.");
    g.push_back(cab);
    for (int v = 1; v <= kVendedores; ++v)
        g.push_back({".", "00" + bench::Codigo(v).substr(2), "VENDEDOR " + std::to_string(v), "S", "001",
                     "789" + bench::Codigo(v), std::to_string(v), "01/01/2026", std::to_string(kPorVendedor)});
    return g;
}

double g_pintura = 0;  // of the last print: the PDF painting alone

// Replaces the printer's output with a PDF writer that also times itself. The lambda holds pdf by
// reference, so it serves this call only; the next call installs its own.
double Impressora(plat::db::Connection& c, const TGradeEtiqueta& g, const std::string& pdf) {
    const auto t0 = std::chrono::steady_clock::now();
    TFImprimirEtiqueta::Saida() = [&pdf](const plat::report::DisplayList& l) {
        const auto p0 = std::chrono::steady_clock::now();
        plat::report::SaveToPdf(l, pdf);
        g_pintura = bench::Seconds(p0);
    };
    TFImprimirEtiqueta imp;
    // A run that printed anything other than 10 * 100 = 1000 labels ends the program, so that a
    // shorter job is never timed as if it were the full one.
    if (!imp.Imprimir(c, g, "001", 0, "VENDEND") || imp.EtiquetasImpressas() != kVendedores * kPorVendedor) {
        std::fprintf(stderr, "labels: the printer printed %d labels\n", imp.EtiquetasImpressas());
        std::exit(1);
    }
    return bench::Seconds(t0);
}

// The same sheet drawn by hand: the geometry of the layout's defaults, one line per field.
double Direto(const TGradeEtiqueta& g, const std::string& pdf) {
    const auto t0 = std::chrono::steady_clock::now();
    const etiquetas::TConfigEtiqueta c = Layout();
    QPdfWriter w(QString::fromStdString(pdf));
    w.setResolution(600);
    // With no page margins, coordinates count from the edge of the sheet and the layout's own
    // margins do the rest.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    // Must follow the resolution set above: 600 dots per inch is about 236.2 dots per centimetre.
    const double k = 600 / 2.54;  // dots per cm
    QFont f("DejaVu Sans Mono");
    f.setPointSizeF(c.fonte);
    p.setFont(f);
    const double linha = plat::report::AlturaLinhaCm(c.fonte);
    int n = 0, pagina = 0;
    for (size_t r = 1; r < g.size(); ++r) {
        // Encoded once for each salesperson and reused for that person's 100 labels.
        const auto barras = plat::barcode::Code128(g[r][1]);
        for (int q = 0; q < kPorVendedor; ++q, ++n) {
            // n runs on across salespeople, so a sheet is filled before the next begins. On a
            // sheet of, say, 3 columns by 10 rows, n = 34 gives place 4: column 1, row 1 of the
            // second page, counting columns and rows from 0.
            const int naPagina = n % (c.coluna * c.linha);
            // The writer already has its first page open, so label 0 must not ask for another.
            if (naPagina == 0 && n > 0) {
                w.newPage();
                ++pagina;
            }
            const double x = (naPagina % c.coluna) * c.largura + c.margemLateral;
            double y = (naPagina / c.coluna) * c.altura + c.margemSuperior;
            double bx = x * k;
            bool barra = true;
            // The widths alternate bar and space, beginning with a bar. Only bars are painted, but
            // bx advances over both.
            for (int m : barras.widths) {
                if (barra) p.fillRect(QRectF(bx, y * k, m * c.larguraCodBarra * k, c.alturaCodBarra * k), Qt::black);
                bx += m * c.larguraCodBarra * k;
                barra = !barra;
            }
            // Drawing at a point places the text's baseline there, hence one line height added
            // below the bars.
            p.drawText(QPointF(x * k, (y + c.alturaCodBarra + linha) * k), plat::qt::ToQString(barras.text));
            y += linha;
            // Skips the marker and the code, already drawn with the bars, and stops before the
            // label count, which leaves six fields.
            for (size_t col = 2; col + 1 < g[r].size(); ++col) {
                y += linha;
                // The huge width and TextDontClip keep Qt from wrapping or cutting the text;
                // tamanhoTexto alone limits it.
                p.drawText(QRectF(x * k, y * k, 1e6, linha * k), Qt::AlignTop | Qt::TextDontClip,
                           plat::qt::ToQString(g[r][col].substr(0, static_cast<size_t>(c.tamanhoTexto))));
            }
        }
    }
    p.end();
    (void)pagina;
    return bench::Seconds(t0);
}

} // namespace

}  // namespace bench_labels

int bench_main_labels(int argc, char** argv) {
    using namespace bench_labels;
    // Lets the program run without a display, yet respects a platform chosen by the user. It has
    // to come before QGuiApplication, which reads the variable when built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // mkdtemp writes the generated name over the X characters, so this must be a writable array.
    char modelo[] = "/tmp/mvbenchetqXXXXXX";
    const std::string dir = ::mkdtemp(modelo);
    const std::string banco = dir + "/etiquetas.fdb";
    plat::db::TConnectionParams p;
    p.database = banco;
    plat::db::Connection::CreateDatabase(p, 8192, false);
    bench::Corrida corrida;
    bench::Tempos pintura;
    {
        plat::db::Connection c(p);
        bench::CriaEsquema(c);
        c.ExecuteDirect("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0001', 'A')");
        // Stored with the code "001", the one Impressora asks for.
        etiquetas::IncluiConfigEtiqueta(c, Layout());
        const TGradeEtiqueta g = Grade();
        corrida = bench::Corre(
            kRodadas,
            [&] {
                const double t = Impressora(c, g, dir + "/etiquetas.pdf");
                // Read right after the print, since the next one overwrites g_pintura.
                pintura.Adiciona(g_pintura);
                return t;
            },
            [&] { return Direto(g, dir + "/direto.pdf"); }, "labels");
    }
    // The painting time is part of the printer time, not an addition to it.
    std::printf("labels: %d labels, printer %.1f ms (painting %.1f ms), direct %.1f ms\n", kVendedores * kPorVendedor,
                corrida.nossa.Mediana() * 1000, pintura.Mediana() * 1000, corrida.direta.Mediana() * 1000);
    // The connection closed with the block above, so the database file is no longer in use when
    // the directory goes.
    std::filesystem::remove_all(dir);
    bench::ImprimeTempos("labels", corrida);
    bench::ImprimeRazao("labels", corrida);
    return 0;
}
