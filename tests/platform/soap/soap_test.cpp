#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/exception.h"
#include "platform/soap/remotable.h"
#include "platform/soap/soapclient.h"
#include "platform/soap/xmlnode.h"

using namespace plat::soap;

namespace {

// Brasília time without daylight saving, whatever the machine says.
class BrasiliaTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "<-03>3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string saved_;
    bool hadTz_ = false;
};

} // namespace

TEST(SoapXml, CarriageReturnAndMarkupSurviveTheRoundTrip) {
    XmlNode n("ids", "<ids>\r<id>5</id>\r</ids> & \"ação\"");
    std::string xml = WriteXml(n);
    EXPECT_NE(xml.find("&#13;"), std::string::npos);
    EXPECT_EQ(xml.find('\r'), std::string::npos);
    XmlNode back = ParseXml(xml);
    EXPECT_EQ(back.text, n.text);
}

TEST(SoapXml, ElementsKeepLocalNamesAttributesNilAndTheirWholeText) {
    const XmlNode r = ParseXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:r xmlns:p=\"urn:x\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" a=\"x &amp; y\">"
        "<p:t>S\xC3\xA3o <!-- c --><![CDATA[<1>]]> &#233;&lt;</p:t><n xsi:nil=\"true\"/><e></e><n2 xsi:nil=\"0\">v</n2></p:r>");
    EXPECT_EQ(r.name, "r");
    EXPECT_EQ(r.Attr("a"), "x & y");
    ASSERT_EQ(r.children.size(), 4u);
    EXPECT_EQ(r.children[0].name, "t");
    EXPECT_EQ(r.children[0].text, "S\xE3o <1> \xE9<");
    EXPECT_TRUE(r.children[1].nil);
    EXPECT_EQ(r.children[2].text, "");
    EXPECT_FALSE(r.children[2].nil);
    EXPECT_FALSE(r.children[3].nil);
    EXPECT_EQ(r.children[3].text, "v");
}

// Records of an answer with more, fewer and nested children than the one before keep each its own.
TEST(SoapXml, SiblingsOfDifferentSizesKeepTheirOwnChildren) {
    const XmlNode r = ParseXml("<lista><r><a>1</a><b>2</b><c>3</c></r><r><a>4</a></r><r/>"
                               "<r><a>5</a><g><x>6</x><x>7</x></g><b>8</b><c>9</c><d>10</d></r>"
                               "<r><g><x>11</x></g></r></lista>");
    std::string visto;
    for (const XmlNode& registro : r.children) {
        visto += "[";
        for (const XmlNode& c : registro.children) {
            visto += c.name + "=" + c.text;
            for (const XmlNode& x : c.children) visto += "(" + x.text + ")";
            visto += " ";
        }
        visto += "]";
    }
    EXPECT_EQ(visto, "[a=1 b=2 c=3 ][a=4 ][][a=5 g=(6)(7) b=8 c=9 d=10 ][g=(11) ]");
}

TEST(SoapXml, MalformedTextRaises) {
    EXPECT_THROW(ParseXml("<a><b></a>"), plat::Exception);
}

// The text is read in pieces: what lies past the first piece, or across a piece's edge, reads as
// it would whole, and a fault there is still a fault.
TEST(SoapXml, TextFarIntoALongAnswerReadsAsItWouldWhole) {
    std::string filler;
    while (filler.size() < 200 * 1024) filler += "<r><a>1</a></r>";
    const XmlNode r = ParseXml("<lista>" + filler + "<fim a=\"x&amp;y\">S\xC3\xA3o Jos\xC3\xA9</fim></lista>");
    ASSERT_FALSE(r.children.empty());
    EXPECT_EQ(r.children.back().name, "fim");
    EXPECT_EQ(r.children.back().text, "S\xE3o Jos\xE9");
    EXPECT_EQ(r.children.back().Attr("a"), "x&y");
    EXPECT_THROW(ParseXml("<lista>" + filler + "<r></lista>"), plat::Exception);
    EXPECT_THROW(ParseXml("<lista>" + filler + "</lista><outra/>"), plat::Exception);
    EXPECT_THROW(ParseXml("<lista>" + filler), plat::Exception);
    EXPECT_THROW(ParseXml(""), plat::Exception);
}

