/*
 * Tests banded reports from the row set to the paper. RenderReport lays the bands out over the
 * rows and gives a display list of placed items; that list is then checked directly, painted to an
 * image, saved as PDF, or written to a prepared file and read back. Such lists also come from the
 * centimetre canvases, which take calls in cm and keep mm. Tests that need Qt's fonts, dialogs or
 * painter start the shared application first, and painted pages are checked by reading pixels at a
 * known resolution.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

#include "platform/data/rowset.h"
#include "platform/report/saida.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "platform/report/canvascm.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"

using namespace plat::report;
using plat::FieldType;
using plat::RowSet;

namespace {

// The environment variable has to be set before the constructor, which picks the platform from it.
// argc and argv are static because the application refers to them for as long as it lives.
QApplication& ReportApp() {
    static int argc = 1;
    static char name[] = "platform_report_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing it down after QTest's input devices crashes at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Builds a text object 4 mm high and leaves its y at the default. For a literal, text is what is
// printed; for a field or a sum it comes before the value, as in "Total 1.830,00".
ReportObject TextObj(std::string name, double x, double w, Source src, std::string field, std::string text = "",
                     std::string mask = "") {
    ReportObject o;
    o.name = std::move(name);
    o.x = x;
    o.w = w;
    o.h = 4;
    o.source = src;
    o.field = std::move(field);
    o.text = std::move(text);
    o.mask = std::move(mask);
    return o;
}

// Two groups of 30 rows, values 1..60; the layout fits one and a half groups on a page.
class ListingTest : public ::testing::Test {
protected:
    // The rows come in group order, 1 to 30 in A and 31 to 60 in B, so the group changes once. The
    // report holds a pointer to the row set, so rs has to be alive whenever rep is rendered.
    void SetUp() override {
        rs.AddField("GRUPO", FieldType::String, 10);
        rs.AddField("NOME", FieldType::String, 30);
        rs.AddField("VALOR", FieldType::Currency);
        for (int i = 1; i <= 60; ++i) {
            rs.Append();
            rs.FieldByName("GRUPO").AsString(i <= 30 ? "A" : "B");
            rs.FieldByName("NOME").AsString("Produto " + std::to_string(i));
            rs.FieldByName("VALOR").AsFloat(i);
            rs.Post();
        }
        rep.data = &rs;
        rep.AddBand(BandKind::PageHeader, 10).objects = {TextObj("cabecalho", 0, 190, Source::Literal, "", "Listagem")};
        rep.AddBand(BandKind::ColumnHeader, 6).objects = {TextObj("colNome", 0, 100, Source::Literal, "", "Nome")};
        rep.AddBand(BandKind::GroupHeader, 6, "GRUPO").objects = {TextObj("grupo", 0, 100, Source::Field, "GRUPO", "Grupo ")};
        rep.AddBand(BandKind::Detail, 5).objects = {TextObj("nome", 0, 100, Source::Field, "NOME"),
                                                    TextObj("valor", 150, 40, Source::Field, "VALOR", "", "#,##0.00")};
        rep.AddBand(BandKind::GroupFooter, 6, "GRUPO").objects = {
            TextObj("totalGrupo", 150, 40, Source::Sum, "VALOR", "", "#,##0.00")};
        rep.AddBand(BandKind::Summary, 8).objects = {TextObj("totalGeral", 150, 40, Source::Sum, "VALOR", "Total ", "#,##0.00")};
        rep.AddBand(BandKind::PageFooter, 8).objects = {
            TextObj("pagina", 0, 60, Source::Calc, ""),
        };
        // The page footer was added last, so bands.back() is that band; adding another band in
        // between would hook the text to the wrong one. The text needs the total number of pages,
        // even on page 1.
        rep.bands.back().objects[0].calc = [](const Context& c) {
            return "Página " + std::to_string(c.page) + " de " + std::to_string(c.pageCount);
        };
    }

    RowSet rs;
    Report rep;
};

TEST_F(ListingTest, TwoPagesWithHeadersFootersGroupTotalsAndSummary) {
    DisplayList dl = RenderReport(rep);
    ASSERT_EQ(dl.PageCount(), 2);
    auto headers = dl.Named("cabecalho");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->page, 0);
    EXPECT_EQ(headers[1]->page, 1);
    EXPECT_DOUBLE_EQ(headers[1]->y, 10);
    EXPECT_EQ(dl.Named("colNome").size(), 2u);

    auto pages = dl.Named("pagina");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->text, "Página 1 de 2");
    EXPECT_EQ(pages[1]->text, "Página 2 de 2");
    EXPECT_EQ(pages[1]->page, 1);
    // The footer sits at the bottom however far the rows reach: 297 mm of A4 less the 10 mm margin
    // and its own 8 mm gives 279.
    EXPECT_DOUBLE_EQ(pages[1]->y, 297 - 10 - 8);

    auto totals = dl.Named("totalGrupo");
    ASSERT_EQ(totals.size(), 2u);
    // Each group's sum starts again from zero while the summary's keeps on: 465 + 1365 = 1830. The
    // mask is written with a comma for thousands and a point for decimals, and the text comes out
    // the Brazilian way round.
    EXPECT_EQ(totals[0]->text, "465,00");    // 1 + ... + 30
    EXPECT_EQ(totals[1]->text, "1.365,00");  // 31 + ... + 60
    auto summary = dl.Named("totalGeral");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]->text, "Total 1.830,00");
    EXPECT_EQ(summary[0]->page, 1);
    // Right under the last group footer.
    EXPECT_DOUBLE_EQ(summary[0]->y, totals[1]->y + 6);
    EXPECT_EQ(totals[1]->page, 1);

    // Page 1 holds: header 10 + column header 6 from y 10, then group A (6 + 30 * 5 + 6 = 162),
    // group B's header and as many rows as fit above the footer at 279.
    auto names = dl.Named("nome");
    ASSERT_EQ(names.size(), 60u);
    int onFirst = 0;
    for (auto* n : names) onFirst += n->page == 0;
    EXPECT_EQ(onFirst, 30 + 17);  // 26 + 162 + 6 = 194; (279 - 194) / 5 = 17
    EXPECT_EQ(names[47]->page, 1);
    EXPECT_DOUBLE_EQ(names[47]->y, 26);  // page header and column header again
    EXPECT_EQ(dl.Named("valor")[59]->text, "60,00");
}

TEST_F(ListingTest, PdfHasTheTwoPages) {
    ReportApp();
    auto path = (std::filesystem::temp_directory_path() / ("mv_report_" + std::to_string(::getpid()) + ".pdf")).string();
    DisplayList dl = RenderReport(rep, QtTextMetrics());
    SaveToPdf(dl, path, "Listagem");
    std::string pdf = plat::ReadFileBytes(path);
    std::filesystem::remove(path);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    // [^s] keeps the /Pages tree node out of the count; its own /Count is read further down and
    // has to agree.
    std::regex page(R"(/Type\s*/Page[^s])");
    auto count = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    EXPECT_EQ(count, 2);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(/Type\s*/Pages[^>]*/Count\s+(\d+))")));
    EXPECT_EQ(m[1].str(), "2");
    EXPECT_THROW(SaveToPdf(dl, "/nonexistent-folder/x.pdf"), EReportError);
}

