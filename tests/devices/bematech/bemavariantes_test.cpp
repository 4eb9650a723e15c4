// The Bematech MP-25, TH2000 and TH6000 models end to end against the "BEMAFI32.DLL" emulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devices/bematech/bemavariantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

namespace fs = std::filesystem;

// The same start for any driver model given as T: till, emulator, registration, load, and the
// journal mark last. Keeping the pointer as T* lets a test call functions that only its model has.
template <class T>
class Variante : public ::testing::Test {
protected:
    explicit Variante(bool completa = false) : till("BEMATECH", "MP2000-THFI", "BE000123"), emu("BEMAFI32.DLL") {
        emu.Reset({{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}});
        ::setenv("MV_DRIVE_ROOT", (till.Pasta() / "drive").c_str(), 1);
        fs::create_directories(till.Pasta() / "drive" / "c");
        // The option has to be set before the library is loaded below, so that the driver finds it
        // when it binds its functions.
        till.Params->UsaBematechVariante = completa;
        auto d = std::make_unique<T>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }
    ~Variante() override { ::unsetenv("MV_DRIVE_ROOT"); }
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    // Borrowed: the global registration owns the driver.
    T* ecf = nullptr;
};

using MP25 = Variante<TBemaMP25>;
using TH6000 = Variante<TBemaTH6000>;