// Answers arrive as UTF-8 whatever their declaration says; the indentation between children is
// not kept as text, a leaf's own spaces are.
TEST(SoapXml, DeclaredEncodingIsIgnoredAndIndentationIsNotText) {
    const XmlNode r = ParseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\n  <b>Jo\xC3\xA3o</b>\n  <c>  </c>\n</a>");
    EXPECT_EQ(r.text, "");
    ASSERT_EQ(r.children.size(), 2u);
    EXPECT_EQ(r.children[0].text, "Jo\xE3o");
    EXPECT_EQ(r.children[1].text, "  ");
}

TEST(SoapXml, DocumentTypeDeclarationIsRefused) {
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;\">]>"
                               "<a>&l2;</a>";
    try {
        ParseXml(laughs);
        FAIL() << "no error raised";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "XML inválido: declaração de tipo de documento (DOCTYPE) não é aceita");
    }
}

// A record's field given twice in an answer is no answer: which of the two is the peer's?
TEST(SoapWire, AFieldGivenTwiceIsRefused) {
    const XmlNode um = ParseXml("<produto><codigo>1</codigo><preco>10.00</preco><vazio xsi:nil=\"true\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/></produto>");
    ASSERT_NE(plat::soap::detail::Present(um, "preco"), nullptr);
    EXPECT_EQ(plat::soap::detail::Present(um, "preco")->text, "10.00");
    EXPECT_EQ(plat::soap::detail::Present(um, "vazio"), nullptr);
    EXPECT_EQ(plat::soap::detail::Present(um, "outro"), nullptr);
    const XmlNode dois = ParseXml("<produto><codigo>1</codigo><preco>10.00</preco><preco>1.00</preco></produto>");
    try {
        plat::soap::detail::Present(dois, "preco");
        ADD_FAILURE() << "no error raised";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Resposta do serviço com o elemento preco de produto informado duas vezes.");
    }
    EXPECT_EQ(plat::soap::detail::Present(dois, "codigo")->text, "1");
}

TEST(SoapEnvelope, RequestIsDocumentLiteralWrappedWithUnqualifiedChildren) {
    std::string env = BuildRequestEnvelope("http://ns/", "op", {XmlNode("arg0", "1"), XmlNode("arg1", "2")});
    XmlNode body = BodyElement(ParseXml(env));
    EXPECT_EQ(body.name, "op");
    ASSERT_EQ(body.children.size(), 2u);
    EXPECT_EQ(body.children[0].name, "arg0");
    EXPECT_EQ(body.children[1].name, "arg1");
    EXPECT_NE(env.find("<ns1:op xmlns:ns1=\"http://ns/\"><arg0>1</arg0>"), std::string::npos);
}

TEST(SoapEnvelope, FaultRaisesWithItsText) {
    std::string env = BuildFaultEnvelope("Erro de validação: código inválido");
    try {
        BodyElement(ParseXml(env));
        FAIL() << "no fault raised";
    } catch (const ESOAPFault& e) {
        EXPECT_EQ(e.Message(), "Erro de validação: código inválido");
        EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Server");
    }
}

TEST(SoapWsdl, EndpointNamespaceAndActionsAreRead) {
    const char* wsdl =
        "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
        "targetNamespace=\"http://facade/\"><binding name=\"b\"><soap:binding style=\"document\"/>"
        "<operation name=\"testa\"><soap:operation soapAction=\"urn:testa\"/></operation></binding>"
        "<service name=\"s\"><port name=\"p\" binding=\"b\"><soap:address location=\"http://host:8080/ws\"/></port>"
        "</service></definitions>";
    WsdlInfo info = ParseWsdl(wsdl);
    EXPECT_EQ(info.endpoint, "http://host:8080/ws");
    EXPECT_EQ(info.targetNamespace, "http://facade/");
    EXPECT_EQ(info.actions.at("testa"), "urn:testa");
}

