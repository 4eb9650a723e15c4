/*
 * Runs TPrintFast from setup to output and compares the exact text and bytes that reach each
 * destination: a port file, a saved page file, the preview, the Windows print job or memory. A
 * report is configured through its fields, started with inicializa, fed by imprime and novaPagina,
 * and closed by finaliza; a saved page file is instead replayed by imprimeSelecao. Printer ports
 * are files in a scratch folder, and hooks shared by all reports are replaced by doubles and put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/printfast.h"

namespace {

using mvtest::Hex;

TEST(TPrintFastPaginas, SelectionTexts) {
    struct Caso {
        const char* texto;
        // The result lists each page followed by ';', with ranges expanded. A reversed range, an
        // empty item between two numbers or a letter empties the whole list, but an unfinished
        // range at the end keeps what came before it: "3;5-" gives "3;".
        const char* paginas;
    } casos[] = {
        {"1;3;5-12", "1;3;5;6;7;8;9;10;11;12;"}, {"1;3;5", "1;3;5;"}, {"12-10", ""}, {"1;;2", ""},
        {"a1", ""}, {"-", ""}, {"  7 ", "7;"}, {"2-4;9", "2;3;4;9;"}, {"1-2-3", ""}, {"3;5-", "3;"},
        {"", ""}, {";4", "4;"},
    };
    TPrintFast p;
    for (const auto& c : casos) {
        p.setPaginas(c.texto);
        EXPECT_EQ(p.Paginas, c.paginas) << c.texto;
    }
    // The trailing ';' of the expanded form is accepted as input too. TodasPaginas overrides the
    // list without clearing it, which is why page 3 is refused first and then accepted.
    p.setPaginas("2;4;");
    p.TodasPaginas = false;
    EXPECT_TRUE(p.paginaSelecionada(2));
    EXPECT_FALSE(p.paginaSelecionada(3));
    EXPECT_TRUE(p.paginaSelecionada(4));
    p.TodasPaginas = true;
    EXPECT_TRUE(p.paginaSelecionada(3));
}

TEST(TPrintFastTexto, TranslationAndNumbers) {
    TPrintFast p;
    // Each accented letter becomes one byte of the printer's character set: Ç goes out as 80 and Ã
    // as C7. The è is sent as E8.
    EXPECT_EQ(Hex(p.converteAcentos("AÇÃO")), "41 80 C7 4F");
    EXPECT_EQ(Hex(p.converteAcentos("Nº 5")), "4E A7 20 35");
    EXPECT_EQ(Hex(p.converteAcentos("25°C")), "32 35 F8 43");
    EXPECT_EQ(Hex(p.converteAcentos("è")), "E8");
    // The result is padded on the left to the width of the mask: "1.234,50" has 8 characters and
    // the mask 10, so two blanks lead. A number wider than its mask is not cut, as 12345,50 under
    // "#0.00" shows.
    EXPECT_EQ(p.formataNumero("###,##0.00", 1234.5), "  1.234,50");
    EXPECT_EQ(p.formataNumero("#0.00", 12345.5), "12345,50");
    EXPECT_EQ(p.ReplicaCaractere('-', 3), "---");
    EXPECT_EQ(p.ReplicaCaractere('-', -1), "");
    EXPECT_EQ(ReplicaCaractere('=', 2), "==");
    EXPECT_EQ(ReplicaCaractere('=', 0), "");
}

// LPT1 is mapped to a file in the scratch folder, message boxes are recorded instead of shown, and
// the clock stands still, because page headers and the names of print files are made from the date
// and time.
class TPrintFastRelatorio : public ::testing::Test {
protected:
    mvtest::PastaImpressao pasta;
    plat::ScopedRecordingMessages msgs;
    plat::ScopedClock relogio{plat::EncodeDateTime(2026, 9, 3, 14, 15, 27, 0)};
    void SetUp() override { pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\nPADRAO=LPT1\r\n"); }
};

TEST_F(TPrintFastRelatorio, HeaderBodyLinesAndColumnsAtAFilePort) {
    TPrintFast p;
    p.PrinterPort = "LPT1";
    p.QtLines = 10;
    p.PageWidth = 80;
    p.HeaderData.Title1 = "LISTA";
    p.ArquivoPaginas = pasta.Caminho("copia.txt");
    ASSERT_TRUE(p.inicializa());
    // Three of the ten lines go to the header, so the eighth line does not fit and imprime starts
    // page 2 by itself.
    for (int i = 0; i < 8; ++i) p.imprime("", "linha " + std::to_string(i), 0, true);
    // With false the line stays open for more text. ABC goes to column 5; DE asks for column 3,
    // which is already passed, so it is appended directly and the line ends as five blanks and
    // "ABCDE".
    p.imprime("", "ABC", 5, false);
    p.imprime("", "DE", 3, true);
    p.novaPagina();
    p.finaliza();
    EXPECT_TRUE(msgs->shown.empty());

    TFilePage fp;
    fp.setNomeArquivo(pasta.Caminho("copia.txt"));
    ASSERT_TRUE(fp.abre());
    std::string t1, t2;
    ASSERT_TRUE(fp.lePagina(1, t1));
    ASSERT_TRUE(fp.lePagina(2, t2));
    const std::string l1 = t1.substr(0, t1.find("\r\n"));
    // Date and time take 19 columns and 19 blanks lead to the title at column 38 (40 - 2). The
    // title ends at 43, and 25 more blanks reach column 68.
    EXPECT_EQ(l1, "03/09/2026 14:15:27" + std::string(19, ' ') + "LISTA" + std::string(25, ' ') + "Página: 0001");
    EXPECT_EQ(l1.find("LISTA"), 38u);    // W / 2 - 5 / 2
    EXPECT_EQ(l1.find("Página:"), 68u);  // W - 12
    EXPECT_EQ(l1.find("0001"), 76u);     // W - 4
    // Lines 1-3 header, 4-10 body: seven body lines on page 1.
    EXPECT_NE(t1.find("\r\n" + std::string(80, '-') + "\r\nlinha 0\r\n"), std::string::npos);
    EXPECT_NE(t1.find("linha 6\r\n"), std::string::npos);
    EXPECT_EQ(t1.find("linha 7"), std::string::npos);
    EXPECT_NE(t2.find("Página: 0002"), std::string::npos);
    EXPECT_NE(t2.find("linha 7\r\n     ABCDE\r\n"), std::string::npos);

    // The port got the translated text and one form feed per page.
    const std::string porta = pasta.Le("lpt1.prn");
    EXPECT_NE(porta.find("P\xA0gina: 0001"), std::string::npos);
    EXPECT_EQ(std::count(porta.begin(), porta.end(), '\x0C'), 2);
}

TEST_F(TPrintFastRelatorio, TranslatedBytesAndPageEndOfTheReceiptPrinter) {
    TPrintFast p;
    p.PrinterPort = "LPT1";
    p.PrinterName = pfBematech;
    // Without the header, the port receives just the bytes of the three texts and the page end.
    p.SetPageHeader(false);
    p.ArquivoPaginas = "";
    ASSERT_TRUE(p.inicializa());
    // Columns count printed characters. The first text fills columns 0 to 3 and the second 5 to 8,
    // so a single blank (20) comes before each of the next two texts. This printer ends the page
    // with 1B 69 instead of a form feed.
    p.imprime("", "AÇÃO", 0, false);
    p.imprime("", "Nº 5", 5, false);
    p.imprime("", "è", 10, true);
    p.novaPagina();
    p.finaliza();
    EXPECT_EQ(Hex(pasta.Le("lpt1.prn")), "41 80 C7 4F 20 4E A7 20 35 20 E8 0D 0A 1B 69");
}

TEST_F(TPrintFastRelatorio, AFolderThatCannotBeMadeIsNamedAsUsed) {
    // A file where the print folder should go.
    plat::WriteFileBytes(pasta.Caminho("MirWinCs"), "x");
    TPrintFast p;
    p.PrinterPort = "LPT1";
    p.ArquivoPaginas = "";
    // The result is not checked here; what matters is that the box names the folder with the exact
    // spelling used on disk, since upper and lower case differ in Linux paths.
    p.inicializa();
    ASSERT_FALSE(msgs->shown.empty());
    const std::string& texto = msgs->shown.front().text;
    EXPECT_NE(texto.find("\"" + pasta.Caminho("MirWinCs/Tmp/") + "\""), std::string::npos) << texto;
    EXPECT_EQ(texto.find("/MirwinCs/Tmp/"), std::string::npos) << texto;
}

// A port without a printer in Mirvano.ini is told as such, with where to set one (not as a busy
// printer), and nothing is run from its name.
TEST_F(TPrintFastRelatorio, UnmappedPortIsNotReady) {
    TPrintFast p;
    p.PrinterPort = "LPT1 & touch x";
    EXPECT_FALSE(p.inicializa());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, TPrintFast::MensagemSemImpressora("LPT1 & touch x"));
    // rfind with position 0 tests that the text starts with this sentence; the path after it
    // depends on the scratch folder.
    EXPECT_EQ(msgs->shown[0].text.rfind("Nenhuma impressora configurada para a porta LPT1 & touch x.\rConfigure-a em ", 0), 0u);
    EXPECT_TRUE(p.SemImpressoraConfigurada());
    // The scratch folder is the working directory, so a shell run on the port name would have left
    // the file x here.
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("x")));
}

TEST_F(TPrintFastRelatorio, ThermalPrinterCopiesThePrintFileToThePort) {
    TPrintFast p;
    p.PrinterPort = "LPT1";
    p.PrinterTermic = true;
    p.SetPageHeader(false);
    p.ArquivoPaginas = "";
    ASSERT_TRUE(p.inicializa());
    const std::string arquivo = TPrintFast::ArquivoImpressao();
    // The name comes from the fixed clock: day 03, month 09, hour 14, minute 15, with the seconds
    // 27 as extension.
    EXPECT_EQ(arquivo, pasta.Dir() + "/MirWinCs/Tmp/03091415.27");
    p.imprime("", "CUPOM Nº 1", 0, true);
    p.novaPagina();
    // The batch is checked while the message box is up.
    std::string bat;
    // Records each box and reads the batch file at that moment, because finaliza has removed both
    // the batch and the print file by the time it returns. Answering OK at once lets finaliza go
    // on.
    struct Espia : plat::MessageService {
        std::string arquivo;
        std::string* bat;
        std::vector<plat::MessageRequest> vistos;
        plat::MsgButton Show(const plat::MessageRequest& r) override {
            vistos.push_back(r);
            *bat = plat::FileExists(arquivo + ".bat") ? plat::ReadFileBytes(arquivo + ".bat") : "";
            return plat::MsgButton::OK;
        }
    };
    auto espia = std::make_unique<Espia>();
    espia->arquivo = arquivo;
    espia->bat = &bat;
    // Install takes ownership of the spy, so a plain pointer is kept to read its records.
    Espia* e = espia.get();
    auto anterior = plat::MessageService::Install(std::move(espia));
    p.finaliza();
    // Copied before the former service is put back, since the spy must not be read once it has
    // been replaced.
    std::vector<plat::MessageRequest> vistos = e->vistos;
    plat::MessageService::Install(std::move(anterior));
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].text, "Printed Termic");
    EXPECT_EQ(vistos[0].title, "Information");
    EXPECT_EQ(vistos[0].kind, plat::MsgKind::Information);
    // The batch names the port itself, while the bytes arrive in the file that [PORTAS] maps to
    // LPT1.
    EXPECT_EQ(bat, "Type " + arquivo + " > LPT1\r\n");
    EXPECT_EQ(pasta.Le("lpt1.prn"), "CUPOM N\xA7 1\r\n\x0C");
    EXPECT_FALSE(plat::FileExists(arquivo));
    EXPECT_FALSE(plat::FileExists(arquivo + ".bat"));

    // A port name that is not in the map starts nothing and says there is no printer on it.
    TPrintFast q;
    q.PrinterPort = "LPT1 & touch x";
    q.PrinterTermic = true;
    q.ArquivoPaginas = "";
    // A thermal report starts even on an unmapped port, unlike the direct one in
    // UnmappedPortIsNotReady, because its text goes to a print file first. The missing printer has
    // been told by the time finaliza returns.
    ASSERT_TRUE(q.inicializa());
    q.imprime("", "x", 0, true);
    q.finaliza();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, TPrintFast::MensagemSemImpressora("LPT1 & touch x"));
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("x")));
    EXPECT_EQ(pasta.ArquivosTmp(), 0);
}

TEST_F(TPrintFastRelatorio, TwoReportsInOneSecondGetTheirOwnFiles) {
    TPrintFast a, b;
    for (TPrintFast* p : {&a, &b}) {
        p->SetPreview(true);
        p->ArquivoPaginas = "";
    }
    ASSERT_TRUE(a.inicializa());
    // ArquivoImpressao is static and follows the report started last, so each name is read right
    // after its own inicializa.
    const std::string primeiro = TPrintFast::ArquivoImpressao();
    a.imprime("", "a", 0, true);
    ASSERT_TRUE(b.inicializa());
    const std::string segundo = TPrintFast::ArquivoImpressao();
    EXPECT_NE(primeiro, segundo);
    // The name for this second is taken, so "-1" is added before the extension; the page file
    // shares that stem with .txt.
    EXPECT_EQ(segundo, pasta.Dir() + "/MirWinCs/Tmp/03091415-1.27");
    EXPECT_EQ(TPrintFast::PaginaAtual()->NomeArquivo(), pasta.Dir() + "/MirWinCs/Tmp/03091415-1.txt");
    b.finaliza();
}

TEST_F(TPrintFastRelatorio, SavedPageFilePrintsOnlyTheChosenPages) {
    {
        TPrintFast p;
        p.PrinterPort = "LPT1";
        p.SetPageHeader(false);
        p.ArquivoPaginas = pasta.Caminho("salvo.txt");
        p.TodasPaginas = false;
        // All four pages are sent through imprime, but just pages 2 and 4 enter the saved file,
        // under their original numbers.
        p.setPaginas("2;4");
        ASSERT_TRUE(p.inicializa());
        for (int pag = 1; pag <= 4; ++pag) {
            for (int l = 1; l <= 2; ++l) p.imprime("", "p" + std::to_string(pag) + " ç" + std::to_string(l), 0, true);
            p.novaPagina();
        }
        p.finaliza();
    }
    EXPECT_EQ(pasta.Le("salvo.txt"), "[Pag2 INICIO]\r\n[Pag2,Lin1]=p2 ç1\r\n[Pag2,Lin2]=p2 ç2\r\n[Pag3 FIM]\r\n"
                                     "[Pag4 INICIO]\r\n[Pag4,Lin1]=p4 ç1\r\n[Pag4,Lin2]=p4 ç2\r\n[Pag4 FIM]\r\n");
    TPrintFast q;
    q.PrinterPort = "LPT1";
    q.SetPageHeader(false);
    q.setArquivoPaginas(pasta.Caminho("salvo.txt"));
    // From here the report takes its lines from the saved file: imprimeSelecao sends the selected
    // pages and ends the run by itself, clearing ImprimeArquivo. No imprime or finaliza is needed.
    q.setImprimeArquivo(true);
    q.TodasPaginas = false;
    q.setPaginas("4");
    ASSERT_TRUE(q.inicializa());
    q.imprimeSelecao();
    EXPECT_FALSE(q.ImprimeArquivo);
    // The literal is split after \x87 because a hex escape would otherwise take the following
    // digit as part of it. The port file holds page 4 alone.
    EXPECT_EQ(pasta.Le("lpt1.prn"), "p4 \x87" "1\r\np4 \x87" "2\r\n\x0C");
    EXPECT_TRUE(plat::FileExists(pasta.Caminho("salvo.txt")));
}

TEST_F(TPrintFastRelatorio, PreviewGetsUntranslatedLinesAndGraphicVariables) {
    TPrintFast p;
    p.SetPreview(true);
    p.UtilizarFastReport = true;
    p.QtLines = 5;
    p.SetPageHeader(false);
    p.ArquivoPaginas = "";
    ASSERT_TRUE(p.inicializa());
    // The report owns the preview, so this pointer must not be used after finaliza.
    TPreviewImpressao* pv = p.Preview();
    ASSERT_NE(pv, nullptr);
    p.imprime("", "Ação", 0, true);
    // A line of blanks is stored as a single blank. novaPagina then fills the preview page up to
    // QtLines, 2 written lines plus 3 blank ones, while Conteudo keeps just the two written lines.
    p.imprime("", "  ", 0, true);
    p.novaPagina();
    EXPECT_EQ(pv->Texto(), "Ação\r\n \r\n \r\n \r\n \r\n");
    ASSERT_EQ(p.Conteudo.size(), 2u);
    EXPECT_EQ(p.Conteudo[1], " ");
    const std::string arquivo = TPrintFast::ArquivoImpressao();
    // The preview is freed by finaliza: check what it got through a factory double.
    p.finaliza();
    EXPECT_FALSE(plat::FileExists(arquivo));

    TEntregaPreview entregue;
    auto anterior = TPrintFast::InstalaFabricaPreview([&entregue](TPrintFast&) {
        // Overriding ExecutaModal opens no window and copies what the preview was given into a
        // variable that outlives it.
        struct Guarda : TPreviewImpressao {
            TEntregaPreview* destino;
            void ExecutaModal() override { *destino = Entregue(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &entregue;
        return g;
    });
    TPrintFast vazio;
    vazio.SetPreview(true);
    vazio.UtilizarFastReport = true;
    vazio.ArquivoPaginas = "";
    ASSERT_TRUE(vazio.inicializa());
    vazio.finaliza();
    // The factory is shared by all reports and its lambda refers to a local variable, so the
    // former one must be back before this test ends.
    TPrintFast::InstalaFabricaPreview(anterior);
    // A report without lines hands over a pair of single quotes as its data, not an empty text,
    // and sets semDados.
    EXPECT_EQ(entregue.dados, "''");
    EXPECT_TRUE(entregue.semDados);
    EXPECT_EQ(entregue.totalLinhas, 0);
}

TEST_F(TPrintFastRelatorio, WindowsPrintingHandsThePreviewTextToThePageReport) {
    TTrabalhoWindows trabalho;
    // The hook receives the finished job instead of a printer, so the test can inspect it.
    auto anterior = TPrintFast::InstalaImpressaoWindows([&trabalho](const TTrabalhoWindows& t) { trabalho = t; });
    TPrintFast p;
    p.Windows.PrintForWindows = true;
    p.QtLines = 60;
    p.SetPageHeader(false);
    p.ArquivoPaginas = "";
    p.TamFonteWin = 9;
    ASSERT_TRUE(p.inicializa());
    p.imprime("\x1B\x45", "negrito", 0, true);
    p.novaPagina();
    p.finaliza();
    TPrintFast::InstalaImpressaoWindows(anterior);
    EXPECT_EQ(trabalho.linhasPorPagina, 60);
    EXPECT_EQ(trabalho.tamFonte, 9);
    // Seven letters plus CR LF make nine characters. The escape sequence given as the first
    // argument of imprime is absent from the text.
    EXPECT_EQ(trabalho.texto.substr(0, 9), "negrito\r\n");
    EXPECT_EQ(pasta.ArquivosTmp(), 0);
}

TEST_F(TPrintFastRelatorio, ReportInMemoryWritesNoFile) {
    TPrintFast p;
    p.GerarRelatorioMemoria = true;
    p.ForcarGuardarConteudo = true;
    p.SetPageHeader(false);
    p.QtLines = 3;
    p.PrinterPort = "LPT1";
    // The port is mapped and would accept output; the report still leaves it untouched because it
    // is generated in memory.
    ASSERT_TRUE(p.inicializa());
    p.imprime("", "a", 0, true);
    p.novaPagina();
    p.finaliza();
    // Unlike in the preview test, the blank lines that fill the page are kept here: one written
    // line and two blank ones for QtLines 3.
    EXPECT_EQ(p.Conteudo, (std::vector<std::string>{"a", " ", " "}));
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("lpt1.prn")));
    EXPECT_EQ(pasta.ArquivosTmp(), 0);
}

} // namespace

namespace {

TEST_F(TPrintFastRelatorio, SavedPageFileIntoThePreviewAndTheNewPageEvent) {
    {
        TPrintFast p;
        p.PrinterPort = "LPT1";
        p.SetPageHeader(false);
        p.QtLines = 2;
        p.ArquivoPaginas = pasta.Caminho("salvo.txt");
        int chamadas = 0;
        // The handler gets the number of the coming page by reference. The first call receives 2
        // and sets 5, so the third line is stored on page 5 and page 1 is closed as "[Pag4 FIM]",
        // 5 - 1.
        p.OnBeforeNewPage = [&chamadas](TPrintFast& s, int& pagina) {
            ++chamadas;
            if (pagina == 2) pagina = 5;  // the handler may renumber
            (void)s;
        };
        ASSERT_TRUE(p.inicializa());
        for (int i = 1; i <= 3; ++i) {
            p.imprime("", "a" + std::to_string(i), 0, true);
            // Two lines fill the page, but the break comes from this call: a full page does not
            // start the next one until another line is written. With the final novaPagina that
            // makes two handler calls.
            if (i == 2) p.novaPagina();
        }
        p.novaPagina();
        p.finaliza();
        EXPECT_EQ(chamadas, 2);
    }
    EXPECT_EQ(pasta.Le("salvo.txt"), "[Pag1 INICIO]\r\n[Pag1,Lin1]=a1\r\n[Pag1,Lin2]=a2\r\n[Pag4 FIM]\r\n"
                                     "[Pag5 INICIO]\r\n[Pag5,Lin1]=a3\r\n[Pag5 FIM]\r\n");
    std::string texto;
    bool concluido = false;
    auto anterior = TPrintFast::InstalaFabricaPreview([&](TPrintFast&) {
        struct Captura : TPreviewImpressao {
            std::string* texto;
            bool* concluido;
            void ExecutaModal() override {
                // The base version must run first, because it loads the pages; the text and the
                // finished flag are read while the preview still exists.
                TPreviewImpressao::ExecutaModal();  // runs the page loop
                *texto = Texto();
                *concluido = Concluido();
            }
        };
        auto c = std::make_unique<Captura>();
        c->texto = &texto;
        c->concluido = &concluido;
        return c;
    });
    TPrintFast q;
    q.SetPreview(true);
    q.SetPageHeader(false);
    q.setArquivoPaginas(pasta.Caminho("salvo.txt"));
    q.setImprimeArquivo(true);
    q.TodasPaginas = false;
    // The page is chosen by its stored number, 5, though it is the second one in the file.
    q.setPaginas("5");
    ASSERT_TRUE(q.inicializa());
    q.imprimeSelecao();
    TPrintFast::InstalaFabricaPreview(anterior);
    EXPECT_EQ(texto, "a3\r\n");
    EXPECT_TRUE(concluido);
    EXPECT_EQ(q.Preview(), nullptr);  // freed after the modal show
    EXPECT_FALSE(q.ImprimeArquivo);
    EXPECT_EQ(pasta.ArquivosTmp(), 0);
}

} // namespace
