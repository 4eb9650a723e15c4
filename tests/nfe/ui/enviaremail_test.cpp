// The e-mail form of the core program and the NF-e e-mail, through the SMTP stand-in and the
// recording mail command.
#include "nfe/ui/enviaremail.h"
#include "nfe/sending/utilnfe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "../engine/notasnfe.h"
#include "../sending/pasta.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "smtpstandin.h"
#include "nfe/ui/aplicacao.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// An empty address passes, so callers that need one must test for it themselves. The dot has to
// come after the @: "x.y@com" fails although it contains one, and so does "joao@x".
TEST(TfEnviarEmail, AddressRule) {
    struct Caso {
        const char* email;
        bool valido;
    } casos[] = {
        {"", true},
        {"joao@comercial.com", true},
        {"Joao.Silva@Empresa.com.br", true},
        {"@a.com", false},
        {"a..b@x.com", false},
        {"a-@x.com", false},
        {"x.y@com", false},
        {"a@b@x.com", false},
        {"a@.x.com", false},
        {"-a@x.com", false},
        {"a@x.com.", false},
        {"a b,c@x.com", false},
        {"joao@x", false},
    };
    // The address is streamed into the failure text because all the cases share this one
    // assertion.
    for (const Caso& c : casos) EXPECT_EQ(TfEnviarEmail::EmailValido(c.email), c.valido) << c.email;
}

