// The DANFE's pages into a PDF: as the report layer paints them, with the items sorted by page
// once, a font made only when it changes and empty texts skipped, since a large note has tens of
// thousands of cells.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "nfe/danfe/danfe.h"
#include "platform/qt/qttext.h"

namespace danfe {

namespace {

// Sizes are in millimetres; ExactMatch keeps them as given instead of snapping to a nearby
// standard paper size.
QPageSize Tamanho(const plat::report::PageSize& p) {
    return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

void GravaPDFDanfe(const plat::report::DisplayList& l, const std::string& arquivo, const std::string& titulo) {
    using plat::report::ItemKind;
    // Checked before the file is touched, as the first page's size is needed to set up the writer.
    if (l.PageCount() == 0) throw plat::report::EReportError("Relatório sem páginas");
    // Trial open, so that a bad path fails with the file's name in the error. WriteOnly truncates,
    // so an existing file is already emptied here, even if a later step throws.
    QFile teste(plat::qt::ToQString(arquivo));
    if (!teste.open(QIODevice::WriteOnly)) throw plat::report::EReportError("Não foi possível criar o arquivo " + arquivo);
    teste.close();
    QPdfWriter pdf(plat::qt::ToQString(arquivo));
    pdf.setResolution(600);
    pdf.setTitle(plat::qt::ToQString(titulo));
    // With no margins the painter's origin is the corner of the paper, which is where the items' x
    // and y are measured from.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Must come before begin(), which opens the first page with the size set at that moment.
    pdf.setPageSize(Tamanho(l.pages[0]));
    QPainter p;
    if (!p.begin(&pdf)) throw plat::report::EReportError("Não foi possível criar o arquivo " + arquivo);
    // Holds pointers into l.items, kept in list order within each page, so later items paint over
    // earlier ones. Items with a page number out of range are dropped.
    std::vector<std::vector<const plat::report::DrawItem*>> porPagina(static_cast<std::size_t>(l.PageCount()));
    for (const auto& it : l.items)
        if (it.page >= 0 && it.page < l.PageCount()) porPagina[static_cast<std::size_t>(it.page)].push_back(&it);
    // Dots per millimetre, tied to the 600 set in setResolution: a 210 mm width becomes about 4961
    // dots. Change both together.
    const double k = 600 / 25.4;
    for (int pg = 0; pg < l.PageCount(); ++pg) {
        if (pg > 0) {
            // The size applies to the next page started, so it goes before newPage().
            pdf.setPageSize(Tamanho(l.pages[static_cast<std::size_t>(pg)]));
            pdf.newPage();
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        double tamanho = -1;
        bool negrito = false;
        for (const plat::report::DrawItem* it : porPagina[static_cast<std::size_t>(pg)]) {
            QRectF caixa(it->x * k, it->y * k, it->w * k, it->h * k);
            switch (it->kind) {
            case ItemKind::Text: {
                if (it->text.empty()) break;
                // Compares the size as requested, not the 9 points put in place of zero or less,
                // so a run of texts with size 0 sets the font once.
                if (it->font.size != tamanho || it->font.bold != negrito) {
                    QFont f(plat::qt::ToQString(it->font.family));
                    f.setPointSizeF(it->font.size > 0 ? it->font.size : 9);
                    f.setBold(it->font.bold);
                    p.setFont(f);
                    tamanho = it->font.size;
                    negrito = it->font.bold;
                }
                p.setPen(QColor(it->grey, it->grey, it->grey));
                int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
                // Without a width there is no box to align in: the text starts at x and the
                // alignment is ignored, since right or centre in a box this wide would land off
                // the page.
                if (it->w <= 0) caixa.setWidth(1e6);
                else
                    flags |= it->align == plat::report::Align::Right    ? Qt::AlignRight
                             : it->align == plat::report::Align::Center ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
                p.drawText(caixa, flags, plat::qt::ToQString(it->text));
                break;
            }
            case ItemKind::Line:
                p.setPen(QPen(Qt::black, it->pen * k));
                // For lines, w and h are the offset to the end point; h = 0 gives a horizontal
                // line.
                p.drawLine(QPointF(it->x * k, it->y * k), QPointF((it->x + it->w) * k, (it->y + it->h) * k));
                break;
            case ItemKind::Rect:
                p.setPen(QPen(Qt::black, it->pen * k));
                p.setBrush(it->fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                p.drawRect(caixa);
                p.setBrush(Qt::NoBrush);
                break;
            case ItemKind::Image: {
                const QImage img = QImage::fromData(reinterpret_cast<const uchar*>(it->bytes.data()),
                                                    static_cast<int>(it->bytes.size()));
                // Bytes that don't decode leave a null image, which is skipped without an error.
                // Others are stretched to fill the box.
                if (!img.isNull()) p.drawImage(caixa, img);
                break;
            }
            case ItemKind::Bars: {
                int modulos = 0;
                for (int w : it->widths) modulos += w;
                // Avoids dividing by zero when there are no widths.
                if (modulos == 0) break;
                // Widths are relative and scaled to fill w: 2, 1, 1 in 40 mm gives 10 mm a module,
                // so a 20 mm bar, a 10 mm gap and a 10 mm bar. Entries alternate, starting with a
                // bar.
                const double m = it->w * k / modulos;
                double x = it->x * k;
                bool barra = true;
                for (int w : it->widths) {
                    if (barra) p.fillRect(QRectF(x, it->y * k, w * m, it->h * k), Qt::black);
                    x += w * m;
                    barra = !barra;
                }
                break;
            }
            case ItemKind::QrCode:
                break;
            }
        }
    }
    p.end();
}

} // namespace danfe
