/*
 * Turns report text into A4 pages and sends them to a printer, a PDF, images or RTF. TRPFQReport
 * splits its text into pages, settles the font size and keeps the resulting display list, which
 * Imprime then prints. Printing and exports work on any display list, so they need no report
 * object. InstalaImpressoraQt connects the preview form and the Windows job printing to TPrintFast
 * through two callbacks.
 */
#include "search-print/printer/ui/relatoriotexto.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "search-print/printer/portas.h"
#include "search-print/printer/ui/pfpreview.h"

// A blank name counts as Courier New. The font list is searched once per run, so a font installed
// while the program is open is not noticed.
std::string FamiliaFonte(const std::string& nome) {
    const std::string n = plat::Trim(nome).empty() ? "Courier New" : plat::Trim(nome);
    if (!plat::SameText(n, "Courier New")) return n;
    static const bool temCourier = QFontDatabase::families().contains("Courier New");
    return temCourier ? n : "Liberation Mono";
}

// Works in pixels at 96 per inch, less 10 mm of width and the top margin of height. Upright with a
// 10 mm top margin, 200 x 287 mm becomes 755 x 1084 pixels, cut to whole numbers.
int TamanhoAjustadoA4(int linhas, int colunas, bool paisagem, double margemSuperior, const std::string& familia) {
    const double larguraMm = (paisagem ? 297.0 : 210.0) - 10.0;
    const double alturaMm = (paisagem ? 210.0 : 297.0) - margemSuperior;
    const int w = static_cast<int>(larguraMm * 96.0 / 25.4);
    const int h = static_cast<int>(alturaMm * 96.0 / 25.4);
    // 3780 dots per metre is about 96 per inch. Measuring against this image keeps the font
    // metrics in the same unit as w and h, whatever the resolution of the screen.
    static QImage tela = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    auto fonte = [&familia](int t) {
        QFont f(plat::qt::ToQString(FamiliaFonte(familia)));
        f.setPointSize(t);
        return f;
    };
    // The area goes in as height, then width. The callbacks give the width of one character and
    // the height of one line at a candidate point size.
    return TamanhoFonteAjustado(
        h, w, linhas, colunas,
        [&](int t) { return QFontMetricsF(fonte(t), &tela).horizontalAdvance(QChar('_')); },
        [&](int t) { return QFontMetricsF(fonte(t), &tela).height(); });
}

// The returned reference is to the member list, so a later call changes the pages seen by whoever
// still holds it.
const plat::report::DisplayList& TRPFQReport::Prepara() {
    const TPaginasTexto paginas = PaginasDoTexto(Texto, LinhasPorPagina);
    TLayoutTexto layout;
    layout.nomeFonte = FamiliaFonte(NomeFonte);
    layout.estilo = Estilo;
    layout.paisagem = Paisagem;
    // Starts at 1 so that a text without characters still gives the size fitting a column to work
    // with.
    int colunas = 1;
    for (const auto& p : paginas)
        for (const auto& l : p) colunas = std::max(colunas, static_cast<int>(l.size()));
    // A positive TamFonte is used as it is; otherwise the longest line and LinhasPorPagina decide.
    // The 10 is the top margin in mm.
    tamanhoUsado_ = TamFonte > 0 ? TamFonte : TamanhoAjustadoA4(LinhasPorPagina, colunas, Paisagem, 10, layout.nomeFonte);
    layout.tamanho = tamanhoUsado_;
    lista_ = MontaPaginas(paginas, layout, plat::report::QtTextMetrics());
    return lista_;
}

void TRPFQReport::Imprime(const std::string& destino) {
    // Lays out only when there are no pages yet. After changing the text or the font, call Prepara
    // again or the earlier pages are printed.
    if (lista_.pages.empty()) Prepara();
    ImprimeListaWindows(lista_, "Relatório", destino);
}

void ImprimeListaWindows(const plat::report::DisplayList& lista, const std::string& titulo,
                         const std::string& escolhido) {
    const std::string destino = escolhido.empty() ? TMapaPortas::ImpressoraWindows() : escolhido;
    // The extension decides, in any letter case, and also for a destination that came from the
    // port map: "C:\x\rel.PDF" is written as a file, after its path is mapped.
    if (plat::SameText(plat::ExtractFileExt(destino), ".pdf"))
        plat::report::SaveToPdf(lista, plat::MapWindowsPath(destino), titulo);
    else
        plat::report::PrintDisplayList(lista, destino, 1, titulo);
}

