// The SOAP client against misbehaving peers: every exchange ends within its bounds with its kind of
// failure, and the credentials go only to the server the settings name.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/transfer.h"
#include "platform/soap/soapclient.h"
#include "support/hostilepeer.h"

using namespace plat::soap;
using RelogioEstavel = std::chrono::steady_clock;

namespace {

std::string Wsdl(const std::string& endpoint) {
    return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"urn:x\">"
           "<binding name=\"B\"><operation name=\"ping\"><soap:operation soapAction=\"urn:x#ping\"/></operation>"
           "</binding><service name=\"S\"><port name=\"P\"><soap:address location=\"" +
           endpoint + "\"/></port></service></definitions>";
}

hostil::Resposta WsdlResposta(const std::string& endpoint) {
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = Wsdl(endpoint);
    return r;
}

hostil::Resposta Pong() {
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = BuildResponseEnvelope("urn:x", XmlNode("pingResponse"));
    return r;
}

SoapSettings Curtas(const std::string& wsdl) {
    SoapSettings s;
    s.wsdlLocation = wsdl;
    s.userName = "integracao";
    s.password = "segredo-da-integracao";
    s.connectTimeoutMs = 5000;
    s.readTimeoutMs = 500;
    s.maxAnswerBytes = 1024 * 1024;
    return s;
}

} // namespace

TEST(SoapHostil, EachMisbehaviourEndsWithinTheBoundsWithItsKind) {
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal</body></html>";
    hostil::Resposta cortada = WsdlResposta("http://127.0.0.1:9/ws");
    cortada.corpo.resize(cortada.corpo.size() / 2);
    cortada.cortada = true;
    using K = ETransportError::Kind;
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        K kind;
        const char* texto;
    } casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), K::TooLarge,
         "resposta maior que o limite de 1048576 bytes"},
        {"gota a gota", hostil::Comportamento::De(hostil::Ataque::GotaAGota), K::Timeout, "bytes/s por 500 ms"},
        // Connected and then silent: the read time-out, not the connect time-out on top of it.
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio), K::Timeout, "nenhum dado em 500 ms"},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho), K::Protocol,
         "cabeçalhos da resposta maiores que o limite"},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta), K::Protocol,
         "conexão encerrada pelo servidor sem resposta completa"},
        {"redireciona", hostil::Comportamento::Redireciona("http://127.0.0.2:1/ws?wsdl"), K::Http,
         "(redirecionamento não seguido)"},
        {"página html com 200", hostil::Comportamento::Com(html), K::Protocol, "não pôde ser lido"},
        {"wsdl cortado", hostil::Comportamento::Com(cortada), K::Protocol, "sem resposta completa"},
    };
    for (const Caso& c : casos) {
        hostil::HostilePeer peer;
        peer.Padrao(c.comportamento);
        SoapClient client(Curtas(peer.Url("/ws")));
        const auto inicio = RelogioEstavel::now();
        try {
            client.Call("ping", {});
            ADD_FAILURE() << c.nome << ": no failure";
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), c.kind) << c.nome << ": " << e.Message();
            EXPECT_NE(e.Message().find(c.texto), std::string::npos) << c.nome << ": " << e.Message();
            EXPECT_EQ(e.Message().find("segredo"), std::string::npos) << c.nome;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(RelogioEstavel::now() - inicio).count();
        EXPECT_LT(ms, 3000) << c.nome;
        EXPECT_LT(peer.Enviados(), 16 * 1024 * 1024) << c.nome;
    }
}

