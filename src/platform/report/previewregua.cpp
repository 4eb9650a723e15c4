/*
 * Shows a display list one page at a time at its real size, with centimetre rulers that track the
 * page's corner, and prints it on request. MostraPagina is the way to change page: it resizes and
 * repaints the sheet, then brings the label, the buttons and the rulers into line. Scrolling,
 * resizing and showing the window lead to AjustaReguas, which measures where the sheet's corner
 * lies and hands scale and origin to both rulers. Screen and printer share PaintPage, each with
 * its own resolution. The dialog and its sheet hold the list by reference, so it must outlive
 * them.
 */
#include "platform/report/previewregua.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"

namespace plat::report {

namespace {

constexpr int kEspessura = 22;  // the rulers' thickness in pixels

// The page at hand painted at the screen's resolution, its corner at 0,0.
class TFolha : public QWidget {
public:
    TFolha(const DisplayList& lista, QWidget* parent) : QWidget(parent), lista_(lista) {
        // paintEvent covers the whole widget in white itself, so Qt need not erase the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    double Dpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96; }
    // Expects a valid page number; MostraPagina checks the range before calling.
    void SetPagina(int p) {
        pagina_ = p;
        const PageSize& pg = lista_.pages[static_cast<size_t>(p)];
        // Millimetres to inches to pixels: at 96 dpi an A4 page of 210 by 297 mm becomes 794 by
        // 1123 pixels.
        setFixedSize(static_cast<int>(std::lround(pg.width / 25.4 * Dpi())),
                     static_cast<int>(std::lround(pg.height / 25.4 * Dpi())));
        // Two pages of equal size cause no resize, so the repaint has to be asked for.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        PaintPage(p, lista_, pagina_, Dpi());
    }

private:
    const DisplayList& lista_;
    int pagina_ = 0;
};

} // namespace

TReguaCm::TReguaCm(Qt::Orientation orientacao, QWidget* parent) : QWidget(parent), orientacao_(orientacao) {
    if (orientacao_ == Qt::Horizontal) setFixedHeight(kEspessura);
    else setFixedWidth(kEspessura);
}

void TReguaCm::SetEscala(double pixelsPorCm, int origem) {
    // Marcas and paintEvent divide by the scale and step by it until they pass the ruler's end, so
    // it must stay above zero.
    pixelsPorCm_ = pixelsPorCm > 0 ? pixelsPorCm : 1;
    origem_ = origem;
    update();
}

std::vector<std::pair<int, int>> TReguaCm::Marcas() const {
    const int comprimento = orientacao_ == Qt::Horizontal ? width() : height();
    std::vector<std::pair<int, int>> out;
    // The first whole centimetre at or after the ruler's start. With 37.8 pixels per cm and the
    // page scrolled to origin -100, 100 / 37.8 = 2.65 rounds up to 3, which lands at -100 + 113 =
    // 13. A positive origin gives negative centimetres, the stretch before the page's edge.
    const int primeira = static_cast<int>(std::ceil(-origem_ / pixelsPorCm_));
    for (int cm = primeira;; ++cm) {
        const int pos = origem_ + static_cast<int>(std::lround(cm * pixelsPorCm_));
        if (pos > comprimento) break;
        if (pos >= 0) out.emplace_back(cm, pos);
    }
    return out;
}

void TReguaCm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().windowText().color());
    const bool h = orientacao_ == Qt::Horizontal;
    const int comprimento = h ? width() : height();
    // Millimetre ticks, longer at the half and whole centimetres; whole ones numbered.
    const double pxMm = pixelsPorCm_ / 10.0;
    const int primeiro = static_cast<int>(std::ceil(-origem_ / pxMm));
    QFont f = font();
    f.setPointSizeF(7);
    p.setFont(f);
    for (int mm = primeiro;; ++mm) {
        const int pos = origem_ + static_cast<int>(std::lround(mm * pxMm));
        if (pos > comprimento) break;
        // Tick lengths of 20, 11 and 5 pixels for whole, half and other millimetre marks. They
        // grow from the edge that faces the page.
        const int tam = mm % 10 == 0 ? kEspessura - 2 : mm % 5 == 0 ? kEspessura / 2 : kEspessura / 4;
        if (h) p.drawLine(pos, kEspessura - tam, pos, kEspessura - 1);
        else p.drawLine(kEspessura - tam, pos, kEspessura - 1, pos);
        if (mm % 10 == 0) {
            const QString n = QString::number(mm / 10);
            if (h) p.drawText(pos + 2, 9, n);
            else p.drawText(1, pos + 10, n);
        }
    }
}

