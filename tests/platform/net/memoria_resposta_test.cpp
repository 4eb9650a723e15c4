// What reading an answer costs in memory, not only in bytes received: a page of records read through
// the SOAP client, or a JSON page read as an answer, must cost a small multiple of its size. Every allocation this thread makes (the
// C++ heap and libxml2's) is counted (support/memoria.h), so the peer's thread, which
// holds its own copy of the answer, is left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/net/jsonresposta.h"
#include "platform/soap/soapclient.h"
#include "support/hostilepeer.h"
#include "support/memoria.h"

namespace {

using mvtest::Medida;

// A page of the integration service as its Java service writes it: products with the fields of
// the wire shape, one per line, indented.
std::string PaginaSoap(std::size_t tamanho) {
    std::string registros;
    for (int i = 0; registros.size() < tamanho; ++i) {
        const std::string n = std::to_string(i);
        registros += "    <return>\n"
                     "      <aliqICMS>18.0</aliqICMS>\n      <aliqICMSECF>18.0</aliqICMSECF>\n"
                     "      <aliquotaCofins>7.6</aliquotaCofins>\n      <aliquotaPis>1.65</aliquotaPis>\n"
                     "      <ativo>S</ativo>\n      <baseICMS>100.0</baseICMS>\n      <bloqueado>N</bloqueado>\n"
                     "      <CSOSN>102</CSOSN>\n      <codigo>" + n + "</codigo>\n      <cst>00</cst>\n"
                     "      <cstCofins>01</cstCofins>\n      <cstPis>01</cstPis>\n"
                     "      <descricao>PRODUTO DE TESTE NUMERO " + n + "</descricao>\n"
                     "      <fracionado>N</fracionado>\n"
                     "      <idClassificacaoFiscal>" + std::to_string(1000 + i % 50) + "</idClassificacaoFiscal>\n"
                     "      <idItem>" + std::to_string(500000 + i) + "</idItem>\n"
                     "      <referencia>REF" + n + "</referencia>\n"
                     "      <referenciaFabricante>FAB-" + n + "</referenciaFabricante>\n"
                     "      <situacaoTrib>T</situacaoTrib>\n      <unCompra>CX</unCompra>\n"
                     "      <unVenda>UN</unVenda>\n      <usaSTCofins>N</usaSTCofins>\n"
                     "      <usaSTPis>N</usaSTPis>\n      <version>2026-12-15T07:00:00.000-03:00</version>\n"
                     "      <vlrUnit>12.5</vlrUnit>\n      <codigoCest>0100100</codigoCest>\n"
                     "      <controlaSerie>N</controlaSerie>\n      <idImpostoProduto>" + n +
                     "</idImpostoProduto>\n      <usaGrade>false</usaGrade>\n    </return>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n <soap:Body>\n"
           "  <ns2:listaResponse xmlns:ns2=\"urn:x\">\n" +
           registros + "  </ns2:listaResponse>\n </soap:Body>\n</soap:Envelope>\n";
}

std::string Wsdl(const std::string& endpoint) {
    return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"urn:x\">"
           "<binding name=\"B\"><operation name=\"lista\"><soap:operation soapAction=\"\"/></operation>"
           "</binding><service name=\"S\"><port name=\"P\"><soap:address location=\"" +
           endpoint + "\"/></port></service></definitions>";
}

// A page of the bank-slip query: settled slips of a period.
std::string PaginaJson(std::size_t tamanho) {
    std::string t = "{\"indicadorContinuidade\":\"S\",\"proximoIndice\":300,\"boletos\":[";
    for (int i = 0; t.size() < tamanho; ++i) {
        if (i) t += ",";
        t += "{\"numeroBoletoBB\":\"000312855700" + std::to_string(100000 + i) +
             "\",\"estadoTituloCobranca\":\"Liquidado\",\"dataRegistro\":\"01.12.2026\","
             "\"dataVencimento\":\"15.12.2026\",\"dataMovimento\":\"15.12.2026\",\"valorOriginal\":150.75,"
             "\"valorAtual\":150.75,\"valorPago\":150.75,\"contrato\":1234567,\"carteiraConvenio\":17,"
             "\"variacaoCarteiraConvenio\":35,\"codigoEstadoTituloCobranca\":6,\"dataCredito\":\"16.12.2026\"}";
    }
    return t + "]}";
}

constexpr std::size_t kTamanho = 4 * 1024 * 1024;
// What a page may cost while it is received and read, as a multiple of its size.
constexpr double kMultiploMaximo = 6.0;

} // namespace

TEST(MemoriaResposta, ReadingAPageCostsASmallMultipleOfItsSize) {
    const std::string pagina = PaginaSoap(kTamanho);
    std::size_t registros = 0;
    std::int64_t pico = 0;
    {
        Medida m;
        plat::soap::XmlNode raiz = plat::soap::ParseXml(pagina);
        registros = raiz.Child("Body")->Child("listaResponse")->children.size();
        pico = m.Pico();
    }
    EXPECT_GT(registros, 1000u);
    EXPECT_LT(static_cast<double>(pico), kMultiploMaximo * static_cast<double>(pagina.size()))
        << "pico de " << pico << " bytes para " << pagina.size() << " bytes lidos";
}

TEST(MemoriaResposta, ACallThroughTheClientCostsASmallMultipleOfTheAnswer) {
    hostil::HostilePeer peer;
    hostil::Resposta wsdl;
    wsdl.tipo = "text/xml";
    wsdl.corpo = Wsdl(peer.Url("/ws"));
    peer.Caminho("/wsdl", hostil::Comportamento::Com(wsdl));
    hostil::Resposta pagina;
    pagina.tipo = "text/xml; charset=utf-8";
    pagina.corpo = PaginaSoap(kTamanho);
    peer.Caminho("/ws", hostil::Comportamento::Com(pagina));
    plat::soap::SoapSettings s;
    s.wsdlLocation = peer.Url("/wsdl");
    s.readTimeoutMs = 30000;
    plat::soap::SoapClient cliente(s);
    cliente.LoadWsdl();
    std::size_t registros = 0;
    std::int64_t pico = 0;
    {
        Medida m;
        plat::soap::XmlNode resposta = cliente.Call("lista", {});
        registros = resposta.children.size();
        pico = m.Pico();
    }
    EXPECT_GT(registros, 1000u);
    EXPECT_LT(static_cast<double>(pico), kMultiploMaximo * static_cast<double>(pagina.corpo.size()))
        << "pico de " << pico << " bytes para uma resposta de " << pagina.corpo.size() << " bytes";
}

// What a refused XML answer may have cost: the tree's bound, with the answer itself and the
// parser's buffers beside it. Read whole, such an answer costs some fifty times its size.
static double LimiteXml(std::size_t tamanho) {
    return static_cast<double>(plat::soap::kXmlCustoLivre + (plat::soap::kXmlCustoPorByte + 2) * tamanho);
}

// An answer made of tiny elements or attributes is refused with a clear message before its tree
// costs much, and so is nesting without end.
TEST(MemoriaResposta, AnXmlAnswerOfTinyElementsIsRefusedBeforeItCostsMuch) {
    auto repete = [](const std::string& abre, const std::string& item, const std::string& fecha) {
        std::string t = abre;
        while (t.size() < kTamanho) t += item;
        return t + fecha;
    };
    const std::string casos[] = {
        repete("<r>", "<a/>", "</r>"),
        repete("<r>", "<a b=\"\" c=\"\" d=\"\" e=\"\"/>", "</r>"),
        repete("<r>", "<a><b/><c/></a>", "</r>"),
        repete("<r>", "<a>1</a>", "</r>"),
        repete("<r>", "<a>", ""),
    };
    for (const std::string& texto : casos) {
        Medida m;
        std::string mensagem = "(nenhuma)";
        try {
            plat::soap::ParseXml(texto);
        } catch (const std::exception& e) {
            mensagem = e.what();
        }
        EXPECT_EQ(mensagem.rfind("XML recusado: ", 0), 0u) << texto.substr(0, 30) << ": " << mensagem;
        EXPECT_LT(static_cast<double>(m.Pico()), LimiteXml(texto.size()))
            << texto.substr(0, 30) << ": pico de " << m.Pico() << " bytes";
    }
    // Through the client, the refusal is the call's failure, in words.
    hostil::HostilePeer peer;
    hostil::Resposta wsdl;
    wsdl.tipo = "text/xml";
    wsdl.corpo = Wsdl(peer.Url("/ws"));
    peer.Caminho("/wsdl", hostil::Comportamento::Com(wsdl));
    hostil::Resposta pagina;
    pagina.tipo = "text/xml";
    pagina.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                   "<listaResponse>";
    while (pagina.corpo.size() < kTamanho) pagina.corpo += "<return/>";
    pagina.corpo += "</listaResponse></soap:Body></soap:Envelope>";
    peer.Caminho("/ws", hostil::Comportamento::Com(pagina));
    plat::soap::SoapSettings s;
    s.wsdlLocation = peer.Url("/wsdl");
    plat::soap::SoapClient cliente(s);
    cliente.LoadWsdl();
    Medida m;
    try {
        cliente.Call("lista", {});
        ADD_FAILURE() << "aceita";
    } catch (const plat::soap::ETransportError& e) {
        EXPECT_EQ(e.GetKind(), plat::soap::ETransportError::Kind::TooLarge);
        EXPECT_EQ(e.Message().rfind("Resposta do serviço na operação lista recusada: a resposta tem elementos demais", 0), 0u)
            << e.Message();
    }
    EXPECT_LT(static_cast<double>(m.Pico()), LimiteXml(pagina.corpo.size())) << "pico de " << m.Pico() << " bytes";
}

TEST(MemoriaResposta, AJsonPageCostsASmallMultipleOfItsSize) {
    const std::string pagina = PaginaJson(kTamanho);
    std::int64_t pico = 0;
    std::size_t boletos = 0;
    {
        Medida m;
        const nlohmann::json j = plat::net::ParseAnswerJson(pagina);
        ASSERT_FALSE(j.is_discarded());
        boletos = j.at("boletos").size();
        pico = m.Pico();
    }
    EXPECT_GT(boletos, 1000u);
    EXPECT_LT(static_cast<double>(pico), kMultiploMaximo * static_cast<double>(pagina.size()))
        << "pico de " << pico << " bytes para " << pagina.size() << " bytes lidos";
}

// Text made of tiny values would cost some 25 times its size as a tree: it is refused before that,
// whatever its shape, and so is nesting without end.
TEST(MemoriaResposta, AJsonAnswerOfTinyValuesIsRefusedBeforeItCostsMuch) {
    auto repete = [](const std::string& abre, const std::string& item, const std::string& fecha) {
        std::string t = abre;
        while (t.size() < kTamanho) t += item + ",";
        t += item + fecha;
        return t;
    };
    const std::string casos[] = {
        repete("[", "{}", "]"),
        repete("[", "[]", "]"),
        repete("[", "1", "]"),
        repete("{\"a\":[", "null", "]}"),
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const std::string& texto : casos) {
        Medida m;
        const nlohmann::json j = plat::net::ParseAnswerJson(texto);
        EXPECT_TRUE(j.is_discarded()) << texto.substr(0, 20);
        EXPECT_LT(static_cast<double>(m.Pico()), kMultiploMaximo * static_cast<double>(texto.size()))
            << texto.substr(0, 20) << ": pico de " << m.Pico() << " bytes";
    }
}

// What is read is what a plain parse reads; a cut text or one followed by anything is no answer.
TEST(MemoriaResposta, AJsonAnswerReadsAsAPlainParseWouldOrNotAtAll) {
    const std::string inteiros[] = {"{}", "[]", "{\"cep\":\"01001-000\",\"uf\":\"SP\",\"n\":[1,2,{\"x\":null}]}",
                                    "\"texto\"", "42", std::string(60, '[') + std::string(60, ']')};
    for (const std::string& t : inteiros) {
        const nlohmann::json j = plat::net::ParseAnswerJson(t);
        ASSERT_FALSE(j.is_discarded()) << t;
        EXPECT_EQ(j, nlohmann::json::parse(t)) << t;
    }
    const nlohmann::ordered_json o = plat::net::ParseAnswerJson<nlohmann::ordered_json>("{\"b\":1,\"a\":2}");
    EXPECT_EQ(o.dump(), "{\"b\":1,\"a\":2}");
    const std::string recusados[] = {"", "{\"cep\":\"01001", "{} {}", "<html>Portal</html>", "{\"a\":1}x",
                                     std::string(70, '[') + std::string(70, ']')};
    for (const std::string& t : recusados) EXPECT_TRUE(plat::net::ParseAnswerJson(t).is_discarded()) << t;
}

// An object that gives one member twice is no answer, at any depth and in either kind of tree: the
// library would keep one value and say nothing. The member is told: its object's pointer, its name,
// both values as the text gave them and its object as read. Names alike in different objects are
// not repeats.
TEST(MemoriaResposta, AJsonAnswerThatGivesAMemberTwiceIsNoAnswer) {
    struct Caso {
        std::string texto, objeto, nome, primeiro, segundo, irmaos;
    } casos[] = {
        {R"({"a":1,"a":2})", "", "a", "1", "2", R"({"a":2})"},
        {R"({"boletos":[{"nossoNumero":"777","valorPago":100,"valorPago":50,"x":1}]})", "/boletos/0", "valorPago",
         "100", "50", R"({"nossoNumero":"777","valorPago":50,"x":1})"},
        {R"({"b":[1,{"c":{"d/e~":{"f":true,"f":[1,{"g":2}]}}}]})", "/b/1/c/d~1e~0", "f", "true", R"([1,{"g":2}])",
         R"({"f":[1,{"g":2}]})"},
        {R"({"a":{"x":1},"a":null,"a":3})", "", "a", R"({"x":1})", "null", R"({"a":3})"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        plat::net::MembroRepetido<> r;
        EXPECT_TRUE(plat::net::ParseAnswerJson(c.texto, &r).is_discarded());
        EXPECT_EQ(r.objeto, c.objeto);
        EXPECT_EQ(r.nome, c.nome);
        EXPECT_EQ(r.primeiro, c.primeiro);
        EXPECT_EQ(r.segundo, c.segundo);
        EXPECT_EQ(r.irmaos.dump(), c.irmaos);
        EXPECT_TRUE(plat::net::ParseAnswerJson(c.texto).is_discarded());
        EXPECT_TRUE(plat::net::ParseAnswerJson<nlohmann::ordered_json>(c.texto).is_discarded());
    }
    for (const std::string t : {R"([{"a":1},{"a":2}])", R"({"a":{"a":{"a":1}},"b":{"a":2}})"}) {
        plat::net::MembroRepetido<> r;
        EXPECT_FALSE(plat::net::ParseAnswerJson(t, &r).is_discarded()) << t;
        EXPECT_TRUE(r.nome.empty()) << t;
        EXPECT_FALSE(plat::net::ParseAnswerJson<nlohmann::ordered_json>(t).is_discarded()) << t;
    }
}

// Every answer reads in time proportional to its size: an object of many members (a look-up's
// answer of 100,000 names, under its 4 MB cap) costs a few name comparisons per member in either
// kind of tree, not one per member already read. The ordered tree keeps the text's order, and a
// name given twice among them is still found and told.
TEST(MemoriaResposta, AnObjectOfManyMembersReadsInTimeProportionalToItsSize) {
    const auto objeto = [](int n, const std::string& fim) {
        std::string t = "{";
        for (int i = 0; i < n; ++i) t += "\"membro" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        return t + fim + "}";
    };
    for (int n : {1000, 100000}) {
        SCOPED_TRACE(n);
        const std::string texto = objeto(n, "\"fim\":true");
        std::size_t ordenado = 0, comum = 0;
        const nlohmann::ordered_json o = plat::net::ParseAnswerJson<nlohmann::ordered_json>(texto, nullptr, &ordenado);
        const nlohmann::json j = plat::net::ParseAnswerJson<nlohmann::json>(texto, nullptr, &comum);
        ASSERT_FALSE(o.is_discarded());
        ASSERT_FALSE(j.is_discarded());
        ASSERT_EQ(o.size(), static_cast<std::size_t>(n) + 1);
        EXPECT_EQ(o.begin().key(), "membro0");
        EXPECT_EQ(o.items().begin().key(), "membro0");
        EXPECT_EQ(o.back(), true);
        EXPECT_EQ(o.at("membro" + std::to_string(n / 2)), n / 2);
        EXPECT_EQ(j.size(), static_cast<std::size_t>(n) + 1);
        EXPECT_LE(ordenado, 4u * static_cast<std::size_t>(n)) << ordenado << " comparações";
        EXPECT_LE(comum, 4u * static_cast<std::size_t>(n)) << comum << " comparações";
        plat::net::MembroRepetido<nlohmann::ordered_json> r;
        std::size_t repetindo = 0;
        EXPECT_TRUE(plat::net::ParseAnswerJson<nlohmann::ordered_json>(objeto(n, "\"membro7\":\"x\""), &r, &repetindo)
                        .is_discarded());
        EXPECT_EQ(r.nome, "membro7");
        EXPECT_EQ(r.primeiro, "7");
        EXPECT_EQ(r.segundo, "\"x\"");
        EXPECT_EQ(r.irmaos.size(), static_cast<std::size_t>(n));
        EXPECT_LE(repetindo, 4u * static_cast<std::size_t>(n));
    }
}
