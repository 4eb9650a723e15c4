#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/restclient.h"
#include "lookupstandin.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "smtpstandin.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "support/hostilepeer.h"

namespace {

using lookupstandin::Falha;

// A run without an exception yields a marker rather than an empty text. A case can then tell
// success from a failure whose message is empty, and a failed comparison prints something
// readable.
std::string ErroDoServico(const std::function<void()>& f) {
    try {
        f();
    } catch (const plat::Exception& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

class ConsultasServicos : public ::testing::Test {
protected:
    void SetUp() override {
        TRESTConfiguracao c;
        c.limites.connectTimeoutMs = 5000;
        c.limites.readTimeoutMs = 10000;
        DefineConfiguracaoREST(c);
        TCEPService::DefineUrlBase(s.EnderecoCep());
        TCPFCNPJService::DefineUrlBase(s.EnderecoCpfCnpj());
        TCredenciaisCPFCNPJ cred{cfg.login, cfg.chave};
        TCPFCNPJService::DefineCredenciais(&cred);
        // The service is a singleton, so a token from an earlier test would survive. Without this
        // call the first query might go out with it, and the login counts below would depend on
        // the order of the tests.
        TCPFCNPJService::getInstancia().EsqueceToken();
    }
    void TearDown() override {
        TCPFCNPJService::DefineCredenciais(nullptr);
        ReiniciaConfiguracaoREST();
    }
    TCEPService& cep() { return TCEPService::getInstancia(); }
    TCPFCNPJService& doc() { return TCPFCNPJService::getInstancia(); }

    lookupstandin::Configuracao cfg;
    lookupstandin::LookupStandIn s{cfg};
};

TEST_F(ConsultasServicos, PostalCodeFound) {
    auto e = cep().consultaCEP("01001000");
    EXPECT_EQ(e->cep, "01001000");
    EXPECT_EQ(e->state, "SP");
    EXPECT_EQ(e->city, "Sao Paulo");
    EXPECT_EQ(e->neighborhood, "Se");
    EXPECT_EQ(e->street, "Praca da Se");
    EXPECT_EQ(cep().consultaCEP("30130010")->street, "Avenida Afonso Pena, 1 andar");
}

TEST_F(ConsultasServicos, PostalCodeErrorsAndOddAnswers) {
    // The service's message comes first, then one line for each provider that was tried, with that
    // provider's own reason.
    EXPECT_EQ(ErroDoServico([&] { cep().consultaCEP("99999999"); }),
              "Todos os servicos de CEP retornaram erro.\rDetalhes:\rServiço: correios - CEP NAO ENCONTRADO"
              "\rServiço: viacep - CEP nao encontrado na base do ViaCEP.");
    // Here the message stands alone, with no "Detalhes" block after it.
    s.DefineRespostaCep(lookupstandin::RespostaCep::Lista400Vazia);
    EXPECT_EQ(ErroDoServico([&] { cep().consultaCEP("123"); }), "CEP deve conter exatamente 8 caracteres.");
    // A JSON that is no address is said so, never returned as an empty one.
    s.DefineRespostaCep(lookupstandin::RespostaCep::Erro500Json);
    EXPECT_EQ(ErroDoServico([&] { cep().consultaCEP("01001000"); }), "Erro ao obter os dados do CEP:\rO servidor respondeu HTTP 500.");
    // An HTML page cannot be read as JSON, so the message speaks of the body. In the case before,
    // the JSON could be read but held no address, so the status was reported instead.
    s.DefineRespostaCep(lookupstandin::RespostaCep::Html502);
    EXPECT_EQ(ErroDoServico([&] { cep().consultaCEP("01001000"); }),
              "Erro ao obter os dados do CEP:\rO corpo da resposta não foi retornado como esperado.");
    // A byte order mark ahead of the JSON must be skipped; a strict parser would reject the answer
    // at its first byte.
    s.DefineRespostaCep(lookupstandin::RespostaCep::ComBOM);
    EXPECT_EQ(cep().consultaCEP("88010400")->city, "Florianopolis");
}

TEST_F(ConsultasServicos, PostalCodeIsOneRouteSegment) {
    // If the code were joined to the route as it stands, the ".." steps would lead this query to
    // the login route. The recorded route shows a single encoded segment, and the login count
    // stays at zero.
    EXPECT_NE(ErroDoServico([&] { cep().consultaCEP("../../CpfCnpjAPI/auth/login"); }), "(nenhum erro)");
    ASSERT_EQ(s.Rotas().size(), 1u);
    EXPECT_EQ(s.Rotas()[0], "/api/cep/v1/%2E%2E%2F%2E%2E%2FCpfCnpjAPI%2Fauth%2Flogin");
    EXPECT_EQ(s.Logins(), 0);
}

TEST(ConsultasTls, PostalCodeOverHttpsWithTheTestCa) {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char modelo[] = "/tmp/mv-lookups-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    const std::filesystem::path dir(modelo);
    const std::string cert = (dir / "cert.pem").string(), chave = (dir / "key.pem").string();
    smtpstandin::MakeTestCertificate(cert, chave);
    lookupstandin::Configuracao c;
    c.certFile = cert;
    c.keyFile = chave;
    {
        lookupstandin::LookupStandIn s(c);
        TCEPService::DefineUrlBase(s.EnderecoCep());
        TRESTConfiguracao rc;
        DefineConfiguracaoREST(rc);
        // Nobody vouches for the certificate: refused.
        EXPECT_THROW(TCEPService::getInstancia().consultaCEP("01001000"), plat::Exception);
        // The certificate made for the test serves as its own authority. The changed settings are
        // installed again so that the next query uses them.
        rc.arquivoCA = cert;
        DefineConfiguracaoREST(rc);
        EXPECT_EQ(TCEPService::getInstancia().consultaCEP("01001000")->state, "SP");
        ReiniciaConfiguracaoREST();
    }
    std::filesystem::remove_all(dir);
}

TEST(LoginBody, LayoutByteForByte) {
    // The comparison covers the CRLF line ends, the leading blanks and the padding after the
    // names. Replacing the layout with the output of a general JSON writer would fail here even
    // though the values were the same.
    EXPECT_EQ(MontaCorpoLogin("mirvano", "2026-03-04T05:06:07.000-03:00", "abc"),
              "{\r\n"
              " \"login\":          \"mirvano\",\r\n"
              " \"dataHora\":       \"2026-03-04T05:06:07.000-03:00\",\r\n"
              " \"senhaCalculada\": \"abc\"\r\n"
              "}");
    // One clock reading gives the date and the password.
    TCredenciaisCPFCNPJ c{"mirvano", "MirvanoCpfCnpjAPI4f7K2q9Z/"};
    TCPFCNPJService::DefineCredenciais(&c);
    // The clock is frozen at 05:06:07.890. The date goes out with .000 for its milliseconds, while
    // the hashed text is the key, the date cut to the minute, a slash and the login, so the
    // seconds play no part in the password.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 4, 5, 6, 7, 890));
    EXPECT_EQ(MontaCorpoLogin(), MontaCorpoLogin("mirvano", "2026-03-04T05:06:07.000-03:00",
                                                 TRESTFunctions::geraSHA256("MirvanoCpfCnpjAPI4f7K2q9Z/2026-03-04 05:06/mirvano")));
    TCPFCNPJService::DefineCredenciais(nullptr);
}

TEST_F(ConsultasServicos, FirstCpfQueryRenewsTheTokenOnceAndReturnsTheRepetition) {
    // No token is held yet, so the first request is refused, the service logs in and sends the
    // query again: one login, two queries. The caller receives the second answer and sees nothing
    // of the first refusal.
    auto p = doc().consultaCPF("12345678909", "1980-02-29");
    EXPECT_EQ(p->cpf, "12345678909");
    EXPECT_EQ(p->nome, "Joao da Conceicao");
    EXPECT_EQ(p->dataNascimento, "1980-02-29");
    EXPECT_EQ(s.Logins(), 1);
    EXPECT_EQ(s.ConsultasCpfCnpj(), 2);
    EXPECT_EQ(s.Autorizacoes()[0], "");  // the first goes without a token
    // The list holds the look-ups and not the login between them, so index 1 is the repeated
    // query. rfind with position 0 compares just the start of the text, as the token goes on after
    // "tk1-".
    EXPECT_EQ(s.Autorizacoes()[1].rfind("Bearer tk1-", 0), 0u);
    // The token is kept: the next query needs no login.
    doc().consultaCPF("12345678909", "1980-02-29");
    EXPECT_EQ(s.Logins(), 1);
}

TEST_F(ConsultasServicos, CpfForbiddenRaisesWithoutLogin) {
    s.Roteiro({Falha{403, "Acesso negado", {}}});
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCPF("12345678909", "1980-01-01"); }), "Erro ao obter os dados do CPF:\rAcesso negado");
    EXPECT_EQ(s.Logins(), 0);
    // The 401 leads to a login, and the repeated query then meets the 400. For that status the
    // service's own text is replaced with a fixed sentence about the CPF. The login count covers
    // the whole test, so it goes from 0 to 1.
    s.Roteiro({Falha{401, "x", {}}, Falha{400, "CPF nao confere", {}}});
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCPF("12345678909", "1980-01-01"); }),
              "Não foi possível localizar os dados para o CPF informado.");
    EXPECT_EQ(s.Logins(), 1);
}

