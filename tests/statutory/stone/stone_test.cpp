/*
 * Checks the JSON classes of uClassJsonStone in three steps: their registration by name, the
 * writing of a request and the reading of a response. TFuncoesJson carries objects to JSON and
 * back, and nlohmann::json serves as an independent reader of what was written.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "platform/rtti/registroclasses.h"
#include "platform/text/text.h"
#include "statutory/stone/stone.h"

namespace {

using namespace uClassJsonStone;

std::set<std::string> Chaves(const std::string& texto) {
    std::set<std::string> chaves;
    // The parser accepts only UTF-8, hence the conversion from Windows-1252 first. Only the keys
    // of the outermost object are collected, in a set, so their order in the text does not matter.
    const nlohmann::json lido = nlohmann::json::parse(plat::Cp1252ToUtf8(texto));
    for (const auto& [chave, valor] : lido.items()) chaves.insert(chave);
    return chaves;
}

TEST(ClassesStone, AsSessentaESeisRegistradasPeloNome) {
    const auto& classes = ClassesStone();
    ASSERT_EQ(classes.size(), 66u);
    std::set<std::string> nomes;
    for (const auto* c : classes) {
        nomes.insert(c->Name());
        EXPECT_TRUE(c->InheritsFrom(TClassJson::StaticClassInfo())) << c->Name();
    }
    // A set drops repeated names, so 66 here means that no two classes share one.
    EXPECT_EQ(nomes.size(), 66u);
    EXPECT_EQ(nomes.count("TPingResponse"), 1u);
    EXPECT_EQ(nomes.count("TOperationErrorsItem"), 1u);

    RegistraClassesStone();
    for (const auto* c : classes) EXPECT_EQ(plat::GetClass(c->Name()), c) << c->Name();
    EXPECT_EQ(plat::GetClass("TCard"), &uClassJsonStone::TCard::StaticClassInfo());
    // The registry outlives this test, so the names are taken out again.
    RemoveRegistroClassesStone();
    EXPECT_EQ(plat::GetClass("TPing"), nullptr);
}

TEST(ClassesStone, PingVaiComOsMembrosDaRequisicao) {
    TPing ping;
    ping._Language = "pt-BR";
    ping._RequestKey = "abc";
    ping._CardPaymentAuthorizer = std::make_unique<TCardPaymentAuthorizer>();
    ping._CardPaymentAuthorizer->_StoneCode = "123";
    const std::string json = TFuncoesJson::ObjetoParaJson(&ping, " ");
    // The property names carry a leading "_"; the JSON keys are the names without it.
    EXPECT_EQ(Chaves(json), (std::set<std::string>{"CardPaymentAuthorizer", "Language", "RequestKey"}));
    const auto lido = nlohmann::json::parse(json);
    EXPECT_EQ(lido["CardPaymentAuthorizer"]["StoneCode"], "123");
}

TEST(ClassesStone, RespostaLidaDoJson) {
    auto r = TFuncoesJson::JsonParaObjeto<TPingResponse>(
        R"({"IsConnected": true, "RequestKey": "abc", "StatusCode": 200, "Failure": false,
            "OperationErrors": [{"Code": "1", "Message": "x"}]})");
    // The checks below dereference the pointer, so the test stops here if nothing was read.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->_IsConnected);
    EXPECT_EQ(r->_RequestKey, "abc");
    EXPECT_DOUBLE_EQ(r->_StatusCode, 200);
    ASSERT_EQ(r->_OperationErrors.Count(), 1);
    EXPECT_EQ(r->_OperationErrors[0]->_Message, "x");
}

} // namespace
