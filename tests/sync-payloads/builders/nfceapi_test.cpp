#include <gtest/gtest.h>

#include "nfceapistandin.h"
#include "platform/base/exception.h"
#include "support/hostilepeer.h"
#include "sync-payloads/nfceapi.h"

using nfceapistandin::NfceApiStandIn;
using nfceapistandin::Resposta;

namespace {

TCredenciaisNFCeAPI Credenciais() {
    nfceapistandin::Configuracao c;
    return {c.usuario, c.senha, c.cliente, c.segredo};
}

// Runs one query and gives back its error text. A query that succeeds gives a text no test
// expects, so a missing error shows up as a plain mismatch; an exception of another type passes
// through and fails the test.
std::string MensagemDe(TNFCeAPI& api, const std::string& cnpj = "12345678000199") {
    try {
        api.consultarNFCe(cnpj, "35250312345678000199650010000000011000000017", true);
    } catch (const plat::Exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// Opens each error text of the query and ends in a carriage return, after which the cause follows.
const std::string kWrapper = "Não foi possível consultar a NFC-e na API de consulta:\r";

} // namespace

TEST(NFCeAPI, ReusaOTokenEEnviaOCorpoDoEscritor) {
    NfceApiStandIn s;
    s.DefineXml("<nfeProc>x</nfeProc>");
    TNFCeAPI api(s.Endereco(), Credenciais());
    // The XML set above comes back in the encoded form in which the service carries it; the client
    // does not decode it.
    EXPECT_EQ(api.consultarNFCe("12345678000199", "3525", true), "PG5mZVByb2M+eDwvbmZlUHJvYz4=");
    // An empty cnpj is sent as null, not as an empty string, and the last argument goes out
    // negated: true asks for the XML as naoRetornaXml false.
    EXPECT_EQ(api.consultarNFCe("", "3525", false), "PG5mZVByb2M+eDwvbmZlUHJvYz4=");
    EXPECT_EQ(s.PedidosDeToken(), 1);
    ASSERT_EQ(s.CorposConsulta().size(), 2u);
    EXPECT_EQ(s.CorposConsulta()[0],
              "{\r\n\t\"chaveAcesso\":\"3525\",\r\n\t\"cnpj\":\"12345678000199\",\r\n"
              "\t\"naoRetornaStatusSefaz\":true,\r\n\t\"naoRetornaXml\":false\r\n}");
    EXPECT_EQ(s.CorposConsulta()[1],
              "{\r\n\t\"chaveAcesso\":\"3525\",\r\n\t\"cnpj\":null,\r\n"
              "\t\"naoRetornaStatusSefaz\":true,\r\n\t\"naoRetornaXml\":true\r\n}");
    EXPECT_EQ(s.AutorizacoesConsulta()[0], "Bearer tok-1");
    // Values are form-encoded; the Basic credentials went only to the token route.
    EXPECT_EQ(s.CorposToken()[0], "client=cliente%40teste&username=usuario&password=senha&grant_type=password");
}

// With a lifetime of 0 a token has expired on arrival. The client gives up after eight requests,
// and each call counts anew: eight for validarToken and eight for the query make 16.
TEST(NFCeAPI, TokenSemVidaFazOitoPedidosENenhumaConsulta) {
    NfceApiStandIn s;
    s.DefineExpiresIn(0);
    TNFCeAPI api(s.Endereco(), Credenciais());
    EXPECT_FALSE(api.validarToken(0));
    EXPECT_EQ(s.PedidosDeToken(), 8);
    EXPECT_EQ(MensagemDe(api),
              kWrapper + "Token de acesso inválido: o servidor de autenticação concedeu 8 tokens já vencidos.");
    EXPECT_EQ(s.PedidosDeToken(), 16);
    // No query is sent with a token known to have expired.
    EXPECT_EQ(s.Consultas(), 0);
}

TEST(NFCeAPI, RespostasDoServidor) {
    struct Caso {
        Resposta resposta;
        std::string esperado;  // after the wrapper; "" = success with that xmlNota
        std::string xml;
    };
    // Success is narrower than the 2xx range, since 201 passes and 202 is an error. An answer
    // whose XML is empty is a success with an empty result.
    const Caso casos[] = {
        {Resposta::Status201, "", "PG5mZVByb2MvPg=="},
        {Resposta::XmlVazio, "", ""},
        {Resposta::Status202, "Código HTTP: 202", ""},
        {Resposta::Status500, "HTTP/1.1 500 Internal Server Error", ""},
        {Resposta::JsonInvalido, "Resposta inválida do servidor.", ""},
    };
    // A new server and client for each case, so no token or answer is carried over.
    for (const Caso& c : casos) {
        NfceApiStandIn s;
        s.DefineResposta(c.resposta);
        TNFCeAPI api(s.Endereco(), Credenciais());
        if (c.esperado.empty()) {
            EXPECT_EQ(api.consultarNFCe("1", "2", true), c.xml);
        } else {
            EXPECT_EQ(MensagemDe(api), kWrapper + c.esperado);
        }
    }
}

TEST(NFCeAPI, FalhasDeRedeECredenciaisErradas) {
    // Kept outside the block: once the block ends the server is gone, and its address serves as
    // one where nobody listens.
    std::string endereco;
    {
        NfceApiStandIn s;
        endereco = s.Endereco();
        TNFCeAPI api(s.Endereco(), {"outro", "senha", "cliente@teste", "segredo"});
        EXPECT_EQ(MensagemDe(api), kWrapper + "Erro: HTTP/1.1 401 Unauthorized");
    }
    TNFCeAPI parado(endereco, Credenciais());
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix. The rest of the text is left open.
    EXPECT_EQ(MensagemDe(parado).rfind(kWrapper + "Falha ao tentar acessar o servidor:\r\r", 0), 0u);

    // An answer that does not come within the read time-out.
    NfceApiStandIn s;
    s.DefineResposta(Resposta::Nenhuma);
    TNFCeAPI api(s.Endereco(), Credenciais());
    // Only the limits of the query are shortened; the token request keeps its own.
    api.LimitesConsulta.readTimeoutMs = 300;
    EXPECT_EQ(MensagemDe(api).rfind(kWrapper + "Erro: ", 0), 0u);
}

// Against a misbehaving server the query ends with the cause: a redirect of the token request is
// named as such (not "Token de acesso inválido." after eight requests), the rest within bounds.
TEST(NFCeAPI, ServidorHostilTerminaComACausa) {
    hostil::Resposta portal;
    portal.tipo = "text/html";
    portal.corpo = "<html><body>Portal</body></html>";
    // The byte counts in the expected texts are the lengths of these bodies, 32 for the page, 15
    // here and 39 for the doubled token, so editing a body means editing its text as well.
    hostil::Resposta semToken;
    semToken.tipo = "application/json";
    semToken.corpo = R"({"status":"ok"})";
    hostil::Resposta tokenDuasVezes;
    tokenDuasVezes.tipo = "application/json";
    tokenDuasVezes.corpo = R"({"access_token":"a","access_token":"b"})";
    // The text is compared by its beginning only, and the count is an upper bound: one request,
    // because none of these answers may set off the eight attempts.
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        std::string inicio;
        int pedidosMaximos;
    } casos[] = {
        {"redireciona", hostil::Comportamento::Redireciona("http://127.0.0.2:1/oauth/token"),
         kWrapper + "Erro: HTTP/1.1 302 Found (redirecionamento não seguido)", 1},
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), kWrapper + "Erro: resposta maior", 1},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta),
         kWrapper + "Falha ao tentar acessar o servidor:\r\rFalha na comunicação com http://127.0.0.1:", 1},
        // An answer that is no token ends the query at once, saying so.
        {"portal com 200", hostil::Comportamento::Com(portal),
         kWrapper + "Erro: a resposta do servidor de autenticação não traz um token de acesso (text/html, 32 bytes).", 1},
        {"json sem token", hostil::Comportamento::Com(semToken),
         kWrapper + "Erro: a resposta do servidor de autenticação não traz um token de acesso (application/json, 15 bytes).", 1},
        // A token given twice is no token, and the member is named.
        {"token duas vezes", hostil::Comportamento::Com(tokenDuasVezes),
         kWrapper + "Erro: a resposta do servidor de autenticação não traz um token de acesso (application/json, 39 "
                    "bytes). A resposta do serviço informa duas vezes o campo access_token, encontrado \"a\" e \"b\".",
         1},
        {"gota a gota acima da taxa", hostil::Comportamento::De(hostil::Ataque::GotaAGota),
         kWrapper + "Erro: troca não concluída no tempo total de 300 ms", 1},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho),
         kWrapper + "Erro: cabeçalhos da resposta maiores que o limite", 1},
    };
    for (const Caso& c : casos) {
        hostil::HostilePeer peer;
        peer.Padrao(c.comportamento);
        TNFCeAPI api(peer.Url(""), Credenciais());
        // The least rate is set so low that the dripping answer satisfies it, which leaves the
        // total time of 300 ms to end that exchange.
        api.LimitesToken.minBytesPerSecond = api.LimitesConsulta.minBytesPerSecond = 5;
        api.LimitesToken.totalTimeoutMs = api.LimitesConsulta.totalTimeoutMs = 300;
        const std::string m = MensagemDe(api);
        EXPECT_EQ(m.rfind(c.inicio, 0), 0u) << c.nome << ": " << m;
        EXPECT_LE(static_cast<int>(peer.Pedidos().size()), c.pedidosMaximos) << c.nome;
    }
    // A query's answer that gives a member twice is named in the refusal.
    {
        hostil::HostilePeer peer;
        hostil::Resposta token;
        token.tipo = "application/json";
        token.corpo = R"({"access_token":"tk","expires_in":3600})";
        // The token route answers properly and every other path gets the doubled member, so the
        // failure is sure to come from the query.
        peer.Caminho("/oauth/token", hostil::Comportamento::Com(token));
        hostil::Resposta dupla;
        dupla.tipo = "application/json";
        dupla.corpo = R"({"retornoConsulta":{"xmlNota":"a"},"retornoConsulta":{"xmlNota":"b"}})";
        peer.Padrao(hostil::Comportamento::Com(dupla));
        TNFCeAPI api(peer.Url(""), Credenciais());
        EXPECT_EQ(MensagemDe(api), kWrapper + "Resposta inválida do servidor. A resposta do serviço informa duas vezes o "
                                              "campo retornoConsulta, encontrado {\"xmlNota\":\"a\"} e "
                                              "{\"xmlNota\":\"b\"}.");
    }
    // Nothing is sent here. The limits were lowered in the cases above, so the defaults are read
    // from an untouched client: 30 seconds, 8 MiB for a query and 64 KiB for a token.
    TNFCeAPI padrao("http://127.0.0.1:1", Credenciais());
    EXPECT_EQ(padrao.LimitesConsulta.totalTimeoutMs, 30000);
    EXPECT_EQ(padrao.LimitesConsulta.maxAnswerBytes, 8LL * 1024 * 1024);
    EXPECT_EQ(padrao.LimitesToken.maxAnswerBytes, 64 * 1024);
}
