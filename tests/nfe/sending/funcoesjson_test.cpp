/*
 * Checks the conversion between objects and JSON text done by TFuncoesJson, in both directions.
 * Two small classes publish their members through MV_PUBLISHED, covering strings, a bool,
 * integers, a double, an owned object and a list. One test writes a filled object, compares the
 * exact text and reads it back; the other reads hand-written JSON with odd, unknown or unusable
 * content.
 */
#include <gtest/gtest.h>

#include "nfe/sending/funcoesjson.h"
#include "platform/text/text.h"

namespace {

class TDetalheJson : public TClassJson {
    MV_CLASS(TDetalheJson, TClassJson)
public:
    int codigo = 0;
    std::string texto;
};

class TRegistroJson : public TClassJson {
    MV_CLASS(TRegistroJson, TClassJson)
public:
    std::string nome;
    // The leading underscore is dropped in the JSON, where the member is written and read as
    // "tipo".
    std::string _tipo;
    bool ativo = false;
    int quantidade = 0;
    std::int64_t idWeb = 0;
    double valor = 0;
    std::unique_ptr<TDetalheJson> Detalhe;
    plat::TObjectList<TDetalheJson> itens;
    // Published for reading as "leitura", yet absent from the expected text: such a property is
    // not written.
    std::string Somente() const { return "x"; }
};

} // namespace

MV_PUBLISHED(TDetalheJson, MV_PROP(codigo), MV_PROP(texto))
MV_PUBLISHED(TRegistroJson, MV_PROP(nome), MV_PROP(_tipo), MV_PROP(ativo), MV_PROP(quantidade), MV_PROP(idWeb),
             MV_PROP(valor), MV_PROP(Detalhe), MV_PROP(itens), MV_PROP_READ("leitura", &TRegistroJson::Somente))

TEST(FuncoesJson, EscreveMembrosOrdenadosComUmTabPorNivel) {
    TRegistroJson r;
    // Quote, slash, CR LF, lone LF, backslash and a control character take different escapes on
    // the way out.
    r.nome = "a\"b/c\r\nd\ne\\f\x01";
    r._tipo = "";
    r.ativo = true;
    r.quantidade = 3;
    r.idWeb = 9876543210LL;
    r.valor = 12.5;
    r.Detalhe = std::make_unique<TDetalheJson>();
    r.Detalhe->codigo = 7;
    // codigo keeps its 0 and is written as 0, while an empty string is written as null.
    r.itens.AddNew()->texto = "i1";
    const std::string esperado =
        "{\r\n"
        "\t\"ativo\":true,\r\n"
        "\t\"Detalhe\":{\r\n\t\t\"codigo\":7,\r\n\t\t\"texto\":null\r\n\t},\r\n"
        "\t\"idWeb\":9876543210,\r\n"
        "\t\"itens\":[{\r\n\t\t\"codigo\":0,\r\n\t\t\"texto\":\"i1\"\r\n\t}],\r\n"
        "\t\"nome\":\"a\\\"b\\/c\\nd\\ne\\\\f\\u0001\",\r\n"
        "\t\"quantidade\":3,\r\n"
        "\t\"valor\":12.5,\r\n"
        "\t\"tipo\":null\r\n"  // sorted as "_tipo": the underscore comes after the letters
        "}";
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(&r, "\t"), esperado);
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(nullptr, "\t"), "");

    // What is written reads back.
    auto lido = TFuncoesJson::JsonParaObjeto<TRegistroJson>(plat::Cp1252ToUtf8(esperado));
    EXPECT_EQ(lido->nome, "a\"b/c\nd\ne\\f\x01");  // CR LF travels as \n
    EXPECT_TRUE(lido->ativo);
    EXPECT_EQ(lido->idWeb, 9876543210LL);
    EXPECT_DOUBLE_EQ(lido->valor, 12.5);
    ASSERT_TRUE(lido->Detalhe);
    EXPECT_EQ(lido->Detalhe->codigo, 7);
    ASSERT_EQ(lido->itens.Count(), 1);
    EXPECT_EQ(lido->itens[0]->texto, "i1");
}

TEST(FuncoesJson, LeMembrosPresentesEIgnoraOResto) {
    // An array read into a string becomes lines joined by CR LF, the quoted "1.25" still fills a
    // double, and the unknown "outro" is skipped.
    auto r = TFuncoesJson::JsonParaObjeto<TRegistroJson>(
        R"({"nome":["l1","l2"],"valor":"1.25","quantidade":4,"tipo":"T","outro":1,"Detalhe":{"texto":"S\u00e3o"}})");
    EXPECT_EQ(r->nome, "l1\r\nl2");
    EXPECT_DOUBLE_EQ(r->valor, 1.25);
    EXPECT_EQ(r->quantidade, 4);
    EXPECT_EQ(r->_tipo, "T");
    ASSERT_TRUE(r->Detalhe);
    EXPECT_EQ(r->Detalhe->texto, "São");  // UTF-8 on the wire, the system's code page inside

    // Unusable text gives an object with default values, not null and not an exception. "[]" is
    // valid JSON but no object, and ends the same way.
    for (const char* texto : {"", "{", "não é json", "[]"}) {
        auto vazio = TFuncoesJson::JsonParaObjeto<TRegistroJson>(std::string(texto));
        ASSERT_TRUE(vazio) << texto;
        EXPECT_EQ(vazio->nome, "");
        EXPECT_FALSE(vazio->Detalhe);
    }
}
