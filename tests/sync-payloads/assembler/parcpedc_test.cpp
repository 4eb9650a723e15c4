/*
 * Reads an order's installment plan from PARCPEDC through TParcpedcDao and checks that
 * AdicionaParcelasAvulsas writes the positive installments, in column order, into the receipt's
 * XML.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/parcpedc.h"

using payloadteste::Ambiente;

TEST(ParcelasPedido, ParcelasPositivasViramParcelasAvulsasEmOrdem) {
    Ambiente a;
    // Installments 2 (zero) and 4 (negative) are dropped. Number 3 stays although it is only
    // 0.001, so the test for a positive value is not made on an amount rounded to cents.
    a.Executa("INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRPARC01, VENCPARC01, VLRPARC02, VLRPARC03, "
              "VENCPARC03, VLRPARC04, VLRPARC05) VALUES ('001', '56', '03000001', 1234.5, '2025-03-05', 0, 0.001, NULL, "
              "-1, 99.9)");
    TParcpedcDao dao(*a.conexao);
    EXPECT_FALSE(dao.buscar("001", "56", "03000002"));
    auto plano = dao.buscar("001", "56", "03000001");
    ASSERT_TRUE(plano);
    EXPECT_EQ(plano->GetCodpedido(), "03000001");
    EXPECT_EQ(plano->GetVlrparc(1), 1234.5);
    // A due date that was never filled reads as day 0, which the XML below shows as 30/12/1899.
    EXPECT_EQ(plano->GetVencparc(24).value, 0);

    auto doc = cupom::Newcupom();
    AdicionaParcelasAvulsas(*doc, *plano);
    EXPECT_EQ(doc->XML(),
              "<cupom><parcelasAvulsas>"
              "<parcAvulsaJava><dataVenc>05/03/2025 00:00:00</dataVenc><valor>1234.5</valor></parcAvulsaJava>"
              "<parcAvulsaJava><dataVenc>30/12/1899 00:00:00</dataVenc><valor>0.001</valor></parcAvulsaJava>"
              "<parcAvulsaJava><dataVenc>30/12/1899 00:00:00</dataVenc><valor>99.9</valor></parcAvulsaJava>"
              "</parcelasAvulsas></cupom>");

    // With nothing to write, not even an empty parcelasAvulsas element is created.
    auto vazio = cupom::Newcupom();
    AdicionaParcelasAvulsas(*vazio, TParcpedc());
    EXPECT_EQ(vazio->XML(), "<cupom></cupom>");
}
