/*
 * Checks the declarations of the external SOAP services: which names, actions and types
 * registration puts in the shared registry, how records are written as XML, and what a response
 * object frees. The namespaces are passed in as one set of values, from which action addresses and
 * type lookups are derived. Registration has to come before the lookups. The last test reads that
 * set from the settings file, with defaults for keys it lacks.
 */
#include <gtest/gtest.h>

#include "platform/soap/remotable.h"
#include "platform/soap/xmlnode.h"
#include "statutory/servicos.h"
#include "statutory/servicoslistadav.h"
#include "pos-model/pastaexe.h"

namespace {

// Each field gets a different value, so an expected string shows which field it came from. Proprio
// ends in a slash and HostRps does not, because action/ is appended to the first directly and
// /CONSULTA_POS_RPS to the second.
TNamespacesServicos Namespaces() {
    TNamespacesServicos ns;
    ns.Proprio = "http://parceiro.example/dav/";
    ns.Tipos = "http://parceiro.example/dav/tipos";
    ns.Token = "http://parceiro.example/token/";
    ns.HostRps = "http://rps.example";
    return ns;
}

TEST(ServicosDeclarados, TiposEInterfacesRegistrados) {
    const TNamespacesServicos ns = Namespaces();
    RegistraServicosPedidoDav(ns);
    RegistraServicosListaDav(ns);

    const auto* pedido = plat::soap::FindInterface("IwsPedido");
    ASSERT_NE(pedido, nullptr);
    EXPECT_EQ(pedido->SoapActionOf("FRetornaPedido"), "urn:wsPedidoIntf-IwsPedido#FRetornaPedido");
    EXPECT_EQ(pedido->encoding, "utf-8");
    EXPECT_FALSE(EstiloDocumento("IwsPedido"));
    EXPECT_EQ(plat::soap::FindType("TChavePedido", "urn:uClassChavePedido"), &statutory::TChavePedido::StaticTypeInfo());

    const auto* dav = plat::soap::FindInterface("ECFPrBuscarDAVSoapPort");
    ASSERT_NE(dav, nullptr);
    EXPECT_EQ(dav->SoapActionOf("Execute"), "http://parceiro.example/dav/action/AECFPRBUSCARDAV.Execute");
    EXPECT_TRUE(EstiloDocumento("ECFPrBuscarDAVSoapPort"));
    EXPECT_EQ(plat::soap::FindType("ECFPrBuscarDAV.Execute", ns.Proprio), &ECFPrBuscarDAV_Execute::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("buscarDAV", ns.Proprio), &buscarDAV::StaticTypeInfo());
    // The XML name produto stands for two classes, and only the namespace tells them apart: Tipos
    // gives the global one, Proprio the import one.
    EXPECT_EQ(plat::soap::FindType("produto", ns.Tipos), &produto::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("produto", ns.Proprio),
              &ECFPrImportarDocumentosFiscais::produto_importacao::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("veiculo", ns.Proprio),
              &ECFPrImportarDocumentosFiscais::veiculo_importacao::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("cupomFiscal", ns.Proprio), &cupomFiscal::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("ECFSdDAVLogDav", ns.Tipos), &ECFSdDAVLogDav::StaticTypeInfo());

    const auto* rps = plat::soap::FindInterface("si_Consulta_Pos_Rps_Inb");
    ASSERT_NE(rps, nullptr);
    EXPECT_EQ(rps->xmlNamespace, "http://rps.example/CONSULTA_POS_RPS");
    EXPECT_EQ(rps->SoapActionOf("si_Consulta_Pos_Rps_Inb"),
              "http://rps.example/CONSULTA_POS_RPS/si_Consulta_Pos_Rps_Inb/si_Consulta_Pos_Rps_InbRequest");
    EXPECT_EQ(plat::soap::FindType("mt_Consulta_Pos_Rps_Req", rps->xmlNamespace),
              &mt_Consulta_Pos_Rps_Req::StaticTypeInfo());

    const auto* lista = plat::soap::FindInterface("ECFPrBuscarListaDAVSoapPort");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->SoapActionOf("Execute"), "http://parceiro.example/dav/action/AECFPRBUSCARLISTADAV.Execute");
    const auto* token = plat::soap::FindInterface("DavTokenSoapPort");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->SoapActionOf("Execute"), "http://parceiro.example/token/action/ADAVTOKEN.Execute");
    EXPECT_EQ(plat::soap::FindType("ECFSdListaDAV", ns.Tipos), &ECFSdListaDAV::StaticTypeInfo());
}