TEST(SoapWire, ScalarsUseTheSchemaLexicalForms) {
    EXPECT_EQ(WireFromDouble(1234.5), "1234.5");
    EXPECT_EQ(WireFromDouble(0.1), "0.1");
    EXPECT_EQ(WireFromInt(-9007199254740993LL), "-9007199254740993");
    EXPECT_EQ(WireToInt64(" 42 ", "x"), 42);
    EXPECT_DOUBLE_EQ(WireToDouble("1.5E2", "x"), 150.0);
    EXPECT_TRUE(WireToBool("true"));
    EXPECT_TRUE(WireToBool("1"));
    EXPECT_FALSE(WireToBool("false"));
    EXPECT_THROW(WireToInt64("12a", "idCEST"), plat::Exception);
    EXPECT_THROW(WireToDouble("1,5", "valor"), plat::Exception);
}

TEST_F(BrasiliaTime, DateTimeOffsetIsConvertedToAndFromLocalTime) {
    // 15:30 UTC is 12:30 in Brasília.
    TDateTime t = WireToDateTime("2024-03-05T15:30:00Z", "version");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", t), "05/03/2024 12:30:00");
    TDateTime u = WireToDateTime("2024-03-05T10:30:00.250-05:00", "version");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", u), "05/03/2024 12:30:00.250");
    std::string text = WireFromDateTime(plat::EncodeDateTime(2024, 3, 5, 12, 30, 0, 0));
    EXPECT_EQ(text.substr(0, 19), "2024-03-05T12:30:00");
    EXPECT_EQ(text.substr(text.size() - 6), "-03:00");
    EXPECT_THROW(WireToDateTime("05/03/2024", "version"), plat::Exception);
}

TEST(SoapClientTransport, NothingListeningRaisesAConnectError) {
    SoapSettings s;
    s.wsdlLocation = "http://127.0.0.1:1/ws?wsdl";
    s.connectTimeoutMs = 2000;
    SoapClient client(s);
    try {
        client.Call("testaConexaoServidor", {});
        FAIL() << "no error raised";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Connect);
        EXPECT_NE(e.Message().find("Não foi possível conectar a http://127.0.0.1:1/ws?wsdl"), std::string::npos);
    }
}

TEST(SoapClientTransport, CredentialsInTheAddressNeverReachTheMessage) {
    SoapSettings s;
    s.wsdlLocation = "http://usuario:segredo@127.0.0.1:1/ws?wsdl";
    s.connectTimeoutMs = 2000;
    s.userName = "usuario";
    s.password = "segredo";
    SoapClient client(s);
    try {
        client.LoadWsdl();
        FAIL() << "no error raised";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message().find("segredo"), std::string::npos) << e.Message();
    }
}

