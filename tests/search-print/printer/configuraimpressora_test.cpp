#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/configuraimpressora.h"
#include "support/testdb.h"

namespace {

using mvtest::Hex;

class ConfiguraImpressoraTest : public ::testing::Test {
protected:
    mvtest::PastaImpressao pasta;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::db::TSimpleDataSet relatorP{*con}, rlPadrao{*con};
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
        plat::WriteFileBytes(pasta.Caminho("Mirvano.ini"),
                             plat::ReadFileBytes(pasta.Caminho("Mirvano.ini")) + "[IMPRESSAO]\r\nCONFIGLOCAL=CAIXA1\r\n");
        SistemaChamador = "MVC";
        EscolhaTelaImp() = TEscolhaTelaImp{};
        ValoresConfigImp().reset();
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
};

TEST_F(ConfiguraImpressoraTest, RowOfTheWorkstationSetsThePrinterAndSendsTheStartSequences) {
    Exec("insert into RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, TAMANHOFORM, LINHASRODAPE, LINHASCABECALHO, "
         "PORTA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, CONFIGLOCAL, TAMFONTEWIN, ZOOM, "
         "PAISAGEM, NOMEFONTE, ESTILOFONTE) values ('MVC', 'FRelFili', '0', 70, 2, 1, 'LPT1', 'pElite12', 'V', 'F', "
         "'F', 'pfEmiliaPS', 'F', 'CAIXA1', 9, 120, 'V', 'Arial', '[fsBold]')");
    TPrintFast p;
    ASSERT_TRUE(ConfiguraImpressora(p, "FRelFiliais", relatorP, rlPadrao, "", 0));
    EXPECT_FALSE(p.UtilizarFastReport);
    EXPECT_EQ(p.QtLines, 64);  // 67 capped for a raw printer
    EXPECT_EQ(p.LinesHeader, 1);
    EXPECT_EQ(p.LinesFooter, 2);
    EXPECT_EQ(p.PrinterName, pfEmiliaPS);
    EXPECT_TRUE(p.Paisagem);
    EXPECT_EQ(p.MargemSuperior, 1);
    EXPECT_EQ(p.TamFonteWin, 9);
    EXPECT_EQ(p.Zoom, 120);
    EXPECT_EQ(p.NomeFonte, "Arial");
    EXPECT_EQ(p.EstiloFonte, static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(p.Sistema, "MVC");
    EXPECT_EQ(p.OpcaoMenu, "FRelFili");
    EXPECT_EQ(p.ConfigLocal, "CAIXA1");
    p.finaliza();
    // 1, 3, 5, 7, 9, 11 of the model, then elite pitch and bold.
    EXPECT_EQ(Hex(pasta.Le("lpt1.prn")), "12 1E 30 1E 30 1B 68 1B 57 00 1B 32 1E 32 1B 67");
}

TEST_F(ConfiguraImpressoraTest, DefaultRowThenTheDefaultsTableAndTheGraphicPreviewSwitch) {
    Exec("insert into RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, TAMANHOFORM, LINHASRODAPE, LINHASCABECALHO, "
         "PORTA, IMPRESSORA, ESTILOWINDOWS, CONFIGLOCAL) values ('MVC', 'FRelFili', '0', 40, 0, 0, 'LPT1', "
         "'pfBematech', 'F', '*DEFAULT*')");
    Exec("insert into PARAFAT (USARPREVIEWFASTREPORT) values ('S')");
    TPrintFast p;
    ASSERT_TRUE(ConfiguraImpressora(p, "FRelFiliais", relatorP, rlPadrao, "", 0));
    EXPECT_TRUE(p.UtilizarFastReport);
    EXPECT_EQ(p.QtLines, 40);
    EXPECT_EQ(p.PrinterName, pfBematech);
    EXPECT_EQ(p.ConfigLocal, "*DEFAULT*");
    p.finaliza();

    TPrintFast m;
    Exec("insert into RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASRODAPE, LINHASCABECALHO, PORTA, IMPRESSORA, "
         "ESTILOWINDOWS, PAISAGEM) values ('MVC', 'FOUTRO', 80, 0, 0, 'LPT1', 'pfRima', 'S', 'V')");
    ASSERT_TRUE(ConfiguraImpressora(m, "FOutroRelatorio", relatorP, rlPadrao, "MARKUPANA", 20001));
    EXPECT_FALSE(m.UtilizarFastReport);
    EXPECT_EQ(m.QtLines, 80);  // Windows printing: no cap
    EXPECT_TRUE(m.Windows.PrintForWindows);
    EXPECT_TRUE(TPrintFast::VisaoWindows());
    EXPECT_FALSE(m.Paisagem);  // not from the defaults table
    EXPECT_EQ(m.PrinterName, pfRima);
    m.finaliza();
    TPrintFast::SetVisaoWindows(false);
}

TEST_F(ConfiguraImpressoraTest, PromptChoicesAndAPortThatIsNotReady) {
    Exec("insert into RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, TAMANHOFORM, LINHASRODAPE, LINHASCABECALHO, "
         "PORTA, IMPRESSORA, CONFIGLOCAL) values ('MVC', 'FRelFili', '0', 60, 0, 0, 'LPT9', 'pfEpson9pinos', 'CAIXA1')");
    EscolhaTelaImp().todasPaginas = false;
    EscolhaTelaImp().paginas = "1;3-4";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("guardado.txt");
    TPrintFast p;
    EXPECT_FALSE(ConfiguraImpressora(p, "FRelFiliais", relatorP, rlPadrao, "", 0));
    EXPECT_EQ(p.Paginas, "1;3;4;");
    EXPECT_FALSE(p.TodasPaginas);
    EXPECT_EQ(p.ArquivoPaginas, pasta.Caminho("guardado.txt"));
    EXPECT_FALSE(p.ImprimeArquivo);
    // LPT9 has no printer in Mirvano.ini: one box says so and where to set it, not a busy printer.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Nenhuma impressora configurada para a porta LPT9.\rConfigure-a em " +
                                       plat::BesideExe("Mirvano.ini") +
                                       ", seção [PORTAS]: LPT9= o dispositivo da impressora (/dev/usb/lp0) ou um arquivo.");
    EXPECT_TRUE(p.SemImpressoraConfigurada());

    // A configured port that does not open is a printer not ready.
    msgs->Clear();
    pasta.Portas("LPT9=" + pasta.Caminho("nao/existe/lpt9.prn") + "\r\n");
    plat::WriteFileBytes(pasta.Caminho("Mirvano.ini"),
                         plat::ReadFileBytes(pasta.Caminho("Mirvano.ini")) + "[IMPRESSAO]\r\nCONFIGLOCAL=CAIXA1\r\n");
    TPrintFast q;
    EXPECT_FALSE(ConfiguraImpressora(q, "FRelFiliais", relatorP, rlPadrao, "", 0));
    ASSERT_EQ(msgs->shown.size(), 2u);
    EXPECT_EQ(msgs->shown[0].text, "Impressora sendo utilizada ou não pronta.");
    EXPECT_EQ(msgs->shown[1].text, "Não conseguiu acessar a impressora!");
    EXPECT_FALSE(q.SemImpressoraConfigurada());
}

// A report begun on a port that refuses to open, and one whose port refuses the writes (a full
// device, a full disk): the screen goes on writing its lines as it does. A refused start is told by
// its two boxes and writes nothing more; a failed write is told once, in Portuguese, naming the
// report and the reason, and nothing after it is written either.
TEST_F(ConfiguraImpressoraTest, APortThatRefusesTheReportSaysWhichReportWasNotPrinted) {
    Exec("insert into RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, TAMANHOFORM, LINHASRODAPE, LINHASCABECALHO, "
         "PORTA, IMPRESSORA, CONFIGLOCAL) values ('MVC', 'FRelFili', '0', 60, 0, 0, 'LPT1', 'pfEpson9pinos', 'CAIXA1')");
    const std::string somenteLeitura = pasta.Caminho("somenteleitura.prn");
    plat::WriteFileBytes(somenteLeitura, "anterior");
    ::chmod(somenteLeitura.c_str(), 0444);
    // Permissions do not bind the superuser: a folder stands in for the port that cannot be written.
    const std::string recusada = ::geteuid() == 0 ? pasta.Caminho("pasta.prn") : somenteLeitura;
    if (::geteuid() == 0) std::filesystem::create_directory(recusada);
    struct Caso {
        const char* nome;
        std::string porta;
        bool recusaInicio;
    };
    const std::string motivoCheio = "não há espaço livre no destino da impressora (porta LPT1).\rVerifique a impressora "
                                    "e imprima o relatório novamente.";
    // A file port on a full disk: the file's blocks meet what a full disk answers.
    const std::string discoCheio = pasta.Caminho("discocheio.prn");
    ASSERT_EQ(::symlink("/dev/full", discoCheio.c_str()), 0);
    for (const Caso& c : {Caso{"dispositivo cheio", "/dev/full", false}, Caso{"disco cheio", discoCheio, false},
                          Caso{"somente leitura", recusada, true}}) {
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(vez));
            pasta.Portas("LPT1=" + c.porta + "\r\n");
            plat::WriteFileBytes(pasta.Caminho("Mirvano.ini"), plat::ReadFileBytes(pasta.Caminho("Mirvano.ini")) +
                                                                   "[IMPRESSAO]\r\nCONFIGLOCAL=CAIXA1\r\n");
            msgs->Clear();
            TPrintFast p;
            p.SetPageHeader(true);
            std::vector<std::string> falhas;
            // As a listing screen runs it: the settings, then its title and lines whatever they
            // answered, each failure shown as the screens show it.
            auto passo = [&](const std::function<void()>& f) {
                try {
                    f();
                } catch (const std::exception& e) {
                    falhas.push_back(e.what());
                }
            };
            bool pronta = false;
            passo([&] { pronta = ConfiguraImpressora(p, "FRelFiliais", relatorP, rlPadrao, "", 0); });
            p.HeaderData.Title1 = "LISTAGEM DE FILIAIS";
            passo([&] {
                for (int i = 0; i < 3; ++i) p.imprime("", "LOJA " + std::to_string(i), 0, true);
            });
            passo([&] { p.novaPagina(); });
            passo([&] { p.imprime("", "LOJA 4", 0, true); });
            passo([&] { p.finaliza(); });
            std::vector<std::string> caixas;
            for (const auto& m : msgs->shown) caixas.push_back(m.text);
            if (c.recusaInicio) {
                EXPECT_FALSE(pronta);
                EXPECT_EQ(caixas, (std::vector<std::string>{"Impressora sendo utilizada ou não pronta.",
                                                            "Não conseguiu acessar a impressora!"}));
                EXPECT_EQ(falhas, std::vector<std::string>{});
                if (recusada == somenteLeitura) {
                    EXPECT_EQ(pasta.Le("somenteleitura.prn"), "anterior");
                }
            } else {
                EXPECT_EQ(caixas, std::vector<std::string>{});
                EXPECT_EQ(falhas, std::vector<std::string>{"O relatório \"LISTAGEM DE FILIAIS\" não foi impresso: " +
                                                           motivoCheio});
            }
            // No page file of the report is left behind.
            EXPECT_EQ(pasta.ArquivosTmp(), 0);
        }
    }
}

TEST(UsarPreviewFastReport, AbsentColumnIsOff) {
    mvtest::TestDatabase legado = mvtest::TestDatabase::Legacy();
    auto con = legado.Connect();
    EXPECT_FALSE(UsarPreviewFastReport(*con));
}

} // namespace
