/*
 * Shows a finished text report in a dialog and prints, saves, exports or mails it. Text gathers in
 * texto_, Entrega brings the settings, and ExecutaModal opens the form, whose first showEvent runs
 * FormShow and then FormActivate. AplicaVisao picks the visible view from two flags:
 * utilizarFastReport_ for the graphic mode and the process-wide VisaoWindows for pages instead of
 * plain text. Both page views are TVisaoPagina widgets drawing a display list held elsewhere, so
 * the list must be set again after it is rebuilt. Closing goes through closeEvent, which may
 * refuse, and then stores the font and zoom settings.
 */
#include "search-print/printer/ui/pfpreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "core/bancotela.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/portas.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// ---------------------------------------------------------------- page view

TVisaoPagina::TVisaoPagina(QWidget* parent) : QWidget(parent) {
    // With this on, Qt fills the widget with the palette's Window colour before paintEvent, which
    // puts the gray around the white sheet.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::gray);
    setPalette(p);
}

// Keeps the pointer, not a copy: the list has to stay alive while it is on view. Call it again
// after rebuilding the same list in place, because the widget's size and the current page are
// worked out here. The view goes back to the first page.
void TVisaoPagina::SetLista(const plat::report::DisplayList* lista) {
    lista_ = lista;
    pagina_ = 0;
    resize(Tamanho());
    update();
}

// Page sizes are in millimetres and 96 / 25.4 turns them into pixels at zoom 1; the extra 20 is a
// 10-pixel border on both sides. An A4 sheet of 210 x 297 gives 813 x 1142 pixels. With no pages a
// small 10 x 10 widget remains.
QSize TVisaoPagina::Tamanho() const {
    if (!lista_ || lista_->pages.empty()) return {10, 10};
    const auto& f = lista_->pages[static_cast<size_t>(pagina_)];
    const double k = 96.0 / 25.4 * zoom_;
    return {static_cast<int>(f.width * k) + 20, static_cast<int>(f.height * k) + 20};
}

void TVisaoPagina::SetPagina(int pagina) {
    // Leaves before the clamp, whose upper bound would be -1 without pages. With pages, a number
    // outside the range lands on the nearest end, so callers can pass the current page plus or
    // minus one without checking.
    if (Paginas() == 0) return;
    pagina_ = std::clamp(pagina, 0, Paginas() - 1);
    resize(Tamanho());
    update();
}

void TVisaoPagina::SetZoom(double zoom) {
    // The limits match the 1% to 800% range of the form's Zoom box.
    zoom_ = std::clamp(zoom, 0.01, 8.0);
    resize(Tamanho());
    update();
}

// The reverse of Tamanho: takes the 20 border pixels off the width and divides by the page's
// pixels at zoom 1. For A4, a width of 1020 gives 1000 / 793.7, about 1.26. The result is not
// clamped here; SetZoom does that.
double TVisaoPagina::ZoomLargura(int largura) const {
    if (!lista_ || lista_->pages.empty()) return 1;
    return (largura - 20) / (lista_->pages[static_cast<size_t>(pagina_)].width * 96.0 / 25.4);
}

double TVisaoPagina::ZoomPaginaInteira(QSize area) const {
    if (!lista_ || lista_->pages.empty()) return 1;
    const auto& f = lista_->pages[static_cast<size_t>(pagina_)];
    // The smaller of the two ratios wins, so both the width and the height of the page fit the
    // area.
    return std::min((area.width() - 20) / (f.width * 96.0 / 25.4), (area.height() - 20) / (f.height * 96.0 / 25.4));
}

void TVisaoPagina::paintEvent(QPaintEvent*) {
    if (!lista_ || lista_->pages.empty()) return;
    QPainter pintor(this);
    const QSize t = Tamanho();
    pintor.fillRect(QRect(10, 10, t.width() - 20, t.height() - 20), Qt::white);
    // The shift comes before the scale, so the border stays 10 pixels wide at any zoom and the
    // drawing lines up with the white sheet filled above.
    pintor.translate(10, 10);
    // The zoom scales the painter, not the page's dots per inch: a font is sized in points on the
    // screen's own inch, so drawn at 96 * zoom it would keep its size while its lines close up.
    pintor.scale(zoom_, zoom_);
    plat::report::PaintPage(pintor, *lista_, pagina_, 96.0);
}

// ---------------------------------------------------------------- form

namespace {

QToolButton* Botao(QWidget* pai, QLayout* lay, const char* nome, const char* texto, const char* dica) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(ToQString(texto));
    b->setToolTip(ToQString(dica));
    b->setAutoRaise(true);
    lay->addWidget(b);
    return b;
}

} // namespace

// Captions and hints by number. A button may use two of them, as PrintB does with 101 for its text
// and 102 for its hint, or one for both, as FullScreenBtn does with 150. An unknown number gives
// an empty text, not an error.
std::string TPFPreview::TextoMotor(int numero) {
    switch (numero) {
    case 100: return "Visualizar";
    case 101: return "Imprimir";
    case 102: return "Imprimir relatório";
    case 103: return "Abrir";
    case 104: return "Abrir relatório preparado";
    case 105: return "Salvar";
    case 106: return "Salvar relatório preparado";
    case 107: return "Exportar";
    case 108: return "Exportar para outros formatos";
    case 109: return "Localizar";
    case 110: return "Localizar texto";
    case 120: return "Configurar página";
    case 121: return "Configurar a página";
    case 124: return "Aumentar zoom";
    case 126: return "Diminuir zoom";
    case 132: return "Editar";
    case 133: return "Editar o relatório";
    case 134: return "Primeira página";
    case 136: return "Página anterior";
    case 138: return "Próxima página";
    case 140: return "Última página";
    case 128: return "Estrutura";
    case 129: return "Mostrar a estrutura";
    case 130: return "Miniaturas";
    case 131: return "Mostrar as miniaturas";
    case 142: return "Número da página";
    case 150: return "Tela cheia";
    case 152: return "Enviar por e-mail";
    case 151: return "Exportar para PDF";
    case 600: return "Expandir tudo";
    case 601: return "Recolher tudo";
    default: return "";
    }
}