TEST(TfEnviarEmail, SettingsWithAuthenticationAreStoredEncoded) {
    App();
    // Makes the temporary folder stand as the executable's folder, where the form keeps
    // ConfigMail.ini. It is declared before the forms so that it exists when they are built and is
    // removed after them.
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages caixas;
    {
        // This form lives in its own block, so the checks below can only see what reached the
        // file, not what its widgets still hold.
        TfEnviarEmail f;
        f.edtNomeEmpresa->setText("LOJA");
        f.edtDe->setText("loja@empresa.com.br");
        f.edtSMTP->setText("smtp.empresa.com.br");
        f.cbxAutenticado->setChecked(true);
        f.edtUsuario->setText("usuario@empresa.com.br");
        f.edtSenha->setText("segredo");
        // Validation comes before saving; ASSERT stops the test here, as the file checks mean
        // nothing if the settings were refused.
        ASSERT_TRUE(f.ValidaConfiguracao());
        f.GravaConfiguracao();
    }
    const std::string arquivo = exe / "ConfigMail.ini";
    plat::TIniFile ini(arquivo);
    EXPECT_EQ(ini.ReadString("Email", "Criptografia", ""), "S");
    EXPECT_EQ(ini.ReadString("Email", "Autenticado", ""), "S");
    EXPECT_EQ(ini.ReadString("Email", "AUTENTICASERVIDORHH", ""), "S");
    // These two only prove that the stored text differs from the typed one; the reopened form
    // below proves that it can be decoded back.
    EXPECT_NE(ini.ReadString("Email", "Usuario", ""), "usuario@empresa.com.br");
    EXPECT_NE(ini.ReadString("Email", "Senha", ""), "segredo");
    // Searches the raw bytes of the whole file, so the plain password may not turn up under
    // another key either.
    EXPECT_EQ(plat::ReadFileBytes(arquivo).find("segredo"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    // 077 masks the permission bits of group and others. Mode 0600 gives 0 and passes; 0644 would
    // give 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A new form loads the file as it is built, without a separate call, and shows the user and
    // password decoded.
    TfEnviarEmail reaberto;
    EXPECT_EQ(FromQString(reaberto.edtUsuario->text()), "usuario@empresa.com.br");
    EXPECT_EQ(FromQString(reaberto.edtSenha->text()), "segredo");
    // The sender label is put together from two settings, the company name and the address, joined
    // by " - ".
    EXPECT_EQ(FromQString(reaberto.lblDe->text()), "LOJA - loja@empresa.com.br");

    // A settings check names the first missing field.
    reaberto.edtSMTP->setText("abc");
    EXPECT_FALSE(reaberto.ValidaConfiguracao());
    ASSERT_FALSE(caixas->shown.empty());
    EXPECT_EQ(caixas->shown.back().text, "Servidor SMTP Inválido. É necessário um para enviar e-mails.");
}

TEST(TfEnviarEmail, HtmlToTextForTheMailCommand) {
    // <BR> becomes a lone carriage return, not a line feed; the mail command test below expects
    // the same character in the body argument.
    EXPECT_EQ(TfEnviarEmail::TextoDoHTML("linha 1<BR>linha 2"), "linha 1\rlinha 2");
    EXPECT_EQ(TfEnviarEmail::TextoDoHTML("sem marcas"), "sem marcas");
    const std::string html = "<HTML><BODY><P>Prezado\n<table>\n<tr>\n<th>A</th>\n<th>B</th>\n</tr>\n<tr>\n<td>1</td>\n"
                             "<td>2</td>\n</tr>\n</table>\nFim</BODY></HTML>";
    const std::string t = TfEnviarEmail::TextoDoHTML(html);
    // Every cell, the last of a row included, is followed by " | ", which keeps the columns apart
    // once the tags are gone.
    EXPECT_NE(t.find("A | B | "), std::string::npos) << t;
    EXPECT_NE(t.find("1 | 2 | "), std::string::npos) << t;
    EXPECT_EQ(t.find("<"), std::string::npos) << t;
}

// Runs the whole NF-e e-mail path against a local SMTP server that demands TLS and a login. SetUp
// has to agree with itself in three places: the certificate, the port and the credentials are each
// given both to the server and to the sending side. Tests then change single rows or settings and
// look at what the server received, which messages were shown and what was recorded in COMPLNFE.
class EmailNFe : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages caixas;
    std::unique_ptr<smtpstandin::SmtpStandIn> smtp;
    // Holds the sender that was installed before the test; InstalaEnvioEmail hands it over on
    // replacement, and TearDown puts it back.
    std::unique_ptr<IEnvioEmail> anterior;

    void SetUp() override {
        // Qt needs its application object before any widget is created, and the e-mail form is
        // one.
        App();
        NotasNFe::SetUp();
        const std::string cert = exe / "smtp.crt", chave = exe / "smtp.key";
        smtpstandin::MakeTestCertificate(cert, chave);
        smtpstandin::Options o;
        o.certFile = cert;
        o.keyFile = chave;
        o.user = "loja@empresa.com.br";
        o.password = "segredo";
        o.requireTls = true;
        smtp = std::make_unique<smtpstandin::SmtpStandIn>(o);
        // The port is known only once the server has started, so Start must come before the
        // PARACAD row that tells the sender where to connect.
        const int porta = smtp->Start();
        // The sender gets the same test certificate that the server presents, since no public
        // authority vouches for it.
        anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
        Exec("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', TIPOAMBIENTE = 2");
        Exec("UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA MODELO'");
        // The series is '01' here while the tests pass "1"; the result is still expected in this
        // row, so the two forms have to be matched.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', '00001234', '01', "
             "'35240112345678000195550010000012341123456780')");
        TConfigMail c;
        c.NomeEmpresa = "LOJA MODELO";
        c.De = "loja@empresa.com.br";
        c.ServidorSmtp = "127.0.0.1";
        c.Autenticado = true;
        c.Usuario = "loja@empresa.com.br";
        c.Senha = "segredo";
        c.SSL = true;
        // Written to the temporary executable folder, where the sending code finds its server,
        // user and password.
        configmail::Grava(exe / "ConfigMail.ini", c);
        xml = (pasta / "NFE_00001234.xml").string();
        plat::WriteFileBytes(xml, "<nfeProc/>");
    }
    void TearDown() override {
        // The global sender is restored first, so nothing installed by this test is used by the
        // next one.
        InstalaEnvioEmail(std::move(anterior));
        smtp->Stop();
        // After a successful send the pointer is already null and this does nothing; it matters
        // when a test ends with the form still open.
        delete fEnviarEmail;
        NotasNFe::TearDown();
    }
    // Reads one column of the invoice's COMPLNFE row. The name is joined into the SQL, as a column
    // cannot be bound, so pass fixed names only. NULL comes back as "<null>" to tell "never
    // recorded" from an empty text.
    std::string Coluna(const std::string& c) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + c + " AS V FROM COMPLNFE WHERE NUMNF = '00001234'");
        q.Open();
        return q.FieldByName("V").IsNull() ? "<null>" : q.FieldByName("V").AsString();
    }
    std::string xml;
};

