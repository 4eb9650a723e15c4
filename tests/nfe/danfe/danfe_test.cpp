// The DANFE printed, exported and mailed from the signed document stored for invoice 00001234.
#include "nfe/danfe/danfe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>

#include "../engine/notasnfe.h"
#include "../sending/pasta.h"
#include "documento.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/sending/envionfe.h"
#include "nfe/ui/enviaremail.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "smtpstandin.h"
#include "support/leitorcodigos.h"

namespace {

// Gives the one QApplication of the process. The platform defaults to offscreen when the
// environment names none, and that has to be set before the application is built. argc and argv
// are static because Qt keeps references to them for the application's whole life.
QApplication& App() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "nfe_danfe_test";
    static char* argv[] = {nome, nullptr};
    // An application already made elsewhere in the process is used again, since Qt allows only one
    // at a time.
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// Takes the place of preview, printer and PDF output and keeps one line per call, such as
// "visualiza Nota Fiscal Eletrônica 2" for title and page count.
struct SaidaGravada : danfe::TSaidaDanfe {
    std::vector<std::string> eventos;
    void Visualiza(const plat::report::DisplayList& p, const std::string& t) override {
        eventos.push_back("visualiza " + t + " " + std::to_string(p.PageCount()));
    }
    void Imprime(const plat::report::DisplayList& p, const std::string& t) override {
        eventos.push_back("imprime " + t + " " + std::to_string(p.PageCount()));
    }
    void GravaPDF(const plat::report::DisplayList&, const std::string& arquivo, const std::string& t) override {
        eventos.push_back("pdf " + plat::ExtractFileName(arquivo) + " " + t);
        // A small file is really written, because the mail tests attach it and then check that it
        // is gone.
        std::ofstream(arquivo) << "%PDF-1.4";
    }
};

// Puts the recording output in place of the current one for the length of a test and selects note
// 00001234, series 1, on the screen object. A test fills doc as it needs and calls Armazena before
// it draws.
class Danfe : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages caixas;
    // Not owned: DefineSaida took the object, so this is good only until TearDown puts the old
    // output back.
    SaidaGravada* saida = nullptr;
    std::unique_ptr<danfe::TSaidaDanfe> anterior;
    danfetest::Documento doc;
    TEnvioNFe tela;

    void SetUp() override {
        NotasNFe::SetUp();
        auto s = std::make_unique<SaidaGravada>();
        saida = s.get();
        anterior = danfe::DefineSaida(std::move(s));
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "'");
        tela.SetNumNF("00001234");
        tela.SetSerie("1");
    }
    void TearDown() override {
        danfe::DefineSaida(std::move(anterior));
        NotasNFe::TearDown();
    }
    // The document stored as the signer left it (no declaration), with its distribution form.
    void Armazena() {
        std::string texto = doc.Texto();
        // Cuts up to and including "?>", two characters past where it is found. XML allows a
        // declaration only at the very start, so it must not end up inside nfeProc below.
        texto = texto.substr(texto.find("?>") + 2);
        plat::db::Query q(*cn);
        // MATCHING makes a second call update the row instead of adding one. The series is stored
        // as '01', while the tests ask for "1".
        q.SetSQL("UPDATE OR INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, NFEASSINADAXML, "
                 "PROTNFEASSINADAXML, PROTOCOLO, CHAVEACESSO) VALUES ('01', '00001234', '01', 'A', :X, :P, "
                 "'135240000000777', '35241212345678000195550010000012341123456781') MATCHING (CODEMPRESA, NUMNF, SERIE)");
        q.ParamByName("X").AsString(texto);
        q.ParamByName("P").AsString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\">" + texto +
                                    "</nfeProc>");
        q.ExecSQL();
    }
    // Items with the first row of each page named, counted per page.
    std::vector<int> LinhasPorPagina(const plat::report::DisplayList& l) {
        std::vector<int> n(static_cast<std::size_t>(l.PageCount()), 0);
        // Page indexes start at 0 and serve directly as positions. Blank filler rows carry a
        // det.Ncm item too, so they are counted.
        for (const auto* it : l.Named("det.Ncm")) ++n[static_cast<std::size_t>(it->page)];
        return n;
    }
};