// Builds the widgets of both modes at once, many of them hidden; AplicaVisao later decides what is
// seen. The signals are wired after the widgets exist. The form holds a reference to dono, which
// therefore has to outlive it, and writes the chosen zoom and font back to it.
TPFPreview::TPFPreview(TPrintFast& dono, QWidget* parent) : QDialog(parent), dono_(dono) {
    setObjectName("PFPreview");
    setWindowTitle(ToQString("Visualização de Impressão"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* l1 = new QHBoxLayout(Panel1);
    SpeedButton1 = Botao(Panel1, l1, "SpeedButton1", "Sair", "Sair do Preview de Impressão");
    SpeedButton2 = Botao(Panel1, l1, "SpeedButton2", "Imprimir", "Imprime Relatório");
    SpeedButton3 = Botao(Panel1, l1, "SpeedButton3", "Impressora", "Selecionar Impressora");
    SpeedButton4 = Botao(Panel1, l1, "SpeedButton4", "", "");
    SpeedButton4->hide();
    SpeedButton5 = Botao(Panel1, l1, "SpeedButton5", "Salvar", "Salvar em Arquivo TXT");
    SpeedButton13 = Botao(Panel1, l1, "SpeedButton13", "Localizar", "Localizar");
    lblCancelamento = new QLabel(ToQString("Aguarde, saindo do relatório..."), Panel1);
    lblCancelamento->setObjectName("lblCancelamento");
    lblCancelamento->hide();
    l1->addWidget(lblCancelamento);
    CheckBox1 = new QCheckBox(ToQString("Im&prime para Windows"), Panel1);
    CheckBox1->setObjectName("CheckBox1");
    l1->addWidget(CheckBox1);

    PanWindows = new QWidget(Panel1);
    PanWindows->setObjectName("PanWindows");
    auto* lw = new QHBoxLayout(PanWindows);
    SpeedButton6 = Botao(PanWindows, lw, "SpeedButton6", "|<", "Vai para a primeira página");
    SpeedButton7 = Botao(PanWindows, lw, "SpeedButton7", "<", "Vai para a página anterior");
    SpeedButton8 = Botao(PanWindows, lw, "SpeedButton8", ">", "Vai para a próxima página");
    SpeedButton9 = Botao(PanWindows, lw, "SpeedButton9", ">|", "Vai para a última página");
    SpeedButton10 = Botao(PanWindows, lw, "SpeedButton10", "100%", "Tamanho natural");
    SpeedButton11 = Botao(PanWindows, lw, "SpeedButton11", "Página", "Página completa");
    SpeedButton12 = Botao(PanWindows, lw, "SpeedButton12", "Largura", "Ajustar à largura da página");
    lw->addWidget(new QLabel("Zoom", PanWindows));
    Zoom = new QSpinBox(PanWindows);
    Zoom->setObjectName("Zoom");
    Zoom->setRange(1, 800);
    Zoom->setSuffix("%");
    lw->addWidget(Zoom);
    lw->addWidget(new QLabel("Fonte", PanWindows));
    Fonte = new QSpinBox(PanWindows);
    Fonte->setObjectName("Fonte");
    Fonte->setRange(1, 20);
    lw->addWidget(Fonte);
    PanStatus = new QLabel(PanWindows);
    PanStatus->setObjectName("PanStatus");
    lw->addWidget(PanStatus);
    PanWindows->hide();
    l1->addWidget(PanWindows);
    l1->addStretch();
    raiz->addWidget(Panel1);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    auto tb = [this](const char* nome, const std::string& texto, const std::string& dica) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(nome);
        b->setText(ToQString(texto));
        b->setToolTip(ToQString(dica));
        ToolBar->addWidget(b);
        return b;
    };
    PrintB = tb("PrintB", TextoMotor(101), TextoMotor(102));
    ExportB = tb("ExportB", TextoMotor(107), TextoMotor(108));
    ExportPopup = new QMenu(ExportB);
    ExportPopup->setObjectName("ExportPopup");
    ExportB->setMenu(ExportPopup);
    ExportB->setPopupMode(QToolButton::InstantPopup);
    WordB = tb("WordB", "Word", "Exportar para Word");
    PdfB = tb("PdfB", "PDF", TextoMotor(151));
    ZoomPlusB = tb("ZoomPlusB", "+", TextoMotor(124));
    ZoomCB = new QComboBox(ToolBar);
    ZoomCB->setObjectName("ZoomCB");
    ZoomCB->setEditable(true);
    // The positions matter: ZoomCBClick takes entries 6 and 7 as the two fitting modes, so an
    // entry inserted before them would shift their meaning.
    ZoomCB->addItems({"25%", "50%", "75%", "100%", "150%", "200%", ToQString("Largura da página"),
                      ToQString("Página inteira")});
    ToolBar->addWidget(ZoomCB);
    ZoomMinusB = tb("ZoomMinusB", "-", TextoMotor(126));
    lblTamFonte = new QLabel(" Tam. Fonte ", ToolBar);
    lblTamFonte->setObjectName("lblTamFonte");
    ToolBar->addWidget(lblTamFonte);
    speTamFonte = new QSpinBox(ToolBar);
    speTamFonte->setObjectName("speTamFonte");
    speTamFonte->setRange(1, 72);
    speTamFonte->setToolTip("Tamanho da Fonte");
    ToolBar->addWidget(speTamFonte);
    FirstB = tb("FirstB", "|<", TextoMotor(134));
    PriorB = tb("PriorB", "<", TextoMotor(136));
    PageE = new QLineEdit(ToolBar);
    PageE->setObjectName("PageE");
    PageE->setMaximumWidth(50);
    PageE->setToolTip(ToQString(TextoMotor(142)));
    ToolBar->addWidget(PageE);
    NextB = tb("NextB", ">", TextoMotor(138));
    LastB = tb("LastB", ">|", TextoMotor(140));
    CancelB = tb("CancelB", "Fechar", "Fechar");
    OpenB = tb("OpenB", TextoMotor(103), TextoMotor(104));
    SaveB = tb("SaveB", TextoMotor(105), TextoMotor(106));
    FindB = tb("FindB", TextoMotor(109), TextoMotor(110));
    PageSettingsB = tb("PageSettingsB", TextoMotor(120), TextoMotor(121));
    EmailB = tb("EmailB", "E-mail", TextoMotor(152));
    DesignerB = tb("DesignerB", TextoMotor(132), TextoMotor(133));
    btAlterarRelatorio = tb("btAlterarRelatorio", TextoMotor(132), TextoMotor(133));
    HiddenMenu = new QMenu(DesignerB);
    HiddenMenu->setObjectName("HiddenMenu");
    HiddenMenu->addAction("Show template")->setEnabled(false);
    DesignerB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DesignerB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { HiddenMenu->popup(DesignerB->mapToGlobal(p)); });
    // Hiding the actions also keeps these two out of the right-click menu, because
    // PreparaRightMenu skips actions that are not visible.
    for (QToolButton* b : {DesignerB, btAlterarRelatorio}) {
        b->setEnabled(false);
        // A widget in a tool bar is hidden through its action.
        for (QAction* a : ToolBar->actions())
            if (ToolBar->widgetForAction(a) == b) a->setVisible(false);
    }
    FullScreenBtn = tb("FullScreenBtn", TextoMotor(150), TextoMotor(150));
    OutlineB = tb("OutlineB", TextoMotor(128), TextoMotor(129));
    ThumbB = tb("ThumbB", TextoMotor(130), TextoMotor(131));
    for (QToolButton* b : {FullScreenBtn, OutlineB, ThumbB}) b->setCheckable(true);
    CheckBox2 = new QCheckBox(ToQString("Im&prime para Windows"), ToolBar);
    CheckBox2->setObjectName("CheckBox2");
    ToolBar->addWidget(CheckBox2);
    ToolBar->hide();
    raiz->addWidget(ToolBar);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setReadOnly(true);
    QFont courier(ToQString(FamiliaFonte("Courier New")));
    courier.setPointSize(10);
    RichEdit1->setFont(courier);
    raiz->addWidget(RichEdit1, 1);
    // Stays out of the layout and hidden; SpeedButton2Click puts the selected text in it while
    // printing and clears it afterwards.
    RichEdit2 = new QPlainTextEdit(this);
    RichEdit2->setObjectName("RichEdit2");
    RichEdit2->hide();

    areaPagina = new QScrollArea(this);
    areaPagina->setObjectName("areaPagina");
    // Needs no parent, as the scroll area takes ownership in setWidget. The area is not told to
    // resize its widget, so the view's own resize calls set its size and with it the scroll bars.
    QRPreview1 = new TVisaoPagina();
    QRPreview1->setObjectName("QRPreview1");
    areaPagina->setWidget(QRPreview1);
    areaPagina->setAlignment(Qt::AlignHCenter);
    areaPagina->hide();
    raiz->addWidget(areaPagina, 1);

    // The graphic view: the outline and the thumbnails (hidden until asked for) beside the pages.
    corpoGrafico_ = new QWidget(this);
    corpoGrafico_->setObjectName("corpoGrafico");
    auto* lg = new QHBoxLayout(corpoGrafico_);
    lg->setContentsMargins(0, 0, 0, 0);
    Outline = new QTreeWidget(corpoGrafico_);
    Outline->setObjectName("Outline");
    Outline->setHeaderHidden(true);
    Outline->setMaximumWidth(200);
    Outline->hide();
    Thumbs = new QListWidget(corpoGrafico_);
    Thumbs->setObjectName("Thumbs");
    Thumbs->setViewMode(QListView::IconMode);
    Thumbs->setFlow(QListView::TopToBottom);
    Thumbs->setIconSize(QSize(105, 149));
    Thumbs->setMaximumWidth(150);
    Thumbs->hide();
    lg->addWidget(Outline);
    lg->addWidget(Thumbs);
    corpoGrafico_->hide();
    raiz->addWidget(corpoGrafico_, 1);
    RightMenu = new QMenu(this);
    RightMenu->setObjectName("RightMenu");
    CollapseAll = RightMenu->addAction(ToQString(TextoMotor(601)));
    ExpandAll = RightMenu->addAction(ToQString(TextoMotor(600)));
    areaGrafico = new QScrollArea(corpoGrafico_);
    areaGrafico->setObjectName("areaGrafico");
    visaoGrafica = new TVisaoPagina();
    visaoGrafica->setObjectName("visaoGrafica");
    areaGrafico->setWidget(visaoGrafica);
    areaGrafico->setAlignment(Qt::AlignHCenter);
    areaGrafico->hide();
    lg->addWidget(areaGrafico, 1);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->hide();
    raiz->addWidget(StatusBar);

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName("CoolBar1");
    auto* lc = new QHBoxLayout(CoolBar1);
    StatusBar1 = new QLabel(CoolBar1);
    StatusBar1->setObjectName("StatusBar1");
    ProgressBar1 = new QProgressBar(CoolBar1);
    ProgressBar1->setObjectName("ProgressBar1");
    lc->addWidget(StatusBar1, 1);
    lc->addWidget(ProgressBar1, 1);
    CoolBar1->hide();
    raiz->addWidget(CoolBar1);

    // The form prints text through a printer object of its own, not through dono_. The line count
    // set here is a starting value: Entrega replaces it and adds the port.
    PrintFast1 = std::make_unique<TPrintFast>();
    PrintFast1->SetPageHeader(false);
    PrintFast1->PrinterName = pfEpson9pinos;
    PrintFast1->QtLines = 60;
    PrintFast1->PageWidth = 80;
    PrintFast1->Windows.Font.Size = 8;

    const char* exportacoes[][2] = {{"PDF", "Arquivo PDF..."}, {"RTF", "Arquivo RTF..."},
                                    {"BMP", "Arquivo BMP..."}, {"JPEG", "Arquivo JPEG..."},
                                    {"TXT", "Arquivo Texto..."}};
    // The key is copied into the lambda, where it picks the file filter and then the branch in
    // Exporta. A new entry here needs a branch there as well, or Exporta returns false.
    for (auto& e : exportacoes) {
        const std::string tipo = e[0];
        ExportPopup->addAction(ToQString(e[1]), [this, tipo] {
            const char* filtro = tipo == "PDF" ? "PDF (*.pdf)" : tipo == "RTF" ? "RTF (*.rtf)" : tipo == "BMP" ? "BMP (*.bmp)"
                                 : tipo == "JPEG" ? "JPEG (*.jpg)" : "Documentos de Texto (*.txt)";
            QString nome = QFileDialog::getSaveFileName(this, QString(), ToQString(plat::ExeDir()), ToQString(filtro));
            if (!nome.isEmpty()) Exporta(tipo, FromQString(nome));
        });
    }

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] {
        QString nome = QFileDialog::getSaveFileName(this, QString(), ToQString(plat::ExeDir()), "Arquivo de Texto (*.txt)");
        if (!nome.isEmpty()) SalvaArquivoTexto(FromQString(nome));
    });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] {
        bool ok = false;
        QString t = QInputDialog::getText(this, "Localizar", "Texto:", QLineEdit::Normal, QString(), &ok);
        if (ok && !t.isEmpty()) FindDialog1Find(FromQString(t));
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(false); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox1Click(true); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { IrPagina(0); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { IrPagina(QRPreview1->Pagina() - 1); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { IrPagina(QRPreview1->Pagina() + 1); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { IrPagina(QRPreview1->Paginas() - 1); });
    // The zoom buttons set the spin box, not the view. Its valueChanged signal runs ZoomChange,
    // which updates both the view and dono_.Zoom.
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { Zoom->setValue(100); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] {
        // Cutting to a whole percent keeps the page inside the area: a fit of 0.678 becomes 67%,
        // where rounding up to 68% could overflow it.
        Zoom->setValue(static_cast<int>(QRPreview1->ZoomPaginaInteira(areaPagina->viewport()->size()) * 100));
    });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        Zoom->setValue(static_cast<int>(QRPreview1->ZoomLargura(areaPagina->viewport()->width()) * 100));
    });
    connect(Zoom, &QSpinBox::valueChanged, this, [this] { ZoomChange(); });
    connect(Fonte, &QSpinBox::valueChanged, this, [this] { FonteChange(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(PrintB, &QToolButton::clicked, this, [this] { PrintBClick(); });
    connect(PdfB, &QToolButton::clicked, this, [this] {
        QString nome = QFileDialog::getSaveFileName(this, QString(), ToQString(plat::ExeDir()), "PDF (*.pdf)");
        if (!nome.isEmpty()) Exporta("PDF", FromQString(nome));
    });
    connect(WordB, &QToolButton::clicked, this, [this] {
        QString nome = QFileDialog::getSaveFileName(this, QString(), ToQString(plat::ExeDir()), "RTF (*.rtf)");
        if (!nome.isEmpty()) Exporta("RTF", FromQString(nome));
    });
    connect(ZoomPlusB, &QToolButton::clicked, this, [this] {
        // A zoom chosen by hand ends the fit to width; otherwise the next resize of the page area
        // would undo it in eventFilter.
        zoomNaLargura_ = false;
        visaoGrafica->SetZoom(visaoGrafica->Zoom() + 0.25);
        ZoomCB->setEditText(QString::number(static_cast<int>(visaoGrafica->Zoom() * 100 + 0.5)) + "%");
    });
    connect(ZoomMinusB, &QToolButton::clicked, this, [this] {
        zoomNaLargura_ = false;
        // SetZoom holds the result at its lower limit, so 20% less 25 points becomes 1%. The text
        // is therefore taken from the view's actual zoom, with 0.5 added to round it to the
        // nearest percent.
        visaoGrafica->SetZoom(visaoGrafica->Zoom() - 0.25);
        ZoomCB->setEditText(QString::number(static_cast<int>(visaoGrafica->Zoom() * 100 + 0.5)) + "%");
    });
    connect(ZoomCB, &QComboBox::activated, this, [this] { ZoomCBClick(); });
    connect(FirstB, &QToolButton::clicked, this, [this] { IrPagina(0); });
    connect(PriorB, &QToolButton::clicked, this, [this] { IrPagina(visaoGrafica->Pagina() - 1); });
    connect(NextB, &QToolButton::clicked, this, [this] { IrPagina(visaoGrafica->Pagina() + 1); });
    connect(LastB, &QToolButton::clicked, this, [this] { IrPagina(visaoGrafica->Paginas() - 1); });
    // Pages are typed from 1 and counted from 0 inside. A text that is not a number counts as page
    // 1, and IrPagina brings numbers past the end back to the last page.
    connect(PageE, &QLineEdit::returnPressed, this, [this] { IrPagina(plat::StrToIntDef(FromQString(PageE->text()), 1) - 1); });
    connect(CancelB, &QToolButton::clicked, this, [this] { close(); });
    connect(speTamFonte, &QSpinBox::valueChanged, this, [this] { speTamFonteChange(); });
    connect(SaveB, &QToolButton::clicked, this, [this] {
        QString nome = QFileDialog::getSaveFileName(this, QString(), ToQString(plat::ExeDir()),
                                                    ToQString("Relatório preparado (*.mvr)"));
        if (!nome.isEmpty()) SalvaPreparado(FromQString(nome));
    });
    connect(OpenB, &QToolButton::clicked, this, [this] {
        QString nome = QFileDialog::getOpenFileName(this, QString(), ToQString(plat::ExeDir()),
                                                    ToQString("Relatório preparado (*.mvr)"));
        if (!nome.isEmpty()) CarregaPreparado(FromQString(nome));
    });
    connect(FindB, &QToolButton::clicked, this, [this] {
        bool ok = false;
        QString t = QInputDialog::getText(this, "Localizar", "Texto:", QLineEdit::Normal, ToQString(procurado_), &ok);
        if (ok && !t.isEmpty()) ProcuraGrafico(FromQString(t));
    });
    connect(FullScreenBtn, &QToolButton::clicked, this, [this] { FullScreenBtnClick(); });
    connect(OutlineB, &QToolButton::clicked, this, [this] { OutlineBClick(); });
    connect(ThumbB, &QToolButton::clicked, this, [this] { ThumbBClick(); });
    // In the graphic view a right click anywhere on the form the controls leave it to opens RightMenu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (!utilizarFastReport_ || !TPrintFast::VisaoWindows()) return;
        PreparaRightMenu();
        RightMenu->popup(mapToGlobal(p));
    });
    connect(ExpandAll, &QAction::triggered, this, [this] { ExpandAllClick(); });
    connect(CollapseAll, &QAction::triggered, this, [this] { CollapseAllClick(); });
    connect(PageSettingsB, &QToolButton::clicked, this, [this] { PageSettingsBClick(); });
    connect(EmailB, &QToolButton::clicked, this, [this] { EmailBClick(); });
    connect(Outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        // The page is stored from 1, so the root item, which carries no number, reads as 0 and is
        // ignored.
        const int pagina = i->data(0, Qt::UserRole).toInt();
        if (pagina > 0) IrPagina(pagina - 1);
    });
    connect(Thumbs, &QListWidget::currentRowChanged, this, [this](int linha) {
        // Row -1 means that no thumbnail is current, as after the list is cleared. Skipping the
        // page already on view avoids a needless redraw.
        if (linha >= 0 && linha != visaoGrafica->Pagina()) IrPagina(linha);
    });
    // Three objects are watched: the page view for double-clicks, its viewport for resizes, and
    // the form for keys, including those its controls pass up unhandled.
    visaoGrafica->installEventFilter(this);
    areaGrafico->viewport()->installEventFilter(this);
    installEventFilter(this);
    resize(900, 700);
}

