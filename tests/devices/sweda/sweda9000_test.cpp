// The Sweda IFS-9000 drivers end to end against the "SWECF.DLL" emulator: the commands they send.
#include <gtest/gtest.h>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "devices/sweda/sweda9000.h"
#include "platform/datetime/datetime.h"
#include "sale/encerramento.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

// Runs a driver of type T against an emulated printer. The constructor gives the emulator the
// till's serial number, installs the driver, loads its library and totalisers, and marks the
// journal last, so Comandos() returns what a test sends and nothing from the set-up.
template <class T>
class Sweda9000Base {
protected:
    Sweda9000Base() : till("SWEDA", "IFS-9000I", "SW000900"), emu("SWECF.DLL") {
        emu.Reset({{"serial", "SW000900"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}});
        auto d = std::make_unique<T>();
        // The plain pointer is taken before ownership moves away, because d can't be used
        // afterwards.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }
    // Turns a journal text such as ESC ".12N}" into ".12N". Texts without the ESC are left out, as
    // are the reads starting with ".27" and the exact command ".28".
    std::vector<std::string> Comandos() {
        std::vector<std::string> r;
        for (std::string c : emu.Textos("ordinal_3")) {
            if (c.empty() || c[0] != '\x1b') continue;
            c.erase(0, 1);
            if (!c.empty() && c.back() == '}') c.pop_back();
            if (c.rfind(".27", 0) == 0 || c == ".28") continue;   // the driver's own reads
            r.push_back(c);
        }
        return r;
    }
    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    T* ecf = nullptr;
};

class Sweda9000 : public Sweda9000Base<TSweda9000>, public ::testing::Test {};
class Sweda9000IE : public Sweda9000Base<TSweda9000IE>, public ::testing::Test {};

TEST_F(Sweda9000, FactoryCreatesBothModels) {
    RegistraSweda9000();
    EXPECT_NE(dynamic_cast<TSweda9000*>(ControlePDV()->criaImpressora().get()), nullptr);
    till.Params->Modelo = "IFS-9000IE";
    EXPECT_NE(dynamic_cast<TSweda9000IE*>(ControlePDV()->criaImpressora().get()), nullptr);
    EXPECT_EQ(ecf->fechaSemVinculado, ".12N");
    EXPECT_EQ(ecf->fechaComVinculado, ".12S");
}

// The coupon discount goes out in cents, zero-filled to sixteen digits: 1234.56 ends as 123456,
// followed by "S". The journal is marked after the sale, so the item's own discount of 1.50 isn't
// in the list.
TEST_F(Sweda9000, CouponDiscountText) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("1", "ITEM", 1, 2000);
    item.DescontoVlr = 1.50;
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento e;
    e.IndicadorDescAcresc = "D";
    e.VlrDescAcresc = 1234.56;
    ecf->Encerramento = &e;
    emu.MarcaDiario();
    ecf->iniciaFechamento();
    // The closing lives on this test's stack while the installed driver outlives it, so the
    // pointer is taken back here.
    ecf->Encerramento = nullptr;
    EXPECT_EQ(Comandos(), std::vector<std::string>{".030000000000123456S"});
}

// An item discount is a second command after the ".01" of the sale: 1.50 becomes 150, filled to
// sixteen digits. The driver leaves the item's own value unchanged.
TEST_F(Sweda9000, ItemDiscountText) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("1", "ITEM", 1, 20);
    item.DescontoVlr = 1.50;
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->vendeItem());
    const auto c = Comandos();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].substr(0, 3), ".01");
    EXPECT_EQ(c[1], ".020000000000000150");
    EXPECT_DOUBLE_EQ(item.DescontoVlr, 1.50);
}

// The day is the test's own: read twice from the real clock, it could change between the reads.
TEST_F(Sweda9000, WithdrawalSendsTheCashCommand) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    ASSERT_TRUE(ecf->sangria("", 10.00));
    // The 10.00 becomes 000000001000 in cents. The two adjacent literals form one command, amount
    // then date.
    EXPECT_EQ(Comandos(), (std::vector<std::string>{".1901", ".07SA000000001000" "20/05/2026", ".1001000000001000",
                                                    ".12N0" + std::string(40, ' ')}));
}

// The same withdrawal on this model goes from ".07SA" straight to ".12N0", without the ".10"
// payment.
TEST_F(Sweda9000IE, WithdrawalSendsNoCashCommand) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    ASSERT_TRUE(ecf->sangria("", 10.00));
    EXPECT_EQ(Comandos(),
              (std::vector<std::string>{".1901", ".07SA000000001000" "20/05/2026", ".12N0" + std::string(40, ' ')}));
}

} // namespace