TEST_F(Danfe, PagesHoldTheRowCountsOfTheLayout) {
    doc.itens.assign(30, danfetest::Item{});
    Armazena();
    danfe::TDanfeNFe d(*cn);
    std::string arquivo;
    // Fills arquivo with the path of the file that is drawn next. Series comes before number here
    // and after it in CarregarDadosDanfe; as both are strings, a swap compiles.
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
    // Homologation: 20 rows on the first page, 22 on the next; 30 items and 12 blank rows.
    EXPECT_EQ(d.Dados.NomeLayout, "DanfeReduzido");
    EXPECT_EQ(d.Dados.cdsDet.RecordCount(), 42);
    EXPECT_EQ(LinhasPorPagina(d.Paginas), (std::vector<int>{20, 22}));
    EXPECT_EQ(d.Paginas.Named("CodBarra").size(), 2u);
    EXPECT_EQ(d.Paginas.Named("SemValorFiscal").size(), 2u);
    ASSERT_EQ(d.Paginas.Named("Folha").size(), 2u);
    EXPECT_EQ(d.Paginas.Named("Folha")[1]->text, "FOLHA 2/2");
    EXPECT_EQ(saida->eventos, std::vector<std::string>{"visualiza Nota Fiscal Eletrônica 2"});

    Exec("UPDATE PARANFE SET DANFEPAISAGEM = 'S'");
    // The parameters are read anew on each load and Paginas is replaced, so one object serves for
    // both orientations.
    ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
    EXPECT_EQ(d.Dados.NomeLayout, "DanfePaisagem");
    // Ten rows and then 21 make 31: the 30 items and a single blank one.
    EXPECT_EQ(LinhasPorPagina(d.Paginas), (std::vector<int>{10, 21}));
    // Page sizes are in millimetres; 297 is the long side of A4, here the width.
    EXPECT_DOUBLE_EQ(d.Paginas.pages[0].width, 297);
}

// The access key's bar code reads off the printed page as it is, frame and all: its quiet zone
// stays clear of the box around it, in portrait and landscape, at 150 dpi too.
TEST_F(Danfe, TheKeysBarCodeReadsOffTheWholePage) {
    App();
    Armazena();
    danfe::TDanfeNFe d(*cn);
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    for (const char* paisagem : {"N", "S"}) {
        SCOPED_TRACE(paisagem);
        Exec(std::string("UPDATE PARANFE SET DANFEPAISAGEM = '") + paisagem + "'");
        ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
        const auto barras = d.Paginas.Named("CodBarra");
        ASSERT_FALSE(barras.empty());
        // At 150 dpi (a page scanned or faxed) as at 200 and 300.
        for (double dpi : {150.0, 200.0, 300.0}) {
            const auto lidos = mvtest::LeCodigos(mvtest::PintaPagina(d.Paginas, 0, dpi));
            std::vector<std::string> codigos;
            // Keeps the CODE-128 readings alone; comparing the whole list then demands exactly
            // one, with all 44 digits.
            for (const auto& c : lidos)
                if (c.tipo == "CODE-128") codigos.push_back(c.texto);
            EXPECT_EQ(codigos, std::vector<std::string>{"35241212345678000195550010000012341123456781"}) << dpi;
        }
    }
}