TEST_F(ConsultasServicos, UnknownCnpjLogsInRepeatsOnceAndRaises) {
    // For a CNPJ a 404 also leads to a login and one repetition. The third entry is a sentinel: a
    // further attempt would consume it, change the message and raise the query count to 3.
    s.Roteiro({Falha{404, "CNPJ Nao encontrado", {}}, Falha{404, "CNPJ Nao encontrado", {}}, Falha{404, "nunca lido", {}}});
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCNPJ("11222333000181"); }), "Erro ao obter os dados do CNPJ:\rCNPJ não encontrado");
    EXPECT_EQ(s.Logins(), 1);
    EXPECT_EQ(s.ConsultasCpfCnpj(), 2);
}

TEST_F(ConsultasServicos, FailedRenewalRaisesTheLoginError) {
    // When the login itself fails, its error is the one raised, and the refusal that led to the
    // login is not shown.
    s.LoginFalha("Usuario nao autorizado");
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCNPJ("11222333000181"); }),
              "Erro ao realizar login na API de CPF/CNPJ:\rUsuario não autorizado");
    s.LoginFalha("");
    // A wrong key computes a password the service refuses.
    TCredenciaisCPFCNPJ errada{cfg.login, "OutraChaveQualquer1234567/"};
    TCPFCNPJService::DefineCredenciais(&errada);
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCNPJ("11222333000181"); }),
              "Erro ao realizar login na API de CPF/CNPJ:\rUsuario ou senha invalidos");
    TCPFCNPJService::DefineCredenciais(nullptr);
}

