/*
 * Sends mail through plat::mail to an SMTP server that the test starts itself, then checks what
 * that server received or what the caller is told when the send fails. The fixture creates a
 * certificate, starts the server and prepares settings that match it, so a test alters only what
 * it is about. Received messages are split by PartBody and decoded by the helpers here,
 * independently of the code that encoded them. Other tests aim SendMail at misbehaving peers or
 * check the arguments given to an external mail program. Error texts are compared closely because
 * they carry the cause to the user and must not reveal a password.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ini/inifile.h"
#include "platform/mail/mail.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include <functional>
#include "smtpstandin.h"
#include "support/hostilepeer.h"

using namespace plat::mail;
namespace fs = std::filesystem;

namespace {

// EVP_DecodeBlock gets the text as one run, so the line breaks are taken out first. It counts
// three bytes for each four characters even when there is padding, so one byte is dropped for each
// closing equals sign: TWE= comes back as three bytes and is cut to the two of "Ma".
std::string FromBase64(std::string b64) {
    std::string clean;
    for (char c : b64)
        if (c != '\r' && c != '\n') clean += c;
    std::string out(clean.size() * 3 / 4 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    out.resize(static_cast<size_t>(n));
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '='; --i) out.pop_back();
    return out;
}

// An equals sign before CR LF is a soft line break and vanishes; before two hex digits it becomes
// that byte, so =E1 gives the byte E1. The test on i + 2 keeps an equals sign near the end from
// reading beyond the text, and copies it as it is.
std::string FromQuotedPrintable(const std::string& qp) {
    std::string out;
    for (size_t i = 0; i < qp.size(); ++i) {
        if (qp[i] == '=' && i + 2 < qp.size() && qp[i + 1] == '\r' && qp[i + 2] == '\n') {
            i += 2;
        } else if (qp[i] == '=' && i + 2 < qp.size()) {
            out += static_cast<char>(std::stoi(qp.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += qp[i];
        }
    }
    return out;
}

// The body of the part whose headers contain `marker`, up to the next boundary.
std::string PartBody(const std::string& message, const std::string& marker) {
    size_t at = message.find(marker);
    if (at == std::string::npos) return "<no part " + marker + ">";
    // The content starts after the blank line that closes the part's headers; 4 is the length of
    // CR LF CR LF.
    size_t start = message.find("\r\n\r\n", at) + 4;
    size_t end = message.find("\r\n--", start);
    // The 2 keeps the CR LF that stands before the boundary, which is why the expected texts below
    // end in one.
    return message.substr(start, end - start + 2);
}

const std::string kHtml = "<html><body><p>Olá, segue o boleto de março.</p></body></html>";
// Looks like a PDF only at its two ends. The 300 bytes between them step by 7 modulo 256, and
// since 7 and 256 share no factor, the first 256 cover each byte value once, including zero, CR
// and LF. A transfer that alters binary data therefore shows.
std::string Pdf() {
    std::string pdf = "%PDF-1.4\n";
    for (int i = 0; i < 300; ++i) pdf += static_cast<char>(i * 7 % 256);
    return pdf + "\n%%EOF\n";
}

MailMessage Message() {
    MailMessage m;
    m.from = "loja@example.com.br";
    m.fromName = "Loja Exemplo";
    m.to = {"cliente@example.com"};
    m.subject = "Boleto de março";
    m.plainText = "Olá, segue o boleto.";
    m.htmlText = kHtml;
    // Nothing here says application/pdf, although the arrival test expects it in the part's
    // header; the type has to be worked out when the message is built.
    m.attachments = {{"boleto.pdf", "", Pdf()}};
    return m;
}

// Runs a separate server for each test, with TLS and a login required. The order in SetUp matters:
// the certificate is written before the server is given its path, and the port is known only once
// Start has returned.
class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep apart the folders of runs that overlap.
        dir = fs::temp_directory_path() / ("mv_smtp_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "in");
        cert = (dir / "cert.pem").string();
        smtpstandin::MakeTestCertificate(cert, (dir / "key.pem").string());
        smtpstandin::Options o;
        o.folder = (dir / "in").string();
        o.certFile = cert;
        o.keyFile = (dir / "key.pem").string();
        o.user = "loja";
        o.password = "s3nh@-Secreta";
        o.requireTls = true;
        server = std::make_unique<smtpstandin::SmtpStandIn>(o);
        settings.host = "localhost";
        settings.port = server->Start();
        settings.security = Security::StartTls;
        settings.user = "loja";
        settings.password = "s3nh@-Secreta";
        settings.auth = AuthMethod::Login;
        // The server's own certificate serves as the trusted file, so the client can verify it
        // without any change to the system's certificates.
        settings.caFile = cert;
        settings.timeoutSeconds = 20;
    }
    void TearDown() override {
        // The server goes before the folder, because it was given paths inside it.
        server.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
    std::string cert;
    std::unique_ptr<smtpstandin::SmtpStandIn> server;
    SmtpSettings settings;
};

TEST_F(SmtpTest, HtmlAndPdfArriveIntactOverStartTls) {
    SendMail(settings, Message());
    auto msgs = server->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    const auto& r = msgs[0];
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.authUser, "loja");
    EXPECT_EQ(r.from, "loja@example.com.br");
    EXPECT_EQ(r.rcpts, std::vector<std::string>{"cliente@example.com"});
    // The server keeps a message both in memory and in a file, and the two must hold the same
    // bytes.
    EXPECT_EQ(plat::ReadFileBytes(r.file), r.data);
    // The subject contains an accented letter, which a plain header cannot carry, so it must
    // arrive as an encoded word.
    EXPECT_NE(r.data.find("Subject: =?ISO-8859-1?B?"), std::string::npos);
    EXPECT_NE(r.data.find("Content-Type: multipart/mixed;"), std::string::npos);
    EXPECT_EQ(FromQuotedPrintable(PartBody(r.data, "Content-Type: text/html; charset=ISO-8859-1")), kHtml + "\r\n");
    EXPECT_EQ(FromQuotedPrintable(PartBody(r.data, "Content-Type: text/plain; charset=ISO-8859-1")), "Olá, segue o boleto.\r\n");
    // The attachment passes through base64 and back, and must equal the source byte for byte.
    EXPECT_EQ(FromBase64(PartBody(r.data, "Content-Type: application/pdf; name=\"boleto.pdf\"")), Pdf());

    // The password travels only inside TLS and is kept nowhere.
    for (const auto& line : server->Transcript()) {
        // Only the beginning of the password is searched for, so a truncated copy would be found
        // too. The base64 form is given without its padding for the same reason.
        EXPECT_EQ(line.find("s3nh@"), std::string::npos) << line;
        EXPECT_EQ(line.find("czNuaEAtU2VjcmV0YQ"), std::string::npos) << line;  // its base64
    }
    // The masked entry proves that a login did take place; without it, the search above could pass
    // simply because nothing was sent.
    EXPECT_NE(std::find(server->Transcript().begin(), server->Transcript().end(), "AUTH LOGIN ***"),
              server->Transcript().end());
}

// A well-formed refusal of the message, of its text or of its sender is the server's, said with its
// code and text; nothing is kept.
TEST_F(SmtpTest, AServersRefusalOfTheMessageIsSaidWithItsCodeAndText) {
    // A refusal may come at the sender, at DATA or at DATA:END. The last two share one wording,
    // while a refused sender is named by address. The server's reply follows the colon unchanged,
    // for 4xx and 5xx codes alike.
    struct Caso {
        const char* comando;
        const char* resposta;
        std::string mensagem;
    } casos[] = {
        {"DATA:END", "554 5.7.1 Message rejected as spam", "O servidor recusou a mensagem: 554 5.7.1 Message rejected as spam"},
        {"DATA:END", "452 4.3.1 Insufficient system storage",
         "O servidor recusou a mensagem: 452 4.3.1 Insufficient system storage"},
        {"DATA", "554 5.5.1 Transaction failed", "O servidor recusou a mensagem: 554 5.5.1 Transaction failed"},
        {"MAIL", "550 5.7.1 Sender rejected",
         "O servidor recusou o remetente loja@example.com.br: 550 5.7.1 Sender rejected"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.comando) + " " + c.resposta);
        // A fault left from the previous row could refuse the send at a different step from the
        // one this row is about.
        server->ClearFaults();
        server->SetFault(c.comando, c.resposta);
        try {
            SendMail(settings, Message());
            ADD_FAILURE() << "sent";
        } catch (const EMailError& e) {
            // The whole text is compared, so a shortened or reworded server reply fails the test.
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
        EXPECT_TRUE(server->Messages().empty());
    }
}

// An account without SSL still goes secure when the server offers STARTTLS: the login never
// travels in clear to a server that could have protected it.
TEST_F(SmtpTest, AccountWithoutSslUsesStartTlsWhenOffered) {
    // Only the account's setting changes. The server still offers STARTTLS, and both the received
    // message and the transcript must show that the client took it.
    settings.security = Security::None;
    SendMail(settings, Message());
    auto msgs = server->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].tls);
    EXPECT_EQ(msgs[0].authUser, "loja");
    const auto t = server->Transcript();
    EXPECT_NE(std::find(t.begin(), t.end(), "STARTTLS"), t.end());
}

// A peer that is no mail server at all: the send ends within its time-out with a Portuguese cause.
TEST(SmtpHostil, MisbehavingPeersEndTheSendWithAPortugueseCause) {
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
    } casos[] = {
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar)},
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio)},
        {"enxurrada", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim)},
    };
    for (const Caso& c : casos) {
        hostil::Opcoes o;
        o.http = false;
        o.quietoMs = 0;
        hostil::HostilePeer peer(o);
        peer.Padrao(c.comportamento);
        SmtpSettings s;
        s.host = "127.0.0.1";
        s.port = peer.Porta();
        s.user = "loja";
        s.password = "s3nh@-Secreta";
        // Limits are short because the silent peer gives no reply that could end the send; only
        // the time-out does.
        s.connectTimeoutSeconds = 2;
        s.timeoutSeconds = 1;
        try {
            SendMail(s, Message());
            ADD_FAILURE() << c.nome;
        } catch (const EMailError& e) {
            const std::string m = e.what();
            // rfind starting at position 0 can match only there, so this is a test for a prefix.
            EXPECT_EQ(m.rfind("Falha ao enviar e-mail: ", 0), 0u) << c.nome << ": " << m;
            EXPECT_EQ(m.find("s3nh@"), std::string::npos) << c.nome;
            // Words typical of English error texts; finding one would mean that a lower-level
            // message was passed on untranslated.
            for (const char* ingles : {"Failure", "failed", "Timeout", "Weird"})
                EXPECT_EQ(m.find(ingles), std::string::npos) << c.nome << ": " << m;
        }
    }
}

TEST_F(SmtpTest, UtfEightTextsAndPlainAuth) {
    MailMessage m = Message();
    // The texts of the message stay in Windows-1252 and only the charset changes. The sender has
    // to convert them, hence the conversion in the expected HTML below.
    m.charset = "UTF-8";
    // Without attachments the outer type must be multipart/alternative, holding just the plain and
    // HTML versions, and no longer multipart/mixed.
    m.attachments.clear();
    settings.auth = AuthMethod::Plain;
    SendMail(settings, m);
    auto msgs = server->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].data.find("Content-Type: multipart/alternative;"), std::string::npos);
    EXPECT_EQ(FromQuotedPrintable(PartBody(msgs[0].data, "Content-Type: text/html; charset=UTF-8")),
              plat::Cp1252ToUtf8(kHtml) + "\r\n");
}

TEST_F(SmtpTest, RefusedRecipientIsNamedAndOtherFailuresAreReported) {
    server->SetFault("RCPT:recusado@example.com", "550 5.1.1 Mailbox unavailable");
    MailMessage m = Message();
    // One address is accepted and the other refused, and the send must fail as a whole: the server
    // keeps no message, not even for the accepted one.
    m.to = {"cliente@example.com", "recusado@example.com"};
    try {
        SendMail(settings, m);
        ADD_FAILURE() << "sent";
    } catch (const EMailError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("recusado@example.com"), std::string::npos) << what;
        EXPECT_NE(what.find("550"), std::string::npos) << what;
    }
    EXPECT_TRUE(server->Messages().empty());
    // The fault must be gone before the next cases, or they could fail for a reason other than
    // their own.
    server->ClearFaults();

    struct Case {
        const char* name;
        std::function<void(SmtpSettings&)> change;
        const char* fragment;
    };
    // Each row spoils one setting of an account that otherwise works. The fragment separates a
    // login failure, which mentions autenticação, from failures to connect or to verify the
    // certificate.
    const Case cases[] = {
        {"wrong password", [](SmtpSettings& s) { s.password = "errada"; }, "autenticação"},
        {"certificate not trusted", [](SmtpSettings& s) { s.caFile = "/etc/ssl/certs/ca-certificates.crt"; }, "Falha ao enviar"},
        {"closed port", [](SmtpSettings& s) { s.port = 1; }, "Falha ao enviar"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so a setting spoiled by one row does not carry over to the next.
        SmtpSettings s = settings;
        c.change(s);
        try {
            SendMail(s, Message());
            ADD_FAILURE() << c.name;
        } catch (const EMailError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.fragment), std::string::npos) << c.name << ": " << what;
            EXPECT_EQ(what.find("s3nh@"), std::string::npos) << what;
            // A mistyped password is often close to the real one, so it must not appear in the
            // message either.
            EXPECT_EQ(what.find("errada"), std::string::npos) << what;
        }
    }
    EXPECT_TRUE(server->Messages().empty());
}

TEST(MailCommand, ArgumentsAndTheConfiguredProgram) {
    MailDraft d;
    d.to = {"a@example.com"};
    d.cc = {"b@example.com"};
    d.subject = "Nota fiscal nº 12";
    d.body = "Segue; \"anexo\" & mais";
    d.attachments = {"/tmp/nota 12.pdf"};
    // Options come first and the recipient last, and the subject arrives in UTF-8. The quotes,
    // semicolon and ampersand of the body stay as they are, because each value is a separate
    // element of the list.
    EXPECT_EQ(MailCommandArgs(d), (std::vector<std::string>{"--cc", "b@example.com", "--subject",
                                                            plat::Cp1252ToUtf8("Nota fiscal nº 12"), "--body",
                                                            "Segue; \"anexo\" & mais", "--attach", "/tmp/nota 12.pdf",
                                                            "a@example.com"}));
    // An address that begins with dashes would be read by the program as an option, so it is
    // refused before any command is built.
    d.to = {"--utf8"};
    EXPECT_THROW(MailCommandArgs(d), EMailError);

    auto dir = fs::temp_directory_path() / ("mv_mailcmd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("MV_EXE_DIR", dir.c_str(), 1);
    // Back to a valid address; otherwise OpenMailClient would stop at the recipient and the
    // programs below would not be tried.
    d.to = {"a@example.com"};
    // Lies in the folder that MV_EXE_DIR names, where MailProgram finds it. Writes reach the disk
    // at once, so each new program applies to the next call.
    plat::TIniFile ini((dir / "Mirvano.ini").string());
    // The system command true exits with zero and false with nonzero. Together with a name that
    // does not exist, they cover success, a program that reports failure and one that cannot be
    // started.
    ini.WriteString("EMAIL", "PROGRAMA", "true");
    EXPECT_EQ(MailProgram(), "true");
    EXPECT_NO_THROW(OpenMailClient(d));
    ini.WriteString("EMAIL", "PROGRAMA", "false");
    EXPECT_THROW(OpenMailClient(d), EMailError);
    ini.WriteString("EMAIL", "PROGRAMA", "programa-de-email-inexistente");
    EXPECT_THROW(OpenMailClient(d), EMailError);
    ::unsetenv("MV_EXE_DIR");
    fs::remove_all(dir);
}

} // namespace

// A refusal says why. A certificate made for another host says the name differs (its verification
// result is only "unspecified"); a server that offers, in clear, only a mechanism the account does
// not use ends the login before anything is sent, and the message says so, not an empty reply.
TEST_F(SmtpTest, ARefusedCertificateOrLoginSaysWhy) {
    const std::string outroCert = (dir / "outro.pem").string(), outroChave = (dir / "outro-chave.pem").string();
    // The third argument puts another host name in the certificate. As the same file is also the
    // trusted one for this account, the name is the only thing left to object to.
    smtpstandin::MakeTestCertificate(outroCert, outroChave, "outro.exemplo");
    smtpstandin::Options o;
    o.certFile = outroCert;
    o.keyFile = outroChave;
    o.user = "loja";
    o.password = "s3nh@-Secreta";
    smtpstandin::SmtpStandIn outroNome(o);
    SmtpSettings tls = settings;
    tls.port = outroNome.Start();
    tls.caFile = outroCert;

    smtpstandin::Options claro;
    claro.user = "loja";
    claro.password = "s3nh@-Secreta";
    // The account is set to LOGIN while this server offers only PLAIN, so the two have no
    // mechanism in common.
    claro.authMechanisms = "PLAIN";
    smtpstandin::SmtpStandIn soPlain(claro);
    SmtpSettings login = settings;
    login.port = soPlain.Start();
    login.security = Security::None;
    // This server was given no certificate, so the account names none to check against.
    login.caFile.clear();

    const struct {
        const char* nome;
        SmtpSettings conta;
        std::string esperado;
    } casos[] = {
        {"certificado de outro nome", tls,
         "Falha ao enviar e-mail: certificado do servidor não confiável: emitido para outro nome, não para localhost"},
        {"só PLAIN, sem criptografia", login,
         "Falha na autenticação do e-mail: o servidor oferece só a autenticação PLAIN, e o envio usa LOGIN, numa "
         "conexão sem criptografia; o usuário e a senha não foram enviados."},
    };
    for (const auto& c : casos) {
        try {
            SendMail(c.conta, Message());
            ADD_FAILURE() << c.nome;
        } catch (const EMailError& e) {
            // Only the beginning is compared, which leaves room for further detail after the
            // expected cause.
            EXPECT_EQ(std::string(e.what()).substr(0, c.esperado.size()), c.esperado) << c.nome;
        }
    }
    // A transcript line starting with AUTH would mean that the login had begun. The client must
    // stop before that on both servers, so neither the user nor the password is sent.
    for (const auto* servidor : {&outroNome, &soPlain}) {
        EXPECT_TRUE(servidor->Messages().empty());
        for (const std::string& linha : servidor->Transcript()) EXPECT_NE(linha.rfind("AUTH", 0), 0u) << linha;
    }
}