namespace {

// Serves the WSDL once on loopback in `pieces` pieces `pauseMs` apart and answers the endpoint
// the client read from it, or the client's error.
std::string ReadWsdlArrivingInPieces(const std::string& wsdl, size_t pieces, int pauseMs, long readTimeoutMs) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 1) != 0)
        return "no socket";
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    // The service is on the WSDL's own server: its address names this peer (":9" in the result).
    const std::string ownAddress = "http://127.0.0.1:" + std::to_string(port) + "/ws";
    std::string served = wsdl;
    if (auto at = served.find("http://127.0.0.1:9/ws"); at != std::string::npos)
        served.replace(at, std::strlen("http://127.0.0.1:9/ws"), ownAddress);
    std::thread peer([&, wsdl = served] {
        int c = ::accept(server, nullptr, nullptr);
        if (c < 0) return;
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                             std::to_string(wsdl.size()) + "\r\nConnection: close\r\n\r\n";
        bool ok = ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL) >= 0;
        const size_t piece = wsdl.size() / pieces + 1;
        for (size_t at = 0; ok && at < wsdl.size(); at += piece) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            ok = ::send(c, wsdl.data() + at, std::min(piece, wsdl.size() - at), MSG_NOSIGNAL) >= 0;
        }
        ::close(c);
    });

    SoapSettings s;
    s.wsdlLocation = "http://127.0.0.1:" + std::to_string(port) + "/ws?wsdl";
    s.targetNamespace = "urn:lento";
    s.connectTimeoutMs = 500;
    s.readTimeoutMs = readTimeoutMs;
    SoapClient client(s);
    std::string endpoint;
    try {
        endpoint = client.LoadWsdl().endpoint;
        if (endpoint == ownAddress) endpoint = "http://127.0.0.1:9/ws";
    } catch (const std::exception& e) {
        endpoint = e.what();
    }
    peer.join();
    ::close(server);
    return endpoint;
}

// `bytes` of documentation in paragraphs of a kilobyte, as a large page holds many records.
std::string WsdlWithDocumentation(size_t bytes) {
    std::string paragraphs;
    paragraphs.reserve(bytes + bytes / 128);
    for (size_t i = 0; i < bytes / 1024; ++i) paragraphs += "<p>" + std::string(1017, 'd') + "</p>";
    return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"urn:lento\"><documentation>" +
           paragraphs +
           "</documentation><service name=\"S\"><port name=\"P\"><soap:address location=\"http://127.0.0.1:9/ws\"/>"
           "</port></service></definitions>";
}

} // namespace

TEST(SoapClientTransport, RedirectIsNotFollowed) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 2), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    int requests = 0;
    std::thread peer([&] {
        int c = ::accept(server, nullptr, nullptr);
        if (c < 0) return;
        ++requests;
        char buf[1024];
        ::recv(c, buf, sizeof buf, 0);
        std::string answer = "HTTP/1.1 302 Found\r\nLocation: " + base +
                             "/outro?wsdl\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(c);
    });
    SoapSettings s;
    s.wsdlLocation = base + "/ws?wsdl";
    SoapClient client(s);
    try {
        client.LoadWsdl();
        ADD_FAILURE() << "no error raised";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.Message(), "Erro HTTP 302 ao ler o WSDL de " + base + "/ws?wsdl (redirecionamento não seguido).");
    }
    ::shutdown(server, SHUT_RDWR);
    peer.join();
    ::close(server);
    EXPECT_EQ(requests, 1);
}

// A refused login is told as one: the clerk reads which user and password to check, not a status number.
TEST(SoapClientTransport, RefusedLoginIsToldInPortuguese) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 2), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    std::thread peer([&] {
        int c = ::accept(server, nullptr, nullptr);
        if (c < 0) return;
        char buf[1024];
        ::recv(c, buf, sizeof buf, 0);
        std::string answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"ws\"\r\n"
                             "Content-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(c);
    });
    SoapSettings s;
    s.wsdlLocation = base + "/ws?wsdl";
    s.userName = "caixa";
    s.password = "errada";
    SoapClient client(s);
    try {
        client.LoadWsdl();
        ADD_FAILURE() << "no error raised";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.Message(), "Usuário ou senha recusados pelo serviço ao ler o WSDL de " + base +
                                   "/ws?wsdl (HTTP 401). Confira o usuário e a senha nas configurações.");
        EXPECT_EQ(e.Message().find("errada"), std::string::npos);
    }
    ::shutdown(server, SHUT_RDWR);
    peer.join();
    ::close(server);
}