TPFPreview::~TPFPreview() = default;

void TPFPreview::AdicionaTexto(const std::string& texto) {
    TPreviewImpressao::AdicionaTexto(texto);
    // Marks the text box as out of date instead of refilling it for each piece added;
    // SincronizaTexto does the work when the text is about to be shown.
    textoSincronizado_ = false;
}

void TPFPreview::SincronizaTexto() {
    // Refilling the box moves the cursor to the start and drops the selection, so it is done only
    // when the text has changed. Line ends are converted for the box alone: texto_ keeps its CR LF
    // pairs, and those are what SalvaArquivoTexto writes.
    if (textoSincronizado_) return;
    RichEdit1->setPlainText(ToQString(plat::StringReplace(texto_, "\r\n", "\n", plat::rfReplaceAll)));
    RichEdit1->moveCursor(QTextCursor::Start);
    textoSincronizado_ = true;
}

void TPFPreview::Entrega(const TEntregaPreview& e) {
    TPreviewImpressao::Entrega(e);
    PrintFast1->QtLines = e.qtLinhasImpressora;
    // The port is copied at this moment, so it has to be set on the form before the delivery; one
    // set later does not reach PrintFast1.
    PrintFast1->PrinterPort = porta_;
    textoSincronizado_ = false;
}

void TPFPreview::ExecutaModal() {
    // Without a QApplication no window can open, and the base version just runs the page loader,
    // if one is wired and loading is on. exec returns when the form closes.
    if (QApplication::instance() && qobject_cast<QApplication*>(QApplication::instance())) {
        setWindowState(windowState() | Qt::WindowMaximized);
        exec();
    }
    else TPreviewImpressao::ExecutaModal();
}

void TPFPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs once per form: showing it again, for instance after hiding it, must not start the
    // loader or lay out the pages a second time. FormShow goes first because FormActivate puts on
    // view what it prepared.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
        FormActivate();
    }
}

// Takes one of three ways: the graphic mode lays out its pages, a page file being loaded starts
// its loader with the buttons off, and an ordinary report just fills the text box.
void TPFPreview::FormShow() {
    if (utilizarFastReport_) {
        PreparaGrafico();
        return;
    }
    ZeraStatus();
    CoolBar1->hide();
    if (carregando_) {
        // ConcluiStatus enables this same set again when the loading ends, so a button added to
        // one list has to be added to the other.
        for (QWidget* w : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2),
                           static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                           static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(CheckBox1)})
            w->setEnabled(false);
        CoolBar1->show();
        concluido_ = false;
        // The page loop runs once the form is on screen.
        if (carregador_) {
            // The copy lets the queued call run even if carregador_ is replaced meanwhile. Queued,
            // the loader starts from the event loop after showEvent has returned, so it does not
            // hold up the opening of the window. When the form is not visible it runs at once.
            auto c = carregador_;
            if (isVisible()) QMetaObject::invokeMethod(this, [c] { c(); }, Qt::QueuedConnection);
            else c();
        }
    } else {
        SincronizaTexto();
    }
}

void TPFPreview::FormActivate() {
    // The boxes are wired to clicked, which setChecked does not emit, so this does not run
    // CheckBox1Click.
    CheckBox1->setChecked(TPrintFast::VisaoWindows());
    CheckBox2->setChecked(TPrintFast::VisaoWindows());
    AplicaVisao();
}

// The argument tells which of the two boxes was clicked; the other one follows it. The flag it
// sets belongs to the process, so the next preview opens in the same view.
void TPFPreview::CheckBox1Click(bool doCheckBox2) {
    QCheckBox* clicado = doCheckBox2 ? CheckBox2 : CheckBox1;
    QCheckBox* outro = doCheckBox2 ? CheckBox1 : CheckBox2;
    outro->setChecked(clicado->isChecked());
    TPrintFast::SetVisaoWindows(clicado->isChecked());
    AplicaVisao();
}