// Laid out with the fonts it is printed with and the longest texts its fields take (60-character
// names, 120-character descriptions), no text of the DANFE runs out of its box into another text,
// the receipt stub's included, in portrait and landscape.
TEST_F(Danfe, NothingOverlapsWithTheLongestTexts) {
    App();
    // The literal has 59 characters, so the X added for the issuer makes 60; the recipient gets 22
    // wide letters and spaces plus 38 of these, also 60.
    const std::string nome60 = "COMERCIO DE PARAFUSOS PORCAS E ARRUELAS WXYZ MAXIMO LTDA ME";
    doc.xNomeEmit = nome60 + "X";
    doc.xNomeDest = "MMMMMMMMMM WWWWWWWWWW " + nome60.substr(0, 38);
    doc.itens.assign(3, danfetest::Item{});
    doc.itens[0].xProd = std::string(60, 'W') + " " + std::string(59, 'M');
    doc.itens[1].xProd = "PARAFUSO SEXTAVADO INOX A2 M12 X 150 MM ROSCA TOTAL COM PORCA E ARRUELA LISA E DE PRESSAO "
                         "EMBALAGEM COM CEM PECAS";
    ASSERT_EQ(doc.itens[0].xProd.size(), 120u);
    Armazena();
    danfe::TDanfeNFe d(*cn);
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    const plat::report::QtTextMetrics m;
    for (const char* paisagem : {"N", "S"}) {
        SCOPED_TRACE(paisagem);
        Exec(std::string("UPDATE PARANFE SET DANFEPAISAGEM = '") + paisagem + "'");
        ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
        struct Caixa {
            double esquerda, direita, topo, base;
            std::string texto;
        };
        std::vector<Caixa> textos;
        for (const auto* it : d.Paginas.OnPage(0)) {
            // The marks lie across the page on purpose.
            if (it->kind != plat::report::ItemKind::Text || it->text.empty() || it->name == "SemValorFiscal" ||
                it->name == "Canc")
                continue;
            // Measured with the item's own font; 0.05 mm is left for rounding.
            const double largura = m.Width(it->text, it->font);
            EXPECT_LE(largura, it->w + 0.05) << it->text;
            // The drawn extent follows the alignment, not the box: in a box at 100 with width 40,
            // a text 30 wide starts at 100 on the left, 110 on the right and 105 centred.
            double x = it->x;
            if (it->align == plat::report::Align::Right) x = it->x + it->w - largura;
            else if (it->align == plat::report::Align::Center) x = it->x + (it->w - largura) / 2;
            textos.push_back({x, x + largura, it->y, it->y + it->h, it->text});
        }
        ASSERT_GT(textos.size(), 50u);
        for (std::size_t i = 0; i < textos.size(); ++i)
            for (std::size_t j = i + 1; j < textos.size(); ++j) {
                const Caixa &a = textos[i], &b = textos[j];
                // The overlap on each axis, negative when apart: 10 to 30 and 28 to 50 give 30 -
                // 28 = 2. Texts collide only when both axes exceed 0.1, since neighbours on one
                // line share their whole height.
                const double dx = std::min(a.direita, b.direita) - std::max(a.esquerda, b.esquerda);
                const double dy = std::min(a.base, b.base) - std::max(a.topo, b.topo);
                EXPECT_FALSE(dx > 0.1 && dy > 0.1) << "\"" << a.texto << "\" sobre \"" << b.texto << "\"";
            }
        // The stub's text lies wholly left of its "NF-e" box.
        const auto nf = d.Paginas.Named("NroNfeRec");
        ASSERT_EQ(nf.size(), 1u);
        // Measured by the text's width, since its box may reach further than the words.
        for (const auto* it : d.Paginas.Named("TextoRecebemos")) EXPECT_LE(it->x + m.Width(it->text, it->font), nf[0]->x);
    }
}