TEST_F(EmailNFe, OneMessagePerAddressOfTheCustomersFlaggedContacts) {
    // Empties the customer's own address, so the recipients can only come from the contacts. Of
    // the four, the third repeats the second in other letter case and the fourth is not flagged,
    // which leaves two messages.
    Exec("UPDATE CLIENTE SET EMAIL = ''");
    Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 1, 'A', "
         "'compras@cliente.com.br', 'S')");
    Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 2, 'B', "
         "'fiscal@cliente.com.br', 'S')");
    Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 3, 'C', "
         "'FISCAL@Cliente.com.br', 'S')");
    Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 4, 'D', "
         "'outro@cliente.com.br', 'N')");
    EXPECT_TRUE(G::FEnviarEmailNFe(*cn, "01", "00001234", "1", xml));
    const auto recebidas = smtp->Messages();
    // ASSERT rather than EXPECT, because the lines below index both entries.
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"compras@cliente.com.br"});
    EXPECT_EQ(recebidas[1].rcpts, std::vector<std::string>{"fiscal@cliente.com.br"});
    for (const auto& r : recebidas) {
        EXPECT_TRUE(r.tls);
        EXPECT_EQ(r.authUser, "loja@empresa.com.br");
        EXPECT_EQ(r.from, "loja@empresa.com.br");
        EXPECT_NE(r.data.find("multipart/mixed"), std::string::npos);
        EXPECT_NE(r.data.find("text/html; charset=ISO-8859-1"), std::string::npos);
        EXPECT_NE(r.data.find("text/plain"), std::string::npos);
        EXPECT_NE(r.data.find("filename=\"NFE_00001234.xml\""), std::string::npos) << r.data;
        EXPECT_NE(r.data.find("application/octet-stream"), std::string::npos);
        // The subject must travel as an encoded word, since a mail header may not carry accented
        // ISO-8859-1 bytes directly.
        EXPECT_NE(r.data.find("Subject: =?ISO-8859-1?"), std::string::npos) << r.data.substr(0, 600);
    }
    EXPECT_EQ(Coluna("ENVIOEMAIL"), "S");
    // The password never shows in the server's transcript.
    for (const std::string& l : smtp->Transcript()) EXPECT_EQ(l.find("segredo"), std::string::npos) << l;
    // The form is created for the send and must be gone afterwards, with the global pointer reset.
    EXPECT_EQ(fEnviarEmail, nullptr);
    EXPECT_TRUE(caixas->shown.empty());
}

// Both the invoice (COMPLNF) and the customer record have an address here. Only the invoice's is
// used, not both, and the greeting takes its name from the same COMPLNF row.
TEST_F(EmailNFe, TheInvoicesOwnAddressComesFirst) {
    Exec("INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, EMAIL) VALUES ('01', '00001234', '1', 'AVULSO', "
         "'avulso@cliente.com.br')");
    Exec("UPDATE CLIENTE SET EMAIL = 'cadastro@cliente.com.br'");
    EXPECT_TRUE(G::FEnviarEmailNFe(*cn, "01", "00001234", "1", xml));
    const auto recebidas = smtp->Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"avulso@cliente.com.br"});
    EXPECT_NE(recebidas[0].data.find("Sr(a) AVULSO"), std::string::npos);
}

TEST_F(EmailNFe, WithPdfsTheDanfeAndTheReturnTermTravelOnceAndAreRemoved) {
    Exec("UPDATE CLIENTE SET EMAIL = 'cadastro@cliente.com.br'");
    Exec("UPDATE PARANFE SET ENVIOPDF = 'S'");
    // The sender is never given these two paths; it finds the files in the XML folder by names
    // built from the invoice number, so they must be spelled exactly like this.
    const std::string pdf = (pasta / "00001234.pdf").string(), termo = (pasta / "TERMOREMESSANF00001234.pdf").string();
    plat::WriteFileBytes(pdf, "%PDF-danfe");
    plat::WriteFileBytes(termo, "%PDF-termo");
    EXPECT_TRUE(G::FEnviarEmailNFe(*cn, "01", "00001234", "1", xml));
    const auto recebidas = smtp->Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    const std::string& d = recebidas[0].data;
    for (const char* nome : {"NFE_00001234.xml", "00001234.pdf", "TERMOREMESSANF00001234.pdf"}) {
        const std::string marca = std::string("filename=\"") + nome + "\"";
        const auto p = d.find(marca);
        EXPECT_NE(p, std::string::npos) << nome;
        // Looks for a second copy starting just after the first. If the first was missing, p is
        // npos and p + 1 wraps to 0, so this search covers the whole text and finds nothing again;
        // only the check above fails.
        EXPECT_EQ(d.find(marca, p + 1), std::string::npos) << nome;
    }
    // The PDFs are deleted once sent, whereas the XML has to stay.
    EXPECT_FALSE(plat::FileExists(pdf));
    EXPECT_FALSE(plat::FileExists(termo));
    EXPECT_TRUE(plat::FileExists(xml));
}

TEST_F(EmailNFe, NoAddressNoMessage) {
    Exec("UPDATE CLIENTE SET EMAIL = NULL");
    // A missing address is reported by one message and a false result, before anything reaches the
    // server.
    EXPECT_FALSE(G::FEnviarEmailNFe(*cn, "01", "00001234", "1", xml));
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text,
              "E-mail não pode ser enviado pois o campo não foi informado no cadastro do cliente.");
    EXPECT_TRUE(smtp->Messages().empty());
}

