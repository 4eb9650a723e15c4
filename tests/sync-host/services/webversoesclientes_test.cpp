/*
 * Checks what the version service's SOAP binding registers and how its customer record is written
 * and read back. Registration fills a process-wide table that is searched by interface and type
 * name. The record goes through WriteRecord and ReadNew on an in-memory element, so no server is
 * needed.
 */
#include <gtest/gtest.h>

#include "platform/soap/remotable.h"
#include "platform/soap/xmlnode.h"
#include "sync-host/services/webversoesclientes.h"

TEST(IwebVersoesClientes, RegisteredWithOneActionForEveryOperation) {
    RegistraIwebVersoesClientes();
    // Registering again must be harmless: the lookups below still have to find the interface and
    // its types.
    RegistraIwebVersoesClientes();
    const plat::soap::InterfaceInfo* i = plat::soap::FindInterface("IwebVersoesClientes");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->xmlNamespace, "urn:webVersoesClientesIntf-IwebVersoesClientes");
    EXPECT_EQ(i->encoding, "utf-8");
    // Both operations share the action that ends in SincronizaVersao, so the action alone doesn't
    // tell them apart.
    for (const char* op : {"SincronizaVersao", "SincronizaIdBd"})
        EXPECT_EQ(i->SoapActionOf(op), "urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao") << op;
    ASSERT_NE(i->FindOperation("SincronizaIdBd"), nullptr);
    EXPECT_EQ(i->FindOperation("SincronizaIdBd")->parameters,
              (std::vector<std::string>{"pData", "pIdBanco", "pCodCliente"}));
    for (const char* t : {"TInfoModulo", "TInfoCliente", "TParamAtualizador"})
        EXPECT_NE(plat::soap::FindType(t), nullptr) << t;
}

TEST(TInfoCliente, AnEmptyCustomerCodeIsKeptAsEightZerosAndTheModulesTravelAsAList) {
    TInfoCliente c;
    c.SetCodCliente("");
    EXPECT_EQ(c.GetCodCliente(), "00000000");
    c.SetCodCliente("00012345");
    c.QuantidadeBackup = 3;
    c.Data_Agendamento = plat::EncodeDate(2026, 5, 4);
    c.Hora_Agendamento = "00:16";
    auto m = std::make_unique<TInfoModulo>();
    m->CodSistema = "0131";
    m->AtualizaVersao = true;
    c.ListaModulos.push_back(std::move(m));

    plat::soap::XmlNode e("return");
    plat::soap::WriteRecord(c, e);
    ASSERT_FALSE(e.children.empty());
    // The order of the elements matters: the customer code is written first.
    EXPECT_EQ(e.children[0].name, "CodCliente");
    auto lido = plat::soap::ReadNew<TInfoCliente>(e);
    EXPECT_EQ(lido->GetCodCliente(), "00012345");
    EXPECT_EQ(lido->QuantidadeBackup, 3);
    EXPECT_EQ(lido->Hora_Agendamento, "00:16");
    ASSERT_EQ(lido->ListaModulos.size(), 1u);
    EXPECT_EQ(lido->ListaModulos[0]->CodSistema, "0131");
    EXPECT_TRUE(lido->ListaModulos[0]->AtualizaVersao);

    // The eight zeros come from reading too, not just from a direct call to the setter.
    plat::soap::XmlNode vazio("return");
    vazio.Add("CodCliente", "");
    EXPECT_EQ(plat::soap::ReadNew<TInfoCliente>(vazio)->GetCodCliente(), "00000000");
}
