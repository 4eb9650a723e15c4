/*
 * Tests a canvas that records print calls as a list of items, and two ways out for that list: a
 * PDF written through the output choice, and a preview window with rulers. Positions go in as
 * centimetres and are kept in the items as millimetres, so the checks convert by ten. Output and
 * printing are steered through static hooks that outlive a test, so a test that sets one clears it
 * again. The tests that open windows or write the PDF first create the shared Qt application.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <filesystem>

#include "platform/report/canvascm.h"
#include "platform/report/saidarave.h"
#include "platform/report/previewregua.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

using plat::report::AlturaLinhaCm;
using plat::report::TCanvasCm;

// The application is made on the first call and kept for the whole process. argc and argv are
// static because QApplication keeps using them after its constructor. The offscreen platform is
// set before that, since Qt picks its platform while constructing, and a value already in the
// environment wins.
QApplication& AppDoCanvasCm() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "platform_report_canvascm_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(CanvasCm, EveryCallIsRecordedWithItsCoordinates) {
    TCanvasCm c;
    c.SetFont("Monospaced", 10);
    c.GotoXY(2.0, 3.0);
    c.PrintLeft("esquerda", 2.0);
    c.NewLine();
    EXPECT_NEAR(c.YPos(), 3.0 + AlturaLinhaCm(10), 1e-12);
    EXPECT_NEAR(c.XPos(), 1.0, 1e-12);  // back to the left margin
    c.SetBold(true);
    c.PrintCenter("centro", 10.5);
    c.SetItalic(true);
    c.PrintRight("direita", 20.0);
    c.NewPage();
    c.PrintLeft("outra", 1.0);
    const auto& l = c.List();
    ASSERT_EQ(l.items.size(), 4u);
    EXPECT_EQ(l.PageCount(), 2);
    struct Esperado {
        const char* op;
        double x, y;
        int pagina;
        bool negrito, italico;
    };
    // Bold and italic stay on once set, through NewPage too, while the position starts again at
    // 1.0 cm on the new page. x is the anchor given to the call: the left edge, the middle or the
    // right edge of the text.
    const Esperado esperados[] = {{"PrintLeft", 2.0, 3.0, 0, false, false},
                                  {"PrintCenter", 10.5, 3.0 + AlturaLinhaCm(10), 0, true, false},
                                  {"PrintRight", 20.0, 3.0 + AlturaLinhaCm(10), 0, true, true},
                                  {"PrintLeft", 1.0, 1.0, 1, true, true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l.items[i].name, esperados[i].op) << i;
        EXPECT_NEAR(TCanvasCm::AncoraCm(l.items[i]), esperados[i].x, 1e-9) << i;
        EXPECT_NEAR(l.items[i].y / 10, esperados[i].y, 1e-9) << i;
        EXPECT_EQ(l.items[i].page, esperados[i].pagina) << i;
        EXPECT_EQ(l.items[i].font.bold, esperados[i].negrito) << i;
        EXPECT_EQ(l.items[i].font.italic, esperados[i].italico) << i;
        EXPECT_EQ(l.items[i].font.family, "DejaVu Sans Mono") << i;
    }
    // 72 pt make an inch, 2.54 cm, and a line takes 1.2 times the font size; 10 pt therefore give
    // about 0.423 cm.
    EXPECT_NEAR(AlturaLinhaCm(72), 2.54 * 1.2, 1e-12);
}

TEST(CanvasCm, BarsOfTheNarrowModuleAndTheirText) {
    TCanvasCm c;
    c.SetFont("Monospaced", 8);
    ASSERT_TRUE(c.Barcode(plat::report::ModeloBarras::Ean, 1.0, 2.0, 0.7, 0.02, "789100000001", true, false));
    ASSERT_TRUE(c.Barcode(plat::report::ModeloBarras::Code128, 1.0, 4.0, 0.7, 0.02, "AB12", false, true));
    // A text that Code 128 cannot encode makes Barcode return false, yet it still leaves one text
    // item, so the three calls give 2 + 2 + 1 items.
    EXPECT_FALSE(c.Barcode(plat::report::ModeloBarras::Code128, 1.0, 6.0, 0.7, 0.02, "Ç", false, false));
    const auto& it = c.List().items;
    ASSERT_EQ(it.size(), 5u);
    EXPECT_EQ(it[0].name, "EAN13");
    EXPECT_NEAR(it[0].w, 95 * 0.2, 1e-9);  // 95 modules of 0.02 cm
    EXPECT_NEAR(it[0].h, 7.0, 1e-9);
    // The twelve digits get their check digit: 7 + 8*3 + 9 + 1*3 + 1*3 = 46, and 4 more reach 50.
    EXPECT_EQ(it[1].text, "7891000000014");
    EXPECT_TRUE(it[1].font.bold);
    EXPECT_NEAR(it[1].y, 27.0, 1e-9);  // under the bars
    EXPECT_EQ(it[2].name, "Code128");
    EXPECT_EQ(it[3].text, "AB12");
    EXPECT_EQ(it[4].name, "BarcodeTexto");
    EXPECT_EQ(it[4].text, "Ç");
}

TEST(SaidaRave, TheScriptedChoiceWritesAPdfOfEveryPageAndTellsEachPage) {
    AppDoCanvasCm();
    TCanvasCm c;
    c.PrintLeft("primeira", 1.0);
    c.NewPage();
    c.Barcode(plat::report::ModeloBarras::Code128, 1.0, 1.0, 1.0, 0.03, "123456", false, false);
    const std::string pdf = (std::filesystem::temp_directory_path() / "canvascm_test.pdf").string();
    std::filesystem::remove(pdf);
    plat::report::TextosSaida titulos;
    std::string tituloVisto;
    // ExecutaSaida takes the choice from this hook. The lambda refers to locals of the test, so
    // the hook is emptied right after the call.
    plat::report::EscolhaSaidaScript() = [&](const plat::report::TextosSaida& t) {
        tituloVisto = t.titulo;
        return plat::report::EscolhaSaida{plat::report::EscolhaSaida::Pdf, "", pdf};
    };
    std::vector<std::string> status;
    const auto e = plat::report::ExecutaSaida(c.List(), titulos, [&](const std::string& s) { status.push_back(s); });
    plat::report::EscolhaSaidaScript() = nullptr;
    EXPECT_EQ(e.tipo, plat::report::EscolhaSaida::Pdf);
    EXPECT_EQ(tituloVisto, "Opções");
    EXPECT_EQ(status, (std::vector<std::string>{"Gerando página 1", "Gerando página 2"}));
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after /Page is part of the search so that the /Pages tree node is not counted
    // as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    std::filesystem::remove(pdf);
}

// The label sheets' preview: maximised, the page at its real size, the rulers' zero on the page's
// corner wherever it is scrolled to, one page at a time.
TEST(PreviewRegua, MaximisedWithCentimetreRulersOnThePageCorner) {
    AppDoCanvasCm();
    TCanvasCm c;
    c.PrintLeft("primeira", 1.0);
    c.NewPage();
    c.PrintLeft("segunda", 1.0);
    const auto lista = c.List();
    plat::report::TPreviewRegua janela(lista, "Visualizar");
    janela.resize(400, 300);
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.windowState() & Qt::WindowMaximized);
    const double pxCm = janela.Folha->logicalDpiX() / 2.54;
    EXPECT_DOUBLE_EQ(janela.ReguaHorizontal->PixelsPorCm(), pxCm);
    EXPECT_NEAR(janela.Folha->width(), 21.0 * pxCm, 1.0);  // A4 across
    EXPECT_NEAR(janela.Folha->height(), 29.7 * pxCm, 1.0);
    // Gives where the page's corner lies in the ruler's own coordinates, by mapping both to the
    // window and subtracting.
    auto zero = [&janela](plat::report::TReguaCm* r, bool h) {
        const QPoint canto = janela.Folha->mapTo(&janela, QPoint(0, 0)) - r->mapTo(&janela, QPoint(0, 0));
        return h ? canto.x() : canto.y();
    };
    EXPECT_EQ(janela.ReguaHorizontal->Origem(), zero(janela.ReguaHorizontal, true));
    EXPECT_EQ(janela.ReguaVertical->Origem(), zero(janela.ReguaVertical, false));
    // Scrolled down 3 cm: the vertical ruler's zero goes up with the page.
    const int antes = janela.ReguaVertical->Origem();
    // Without this much room the scroll bar would clamp the value and the shift below would be
    // smaller than 3 cm.
    ASSERT_GT(janela.Area->verticalScrollBar()->maximum(), static_cast<int>(3 * pxCm));
    janela.Area->verticalScrollBar()->setValue(static_cast<int>(3 * pxCm));
    QApplication::processEvents();
    EXPECT_EQ(janela.ReguaVertical->Origem(), antes - static_cast<int>(3 * pxCm));
    const auto marcas = janela.ReguaVertical->Marcas();
    ASSERT_FALSE(marcas.empty());
    EXPECT_GE(marcas.front().first, 3);  // the first whole centimetre in sight
    // The pages one at a time.
    EXPECT_FALSE(janela.BtAnterior->isEnabled());
    janela.BtProxima->click();
    EXPECT_EQ(janela.Pagina(), 1);
    EXPECT_FALSE(janela.BtProxima->isEnabled());
    // Printing goes straight to its own way, the list whole.
    int paginas = 0;
    plat::report::TPreviewRegua::Impressao() = [&paginas](const plat::report::DisplayList& l, QWidget*) {
        paginas = l.PageCount();
    };
    janela.BtImprimir->click();
    EXPECT_EQ(paginas, 2);
    plat::report::TPreviewRegua::Impressao() = nullptr;
}

TEST(PreviewRegua, ShownModallyAndMaximised) {
    AppDoCanvasCm();
    TCanvasCm c;
    c.PrintLeft("etiqueta", 1.0);
    bool maximizada = false;
    // ShowPreviewRegua blocks in its own event loop, so the timer set beforehand looks at the
    // window and closes it from inside; without the close the call would not return.
    QTimer::singleShot(0, [&maximizada] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        maximizada = w->windowState() & Qt::WindowMaximized;
        w->close();
    });
    plat::report::ShowPreviewRegua(c.List(), "Visualizar");
    EXPECT_TRUE(maximizada);
}

} // namespace