TEST_F(EmailNFe, RefusedLoginIsShownAndRecorded) {
    Exec("UPDATE CLIENTE SET EMAIL = 'cadastro@cliente.com.br'");
    TConfigMail c;
    // Reads the settings back first, so that only the password differs and the failure can come
    // from nothing but the login.
    configmail::Le(exe / "ConfigMail.ini", c);
    c.Senha = "errada";
    configmail::Grava(exe / "ConfigMail.ini", c);
    EXPECT_FALSE(G::FEnviarEmailNFe(*cn, "01", "00001234", "1", xml));
    // A failed send is recorded as "N", not left NULL, so it can be told from an invoice that was
    // never mailed.
    EXPECT_EQ(Coluna("ENVIOEMAIL"), "N");
    ASSERT_EQ(caixas->shown.size(), 1u);
    // rfind with position 0 tests for a prefix. The text after "Motivo:" is the reason for the
    // failure, so its wording is not fixed here.
    EXPECT_EQ(caixas->shown[0].text.rfind("Não foi possível conectar ao servidor de e-mail.\rReveja suas "
                                          "configurações.\r\nMotivo:", 0),
              0u)
        << caixas->shown[0].text;
    EXPECT_EQ(caixas->shown[0].text.find("errada"), std::string::npos);
}

TEST_F(EmailNFe, MailCommandGetsTheMessageAsArguments) {
    // Names the stub as the mail program; the stub writes the arguments it gets to the file named
    // in the environment variable.
    plat::TIniFile(exe / "Mirvano.ini").WriteString("EMAIL", "PROGRAMA", MV_MAILCMD_STUB);
    ::setenv("MV_MAILCMD_JOURNAL", (exe / "mailcmd.txt").c_str(), 1);
    TfEnviarEmail f;
    // Option 1 sends through the external command instead of SMTP.
    f.SetOpcaoEnvio(1);
    f.edtPara->setText("cliente@cliente.com.br");
    f.edtAssunto->setText("Assunto");
    f.mmMensagem->setPlainText("linha<br>outra");
    // The label's text is the attachment path itself, so setting or clearing it adds or drops the
    // attachment.
    f.lblAnexo->setText(ToQString(xml));
    EXPECT_TRUE(f.EnviarEmail(true));
    const std::string jornal = plat::ReadFileBytes(exe / "mailcmd.txt");
    // Each argument ends with a line feed in the journal. The body "linha<br>outra" was converted
    // to text and stays a single argument, because its break is a carriage return; the address
    // comes last, without an option name.
    EXPECT_EQ(jornal, "--subject\nAssunto\n--body\nlinha\routra\n--attach\n" + xml + "\ncliente@cliente.com.br\n\n");
    // An NFS-e progress window stays out of the mail program's way while it sends.
    static std::string progresso;
    // A local class may use only static variables of the function around it, which is why
    // progresso is static. It logs M for shown and E for hidden.
    struct Progresso : IProgressoNFSe {
        void Mostrar() override { progresso += "M"; }
        void AtualizarMensagem(const std::string&) override {}
        void Esconder() override { progresso += "E"; }
    };
    DefineFabricaProgressoNFSe([]() -> std::unique_ptr<IProgressoNFSe> { return std::make_unique<Progresso>(); });
    MostrarProgressoNFSe();
    f.lblAnexo->clear();
    EXPECT_TRUE(f.EnviarEmail(true));
    FecharProgressoNFSe();
    DefineFabricaProgressoNFSe(nullptr);
    // The first M is the explicit show, E the hiding before the command runs, and the last M the
    // window coming back afterwards.
    EXPECT_EQ(progresso, "MEM");
    // A result other than 0 with the raise flag.
    ::setenv("MV_MAILCMD_CODE", "3", 1);
    // Caught by hand because the text is checked too. With true, exit code 3 raises an exception;
    // with false, the same code below only gives a false result.
    try {
        f.EnviarEmail(true);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Usuário não permitiu o envio.");
    }
    EXPECT_FALSE(f.EnviarEmail(false));
    ::unsetenv("MV_MAILCMD_CODE");
    ::unsetenv("MV_MAILCMD_JOURNAL");
    // A command that cannot start.
    plat::TIniFile(exe / "Mirvano.ini").WriteString("EMAIL", "PROGRAMA", exe / "nada");
    TMail m;
    m.Destinatarios = "a@b.com";
    // The program path does not exist, so Enviar throws, and Resultado must still be readable on
    // the object afterwards.
    EXPECT_THROW(m.Enviar(), std::exception);
    EXPECT_EQ(m.Resultado, 26);
}

} // namespace