TEST(ServicosDeclarados, OrdemDosCamposDoProduto) {
    std::vector<std::string> nomes;
    for (const auto* f : produto::StaticTypeInfo().AllFields()) nomes.push_back(f->name);
    // Stops here on a wrong count, so the fixed indexes below, up to 43, stay in range.
    ASSERT_EQ(nomes.size(), 49u);
    EXPECT_EQ(nomes.front(), "cProd");
    EXPECT_EQ(nomes[10], "grupo");
    EXPECT_EQ(nomes[43], "tipo");
    EXPECT_EQ(nomes.back(), "codCest");
}

TEST(ServicosDeclarados, RpsEscreveSoOQueFoiAtribuido) {
    mt_Consulta_Pos_Rps_Req pedido;
    pedido.SetQTDE_RPS("10");
    plat::soap::XmlNode e("req");
    plat::soap::WriteRecord(pedido, e);
    ASSERT_EQ(e.children.size(), 1u);
    EXPECT_EQ(e.children[0].name, "QTDE_RPS");
    EXPECT_EQ(e.children[0].text, "10");
    // Whether a field is written depends on the setter having been called, not on its text, so
    // this adds a second child.
    pedido.SetCONSULTA_RPS("");
    plat::soap::XmlNode f("req");
    plat::soap::WriteRecord(pedido, f);
    EXPECT_EQ(f.children.size(), 2u);  // assigned, even empty
}

// Shared by the destructors below, so a test has to reset it before creating objects.
int destruidos = 0;
struct ProdutoContado : produto {
    // The override compiles only because the base destructor is virtual, which lets deletion
    // through a base pointer reach this count.
    ~ProdutoContado() override { ++destruidos; }
};
struct LogContado : ECFSdDAVLogDav {
    ~LogContado() override { ++destruidos; }
};
struct ClienteContado : cliente {
    ~ClienteContado() override { ++destruidos; }
};
struct PagamentoContado : formPag {
    ~PagamentoContado() override { ++destruidos; }
};
struct ErroContado : erro {
    ~ErroContado() override { ++destruidos; }
};

TEST(ServicosDeclarados, BuscarDavLiberaOQueGuarda) {
    destruidos = 0;
    {
        buscarDAV b;
        b.produto.push_back(std::make_unique<ProdutoContado>());
        b.produto.push_back(std::make_unique<ProdutoContado>());
        b.logAlteracoes.push_back(std::make_unique<LogContado>());
        b.cliente = std::make_unique<ClienteContado>();
        b.formpag = std::make_unique<PagamentoContado>();
        b.erro = std::make_unique<ErroContado>();
    }
    // Two products, one log, one client, one payment and one error, all freed when the block ends.
    EXPECT_EQ(destruidos, 6);
}

TEST(ServicosDeclarados, NamespacesDasConfiguracoes) {
    PastaExe pasta;
    // No settings have been written yet, so the defaults apply.
    EXPECT_EQ(TNamespacesServicos::Configurados().Proprio, TNamespacesServicos().Proprio);
    pasta.Grava("MirvanoECF.Ini", "[SERVICOSDAV]\nNAMESPACE=http://x/\nENDERECORPS=http://rps\n");
    // Read again after the file is written, so the settings must not be cached from the first
    // call. Tipos has no key here and keeps its default.
    const auto ns = TNamespacesServicos::Configurados();
    EXPECT_EQ(ns.Proprio, "http://x/");
    EXPECT_EQ(ns.HostRps, "http://rps");
    EXPECT_EQ(ns.Tipos, TNamespacesServicos().Tipos);
}

} // namespace