// Printing to a printer that is not there says so in the system's words, naming what is missing.
TEST_F(ListingTest, MissingPrinterIsNamedInTheSystemsWords) {
    ReportApp();
    DisplayList dl = RenderReport(rep, QtTextMetrics());
    // The message is compared whole, with \r between its two lines. "Impressora" shows up twice in
    // the second one because the name asked for starts with that word.
    try {
        PrintDisplayList(dl, "Impressora Que Nao Existe", 1, "Listagem");
        FAIL();
    } catch (const EReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Não conseguiu acessar a impressora!\rImpressora Impressora Que Nao Existe não encontrada.");
    }
    // An empty name asks for the default printer, so this message can be checked only on a
    // computer that has none.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "este computador tem uma impressora padrão";
    try {
        PrintDisplayList(dl, "", 1, "Listagem");
        FAIL();
    } catch (const EReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Não conseguiu acessar a impressora!\rNenhuma impressora padrão definida neste computador.");
    }
}

TEST_F(ListingTest, OutputDialogChoosesAFileWhichThenHoldsTheReport) {
    ReportApp();
    auto path = (std::filesystem::temp_directory_path() / ("mv_saida_" + std::to_string(::getpid()) + ".pdf")).string();
    // The user picks "Arquivo PDF" and types a name; "OK" stays off while the name is empty.
    bool okSemNome = true;
    // AskOutput returns when its modal dialog closes, so the clicks are queued beforehand. The
    // widgets are found by object name, and OK is read after "Arquivo" is chosen but before a name
    // is typed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QRadioButton*>("Arquivo")->setChecked(true);
        auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        okSemNome = ok->isEnabled();
        d->findChild<QLineEdit*>("NomeArquivo")->setText(QString::fromStdString(path));
        ok->click();
    });
    const OutputChoice escolha = AskOutput("Listagem");
    EXPECT_FALSE(okSemNome);
    ASSERT_EQ(escolha.kind, OutputChoice::File);
    EXPECT_EQ(escolha.file, path);
    RunOutput(RenderReport(rep, QtTextMetrics()), escolha, "Listagem");
    EXPECT_EQ(plat::ReadFileBytes(path).substr(0, 5), "%PDF-");
    std::filesystem::remove(path);
    // Closed without "OK": nothing happens.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(AskOutput("Listagem").kind, OutputChoice::Cancel);
}

