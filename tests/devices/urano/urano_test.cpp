// The Urano drivers end to end against the "Dll1efc3.dll" and "Dll2efc3.dll" emulators.
#include <gtest/gtest.h>

#include <filesystem>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "devices/urano/urano.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

// Common ground for both driver models: an emulated till, an emulated fiscal library and a driver
// of type T installed as the fiscal printer. The constructor sets the emulator's serial, clock and
// coupon counter before the driver loads its library and totalisers. It then marks the journal, so
// a test sees only the calls it causes itself.
template <class T>
class UranoBase : public ::testing::Test {
protected:
    explicit UranoBase(const char* biblioteca = "Dll1efc3.dll")
        : till("URANO", "URANO/1EFC", "UR000777"), emu(biblioteca) {
        emu.Reset({{"serial", "UR000777"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}});
        auto d = std::make_unique<T>();
        // ecf is a borrowed pointer; the installed printer owns the driver after the move below.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }
    // Makes the emulator answer the named library functions with the results given, so that
    // failures can be provoked.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    T* ecf = nullptr;
};

using Urano = UranoBase<TUrano>;

// Same setup with the other model's library, whose emulator name has to reach the base constructor
// before the driver is loaded.
class Urano2EFC : public UranoBase<TUrano2EFC> {
protected:
    Urano2EFC() : UranoBase<TUrano2EFC>("Dll2efc3.dll") {}
};

TEST_F(Urano, PortIsComAndTheWholePortNumber) {
    EXPECT_EQ(TUrano::portaUrano("COM3"), "COM3");
    EXPECT_EQ(TUrano::portaUrano("COM10"), "COM10");
    RegistraUrano();
    EXPECT_NE(dynamic_cast<TUrano*>(ControlePDV()->criaImpressora().get()), nullptr);
    // The model is read when the printer is created, so changing the parameter after registration
    // is enough to get the other driver.
    till.Params->Modelo = "URANO/2EFC";
    EXPECT_NE(dynamic_cast<TUrano2EFC*>(ControlePDV()->criaImpressora().get()), nullptr);
    TUrano outro;
    outro.carregaBiblioteca();
    const auto inicia = emu.Chamadas("InicializaDLL");
    ASSERT_FALSE(inicia.empty());
    // The last InicializaDLL entry belongs to outro, the driver loaded just before.
    EXPECT_EQ(inicia.back()["arguments"][0], "COM2");
    EXPECT_EQ(outro.prefixosAliquota.SubstituicaoICMS, "FF");
}

TEST_F(Urano, ReturnCodes) {
    // Each case gives the library's return code, the driver's result and the text shown to the
    // operator. 48, 0 and 118 all count as success and show nothing. 58 shows nothing either but
    // is a failure, so an empty message does not prove success.
    struct Caso {
        int codigo;
        bool resultado;
        std::string mensagem;
    } casos[] = {{48, true, ""},
                 {0, true, ""},
                 {118, true, ""},
                 {58, false, ""},
                 {50, false, "Redução Z Pendente."},
                 {3, false, "Falha no acesso a porta serial."},
                 {10, false, "Timeout na recepção da resposta da impressora."}};
    for (const auto& c : casos) {
        // Emulator and messages are cleared for each case, because the comparison below takes the
        // whole list of shown messages and a leftover one would break it.
        emu.Reset({{"serial", "UR000777"}, {"clock", mvtest::TTillEmulado::kRelogio}});
        till.Mensagens->Clear();
        Roteiro({{{"fn", "Relatorio_XZ"}, {"result", c.codigo}}});
        EXPECT_EQ(ecf->leituraX(), c.resultado) << c.codigo;
        EXPECT_EQ(till.Mostradas(), c.mensagem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.mensagem})
            << c.codigo;
    }
    int comTexto = 0;
    // Counts the codes from 0 to 199 that have a text. Adding or removing an entry in that range
    // changes the total, so the expected number must be changed with it.
    for (int c = 0; c < 200; ++c) comTexto += !TUrano::textoRetorno(c).empty();
    EXPECT_EQ(comTexto, 102);
}

TEST_F(Urano, ItemFieldsByTaxCodeAndDecimals) {
    // The tax codes "II" and "FF" are sent as the indexes "17" and "16", while "03" goes out
    // unchanged. The price travels as an integer scaled by the decimals: 1.5 is "1500" with three
    // and "150" with two. 2.999 with two decimals becomes "300", so it is rounded and not cut to
    // "299".
    struct Caso {
        const char* aliquota;
        int decimais;
        double preco;
        const char* indice;
        const char* enviado;
        const char* ultimo;
    } casos[] = {{"II", 3, 1.5, "17", "1500", "2"}, {"FF", 2, 1.5, "16", "150", "0"}, {"03", 2, 2.999, "03", "300", "0"}};
    for (const auto& c : casos) {
        till.Params->DecimaisValor = c.decimais;
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, c.preco, c.aliquota);
        emu.MarcaDiario();
        EXPECT_TRUE(ecf->vendeItem()) << c.aliquota;
        const auto v = emu.Chamadas("VendaItem");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0]["arguments"][4], c.indice);
        EXPECT_EQ(v[0]["arguments"][3], c.enviado);
        EXPECT_EQ(v[0]["arguments"][6], c.ultimo);
        // The coupon is cancelled and the controller's flag cleared so that the next case can open
        // its own.
        ASSERT_TRUE(ecf->cancelaCupom());
        ControlePDV()->setCupomAberto(false);
    }
}