TEST_F(ConsultasServicos, ErrorDetailsAndRawBodies) {
    // Each detail becomes a line of its own under "Detalhes:", and the accents are restored in the
    // details as well as in the main message.
    s.Roteiro({Falha{500, "Falha na consulta", {"CNPJ esta invalido", "Digito nao confere", "Tente de novo"}}});
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCNPJ("1"); }),
              "Erro ao obter os dados do CNPJ:\rFalha na consulta\rDetalhes:\rCNPJ está inválido\rDigito não confere\rTente de novo");
    s.Roteiro({Falha{503, "Servico indisponivel", {}, false}});
    EXPECT_EQ(ErroDoServico([&] { doc().consultaCNPJ("1"); }), "Erro ao obter os dados do CNPJ:\rServico indisponivel");
    // Neither the 500 nor the 503 is treated as a token problem, so both are raised without a
    // login.
    EXPECT_EQ(s.Logins(), 0);
}

TEST_F(ConsultasServicos, CnpjAnswerWithNestedObjectsAndPhones) {
    auto c = doc().consultaCNPJ("11222333000181");
    EXPECT_EQ(c->cnpj, "11222333000181");
    EXPECT_EQ(c->razaoSocial, "Comercio de Maquinas Sao Jose Ltda");
    EXPECT_EQ(c->atividadePrincipal->codigo, "4744-0/01");
    EXPECT_EQ(c->naturezaJuridica->descricao, "Sociedade Empresaria Limitada");
    EXPECT_EQ(c->endereco->municipio, "Blumenau");
    EXPECT_EQ(c->endereco->uf, "SC");
    // Checked first because the next line reads index 1, the second telephone.
    ASSERT_EQ(c->telefones->Count(), 2);
    EXPECT_EQ(c->telefones->GetItem(1).numero, "991234567");
    EXPECT_EQ(c->situacao, "ATIVA");
    // Without "telefones" the list is empty.
    TJSONConsultaCNPJ semFones(R"({"cnpj":"1"})");
    EXPECT_EQ(semFones.telefones->Count(), 0);
    // The nested address exists even when the JSON leaves it out, so callers can read its fields
    // without testing for null.
    EXPECT_EQ(semFones.endereco->cep, "");
}