// A long answer that keeps arriving above the minimum rate is not a time-out: the read time-out
// is the longest silence on the line and the span of the rate, not a limit on the whole exchange.
TEST(SoapClientTransport, SlowAnswerThatKeepsArrivingOutlastsTheReadTimeOut) {
    // Twelve pieces of about a kilobyte 150 ms apart (some 7 KB/s): about three read time-outs in
    // all, never one silent.
    EXPECT_EQ(ReadWsdlArrivingInPieces(WsdlWithDocumentation(12 * 1024), 12, 150, 600), "http://127.0.0.1:9/ws");
}

TEST(SoapClientTransport, LargeAnswerArrivingSteadilyOverSeveralReadTimeOutsIsReceivedWhole) {
    // 20 MB in twenty pieces 80 ms apart: four read time-outs long.
    EXPECT_EQ(ReadWsdlArrivingInPieces(WsdlWithDocumentation(20 * 1024 * 1024), 20, 80, 400), "http://127.0.0.1:9/ws");
}

// Addresses of a scheme other than http and https are refused before anything is sent; a local
// WSDL is read only when the settings name it.
TEST(SoapClientTransport, OnlyWebAddressesAreCalled) {
    const std::string path = "/tmp/soap_scheme_" + std::to_string(::getpid()) + ".wsdl";
    struct Case {
        const char* wsdlLocation;  // %s: the local file
        const char* soapAddress;   // written in the local file
        const char* message;       // start of the error, "" when the WSDL is accepted
    } cases[] = {
        {"file://%s", "file:///etc/passwd",
         "O WSDL de file://%s informa o endereço de serviço file:///etc/passwd, recusado"},
        {"file://%s", "ftp://127.0.0.1/ws", "O WSDL de file://%s informa o endereço de serviço ftp://"},
        {"file://%s", "HTTPS://127.0.0.1:9/ws", ""},
        {"ftp://127.0.0.1/ws.wsdl", "", "Endereço do WSDL ftp://127.0.0.1/ws.wsdl recusado"},
        {"%s", "", "Endereço do WSDL /tmp/"},
    };
    auto fill = [&path](std::string text) {
        auto at = text.find("%s");
        return at == std::string::npos ? text : text.replace(at, 2, path);
    };
    for (const Case& c : cases) {
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::string wsdl = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"urn:x\">"
                               "<service name=\"S\"><port name=\"P\"><soap:address location=\"" +
                               std::string(c.soapAddress) + "\"/></port></service></definitions>";
            std::fwrite(wsdl.data(), 1, wsdl.size(), f);
            std::fclose(f);
        }
        SoapSettings s;
        s.wsdlLocation = fill(c.wsdlLocation);
        SoapClient client(s);
        const std::string expected = fill(c.message);
        try {
            client.LoadWsdl();
            EXPECT_EQ(expected, "") << c.wsdlLocation << " " << c.soapAddress;
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), ETransportError::Kind::Scheme) << e.Message();
            EXPECT_EQ(e.Message().rfind(expected, 0), 0u) << e.Message();
            EXPECT_NE(expected, "");
        }
    }
    std::remove(path.c_str());
}

// A record's field given twice inside an item of a list names the item, not only its element, which
// every item of the list shares; inside a record of the item, both.
#define WS_FIELDS_TesteOrigem(F) F(plat::soap::Str, pais)
WS_RECORD(TesteOrigem, plat::soap::TRemotable, false)
WS_IMPLEMENT(TesteOrigem, plat::soap::TRemotable)
#define WS_FIELDS_TesteProduto(F) \
    F(plat::soap::Str, codigo)    \
    F(plat::soap::Dbl, preco)     \
    F(plat::soap::Rec<TesteOrigem>, origem)
WS_RECORD(TesteProduto, plat::soap::TRemotable, false)
WS_IMPLEMENT(TesteProduto, plat::soap::TRemotable)
#define WS_FIELDS_TesteLista(F) F(plat::soap::Arr<TesteProduto>, produto)
WS_RECORD(TesteLista, plat::soap::TRemotable, true)
WS_IMPLEMENT(TesteLista, plat::soap::TRemotable)

