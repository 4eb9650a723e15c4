#include <gtest/gtest.h>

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

TEST(UsarPreviewFastReport, AbsentColumnIsOff) {
    mvtest::TestDatabase legado = mvtest::TestDatabase::Legacy();
    auto con = legado.Connect();
    EXPECT_FALSE(UsarPreviewFastReport(*con));
}

} // namespace
