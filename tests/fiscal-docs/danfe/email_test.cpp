// The NFC-e e-mail through the SMTP stand-in, the address rules, the mail settings; and the
// emission road with the window's answer given by the test.
#include "fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include "mail/ui/enviaremailnfce.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "smtpstandin.h"

using namespace danfeteste;

// Two separate validators are pinned here because their rules differ. The first accepts an address
// with spaces around it; the second accepts an empty one. Code that swaps one for the other would
// change which notes can be sent.
TEST(EnderecosEmail, AddressRules) {
    struct Caso {
        const char* email;
        bool valido;
    } valido[] = {{"a@bc.de", true}, {"@bc.de", false}, {"a@.bc", false}, {"a@b.cd", false}, {"a@bcd", false},
                  {" joao@loja.com.br ", true}};
    for (const auto& c : valido) EXPECT_EQ(TControleNFCeCompleto::emailValido(c.email), c.valido) << c.email;
    // The second validator takes an empty address as valid, so its callers must test for a missing
    // recipient themselves. The rejected rows each break one rule, such as a hyphen next to the at
    // sign, two dots in a row or a dot at the end.
    Caso forma[] = {{"", true},
                    {"maria@loja.com.br", true},
                    {"maria@.loja.com", false},
                    {"maria@com.br", false},
                    {"maria-@loja.com.br", false},
                    {"maria@-loja.com.br", false},
                    {"maria..silva@loja.com", false},
                    {".maria@loja.com", false},
                    {"_maria@loja.com", false},
                    {"-maria@loja.com", false},
                    {"maria@loja@com.br", false},
                    {"maria@loja.com.", false},
                    {"maria(1)@loja.com", false},
                    {"MARIA@LOJA.COM.BR", true}};
    for (const auto& c : forma) EXPECT_EQ(TfEnviarEmailNFCe::FValidaEmail(c.email), c.valido) << c.email;
}

namespace {

// Runs a TLS mail server inside the test process and points both the sender and the mail settings
// at it, so a test can call the real sending code and then read the received messages from smtp.
class EmailNFCe : public Danfe {
protected:
    std::unique_ptr<smtpstandin::SmtpStandIn> smtp;
    std::unique_ptr<IEnvioEmail> anterior;
    std::string cert, chave;

    // The order matters: the base class creates the folder and the database, the certificate must
    // exist before the server is started with it, and the port is known only once Start returns,
    // so the settings are written after that.
    void SetUp() override {
        Danfe::SetUp();
        cert = (pasta / "smtp.crt").string();
        chave = (pasta / "smtp.key").string();
        smtpstandin::MakeTestCertificate(cert, chave);
        smtpstandin::Options o;
        o.certFile = cert;
        o.keyFile = chave;
        o.user = "loja";
        o.password = "segredo";
        smtp = std::make_unique<smtpstandin::SmtpStandIn>(o);
        const int porta = smtp->Start();
        anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
        TConfigMail c;
        c.NomeEmpresa = "LOJA MODELO";
        c.De = "loja@empresa.com.br";
        c.ServidorSmtp = "localhost";
        c.Porta = std::to_string(porta);
        c.Usuario = "loja";
        c.Senha = "segredo";
        c.SSL = true;
        configmail::Grava(configmail::Arquivo(), c);
        TParamsEcf& p = CriaParamsEcf();
        p.DiretorioXML = pasta.string() + "/";
        // This is the cash-sale customer code. A note under it is mailed to its own address only,
        // which is why the note is moved to customer 000001 below.
        p.ClienteAv = "000000";
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO) VALUES ('000001', 'MARIA', '11144477735', 'F', 'SP')");
        Exec("UPDATE NFSAIDC SET CODCLIENTE = '000001'");
        // The angle brackets in the name let a test check that it is escaped before it enters the
        // message body.
        Exec("UPDATE COMPLNFCE SET NOME = 'MARIA <b>', EMAIL = 'maria@cliente.com.br'");
        // Contacts 1 and 2 share one address and contact 3 is flagged N. Sending must therefore
        // reach compras once and outro not at all, which checks both the duplicate removal and the
        // flag.
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 1, "
             "'compras@cliente.com.br', 'S')");
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 2, "
             "'compras@cliente.com.br', 'S')");
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 3, "
             "'outro@cliente.com.br', 'N')");
    }
    // The previous sender comes back before the server stops, and the base class goes last because
    // it deletes the folder that holds the certificate and key.
    void TearDown() override {
        InstalaEnvioEmail(std::move(anterior));
        smtp->Stop();
        Danfe::TearDown();
    }
};

} // namespace