// A TH2000 on a till that sells with the complete call. That sale needs the operation's fiscal
// codes from the closing, so a closing with an operation type is attached before the first item.
class TH2000Completa : public Variante<TBemaTH2000> {
protected:
    TH2000Completa() : Variante<TBemaTH2000>(true) {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento->TipoOperacao->NOP = "5102/5405";
        ecf->Encerramento = encerramento.get();
    }
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_F(MP25, SerialIsAskedAgainOnlyAfterAFailure) {
    Roteiro({{{"fn", "NumeroSerieMFD"}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getNumeroSerie(), "");
    EXPECT_EQ(plat::Trim(ecf->getNumeroSerie()), "BE000123");
    ecf->getNumeroSerie();
    // Three requests, two calls: the failed one, the good one that followed, and then the kept
    // value. Trimming is needed above because the serial may come padded.
    EXPECT_EQ(emu.Chamadas("NumeroSerieMFD").size(), 2u);
}

TEST_F(MP25, FailedFirmwareReadIsAskedAgain) {
    Roteiro({{{"fn", "VersaoFirmwareMFD"}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getVersaoFirmware(), "");
    EXPECT_EQ(ecf->getVersaoFirmware(), "01.00.");
    ecf->getVersaoFirmware();
    // As with the serial, a failed read leaves nothing stored, so the second request calls again
    // and the third does not.
    EXPECT_EQ(emu.Chamadas("VersaoFirmwareMFD").size(), 2u);
}

TEST_F(MP25, SintegraPassesMonthAndYearAndDropsTheOldFileFirst) {
    const fs::path arquivo = till.Pasta() / "SINTEGRA.TXT";
    // A file left from an earlier run could pass for the result of a failed one. The driver
    // removes it before the call, so after a failure no file is there at all.
    std::ofstream(arquivo) << "VELHO";
    Roteiro({{{"fn", "RelatorioSintegraMFD"}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->geraSintegra(3, 2024));
    EXPECT_FALSE(fs::exists(arquivo));
    const auto args = emu.Chamadas("RelatorioSintegraMFD")[0]["arguments"];
    EXPECT_EQ(args[0], 63);
    EXPECT_EQ(args[1], arquivo.string());
    // Month and year are sent as text, the month filled up to two digits, so 3 becomes 03.
    EXPECT_EQ(args[2], "03");
    EXPECT_EQ(args[3], "2024");
    EXPECT_TRUE(ecf->geraSintegra(3, 2024));
    EXPECT_TRUE(fs::exists(arquivo));
}

// Two steps: the memory is downloaded to Download.MFD, then that file is turned into text at the
// destination with the same range. Numbers longer than six characters are cut at the right,
// 0000150 becoming 000015, so a caller has to pass them with the significant digits in the first
// six.
TEST_F(MP25, MfdDownloadByCooTakesTheFirstSixCharacters) {
    const std::string destino = (till.Pasta() / "mfd.txt").string();
    EXPECT_TRUE(ecf->downloadMFDPorCOO(destino, "0000150", "0002000"));
    const auto baixa = emu.Chamadas("DownloadMFD")[0]["arguments"];
    EXPECT_EQ(baixa, nlohmann::json({(till.Pasta() / "Download.MFD").string(), "2", "000015", "000200", "1"}));
    const auto formato = emu.Chamadas("FormatoDadosMFD")[0]["arguments"];
    EXPECT_EQ(formato, nlohmann::json({(till.Pasta() / "Download.MFD").string(), destino, "0", "2", "000015", "000200", "1"}));
    EXPECT_TRUE(fs::exists(destino));
    EXPECT_TRUE(ecf->downloadMFDPorData(destino, plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 15)));
    // By date the same argument holds the day, month and year in two digits each.
    EXPECT_EQ(emu.Chamadas("DownloadMFD")[1]["arguments"][2], "010324");
}

TEST_F(MP25, FailedLastDocumentReadGivesNoDateAndNoTime) {
    // The count of 2 covers both requests below, since the date and the time each make a call of
    // their own and a failure is not kept.
    Roteiro({{{"fn", "DataHoraUltimoDocumentoMFD"}, {"result", 0}, {"count", 2}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getDataUltimoDocumento(), TDateTime());
    EXPECT_EQ(ecf->getHoraUltimoDocumento(), "");
    // The third call answers day, month, year, hour, minute and second in two digits each, from
    // which the date 15/03/2024 is taken.
    Roteiro({{{"fn", "DataHoraUltimoDocumentoMFD"}, {"call", 3}, {"answer", "150324101530"}}});
    EXPECT_EQ(ecf->getDataUltimoDocumento(), plat::EncodeDate(2024, 3, 15));
}

TEST_F(MP25, FactoryCreatesTheModelsOfTheBrand) {
    RegistraBematechVariantes();
    struct Caso {
        std::string modelo;
        bool th6000;
    } casos[] = {{"MP2000-THFI", false}, {"MP7000-THFI", true}};
    for (const auto& c : casos) {
        till.Params->Modelo = c.modelo;
        auto d = ControlePDV()->criaImpressora();
        // TBemaTH6000 derives from TBemaTH2000, so this cast succeeds for both models and the next
        // one tells them apart.
        ASSERT_NE(dynamic_cast<TBemaTH2000*>(d.get()), nullptr) << c.modelo;
        EXPECT_EQ(dynamic_cast<TBemaTH6000*>(d.get()) != nullptr, c.th6000) << c.modelo;
    }
}

// The operation holds two codes split by a slash: the first goes with ordinary items, the second
// with items under substitution. With 5102/5405 an S item is sent as 5405 and an N item as 5102.
// When there is no slash, the S item gets the whole text and the N item is left without a code and
// refused. Situation 010 is refused although a code could be found.
TEST_F(TH2000Completa, CfopAndCstRulesOfTheCompleteSale) {
    struct Caso {
        std::string substituicao, situacao, nop;
        std::string cfop;       // sent, or empty when refused
        std::string mensagem;   // shown when refused
    } casos[] = {
        {"S", "060", "5102/5405", "5405", ""},
        {"N", "000", "5102/5405", "5102", ""},
        {"N", "010", "5102/5405", "", "Venda não permitida para CST 010"},
        {"N", "000", "5102", "", "Codigo do CFOP vazio!"},
        {"S", "060", "5102", "5102", ""},
    };
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    for (const auto& c : casos) {
        till.Mensagens->Clear();
        // The journal is marked for each row, so the calls counted below belong to this item and
        // not to one sold before.
        emu.MarcaDiario();
        encerramento->TipoOperacao->NOP = c.nop;
        auto& item = till.Item("1", "ITEM", 1.5, 2.5, "01");
        item.SubsTrib = c.substituicao;
        item.CodTribut00 = c.situacao;
        const bool vendeu = ecf->vendeItem();
        const auto chamadas = emu.Chamadas("VendeItemCompleto");
        if (c.cfop.empty()) {
            EXPECT_FALSE(vendeu) << c.situacao << c.nop;
            // A refused item must not reach the printer, as the coupon is still open and the next
            // rows go on selling into it.
            EXPECT_TRUE(chamadas.empty());
            EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{c.mensagem}));
        } else {
            EXPECT_TRUE(vendeu) << c.situacao << c.nop;
            ASSERT_EQ(chamadas.size(), 1u);
            const auto args = chamadas[0]["arguments"];
            // The number of arguments is asserted first because the checks below pick them by
            // position.
            ASSERT_EQ(args.size(), 64u);
            EXPECT_EQ(args[16], c.cfop);
            EXPECT_EQ(args[4], "T01");
            // Unlike the plain item sale, this call takes decimal commas: 1.5 is sent as 1,500 and
            // the price 2.5 as 2,500.
            EXPECT_EQ(args[8], "1,500");
            EXPECT_EQ(args[10], "2,500");
            // Copy counts from 1, so this is the situation code without its first digit: 060 is
            // sent as 60.
            EXPECT_EQ(args[18], plat::Copy(c.situacao, 2, 2));
            EXPECT_EQ(args[25], "500");
            EXPECT_EQ(args[26], "000");
        }
    }
}

TEST_F(TH6000, ChequeBankIsThreeDigits) {
    struct Caso {
        // The bank is brought to three digits from the right: 7 is filled up to 007, and 0001
        // loses its leading zero to become 001.
        std::string banco, enviado;
    } casos[] = {{"7", "007"}, {"0001", "001"}};
    for (const auto& c : casos) {
        EXPECT_TRUE(ecf->imprimeCheque(c.banco, "FULANO", 12.5, "CIDADE", plat::EncodeDate(2024, 3, 15), "MSG"));
        const auto args = emu.Chamadas("ImprimeChequeMFD").back()["arguments"];
        EXPECT_EQ(args[0], c.enviado);
        EXPECT_EQ(args[1], "12,5");
        // The name fills a field of 45 characters, 6 of text and 39 blanks, whereas the amount
        // above is sent without padding or a second decimal.
        EXPECT_EQ(args[2], "FULANO" + std::string(39, ' '));
        EXPECT_EQ(args[4], "15/03/2024");
        EXPECT_EQ(args[6], "0");
    }
}

} // namespace