// Loads the layout of SetUp from JSON and expects the same output. Keys may be left out:
// "cabecalho" has no "source" and prints its text as a literal.
TEST_F(ListingTest, JsonLayoutGivesTheSameListing) {
    // A layout file is UTF-8; this source is compiled to Windows-1252.
    Report fromJson = LoadReportLayout(plat::Cp1252ToUtf8(R"({
      "title": "Listagem",
      "page": {"size": "A4"},
      "bands": [
        {"kind": "PageHeader", "height": 10, "objects": [{"name": "cabecalho", "w": 190, "h": 4, "text": "Listagem"}]},
        {"kind": "ColumnHeader", "height": 6, "objects": [{"name": "colNome", "w": 100, "h": 4, "text": "Nome"}]},
        {"kind": "GroupHeader", "height": 6, "groupField": "GRUPO",
         "objects": [{"name": "grupo", "w": 100, "h": 4, "source": "Field", "field": "GRUPO", "text": "Grupo "}]},
        {"kind": "Detail", "height": 5, "objects": [
          {"name": "nome", "w": 100, "h": 4, "source": "Field", "field": "NOME"},
          {"name": "valor", "x": 150, "w": 40, "h": 4, "source": "Field", "field": "VALOR", "mask": "#,##0.00",
           "align": "Right", "font": {"family": "Courier New", "size": 8, "bold": true}}]},
        {"kind": "GroupFooter", "height": 6, "groupField": "GRUPO",
         "objects": [{"name": "totalGrupo", "x": 150, "w": 40, "h": 4, "source": "Sum", "field": "VALOR", "mask": "#,##0.00"}]},
        {"kind": "Summary", "height": 8,
         "objects": [{"name": "totalGeral", "x": 150, "w": 40, "h": 4, "source": "Sum", "field": "VALOR", "text": "Total ", "mask": "#,##0.00"}]},
        {"kind": "PageFooter", "height": 8,
         "objects": [{"name": "pagina", "w": 60, "h": 4, "source": "Variable", "field": "Page", "text": "Página "}]}
      ]})"));
    // The layout holds no data, so the rows are attached after loading.
    fromJson.data = &rs;
    DisplayList a = RenderReport(rep), b = RenderReport(fromJson);
    ASSERT_EQ(b.PageCount(), 2);
    // "pagina" is left out of the comparison: the built report prints "Página 1 de 2" by a
    // function, the JSON one just the page variable, "Página 1".
    for (const char* name : {"cabecalho", "colNome", "grupo", "nome", "valor", "totalGrupo", "totalGeral"}) {
        auto x = a.Named(name), y = b.Named(name);
        ASSERT_EQ(x.size(), y.size()) << name;
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i]->text, y[i]->text) << name;
            EXPECT_EQ(x[i]->page, y[i]->page) << name;
            EXPECT_DOUBLE_EQ(x[i]->y, y[i]->y) << name;
        }
    }
    EXPECT_EQ(b.Named("pagina")[1]->text, "Página 2");
    EXPECT_EQ(b.Named("valor")[0]->font.family, "Courier New");
    EXPECT_TRUE(b.Named("valor")[0]->font.bold);
    EXPECT_EQ(b.Named("valor")[0]->align, Align::Right);

    struct Bad {
        const char* json;
        const char* fragment;
    };
    // An unknown band kind, a cut-off text, an unknown page size and a string where a number
    // belongs; the message has to tell what was wrong. ADD_FAILURE does not leave the loop, so the
    // other cases still run.
    for (const Bad& c : {Bad{"{\"bands\": [{\"kind\": \"Rodape\"}]}", "Rodape"}, Bad{"{\"bands\": [", "Layout inválido"},
                         Bad{"{\"page\": {\"size\": \"A3\"}}", "A3"}, Bad{"{\"bands\": [{\"kind\": \"Detail\", \"height\": \"5\"}]}", "height"}}) {
        try {
            LoadReportLayout(c.json);
            ADD_FAILURE() << c.json;
        } catch (const EReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(Report, ImageFromABlobFieldIsDrawnInItsBox) {
    ReportApp();
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");
    RowSet rs;
    rs.AddField("FOTO", FieldType::Blob);
    rs.Append();
    // The length is given because PNG data holds zero bytes, at which a plain C string would end.
    rs.FieldByName("FOTO").AsString(std::string(png.constData(), static_cast<size_t>(png.size())));
    rs.Post();
    Report r;
    r.data = &rs;
    ReportObject img;
    img.kind = ObjectKind::Image;
    img.name = "foto";
    img.field = "FOTO";
    img.x = 20;
    img.w = 20;
    img.h = 20;
    r.AddBand(BandKind::Detail, 25).objects = {img};
    DisplayList dl = RenderReport(r);
    auto items = dl.Named("foto");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->bytes.size(), static_cast<size_t>(png.size()));
    QImage page(static_cast<int>(210 / 25.4 * 72), static_cast<int>(297 / 25.4 * 72), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The braces end the painter before the pixels are read.
        QPainter p(&page);
        PaintPage(p, dl, 0, 72);
    }
    const double k = 72 / 25.4;
    // The 10 mm margin and x 20 put the box from 30 to 50 mm across and 10 to 30 mm down. The
    // point at 40, 20 is its middle; the one at 25, 20 lies left of it, on blank paper.
    EXPECT_EQ(page.pixelColor(static_cast<int>(40 * k), static_cast<int>(20 * k)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(static_cast<int>(25 * k), static_cast<int>(20 * k)), QColor(Qt::white));
}

// A light text (a mark under the page's texts) keeps its grey through a prepared report's file.
TEST(Report, APreparedReportKeepsTheGreyOfItsTexts) {
    DisplayList dl;
    dl.pages.push_back({});
    DrawItem marca;
    marca.text = "MARCA";
    marca.grey = 200;
    DrawItem texto;
    texto.text = "TEXTO";
    dl.items = {marca, texto};
    const auto path = (std::filesystem::temp_directory_path() / ("mv_preparado_" + std::to_string(::getpid()))).string();
    SavePrepared(dl, path);
    const DisplayList lida = LoadPrepared(path);
    // Removed before the checks, since a failed ASSERT leaves the test at once and would leave the
    // file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(lida.items.size(), 2u);
    EXPECT_EQ(lida.items[0].grey, 200);
    EXPECT_EQ(lida.items[1].grey, 0);
}

// A text limited to its label is cut at the label's edge, left, centred or right aligned, on the
// painted page and after a prepared report's file; the next label's strip stays blank.
TEST(CentimetreCanvas, ATextLongerThanItsLabelStaysInsideIt) {
    ReportApp();
    const std::string longo(60, 'W');
    // The anchor is the label's left edge, its middle, or a point 0.5 cm inside its right edge.
    // Uncut, the long text would run over on the right, on both sides, or on the left.
    for (const auto& [alinhamento, ancora] : std::vector<std::pair<int, double>>{{0, 1.0}, {1, 3.0}, {2, 4.5}}) {
        TCanvasCm c;
        c.SetFont("Monospaced", 10);
        // Labels 4 cm wide from 1 cm: this one from 1 to 5 cm, the next from 5 to 9 cm.
        c.LimitaTextos(1.0, 4.0);
        c.GotoXY(1.0, 2.0);
        if (alinhamento == 0) c.PrintLeft(longo, ancora);
        else if (alinhamento == 1) c.PrintCenter(longo, ancora);
        else c.PrintRight(longo, ancora);
        DisplayList dl = c.Take();
        const auto path = (std::filesystem::temp_directory_path() / ("mv_limite_" + std::to_string(::getpid()))).string();
        SavePrepared(dl, path);
        const DisplayList lida = LoadPrepared(path);
        std::filesystem::remove(path);
        for (const DisplayList* l : std::initializer_list<const DisplayList*>{&dl, &lida}) {
            QImage page(static_cast<int>(210 / 25.4 * 96), static_cast<int>(297 / 25.4 * 96), QImage::Format_RGB32);
            page.fill(Qt::white);
            {
                QPainter p(&page);
                PaintPage(p, *l, 0, 96);
            }
            const double k = 96 / 25.4;
            // Counts the pixels that are not white in a strip 19 to 26 mm down and 120 mm wide.
            // Inside means 10 to 50 mm, pixels 37 to 188 at 96 dots an inch, with one pixel to
            // spare at each edge for rounding.
            int dentro = 0, fora = 0;
            for (int x = 0; x < static_cast<int>(120 * k); ++x)
                for (int y = static_cast<int>(19 * k); y < static_cast<int>(26 * k); ++y) {
                    if (page.pixelColor(x, y) == QColor(Qt::white)) continue;
                    (x >= static_cast<int>(10 * k) - 1 && x <= static_cast<int>(50 * k) + 1 ? dentro : fora)++;
                }
            // Without this check a page with no text at all would pass.
            EXPECT_GT(dentro, 0) << alinhamento;
            EXPECT_EQ(fora, 0) << alinhamento << (l == &dl ? " na lista" : " no arquivo");
        }
    }
}

// A sheet's labels side by side, each with several long texts and a bar code among them: every
// text stays inside its own label, and the next label's texts are drawn inside theirs.
TEST(CentimetreCanvas, EveryTextOfASheetStaysInsideItsOwnLabel) {
    ReportApp();
    const std::string longo(60, 'W');
    TCanvasCm c;
    c.SetFont("Monospaced", 10);
    struct Texto {
        double esquerda, linha;  // cm
    };
    // Labels 4 cm wide: from 1 to 5 cm and from 5 to 9 cm; rows of 1 cm from 2 cm down.
    const Texto textos[] = {{1.0, 2.0}, {1.0, 3.0}, {5.0, 4.0}, {5.0, 5.0}, {1.0, 6.0}};
    for (size_t i = 0; i < std::size(textos); ++i) {
        c.LimitaTextos(textos[i].esquerda, 4.0);
        // The bar code comes between setting the limit and printing the text, so it must leave the
        // limit in force. At 8 cm down it lies below the rows that are scanned.
        if (i == 1) c.Barcode(ModeloBarras::Code128, textos[i].esquerda, 8.0, 1.0, 0.02, "123456", false, false);
        c.GotoXY(textos[i].esquerda, textos[i].linha);
        c.PrintLeft(longo, textos[i].esquerda);
    }
    const DisplayList dl = c.Take();
    QImage page(static_cast<int>(210 / 25.4 * 96), static_cast<int>(297 / 25.4 * 96), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        PaintPage(p, dl, 0, 96);
    }
    const double k = 96 / 25.4;
    for (const Texto& t : textos) {
        int dentro = 0, fora = 0;
        // For the second label, 50 to 90 mm become pixels 188 and 340, then 187 and 341 with the
        // spare pixel. The strip scanned is 0.6 cm high while the rows are 1 cm apart, so no other
        // row's text falls into it.
        const int de = static_cast<int>(t.esquerda * 10 * k) - 1, ate = static_cast<int>((t.esquerda + 4) * 10 * k) + 1;
        for (int x = 0; x < static_cast<int>(120 * k); ++x)
            for (int y = static_cast<int>(t.linha * 10 * k) + 1; y < static_cast<int>((t.linha + 0.6) * 10 * k); ++y) {
                if (page.pixelColor(x, y) == QColor(Qt::white)) continue;
                (x >= de && x <= ate ? dentro : fora)++;
            }
        EXPECT_GT(dentro, 0) << t.esquerda << " " << t.linha;
        EXPECT_EQ(fora, 0) << t.esquerda << " " << t.linha;
    }
}

TEST(RollReceipt, PageGrowsWithItsRows) {
    // rs lives only inside this function, so the report is rendered before it returns and what
    // goes out is the display list.
    auto receipt = [](int rows) {
        RowSet rs;
        rs.AddField("ITEM", FieldType::String, 80);
        for (int i = 0; i < rows; ++i) {
            rs.Append();
            rs.FieldByName("ITEM").AsString("Item " + std::to_string(i) + " com uma descrição longa que quebra em linhas");
            rs.Post();
        }
        Report r;
        r.page = PageSetup::Roll(80);
        r.data = &rs;
        r.AddBand(BandKind::Title, 12).objects = {TextObj("titulo", 0, 76, Source::Literal, "", "CUPOM")};
        ReportObject item = TextObj("item", 0, 40, Source::Field, "ITEM");
        item.wordWrap = true;
        r.AddBand(BandKind::Detail, 4).objects = {item};
        r.AddBand(BandKind::Summary, 10).objects = {TextObj("fim", 0, 76, Source::Literal, "", "Obrigado")};
        return RenderReport(r);
    };
    DisplayList three = receipt(3), ten = receipt(10);
    ASSERT_EQ(three.PageCount(), 1);
    ASSERT_EQ(ten.PageCount(), 1);
    EXPECT_DOUBLE_EQ(three.pages[0].width, 80);
    // 40 mm at 9 pt fixed width: 25 characters a line, so each item wraps onto 3 lines.
    FixedMetrics m;
    double lh = m.LineHeight(Font{});
    EXPECT_EQ(three.Named("item").size(), 9u);
    // Margin 2, title 12, nine lines, summary 10, margin 2: the detail band is set to 4 mm but
    // grows with its text, and the page's height follows.
    EXPECT_NEAR(three.pages[0].height, 2 + 12 + 3 * 3 * lh + 10 + 2, 1e-9);
    EXPECT_NEAR(ten.pages[0].height - three.pages[0].height, 7 * 3 * lh, 1e-9);
    EXPECT_NEAR(ten.Named("fim")[0]->y, 2 + 12 + 10 * 3 * lh, 1e-9);
}

TEST(Report, BarcodesAndQrCodesAreDrawnModuleForModule) {
    Report r;
    r.variables["CHAVE"] = "12345678";
    ReportObject bars;
    bars.kind = ObjectKind::Barcode;
    bars.name = "barras";
    bars.source = Source::Variable;
    bars.field = "CHAVE";
    bars.symbology = Symbology::Code128;
    bars.moduleWidth = 0.5;
    bars.h = 10;
    ReportObject qr;
    qr.kind = ObjectKind::QrCode;
    qr.name = "qr";
    qr.source = Source::Literal;
    qr.text = "https://example.com/qr?p=1";
    qr.w = 30;
    qr.y = 12;
    qr.qrLevel = plat::barcode::QrLevel::L;
    qr.qrMargin = 1;
    r.AddBand(BandKind::Summary, 50).objects = {bars, qr};
    DisplayList dl = RenderReport(r);
    auto b = dl.Named("barras");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->widths, plat::barcode::Code128("12345678").widths);
    // Eight digits go as four pairs; with the start and the check symbol that is six symbols of 11
    // modules, and the stop has 13: 79 modules of 0.5 mm, 39.5 mm.
    EXPECT_DOUBLE_EQ(b[0]->w, (11 * 6 + 13) * 0.5);
    auto q = dl.Named("qr");
    ASSERT_EQ(q.size(), 1u);
    auto want = plat::barcode::QrCode("https://example.com/qr?p=1", plat::barcode::QrLevel::L, 1);
    EXPECT_EQ(q[0]->qr.size, want.size);
    EXPECT_EQ(q[0]->qr.dark, want.dark);

    // Painted: a dark module of the QR code is black in the image, a light one white.
    ReportApp();
    QImage img(static_cast<int>(210 / 25.4 * 72), static_cast<int>(297 / 25.4 * 72), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PaintPage(p, dl, 0, 72);
    }
    // m is the side of a module in mm. Each one is sampled at its middle, x + 0.5, because the 30
    // mm are just 85 pixels here and a module's edge may fall inside a pixel.
    const double k = 72 / 25.4, m = 30.0 / want.size;
    int checked = 0;
    for (int y = 0; y < want.size; ++y)
        for (int x = 0; x < want.size; ++x) {
            int px = static_cast<int>((q[0]->x + (x + 0.5) * m) * k), py = static_cast<int>((q[0]->y + (y + 0.5) * m) * k);
            EXPECT_EQ(img.pixelColor(px, py) == QColor(Qt::black), want.At(x, y)) << x << "," << y;
            ++checked;
        }
    EXPECT_EQ(checked, want.size * want.size);
}

TEST(CentimetreCanvas, LabelsFillRowsThenPages) {
    LabelSheet sheet;
    sheet.leftMargin = 0.5;
    sheet.topMargin = 1.0;
    sheet.labelWidth = 6.5;
    sheet.labelHeight = 2.5;
    sheet.hGap = 0.3;
    sheet.vGap = 0.2;
    sheet.columns = 3;
    sheet.rows = 10;
    CentimetreCanvas c;
    struct Case {
        int index;
        int page;
        double x, y;
    };
    // Labels go across, then down, then to a new page: index 29 is column 2, row 9, so x is 0.5 +
    // 2 * (6.5 + 0.3) = 14.1 and y is 1.0 + 9 * (2.5 + 0.2) = 25.3. A page holds 30, so index 31
    // is the second label of page 1, counted from 0.
    for (const Case& k : {Case{0, 0, 0.5, 1.0}, Case{1, 0, 7.3, 1.0}, Case{3, 0, 0.5, 3.7}, Case{29, 0, 14.1, 25.3},
                          Case{31, 1, 7.3, 1.0}}) {
        auto [x, y] = c.Label(sheet, k.index);
        EXPECT_EQ(c.Page(), k.page) << k.index;
        EXPECT_NEAR(x, k.x, 1e-9) << k.index;
        EXPECT_NEAR(y, k.y, 1e-9) << k.index;
        c.Text(x + 0.2, y + 0.2, "Etiqueta " + std::to_string(k.index), Font{});
    }
    const DisplayList& dl = c.List();
    EXPECT_EQ(dl.PageCount(), 2);
    // Index 31 starts at 7.3 cm; the text's 0.2 cm more make 7.5 cm, kept as 75 mm.
    EXPECT_DOUBLE_EQ(dl.items.back().x, 75);  // mm
    EXPECT_EQ(dl.items.back().page, 1);
}

} // namespace