// The homologation and cancellation marks lie across the page under the texts: painted with and
// without them, the page has the same dark pixels, so no label or value is hidden and the marks
// themselves add no ink that could be taken for text. Two pages, portrait and landscape.
TEST_F(Danfe, TheMarksHideNoTextOfThePage) {
    App();
    doc.itens.assign(30, danfetest::Item{});
    Armazena();
    // Brings in the cancellation mark, so that both marks are on both pages; the counts asserted
    // below make sure of it.
    Exec("UPDATE NFSAIDC SET CANCELADO = 'S' WHERE NUMNF = '00001234'");
    danfe::TDanfeNFe d(*cn);
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    // Dark: a pixel the eye reads as ink; a pixel must not change side of the middle grey.
    auto escuro = [](QRgb p, int limite) { return qGray(p) < limite; };
    for (const char* paisagem : {"N", "S"}) {
        SCOPED_TRACE(paisagem);
        Exec(std::string("UPDATE PARANFE SET DANFEPAISAGEM = '") + paisagem + "'");
        ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
        const plat::report::DisplayList& com = d.Paginas;
        ASSERT_EQ(com.PageCount(), 2);
        ASSERT_EQ(com.Named("SemValorFiscal").size(), 2u);
        ASSERT_EQ(com.Named("Canc").size(), 2u);
        // A copy, while com refers to d's own pages; removing the marks here leaves com as drawn.
        plat::report::DisplayList sem = com;
        std::erase_if(sem.items, [](const plat::report::DrawItem& it) {
            return it.name == "SemValorFiscal" || it.name == "Canc";
        });
        for (int pagina = 0; pagina < com.PageCount(); ++pagina) {
            SCOPED_TRACE(pagina);
            const QImage a = mvtest::PintaPagina(com, pagina, 100), b = mvtest::PintaPagina(sem, pagina, 100);
            int tinta = 0, escondidos = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    // Two limits leave a dead band for smoothed edges: going from 90 to 120 counts
                    // as no change, from 90 to 170 does.
                    if (escuro(a.pixel(x, y), 96) && !escuro(b.pixel(x, y), 160)) ++tinta;
                    if (escuro(b.pixel(x, y), 96) && !escuro(a.pixel(x, y), 160)) ++escondidos;
                }
            EXPECT_EQ(tinta, 0);
            EXPECT_EQ(escondidos, 0);
        }
    }
}

// A long description is broken at its column's width in the items' font: every line in one size
// (none shrunk to fit), nothing cut, the lines in order under the item.
TEST_F(Danfe, ALongDescriptionBreaksAtItsColumnInOneSize) {
    App();
    const std::string descricao = std::string(60, 'W') + " " + std::string(59, 'M');
    doc.itens.assign(1, danfetest::Item{});
    doc.itens[0].xProd = descricao;
    Armazena();
    danfe::TDanfeNFe d(*cn);
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    const plat::report::QtTextMetrics m;
    for (const char* paisagem : {"N", "S"}) {
        SCOPED_TRACE(paisagem);
        Exec(std::string("UPDATE PARANFE SET DANFEPAISAGEM = '") + paisagem + "'");
        ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
        // Collects the printed letters without blanks, because a break between words takes the
        // place of the space.
        std::string junto;
        int linhas = 0;
        for (const auto* it : d.Paginas.Named("det.xProd")) {
            if (it->text.empty()) continue;
            ++linhas;
            // All lines must keep the items' size of 5; a layout that shrank a line to fit would
            // pass the width check but fail here.
            EXPECT_DOUBLE_EQ(it->font.size, 5) << it->text;
            EXPECT_LE(m.Width(it->text, it->font), it->w + 0.05) << it->text;
            for (char c : it->text)
                if (c != ' ') junto += c;  // a word wider than the column goes on in the next line
        }
        EXPECT_GE(linhas, 3);
        EXPECT_EQ(junto, std::string(60, 'W') + std::string(59, 'M'));
    }
}

TEST_F(Danfe, DirectPrintWithCopiesAndThePackagingTerm) {
    Armazena();
    Exec("UPDATE PARANFE SET IMPDANFEDIRETO = 'S', TERMOAGROTOXICO = 'DEVOLVEREMOS AS EMBALAGENS'");
    // The term lists goods flagged AGROTOXICO, so product P1 is given the flag and a packaging.
    Exec("UPDATE PRODUTO SET AGROTOXICO = 'S', EMBALAGEM = 'GALAO 5L', TIPOMATEREMBA = 0 WHERE CODPROD = 'P1'");
    Exec("INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, PESSOA_FJ, CGCCPF, CEP) VALUES ('01', '00001234', '1', "
         "'PRODUTOR RURAL', 'F', '12345678909', '01001000')");
    // The layout executes once per copy, the term once.
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    danfe::TDanfeNFe d(*cn);
    saida->eventos.clear();
    ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 3));
    // Three copies and one term make four events, and all are "imprime": with IMPDANFEDIRETO on,
    // nothing is previewed.
    EXPECT_EQ(saida->eventos, (std::vector<std::string>{"imprime Nota Fiscal Eletrônica 1", "imprime Nota Fiscal Eletrônica 1",
                                                        "imprime Nota Fiscal Eletrônica 1",
                                                        "imprime TERMO DE REMESSA E RESPONSABILIDADE 1"}));
    EXPECT_EQ(d.TermoLinhas, 1);
    danfe::TTermo termo;
    danfe::LeTermo(*cn, "01", "00001234", "1", termo);
    // LeTermo formats the digits stored raw in COMPLNF: 12345678909 becomes 123.456.789-09 and
    // 01001000 becomes 01001-000.
    EXPECT_EQ(termo.CgcCpf, "123.456.789-09");
    EXPECT_EQ(termo.Cep, "01001-000");
    ASSERT_EQ(termo.Linhas.size(), 1u);
    EXPECT_DOUBLE_EQ(termo.Linhas[0].Quantidades[0], 2);
    const auto paginas = danfe::DesenhaTermo(termo);
    EXPECT_EQ(paginas.Named("cgccpf")[0]->text, "CPF/CNPJ: 123.456.789-09");
}