std::function<void(const DisplayList&, QWidget*)>& TPreviewRegua::Impressao() {
    // The function lives in a static and is handed out by reference, so assigning to the result of
    // Impressao() replaces printing for every preview.
    static std::function<void(const DisplayList&, QWidget*)> f = [](const DisplayList& lista, QWidget* dono) {
        QPrinter printer(QPrinter::HighResolution);
        // Full page puts the painter's origin at the paper's corner instead of the printable
        // area's, so the list's coordinates count from the same corner as on screen.
        printer.setFullPage(true);
        printer.setCopyCount(1);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        QPrintDialog dialogo(&printer, dono);
        if (dialogo.exec() != QDialog::Accepted) return;
        QPainter painter;
        if (!painter.begin(&printer)) return;
        for (int p = 0; p < lista.PageCount(); ++p) {
            // begin() has already opened the first sheet; a newPage() before page 0 would put out
            // a blank one.
            if (p > 0) printer.newPage();
            PaintPage(painter, lista, p, printer.resolution());
        }
        painter.end();
    };
    return f;
}

TPreviewRegua::TPreviewRegua(const DisplayList& lista, const std::string& titulo, QWidget* parent)
    : QDialog(parent), lista_(lista) {
    // Checked before any widget is built: with no pages MostraPagina(0) would return at once and
    // leave the sheet without a size.
    if (lista.PageCount() == 0) throw EReportError("Relatório sem páginas");
    setWindowTitle(plat::qt::ToQString(titulo));
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    BtImprimir = new QPushButton("Imprimir", this);
    BtAnterior = new QPushButton("<", this);
    BtProxima = new QPushButton(">", this);
    LbPagina = new QLabel(this);
    barra->addWidget(BtImprimir);
    barra->addWidget(BtAnterior);
    barra->addWidget(LbPagina);
    barra->addWidget(BtProxima);
    barra->addStretch();
    raiz->addLayout(barra);
    auto* grade = new QGridLayout;
    grade->setSpacing(0);
    ReguaHorizontal = new TReguaCm(Qt::Horizontal, this);
    ReguaVertical = new TReguaCm(Qt::Vertical, this);
    Area = new QScrollArea(this);
    Area->setAlignment(Qt::AlignCenter);
    Area->setBackgroundRole(QPalette::Dark);
    // MostraPagina and AjustaReguas cast `Folha` to TFolha without a check, so this member must go
    // on pointing to a TFolha.
    Folha = new TFolha(lista, Area);
    Area->setWidget(Folha);
    grade->addWidget(ReguaHorizontal, 0, 1);
    grade->addWidget(ReguaVertical, 1, 0);
    grade->addWidget(Area, 1, 1);
    raiz->addLayout(grade, 1);
    connect(Area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AjustaReguas(); });
    connect(Area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AjustaReguas(); });
    connect(BtImprimir, &QPushButton::clicked, this, [this] {
        // An empty function put into Impressao() turns the button into a no-op.
        if (Impressao()) Impressao()(lista_, this);
    });
    connect(BtAnterior, &QPushButton::clicked, this, [this] { MostraPagina(pagina_ - 1); });
    connect(BtProxima, &QPushButton::clicked, this, [this] { MostraPagina(pagina_ + 1); });
    // Comes after all widgets exist, as it touches the sheet, the label, both buttons and both
    // rulers.
    MostraPagina(0);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TPreviewRegua::MostraPagina(int pagina) {
    // A number out of range is ignored and the current page stays.
    if (pagina < 0 || pagina >= lista_.PageCount()) return;
    pagina_ = pagina;
    static_cast<TFolha*>(Folha)->SetPagina(pagina);
    LbPagina->setText(QString("%1 / %2").arg(pagina + 1).arg(lista_.PageCount()));
    BtAnterior->setEnabled(pagina > 0);
    BtProxima->setEnabled(pagina + 1 < lista_.PageCount());
    AjustaReguas();
}

void TPreviewRegua::AjustaReguas() {
    const double pxCm = static_cast<TFolha*>(Folha)->Dpi() / 2.54;
    // Corner and rulers are both mapped into the dialog's coordinates, and their difference is the
    // origin. With the ruler starting at x = 22 and the sheet's corner scrolled to -78, the origin
    // is -100.
    const QPoint canto = Folha->mapTo(this, QPoint(0, 0));
    ReguaHorizontal->SetEscala(pxCm, canto.x() - ReguaHorizontal->mapTo(this, QPoint(0, 0)).x());
    ReguaVertical->SetEscala(pxCm, canto.y() - ReguaVertical->mapTo(this, QPoint(0, 0)).y());
}

void TPreviewRegua::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    AjustaReguas();
}

void TPreviewRegua::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The layouts settle the widgets' places when the window is shown, so the origins measured in
    // the constructor are taken again here.
    AjustaReguas();
}

void ShowPreviewRegua(const DisplayList& lista, const std::string& titulo, QWidget* parent) {
    TPreviewRegua janela(lista, titulo, parent);
    janela.exec();
}

} // namespace plat::report
