#include <gtest/gtest.h>

#include "backoffice/lookups/jsonparser.h"

namespace {

TEST(JsonParser, ValuesAreReadCleanedAndAsJsonWritesThem) {
    TJSONParser p(R"({"city":"São Paulo","street":"Rua 1º de Maio","n":1.50,"i":10,"b":true,"f":false,"z":null,
                      "o":{"a":"x","v":2.5},"l":[1,"dois",{"k":"v"}]})");
    EXPECT_EQ(p.getValor("city"), "Sao Paulo");
    EXPECT_EQ(p.getValor("street"), "Rua 1 de Maio");
    EXPECT_EQ(p.getValor("n"), "1.5");
    EXPECT_EQ(p.getValor("i"), "10");
    EXPECT_EQ(p.getValor("b"), "true");
    EXPECT_EQ(p.getValor("f"), "false");
    EXPECT_EQ(p.getValor("z"), "");
    EXPECT_EQ(p.getValor("ausente"), "");
    EXPECT_EQ(p.getJSONValor("o"), R"({"a":"x","v":2.5})");
    EXPECT_EQ(p.getJSONValor("ausente"), "");
    EXPECT_EQ(p.getQuantidade(), 9);
    TJSONParser lista(p.getJSONValor("l"));
    EXPECT_EQ(lista.getQuantidade(), 3);
    EXPECT_EQ(lista.getItem(1)->getJSON(), R"("dois")");
    EXPECT_EQ(lista.getItem(2)->getValor("k"), "v");
    auto alem = lista.getItem(3);
    EXPECT_EQ(alem->getJSON(), "");
    EXPECT_EQ(alem->getValor("k"), "");
    EXPECT_EQ(alem->getQuantidade(), 0);
    EXPECT_EQ(lista.getItem(-1)->getQuantidade(), 0);
}

TEST(JsonParser, TextThatIsNotJsonAnswersEmpty) {
    for (const char* t : {"", "<html>erro</html>", "{\"a\":", "nao e json"}) {
        TJSONParser p(t);
        EXPECT_EQ(p.getValor("a"), "") << t;
        EXPECT_EQ(p.getJSON(), "") << t;
        EXPECT_EQ(p.getQuantidade(), 0) << t;
        EXPECT_EQ(p.getItem(0)->getJSON(), "") << t;
    }
    // A scalar at the top has no members and no elements.
    TJSONParser n("42");
    EXPECT_EQ(n.getQuantidade(), 0);
    EXPECT_EQ(n.getValor("a"), "");
    EXPECT_EQ(n.getJSON(), "42");
}

TEST(JsonParser, ByteOrderMarkIsSkipped) {
    TJSONParser p("\xEF\xBB\xBF{\"cep\":\"01001000\"}");
    EXPECT_EQ(p.getValor("cep"), "01001000");
}

TEST(JsonParser, WrittenTextKeepsPointDecimalsAndWindows1252) {
    TJSONParser p("{\"v\":1234.5,\"t\":\"a\x93" "b\x94\"}");  // curly quotes survive the cleaning
    EXPECT_EQ(p.getJSON(), "{\"v\":1234.5,\"t\":\"a\x93" "b\x94\"}");
    EXPECT_EQ(p.getValor("t"), "a\x93" "b\x94");
}

// Members' names are compared as the answer gives them: "serviço" and "servico" are two members,
// each read by its own name; a name asked without accents still finds one written with them. A
// name given twice is no answer, and is told with both values.
TEST(JsonParser, NamesAreComparedAsGivenAndARepeatIsNamed) {
    TJSONParser dois("{\"servi\xE7o\":\"a\",\"servico\":\"b\",\"descri\xE7\xE3o\":\"c\"}");
    EXPECT_EQ(dois.getQuantidade(), 3);
    EXPECT_EQ(dois.getValor("servi\xE7o"), "a");
    EXPECT_EQ(dois.getValor("servico"), "b");
    EXPECT_EQ(dois.getValor("descricao"), "c");
    EXPECT_EQ(TJSONParserBase("{\"servi\xE7o\":1}").Motivo(), "");
    const struct {
        const char* texto;
        const char* motivo;
    } repetidos[] = {
        {R"({"cep":"01001000","cep":"30130010"})",
         "A resposta do serviço informa duas vezes o campo cep, encontrado \"01001000\" e \"30130010\"."},
        {R"({"errors":[{"message":"a","message":"b"}]})",
         "A resposta do serviço informa duas vezes o campo errors/0/message, encontrado \"a\" e \"b\"."},
    };
    for (const auto& r : repetidos) {
        TJSONParserBase p(r.texto);
        EXPECT_FALSE(p.Valido()) << r.texto;
        EXPECT_EQ(p.Motivo(), r.motivo);
    }
}

// An answer of 100,000 members (under the look-ups' 4 MB cap) is read whole, its members and its
// elements by position, each reached at once.
TEST(JsonParser, AnAnswerOfManyMembersIsReadWhole) {
    std::string texto = "{";
    for (int i = 0; i < 100000; ++i) texto += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    texto += "\"cep\":\"01001000\"}";
    TJSONParser p(texto);
    EXPECT_EQ(p.getQuantidade(), 100001);
    EXPECT_EQ(p.getValor("cep"), "01001000");
    EXPECT_EQ(p.getValor("m99999"), "99999");
    long long soma = 0;
    TJSONParserBase base(texto);
    for (int i = 0; i < base.getQuantidade(); i += 1000) soma += std::stoll("0" + base.getItemJSON(i));
    EXPECT_EQ(soma, 4950000);
}

} // namespace