TEST_F(Danfe, ThePersonalisedLayoutWins) {
    Armazena();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded. Found in exe, it takes the place of the standard layouts, even with the
    // landscape and discount parameters on.
    std::ofstream(exe / "DanfePersonalizado.rav")
        << R"({"title": "DANFE", "bands": [{"kind": "PageHeader", "height": 10, "objects": [)"
           R"({"name": "numero", "source": "Variable", "field": "NroNfe", "text": "NF ", "w": 80, "h": 5}]},)"
           R"({"kind": "Detail", "height": 4, "objects": [{"name": "desc", "source": "Field", "field": "xProd", "w": 120, "h": 4}]}]})";
    Exec("UPDATE PARANFE SET DANFEPAISAGEM = 'S', IMPDESCONTOITEM = 'S'");
    std::string arquivo;
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    danfe::TDanfeNFe d(*cn);
    ASSERT_TRUE(d.CarregarDadosDanfe(arquivo, "01", "00001234", "1", true, false, false, 1));
    EXPECT_TRUE(d.Personalizado);
    ASSERT_FALSE(d.Paginas.Named("numero").empty());
    // 00001234 is shown as nine digits in groups of three, after the object's own text "NF ".
    EXPECT_EQ(d.Paginas.Named("numero")[0]->text, "NF 000.001.234");
    EXPECT_FALSE(d.Paginas.Named("desc").empty());
    // This layout has no bar code; one on the page would mean that a standard layout was drawn.
    EXPECT_TRUE(d.Paginas.Named("CodBarra").empty());
}