TEST_F(EmailNFCe, NoteGoesToItsAddressAndTheContactsWithXmlAndPdf) {
    const std::string pdf = nfce.arquivoPDFDanfe("00000123", "1");
    // A file with just a PDF header is enough, since the test looks for the attachment's name and
    // not its content.
    plat::WriteFileBytes(plat::MapWindowsPath(pdf), "%PDF-1.4");
    const std::string xml = nfce.extraiXMLEmail(*cn, "01", "00000123", "1");
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("XML_NFCE_00000123_01.XML"), std::string::npos);
    ASSERT_TRUE(nfce.enviaEmailNFCe(*cn, "01", "00000123", "1", xml, false, false));
    const auto msgs = smtp->Messages();
    // Each recipient gets a message of its own: one for the note's address and one for the contact
    // address that appears twice in the table.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].rcpts, (std::vector<std::string>{"maria@cliente.com.br"}));
    EXPECT_EQ(msgs[1].rcpts, (std::vector<std::string>{"compras@cliente.com.br"}));
    EXPECT_TRUE(msgs[0].tls);
    const std::string& d = msgs[0].data;
    EXPECT_NE(d.find("XML_NFCE_00000123_01.XML"), std::string::npos);
    EXPECT_NE(d.find("DANFE_NFCE00000123_01.pdf"), std::string::npos);
    EXPECT_NE(d.find("MARIA &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(d.find("MARIA <b>"), std::string::npos);
    EXPECT_FALSE(fs::exists(plat::MapWindowsPath(pdf)));  // the PDF goes after sending
    // The global window pointer must be null again after sending, so no form is left behind for
    // the next caller.
    EXPECT_EQ(fEnviarEmailNFCe, nullptr);
}

TEST_F(EmailNFCe, CancellationNoticeHasNoAttachmentsAndCashSaleCustomerOnlyItsAddress) {
    Exec("UPDATE NFSAIDC SET CODCLIENTE = '000000'");
    const std::string pdf = nfce.arquivoPDFDanfe("00000123", "1");
    plat::WriteFileBytes(plat::MapWindowsPath(pdf), "%PDF-1.4");
    // The sixth argument selects the cancellation notice. The PDF exists on disk at this point, so
    // its absence from the message comes from that argument and not from a missing file.
    ASSERT_TRUE(nfce.enviaEmailNFCe(*cn, "01", "00000123", "1", "", true, false));
    const auto msgs = smtp->Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rcpts, (std::vector<std::string>{"maria@cliente.com.br"}));
    EXPECT_EQ(msgs[0].data.find("DANFE_NFCE"), std::string::npos);
    EXPECT_EQ(msgs[0].data.find("application/octet-stream"), std::string::npos);
}

TEST_F(EmailNFCe, SettingsForm) {
    TfEnviarEmailNFCe f;
    // SetUp has already stored a settings file. Saving with these five fields empty must leave no
    // file behind, and the user still sees the success message.
    for (QLineEdit* e : {f.edtNomeEmpresa, f.edtDe, f.edtSMTP, f.edtUsuario, f.edtSenha}) e->clear();
    f.btOk->click();
    EXPECT_FALSE(fs::exists(configmail::Arquivo()));
    EXPECT_EQ(mensagens->shown.back().text, "Configurações salvas com sucesso.");
    // A file stored plain is written back encoded.
    plat::WriteFileBytes(configmail::Arquivo(), "[Email]\r\nAutenticado=S\r\nCriptografia=N\r\nUsuario=loja\r\nSenha=abc\r\n");
    // Opening the form is enough to trigger the rewrite; no button is pressed. The read below then
    // finds an encoded file whose password still decodes to abc.
    TfEnviarEmailNFCe g;
    EXPECT_EQ(g.edtUsuario->text(), "loja");
    TConfigMail lido;
    const TLeituraConfigMail l = configmail::Le(configmail::Arquivo(), lido);
    EXPECT_FALSE(l.gravadoSemCodificar);
    EXPECT_EQ(lido.Senha, "abc");
}