TEST_F(ConsultasServicos, TwoLoginsInOneMinuteSendOnePassword) {
    {
        // The two readings are 43 seconds apart but in the same minute. The password depends on
        // the date down to the minute, so both logins send the same one while their dates differ.
        // Each block ends its frozen clock before the next one starts.
        plat::ScopedClock r(plat::EncodeDateTime(2026, 5, 6, 10, 20, 5, 0));
        doc().login();
    }
    {
        plat::ScopedClock r(plat::EncodeDateTime(2026, 5, 6, 10, 20, 48, 0));
        doc().login();
    }
    ASSERT_EQ(s.Senhas().size(), 2u);
    EXPECT_EQ(s.Senhas()[0], s.Senhas()[1]);
    EXPECT_EQ(s.DatasHora()[0], "2026-05-06T10:20:05.000-03:00");
    EXPECT_EQ(s.DatasHora()[1], "2026-05-06T10:20:48.000-03:00");
    EXPECT_EQ(s.Senhas()[0], lookupstandin::SenhaEsperada(cfg, s.DatasHora()[0]));
}

TEST_F(ConsultasServicos, WordingFixAndMissingCredentials) {
    // "Nao" and "nao" both come out as lower-case "não", and the words around them are left as
    // they were.
    EXPECT_EQ(TCPFCNPJService::trataMensagem("CNPJ Nao encontrado; valor nao aceito: esta invalido"),
              "CNPJ não encontrado; valor não aceito: está inválido");
    TCredenciaisCPFCNPJ nada;
    TCPFCNPJService::DefineCredenciais(&nada);
    EXPECT_EQ(ErroDoServico([&] { doc().login(); }).rfind("Erro ao realizar login na API de CPF/CNPJ:\rLogin e chave da API", 0), 0u);
    EXPECT_EQ(s.Logins(), 0);
}

TEST_F(ConsultasServicos, ScreensCanInstallAFake) {
    // Overrides the virtual query, so code that goes through getInstancia() gets this answer with
    // no server involved.
    struct Falso : TCEPService {
        std::unique_ptr<TJSONConsultaCEP> consultaCEP(const std::string& c) override {
            auto r = std::make_unique<TJSONConsultaCEP>();
            r->cep = c;
            return r;
        }
    } falso;
    TCEPService::DefineInstancia(&falso);
    EXPECT_EQ(TCEPService::getInstancia().consultaCEP("1")->cep, "1");
    // falso lives on the stack, so it must be removed before the test returns, or the service
    // would keep a pointer to a dead object.
    TCEPService::DefineInstancia(nullptr);
    EXPECT_EQ(s.ConsultasCep(), 0);
}

} // namespace