void ImprimeTrabalhoWindows(const TTrabalhoWindows& t) {
    TRPFQReport r;
    r.Texto = t.texto;
    r.LinhasPorPagina = t.linhasPorPagina;
    r.Largura = t.larguraPagina;
    r.TamFonte = t.tamFonte;
    r.NomeFonte = t.nomeFonte;
    r.Estilo = t.estiloFonte;
    r.Paisagem = t.paisagem;
    r.Prepara();
    r.Imprime();
}

// The path is used as given, without the Windows path mapping that ImprimeListaWindows applies.
void ExportaPdf(const plat::report::DisplayList& lista, const std::string& arquivo) {
    plat::report::SaveToPdf(lista, arquivo, "Relatório");
}

void ExportaImagem(const plat::report::DisplayList& lista, const std::string& arquivo, const char* formato) {
    const double dpi = 300;
    const std::string ext = plat::ExtractFileExt(arquivo);
    // Cuts the extension so the page number can go before it: three pages to "rel.bmp" give
    // "rel.bmp", "rel_2.bmp" and "rel_3.bmp".
    const std::string base = arquivo.substr(0, arquivo.size() - ext.size());
    for (int p = 0; p < lista.PageCount(); ++p) {
        const auto& folha = lista.pages[static_cast<size_t>(p)];
        // Page sizes are in mm: an A4 sheet of 210 x 297 gives 2480 x 3507 pixels.
        QImage img(static_cast<int>(folha.width / 25.4 * dpi), static_cast<int>(folha.height / 25.4 * dpi),
                   QImage::Format_RGB32);
        // Stores the resolution in the image (11811 dots per metre), so programs that honour it
        // show the page at its real size.
        img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
        img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
        // A new QImage has undefined pixels, so the paper must be painted first.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter pintor(&img);
            plat::report::PaintPage(pintor, lista, p, dpi);
        }
        const std::string nome = p == 0 ? arquivo : base + "_" + std::to_string(p + 1) + ext;
        // A failure stops the export, but the pages saved before it stay on disk.
        if (!img.save(plat::qt::ToQString(nome), formato))
            throw plat::Exception("Não foi possível criar o arquivo " + nome);
    }
}

namespace {
// Escapes the three characters RTF reserves and writes bytes from 0x80 up as hex: 0xE7 becomes
// \'e7. The reader decodes them by the code page 1252 declared in the header.
std::string RtfTexto(const std::string& s) {
    std::string r;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            r += '\\';
            r += c;
        } else if (u >= 0x80) {
            static const char* d = "0123456789abcdef";
            r += "\\'";
            r += d[u >> 4];
            r += d[u & 15];
        } else {
            r += c;
        }
    }
    return r;
}
} // namespace

// One font serves the whole document: that of the first item in the list, or Courier New 10 when
// the list is empty.
void ExportaRtf(const plat::report::DisplayList& lista, const std::string& arquivo) {
    std::string fonte = "Courier New";
    double tamanho = 10;
    if (!lista.items.empty()) {
        fonte = lista.items.front().font.family;
        tamanho = lista.items.front().font.size;
    }
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern " + RtfTexto(fonte) + ";}}\r\n";
    // RTF counts font sizes in half points, so 10 is written as 20 and 8.5 as 17.
    rtf += "\\f0\\fs" + std::to_string(static_cast<int>(tamanho * 2 + 0.5)) + "\r\n";
    for (int p = 0; p < lista.PageCount(); ++p) {
        if (p > 0) rtf += "\\page\r\n";
        // Negative means no text on this page yet, so the space above the first text adds no blank
        // lines.
        double ultimoY = -1;
        for (const auto* it : lista.OnPage(p)) {
            if (it->kind != plat::report::ItemKind::Text) continue;
            if (ultimoY >= 0) {
                // Blank lines between texts keep their place.
                const double passo = it->h > 0 ? it->h : 4;
                // Starting one and a half steps down keeps neighbouring lines from gaining a blank
                // one. With a step of 4 and the last text at 10, a text at 14 adds none and one at
                // 22 adds two (16 and 20).
                for (double y = ultimoY + passo * 1.5; y < it->y; y += passo) rtf += "\\par\r\n";
            }
            rtf += RtfTexto(it->text) + "\\par\r\n";
            ultimoY = it->y;
        }
    }
    rtf += "}\r\n";
    plat::WriteFileBytes(arquivo, rtf);
}

void InstalaImpressoraQt() {
    TPrintFast::InstalaFabricaPreview([](TPrintFast& dono) -> std::unique_ptr<TPreviewImpressao> {
        return std::make_unique<TPFPreview>(dono);
    });
    TPrintFast::InstalaImpressaoWindows(ImprimeTrabalhoWindows);
}
