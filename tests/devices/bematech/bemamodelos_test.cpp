// The Bematech MP-40, Yanco 8500, MP-4000 and MP-4200 models end to end against the
// "BEMAFI32.DLL" emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "devices/bematech/bemamodelos.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

namespace fs = std::filesystem;

// Runs one printer model against the emulated DLL. The constructor resets the emulator, installs
// the printer and loads it before marking the journal, so that tests see only the calls they cause
// themselves.
template <class T>
class Modelo : public ::testing::Test {
protected:
    Modelo() : till("BEMATECH", "MP4200-THFI", "BE000123"), emu("BEMAFI32.DLL") {
        // The serial equals the one the till was built with, so the printer found is the one the
        // till expects.
        emu.Reset({{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}});
        ::setenv("MV_DRIVE_ROOT", (till.Pasta() / "drive").c_str(), 1);
        fs::create_directories(till.Pasta() / "drive" / "c");
        auto d = std::make_unique<T>();
        // Ownership moves to the global printer on the next line; this plain pointer keeps the
        // concrete type within reach of the tests.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        // The library has to be loaded first, since reading the totalizers already calls into it.
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }
    ~Modelo() override {
        ::unsetenv("MV_DRIVE_ROOT");
        // The company is global, like the environment variable above, and one set by a test must
        // not reach the next.
        DefineEmpresaPdv(nullptr);
    }
    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    T* ecf = nullptr;
};

using MP40 = Modelo<TBemaMP40>;
using Yanco8500 = Modelo<TYanco8500>;
using TH4000 = Modelo<TBemaTH4000>;
using TH4200 = Modelo<TBemaTH4200>;

TEST_F(MP40, FactoryAndConstructors) {
    // Registration must come first: the factory can create only the brand and model pairs it has
    // been told about.
    RegistraBematechModelos();
    const std::pair<const char*, const char*> modelos[] = {{"BEMATECH", "MP40-FI II"}, {"YANCO", "Y-8500"},
                                                           {"YANCO", "Y-8000"},        {"BEMATECH", "MP4000-THFI"},
                                                           {"BEMATECH", "MP4200-THFI"}};
    for (auto [marca, modelo] : modelos) {
        till.Params->Marca = marca;
        till.Params->Modelo = modelo;
        EXPECT_NE(ControlePDV()->criaImpressora(), nullptr) << modelo;
    }
    EXPECT_TRUE(ecf->flagModelo1);
    EXPECT_EQ(ecf->colunas, 40);
    TYanco8000 y;
    EXPECT_FALSE(y.flagModelo1);
    EXPECT_EQ(y.prefixosAliquota.SubstituicaoICMS, "FF");
    TBemaTH4200 th;
    EXPECT_TRUE(th.flagModelo3);
    EXPECT_FALSE(th.flagModelo4);
}

// The bank code always goes out with three digits: short codes are padded, "1" to "001", and long
// ones keep their end, "12345" to "345". The amount travels as text with a decimal comma.
TEST_F(MP40, ChequeBankIsItsLastThreeDigits) {
    const std::pair<const char*, const char*> casos[] = {{"1", "001"}, {"12345", "345"}, {"341", "341"}};
    for (auto [banco, enviado] : casos) {
        // Moves the journal mark, so each case counts a single cheque call.
        emu.MarcaDiario();
        ecf->imprimeCheque(banco, "FULANO", 12.5, "CIDADE", plat::EncodeDate(2024, 3, 15), "MSG");
        const auto c = emu.Chamadas("ImprimeCheque");
        ASSERT_EQ(c.size(), 1u) << banco;
        EXPECT_EQ(c[0]["arguments"][0], enviado);
        EXPECT_EQ(c[0]["arguments"][1], "12,50");
    }
}

// Sells one item and closes the coupon with both cash and a freight letter amount. This model
// records just the cash payment and sends no more than four message lines.
TEST_F(Yanco8500, ClosingPrintsFourMessageLinesAndNoFreightLetter) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 10);
    ASSERT_TRUE(ecf->vendeItem());
    // These two calls, for the unit of measure and the longer description, are not made when this
    // model sells an item.
    EXPECT_TRUE(emu.Chamadas("UsaUnidadeMedida").empty());
    EXPECT_TRUE(emu.Chamadas("AumentaDescricaoItem").empty());
    TEncerramento e;
    e.IndicadorDescAcresc = "A";
    e.VlrCartaFrete = 2;
    e.VlrDinheiro = 10;
    ecf->Encerramento = &e;
    emu.MarcaDiario();
    // Six message lines: the digest, the till number, three fixed messages and the free text.
    till.Params->ImpNumMaqCupom = true;
    till.Params->MensagemFixa = "FIXA1";
    till.Params->MensagemFixa2 = "FIXA2";
    till.Params->MensagemFixa3 = "FIXA3";
    e.TextoLivre = "LIVRE";
    ASSERT_TRUE(ecf->fechaCupom());
    // The closing data is a local object, so the printer must not keep pointing at it after the
    // test.
    ecf->Encerramento = nullptr;
    const auto pagamentos = emu.Chamadas("EfetuaFormaPagamento");
    ASSERT_EQ(pagamentos.size(), 1u);
    EXPECT_EQ(pagamentos[0]["arguments"][0], "DINHEIRO");
    // With fewer than five lines the limit of four would not be put to the test.
    ASSERT_GE(ecf->linhasMensagem->size(), 5u);
    const std::string mensagem = emu.Chamadas("TerminaFechamentoCupom")[0]["arguments"][0];
    const TListaTextos& linhas = *ecf->linhasMensagem;
    // The printer object keeps the full list; only the text sent to the device is cut, and the
    // fifth line onwards is left out.
    EXPECT_EQ(mensagem, plat::JoinLines({linhas[0], linhas[1], linhas[2], linhas[3]}));
}

