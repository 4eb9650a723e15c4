// The signer's web client against a misbehaving authority: every exchange ends within its bounds
// with a failure in Portuguese, and the client never holds more than its answer cap.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "certificados.h"
#include "signer/assinatura.h"
#include "signer/certificado.h"
#include "signer/soap.h"
#include "support/hostilepeer.h"

namespace fs = std::filesystem;
using namespace assinatura;
using Clock = std::chrono::steady_clock;

namespace {

// Request body shared by the calls below. It has no XML declaration, because it has to sit inside
// the SOAP envelope that the client builds around it.
const char* const kPedido = "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF></consStatServ>";

// Holds the certificate material that the tests share. The suite creates it once, and each test
// then builds its own peer from Tls() and its own client settings from Curta().
class SoapHostil : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the folder name keeps test processes running at the same time from
        // writing or deleting each other's files.
        pasta_ = new fs::path(fs::temp_directory_path() / ("mvsoaphostil_" + std::to_string(::getpid())));
        certs_ = new sefazstandin::Certificados(sefazstandin::CriaCertificados(pasta_->string(), "s3nh@"));
        // Loading needs the PKCS#12 path and password from certs_, so it comes after that line.
        // release() hands ownership to the static pointer, which TearDownTestSuite must delete.
        cert_ = Certificado::Carrega(certs_->clientePkcs12, certs_->senha).release();
    }
    static void TearDownTestSuite() {
        delete cert_;
        delete certs_;
        // Needs the path object, so pasta_ itself is deleted only after the folder is gone.
        fs::remove_all(*pasta_);
        delete pasta_;
    }

    // Options that give the peer the server certificate and key. A peer built without them is the
    // one addressed over plain http below.
    static hostil::Opcoes Tls() {
        hostil::Opcoes o;
        o.certificadoPem = certs_->servidor;
        o.chavePem = certs_->servidorChave;
        return o;
    }

    // Client settings with limits short enough for a hostile exchange to end in seconds. They read
    // the suite's statics, so they work only after SetUpTestSuite.
    static Conexao Curta() {
        Conexao c;
        c.certificado = cert_;
        c.arquivoCA = certs_->ca;
        c.limites.connectTimeoutMs = 2000;
        // The expected messages quote these limits: this one appears as "500 ms" and the answer
        // cap as 1024 * 1024 = 1048576 bytes. Change a limit and its text together.
        c.limites.readTimeoutMs = 500;
        c.limites.maxAnswerBytes = 1024 * 1024;
        c.tempoTotalMs = 5000;
        return c;
    }

    static fs::path* pasta_;
    static sefazstandin::Certificados* certs_;
    static Certificado* cert_;
};

fs::path* SoapHostil::pasta_ = nullptr;
sefazstandin::Certificados* SoapHostil::certs_ = nullptr;
Certificado* SoapHostil::cert_ = nullptr;

} // namespace

TEST_F(SoapHostil, CadaAtaqueTerminaDentroDosLimitesComOMotivo) {
    // This page is well-formed XML, so a successful parse is not enough for the client to accept
    // an answer as a service reply.
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal de acesso</body></html>";
    hostil::Resposta cortada;
    cortada.tipo = "application/soap+xml";
    cortada.corpo = "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>";
    // The body stops with Envelope and Body still open, yet the expected reason is the closed
    // connection and not malformed XML: the transport failure has to be noticed first.
    cortada.cortada = true;
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        const char* motivo;
    } casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim),
         "resposta maior que o limite de 1048576 bytes"},
        {"gota a gota", hostil::Comportamento::De(hostil::Ataque::GotaAGota), "resposta abaixo de 1024 bytes/s"},
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio), "nenhum dado em 500 ms"},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho),
         "Falha de comunicação SSL com localhost:"},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta),
         "conexão encerrada pelo servidor sem resposta completa"},
        {"redireciona", hostil::Comportamento::Redireciona("http://127.0.0.2:1/ws"), "O serviço respondeu HTTP 302."},
        {"página html com 200", hostil::Comportamento::Com(html), "Resposta do serviço"},
        {"resposta cortada", hostil::Comportamento::Com(cortada), "conexão encerrada pelo servidor"},
    };
    for (const Caso& c : casos) {
        // A new peer for each case starts the byte and connection counts afresh, so one attack
        // cannot affect the checks of the next.
        hostil::HostilePeer peer(Tls());
        peer.Padrao(c.comportamento);
        const auto inicio = Clock::now();
        // Stays empty if the call returns normally. The search for the reason then fails, so an
        // accepted hostile answer fails the case without a separate check.
        std::string erro;
        try {
            ChamaServico(Curta(), peer.Url("/ws", "localhost"), Servico::Status, "35", "4.00", kPedido);
        } catch (const FalhaComunicacao& e) {
            erro = e.what();
        }
        // Taken before the peer is destroyed, so its shutdown does not count towards the client's
        // time.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - inicio).count();
        EXPECT_NE(erro.find(c.motivo), std::string::npos) << c.nome << ": " << erro;
        // No English of the transport library reaches the message.
        EXPECT_EQ(erro.find("Failure"), std::string::npos) << c.nome << ": " << erro;
        EXPECT_EQ(erro.find("error"), std::string::npos) << c.nome << ": " << erro;
        // The total budget is 5000 ms; the extra second allows for scheduling and cleanup around
        // the call.
        EXPECT_LT(ms, 6000) << c.nome;
        // The client stopped reading: the peer pushed at most a little past the cap.
        EXPECT_LT(peer.Enviados(), 8 * 1024 * 1024) << c.nome;
        // A second connection would mean that the client retried. Zero is also accepted, since the
        // count is not what this case is about.
        EXPECT_LE(peer.Conexoes(), 1) << c.nome;
    }
}