TEST_F(Danfe, LoadFailuresCarryTheDanfePrefix) {
    danfe::TDanfeNFe d(*cn);
    try {
        d.CarregarDadosDanfe((pasta / "naoexiste.xml").string(), "01", "00001234", "1", true, false, false, 1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro durante a emissão do DANFE:\r", 0), 0u) << e.what();
    }
    // The reprint of a note that cannot be drawn reports the error and gives false.
    EXPECT_FALSE(danfe::ImprimirDanfe(tela, false, true, false, 1));
    EXPECT_EQ(tela.FMsgErroDanfe.rfind("Ocorreu um erro durante a emissão do DANFE:\r", 0), 0u) << tela.FMsgErroDanfe;
}

class DanfeEmail : public Danfe {
protected:
    std::unique_ptr<smtpstandin::SmtpStandIn> smtp;
    std::unique_ptr<IEnvioEmail> envioAnterior;

    void SetUp() override {
        App();
        Danfe::SetUp();
        const std::string cert = exe / "smtp.crt", chave = exe / "smtp.key";
        smtpstandin::MakeTestCertificate(cert, chave);
        smtpstandin::Options o;
        o.certFile = cert;
        o.keyFile = chave;
        smtp = std::make_unique<smtpstandin::SmtpStandIn>(o);
        // The server's port is known only after Start, and it reaches the sender through PARACAD,
        // while the address comes from ConfigMail.ini.
        const int porta = smtp->Start();
        envioAnterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
        Exec("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
        Exec("UPDATE CLIENTE SET EMAIL = 'cliente@exemplo.com.br' WHERE CODCLIENTE = '000001'");
        TConfigMail c;
        c.NomeEmpresa = "LOJA MODELO";
        c.De = "loja@empresa.com.br";
        c.ServidorSmtp = "127.0.0.1";
        configmail::Grava(exe / "ConfigMail.ini", c);
        InstalaImpressaoDanfe();
    }
    void TearDown() override {
        TEnvioNFe::DefineImpressaoDanfe(nullptr);
        InstalaEnvioEmail(std::move(envioAnterior));
        smtp->Stop();
        // The form is a global that a send leaves behind; deleting and clearing it makes the next
        // test start with none. Deleting null is harmless when no form was made.
        delete fEnviarEmail;
        fEnviarEmail = nullptr;
        Danfe::TearDown();
    }
};

TEST_F(DanfeEmail, ResendWithPdfMailsThePdfAndTheXmlAndDeletesThePdf) {
    Armazena();
    // ENVIOPDF adds the PDF to the mail; the last test leaves it alone and gets the XML only.
    Exec("UPDATE PARANFE SET ENVIOPDF = 'S'");
    EXPECT_TRUE(tela.ImprimirDanfe(true, false, false, 1)) << tela.FMsgErroDanfe;
    EXPECT_EQ(tela.FMsgErroDanfe, "");
    EXPECT_EQ(saida->eventos, std::vector<std::string>{"pdf 00001234.pdf Nota Fiscal Eletrônica"});
    const auto recebidas = smtp->Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"cliente@exemplo.com.br"});
    EXPECT_NE(recebidas[0].data.find("00001234.pdf"), std::string::npos);
    EXPECT_NE(recebidas[0].data.find("NFE_00001234.xml"), std::string::npos);
    // Both attachments and the working file were made only for the mail, so none may stay in the
    // directory.
    EXPECT_FALSE(plat::FileExists((pasta / "00001234.pdf").string()));
    EXPECT_FALSE(plat::FileExists((pasta / "DANF00001234.xml").string()));
    EXPECT_FALSE(plat::FileExists((pasta / "NFE_00001234.xml").string()));
    // Without printing the DANFE is not marked printed.
    plat::db::Query q(*cn);
    q.SetSQL("SELECT IMPDANFE FROM COMPLNFE WHERE NUMNF = '00001234'");
    q.Open();
    EXPECT_TRUE(q.FieldByName("IMPDANFE").IsNull());
}

// A note without protocol (refused, never answered) has no distribution file to mail: nothing is
// sent and the message says why.
TEST_F(DanfeEmail, ANoteWithoutProtocolMailsNothingAndSaysWhy) {
    Armazena();
    // The signed XML is left in the row; what goes is the protocol, the server's answer and the
    // distribution form, so the refusal comes from their absence alone.
    Exec("UPDATE COMPLNFE SET PROTNFEASSINADAXML = NULL, RETORNOENVIOXML = NULL, PROTOCOLO = NULL");
    EXPECT_FALSE(tela.ImprimirDanfe(true, false, false, 1));
    EXPECT_EQ(tela.FMsgErroDanfe, "A NF-e 00001234 não tem protocolo de autorização da SEFAZ: o arquivo de "
                                  "distribuição (nfeProc) não foi gerado.");
    EXPECT_TRUE(smtp->Messages().empty());
    EXPECT_FALSE(plat::FileExists((pasta / "NFE_00001234.xml").string()));
}

TEST_F(DanfeEmail, ResendWithoutPdfDrawsNothing) {
    Armazena();
    EXPECT_TRUE(tela.ImprimirDanfe(true, false, false, 1)) << tela.FMsgErroDanfe;
    // The recording output saw no call at all, so the mail went without a preview, print or PDF.
    EXPECT_TRUE(saida->eventos.empty());
    ASSERT_EQ(smtp->Messages().size(), 1u);
    EXPECT_EQ(smtp->Messages()[0].data.find(".pdf"), std::string::npos);
}

} // namespace
