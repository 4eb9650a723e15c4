#include "bindings/stock/wsimportacadastropaf.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/soap/soapclient.h"
#include "standin/importacadastro.h"
#include "support/hostilepeer.h"
#include "support/soaphostil.h"

namespace {

namespace est = uClassWebServiceEstoque;

class EstoqueTest : public ::testing::Test {
protected:
    standin::ImportaCadastroStandIn servico;
    void SetUp() override { servico.Start(); }
};

TEST_F(EstoqueTest, BuscaEstoqueCarriesActionAndTypedParameters) {
    plat::soap::SoapClient cliente(est::ConfiguracaoWSImportaCadastroPAF(servico.WsdlUrl()));
    auto porta = est::GetIWSImportaCadastroPAF(cliente);
    EXPECT_DOUBLE_EQ(porta->BuscaEstoque("01", "000123", "G1"), 12.5);
    // Changed between two calls on the same port: the second answer must be the new value, so the
    // port may not keep the first. Both 12.5 and -3.25 are exact in binary, and the negative one
    // shows that the sign survives.
    servico.SetEstoque(-3.25);
    EXPECT_DOUBLE_EQ(porta->BuscaEstoque("01", "000123", ""), -3.25);
    auto pedidos = servico.Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].operation, "BuscaEstoque");
    // The double quotes are part of the expected header value, not just of the C++ literal.
    EXPECT_EQ(pedidos[0].soapAction, "\"urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#BuscaEstoque\"");
    EXPECT_EQ(pedidos[0].elementNames, (std::vector<std::string>{"PCodEmp", "PCodProd", "PGrade"}));
    EXPECT_EQ(pedidos[0].Param("PCodProd"), "000123");
    // The prefix is compared too: the body must bind ns1 to the service namespace, which the list
    // of element names would not show.
    EXPECT_NE(pedidos[0].rawBody.find("xmlns:ns1=\"urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF\""),
              std::string::npos);
}

TEST_F(EstoqueTest, FaultReachesTheCallerWithItsText) {
    servico.FaultOperation("BuscaEstoque", "Produto não cadastrado");
    plat::soap::SoapClient cliente(est::ConfiguracaoWSImportaCadastroPAF(servico.WsdlUrl()));
    auto porta = est::GetIWSImportaCadastroPAF(cliente);
    try {
        porta->BuscaEstoque("01", "X", "");
        // FAIL() leaves the test here; without it a call that returned normally would skip the
        // handler and pass.
        FAIL();
    } catch (const plat::soap::ESOAPFault& e) {
        EXPECT_EQ(e.Message(), "Produto não cadastrado");
    }
}

TEST_F(EstoqueTest, OtherOperationsAreDeclaredAndAnswer) {
    plat::soap::SoapClient cliente(est::ConfiguracaoWSImportaCadastroPAF(servico.WsdlUrl()));
    auto porta = est::GetIWSImportaCadastroPAF(cliente);
    EXPECT_TRUE(porta->ImportaClientes("01", "001").empty());
    porta->DeletaIntegECF("01", "001", "CLIENTE");
    auto pedidos = servico.Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    // Index 1, because the ImportaClientes call above was recorded as request 0.
    EXPECT_EQ(pedidos[1].soapAction, "\"urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#DeletaIntegECF\"");
    // The company parameter is PCodEmpresa here but PCodEmp in BuscaEstoque, so names cannot be
    // shared between operations.
    EXPECT_EQ(pedidos[1].elementNames, (std::vector<std::string>{"PCodEmpresa", "PEcf", "PTabela"}));
    const auto& ops = est::OperacoesWSImportaCadastroPAF();
    ASSERT_EQ(ops.size(), 11u);
    EXPECT_EQ(ops.front().nome, "ImportaProdutos");
    EXPECT_EQ(ops[9].nome, "BuscaEstoque");
    EXPECT_EQ(ops.back().nome, "DeletaIntegECF");
    // The constant stays a template with its placeholder in place; the actions expected in the
    // tests above have the operation name at that spot.
    EXPECT_EQ(std::string(est::kSoapActionWSImportaCadastroPAF),
              "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#%operationName%");
}

TEST(EstoqueRegistros, ClienteWritesItsPropertiesInOrder) {
    est::TRegistroCliente c;
    c.Codcliente = "000001";
    c.Limitecredito = 1500.75;
    c.Codopcel = 3;
    c.Acao = "I";
    plat::soap::XmlNode e("TRegistroCliente");
    plat::soap::WriteRecord(c, e);
    // Four properties were set, yet 95 elements are written: unset ones travel as well. That keeps
    // positions fixed, so element 43 and field 43 of the type information are both Limitecredito.
    ASSERT_EQ(e.children.size(), 95u);
    EXPECT_EQ(e.children.front().name, "Codcliente");
    EXPECT_EQ(e.children[43].name, "Limitecredito");
    EXPECT_EQ(e.children[43].text, "1500.75");
    EXPECT_EQ(e.children.back().name, "Acao");
    EXPECT_EQ(e.children.back().text, "I");
    const auto& campos = est::TRegistroCliente::StaticTypeInfo().fields;
    EXPECT_EQ(campos[43].kind, plat::soap::WireKind::Double);
    EXPECT_EQ(campos[57].name, "Codopcel");
    EXPECT_EQ(campos[57].kind, plat::soap::WireKind::Int);
}

