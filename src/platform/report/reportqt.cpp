#include "platform/report/reportqt.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/qt/qttext.h"

namespace plat::report {

namespace {

constexpr double kMeasureDpi = 720.0;

QFont ToQFont(const Font& f) {
    QFont q(plat::qt::ToQString(f.family));
    q.setPointSizeF(f.size > 0 ? f.size : 9);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

bool MesmaFonte(const Font& a, const Font& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.family == b.family;
}

const QImage& MeasureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(static_cast<int>(kMeasureDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(static_cast<int>(kMeasureDpi / 0.0254 + 0.5));
        return i;
    }();
    return img;
}

QPageSize PageSizeOf(const PageSize& p) {
    return QPageSize(QSizeF(p.width, p.height > 0 ? p.height : 1), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

void PaintAll(QPagedPaintDevice& device, QPainter& painter, const DisplayList& list, double dpi) {
    for (int p = 0; p < list.PageCount(); ++p) {
        if (p > 0) {
            device.setPageSize(PageSizeOf(list.pages[static_cast<size_t>(p)]));
            device.newPage();
        }
        PaintPage(painter, list, p, dpi);
    }
}

} // namespace

namespace {

// A font's metrics made once, and every text measured in it once: line breaking measures each
// candidate line twice (for the band's height and for the drawing) and a document repeats its
// labels, while making the metrics and shaping a text cost more than everything else a layout
// does. Per thread, as fonts are; bounded, since a run may measure any number of texts.
struct MedidasDaFonte {
    Font fonte;
    QFontMetricsF metricas;
    double linha;
    std::unordered_map<std::string, double> larguras;
};

MedidasDaFonte& Medidas(const Font& font) {
    thread_local std::vector<std::unique_ptr<MedidasDaFonte>> fontes;
    for (auto& f : fontes)
        if (MesmaFonte(f->fonte, font)) return *f;
    if (fontes.size() >= 64) fontes.clear();
    QFontMetricsF fm(ToQFont(font), &MeasureDevice());
    const double linha = fm.lineSpacing() / kMeasureDpi * 25.4;
    fontes.push_back(std::make_unique<MedidasDaFonte>(MedidasDaFonte{font, fm, linha, {}}));
    return *fontes.back();
}

} // namespace

double QtTextMetrics::Width(const std::string& text, const Font& font) const {
    MedidasDaFonte& m = Medidas(font);
    if (auto it = m.larguras.find(text); it != m.larguras.end()) return it->second;
    if (m.larguras.size() >= 50000) m.larguras.clear();
    const double w = m.metricas.horizontalAdvance(plat::qt::ToQString(text)) / kMeasureDpi * 25.4;
    m.larguras.emplace(text, w);
    return w;
}

double QtTextMetrics::LineHeight(const Font& font) const { return Medidas(font).linha; }

void PaintPage(QPainter& painter, const DisplayList& list, int page, double dpi) {
    const double k = dpi / 25.4;  // device dots per millimetre
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Font* fonteAtual = nullptr;
    // The strip the texts are clipped to, while one is set: a text longer than its strip (a label
    // of a sheet) is cut at the strip's edge, not drawn over the next one. The texts of one label
    // follow each other, so the clip is set once per label and dropped when the strip changes or
    // something else is drawn: a saved state and a clip per text cost a sheet a third of its time.
    bool recortado = false;
    double recorteX = 0, recorteW = 0;
    auto tiraRecorte = [&] {
        if (!recortado) return;
        painter.restore();
        recortado = false;
        fonteAtual = nullptr;  // the state restored has the font of before the clip
    };
    const double alturaPagina =
        (page >= 0 && page < list.PageCount() ? list.pages[static_cast<size_t>(page)].height : 297) * k;
    for (const auto& it : list.items) {
        if (it.page != page) continue;
        QRectF box(it.x * k, it.y * k, it.w * k, it.h * k);
        if (it.kind != ItemKind::Text || it.limiteW <= 0) tiraRecorte();
        switch (it.kind) {
        case ItemKind::Text: {
            if (it.limiteW > 0 && (!recortado || recorteX != it.limiteX || recorteW != it.limiteW)) {
                tiraRecorte();
                painter.save();
                painter.setClipRect(QRectF(it.limiteX * k, 0, it.limiteW * k, alturaPagina), Qt::IntersectClip);
                recortado = true;
                recorteX = it.limiteX;
                recorteW = it.limiteW;
            }
            // Sheets of many small texts share a few fonts: a font is made only when it changes.
            if (!fonteAtual || !MesmaFonte(*fonteAtual, it.font)) {
                painter.setFont(ToQFont(it.font));
                fonteAtual = &it.font;
            }
            painter.setPen(QColor(it.grey, it.grey, it.grey));
            int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
            // Without a width there is nothing to align in: the text starts at its point.
            if (it.w <= 0) box.setWidth(1e6);
            else flags |= it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(box, flags, plat::qt::ToQString(it.text));
            break;
        }
        case ItemKind::Line:
            painter.setPen(QPen(Qt::black, it.pen * k));
            painter.drawLine(QPointF(it.x * k, it.y * k), QPointF((it.x + it.w) * k, (it.y + it.h) * k));
            break;
        case ItemKind::Rect:
            painter.setPen(QPen(Qt::black, it.pen * k));
            painter.setBrush(it.fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(box);
            painter.setBrush(Qt::NoBrush);
            break;
        case ItemKind::Image: {
            QImage img = QImage::fromData(reinterpret_cast<const uchar*>(it.bytes.data()), static_cast<int>(it.bytes.size()));
            if (!img.isNull()) painter.drawImage(box, img);
            break;
        }
        case ItemKind::Bars: {
            int modules = 0;
            for (int w : it.widths) modules += w;
            if (modules == 0) break;
            const double m = it.w * k / modules;
            double x = it.x * k;
            bool bar = true;
            for (int w : it.widths) {
                if (bar) painter.fillRect(QRectF(x, it.y * k, w * m, it.h * k), Qt::black);
                x += w * m;
                bar = !bar;
            }
            break;
        }
        case ItemKind::QrCode: {
            if (it.qr.size == 0) break;
            const double m = it.w * k / it.qr.size;
            for (int y = 0; y < it.qr.size; ++y)
                for (int x = 0; x < it.qr.size; ++x)
                    if (it.qr.At(x, y)) painter.fillRect(QRectF(it.x * k + x * m, it.y * k + y * m, m, m), Qt::black);
            break;
        }
        }
    }
    tiraRecorte();
    painter.restore();
}

void SaveToPdf(const DisplayList& list, const std::string& path, const std::string& title) {
    if (list.PageCount() == 0) throw EReportError("Relatório sem páginas");
    QFile probe(plat::qt::ToQString(path));
    if (!probe.open(QIODevice::WriteOnly)) throw EReportError("Não foi possível criar o arquivo " + path);
    probe.close();
    QPdfWriter pdf(plat::qt::ToQString(path));
    pdf.setResolution(600);
    pdf.setTitle(plat::qt::ToQString(title));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(PageSizeOf(list.pages[0]));
    QPainter painter;
    if (!painter.begin(&pdf)) throw EReportError("Não foi possível criar o arquivo " + path);
    PaintAll(pdf, painter, list, pdf.resolution());
    painter.end();
}

void PrintDisplayList(const DisplayList& list, const std::string& printerName, int copies, const std::string& jobTitle) {
    if (list.PageCount() == 0) throw EReportError("Relatório sem páginas");
    QPrinterInfo info;
    if (printerName.empty() || printerName == "Padrão") {
        info = QPrinterInfo::defaultPrinter();
        // The system's own words for a printer it cannot reach, then what is missing.
        if (info.isNull())
            throw EReportError("Não conseguiu acessar a impressora!\rNenhuma impressora padrão definida neste computador.");
    } else {
        info = QPrinterInfo::printerInfo(plat::qt::ToQString(printerName));
        if (info.isNull())
            throw EReportError("Não conseguiu acessar a impressora!\rImpressora " + printerName + " não encontrada.");
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setCopyCount(copies < 1 ? 1 : copies);
    printer.setDocName(plat::qt::ToQString(jobTitle));
    printer.setPageSize(PageSizeOf(list.pages[0]));
    QPainter painter;
    if (!painter.begin(&printer)) throw EReportError("Não foi possível imprimir em " + printerName);
    PaintAll(printer, painter, list, printer.resolution());
    painter.end();
}

std::optional<std::string> ChoosePrinter(const std::string& current, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    const QString atual = plat::qt::ToQString(current);
    if (atual.endsWith(".pdf", Qt::CaseInsensitive)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(atual);
    } else if (!current.empty() && current != "Padrão") {
        printer.setPrinterName(atual);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return plat::qt::FromQString(printer.outputFileName());
    return plat::qt::FromQString(printer.printerName());
}

void ShowPreview(const DisplayList& list, const std::string& title, QWidget* parent) {
    if (list.PageCount() == 0) throw EReportError("Relatório sem páginas");
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(PageSizeOf(list.pages[0]));
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(plat::qt::ToQString(title));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&list](QPrinter* p) {
        QPainter painter;
        if (!painter.begin(p)) return;
        PaintAll(*p, painter, list, p->resolution());
        painter.end();
    });
    dialog.exec();
}

} // namespace plat::report