// The cards are added as 000010 and 000011 and must be reversed as 000011, then 000010. Each
// reversal is closed before the next one begins.
TEST_F(TH4000, TwoCardsAreReversedLastFirstEachWithItsClose) {
    TColCartoes cartoes;
    for (const char* coo : {"000010", "000011"}) {
        TCartao* c = cartoes.Add(new TCartao());
        c->Valor = 5;
        c->SetCupom("000009");
        c->SetCoo(coo);
    }
    // The reversals need a linked voucher to follow: the last document is a coupon.
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 10);
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento e;
    e.IndicadorDescAcresc = "A";
    e.VlrDinheiro = 10;
    ecf->Encerramento = &e;
    ASSERT_TRUE(ecf->fechaCupom());
    ecf->Encerramento = nullptr;
    // The coupon's own calls are left behind the mark; the journal read below covers only the
    // reversals.
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->estornoComprovanteVinculado("", "", "", &cartoes));
    std::vector<std::string> ordem;
    for (auto& l : emu.Diario()) {
        const std::string f = l["function"];
        // The fourth argument carries the card's COO, which shows which card each reversal belongs
        // to.
        if (f == "EstornoNaoFiscalVinculadoPosteriorMFD") ordem.push_back(f + " " + l["arguments"][3].get<std::string>());
        if (f == "FechaComprovanteNaoFiscalVinculado") ordem.push_back(f);
    }
    EXPECT_EQ(ordem, (std::vector<std::string>{"EstornoNaoFiscalVinculadoPosteriorMFD 000011",
                                               "FechaComprovanteNaoFiscalVinculado",
                                               "EstornoNaoFiscalVinculadoPosteriorMFD 000010",
                                               "FechaComprovanteNaoFiscalVinculado"}));
    cartoes.Limpa();
}

// A missing list and a card with a value but no coupon numbers are both refused with their own
// message, and neither sends a reversal to the printer.
TEST_F(TH4000, IncompleteCardsAreRefused) {
    EXPECT_FALSE(ecf->estornoComprovanteVinculado("", "", "", nullptr));
    EXPECT_EQ(till.Mostradas().back(), "Não é possível cancelar o comprovante TEF.\rCartões não identificados.");
    TColCartoes cartoes;
    cartoes.Add(new TCartao())->Valor = 5;
    EXPECT_FALSE(ecf->estornoComprovanteVinculado("", "", "", &cartoes));
    EXPECT_EQ(till.Mostradas().back(), "Não é possível cancelar o comprovante TEF.\rCartão com informações incompletas.");
    EXPECT_TRUE(emu.Chamadas("EstornoNaoFiscalVinculadoPosteriorMFD").empty());
    cartoes.Limpa();
}

TEST_F(TH4200, TillNumberIsFourDigits) {
    // Resetting again gives the emulator a till number of 1, which the model must return padded to
    // "0001".
    emu.Reset({{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"ecf", 1}});
    EXPECT_EQ(ecf->getNumeroCaixa(), "0001");
}

// Fields the company lacks are sent as "0" instead of empty text, and the month goes out with two
// digits, 3 as "03".
TEST_F(TH4200, SintegraWithoutFaxSendsZero) {
    auto empresa = std::make_unique<TEmpresa>();
    empresa->NomeEmpresa = "LOJA";
    empresa->telefone = "1133334444";
    // The company passes to the global slot here; the fixture's destructor clears it.
    DefineEmpresaPdv(std::move(empresa));
    ecf->geraSintegra(3, 2024);
    const auto c = emu.Chamadas("RelatorioSintegraMFD");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]["arguments"][0], 63);
    EXPECT_EQ(c[0]["arguments"][2], "03");
    EXPECT_EQ(c[0]["arguments"][6], "0");    // no street number
    EXPECT_EQ(c[0]["arguments"][11], "1133334444");
    EXPECT_EQ(c[0]["arguments"][12], "0");   // no fax
}

} // namespace
