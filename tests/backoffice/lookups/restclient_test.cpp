#include <gtest/gtest.h>

#include "core/funcoes.h"
#include "core/restclient.h"
#include "lookupstandin.h"
#include "platform/base/exception.h"

namespace {

// Turns an expected exception into its text so that a case can compare the exact message; an empty
// result means f returned normally. Other exception types are not caught and fail the test.
std::string MensagemDaFalha(const std::function<void()>& f) {
    try {
        f();
    } catch (const plat::Exception& e) {
        return e.what();
    }
    return "";
}

TEST(RestBuilder, MissingPartsRaiseTheirMessages) {
    EXPECT_EQ(MensagemDaFalha([] { TRESTBuilder().setMetodo(MetodoRESTGet).build(); }), "URL base da requisição não foi informada.");
    EXPECT_EQ(MensagemDaFalha([] { TRESTBuilder().setUrlBase("http://x").build(); }), "Tipo da requisição não foi informado.");
    // The route has a default, so leaving it out is no error; a route of two blanks, however,
    // counts as missing.
    EXPECT_EQ(MensagemDaFalha([] { TRESTBuilder().setUrlBase("http://x").setMetodo(MetodoRESTGet).setRota("  ").build(); }),
              "Rota da requisição não foi informado.");
    // Defaults, trimming, and a builder that builds again after more setters.
    TRESTBuilder b;
    EXPECT_EQ(b.Requisicao().rota, "/");
    EXPECT_EQ(b.Requisicao().nomeCliente, "curl");
    b.setUrlBase("  http://h/api ").setMetodo(MetodoRESTPost).setCorpoJSON(" {} ").setToken(" t ");
    auto e1 = b.build();
    // Changes the builder between the two builds. e1 must keep its "{}" body, so build() has to
    // give each executor a request of its own.
    b.semCorpo();
    auto e2 = b.build();
    EXPECT_EQ(e1->Requisicao().urlBase, "http://h/api");
    EXPECT_EQ(e1->Requisicao().corpo, "{}");
    EXPECT_EQ(e1->Requisicao().tipoCorpo, CorpoRESTJSON);
    EXPECT_EQ(e1->Requisicao().token, "t");
    EXPECT_EQ(e2->Requisicao().tipoCorpo, CorpoRESTNenhum);
    EXPECT_EQ(e2->Requisicao().corpo, "");
}

TEST(RestExecutor, AnswerReadBeforeRunningRaises) {
    auto e = TRESTBuilder().setUrlBase("http://x").setMetodo(MetodoRESTGet).build();
    EXPECT_EQ(MensagemDaFalha([&] { e->getCorpo(); }), "Erro ao requisitar corpo da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(MensagemDaFalha([&] { e->getStatusCode(); }), "Erro ao requisitar código da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(MensagemDaFalha([&] { e->getTipoCorpo(); }),
              "Erro ao requisitar tipo do corpo da resposta REST: a requisição não foi executada.");
}

TEST(RestExecutor, FailedIsOutsideTwoHundredToThreeNinetyNine) {
    auto e = TRESTBuilder().setUrlBase("http://x").setMetodo(MetodoRESTGet).build();
    // 199 and 400 lie just outside the accepted range, 200 and 399 are its two ends.
    // DefineResposta puts the status in place without any exchange.
    for (auto [status, falhou] : {std::pair{199, true}, {400, true}, {200, false}, {399, false}, {500, true}}) {
        TRESTResponseDTO r;
        r.statusCode = status;
        e->DefineResposta(r);
        EXPECT_EQ(e->falhou(), falhou) << status;
    }
}

TEST(RestFunctions, Sha256IsSixtyFourLowerCaseHexDigits) {
    EXPECT_EQ(TRESTFunctions::geraSHA256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TRESTFunctions::geraSHA256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(RestFunctions, RouteSegmentsArePercentEncoded) {
    EXPECT_EQ(CodificaSegmentoRota("01001-000"), "01001-000");
    // The dots are encoded too, although URLs allow them bare, because a plain ".." segment can be
    // resolved as a step up the path.
    EXPECT_EQ(CodificaSegmentoRota("../x?y=1&z#"), "%2E%2E%2Fx%3Fy%3D1%26z%23");
    EXPECT_EQ(CodificaSegmentoRota("São"), "S%C3%A3o");  // UTF-8 on the wire
}

TEST(RestExecutor, TokenClientNameAndTextsTravelAsTheServiceExpects) {
    lookupstandin::LookupStandIn s;
    // No token: the stand-in refuses with a JSON body; the body kind says JSON.
    auto e = TRESTBuilder().setUrlBase(s.EnderecoCpfCnpj()).setRota("/v1/person/cnpj/1").setMetodo(MetodoRESTGet).setToken("abc").build();
    e->executar();
    EXPECT_EQ(e->getStatusCode(), 401);
    EXPECT_EQ(e->getTipoCorpo(), CorpoRESTJSON);
    EXPECT_TRUE(e->falhou());
    // Stops here if nothing was recorded, since the next lines read element 0.
    ASSERT_EQ(s.Autorizacoes().size(), 1u);
    EXPECT_EQ(s.Autorizacoes()[0], "Bearer abc");
    EXPECT_EQ(s.AgentesUsuario()[0], "curl");
    // An HTML answer is not JSON; a UTF-8 answer arrives as Windows-1252.
    s.DefineRespostaCep(lookupstandin::RespostaCep::Html502);
    auto h = TRESTBuilder().setUrlBase(s.EnderecoCep()).setRota("/cep/v1/01001000").setMetodo(MetodoRESTGet).build();
    h->executar();
    EXPECT_EQ(h->getStatusCode(), 502);
    EXPECT_EQ(h->getTipoCorpo(), CorpoRESTNenhum);
    s.DefineRespostaCep(lookupstandin::RespostaCep::Normal);
    // The same executor runs again and its new answer replaces the 502. \xE3 is the single
    // Windows-1252 byte for ã, which UTF-8 would carry as C3 A3.
    h->executar();
    EXPECT_NE(h->getCorpo().find("S\xE3o Paulo"), std::string::npos);
}

TEST(RestExecutor, NoAnswerRaisesTheTransportError) {
    int porta;
    {
        // Lives just long enough to obtain a port; once the block ends, nothing of this test
        // listens there.
        lookupstandin::LookupStandIn s;
        porta = s.Porta();
    }
    auto e = TRESTBuilder().setUrlBase("http://127.0.0.1:" + std::to_string(porta)).setMetodo(MetodoRESTGet).build();
    EXPECT_THROW(e->executar(), plat::Exception);
}

TEST(Funcoes, SpecialCharactersRemoved) {
    // The signs º, &, ª and ; vanish without leaving a blank, so the two spaces around & end up
    // side by side. The comma stays, € becomes C and the outer blanks are trimmed.
    EXPECT_EQ(TFuncoes::removeCaracteresEspeciais("  São João, 1º & 2ª; Ação €  "), "Sao Joao, 1  2 Acao C");
    EXPECT_EQ(TFuncoes::removeCaracteresEspeciais("ÀÉÎÕÜÇÑÝŸ àéîõüçñýÿ"), "AEIOUCNYY aeioucnyy");
    EXPECT_EQ(TFuncoes::removeCaracteresEspeciais("a^b`c~d°e§f"), "abcdef");
}

} // namespace