// The WSDL is the peer's word: an endpoint on another host or port, or reached in clear after an
// https WSDL, is refused before anything (least of all the credentials) is sent there.
TEST(SoapHostil, CredentialsGoOnlyToTheServerTheSettingsName) {
    hostil::Opcoes outroHost;
    outroHost.endereco = "127.0.0.2";
    hostil::HostilePeer alheio(outroHost);
    alheio.Padrao(hostil::Comportamento::Com(Pong()));
    hostil::HostilePeer outraPorta;
    outraPorta.Padrao(hostil::Comportamento::Com(Pong()));

    hostil::Opcoes tls;
    tls.certificadoPem = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    tls.chavePem = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    hostil::HostilePeer seguro(tls);
    seguro.Caminho("/ws", hostil::Comportamento::Com(WsdlResposta(seguro.Url("/ws", "localhost").replace(0, 5, "http"))));

    hostil::HostilePeer configurado;
    configurado.Caminho("/outro-host", hostil::Comportamento::Com(WsdlResposta(alheio.Url("/ws"))));
    configurado.Caminho("/outra-porta", hostil::Comportamento::Com(WsdlResposta(outraPorta.Url("/ws"))));
    configurado.Caminho("/mesmo", hostil::Comportamento::Com(WsdlResposta(configurado.Url("/servico"))));
    configurado.Caminho("/servico", hostil::Comportamento::Com(Pong()));

    struct Caso {
        const char* nome;
        std::string wsdl;
    } casos[] = {
        {"outro host", configurado.Url("/outro-host")},
        {"outra porta", configurado.Url("/outra-porta")},
        {"https para http", seguro.Url("/ws", "localhost")},
    };
    for (const Caso& c : casos) {
        SoapSettings s = Curtas(c.wsdl);
        s.caBundle = tls.certificadoPem;
        SoapClient client(s);
        try {
            client.Call("ping", {});
            ADD_FAILURE() << c.nome << ": called";
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), ETransportError::Kind::Scheme) << c.nome << ": " << e.Message();
            EXPECT_NE(e.Message().find("recusado: o serviço só é chamado no servidor configurado"), std::string::npos)
                << c.nome << ": " << e.Message();
        }
    }
    EXPECT_EQ(alheio.Conexoes(), 0);
    EXPECT_EQ(outraPorta.Conexoes(), 0);
    EXPECT_EQ(seguro.Conexoes(), 1);  // the WSDL only

    // The same server: the call goes through, with the credentials.
    SoapClient client(Curtas(configurado.Url("/mesmo")));
    EXPECT_EQ(client.Call("ping", {}).name, "pingResponse");
    const auto pedidos = configurado.Pedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back().linha, "POST /servico HTTP/1.1");
    EXPECT_EQ(pedidos.back().Cabecalho("Authorization").rfind("Basic ", 0), 0u);
}

// A peer that keeps the answer coming just above the minimum rate is stopped by the whole
// exchange's bound, with a message that says so.
TEST(SoapHostil, APeerTricklingAboveTheRateIsStoppedByTheTotalTime) {
    hostil::Opcoes o;
    o.limiteMs = 4000;
    hostil::HostilePeer peer(o);
    peer.Padrao(hostil::Comportamento::De(hostil::Ataque::GotaAGota));
    SoapSettings s = Curtas(peer.Url("/ws"));
    s.readTimeoutMs = 3000;
    s.minBytesPerSecond = 5;  // the peer sends some 20 bytes a second
    s.totalTimeoutMs = 300;
    SoapClient client(s);
    try {
        client.Call("ping", {});
        ADD_FAILURE() << "no failure";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Timeout) << e.Message();
        EXPECT_NE(e.Message().find("troca não concluída no tempo total de 300 ms"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(SoapSettings().totalTimeoutMs, 300000);
}

// The refused endpoint is named as the server it reaches, never as the configured one.
TEST(SoapHostil, ARefusedEndpointIsShownAsTheServerItReaches) {
    const std::string configurado = "http://127.0.0.1:8080/ws?wsdl";
    for (const std::string endpoint : {"http://127.0.0.2:8080#@127.0.0.1:8080/ws", "http://127.0.0.2:8080?@127.0.0.1:8080/ws",
                                       "http://127.0.0.1:8080@127.0.0.2:8080/ws"}) {
        try {
            CheckEndpoint(configurado, endpoint);
            ADD_FAILURE() << endpoint << ": accepted";
        } catch (const ETransportError& e) {
            const std::string m = e.Message();
            const std::string refused = m.substr(0, m.find(", recusado"));
            EXPECT_EQ(refused.find("serviço http://127.0.0.1:8080/"), std::string::npos) << m;
            EXPECT_NE(refused.find("(servidor http://127.0.0.2:8080)"), std::string::npos) << m;
        }
    }
}

TEST(SoapHostil, OriginsCompareSchemeHostAndPort) {
    EXPECT_EQ(plat::net::OriginOf("HTTPS://User:pw@LocalHost/ws?wsdl"), "https://localhost:443");
    EXPECT_EQ(plat::net::OriginOf("http://127.0.0.1:0080/x"), "http://127.0.0.1:80");
    EXPECT_EQ(plat::net::OriginOf("http://[::1]:81/x"), "http://[::1]:81");
    EXPECT_EQ(plat::net::OriginOf("http://a:b/x"), "");
    EXPECT_EQ(plat::net::OriginOf("file:///etc/passwd"), "");
    EXPECT_NO_THROW(CheckEndpoint("http://h:80/ws?wsdl", "HTTP://H/ws"));
    EXPECT_THROW(CheckEndpoint("https://h/ws?wsdl", "http://h:443/ws"), ETransportError);
}