void TPFPreview::AplicaVisao() {
    // In graphic mode this only switches what is visible, since PreparaGrafico has already made
    // the pages. In the other mode, turning to the Windows view lays out the text again with the
    // current settings of dono_.
    const bool windows = TPrintFast::VisaoWindows();
    if (utilizarFastReport_) {
        // Of these four, the panel and the text box appear in the text view; the condition keeps
        // CoolBar1 and areaPagina hidden in both views of the graphic mode.
        for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(CoolBar1), static_cast<QWidget*>(areaPagina),
                           static_cast<QWidget*>(RichEdit1)})
            w->setVisible(!windows && w != CoolBar1 && w != areaPagina);
        ToolBar->setVisible(windows);
        StatusBar->setVisible(windows);
        areaGrafico->setVisible(windows);
        corpoGrafico_->setVisible(windows);
        CheckBox1->setVisible(!windows);
        if (windows) visaoGrafica->setFocus();
        else {
            SincronizaTexto();
            RichEdit1->setFocus();
        }
        return;
    }
    PanWindows->setVisible(windows);
    SpeedButton5->setVisible(!windows);
    SpeedButton13->setVisible(!windows);
    areaPagina->setVisible(windows);
    RichEdit1->setVisible(!windows);
    if (!windows) {
        SincronizaTexto();
        return;
    }
    PanStatus->setText(ToQString("Aguarde..."));
    // Made on first use and kept until FormClose, so its presence also tells that the Windows view
    // has been opened. SpeedButton2Click and FormClose test it for that.
    if (!relatorio_) relatorio_ = std::make_unique<TRPFQReport>();
    relatorio_->Paisagem = dono_.Paisagem;
    relatorio_->Texto = texto_;
    relatorio_->LinhasPorPagina = entrega_.linhasPorPagina;
    relatorio_->Largura = entrega_.larguraPagina;
    // A size below 1 is passed on as 0, meaning none was chosen; the size really used is read back
    // from TamanhoUsado after Prepara.
    relatorio_->TamFonte = dono_.TamFonteWin > 0 ? dono_.TamFonteWin : 0;
    relatorio_->NomeFonte = dono_.NomeFonte;
    relatorio_->Estilo = dono_.EstiloFonte;
    relatorio_->Prepara();
    QRPreview1->SetLista(&relatorio_->Lista());
    {
        // The box stops at 20. If the size used were 24, it would show 20, and without the block
        // FonteChange would see a difference and lay out everything again at 20.
        const QSignalBlocker b(Fonte);
        Fonte->setValue(relatorio_->TamanhoUsado());
    }
    // A zoom already chosen wins; 0 means none, and the page is fitted to the width of the area.
    const int zoom = dono_.Zoom != 0 ? dono_.Zoom : static_cast<int>(QRPreview1->ZoomLargura(areaPagina->viewport()->width()) * 100);
    {
        // Unblocked, ZoomChange would write a fitted zoom into dono_.Zoom, and from then on it
        // would count as chosen. That is why SetZoom is called by hand below.
        const QSignalBlocker b(Zoom);
        Zoom->setValue(std::clamp(zoom, 1, 800));
    }
    QRPreview1->SetZoom(Zoom->value() / 100.0);
    AtualizaStatusPagina();
}

void TPFPreview::AtualizaStatusPagina() {
    // The same test as in IrPagina: the graphic view serves only when both the graphic mode and
    // the Windows view are on. The two must agree, or the number shown would belong to the other
    // view.
    TVisaoPagina* v = utilizarFastReport_ && TPrintFast::VisaoWindows() ? visaoGrafica : QRPreview1;
    const std::string s = plat::IntToStr(v->Pagina() + 1) + "/" + plat::IntToStr(v->Paginas());
    if (v == QRPreview1) PanStatus->setText(ToQString(s));
    else {
        StatusBar->setText(ToQString("Página " + plat::IntToStr(v->Pagina() + 1) + " de " + plat::IntToStr(v->Paginas())));
        PageE->setText(QString::number(v->Pagina() + 1));
    }
}

void TPFPreview::IrPagina(int pagina) {
    TVisaoPagina* v = utilizarFastReport_ && TPrintFast::VisaoWindows() ? visaoGrafica : QRPreview1;
    // The number counts from 0 and may be out of range; SetPagina corrects it. The status is read
    // back from the view, so it shows the page reached and not the one asked for.
    v->SetPagina(pagina);
    AtualizaStatusPagina();
}

void TPFPreview::ZoomChange() {
    QRPreview1->SetZoom(Zoom->value() / 100.0);
    // Stored in the owner so that the next AplicaVisao reuses this zoom instead of fitting the
    // page to the width.
    dono_.Zoom = Zoom->value();
}

void TPFPreview::FonteChange() {
    // Nothing to do before the first layout or when the size is the one in use. Otherwise the text
    // is laid out again, which can change the number of pages, so the view returns to the first.
    if (!relatorio_ || Fonte->value() == relatorio_->TamanhoUsado()) return;
    relatorio_->TamFonte = Fonte->value();
    relatorio_->Prepara();
    QRPreview1->SetLista(&relatorio_->Lista());
    AtualizaStatusPagina();
}

void TPFPreview::SpeedButton1Click() {
    // The notice belongs to the graphic mode, where FormCloseQuery does not refuse, so it cannot
    // be left on a form that stays open.
    if (utilizarFastReport_) lblCancelamento->show();
    close();
}

// Returns the hook by reference so that another chooser can be put in its place. An empty function
// turns the printer button into one that does nothing.
TPFPreview::TEscolheImpressora& TPFPreview::EscolheImpressora() {
    static TEscolheImpressora escolhe = [](const std::string& atual, QWidget* pai) {
        return plat::report::ChoosePrinter(atual, pai);
    };
    return escolhe;
}

void TPFPreview::SpeedButton3Click() {
    if (!EscolheImpressora()) return;
    // Offers the printer chosen last, or the Windows one from the port map the first time.
    // Cancelling returns no value and keeps the earlier choice. The choice serves the page
    // printing, while plain text goes to the port held by PrintFast1.
    const std::string atual = impressora_.empty() ? TMapaPortas::ImpressoraWindows() : impressora_;
    if (auto escolhida = EscolheImpressora()(atual, this)) impressora_ = *escolhida;
}

void TPFPreview::PrintBClick() {
    if (!grafico_.pages.empty()) ImprimeListaWindows(grafico_, "Relatório", impressora_);
}

void TPFPreview::SpeedButton2Click() {
    // Three ways to print: the laid-out pages when the Windows view is on, the selected lines if
    // the user confirms, or else the whole print file as it was written.
    if (CheckBox1->isChecked() && relatorio_) {
        relatorio_->Imprime(impressora_);
        return;
    }
    QString selecao = RichEdit1->textCursor().selectedText();
    // Qt separates the lines of a selection with U+2029, not with a newline, so without this the
    // split below would return a single line.
    selecao.replace(QChar(0x2029), '\n');
    std::vector<std::string> linhas;
    for (const QString& l : selecao.split('\n')) linhas.push_back(FromQString(l.left(160)));
    RichEdit2->setPlainText(selecao);
    // The question comes up only when the selection has something besides blanks; with nothing
    // selected the whole report is printed at once.
    const bool soSelecao = !plat::Trim(FromQString(selecao)).empty() &&
                           plat::ShowMessage(plat::MsgKind::Confirmation, "Imprimir apenas o Texto Selecionado ?",
                                             "Question", {plat::MsgButton::Yes, plat::MsgButton::No}) == plat::MsgButton::Yes;
    if (soSelecao) {
        if (PrintFast1->inicializa()) {
            // The last line goes out without a line end: for three lines the flags are true, true
            // and false.
            for (size_t i = 0; i < linhas.size(); ++i) PrintFast1->imprime("", linhas[i], 0, i + 1 < linhas.size());
            PrintFast1->finaliza();
        }
    } else {
        // The print file is already translated and carries the report's control sequences.
        const std::string bytes = plat::FileExists(entrega_.arquivoImpressao) ? plat::ReadFileBytes(entrega_.arquivoImpressao) : "";
        if (PrintFast1->inicializa()) {
            TPrintFast& p = *PrintFast1;
            const auto linhasArquivo = LinhasDoTexto(bytes);
            // With the table loaded, accented letters already in the printer's code page would be
            // translated a second time. It has to be loaded again on both ways out, because
            // PrintFast1 lives as long as the form and a later print of a selection starts from
            // untranslated text.
            p.descarregaTabelaAcentos();
            try {
                for (const auto& l : linhasArquivo) p.imprime("", l, 0, true);
                p.finaliza();
            } catch (...) {
                p.carregaTabelaAcentos();
                throw;
            }
            p.carregaTabelaAcentos();
        }
    }
    RichEdit2->clear();
}

