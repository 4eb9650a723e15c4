// The Elgin driver end to end against the "DLLG2.DLL" and "elgin.dll" emulators, which share one
// printer and one port: an "elgin.dll" call while the protocol channel holds the port fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "chaveead.h"
#include "devices/named-command/elgin.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "support/emulador.h"
#include "support/tillemulado.h"
#include "general/funcoesmirvano.h"

namespace {

// Exercises a driver that talks to the printer in two ways: a protocol channel for sale commands
// and direct calls into a second library. Since both need the port, the tests follow the journal
// to see the channel closed before many of those direct calls and opened again after them. The
// single emulator object scripts and journals both libraries. The fixture prepares the printer,
// installs the driver and marks the journal; tests then script failures, call the driver, and
// compare its answers, the till's messages and the generated files.
const char* const kSerieElgin = "EL0312BR000000054321";

class Elgin : public ::testing::Test {
protected:
    Elgin() : till("ELGIN", "FIT LOGGER", kSerieElgin), emu("DLLG2.DLL") {
        // Done before the driver exists, so the serial it meets on loading is the one the till is
        // configured with.
        Reinicia({});
        auto d = std::make_unique<TElgin>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // Start-up calls stay out of the counts that the tests make.
        emu.MarcaDiario();
    }
    ~Elgin() override { TFuncoesMirvano::DefineArquivoChavePrivada(""); }

    // The serial is always the fixture's; the clock is kept if the caller passes one. File names
    // built by the driver contain that clock, so the expected names rely on the default.
    void Reinicia(nlohmann::json estado) {
        estado["serial"] = kSerieElgin;
        if (!estado.contains("clock")) estado["clock"] = mvtest::TTillEmulado::kRelogio;
        emu.Reset(estado);
    }
    // "fn" accepts a library function such as Elgin_DownloadMFD as well as a "cmd:" protocol
    // command, and "call" picks which call of it the script answers.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // Needs a name and matches it exactly; calls into elgin.dll are not protocol commands and have
    // to be read with emu.Chamadas.
    std::vector<nlohmann::json> Comandos(const std::string& nome) {
        std::vector<nlohmann::json> r;
        for (auto& l : emu.Chamadas("DLLG2_ExecutaComando"))
            if (l["arguments"][1] == nome) r.push_back(l);
        return r;
    }
    // Each call replaces the closing data and repoints the driver, so earlier references become
    // invalid.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // Sells one unit and leaves the coupon open, so that the test can set the payment and call
    // fechaCupom. A failing ASSERT here returns from this helper and not from the calling test.
    void Venda(double preco) {
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, preco);
        ASSERT_TRUE(ecf->vendeItem());
    }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    // Not owned: the driver was moved into DefineImpressoraFiscal.
    TElgin* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_F(Elgin, FactoryAndBinding) {
    RegistraElgin();
    auto d = ControlePDV()->criaImpressora();
    ASSERT_NE(dynamic_cast<TElgin*>(d.get()), nullptr);
    EXPECT_EQ(ecf->prefixosAliquota.NaoIncidenciaISS, "-13");
    EXPECT_TRUE(ecf->flagModelo2 && ecf->flagModelo3 && ecf->flagModelo5);
    EXPECT_FALSE(ecf->flagModelo4);
    Reinicia({});
    TElgin outro;
    outro.carregaBiblioteca();
    EXPECT_EQ(emu.Chamadas("DLLG2_IniciaDriver")[0]["arguments"][0], "COM2");
    EXPECT_EQ(emu.Chamadas("DLLG2_DefineTimeout")[0]["arguments"], (nlohmann::json{0, 10}));
}

TEST_F(Elgin, ThePortIsHandedOverAroundEveryLibraryCall) {
    Reinicia({{"crz", 7}});
    // Straight into the library while the channel holds the port: refused.
    auto* lib = plat::VendorLibrary::Open("elgin.dll");
    // Room for four digits and the terminator, which the library fills in place.
    char n[5] = "    ";
    EXPECT_EQ(lib->Function<int(char*)>("Elgin_NumeroReducoes")(n), -5);
    EXPECT_EQ(ecf->getNumeroReducoes(), "0007");
    std::vector<std::string> ordem;
    for (auto& l : emu.Diario()) ordem.push_back(l["function"]);
    // The first entry is the refused direct call; the other three are the driver's close, call and
    // reopen.
    const std::vector<std::string> esperado{"Elgin_NumeroReducoes", "DLLG2_EncerraDriver", "Elgin_NumeroReducoes",
                                            "DLLG2_IniciaDriver"};
    EXPECT_EQ(ordem, esperado);
    // Also when the call fails.
    Roteiro({{{"fn", "Elgin_NumeroReducoes"}, {"call", 3}, {"result", -1}}});
    // The script above names call 3 because the refused call and the driver's first one have
    // already used 1 and 2.
    emu.MarcaDiario();
    EXPECT_EQ(ecf->getNumeroReducoes(), "");
    // The channel must come back even after a failure, or the next sale command would find no open
    // driver.
    EXPECT_EQ(emu.Chamadas("DLLG2_IniciaDriver").size(), 1u);
    EXPECT_EQ(till.Mostradas().back(), "Erro de execução da função.");
}

// The download takes the port away from the channel, so the second sale is the real check: its
// VendeItem succeeds only if the channel was opened again.
TEST_F(Elgin, AfterABinaryMfdDownloadTheNextSaleCommandWorks) {
    mvtest::CriaChaveEAD(till.Pasta());
    Venda(5);
    Encerramento().VlrDinheiro = 5;
    ASSERT_TRUE(ecf->fechaCupom());
    ASSERT_TRUE(ecf->geraArquivoBinarioMFDPorCOO("1", "1"));
    const auto download = emu.Chamadas("Elgin_DownloadMFD");
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0]["result"], 1);
    // The driver pads the number it was given, "1", to six digits before calling the library.
    EXPECT_EQ(download[0]["arguments"][2], "000001");
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    // Serial, then date and time of the emulated clock, 15/03/2024 10:00:00.
    const std::string base = pasta + std::string(kSerieElgin) + "_20240315_100000";
    EXPECT_TRUE(plat::FileExists(base + ".MFD"));
    EXPECT_TRUE(plat::FileExists(base + ".TXT"));
    Venda(3);
    EXPECT_EQ(Comandos("VendeItem").back()["result"], 0);
}

