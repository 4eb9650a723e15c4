/*
 * Checks that the writer factory returns a TDav for sale types 0 and 10 and null for the seven
 * other types tried.
 */
#include <gtest/gtest.h>

#include "dav/escritores/dav.h"
#include "dav/venda.h"
#include "platform/db/db.h"
#include "pos-model/cupom/fabricadav.h"
#include "records/parametros.h"
#include "support/testdb.h"

namespace {

TEST(FabricaDav, EscritorPorTipoDeVenda) {
    mvtest::TestDatabase banco;
    auto conexao = banco.Connect();
    TParamdav parametros;
    parametros.Efetuarreserva = 2;
    for (int tipo : {3, 4, 5, 7, 8, 9, 11}) {
        EXPECT_EQ(TFactoryDAV::getTipoVenda(*conexao, tipo, &parametros, ""), nullptr) << tipo;
        // A type without a writer must still build a sale with its item and payment lists.
        TVenda venda(static_cast<std::uint8_t>(tipo), nullptr);
        EXPECT_TRUE(venda.vItens && venda.vPagamentos);
    }
    for (const char* marcador : {"", "X"}) {
        // The marker text must not change which writer is chosen.
        auto escritor = TFactoryDAV::getTipoVenda(*conexao, 10, &parametros, marcador);
        EXPECT_NE(dynamic_cast<TDav*>(escritor.get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<TDav*>(TFactoryDAV::getTipoVenda(*conexao, 0, &parametros, "").get()), nullptr);
}

} // namespace