// The refusal must come before any network traffic. The peer is really listening, so its
// connection count of zero shows that the address was rejected by its scheme and not by a failed
// connection.
TEST_F(SoapHostil, EnderecoSemHttpsNaoEChamado) {
    hostil::HostilePeer peer;
    try {
        ChamaServico(Curta(), peer.Url("/ws"), Servico::Status, "35", "4.00", kPedido);
        FAIL() << "chamou por http";
    } catch (const FalhaComunicacao& e) {
        EXPECT_NE(std::string(e.what()).find("O endereço do serviço deve usar https"), std::string::npos) << e.what();
    }
    EXPECT_EQ(peer.Conexoes(), 0);
}

// The client's certificate travels in the handshake and the request is the SOAP 1.2 envelope.
TEST_F(SoapHostil, RespostaValidaChegaInteira) {
    hostil::Resposta r;
    r.tipo = "application/soap+xml";
    r.corpo = "<?xml version=\"1.0\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
              "<soap12:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
              "<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ></nfeResultMsg></soap12:Body>"
              "</soap12:Envelope>";
    hostil::HostilePeer peer(Tls());
    peer.Padrao(hostil::Comportamento::Com(r));
    const std::string ret = ChamaServico(Curta(), peer.Url("/ws", "localhost"), Servico::Status, "35", "4.00", kPedido);
    EXPECT_NE(ret.find("<cStat>107</cStat>"), std::string::npos) << ret;
    // Fatal on purpose: the checks below index the first request, which would be out of range if
    // none had arrived.
    ASSERT_EQ(peer.Pedidos().size(), 1u);
    // SOAP 1.2 carries the action as a parameter of Content-Type, where SOAP 1.1 used a separate
    // SOAPAction header.
    EXPECT_NE(peer.Pedidos()[0].Cabecalho("Content-Type").find("action=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                                               "NFeStatusServico4/nfeStatusServicoNF\""),
              std::string::npos);
    EXPECT_NE(peer.Pedidos()[0].corpo.find("<consStatServ"), std::string::npos);
}

// An answer or a document that is no XML is said in Portuguese, with where it broke; the parser's
// English report, which quotes the text, reaches neither the message nor the error stream.
TEST(SoapHostilXml, TextThatIsNoXmlIsSaidWithoutTheParsersEnglish) {
    // The unclosed b element breaks the page, and its text is a marker that would show up if a
    // parser report quoted the content. The exact comparison below leaves no room for it in the
    // message.
    const std::string pagina = "<html><body>Portal <b>segredo-da-pagina</body></html>";
    ::testing::internal::CaptureStderr();
    std::string resposta, documento;
    try {
        RetornoSoap(pagina);
    } catch (const std::exception& e) {
        resposta = e.what();
    }
    try {
        // Should LeXml return a tree instead of throwing, it is freed here and documento stays
        // empty, which fails the comparison below.
        xmlFreeDoc(LeXml("<NFe>\n<infNFe Id=\"x\"><b></infNFe></NFe>", "documento"));
    } catch (const std::exception& e) {
        documento = e.what();
    }
    const std::string erros = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(resposta, "Resposta do serviço não é um XML válido.");
    EXPECT_EQ(documento, "XML inválido em documento: documento mal formado (linha 2, coluna 34)");
    EXPECT_EQ(erros, "");
}

// The answer the signer writes is a document of its own: the namespaces the authority declared
// once above it (its own under a prefix on the Envelope, a signature's prefix on the Body) are
// declared on it, so that it parses alone and reads as the authority wrote it.
TEST(SoapHostilXml, TheAnswerKeepsTheNamespacesDeclaredAboveIt) {
    // The payload uses nfe and ds without declaring either: one comes from the Envelope, two
    // levels above retEnvEvento, and the other from the Body. Cutting the element out as plain
    // text would lose both.
    const std::string envelope =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"><s:Body xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><nfe:retEnvEvento "
        "versao=\"1.00\"><nfe:cStat>128</nfe:cStat><nfe:retEvento versao=\"1.00\"><nfe:infEvento><nfe:cStat>135"
        "</nfe:cStat></nfe:infEvento><ds:Signature><ds:SignatureValue>abc=</ds:SignatureValue></ds:Signature>"
        "</nfe:retEvento></nfe:retEnvEvento></nfeResultMsg></s:Body></s:Envelope>";
    const std::string resposta = RetornoSoap(envelope);
    // The document owns every node, so raiz below is valid only while doc lives. XML_PARSE_NONET
    // keeps the parser off the network.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(resposta.data(), static_cast<int>(resposta.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
    ASSERT_TRUE(doc) << resposta;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // libxml2 still returns a tree when a prefix is undeclared, but leaves ns null. A successful
    // parse alone would therefore not prove that the declaration was kept.
    ASSERT_TRUE(raiz && raiz->ns) << resposta;
    EXPECT_STREQ(reinterpret_cast<const char*>(raiz->name), "retEnvEvento");
    EXPECT_STREQ(reinterpret_cast<const char*>(raiz->ns->href), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_NE(resposta.find("xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\""), std::string::npos) << resposta;
}