// For this function a result of 1 is success and 0 a failure. After the failure the driver must
// stop before writing the .TXT that goes with the .MFD.
TEST_F(Elgin, AFailedBinaryDownloadWritesNoSignature) {
    Roteiro({{{"fn", "Elgin_DownloadMFD"}, {"result", 0}}});
    EXPECT_FALSE(ecf->geraArquivoBinarioMFDPorData(plat::StrToDate("15/03/2024"), plat::StrToDate("15/03/2024")));
    const std::string base = CriaFuncoesMirvano().PastaArquivosFiscais() + std::string(kSerieElgin) + "_20240315_100000";
    EXPECT_FALSE(plat::FileExists(base + ".TXT"));
    EXPECT_EQ(till.Mostradas().back(), "Erro de comunicação.");
}

TEST_F(Elgin, CashIsPaidByItsCodeAndTheOthersByName) {
    Venda(10);
    auto& e = Encerramento();
    e.VlrCheque = 4;
    e.VlrDinheiro = 6;
    ASSERT_TRUE(ecf->fechaCupom());
    const auto pagamentos = Comandos("PagaCupom");
    ASSERT_EQ(pagamentos.size(), 2u);
    EXPECT_EQ(pagamentos[0]["arguments"][2], (nlohmann::json{{"NomeMeioPagamento", "CHEQUE"}, {"Valor", "4,00"}}));
    // Cash is identified by the code "-2" and comes after the cheque, which goes by name. Values
    // carry two decimals, and 4 + 6 covers the item of 10.
    EXPECT_EQ(pagamentos[1]["arguments"][2], (nlohmann::json{{"CodMeioPagamento", "-2"}, {"Valor", "6,00"}}));
    EXPECT_EQ(emu.Estado()["ccf"], 1);
}

TEST_F(Elgin, ManagementReportsAlwaysOpenReport01) {
    for (const char* tipo : {"M", "", "D"}) {
        // Marked on each pass so that index 0 is the report just printed and not the one of the
        // first type.
        emu.MarcaDiario();
        ASSERT_TRUE(ecf->relatorioGerencial({"LINHA"}, tipo, true, true)) << tipo;
        EXPECT_EQ(Comandos("AbreGerencial")[0]["arguments"][2]["CodGerencial"], "01") << tipo;
        // Lines are filled with blanks up to 48 columns, unlike the DataRegis driver, which trims
        // them.
        EXPECT_EQ(Comandos("ImprimeTexto")[0]["arguments"][2]["TextoLivre"], plat::PadRight("LINHA", 48));
    }
}

