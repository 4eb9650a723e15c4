/*
 * Drives the print preview window and the printing code around it, from laying text out in pages
 * to PDF, RTF and image output. Most tests hand a TEntregaPreview to a TPFPreview before show,
 * work its buttons or handlers, then read widgets, page lists, files or the RELATORP table. The
 * Windows view flag, the connection in TConexao and hooks such as TPFPreview::ConfiguraPagina()
 * are shared by the whole process, so they are put back after use. Output goes to files in a test
 * folder, and messages are recorded instead of shown.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <optional>
#include <vector>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/ui/app.h"
#include "search-print/printer/ui/pfpreview.h"
#include "platform/report/reportqt.h"
#include "search-print/printer/ui/relatoriotexto.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/printer/configuraimpressora.h"
#include "support/testdb.h"

namespace {

std::string FromPan(TPFPreview& f) { return plat::qt::FromQString(f.PanStatus->text()); }

// Numbers run from 1 and each line, the last included, ends in CRLF; n below 1 gives an empty
// string.
std::string Linhas(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "linha " + std::to_string(i) + "\r\n";
    return t;
}

TEST(TRPFQReport, PagesOfTheLinesPerPageToAPdfSink) {
    mvtest::App();
    mvtest::PastaImpressao pasta;
    // The WINDOWS port is mapped to a file in the test folder, where Imprime leaves the PDF
    // measured at the end.
    pasta.Portas("WINDOWS=" + pasta.Caminho("saida.pdf") + "\r\n");
    TRPFQReport r;
    r.Texto = Linhas(130);
    r.LinhasPorPagina = 60;
    r.TamFonte = 8;
    const auto& lista = r.Prepara();
    // 130 lines at 60 a page give 60 + 60 + 10. The assertion stops the test on a wrong count
    // because the checks below index pages 1 and 2.
    ASSERT_EQ(lista.PageCount(), 3);
    EXPECT_EQ(lista.OnPage(0).size(), 60u);
    EXPECT_EQ(lista.OnPage(1).size(), 60u);
    EXPECT_EQ(lista.OnPage(2).size(), 10u);
    EXPECT_EQ(lista.Texts(2).back(), "linha 130");
    EXPECT_EQ(lista.items.front().x, 10);
    EXPECT_EQ(lista.items.front().y, 10);
    r.Imprime();
    EXPECT_GT(plat::FileSize(pasta.Caminho("saida.pdf")), 0);
}

TEST(TRPFQReport, FittedSizeIsTheLargestThatFits) {
    mvtest::App();
    // The exact size depends on the metrics of the font at hand, so only a range is fixed. Going
    // from 132 to 80 in the second argument must leave room for a larger size.
    const int t = TamanhoAjustadoA4(60, 132, false, 10, "Courier New");
    EXPECT_GE(t, 2);
    EXPECT_LT(t, 20);
    EXPECT_GT(TamanhoAjustadoA4(60, 80, false, 10, "Courier New"), t);
    EXPECT_EQ(FamiliaFonte("Arial"), "Arial");
}

TEST(TPrintFastWindows, WindowsPrintingWithoutPreviewGoesToThePdfSink) {
    mvtest::App();
    mvtest::PastaImpressao pasta;
    plat::ScopedRecordingMessages msgs;
    pasta.Portas("WINDOWS=" + pasta.Caminho("relatorio.pdf") + "\r\n");
    InstalaImpressoraQt();
    TPrintFast p;
    p.Windows.PrintForWindows = true;
    p.QtLines = 60;
    p.SetPageHeader(false);
    p.ArquivoPaginas = "";
    ASSERT_TRUE(p.inicializa());
    // 130 lines against a QtLines of 60 take the job past one page. The PDF is looked for only
    // after finaliza, which ends the job.
    for (int i = 0; i < 130; ++i) p.imprime("", "linha", 0, true);
    p.novaPagina();
    p.finaliza();
    EXPECT_GT(plat::FileSize(pasta.Caminho("relatorio.pdf")), 0);
    // The job must not leave its working files behind once finaliza has returned.
    EXPECT_EQ(pasta.ArquivosTmp(), 0);
    EXPECT_TRUE(msgs->shown.empty());
    // Both hooks are static, so they are cleared here; otherwise a later test would print through
    // them.
    TPrintFast::InstalaFabricaPreview(nullptr);
    TPrintFast::InstalaImpressaoWindows(nullptr);
}

// Gives each test a folder, a database, a message recorder and dono. Sistema, OpcaoMenu and
// ConfigLocal of dono form the key under which a closing preview stores its settings in RELATORP.
class PreviewTest : public ::testing::Test {
protected:
    mvtest::PastaImpressao pasta;
    mvtest::TestDatabase db;
    // Must stay declared after db, which creates it: members are destroyed in reverse order, so
    // the connection goes before its database.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    TPrintFast dono;

    void SetUp() override {
        // Qt needs its application object before a widget is built, so this runs ahead of the test
        // bodies.
        mvtest::App();
        // Only the raw pointer is handed over; con keeps the ownership.
        TConexao::get().setConexao(con.get());
        dono.Sistema = "MVC";
        dono.OpcaoMenu = "FRelFili";
        dono.ConfigLocal = "CAIXA1";
        dono.EstiloFonte = fsBold | fsItalic;
        dono.NomeFonte = "Courier New";
        // Cleared before each test as well as after it, so that a preview opens in the text view
        // unless the test asks for the other one.
        TPrintFast::SetVisaoWindows(false);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the singleton is reset
        // while con is still alive.
        TConexao::ResetInstance();
        TPrintFast::SetVisaoWindows(false);
    }
    // Lets a test tell whether closing a preview stored anything.
    int LinhasRelatorp() {
        plat::db::Query q(*con);
        q.SetSQL("select count(*) from RELATORP");
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Delivers the page measures first and then feeds the lines one at a time, as a running print
    // job would. With 60 lines a page, 70 lines make two pages.
    void Prepara(TPFPreview& f, int linhas) {
        TEntregaPreview h;
        h.linhasPorPagina = 60;
        h.larguraPagina = 80;
        f.Entrega(h);
        for (int i = 1; i <= linhas; ++i) f.AdicionaLinha("linha " + std::to_string(i));
    }
};

TEST_F(PreviewTest, ClosingWithTheWindowsViewStoresFontAndZoom) {
    TPFPreview f(dono);
    Prepara(f, 70);
    f.show();
    EXPECT_TRUE(f.RichEdit1->isVisible());
    f.CheckBox1->setChecked(true);
    // setChecked changes the box without emitting clicked, so the handler is called by hand to
    // switch the view.
    f.CheckBox1Click();
    ASSERT_NE(f.RelatorioPagina(), nullptr);
    EXPECT_EQ(f.RelatorioPagina()->PageCount(), 2);
    EXPECT_EQ(FromPan(f), "1/2");
    // A page past the end is brought back to the last one: 5 of 2 becomes "2/2".
    f.IrPagina(5);
    EXPECT_EQ(FromPan(f), "2/2");
    f.Zoom->setValue(150);
    // Closing is what writes the row, so the zoom has to be set before it and the query has to
    // come after it.
    f.close();
    plat::db::Query q(*con);
    q.SetSQL("select NUMERORELATORIO, ZOOM, TAMFONTEWIN, ESTILOFONTE, NOMEFONTE from RELATORP "
             "where SISTEMA = 'MVC' and OPCAOMENU = 'FRelFili' and CONFIGLOCAL = 'CAIXA1'");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("NUMERORELATORIO").AsString(), "0");
    EXPECT_EQ(q.FieldByName("ZOOM").AsInteger(), 150);
    EXPECT_EQ(q.FieldByName("TAMFONTEWIN").AsInteger(), dono.TamFonteWin);
    EXPECT_GT(dono.TamFonteWin, 0);
    // The style flags are stored as text, a bracketed list of the flag names.
    EXPECT_EQ(q.FieldByName("ESTILOFONTE").AsString(), "[fsBold,fsItalic]");
    EXPECT_EQ(q.FieldByName("NOMEFONTE").AsString(), "Courier New");
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(PreviewTest, TextViewStoresNothingAndFindsText) {
    TPFPreview f(dono);
    Prepara(f, 3);
    f.show();
    EXPECT_TRUE(f.FindDialog1Find("LINHA 2"));
    // The search ignores case, while the selection returns the text as it stands in the document.
    EXPECT_EQ(f.RichEdit1->textCursor().selectedText(), "linha 2");
    // The search goes on from the selection on the second line and does not wrap, so "linha 1"
    // above it is not found although the text has it.
    EXPECT_FALSE(f.FindDialog1Find("linha 1"));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Texto não encontrado!");
    f.SalvaArquivoTexto(pasta.Caminho("r.txt"));
    // The saved file ends each line in CRLF, the last one too, though the lines were added without
    // line ends.
    EXPECT_EQ(pasta.Le("r.txt"), "linha 1\r\nlinha 2\r\nlinha 3\r\n");
    f.close();
    // The view was never switched to Windows, so closing leaves the table empty.
    EXPECT_EQ(LinhasRelatorp(), 0);
}

// The status the text printer sets on the preview while it works: the wait text over an empty
// gauge, and the reset that clears both.
TEST_F(PreviewTest, TheWaitStatusShowsItsTextOverAnEmptyGauge) {
    TPFPreview f(dono);
    Prepara(f, 3);
    f.show();
    // Gives the status something to clear, so the zeros below do not merely come from a new
    // window.
    f.PaginaStatus(2, 5);
    // The calls go through the base type, the route of a caller that does not know the window
    // class.
    TPreviewImpressao& preview = f;
    preview.AguardaStatus();
    EXPECT_EQ(plat::qt::FromQString(f.StatusBar1->text()), "Aguarde, processando...");
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    // A value equal to the minimum is what makes the gauge look empty, so both ends are checked.
    EXPECT_EQ(f.ProgressBar1->minimum(), 0);
    preview.ZeraStatus();
    EXPECT_EQ(plat::qt::FromQString(f.StatusBar1->text()), "");
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    f.close();
}

// "Selecionar Impressora" opens the printer set-up in either view; the choice is kept for the
// prints of the preview, and cancelling keeps the one before.
TEST_F(PreviewTest, ThePrinterChosenInTheSetUpTakesThePrintsOfBothViews) {
    pasta.Portas("WINDOWS=" + pasta.Caminho("mapa.pdf") + "\r\n");
    std::vector<std::string> oferecidas;
    // The chooser below captures this by reference, which lets the test change the answer between
    // clicks. An empty optional stands for a cancelled dialog.
    std::optional<std::string> resposta = pasta.Caminho("escolhida.pdf");
    TPFPreview::EscolheImpressora() = [&](const std::string& atual, QWidget*) {
        oferecidas.push_back(atual);
        return resposta;
    };
    {
        TPFPreview f(dono);
        Prepara(f, 70);
        f.show();
        f.CheckBox1->setChecked(true);
        f.CheckBox1Click();
        f.SpeedButton3->click();
        resposta.reset();
        // This click is answered with the empty optional; the printer chosen by the first click
        // has to survive it.
        f.SpeedButton3->click();
        EXPECT_EQ(f.ImpressoraEscolhida(), pasta.Caminho("escolhida.pdf"));
        f.SpeedButton2Click();
        EXPECT_GT(plat::FileSize(pasta.Caminho("escolhida.pdf")), 0);
        // The choice replaces the port map's printer, so the mapped file must not appear at all.
        EXPECT_FALSE(plat::FileExists(pasta.Caminho("mapa.pdf")));
        f.close();
    }
    // The set-up starts from the port map's printer, then from the choice.
    EXPECT_EQ(oferecidas, (std::vector<std::string>{pasta.Caminho("mapa.pdf"), pasta.Caminho("escolhida.pdf")}));

    TPFPreview g(dono);
    // The second half repeats the choice in the graphic view, which is asked for here and by the
    // static flag before show.
    g.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.linhasPorPagina = 4;
    h.totalLinhas = 2;
    h.dados = "a\r\nb\r\n";
    h.tamFonte = 8;
    g.Entrega(h);
    TPrintFast::SetVisaoWindows(true);
    g.show();
    resposta = pasta.Caminho("grafico.pdf");
    g.SpeedButton3Click();
    g.PrintB->click();
    EXPECT_GT(plat::FileSize(pasta.Caminho("grafico.pdf")), 0);
    g.close();
    // Puts back a chooser that opens the real dialog. The one above refers to locals of this test
    // and must not be called after they are gone.
    TPFPreview::EscolheImpressora() = [](const std::string& atual, QWidget* pai) {
        return plat::report::ChoosePrinter(atual, pai);
    };
}

// The graphic view's own functions: a prepared report saved and loaded page for page, the text
// search across pages, the page set-up kept through a font change, full screen, the outline and the
// thumbnails.
TEST_F(PreviewTest, GraphicViewSavesLoadsFindsSetsUpThePageAndShowsOutlineAndThumbnails) {
    TPFPreview f(dono);
    f.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.linhasPorPagina = 3;
    h.totalLinhas = 7;
    h.dados = "ALFA\r\nbeta\r\ngama\r\ndelta\r\nbeta 2\r\nzeta\r\neta\r\n";
    h.tamFonte = 8;
    f.Entrega(h);
    TPrintFast::SetVisaoWindows(true);
    f.show();
    // The search below relies on this split: "beta" is on the first page and "beta 2" on the
    // second, so the page reached tells which hit was found.
    ASSERT_EQ(f.ListaGrafica().PageCount(), 3);

    // Search: not case-sensitive, the next one after the last found, then none.
    EXPECT_TRUE(f.ProcuraGrafico("BETA"));
    // Pagina() counts from 0, unlike the "1/2" indicator of the text print's Windows view.
    EXPECT_EQ(f.visaoGrafica->Pagina(), 0);
    EXPECT_TRUE(f.ProcuraGrafico("BETA"));
    EXPECT_EQ(f.visaoGrafica->Pagina(), 1);
    EXPECT_FALSE(f.ProcuraGrafico("BETA"));
    EXPECT_EQ(msgs->shown.back().text, "Texto não encontrado!");

    // Save and load: the same pages and texts; a file of another kind is refused.
    ASSERT_TRUE(f.SalvaPreparado(pasta.Caminho("rel.mvr")));
    const auto antes = f.ListaGrafica();
    TPFPreview g(dono);
    g.SetUtilizarFastReport(true);
    // The second preview starts on a delivery without data, so the pages it has after loading can
    // only come from the file.
    TEntregaPreview vazio;
    vazio.semDados = true;
    vazio.dados = "''";
    g.Entrega(vazio);
    g.show();
    ASSERT_TRUE(g.CarregaPreparado(pasta.Caminho("rel.mvr")));
    ASSERT_EQ(g.ListaGrafica().PageCount(), 3);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(g.ListaGrafica().Texts(p), antes.Texts(p));
    // The title becomes the file's name without folder or extension: rel.mvr gives "rel".
    EXPECT_EQ(plat::qt::FromQString(g.windowTitle()), "rel");
    // Loading lifts the no-data state: this preview was delivered with semDados, yet it can now
    // export.
    EXPECT_TRUE(g.Exporta("PDF", pasta.Caminho("carregado.pdf")));
    // Well-formed JSON under the right extension, so the refusal has to come from the content.
    plat::WriteFileBytes(pasta.Caminho("outro.mvr"), "{\"x\": 1}");
    EXPECT_FALSE(g.CarregaPreparado(pasta.Caminho("outro.mvr")));
    // rfind from position 0 returning 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(msgs->shown.back().text.rfind("O arquivo não é um relatório preparado", 0), 0u);
    // A refused load leaves the pages loaded before it in place.
    EXPECT_EQ(g.ListaGrafica().PageCount(), 3);
    g.close();

    // Page set-up: landscape with 25 mm margins, kept when a font change lays the pages out again.
    TPFPreview::ConfiguraPagina() = [](TPFPreview::TConfigPagina& c, QWidget*) {
        EXPECT_FALSE(c.paisagem);
        c.paisagem = true;
        c.margemSuperior = 25;
        c.margemEsquerda = 25;
        // The hook edits the settings in place and returns true to have them applied.
        return true;
    };
    f.PageSettingsBClick();
    // Run once after the set-up and once after the font change. Landscape shows as a width above
    // the height, and the left margin as the x of the first item. A failing ASSERT leaves only
    // this lambda, not the test.
    auto confere = [&] {
        ASSERT_GT(f.ListaGrafica().PageCount(), 0);
        EXPECT_GT(f.ListaGrafica().pages[0].width, f.ListaGrafica().pages[0].height);
        const auto itens = f.ListaGrafica().OnPage(0);
        ASSERT_FALSE(itens.empty());
        EXPECT_DOUBLE_EQ(itens[0]->x, 25);
    };
    confere();
    // Moves from the delivered size of 8 to 10, which forces a new layout; the landscape sheet and
    // the margins must come through it.
    f.speTamFonte->setValue(10);
    EXPECT_EQ(f.TamanhoGrafico(), 10);
    confere();
    TPFPreview::ConfiguraPagina() = nullptr;

    // Full screen hides the toolbar; a second click brings it back.
    f.FullScreenBtn->click();
    EXPECT_TRUE(f.TelaCheia());
    EXPECT_FALSE(f.ToolBar->isVisible());
    f.FullScreenBtn->click();
    EXPECT_FALSE(f.TelaCheia());
    EXPECT_TRUE(f.ToolBar->isVisible());

    // Outline: the report and its pages; thumbnails: one a page; a click goes to the page.
    f.OutlineB->click();
    EXPECT_TRUE(f.Outline->isVisible());
    ASSERT_EQ(f.Outline->topLevelItemCount(), 1);
    EXPECT_EQ(f.Outline->topLevelItem(0)->childCount(), 3);
    f.CollapseAll->trigger();
    EXPECT_FALSE(f.Outline->topLevelItem(0)->isExpanded());
    f.ExpandAll->trigger();
    EXPECT_TRUE(f.Outline->topLevelItem(0)->isExpanded());
    f.ThumbB->click();
    EXPECT_TRUE(f.Thumbs->isVisible());
    ASSERT_EQ(f.Thumbs->count(), 3);
    // Selecting the row stands for the click. Rows count from 0 like Pagina(), so row 2 is the
    // third page.
    f.Thumbs->setCurrentRow(2);
    EXPECT_EQ(f.visaoGrafica->Pagina(), 2);

    // E-mail: the pages go as a PDF to the program's e-mail form, and the file goes afterwards.
    std::string anexo;
    long long tamanho = 0;
    TPFPreview::EnviaEmail() = [&](const std::string& a, const std::string&) {
        anexo = a;
        // The size is read inside the hook because the PDF exists only while the hook runs;
        // afterwards just its name is left to check.
        tamanho = plat::FileSize(a);
    };
    EXPECT_TRUE(f.EmailBClick());
    EXPECT_GT(tamanho, 0);
    EXPECT_FALSE(plat::FileExists(anexo));
    TPFPreview::EnviaEmail() = nullptr;
    // Without a hook there is nothing to hand the PDF to, and the call reports false.
    EXPECT_FALSE(f.EmailBClick());
    f.close();
}

// The page set-up's sheet: any paper size and orientation, and a bottom margin that ends the
// lines above it, for every page, kept when a font change lays the pages out again; the printed
// PDF takes the sheet.
TEST_F(PreviewTest, GraphicPageSetUpTakesOtherPaperSizesAndTheBottomMargin) {
    // Each case pairs the settings given to the dialog with the sheet expected from them. Paper is
    // given upright and turned by paisagem: A5 goes in as 148 x 210 and must come out as 210 x
    // 148.
    struct Caso {
        const char* nome;
        double largura, altura;  // upright, mm
        bool paisagem;
        double margemInferior;
        double larguraPagina, alturaPagina;  // as laid out
    };
    // The last case leaves 297 - 250 = 47 mm above the bottom margin, which is too little for the
    // 20 lines.
    const Caso casos[] = {
        {"Carta", 215.9, 279.4, false, 0, 215.9, 279.4},
        {"A5 deitada", 148, 210, true, 0, 210, 148},
        {"Ofício", 215.9, 355.6, false, 0, 215.9, 355.6},
        {"A4 com rodapé", 210, 297, false, 250, 210, 297},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new preview for each case, so the dialog has to open on upright A4 again whatever the
        // case before it chose.
        TPFPreview f(dono);
        f.SetUtilizarFastReport(true);
        TEntregaPreview h;
        h.linhasPorPagina = 30;
        h.totalLinhas = 20;
        for (int i = 0; i < 20; ++i) h.dados += "linha " + std::to_string(i) + "\r\n";
        h.tamFonte = 10;
        f.Entrega(h);
        TPrintFast::SetVisaoWindows(true);
        f.show();
        // One page before the set-up is the baseline: more pages later can only be due to the
        // margin.
        ASSERT_EQ(f.ListaGrafica().PageCount(), 1);
        TPFPreview::ConfiguraPagina() = [&](TPFPreview::TConfigPagina& cfg, QWidget*) {
            // The dialog opens on the sheet in use.
            EXPECT_DOUBLE_EQ(cfg.larguraPapel, 210);
            EXPECT_DOUBLE_EQ(cfg.alturaPapel, 297);
            cfg.larguraPapel = c.largura;
            cfg.alturaPapel = c.altura;
            cfg.paisagem = c.paisagem;
            cfg.margemInferior = c.margemInferior;
            return true;
        };
        f.PageSettingsBClick();
        // 10 is the size delivered and 12 a real change, so the sheet is checked both as set up
        // and after a new layout.
        for (int tamanho : {10, 12}) {
            f.speTamFonte->setValue(tamanho);
            const auto& lista = f.ListaGrafica();
            ASSERT_GT(lista.PageCount(), 0);
            for (const auto& folha : lista.pages) {
                EXPECT_NEAR(folha.width, c.larguraPagina, 0.01);
                EXPECT_NEAR(folha.height, c.alturaPagina, 0.01);
            }
            // The lines end above the bottom margin: with 250 mm of it the 20 lines need more sheets.
            if (c.margemInferior > 0) {
                EXPECT_GT(lista.PageCount(), 1);
                // Checks the lower edge of each item, not its top: with 250 mm of margin on A4 no
                // item may end below 47 mm, give or take 0.01 for rounding.
                for (const auto& it : lista.items) EXPECT_LE(it.y + it.h, c.alturaPagina - c.margemInferior + 0.01);
            } else {
                // The other sheets hold all 20 lines at both sizes, even A5 on its side with 148
                // mm of height.
                EXPECT_EQ(lista.PageCount(), 1);
            }
        }
        ASSERT_TRUE(f.Exporta("PDF", pasta.Caminho("folha.pdf")));
        const std::string pdf = plat::ReadFileBytes(pasta.Caminho("folha.pdf"));
        // The sheet in points in the PDF's media box (72 to the inch).
        const int larguraPt = static_cast<int>(c.larguraPagina / 25.4 * 72 + 0.5);
        // Only the start of the box up to the width is matched. 210 mm gives 595 points and 215.9
        // mm gives 612.
        EXPECT_NE(pdf.find("/MediaBox [0 0 " + std::to_string(larguraPt)), std::string::npos) << larguraPt;
        f.close();
    }
    // The hook refers to the loop's case and to locals of this test, so it is cleared before they
    // go.
    TPFPreview::ConfiguraPagina() = nullptr;
}

// Template editing is not offered: the designer buttons are there, disabled and hidden.
TEST_F(PreviewTest, GraphicViewDesignButtonsStayDisabledAndHidden) {
    TPFPreview f(dono);
    f.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.linhasPorPagina = 3;
    h.totalLinhas = 1;
    h.dados = "a\r\n";
    f.Entrega(h);
    TPrintFast::SetVisaoWindows(true);
    f.show();
    // A child of a hidden parent also counts as not visible in Qt. With the toolbar and PrintB on
    // view, the checks below speak for the two buttons themselves.
    ASSERT_TRUE(f.ToolBar->isVisible());
    EXPECT_TRUE(f.PrintB->isVisible());
    for (QToolButton* b : {f.DesignerB, f.btAlterarRelatorio}) {
        EXPECT_FALSE(b->isEnabled()) << plat::qt::FromQString(b->objectName());
        EXPECT_FALSE(b->isVisible()) << plat::qt::FromQString(b->objectName());
    }
    ASSERT_EQ(f.HiddenMenu->actions().size(), 1);
    EXPECT_EQ(plat::qt::FromQString(f.HiddenMenu->actions()[0]->text()), "Show template");
    f.close();
}

// The graphic view's pop-up menu: expand and collapse, then the buttons on view with their hints,
// enabled as the buttons are, doing what the buttons do.
TEST_F(PreviewTest, GraphicViewPopUpMenuRepeatsTheButtonsOnView) {
    TPFPreview f(dono);
    f.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.linhasPorPagina = 3;
    h.totalLinhas = 1;
    h.dados = "a\r\n";
    f.Entrega(h);
    TPrintFast::SetVisaoWindows(true);
    f.show();
    // Fills the menu from the buttons as they stand at this moment, so it has to run again after a
    // button changes.
    f.PreparaRightMenu();
    // Finds a button's menu entry by its hint, which serves as the entry's text; nullptr means
    // that the button has no entry.
    auto copia = [&](QToolButton* b) -> QAction* {
        for (QAction* a : f.RightMenu->actions())
            if (a->text() == b->toolTip()) return a;
        return nullptr;
    };
    const auto acoes = f.RightMenu->actions();
    ASSERT_GE(acoes.size(), 3);
    EXPECT_EQ(acoes[0], f.CollapseAll);
    EXPECT_EQ(acoes[1], f.ExpandAll);
    ASSERT_NE(copia(f.PrintB), nullptr);
    EXPECT_TRUE(copia(f.PrintB)->isEnabled());
    ASSERT_NE(copia(f.ExportB), nullptr);
    // The entry opens the very menu of the button, not a copy, so the pointers are compared.
    EXPECT_EQ(copia(f.ExportB)->menu(), f.ExportB->menu());
    // DesignerB is hidden, so it gets no entry at all, not even a disabled one.
    EXPECT_EQ(copia(f.DesignerB), nullptr);
    // A second preparation does not pile the copies up.
    const auto antes = f.RightMenu->actions().size();
    // A disabled button is still on view, so the count stays the same and only the state of its
    // entry changes.
    f.PrintB->setEnabled(false);
    f.PreparaRightMenu();
    EXPECT_EQ(f.RightMenu->actions().size(), antes);
    EXPECT_FALSE(copia(f.PrintB)->isEnabled());
    copia(f.FullScreenBtn)->trigger();
    EXPECT_TRUE(f.TelaCheia());
    f.FullScreenBtn->click();
    f.close();
}

// The graphic view opens fitted to the page's width in the window on view, the zoom shown; at any
// zoom the texts shrink with their lines, each line apart from the next.
TEST_F(PreviewTest, TheGraphicViewOpensAtThePagesWidthAndKeepsItsLinesApartAtEveryZoom) {
    TPFPreview f(dono);
    f.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.linhasPorPagina = 6;
    h.totalLinhas = 6;
    h.dados = "LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\nLINHA QUATRO\r\nLINHA CINCO\r\nLINHA SEIS\r\n";
    h.tamFonte = 10;
    f.Entrega(h);
    TPrintFast::SetVisaoWindows(true);
    f.show();
    // Lets the pending layout events run, so the viewport has its final width before the zoom is
    // compared with it.
    QApplication::processEvents();
    const double largura = f.visaoGrafica->ZoomLargura(f.areaGrafico->viewport()->width());
    EXPECT_NEAR(f.visaoGrafica->Zoom(), largura, 0.02);
    EXPECT_GT(f.visaoGrafica->Zoom(), 0.5);
    // The zoom shows as a whole percentage, rounded: 0.874 reads "87%".
    EXPECT_EQ(plat::qt::FromQString(f.ZoomCB->currentText()),
              std::to_string(static_cast<int>(f.visaoGrafica->Zoom() * 100 + 0.5)) + "%");
    // With too few lines on the page, counting the bands below would prove little.
    ASSERT_GE(f.ListaGrafica().Texts(0).size(), 5u);
    for (double zoom : {0.25, 0.5, 1.0}) {
        SCOPED_TRACE(zoom);
        f.visaoGrafica->SetZoom(zoom);
        const QImage pagina = f.visaoGrafica->grab().toImage();
        // Bands of rows with ink, top to bottom: one per line when no line runs into the next.
        int faixas = 0;
        bool naFaixa = false;
        for (int y = 0; y < pagina.height(); ++y) {
            bool tinta = false;
            // A row has ink when one of its pixels is darker than mid grey, and the scan stops at
            // the first. The 12 pixels left out at each side keep what is drawn at the edge from
            // counting.
            for (int x = 12; x < pagina.width() - 12 && !tinta; ++x) tinta = qGray(pagina.pixel(x, y)) < 128;
            // A band begins where an inked row follows a clear one: clear, ink, ink, clear, ink
            // makes two.
            if (tinta && !naFaixa) ++faixas;
            naFaixa = tinta;
        }
        // Lines that touch merge into one band, which leaves fewer bands than texts.
        EXPECT_EQ(faixas, static_cast<int>(f.ListaGrafica().Texts(0).size()));
    }
}

TEST_F(PreviewTest, GraphicModeKeepsTheTemplatePagesAndRefusesExportsWithoutData) {
    {
        TPFPreview f(dono);
        f.SetUtilizarFastReport(true);
        TEntregaPreview h;
        h.linhasPorPagina = 4;
        h.totalLinhas = 6;
        h.dados = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n";
        h.tamFonte = 8;
        f.Entrega(h);
        TPrintFast::SetVisaoWindows(true);
        f.show();
        ASSERT_EQ(f.ListaGrafica().PageCount(), 2);
        // Six lines with a linhasPorPagina of 4 come out as three and three, not as four and two.
        EXPECT_EQ(f.ListaGrafica().Texts(0), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(f.ListaGrafica().Texts(1), (std::vector<std::string>{"d", "e", "f"}));
        EXPECT_TRUE(f.ToolBar->isVisible());
        EXPECT_TRUE(f.Exporta("PDF", pasta.Caminho("g.pdf")));
        EXPECT_TRUE(f.Exporta("RTF", pasta.Caminho("g.rtf")));
        EXPECT_GT(plat::FileSize(pasta.Caminho("g.pdf")), 0);
        EXPECT_EQ(pasta.Le("g.rtf").substr(0, 5), "{\\rtf");
        // The page break must stand between "c" and "d", the last line of one page and the first
        // of the next.
        EXPECT_NE(pasta.Le("g.rtf").find("c\\par\r\n\\page\r\nd\\par"), std::string::npos);
        // A typed zoom may have a blank before the sign; it is applied as 1.5 and written back as
        // "150%".
        f.ZoomCB->setEditText("150 %");
        f.ZoomCBClick();
        EXPECT_DOUBLE_EQ(f.visaoGrafica->Zoom(), 1.5);
        EXPECT_EQ(plat::qt::FromQString(f.ZoomCB->currentText()), "150%");
        f.close();
        // The graphic view stores zoom 1 and the size.
        plat::db::Query q(*con);
        q.SetSQL("select ZOOM, TAMFONTEWIN from RELATORP");
        q.Open();
        ASSERT_FALSE(q.IsEmpty());
        // The 1.5 chosen just above does not reach the row.
        EXPECT_EQ(q.FieldByName("ZOOM").AsInteger(), 1);
        EXPECT_EQ(q.FieldByName("TAMFONTEWIN").AsInteger(), 8);
    }
    // The Windows view switched on in the block above is still on, so this preview opens in it as
    // well.
    TPFPreview vazio(dono);
    vazio.SetUtilizarFastReport(true);
    TEntregaPreview h;
    h.semDados = true;
    h.dados = "''";
    vazio.Entrega(h);
    vazio.show();
    // This delivery sets no tamFonte, and the size then reads 5.
    EXPECT_EQ(vazio.TamanhoGrafico(), 5);
    for (const char* tipo : {"PDF", "RTF", "BMP", "JPEG", "TXT"}) EXPECT_FALSE(vazio.Exporta(tipo, pasta.Caminho("x")));
    // A refused export must not even create the file.
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("x")));
    vazio.close();
}

TEST(TTelaImp, InvalidPagesAreRefusedAndChoicesHandedOver) {
    mvtest::App();
    plat::ScopedRecordingMessages msgs;
    TTelaImp t;
    t.rbPaginas->setChecked(true);
    t.edPaginas->setText("12-10");
    // The range runs backwards, from 12 down to 10, so it is refused with a message.
    EXPECT_FALSE(t.edPaginasExit());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Intervalo de páginas inválido!");
    t.edPaginas->setText("1;3");
    t.cbSalvarArquivo->setChecked(true);
    t.edArquivoSalvar->setText("/tmp/relatorio.txt");
    // Copies the dialog's choices into the object behind EscolhaTelaImp(), where the checks below
    // read them.
    t.Escolhe("V");
    EXPECT_EQ(EscolhaTelaImp().acao, "V");
    EXPECT_FALSE(EscolhaTelaImp().todasPaginas);
    EXPECT_EQ(EscolhaTelaImp().paginas, "1;3");
    EXPECT_TRUE(EscolhaTelaImp().salvarArquivo);
    // That object outlives the dialog, so it is set back to its defaults for the next test.
    EscolhaTelaImp() = TEscolhaTelaImp{};
}

} // namespace

namespace {

TEST(Exportacao, ImagesOnePerPageAt300Dpi) {
    mvtest::App();
    mvtest::PastaImpressao pasta;
    TLayoutTexto layout;
    layout.tamanho = 8;
    // Each inner list is one page, so two pages of one line each are laid out.
    const auto lista = MontaPaginas({{"um"}, {"dois"}}, layout, plat::report::QtTextMetrics());
    // The first page takes the name as given; the second gets "_2" before the extension.
    ExportaImagem(lista, pasta.Caminho("r.jpg"), "JPG");
    QImage primeira(plat::qt::ToQString(pasta.Caminho("r.jpg")));
    EXPECT_EQ(primeira.width(), 2480);  // 210 mm at 300 dpi
    EXPECT_TRUE(plat::FileExists(pasta.Caminho("r_2.jpg")));
}

} // namespace