TEST(SoapWire, AFieldGivenTwiceInAnItemNamesTheItem) {
    const std::string um = "<produto><codigo>1</codigo><preco>1.00</preco></produto>";
    const struct {
        std::string terceiro;
        const char* mensagem;
    } casos[] = {
        {"<produto><codigo>3</codigo><preco>10.00</preco><preco>1.00</preco></produto>",
         "Resposta do serviço com o elemento preco do item 3 de produto informado duas vezes."},
        {"<produto><codigo>3</codigo><origem><pais>BR</pais><pais>PY</pais></origem></produto>",
         "Resposta do serviço com o elemento pais de origem do item 3 de produto informado duas vezes."},
    };
    for (const auto& c : casos) {
        const XmlNode lista = ParseXml("<lista>" + um + um + c.terceiro + um + "</lista>");
        try {
            plat::soap::ReadNew<TesteLista>(lista);
            ADD_FAILURE() << "no error raised";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    const XmlNode bom = ParseXml("<lista>" + um + um + "</lista>");
    EXPECT_EQ(plat::soap::ReadNew<TesteLista>(bom)->produto.size(), 2u);
    // Outside a list the record's element is named, as before.
    const XmlNode dois = ParseXml("<produto><preco>10.00</preco><preco>1.00</preco></produto>");
    EXPECT_THROW(plat::soap::ReadNew<TesteProduto>(dois), plat::Exception);
}

// Every kind of field a record may declare, some of them inherited: what one side writes the
// other reads back, the base's fields first and each in its schema's lexical form.
enum class TesteCor { Azul, Verde };
template <> struct plat::soap::EnumNames<TesteCor> {
    static constexpr std::array values{"azul", "verde"};
};
#define WS_FIELDS_TesteBase(F)     \
    F(plat::soap::Long, id)        \
    F(plat::soap::Arr<TesteOrigem>, origens)
WS_RECORD(TesteBase, plat::soap::TRemotable, false)
WS_IMPLEMENT(TesteBase, plat::soap::TRemotable)
#define WS_FIELDS_TesteTodos(F)                \
    F(plat::soap::Str, nome)                   \
    F(plat::soap::Int, quantidade)             \
    F(plat::soap::Dbl, preco)                  \
    F(plat::soap::Bool, ativo)                 \
    F(plat::soap::Decimal, aliquota)           \
    F(plat::soap::DateTimeOpt, quando)         \
    F(TesteCor, cor)                           \
    F(plat::soap::Rec<TesteOrigem>, origem)    \
    F(plat::soap::StrArr, codigos)             \
    F(plat::soap::Str, return_)
WS_RECORD(TesteTodos, TesteBase, false)
WS_IMPLEMENT(TesteTodos, TesteBase)
// The same fields with inline arrays.
#define WS_FIELDS_TesteTodosEmLinha(F) F(plat::soap::StrArr, codigos)
WS_RECORD(TesteTodosEmLinha, TesteBase, true)
WS_IMPLEMENT(TesteTodosEmLinha, TesteBase)

TEST_F(BrasiliaTime, EveryKindOfFieldRoundTripsThroughADerivedRecord) {
    TesteTodos r;
    r.id = 5000000001;
    r.origens.push_back(std::make_unique<TesteOrigem>());
    r.origens.back()->pais = "BR";
    r.origens.push_back(nullptr);  // an empty item keeps its place
    r.nome = "Jo\xE3o";
    r.quantidade = -7;
    r.preco = 1.25;
    r.ativo = true;
    r.aliquota.text = "18.00";
    r.quando = plat::EncodeDateTime(2024, 3, 5, 12, 30, 0, 0);
    r.cor = TesteCor::Verde;
    r.origem = std::make_unique<TesteOrigem>();
    r.origem->pais = "PY";
    r.codigos = {"a", "b"};
    r.return_ = "ok";
    XmlNode e("r");
    WriteRecord(r, e);
    EXPECT_EQ(WriteXml(e), "<r><id>5000000001</id><origens><item><pais>BR</pais></item><item/></origens>"
                           "<nome>Jo\xC3\xA3o</nome><quantidade>-7</quantidade><preco>1.25</preco><ativo>true</ativo>"
                           "<aliquota>18.00</aliquota><quando>2024-03-05T12:30:00.000-03:00</quando><cor>verde</cor>"
                           "<origem><pais>PY</pais></origem><codigos><item>a</item><item>b</item></codigos>"
                           "<return>ok</return></r>");

    const auto back = ReadNew<TesteTodos>(ParseXml(WriteXml(e)));
    EXPECT_EQ(back->id, 5000000001);
    ASSERT_EQ(back->origens.size(), 2u);
    EXPECT_EQ(back->origens[0]->pais, "BR");
    EXPECT_EQ(back->origens[1]->pais, "");
    EXPECT_EQ(back->nome, "Jo\xE3o");
    EXPECT_EQ(back->quantidade, -7);
    EXPECT_EQ(back->preco, 1.25);
    EXPECT_TRUE(back->ativo);
    EXPECT_EQ(back->aliquota.text, "18.00");
    ASSERT_TRUE(back->quando.has_value());
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", *back->quando), "05/03/2024 12:30:00");
    EXPECT_EQ(back->cor, TesteCor::Verde);
    ASSERT_NE(back->origem, nullptr);
    EXPECT_EQ(back->origem->pais, "PY");
    EXPECT_EQ(back->codigos, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back->return_, "ok");

    // Inline arrays repeat the field's element, the inherited ones too.
    TesteTodosEmLinha l;
    l.origens.push_back(std::make_unique<TesteOrigem>());
    l.origens.back()->pais = "AR";
    l.codigos = {"x", "y"};
    XmlNode el("l");
    WriteRecord(l, el);
    EXPECT_EQ(WriteXml(el), "<l><id>0</id><origens><pais>AR</pais></origens><codigos>x</codigos><codigos>y</codigos></l>");
    const auto lida = ReadNew<TesteTodosEmLinha>(el);
    ASSERT_EQ(lida->origens.size(), 1u);
    EXPECT_EQ(lida->origens[0]->pais, "AR");
    EXPECT_EQ(lida->codigos, (std::vector<std::string>{"x", "y"}));
}

// What the record holds stays where the element is absent, nil or (for an enumeration) names no
// value; lists read onto what the record already holds; values with no wire form write nothing.
TEST(SoapWire, AbsentAndUnknownElementsLeaveTheRecordsValues) {
    TesteTodos r;
    r.nome = "antes";
    r.quantidade = 3;
    r.cor = TesteCor::Verde;
    r.quando = plat::EncodeDate(2020, 1, 2);
    r.origem = std::make_unique<TesteOrigem>();
    r.codigos = {"velho"};
    ReadRecord(r, ParseXml("<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><nome xsi:nil=\"true\"/>"
                           "<cor>roxo</cor><codigos><item>novo</item></codigos></r>"));
    EXPECT_EQ(r.nome, "antes");
    EXPECT_EQ(r.quantidade, 3);
    EXPECT_EQ(r.cor, TesteCor::Verde);
    EXPECT_TRUE(r.quando.has_value());
    EXPECT_NE(r.origem, nullptr);
    EXPECT_EQ(r.codigos, (std::vector<std::string>{"velho", "novo"}));

    TesteTodos vazio;
    vazio.cor = static_cast<TesteCor>(9);
    XmlNode e("r");
    WriteRecord(vazio, e);
    EXPECT_EQ(WriteXml(e), "<r><id>0</id><nome/><quantidade>0</quantidade><preco>0</preco><ativo>false</ativo>"
                           "<return/></r>");
}