TEST(EstoqueRegistros, TypesRegisteredWithTheirNamespaces) {
    est::RegistraTiposWSImportaCadastroPAF();
    const auto& tipos = est::TiposWSImportaCadastroPAF();
    ASSERT_EQ(tipos.size(), 10u);
    struct {
        const char* nome;
        std::size_t campos;
    } esperado[] = {{"TRegistroProduto", 166}, {"TRegistroCliente", 95}, {"TRegistroCadoper", 15},
                    {"TRegistroCadusua", 50},  {"TRegistroVendend", 40}, {"TRegistroCdoperc", 62},
                    {"TRegistroFornece", 31},  {"TRegistroPedidoc", 86}, {"TRegistroPedidoi", 51},
                    {"TRegistroDocurec", 42}};
    // Both tables are walked by one index, so registration order matters. The size assertion above
    // ends the test before an index could run past the ten expected rows.
    for (std::size_t i = 0; i < tipos.size(); ++i) {
        EXPECT_EQ(tipos[i].tipo->name, esperado[i].nome);
        EXPECT_EQ(tipos[i].tipo->fields.size(), esperado[i].campos) << esperado[i].nome;
        EXPECT_EQ(tipos[i].tipo->fields.back().name, "Acao");
        // Looking a type up by its name must give the very entry of the table, not merely one with
        // the same fields.
        EXPECT_EQ(plat::soap::FindType(esperado[i].nome), tipos[i].tipo);
    }
    EXPECT_EQ(tipos[0].xmlNamespace, "urn:UClassProduto");
    EXPECT_EQ(tipos[0].tipoArray, "TColProduto");
    EXPECT_EQ(tipos[9].xmlNamespace, "urn:UClassDocurec");
    EXPECT_EQ(tipos[9].tipoArray, "");  // known as a type, but no array and no operation returns it
}

// A WSDL of the port with its endpoint where the test says.
hostil::Resposta WsdlDoEstoque(const std::string& endpoint) {
    // Namespace and action come from the binding's own constants, so the WSDL agrees with what the
    // client is configured for. The endpoint is pasted into the attribute unescaped and must hold
    // no quotes or ampersands.
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = std::string("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"") +
              est::kNamespaceWSImportaCadastroPAF +
              "\"><binding name=\"B\"><operation name=\"ImportaProdutos\"><soap:operation soapAction=\"" +
              est::SoapActionWSImportaCadastroPAF("ImportaProdutos") +
              "\"/></operation></binding><service name=\"S\"><port name=\"P\"><soap:address location=\"" + endpoint +
              "\"/></port></service></definitions>";
    return r;
}

// Against a misbehaving stock service every import ends within its bounds with a transport
// failure, never an empty list taken for "nothing to import", and nothing goes to another server.
TEST(EstoqueHostil, EachMisbehaviourOfTheServiceEndsTheImportWithAFailure) {
    // A second server on another loopback address. The cases receive its URL, and its connection
    // count, read after the loop, shows whether a client was led there.
    hostil::Opcoes outro;
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Opcoes tls;
    tls.certificadoPem = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    tls.chavePem = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    const auto casos = hostil::CasosSoap(outroServidor.Url("/soap"), est::kNamespaceWSImportaCadastroPAF,
                                         "ImportaProdutosResponse", "ImportaClientesResponse");
    for (const hostil::CasoSoap& c : casos) {
        SCOPED_TRACE(c.nome);
        // One peer per case, so the byte and connection counts below belong to that case alone.
        hostil::HostilePeer peer(c.tls ? tls : hostil::Opcoes{});
        const std::string host = c.tls ? "localhost" : "";
        std::string endpoint = peer.Url("/soap", host);
        // Drops the s from the scheme: the WSDL is fetched over TLS but names a plain http
        // endpoint. The client must stop there, hence the single connection expected below.
        if (c.tls) endpoint.replace(0, 5, "http");
        peer.Caminho("/wsdl", hostil::Comportamento::Com(WsdlDoEstoque(endpoint)));
        // A peer that closes at once cannot tell paths apart: the WSDL goes unread as well.
        if (c.servico.ataque == hostil::Ataque::FechaAoConectar) peer.Padrao(c.servico);
        else peer.Caminho("/soap", c.servico);

        plat::soap::SoapSettings s = est::ConfiguracaoWSImportaCadastroPAF(peer.Url("/wsdl", host));
        s.connectTimeoutMs = 5000;
        s.readTimeoutMs = 500;
        s.maxAnswerBytes = 1024 * 1024;
        // The peer's own certificate is given as the trusted bundle, so the TLS case does not fail
        // merely for an unknown certificate.
        s.caBundle = tls.certificadoPem;
        plat::soap::SoapClient cliente(s);
        auto porta = est::GetIWSImportaCadastroPAF(cliente);
        const auto inicio = std::chrono::steady_clock::now();
        try {
            auto produtos = porta->ImportaProdutos("01", "001");
            ADD_FAILURE() << "answered " << produtos.size() << " products";
        } catch (const plat::soap::ETransportError& e) {
            // Only transport errors are caught. Another exception type leaves the loop and fails
            // the whole test.
            EXPECT_EQ(e.GetKind(), c.tipo) << e.Message();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        EXPECT_LT(ms.count(), 3000);
        // The peer may send more than the client accepts, since sockets buffer; 16 MiB is a loose
        // ceiling over the 1 MiB answer cap.
        EXPECT_LT(peer.Enviados(), 16 * 1024 * 1024);
        if (c.tls) {
            EXPECT_EQ(peer.Conexoes(), 1);  // the WSDL only
        }
    }
    EXPECT_EQ(outroServidor.Conexoes(), 0);
}

} // namespace