// The lookups against a misbehaving peer: a cut or foreign answer is refused, never read as an
// empty record; the transport's failures come in Portuguese; nothing goes on past the bounds.
TEST(ConsultasHostis, CutAndForeignAnswersAreRefused) {
    hostil::Resposta cortada;
    cortada.tipo = "application/json";
    // The text breaks off inside a string value, so no complete JSON object can be read from it.
    cortada.corpo = R"({"cep":"01001000","street":"Praça da S)";
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html>Portal</html>";
    hostil::Resposta semCampos;
    semCampos.tipo = "application/json";
    semCampos.corpo = R"({"resultado":"ok","itens":[]})";
    hostil::Resposta pagina500;
    pagina500.status = 500;
    pagina500.tipo = "text/html";
    // The markup takes 47 bytes and the three line ends 6, which gives the 53 bytes quoted in the
    // expected message.
    pagina500.corpo = "<html><body><h1>Erro interno</h1></body></html>\r\n\r\n\r\n";
    hostil::Resposta repetido;
    repetido.tipo = "application/json";
    // The two values of cep differ, so picking either would be a guess; the message quotes both.
    // The cnpj field lets the same body serve both look-ups.
    repetido.corpo = R"({"cep":"01001000","cnpj":"11222333000181","cep":"30130010"})";
    const std::string inesperado = "O corpo da resposta não foi retornado como esperado.";
    EXPECT_EQ(TRESTConfiguracao::Ler().limites.totalTimeoutMs, 30000);
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        // Fragments searched for inside the full message, so a case needs to give just the part
        // that tells its failure apart.
        std::string cep, cnpj;  // what the failure holds
        long totalMs = 5000;
    } casos[] = {
        {"json cortado", hostil::Comportamento::Com(cortada), inesperado, inesperado},
        {"html com 200", hostil::Comportamento::Com(html), inesperado, inesperado},
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), "resposta maior que o limite",
         "resposta maior que o limite"},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta),
         "conexão encerrada pelo servidor sem resposta completa", "conexão encerrada pelo servidor"},
        {"json sem os campos", hostil::Comportamento::Com(semCampos), "não traz os dados do CEP consultado",
         "não traz os dados do CNPJ consultado"},
        {"campo repetido", hostil::Comportamento::Com(repetido),
         "Erro ao obter os dados do CEP:\rA resposta do serviço informa duas vezes o campo cep, encontrado "
         "\"01001000\" e \"30130010\".",
         "Erro ao obter os dados do CNPJ:\rA resposta do serviço informa duas vezes o campo cep"},
        {"página html com 500", hostil::Comportamento::Com(pagina500), inesperado,
         "O servidor respondeu HTTP 500 com um conteúdo que não é uma mensagem do serviço (53 bytes)"},
        {"gota a gota acima da taxa", hostil::Comportamento::De(hostil::Ataque::GotaAGota),
         "troca não concluída no tempo total de 300 ms", "troca não concluída no tempo total de 300 ms", 300},
    };
    for (const Caso& c : casos) {
        hostil::HostilePeer peer;
        peer.Padrao(c.comportamento);
        hostil::Resposta token;
        token.tipo = "application/json";
        token.corpo = R"({"accessToken":"tk"})";
        // The login route answers properly in each case, so if a token has to be renewed, the
        // error seen is still that of the look-up.
        peer.Caminho("/auth/login", hostil::Comportamento::Com(token));
        TRESTConfiguracao rc = TRESTConfiguracao::Ler();
        rc.limites.connectTimeoutMs = 2000;
        rc.limites.readTimeoutMs = 1000;
        rc.limites.minBytesPerSecond = 5;  // the trickling peer sends some 20 bytes a second
        // The trickling peer passes the rate check, with about 20 bytes a second against a minimum
        // of 5. It is therefore the 300 ms total that ends its case; the others have 5000 ms.
        rc.limites.totalTimeoutMs = c.totalMs;
        DefineConfiguracaoREST(rc);
        TCEPService::DefineUrlBase(peer.Url(""));
        TCPFCNPJService::DefineUrlBase(peer.Url(""));
        TCredenciaisCPFCNPJ cred{"login", "chave"};
        TCPFCNPJService::DefineCredenciais(&cred);
        TCPFCNPJService::getInstancia().EsqueceToken();
        const std::string cep = ErroDoServico([] { TCEPService::getInstancia().consultaCEP("01001000"); });
        const std::string cnpj = ErroDoServico([] { TCPFCNPJService::getInstancia().consultaCNPJ("11222333000181"); });
        EXPECT_NE(cep.find(c.cep), std::string::npos) << c.nome << ": " << cep;
        EXPECT_NE(cnpj.find(c.cnpj), std::string::npos) << c.nome << ": " << cnpj;
        // A page sent by the peer must not reach the user as markup.
        EXPECT_EQ(cnpj.find('<'), std::string::npos) << c.nome << ": " << cnpj;
        // Bounds the endless body: the client has to hang up at its size limit instead of reading
        // for as long as the peer sends.
        EXPECT_LT(peer.Enviados(), 64LL * 1024 * 1024) << c.nome;
        TCPFCNPJService::DefineCredenciais(nullptr);
        // Undone inside the loop, so that the next case does not start from these limits.
        ReiniciaConfiguracaoREST();
    }
}

