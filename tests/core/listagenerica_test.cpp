// The generic inconsistency list: rows collected by a check and shown at once through the hook.
#include <gtest/gtest.h>

#include <vector>

#include "core/listagenerica.h"

namespace {

TEST(ListaGenerica, ShowsItsRowsThroughTheHookOnlyWhenItHoldsAny) {
    std::vector<std::vector<TLinhaListaGenerica>> exibidas;
    DefineExibicaoListaGenerica([&](const std::vector<TLinhaListaGenerica>& l) { exibidas.push_back(l); });
    ListaGenericaLimpa();
    ListaGenericaMostra();
    EXPECT_TRUE(exibidas.empty());
    ListaGenericaAdiciona("000001", "Código NCM 123 é inválido.", "", "PRODUTO", "Verifique o cadastro do produto.");
    ListaGenericaAdiciona("000002", "Código NCM 456 é inválido.", "");
    EXPECT_EQ(ListaGenericaQuantidade(), 2);
    ListaGenericaMostra();
    ASSERT_EQ(exibidas.size(), 1u);
    ASSERT_EQ(exibidas[0].size(), 2u);
    EXPECT_EQ(exibidas[0][0].Codigo, "000001");
    EXPECT_EQ(exibidas[0][0].Detalhe2, "Verifique o cadastro do produto.");
    ListaGenericaLimpa();
    EXPECT_EQ(ListaGenericaQuantidade(), 0);
    ListaGenericaLibera();
    DefineExibicaoListaGenerica(nullptr);
    ListaGenericaAdiciona("1", "m", "");
    ListaGenericaMostra();  // without a hook nothing is shown and nothing fails
    EXPECT_EQ(exibidas.size(), 1u);
    ListaGenericaLimpa();
}

} // namespace
