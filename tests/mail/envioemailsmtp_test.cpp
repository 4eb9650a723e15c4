#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "mail/envioemailsmtp.h"
#include "platform/os/files.h"
#include "smtpstandin.h"

namespace fs = std::filesystem;

namespace {

class EnvioEmailPlataformaTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mv_envio_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        cert = (dir / "cert.pem").string();
        smtpstandin::MakeTestCertificate(cert, (dir / "key.pem").string());
        smtpstandin::Options o;
        o.certFile = cert;
        o.keyFile = (dir / "key.pem").string();
        o.user = "nfce@loja.com.br";
        o.password = "segredo";
        o.requireTls = true;
        server = std::make_unique<smtpstandin::SmtpStandIn>(o);
        conta.Servidor = "localhost";
        // Start() returns the port the server listens on, so the account takes it from there and
        // no fixed port is needed.
        conta.Porta = server->Start();
        conta.SSL = true;
        conta.Autenticado = true;
        conta.Usuario = "nfce@loja.com.br";
        conta.Senha = "segredo";
        conta.TempoLimiteMs = 10000;
    }
    void TearDown() override {
        // The server goes first, because the certificate and key it was given live in the
        // directory removed next.
        server.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
    std::string cert;
    std::unique_ptr<smtpstandin::SmtpStandIn> server;
    TContaSMTP conta;
};

TEST_F(EnvioEmailPlataformaTest, ConnectsThenSendsTheHtmlBodyAndAttachmentsToEveryAddress) {
    TEnvioEmailPlataforma envio(cert);
    TMensagemEmail m;
    m.NomeRemetente = "Loja";
    m.Remetente = "nfce@loja.com.br";
    // The semicolon and the comma both split the list, and the trailing comma must not add a third
    // recipient.
    m.Para = "cliente@example.com; outro@example.com,";
    m.Assunto = "NFC-e";
    m.Corpo = "<p>Segue a nota.</p>";
    m.Html = true;
    std::string xml = (dir / "nota.xml").string();
    plat::WriteFileBytes(xml, "<nfeProc/>");
    m.Anexos = {xml};
    EXPECT_THROW(envio.Envia(m), plat::Exception);  // not connected
    envio.Conecta(conta);
    envio.Envia(m);
    envio.Desconecta();
    auto msgs = server->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rcpts, (std::vector<std::string>{"cliente@example.com", "outro@example.com"}));
    EXPECT_TRUE(msgs[0].tls);
    EXPECT_NE(msgs[0].data.find("Content-Type: text/html; charset=ISO-8859-1"), std::string::npos);
    EXPECT_NE(msgs[0].data.find("Content-Type: application/octet-stream; name=\"nota.xml\""), std::string::npos);
    // Ten bytes in base64 make 16 characters ending in ==, which shows that the file's content
    // travelled, not just its name.
    EXPECT_NE(msgs[0].data.find("PG5mZVByb2MvPg=="), std::string::npos);  // "<nfeProc/>"
}

TEST_F(EnvioEmailPlataformaTest, AWrongAccountFailsAtConnect) {
    TEnvioEmailPlataforma envio(cert);
    conta.Senha = "errada";
    try {
        envio.Conecta(conta);
        ADD_FAILURE() << "connected";
    } catch (const plat::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("autenticação"), std::string::npos) << e.what();
        // The reason names the login step but must not repeat the password that was tried.
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);
    }
    EXPECT_TRUE(server->Messages().empty());
}

// A server that answers 421 is going away for now (busy, in maintenance): whatever step it comes
// at, the clerk is told so and to try again later, never that an address or the login was refused.
TEST_F(EnvioEmailPlataformaTest, AServerUnavailableIsToldAsSuchAtEveryStep) {
    const std::string resposta = "421 4.3.2 Service not available, closing transmission channel";
    const std::string esperado =
        "O servidor de e-mail está indisponível no momento; tente enviar novamente mais tarde: " + resposta;
    TMensagemEmail m;
    m.Remetente = "nfce@loja.com.br";
    m.Para = "cliente@example.com";
    m.Assunto = "NFC-e";
    m.Corpo = "Segue a nota.";
    for (const char* passo : {"CONNECT", "EHLO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "DATA:END"}) {
        SCOPED_TRACE(passo);
        // Leaves one fault per pass, so an earlier step's 421 cannot answer for the step under
        // test.
        server->ClearFaults();
        server->SetFault(passo, resposta);
        TEnvioEmailPlataforma envio(cert);
        // Both calls sit in one try because the fault may surface in either, depending on the
        // step.
        try {
            envio.Conecta(conta);
            envio.Envia(m);
            ADD_FAILURE() << "sent";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(std::string(e.what()), esperado);
        }
    }
    EXPECT_TRUE(server->Messages().empty());
}

} // namespace