// An address among 100,000 other members (1.9 MB, under the look-ups' 4 MB cap) is read through the
// client like any other.
TEST(ConsultasHostis, AnAnswerOfManyMembersIsRead) {
    hostil::HostilePeer peer;
    hostil::Resposta grande;
    grande.tipo = "application/json";
    grande.corpo = "{";
    // A five-digit i gives a 20-byte member such as "membro12345":12345, and the 90,000 of those
    // make up 1.8 MB. The address follows them all, so the reader has to get through every member
    // to find it.
    for (int i = 0; i < 100000; ++i) grande.corpo += "\"membro" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The bytes are UTF-8. The literal is split after \xA7 because a hex escape takes in all hex
    // digits that follow, and the "a" of "Praça" is one. The fields are expected back without
    // accents.
    grande.corpo += "\"cep\":\"01001000\",\"state\":\"SP\",\"city\":\"S\xC3\xA3o Paulo\",\"street\":\"Pra\xC3\xA7" "a da S\xC3\xA9\"}";
    peer.Padrao(hostil::Comportamento::Com(grande));
    DefineConfiguracaoREST(TRESTConfiguracao::Ler());
    TCEPService::DefineUrlBase(peer.Url(""));
    auto e = TCEPService::getInstancia().consultaCEP("01001000");
    EXPECT_EQ(e->cep, "01001000");
    EXPECT_EQ(e->city, "Sao Paulo");
    EXPECT_EQ(e->street, "Praca da Se");
    ReiniciaConfiguracaoREST();
}

// A refusal whose body is a large page is described by its status and size, not shown.
TEST(ConsultasHostis, ALargeRefusalIsCutInTheMessage) {
    hostil::HostilePeer peer;
    hostil::Resposta token;
    token.tipo = "application/json";
    token.corpo = R"({"accessToken":"tk"})";
    peer.Caminho("/auth/login", hostil::Comportamento::Com(token));
    hostil::Resposta pagina;
    pagina.status = 500;
    pagina.tipo = "text/html";
    // 1024 * 1024 characters of one byte each are the 1048576 bytes named in the message.
    pagina.corpo = std::string(1024 * 1024, 'p');
    peer.Padrao(hostil::Comportamento::Com(pagina));
    TRESTConfiguracao rc = TRESTConfiguracao::Ler();
    DefineConfiguracaoREST(rc);
    TCPFCNPJService::DefineUrlBase(peer.Url(""));
    TCredenciaisCPFCNPJ cred{"login", "chave"};
    TCPFCNPJService::DefineCredenciais(&cred);
    TCPFCNPJService::getInstancia().EsqueceToken();
    const std::string m = ErroDoServico([] { TCPFCNPJService::getInstancia().consultaCNPJ("11222333000181"); });
    EXPECT_EQ(m, "Erro ao obter os dados do CNPJ:\rO servidor respondeu HTTP 500 com um conteúdo que não é uma "
                 "mensagem do serviço (1048576 bytes)");
    EXPECT_LT(m.size(), 5000u);
    TCPFCNPJService::DefineCredenciais(nullptr);
    ReiniciaConfiguracaoREST();
}