void TPFPreview::SalvaArquivoTexto(const std::string& arquivo) {
    plat::WriteFileBytes(arquivo, texto_);
}

bool TPFPreview::FindDialog1Find(const std::string& texto) {
    QTextCursor inicio = RichEdit1->textCursor();
    // Starts at the top, or right after the selection. As a hit becomes the selection, repeating
    // the search moves to the next one. It does not wrap round: after the last hit it reports
    // nothing found and leaves that hit selected. Letter case is ignored, which is Qt's default
    // here.
    if (!inicio.hasSelection()) inicio.movePosition(QTextCursor::Start);
    else inicio.setPosition(inicio.selectionEnd());
    QTextCursor achado = RichEdit1->document()->find(ToQString(texto), inicio);
    if (achado.isNull()) {
        plat::ShowMessage(plat::MsgKind::Information, "Texto não encontrado!");
        return false;
    }
    RichEdit1->setTextCursor(achado);
    RichEdit1->ensureCursorVisible();
    return true;
}

void TPFPreview::ZeraStatus() {
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    StatusBar1->clear();
}

void TPFPreview::AguardaStatus() {
    ZeraStatus();
    StatusBar1->setText(ToQString("Aguarde, processando..."));
    // Lets the window paint the message while the work goes on. User input is left waiting, so no
    // click or key is handled in the middle of the loading.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPFPreview::ConcluiStatus() {
    TPreviewImpressao::ConcluiStatus();
    StatusBar1->setText(ToQString("Concluído !"));
    // Forced, so the box is refilled with the whole text loaded, however its lines were added.
    textoSincronizado_ = false;
    SincronizaTexto();
    RichEdit1->show();
    CoolBar1->hide();
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2),
                       static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(CheckBox1)})
        w->setEnabled(true);
}

void TPFPreview::PaginaStatus(int pagina, int total) {
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(pagina);
    StatusBar1->setText(ToQString(plat::Format("Carregando página %d de %d ...", {pagina, total})));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------- graphic mode

void TPFPreview::PreparaGrafico() {
    // Rebuilds grafico_ from the delivery: splits the data into pages, settles the font size,
    // fills the layout and lays out the list. It runs on the first show, after a change of font
    // size and after a page set-up, so Entrega must have come before.
    const TEntregaPreview& e = entrega_;
    int tamanho = e.tamFonte;
    const TPaginasTexto paginas = PaginasDoGrafico(e.semDados ? "" : e.dados, e.totalLinhas, e.linhasPorPagina);
    // The report's own top margin counts in landscape and above 0, multiplied by 10: 1.5 becomes
    // 15. In other cases the margin is 10.
    const double margem = e.margemSuperior > 0 && e.paisagem ? e.margemSuperior * 10 : 10;
    // No size was given, so one is worked out. A blank text gets 5; otherwise the longest line
    // gives the columns, and the size is picked for that many columns and the lines per page. The
    // count starts at 1, so it cannot be 0.
    if (tamanho < 1) {
        if (plat::Trim(texto_).empty()) tamanho = 5;
        else {
            int colunas = 1;
            for (const auto& l : LinhasDoTexto(texto_)) colunas = std::max(colunas, static_cast<int>(l.size()));
            tamanho = TamanhoAjustadoA4(e.linhasPorPagina, colunas, e.paisagem, margem, e.nomeFonte);
        }
    }
    tamanhoGrafico_ = tamanho;
    TLayoutTexto layout;
    layout.nomeFonte = FamiliaFonte(e.nomeFonte);
    layout.tamanho = tamanho;
    layout.estilo = e.estiloFonte;
    layout.paisagem = e.paisagem;
    layout.margemSuperior = margem;
    // A page set-up chosen by the user holds for every page of every new preparation.
    if (configPagina_) {
        layout.paisagem = configPagina_->paisagem;
        layout.larguraPapel = configPagina_->larguraPapel;
        layout.alturaPapel = configPagina_->alturaPapel;
        layout.margemSuperior = configPagina_->margemSuperior;
        layout.margemEsquerda = configPagina_->margemEsquerda;
        layout.margemInferior = configPagina_->margemInferior;
    }
    grafico_ = MontaPaginas(paginas, layout, plat::report::QtTextMetrics());
    // Set again although the address is the same, because the new layout can have other page sizes
    // and fewer pages than the page on view.
    visaoGrafica->SetLista(&grafico_);
    AtualizaPaineisGraficos();
    {
        // Without the block, speTamFonteChange would store the worked-out size as if the user had
        // chosen it and call this method again from inside itself.
        const QSignalBlocker b(speTamFonte);
        speTamFonte->setValue(tamanho);
    }
    // Commands that act on pages are off when there is no data or no page. Opening a prepared
    // report stays available, since it brings its own pages.
    const bool comPaginas = !e.semDados && grafico_.PageCount() > 0;
    EmailB->setVisible(static_cast<bool>(EnviaEmail()));
    EmailB->setEnabled(comPaginas);
    for (QWidget* w : {static_cast<QWidget*>(PrintB), static_cast<QWidget*>(ExportB), static_cast<QWidget*>(PdfB),
                       static_cast<QWidget*>(WordB), static_cast<QWidget*>(SaveB), static_cast<QWidget*>(FindB),
                       static_cast<QWidget*>(PageSettingsB)})
        w->setEnabled(comPaginas);
    // A new preparation returns to the fit to width, and resizes of the page area keep fitting it
    // until a zoom is chosen by hand.
    zoomNaLargura_ = true;
    AjustaZoomNaLargura();
    AtualizaStatusPagina();
}

bool TPFPreview::SalvaPreparado(const std::string& arquivo) {
    if (entrega_.semDados || grafico_.PageCount() == 0) return false;
    try {
        plat::report::SavePrepared(grafico_, arquivo);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return false;
    }
    return true;
}

bool TPFPreview::CarregaPreparado(const std::string& arquivo) {
    // Read into a separate list first, so a file that fails to load leaves the pages on view as
    // they were.
    plat::report::DisplayList lida;
    try {
        lida = plat::report::LoadPrepared(arquivo);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return false;
    }
    grafico_ = std::move(lida);
    // From here on the flag speaks for the loaded pages: a report that came without data can now
    // be exported, saved and mailed.
    entrega_.semDados = grafico_.PageCount() == 0;
    visaoGrafica->SetLista(&grafico_);
    const std::string nome = plat::ChangeFileExt(plat::ExtractFileName(arquivo), "");
    // Set before the panels are refreshed, because the outline takes the window title for its
    // root. The title is the file name without its extension.
    setWindowTitle(ToQString(nome.empty() ? TextoMotor(100) : nome));
    // The last hit points into the replaced list, so the next search starts from the page on view.
    achadoPagina_ = -1;
    AtualizaPaineisGraficos();
    IrPagina(0);
    return true;
}

bool TPFPreview::ProcuraGrafico(const std::string& texto) {
    // Both sides are compared in upper case, so letter case does not matter. The text has to lie
    // within one item; words split between two items are not found together.
    const std::string procurado = plat::AnsiUpperCase(texto);
    if (procurado.empty()) return false;
    // Another text starts a new search; the same text goes on from the last hit.
    if (texto != procurado_) achadoPagina_ = -1;
    procurado_ = texto;
    // From the page on view, or right after the text found last.
    const int inicio = achadoPagina_ >= 0 ? achadoPagina_ : visaoGrafica->Pagina();
    for (int pagina = inicio; pagina < grafico_.PageCount(); ++pagina) {
        const auto itens = grafico_.OnPage(pagina);
        // Only the page of the last hit is entered midway: after a hit on item 5 of a page, the
        // search resumes at item 6, and later pages start at item 0.
        const size_t primeiro = pagina == achadoPagina_ ? achadoItem_ + 1 : 0;
        for (size_t i = primeiro; i < itens.size(); ++i) {
            if (itens[i]->kind != plat::report::ItemKind::Text) continue;
            if (plat::AnsiUpperCase(itens[i]->text).find(procurado) == std::string::npos) continue;
            achadoPagina_ = pagina;
            achadoItem_ = i;
            IrPagina(pagina);
            return true;
        }
    }
    // At the end the position is forgotten, so asking again searches from the page on view.
    achadoPagina_ = -1;
    plat::ShowMessage(plat::MsgKind::Information, "Texto não encontrado!");
    return false;
}

void TPFPreview::FullScreenBtnClick() {
    telaCheia_ = !telaCheia_;
    // A click has already toggled the button, but F11 and the double-click have not, so its state
    // is set here for all three.
    FullScreenBtn->setChecked(telaCheia_);
    ToolBar->setVisible(!telaCheia_);
    StatusBar->setVisible(!telaCheia_);
    if (telaCheia_) {
        // Taken before maximising, so a window that was already maximised stays so on leaving, and
        // a normal one returns to its size.
        estadoAntesTelaCheia_ = windowState();
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(estadoAntesTelaCheia_);
    }
}

void TPFPreview::OutlineBClick() { Outline->setVisible(OutlineB->isChecked()); }

void TPFPreview::ThumbBClick() {
    Thumbs->setVisible(ThumbB->isChecked());
    // Thumbnails are not drawn while the panel is closed, so they are made when it opens.
    AtualizaPaineisGraficos();
}

void TPFPreview::PreparaRightMenu() {
    // The menu is rebuilt at each opening so that its entries show the buttons' current state.
    // Entries from the last time are removed first, or they would pile up; the two outline actions
    // stay.
    for (QAction* a : RightMenu->actions())
        if (a != ExpandAll && a != CollapseAll) {
            RightMenu->removeAction(a);
            a->deleteLater();
        }
    bool separado = false;
    for (QAction* acao : ToolBar->actions()) {
        auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(acao));
        // Leaves out the widgets that are not buttons, such as the zoom list and the page box,
        // along with hidden buttons and those without a hint, since the hint is the entry's text.
        if (!b || !acao->isVisible() || b->toolTip().isEmpty()) continue;
        if (!separado) {
            RightMenu->addSeparator();
            separado = true;
        }
        QAction* copia = RightMenu->addAction(b->toolTip());
        copia->setEnabled(b->isEnabled());
        copia->setCheckable(b->isCheckable());
        copia->setChecked(b->isChecked());
        // A button with a menu lends that same menu as a submenu. Any other entry clicks its
        // button, so the command keeps a single implementation.
        if (b->menu()) copia->setMenu(b->menu());
        else connect(copia, &QAction::triggered, b, [b] { b->click(); });
    }
}