// A sale of 15,00 is paid with 10,00 in cash and 5,00 by card. Amounts are sent in cents, so the
// calls carry "1000" and "500". The last argument is "0" on the first payment and "1" on the
// second.
TEST_F(Urano, CashIsPaidBeforeTheCard) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 15);
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento e;
    e.IndicadorDescAcresc = "D";
    e.VlrDinheiro = 10;
    e.VlrCartao = 5;
    ecf->Encerramento = &e;
    if (!e.Cartoes) e.Cartoes = std::make_unique<TColCartoes>();
    e.Cartoes->Add(new TCartao())->Valor = 5;
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->fechaCupom());
    // The driver holds a plain pointer to the local e, so it is cleared before e goes out of
    // scope.
    ecf->Encerramento = nullptr;
    const auto p = emu.Chamadas("Pagamento");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]["arguments"], (nlohmann::json{"01", " ", "1000", "0"}));
    EXPECT_EQ(p[1]["arguments"], (nlohmann::json{"03", " ", "500", "1"}));
    EXPECT_EQ(emu.Chamadas("FechaCupom").size(), 1u);
    e.Cartoes->Limpa();
}

// The answer follows the controller's flag in both directions. The empty journal shows that the
// library was not called at all, so asking has no effect on the printer.
TEST_F(Urano, CouponOpenIsOnlyAQuery) {
    EXPECT_FALSE(ecf->isCupomAberto());
    ControlePDV()->setCupomAberto(true);
    EXPECT_TRUE(ecf->isCupomAberto());
    ControlePDV()->setCupomAberto(false);
    EXPECT_TRUE(emu.Diario().empty());
}

// Two requests give two LeRegistrador calls, so the till number is not cached. The coupon counter
// 41 set in the constructor comes back padded to six digits, the intervention count to four.
TEST_F(Urano, TillNumberIsAskedEveryTime) {
    ecf->getNumeroCaixa();
    ecf->getNumeroCaixa();
    EXPECT_EQ(emu.Chamadas("LeRegistrador").size(), 2u);
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
    EXPECT_EQ(ecf->getNumeroIntervencoes(), "0001");
}

TEST_F(Urano, DaylightSavingModeFollowsTheSetting) {
    ASSERT_TRUE(ecf->programaHorarioVerao());
    EXPECT_EQ(emu.Chamadas("ProgramaRelogio")[0]["arguments"][0], "1");
    // The section is appended to the existing settings, which are read in full before the file is
    // rewritten. The same driver then sends "2" instead of "1", so the setting is looked up on
    // each call and not only when the driver is loaded.
    plat::WriteFileBytes((till.Pasta() / "MirvanoECF.Ini").string(),
                         plat::ReadFileBytes((till.Pasta() / "MirvanoECF.Ini").string()) +
                             "\n[URANO]\nDISABLEAUTODAYLIGHTTIMESET=S\n");
    ASSERT_TRUE(ecf->programaHorarioVerao());
    EXPECT_EQ(emu.Chamadas("ProgramaRelogio")[1]["arguments"][0], "2");
}

TEST_F(Urano, ReadingToFileIsLoadedAndTheFileDeleted) {
    ASSERT_TRUE(ecf->reducaoZ());
    // The true asks for the reading as a file, which the library sees as "3" in its first
    // argument. The driver loads RETORNO.TXT into the returned list and then deletes it, so the
    // list is the only copy left.
    auto lista = ecf->leituraMemoriaFiscalReducao("1", "1", true);
    ASSERT_TRUE(lista);
    ASSERT_FALSE(lista->empty());
    EXPECT_EQ(lista->front(), "LEITURA DA MEMORIA FISCAL");
    EXPECT_EQ(emu.Chamadas("LeituraMF")[0]["arguments"][0], "3");
    EXPECT_FALSE(plat::FileExists(plat::BesideExe("RETORNO.TXT")));
    EXPECT_EQ(till.Mostradas().back(), "Arquivo gerado com sucesso.");
}

TEST_F(Urano2EFC, ChequeLayoutFileIsWrittenAndDeletedAfterTheWait) {
    // The layout is written directly first because imprimeCheque deletes the file, and its content
    // could not be examined afterwards.
    const std::string layout = ecf->gravaLayoutCheque("0341");
    EXPECT_EQ(std::filesystem::path(layout).filename(), "LAYOUTCHEQUEBANCO0341.TXT");
    EXPECT_EQ(plat::ReadFileBytes(layout).substr(0, 12), "Banco[341]\r\n");
    ASSERT_TRUE(ecf->imprimeCheque("0341", "FULANO", 1234.5, "CIDADE", plat::EncodeDate(2024, 3, 15), ""));
    const auto c = emu.Chamadas("ImprimeCheque");
    ASSERT_EQ(c.size(), 1u);
    // The bank code loses its leading zero in the call and inside the layout, but the file name
    // keeps all four digits. The amount 1234.5 is sent in cents as "123450".
    EXPECT_EQ(c[0]["arguments"][1], "341");
    EXPECT_EQ(c[0]["arguments"][2], "123450");
    EXPECT_EQ(c[0]["arguments"][5], " ");
    // Comparing the whole list proves that there was exactly one wait. The pause is recorded by
    // the till's support object.
    EXPECT_EQ(till.Pausas->waits, std::vector<int>{12000});
    EXPECT_FALSE(plat::FileExists(layout));
}

} // namespace