TEST_F(EmailNFCe, UntrustedServerCertificateIsReportedWithItsCause) {
    // The sender returned here is dropped on purpose: anterior still holds the one from before the
    // fixture, and that is what TearDown restores.
    InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>());  // the system's CAs: the test one is unknown
    TfEnviarEmailNFCe f;
    f.edtPara->setText("maria@cliente.com.br");
    f.edtAssunto->setText("Teste");
    EXPECT_EQ(f.EnviarEmail(false), 0);
    ASSERT_FALSE(mensagens->shown.empty());
    // Searching backwards from position 0 makes this a prefix test. The cause that follows the
    // last word is left open, as its wording comes from the connection failure.
    EXPECT_EQ(mensagens->shown.back().text.rfind(
                  "Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:", 0),
              0u);
}

namespace {

class Emissao : public Danfe {
protected:
    // Logs window openings and prints in one list, with prints marked by a prefix, so a single
    // comparison checks both the order of the steps and the series each one saw.
    std::vector<std::string> seriesJanela;
    // Answers are used up from the front, one for each window. With none left the window returns
    // an empty text, which the emission takes as success.
    std::vector<std::string> respostas;
    int impressoes = 0;
    bool imprimiu = false;

    void SetUp() override {
        Danfe::SetUp();
        CriaParamsEcf().DiretorioXML = pasta.string() + "/";
        nfce.setNumeroNota("123");
        nfce.setSerie("001");
        TControleNFCeCompleto::JanelaEmissao() = [this](TConfiguracaoNFCe&, plat::db::Connection&, const std::string& s,
                                                        const std::string&) {
            seriesJanela.push_back(s);
            std::string r = respostas.empty() ? std::string() : respostas.front();
            if (!respostas.empty()) respostas.erase(respostas.begin());
            return r;
        };
        TControleNFCeCompleto::ImpressaoEmissao() = [this](TControleNFCeCompleto& d, bool, bool imprimir) {
            ++impressoes;
            imprimiu = imprimir;
            seriesJanela.push_back("print:" + d.getSerie());
            return true;
        };
    }
    // Both hooks are static and their lambdas capture this fixture, so they must be cleared before
    // it is destroyed or a later emission would call into a dead object.
    void TearDown() override {
        TControleNFCeCompleto::JanelaEmissao() = nullptr;
        TControleNFCeCompleto::ImpressaoEmissao() = nullptr;
        Danfe::TearDown();
    }
};

} // namespace

TEST_F(Emissao, SeriesIsBareDuringTheRunAndStoredFormAfter) {
    Exec("UPDATE PARANFCE SET IMPRIMIRDANFE = '0'");
    // The flag starts as true to show that a successful emission resets it instead of leaving the
    // caller's value.
    bool parada = true, denegada = false;
    ASSERT_TRUE(nfce.emiteNFCe(parada, denegada));
    EXPECT_FALSE(parada);
    EXPECT_EQ(seriesJanela, (std::vector<std::string>{"1", "print:1"}));
    EXPECT_EQ(nfce.getSerie(), "01");
    EXPECT_TRUE(imprimiu);  // "0": printed without asking
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(Emissao, ContingencyUnderTheAdjustmentStopsWithoutDanfe) {
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    // The parameters were loaded in the base SetUp, before this row existed, so the instance is
    // rebuilt to pick it up.
    TParametrosBO::ResetInstance();
    TParametrosBO::getInstancia(cn.get());
    respostas = {"CONTINGENCIA"};
    bool parada = false, denegada = false;
    EXPECT_FALSE(nfce.emiteNFCe(parada, denegada));
    EXPECT_TRUE(parada);
    EXPECT_EQ(impressoes, 0);
    EXPECT_EQ(seriesJanela.size(), 1u);
}

TEST_F(Emissao, BenefitCodeRejectionAndDenial) {
    // Status 931 opens the list of items with a benefit code but does not count as a denial. The
    // answer in the second half does set the flag, and neither case prints.
    respostas = {"Status: 931 - Rejeição"};
    bool parada = false, denegada = false;
    EXPECT_FALSE(nfce.emiteNFCe(parada, denegada));
    EXPECT_EQ(ListaGenericaTitulo(), "Itens com Código de Benefício");
    EXPECT_FALSE(denegada);
    respostas = {"NFC-e denegada pela SEFAZ"};
    EXPECT_FALSE(nfce.emiteNFCe(parada, denegada));
    EXPECT_TRUE(denegada);
    EXPECT_EQ(impressoes, 0);
    // The stored two-digit series must return after a refused emission too, not only after a
    // successful one.
    EXPECT_EQ(nfce.getSerie(), "01");
}