TEST_F(Elgin, PendingReductionIsAssumedWhenTheLibraryFails) {
    EXPECT_FALSE(ecf->verificaZPendente());
    Reinicia({{"business_date", "14/03/2024"}});
    EXPECT_TRUE(ecf->verificaZPendente());
    // Puts the business day back in step with the clock, so the next true can come from nothing
    // but the failed call.
    Reinicia({});
    Roteiro({{{"fn", "Elgin_VerificaZPendente"}, {"result", -10}}});
    EXPECT_TRUE(ecf->verificaZPendente());
}

// An empty answer is not kept, so the second call reads 9. Opening takes 10 and cancelling takes
// 11, and the 9 read earlier must not be returned again.
TEST_F(Elgin, CooAfterAFailedReadIsReadAgain) {
    Reinicia({{"coo", 9}});
    Roteiro({{{"fn", "cmd:LeInteiro"}, {"result", 8000}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getNumeroCupom(), "");
    EXPECT_TRUE(till.Mostradas().empty());
    EXPECT_EQ(ecf->getNumeroCupom(), "000009");
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    ASSERT_TRUE(ecf->cancelaCupom());
    EXPECT_EQ(ecf->getNumeroCupom(), "000011");
}

TEST_F(Elgin, ErrorsShowOnlyWhileMessagesAreOn) {
    // Count 0 makes the command fail on both calls; with the default the second would succeed and
    // prove nothing about the flag.
    Roteiro({{{"fn", "cmd:AbreGaveta"}, {"count", 0}, {"result", 8000}}});
    EXPECT_FALSE(ecf->abreGaveta());
    EXPECT_EQ(till.Mostradas(), std::vector<std::string>{"Comando fora de seqüência."});
    ecf->mostraMensagens = false;
    till.Mensagens->Clear();
    EXPECT_FALSE(ecf->abreGaveta());
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(Elgin, RefusedItemDiscountLeavesTheItemWithoutIt) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("1", "ITEM", 1, 5);
    item.DescontoVlr = 9;   // more than the item: refused
    // The item itself was accepted, so the sale goes on and the answer is true although the
    // discount was refused.
    ASSERT_TRUE(ecf->vendeItem());
    // The driver clears the discount in the item, which keeps the till's figures equal to what the
    // printer registered.
    EXPECT_EQ(item.DescontoVlr, 0);
    EXPECT_EQ(Comandos("AcresceItemFiscal")[0]["arguments"][2]["ValorAcrescimo"], "-9");
}

TEST_F(Elgin, DetailTapeByCooFormatsTheFreshDownload) {
    Venda(5);
    Encerramento().VlrDinheiro = 5;
    ASSERT_TRUE(ecf->fechaCupom());
    const std::string destino = (till.Pasta() / "fita.txt").string();
    ASSERT_TRUE(ecf->downloadMFDPorCOO(destino, "000001", "000001"));
    const auto formato = emu.Chamadas("Elgin_FormatoDadosMFD");
    ASSERT_EQ(formato.size(), 1u);
    // The formatter must be given the very file that the download wrote, otherwise the tape could
    // come from older data.
    EXPECT_EQ(formato[0]["arguments"][0], emu.Chamadas("Elgin_DownloadMFD")[0]["arguments"][0]);
    EXPECT_EQ(formato[0]["arguments"][3], "2");
    EXPECT_NE(plat::ReadFileBytes(destino).find("COO:000001 CF"), std::string::npos);
}

TEST_F(Elgin, ReductionDataFromTheLastReductionRecord) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 2, 10);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 20;
    ASSERT_TRUE(ecf->fechaCupom());
    // The data read next comes from the last reduction, so one has to be made after the sale; 2 x
    // 10 gives both the T1800 total and the grand total of 20.
    ASSERT_TRUE(ecf->reducaoZ());
    auto dados = ecf->getDadosReducaoZ();
    ASSERT_TRUE(dados);
    EXPECT_EQ(dados->Crz, "0001");
    EXPECT_EQ(dados->GrandeTotal, "20,00");
    ASSERT_GE(dados->Aliquotas.Count(), 1);
    EXPECT_EQ(dados->Aliquotas.GetItem(0)->Codigo, "T1800");
    EXPECT_DOUBLE_EQ(dados->Aliquotas.GetItem(0)->Valor, 20);
}

