/*
 * Checks the receipt texts built from an item's serials and lots, the summing of lot quantities,
 * and a kit that holds its components. The objects are built in memory, and each list takes
 * ownership of what is added. The texts follow the current contents, so changing a lot changes the
 * next result.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "pos-records/stock/seriaislotescupom.h"

namespace {
std::unique_ptr<TLote> Lote(const char* codigo, double baixada, TDateTime fab, TDateTime val, double reservada = 0) {
    auto l = std::make_unique<TLote>();
    l->CodLote = codigo;
    l->QtdBaixada = baixada;
    l->QtdReservada = reservada;
    l->DataFabricacao = fab;
    l->DataValidade = val;
    return l;
}
}

TEST(SeriaisDoItem, TextoDosSeriais) {
    TColSerial seriais;
    EXPECT_EQ(seriais.getTexto(), "");
    auto s1 = std::make_unique<TSerial>();
    s1->SetNumero("  SN001 ");
    seriais.adicionar(std::move(s1));
    // The number is trimmed before printing. An empty list, checked above, gives no heading at
    // all.
    EXPECT_EQ(seriais.getTexto(), "Serial(is): SN001");
    auto s2 = std::make_unique<TSerial>();
    s2->SetNumero("SN002");
    seriais.adicionar(std::move(s2));
    EXPECT_EQ(seriais.getTexto(), "Serial(is): SN001, SN002");
}

TEST(LotesDoItem, SoLotesBaixadosSaoImpressos) {
    const TDateTime f1 = plat::EncodeDate(2025, 1, 2), v1 = plat::EncodeDate(2027, 3, 4);
    const TDateTime f2 = plat::EncodeDate(2025, 5, 6), v2 = plat::EncodeDate(2027, 7, 8);
    TColLotes lotes;
    EXPECT_EQ(lotes.getTexto(), "");
    EXPECT_EQ(lotes.getTextoFabricacao(), "");
    EXPECT_DOUBLE_EQ(lotes.somaQuantidade(false, ""), 0);
    lotes.adicionar(Lote("L1", 2, f1, v1, 5));
    lotes.adicionar(Lote("L2", 0, f2, v2, 1));
    // L2 is left out because nothing was withdrawn from it, even though 1 unit is reserved.
    EXPECT_EQ(lotes.getTexto(), "Lote(s): L1");
    EXPECT_EQ(lotes.getTextoFabricacao(), "Dt Fab:02/01/25");
    EXPECT_EQ(lotes.getTextoValidade(), "Dt Val:04/03/27");
    lotes.GetItem(1)->QtdBaixada = 3;
    EXPECT_EQ(lotes.getTexto(), "Lote(s): L1, L2");
    EXPECT_EQ(lotes.getTextoFabricacao(), "Dt Fab:02/01/25, 06/05/25");
    EXPECT_EQ(lotes.getTextoValidade(), "Dt Val:04/03/27, 08/07/27");
    // Withdrawn quantities give 2 + 3 = 5. The reserved sum, 5 + 1 = 6, is used only when the flag
    // is true and the text is not empty.
    EXPECT_DOUBLE_EQ(lotes.somaQuantidade(false, "x"), 5);
    EXPECT_DOUBLE_EQ(lotes.somaQuantidade(true, ""), 5);
    EXPECT_DOUBLE_EQ(lotes.somaQuantidade(true, "x"), 6);
}

TEST(LotesDoItem, NenhumLoteBaixadoCortaOCabecalho) {
    TColLotes lotes;
    lotes.adicionar(Lote("L1", 0, TDateTime(), TDateTime()));
    // The list has a lot but nothing to print, so the result is the heading less its last two
    // characters, the length of the ", " separator.
    EXPECT_EQ(lotes.getTexto(), "Lote(s)");
    EXPECT_EQ(lotes.getTextoFabricacao(), "Dt Fa");
    EXPECT_EQ(lotes.getTextoValidade(), "Dt Va");
}

TEST(KitDoItem, KitPossuiSeusComponentes) {
    TKit kit;
    kit.SetCodigo("K1");
    auto c = std::make_unique<TComponenteKit>();
    c->SetCodProd("000042");
    c->SetQuantidade(2);
    c->SetPreco(3.5);
    // The kit owns the list, and the list takes over the component, so c is empty after this line.
    kit.GetComponentes()->Add(std::move(c));
    EXPECT_EQ(kit.GetCodigo(), "K1");
    ASSERT_EQ(kit.GetComponentes()->Count(), 1);
    EXPECT_EQ(kit.GetComponentes()->GetItem(0)->GetCodProd(), "000042");
    EXPECT_DOUBLE_EQ(kit.GetComponentes()->GetItem(0)->GetQuantidade(), 2);
    EXPECT_EQ(kit.GetComponentes()->GetItem(0)->GetReservado(), 0);
}
