// Orvalen's point-of-sale start on an embedded database: the data module, the device of the
// settings bound before its totalisers are read, and the empty device when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "devices/registrodispositivos.h"
#include "inicioecf.h"
#include "platform/base/exception.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

struct Inicio {
    explicit Inicio(const std::string& impressora)
        : till("", impressora + "[TOTALIZADORES]\nDINHEIRO=01-DINHEIRO\nCARTAO=03-CARTAO\n") {
        till.SemeiaParametros();
        // The start creates what is missing: nothing of the fixture's own.
        DefineImpressoraFiscal(nullptr);
        DefineControlePDV(nullptr);
    }
    ~Inicio() {
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
        conexao.reset();
    }
    TTillFixture till;
    std::unique_ptr<plat::db::Connection> conexao;
};

TEST(InicioOrvalen, DemonstrationDeviceWithItsTotalisers) {
    Inicio i("[IMPRESSORA]\nMARCA=DEMONSTRAÇÃO\n");
    ASSERT_TRUE(CarregaConfiguracaoPdv(i.conexao));
    ASSERT_NE(ControlePDV(), nullptr);
    ASSERT_NE(DmPdvFisc(), nullptr);
    ASSERT_NE(ImpressoraFiscal(), nullptr);
    EXPECT_EQ(typeid(*ImpressoraFiscal()), typeid(TJixImp));
    EXPECT_EQ(ImpressoraFiscal()->totalizadores.codCartao, "03");
    EXPECT_EQ(ImpressoraFiscal()->totalizadores.nomeDinheiro, "DINHEIRO");
    EXPECT_TRUE(i.till.Mensagens->shown.empty());
}

TEST(InicioOrvalen, UnknownBrandLeavesNoDevice) {
    Inicio i("[IMPRESSORA]\nMARCA=OUTRA\n");
    ASSERT_TRUE(CarregaConfiguracaoPdv(i.conexao));
    EXPECT_NE(DmPdvFisc(), nullptr);
    EXPECT_EQ(ImpressoraFiscal(), nullptr);
    EXPECT_THROW(DispositivoFiscal(), std::runtime_error);
}

TEST(InicioOrvalen, BindingFailureIsShownAndLeavesNoDevice) {
    // The start registers the real driver; without the vendor library beside it, binding fails.
    ::unsetenv("MV_VENDOR_LIB_DIR");
    Inicio i("[IMPRESSORA]\nMARCA=BEMATECH\nMODELO=MP20-FI II\n");
    EXPECT_TRUE(CarregaConfiguracaoPdv(i.conexao));
    EXPECT_EQ(ImpressoraFiscal(), nullptr);
    ASSERT_EQ(i.till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(i.till.Mensagens->shown[0].text,
              "Não foi possível carregar a biblioteca BEMAFI32.DLL!\rO ECF pode não funcionar corretamente.");
}

} // namespace