TEST_F(Elgin, ReadingToFileRecordsItsPathAndSignsTheLines) {
    mvtest::CriaChaveEAD(till.Pasta());
    // Creates reduction 1, the one the reading below asks for as both first and last.
    ASSERT_TRUE(ecf->reducaoZ());
    auto lista = ecf->leituraMFCompletaReducaoArquivo("0001", "0001");
    ASSERT_TRUE(lista);
    // With fewer than two lines, the title and the EAD line checked below could not be separate
    // lines.
    ASSERT_GE(lista->size(), 2u);
    EXPECT_EQ(lista->front(), "LEITURA DA MEMORIA FISCAL");
    EXPECT_EQ(lista->back().substr(0, 3), "EAD");
    const auto chamada = emu.Chamadas("Elgin_LeituraMemoriaFiscalSerialReducao");
    ASSERT_EQ(chamada.size(), 1u);
    EXPECT_EQ(chamada[0]["arguments"], (nlohmann::json{"0001", "0001", "c"}));
    const std::string ini = plat::ReadFileBytes((till.Pasta() / "Elgin.ini").string());
    // The Path entry holds the full path of the ini file itself.
    EXPECT_NE(ini.find("Path=" + (till.Pasta() / "Elgin.ini").string()), std::string::npos);
}

// The library's output is reworked: its closing TRAILER line is removed, an EAD line is added, and
// the result goes to the fiscal files folder under a fixed name. The raw file beside the
// executable must be gone afterwards.
TEST_F(Elgin, BinaryFiscalMemoryFileLosesItsLastLineAndIsSigned) {
    mvtest::CriaChaveEAD(till.Pasta());
    std::string arquivo;
    const TDateTime dia = plat::EncodeDate(2024, 3, 15);
    ASSERT_TRUE(ecf->geraArquivoMFPorData(arquivo, 2, dia, dia));
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    const std::string texto = plat::ReadFileBytes(pasta + "ArqElgin_Binario.TXT");
    EXPECT_EQ(texto.find("TRAILER"), std::string::npos);
    EXPECT_NE(texto.find("E1420240315"), std::string::npos);
    EXPECT_NE(texto.find("\r\nEAD"), std::string::npos);
    EXPECT_FALSE(plat::FileExists(plat::BesideExe("A" + std::string(kSerieElgin) + "_20240315_20240315.txt")));
    // The 2 passed to geraArquivoMFPorData reaches the library unchanged.
    EXPECT_EQ(emu.Chamadas("Elgin_GeraRFDBinario")[0]["arguments"][3], 2);
    // Handed over: the channel was closed around the call and opened again.
    EXPECT_EQ(emu.Chamadas("DLLG2_EncerraDriver").size(), 1u);
    EXPECT_EQ(emu.Chamadas("DLLG2_IniciaDriver").size(), 1u);
}

TEST_F(Elgin, AtoCotepeByCooNamesItsTextFile) {
    std::string arquivo;
    ASSERT_TRUE(ecf->geraAtoCotepeMFDPorCOO("1", "12", arquivo));
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    const std::string stem = std::string(kSerieElgin) + "_20240315_100000";
    // The path comes back through the last argument. The text file has an "MFD" prefix, while the
    // binary it is generated from uses the bare stem with an .MFD extension.
    EXPECT_EQ(arquivo, pasta + "MFD" + stem + ".TXT");
    EXPECT_TRUE(plat::FileExists(arquivo));
    const auto gera = emu.Chamadas("Elgin_GeraArquivoATO17Binario");
    ASSERT_EQ(gera.size(), 1u);
    EXPECT_EQ(gera[0]["arguments"][0], pasta + stem + ".MFD");
    EXPECT_EQ(gera[0]["arguments"][2], "000001");
    EXPECT_EQ(gera[0]["arguments"][4], "C");
    // No hand-over around these calls: the channel stayed open.
    EXPECT_TRUE(emu.Chamadas("DLLG2_EncerraDriver").empty());
}

} // namespace