void TPFPreview::ExpandAllClick() { Outline->expandAll(); }
void TPFPreview::CollapseAllClick() { Outline->collapseAll(); }

TPFPreview::TConfiguraPagina& TPFPreview::ConfiguraPagina() {
    // The default opens Qt's page dialog on a printer object used only to carry the values in and
    // out. It returns false on cancel, with c unchanged. Assign another function to replace the
    // dialog.
    static TConfiguraPagina configura = [](TConfigPagina& c, QWidget* pai) {
        QPrinter impressora(QPrinter::HighResolution);
        // The sheet in use, under its standard name when it has one (A4, Letter, Legal...).
        impressora.setPageSize(QPageSize(QSizeF(c.larguraPapel, c.alturaPapel), QPageSize::Millimeter, QString(),
                                         QPageSize::FuzzyMatch));
        impressora.setPageOrientation(c.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
        impressora.setPageMargins(QMarginsF(c.margemEsquerda, c.margemSuperior, c.margemDireita, c.margemInferior),
                                  QPageLayout::Millimeter);
        QPageSetupDialog dialogo(&impressora, pai);
        if (dialogo.exec() != QDialog::Accepted) return false;
        const QPageLayout l = impressora.pageLayout();
        const QMarginsF m = l.margins(QPageLayout::Millimeter);
        const QSizeF papel = l.pageSize().size(QPageSize::Millimeter);  // upright
        // The paper size stays upright whatever the orientation, so landscape A4 is 210 x 297 with
        // paisagem set, not 297 x 210.
        c.paisagem = l.orientation() == QPageLayout::Landscape;
        c.larguraPapel = papel.width();
        c.alturaPapel = papel.height();
        c.margemSuperior = m.top();
        c.margemEsquerda = m.left();
        c.margemDireita = m.right();
        c.margemInferior = m.bottom();
        return true;
    };
    return configura;
}

void TPFPreview::PageSettingsBClick() {
    if (!ConfiguraPagina() || grafico_.PageCount() == 0) return;
    TConfigPagina c;
    if (configPagina_) c = *configPagina_;
    else {
        c.paisagem = entrega_.paisagem;
        // The same margin rule as in PreparaGrafico; if they differed, accepting the dialog
        // without a change would still move the text.
        c.margemSuperior = entrega_.margemSuperior > 0 && entrega_.paisagem ? entrega_.margemSuperior * 10 : 10;
    }
    if (!ConfiguraPagina()(c, this)) return;
    // Kept in the form, so it goes on applying when a change of font size lays out the pages
    // again.
    configPagina_ = c;
    PreparaGrafico();
}

TPFPreview::TEnviaEmail& TPFPreview::EnviaEmail() {
    // Empty until the program installs a sender. While it is empty, PreparaGrafico hides the
    // button and EmailBClick returns false.
    static TEnviaEmail envia;
    return envia;
}

bool TPFPreview::EmailBClick() {
    if (!EnviaEmail() || entrega_.semDados || grafico_.PageCount() == 0) return false;
    const std::string titulo = FromQString(windowTitle());
    // The process number in the name keeps two running copies of the program from writing the same
    // file.
    const std::string anexo = (std::filesystem::temp_directory_path() /
                               ("Relatorio_" + std::to_string(plat::CurrentProcessId()) + ".pdf"))
                                  .string();
    try {
        ExportaPdf(grafico_, anexo);
        // The attachment is deleted as soon as this returns, and also on failure, so the installed
        // sender must be done with the file by then.
        EnviaEmail()(anexo, titulo);
    } catch (const std::exception& e) {
        plat::DeleteFile(anexo);
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return false;
    }
    plat::DeleteFile(anexo);
    return true;
}

void TPFPreview::AtualizaPaineisGraficos() {
    Outline->clear();
    auto* raiz = new QTreeWidgetItem(Outline, QStringList(windowTitle()));
    for (int p = 0; p < grafico_.PageCount(); ++p) {
        auto* i = new QTreeWidgetItem(raiz, QStringList(ToQString("Página " + std::to_string(p + 1))));
        // Numbered from 1, so that 0 can mean an item without a page when it is clicked.
        i->setData(0, Qt::UserRole, p + 1);
    }
    raiz->setExpanded(true);
    Thumbs->clear();
    // Drawing every page is the costly part, so it is skipped while the panel is neither visible
    // nor asked for. ThumbBClick calls this again when it opens.
    if (!Thumbs->isVisible() && !ThumbB->isChecked()) return;
    for (int p = 0; p < grafico_.PageCount(); ++p) {
        const plat::report::PageSize& tam = grafico_.pages[static_cast<size_t>(p)];
        const double dpi = 18;  // a miniature of about 150 pixels for an A4 height
        // A 210 x 297 sheet gives an image of 149 x 211 pixels, which the list then scales down to
        // its icon size. The added 1 keeps the image from having a zero side.
        QImage imagem(static_cast<int>(tam.width / 25.4 * dpi) + 1, static_cast<int>(tam.height / 25.4 * dpi) + 1,
                      QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        plat::report::PaintPage(pintor, grafico_, p, dpi);
        pintor.end();
        new QListWidgetItem(QIcon(QPixmap::fromImage(imagem)), QString::number(p + 1), Thumbs);
    }
}

bool TPFPreview::Exporta(const std::string& tipo, const std::string& arquivo) {
    // Returns false without data or for an unknown type. The text export writes the report's text,
    // while the other types are made from the laid-out pages.
    if (entrega_.semDados) return false;
    if (tipo == "PDF") ExportaPdf(grafico_, arquivo);
    else if (tipo == "RTF") ExportaRtf(grafico_, arquivo);
    else if (tipo == "BMP") ExportaImagem(grafico_, arquivo, "BMP");
    else if (tipo == "JPEG") ExportaImagem(grafico_, arquivo, "JPG");
    else if (tipo == "TXT") SalvaArquivoTexto(arquivo);
    else return false;
    return true;
}

void TPFPreview::speTamFonteChange() {
    if (!utilizarFastReport_) return;
    // Written into the delivery so that PreparaGrafico takes it as a given size and no longer
    // works one out; FormClose stores the box's value as well.
    entrega_.tamFonte = speTamFonte->value();
    PreparaGrafico();
}

void TPFPreview::AjustaZoomNaLargura() {
    // The floors cover the time before the window is laid out, when the viewport can be very
    // narrow: a width of 200 on A4 still gives 180 / 793.7, about 0.23.
    visaoGrafica->SetZoom(std::max(0.1, visaoGrafica->ZoomLargura(std::max(200, areaGrafico->viewport()->width()))));
    ZoomCB->setEditText(QString::number(static_cast<int>(visaoGrafica->Zoom() * 100 + 0.5)) + "%");
}

void TPFPreview::ZoomCBClick() {
    zoomNaLargura_ = false;
    const int i = ZoomCB->currentIndex();
    // The text is compared as well as the index, because the box can be edited and the index may
    // still point to the entry chosen before.
    if (i == 6 && ZoomCB->currentText() == ZoomCB->itemText(6)) visaoGrafica->SetZoom(visaoGrafica->ZoomLargura(areaGrafico->viewport()->width()));
    else if (i == 7 && ZoomCB->currentText() == ZoomCB->itemText(7)) visaoGrafica->SetZoom(visaoGrafica->ZoomPaginaInteira(areaGrafico->viewport()->size()));
    else {
        std::string t = FromQString(ZoomCB->currentText());
        t = plat::StringReplace(plat::StringReplace(t, "%", "", plat::rfReplaceAll), " ", "", plat::rfReplaceAll);
        // "150 %" becomes 150 and a zoom of 1.5. Anything that is not a positive whole number
        // leaves the zoom alone, and the line at the end puts the actual value back in the box.
        const int z = plat::StrToIntDef(t, 0);
        if (z > 0) visaoGrafica->SetZoom(z / 100.0);
    }
    ZoomCB->setEditText(QString::number(static_cast<int>(visaoGrafica->Zoom() * 100 + 0.5)) + "%");
}

// ---------------------------------------------------------------- keys and closing

bool TPFPreview::eventFilter(QObject* obj, QEvent* event) {
    // The page area gets its width once the window is laid out on view (maximised, as it opens),
    // after the pages were made: they are fitted again to the width they have.
    if (obj == areaGrafico->viewport() && event->type() == QEvent::Resize && zoomNaLargura_)
        AjustaZoomNaLargura();
    // A double-click on the pages leaves full screen.
    if (obj == visaoGrafica && event->type() == QEvent::MouseButtonDblClick && telaCheia_) {
        FullScreenBtnClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (utilizarFastReport_ && TPrintFast::VisaoWindows() && k->key() == Qt::Key_F11) {
            FullScreenBtnClick();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Escape goes the same way as the exit button, so the close query and the saving of
            // settings apply to it too.
            SpeedButton1Click();
            return true;
        }
        if (k->key() == Qt::Key_P && (k->modifiers() & Qt::AltModifier)) {
            QCheckBox* c = utilizarFastReport_ && TPrintFast::VisaoWindows() ? CheckBox2 : CheckBox1;
            // setChecked does not emit clicked, so the handler is called by hand with the box that
            // belongs to the view in use.
            c->setChecked(!c->isChecked());
            CheckBox1Click(c == CheckBox2);
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

bool TPFPreview::FormCloseQuery() {
    // Outside the graphic mode, closing is refused while a page file loads, because the loader is
    // still feeding this form.
    if (!utilizarFastReport_ && Carregando()) {
        plat::ShowMessage(plat::MsgKind::Information, "Aguarde, carregando relatório...");
        return false;
    }
    return true;
}

void TPFPreview::FormClose() {
    plat::db::Connection* con = nullptr;
    try {
        // Without a database connection the form still closes; the settings are just not stored.
        con = &DbMirvano().Conexao();
    } catch (...) {
        con = nullptr;
    }
    if (utilizarFastReport_) {
        // All three names form the key of the stored settings, so nothing is written when one of
        // them is blank. The zoom goes in as a fixed 1, since this mode fits the page to the width
        // at each preparation.
        if (con && !plat::Trim(dono_.Sistema).empty() && !plat::Trim(dono_.OpcaoMenu).empty() &&
            !plat::Trim(dono_.ConfigLocal).empty())
            GravaConfiguracaoImpressao(*con, DbMirvano().IdTransacao(), dono_.Sistema, dono_.OpcaoMenu, dono_.ConfigLocal,
                                       1, speTamFonte->value(), entrega_.estiloFonte, entrega_.nomeFonte);
        return;
    }
    if (relatorio_ && CheckBox1->isChecked()) {
        // Copied to the owner before the connection is tested, so another preview from the same
        // owner finds them even when nothing could be stored.
        dono_.TamFonteWin = relatorio_->TamanhoUsado();
        dono_.Zoom = Zoom->value();
        if (con)
            GravaConfiguracaoImpressao(*con, DbMirvano().IdTransacao(), dono_.Sistema, dono_.OpcaoMenu, dono_.ConfigLocal,
                                       dono_.Zoom, dono_.TamFonteWin, dono_.EstiloFonte, dono_.NomeFonte);
    }
    relatorio_.reset();
}

void TPFPreview::closeEvent(QCloseEvent* event) {
    // The query comes first: a refused close must not save the settings or drop the laid-out
    // report while the form stays in use.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
