/*
 * Checks the calls that fetch orders, stock, customers and credits over SOAP, run against servers
 * started inside the test. A test installs a settings object with DefineParamsEcf, points its WSDL
 * address at such a server, makes the call, then looks at the result and at the requests the
 * server recorded. The settings, the two time-outs and the TImportacaoPedidoWeb holder are shared
 * by the whole process. So a test that changes them puts them back, or what it leaves behind
 * reaches the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/soap/soapclient.h"
#include "platform/soaprpc/soaprpc.h"
#include "pos-model/paramsecf.h"
#include "standin/importacadastro.h"
#include "standin/pdvservicos.h"
#include "standin/standin.h"
#include "support/hostilepeer.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

class ServicosPdv : public ::testing::Test {
protected:
    // The same user and password are written to the settings in SetUp; a test that wants a refusal
    // changes the settings and leaves the server alone.
    standin::PdvServicos servicos{"pdvuser", "s3cr3t"};
    TChavePedido chave{"001", "000123", "P"};
    void SetUp() override {
        servicos.Start();
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        ParamsEcf()->BuscarPedidoWS = servicos.PedidoWsdl();
        ParamsEcf()->UsuarioProxyWSPedido = "pdvuser";
        ParamsEcf()->SenhaProxyWSPedido = "s3cr3t";
    }
    void TearDown() override {
        DefineParamsEcf(nullptr);
        // The time-outs are static members, so without this a test that shortens them would also
        // shorten them for the tests after it.
        TImportaPedidoWebService::TempoLimiteMs = 120000;
        TImportaPedidoWebService::TempoRecebimentoMs = 60000;
    }
};

// Keeps the till's tables in memory. A customer's code maps to itself once stored, while branch
// "17" is known from the start as company "001". Looking up an unknown value empties the result
// and returns false.
struct PdvFalso : IPdvPedidoWeb {
    std::map<std::string, std::string> clientes;
    std::map<std::string, std::string> filiais{{"17", "001"}};
    void GravaCliente(const dadosClienteJavaImportacaoECF& c) override { clientes[c.codigo] = c.codigo; }
    bool RetornaCodigo(const std::string& valor, const std::string& campo, std::string& resultado, const std::string&,
                       const std::string& tabela) override {
        // Any table other than CLIENTE is answered from the branches, whatever its name.
        const auto& m = tabela == "CLIENTE" ? clientes : filiais;
        (void)campo;
        auto it = m.find(valor);
        resultado = it == m.end() ? "" : it->second;
        return it != m.end();
    }
    std::string NumeroPdv() override { return "003"; }
    std::string NumeroCupom() override { return "000456"; }
};

} // namespace

// Three calls leave three requests, all of them the activity question. The service is therefore
// asked again on every call, and a negative answer stops the call before its own operation is
// sent. The caller sees an empty text or false, not an exception.
TEST_F(ServicosPdv, AnInactiveOrderServiceAnswersNothingAndIsNeverAskedTheOperation) {
    servicos.Ativo(false);
    EXPECT_EQ(TImportaPedidoWebService::RetornaPedido(chave), "");
    EXPECT_EQ(TImportaPedidoWebService::RetornaColConvenios(chave), "");
    EXPECT_FALSE(TImportaPedidoWebService::AtualizaStatusPedido(chave));
    for (const auto& c : servicos.Chamadas()) EXPECT_EQ(c.operacao, "FVerificaAtividade");
    EXPECT_EQ(servicos.Chamadas().size(), 3u);
}

TEST_F(ServicosPdv, TheOrderIsAskedWithTheTypedKeyTheActionAndTheSettingsUser) {
    servicos.Resposta("FRetornaPedido", "xsd:string", "<pedido numero=\"123\">Ação</pedido>");
    servicos.Resposta("FAtualizaStatusPedido", "xsd:boolean", "true");
    EXPECT_EQ(TImportaPedidoWebService::RetornaPedido(chave), "<pedido numero=\"123\">Ação</pedido>");
    EXPECT_TRUE(TImportaPedidoWebService::AtualizaStatusPedido(chave));
    auto chamadas = servicos.Chamadas();
    // Each of the two calls asks for the activity first, so the requests run activity, order,
    // activity, status, and index 1 is the order.
    ASSERT_EQ(chamadas.size(), 4u);
    const auto& c = chamadas[1];
    EXPECT_EQ(c.operacao, "FRetornaPedido");
    // The double quotes belong to the value of the header, so they are expected in the recorded
    // text too.
    EXPECT_EQ(c.soapAction, "\"urn:wsPedidoIntf-IwsPedido#FRetornaPedido\"");
    EXPECT_EQ(c.usuario, "pdvuser");
    auto env = plat::soap::ParseXml(c.corpo);
    const auto& op = env.Child("Body")->children.front();
    const auto* k = op.Child("pChavePedido");
    // Has to stop the test on failure, because the lines below dereference k.
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Attr("type"), "ns2:TChavePedido");
    EXPECT_EQ(k->Child("CodPedido")->text, "000123");
    EXPECT_EQ(k->Child("CodEmpresa")->Attr("type"), "xsd:string");
    EXPECT_EQ(k->Child("TipoPedido")->text, "P");
    // The user travels with the request, but the password must not appear in the SOAP body.
    EXPECT_EQ(c.corpo.find("s3cr3t"), std::string::npos);
}

// The server holds its item answer for 400 ms against a receive limit of 100 ms, which must
// surface as a transport error. The delay is set for FRetornaPedidoItem alone, so the second call,
// for FRetornaPedido, fails because of the changed password and not because of the delay.
TEST_F(ServicosPdv, WrongCredentialsAndADelayPastTheReceiveTimeOutFail) {
    TImportaPedidoWebService::TempoRecebimentoMs = 100;
    servicos.Atraso("FRetornaPedidoItem", std::chrono::milliseconds(400));
    EXPECT_THROW(TImportaPedidoWebService::RetornaPedidoItem(chave), plat::soap::ETransportError);
    ParamsEcf()->SenhaProxyWSPedido = "errada";
    EXPECT_THROW(TImportaPedidoWebService::RetornaPedido(chave), plat::Exception);
}

namespace {

// Builds a well-formed reply whose root is elemento. With an empty conteudo the "return" element
// is left out altogether, which gives a reply without a result rather than one with an empty
// result.
hostil::Resposta EnvelopePedido(const std::string& elemento, const std::string& conteudo) {
    hostil::Resposta r;
    r.tipo = "text/xml";
    plat::soap::XmlNode e(elemento);
    if (!conteudo.empty()) e.Add("return", conteudo);
    r.corpo = plat::soap::BuildResponseEnvelope(IwsPedido::Namespace, e);
    return r;
}

// The order service's WSDL, its endpoint where the test says.
hostil::Resposta WsdlPedido(const std::string& endpoint) {
    hostil::Resposta r;
    r.tipo = "text/xml";
    // The endpoint is pasted in as it stands, so it must hold no character that XML would need
    // escaped. The soap:address is kept apart from the address the WSDL came from, which lets a
    // case serve the two over different schemes.
    r.corpo = std::string("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"") +
              IwsPedido::Namespace + "\"><service name=\"S\"><port name=\"P\"><soap:address location=\"" + endpoint +
              "\"/></port></service></definitions>";
    return r;
}

} // namespace

// Against a misbehaving order service the order is never taken as empty nor the service as
// inactive: every call ends within its bounds with a failure, the proxy password shows in no
// message and nothing goes to another server. The last cases say the service is active and then
// misbehave on the order itself.
TEST_F(ServicosPdv, EachMisbehaviourOfTheOrderServiceFailsTheCall) {
    hostil::Opcoes outro;
    // A second loopback address makes this a different host from the peer under test. Its
    // connection count, read after all the cases, shows whether the redirect was followed.
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal de acesso</body></html>";
    hostil::Resposta cortada = EnvelopePedido("FRetornaPedidoResponse", "<pedido numero=\"123\"/>");
    // Half the bytes are dropped, so the closing tags are gone and the envelope can't be parsed as
    // whole XML.
    cortada.corpo.resize(cortada.corpo.size() / 2);
    cortada.cortada = true;
    // Active to the activity question, then what the case says for the order.
    auto ativoE = [](hostil::Resposta pedido) {
        // The reply is chosen by looking for the operation name in the request body. pedido is
        // captured by value because the returned behaviour outlives the call to ativoE.
        return hostil::Comportamento::Gera([pedido](const hostil::Pedido& p) {
            if (p.corpo.find("FVerificaAtividade") != std::string::npos)
                return EnvelopePedido("FVerificaAtividadeResponse", "true");
            return pedido;
        });
    };
    hostil::Opcoes tls;
    tls.certificadoPem = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    tls.chavePem = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    struct Caso {
        const char* nome;
        hostil::Comportamento servico;  // what the endpoint does; the WSDL is served sound
        // When true, the WSDL is served over https while the address inside it says http.
        bool tls = false;
    } casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim)},
        {"gota a gota", hostil::Comportamento::De(hostil::Ataque::GotaAGota)},
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio)},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho)},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta)},
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar)},
        {"redireciona a outro servidor", hostil::Comportamento::Redireciona(outroServidor.Url("/soap"))},
        {"página html com 200", hostil::Comportamento::Com(html)},
        {"wsdl https com serviço em http", hostil::Comportamento::Com(EnvelopePedido("FVerificaAtividadeResponse", "true")),
         true},
        {"ativo e pedido em html", ativoE(html)},
        {"ativo e pedido cortado", ativoE(cortada)},
        {"ativo e pedido sem retorno", ativoE(EnvelopePedido("FRetornaPedidoResponse", ""))},
        {"ativo e resposta de outra operação", ativoE(EnvelopePedido("FRetornaPedidoItemResponse", "<itens/>"))},
    };
    // Brings the whole-call limit down from 120 s to half a second, so the cases that never finish
    // end quickly. TearDown restores it.
    TImportaPedidoWebService::TempoLimiteMs = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new peer for each case keeps the byte and connection counts below from adding up over
        // the cases.
        hostil::HostilePeer peer(c.tls ? tls : hostil::Opcoes{});
        const std::string host = c.tls ? "localhost" : "";
        std::string endpoint = peer.Url("/soap", host);
        if (c.tls) endpoint.replace(0, 5, "http");
        peer.Caminho("/wsdl/IwsPedido", hostil::Comportamento::Com(WsdlPedido(endpoint)));
        // A peer that closes at once cannot tell paths apart: the WSDL goes unread as well.
        if (c.servico.ataque == hostil::Ataque::FechaAoConectar) peer.Padrao(c.servico);
        else peer.Caminho("/soap", c.servico);
        ParamsEcf()->BuscarPedidoWS = peer.Url("/wsdl/IwsPedido", host);
        const auto inicio = std::chrono::steady_clock::now();
        try {
            const std::string pedido = TImportaPedidoWebService::RetornaPedido(chave);
            // Any returned value is a failure here, an empty text included: the caller would read
            // that as an inactive service.
            ADD_FAILURE() << "answered \"" << pedido << "\"";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message().find("s3cr3t"), std::string::npos) << e.Message();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        // A bound, not a speed: a call with no limit would never end. A busy machine (the tests run
        // beside the demos) may take a few seconds over the endless body.
        EXPECT_LT(ms.count(), 15000);
        // Stops a client that gives up in time but has meanwhile swallowed an endless body: 32 MiB
        // is the most the peer may have sent.
        EXPECT_LT(peer.Enviados(), 32 * 1024 * 1024);
        if (c.tls) {
            EXPECT_EQ(peer.Conexoes(), 1);  // the WSDL only
        }
    }
    // Zero connections means that the redirect was refused before anything, credentials included,
    // could go to the other server.
    EXPECT_EQ(outroServidor.Conexoes(), 0);
}

// The stock service gets a single request, with no activity question ahead of it as the order
// service has. The product and grade codes must arrive with their leading zeros, so they travel as
// text.
TEST(TBuscaEstoqueWebService, StockIsARealFromTheStockServiceWithTheThreeTexts) {
    standin::ImportaCadastroStandIn estoque;
    estoque.Start();
    estoque.SetEstoque(7.25);
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    ParamsEcf()->BuscarEstoqueWS = estoque.WsdlUrl();
    EXPECT_DOUBLE_EQ(TBuscaEstoqueWebService::BuscaEstoque("001", "000007", "0000"), 7.25);
    auto r = estoque.Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Param("PCodProd"), "000007");
    EXPECT_EQ(r[0].Param("PGrade"), "0000");
    DefineParamsEcf(nullptr);
}

// The "return" element has no text of its own, just href "#1". The text sits in the sibling whose
// id is "1", so the references have to be resolved among the children of the response before the
// result is read.
TEST(SoapRpc, MultiRefAnswersAreReadThroughTheirReferences) {
    plat::soap::XmlNode r("FRetornaPedidoResponse");
    auto& ret = r.Add("return");
    ret.attributes.push_back({"href", "#1"});
    auto& m = r.Add("multiRef", "texto");
    m.attributes.push_back({"id", "1"});
    EXPECT_EQ(plat::soap::rpc::ReturnText(plat::soap::rpc::ResolveRefs(r, r.children)), "texto");
}

TEST(ImportaClienteWeb, FalseWithoutHolderOrCustomerTrueOnceStored) {
    standin::StandIn integracao;
    integracao.Start();
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    ParamsEcf()->BuscarDavWSJava = integracao.WsdlUrl();
    // Drops a holder that an earlier test may have left, so that the next call really runs without
    // one.
    TImportacaoPedidoWeb::Libera();
    EXPECT_FALSE(ImportaClienteWeb("000123"));
    PdvFalso pdv;
    // The holder is created over pdv, so Libera has to come before pdv goes out of scope.
    TImportacaoPedidoWeb& h = TImportacaoPedidoWeb::Cria(pdv);
    EXPECT_FALSE(ImportaClienteWeb("000123"));  // not enabled
    h.Habilitado = true;
    // The result follows what the till holds, not what the service answers. The same empty answer
    // gives false here, with 000123 unknown, and true at the end, once the customer has been
    // stored.
    integracao.SetAnswer("buscaDadosCliente", "");
    EXPECT_FALSE(ImportaClienteWeb("000123"));
    integracao.SetAnswer("buscaDadosCliente", "<return><codigo>000123</codigo><nome>MARIA</nome></return>");
    EXPECT_TRUE(ImportaClienteWeb("000123"));
    EXPECT_EQ(pdv.clientes.count("000123"), 1u);
    integracao.SetAnswer("buscaDadosCliente", "");
    EXPECT_TRUE(ImportaClienteWeb("000123"));  // stored by the earlier call
    TImportacaoPedidoWeb::Libera();
    DefineParamsEcf(nullptr);
}

// One credit is followed field by field. Branch "17" becomes company "001" through the till's
// lookup, and till "003" joined to coupon "000456" gives the settling document "003000456". The
// credit date loses its time of day. Of the amounts, 50 is the document, 20 the part used so far
// and 10 the part used in this order.
TEST(RetornaCreditosPedidoWeb, CreditEntriesBecomeCreditsOnlyWithTheHolder) {
    dadosPedidoJavaImportacaoECF pedido;
    pedido.creditosUtilizadosNoPedido = std::make_unique<arrayDadosCreditoJavaSincronizacaoECF>();
    auto e = std::make_unique<dadosCreditoJavaSincronizacaoECF>();
    e->codFilial = "17";
    e->codigo = "CR-9";
    e->codCliente = "000123";
    e->dataCredito = "2026-03-15T10:20:00";
    e->valorCredito = 50;
    e->valorUtilizado = 20;
    e->valorUtilizadoNoPedido = 10;
    pedido.creditosUtilizadosNoPedido->creditos.push_back(std::move(e));
    TImportacaoPedidoWeb::Libera();
    // Without the holder the answer is a null list, not an empty one, so a caller has to test the
    // pointer.
    EXPECT_EQ(RetornaCreditosPedidoWeb(pedido), nullptr);
    PdvFalso pdv;
    TImportacaoPedidoWeb::Cria(pdv);
    auto lista = RetornaCreditosPedidoWeb(pedido);
    ASSERT_EQ(lista->Count(), 1);
    const TCredito& c = (*lista)[0];
    EXPECT_EQ(c.CodEmpresa, "001");
    EXPECT_EQ(c.TipoDocumento, "99");
    EXPECT_EQ(c.Documento, "CR-9");
    EXPECT_EQ(c.CodCliente, "000123");
    EXPECT_EQ(c.TipoRegistro, "C");
    EXPECT_EQ(c.TipoDocumentoBaixa, "56");
    EXPECT_EQ(c.DocumentoBaixa, "003000456");
    EXPECT_EQ(c.DataMovimento, plat::EncodeDate(2026, 3, 15));
    EXPECT_EQ(c.ValorDocumento, 50);
    EXPECT_EQ(c.ValorAproveitado, 20);
    EXPECT_EQ(c.ValorUsado, 10);
    TImportacaoPedidoWeb::Libera();
}
