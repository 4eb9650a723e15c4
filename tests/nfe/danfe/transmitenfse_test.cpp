// The NFS-e signer's settings file and the NFS-e e-mail to the customer through the SMTP stand-in.
#include "nfe/sending/transmitenfse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <sys/stat.h>

#include "../engine/notasnfe.h"
#include "../sending/pasta.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/ui/enviaremail.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "smtpstandin.h"

namespace {

// Returns the one QApplication of the process. Qt allows a single instance, so one made by another
// test of the same program is taken over instead of creating a second. The offscreen platform is
// chosen unless the environment names one, so no display is needed.
QApplication& AppNFSe() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for as long as it lives, so these must be
    // static and not locals of the first call.
    static int argc = 1;
    static char nome[] = "nfe_danfe_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

class TransmiteNFSe : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages caixas;

    void SetUp() override {
        NotasNFe::SetUp();
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, PORTALFISCAL) VALUES ('01', '1', "
             "'https://nfse.prefeitura.sp.gov.br')");
    }
    std::string Ini(const char* chave) {
        plat::TIniFile ini(exe / "Jix_NFSe.ini");
        return ini.ReadString("NFe", chave, "<none>");
    }
};

// Creating the object is what writes the settings file, so each block changes the rows, creates
// another object and reads the file again.
TEST_F(TransmiteNFSe, SignerSettingsFromTheStoredTextAndTheParameters) {
    // This row belongs to another machine and is used because this one has no row yet. Its text
    // has no [NFe] heading, and the values still have to reach that section of the file.
    Exec("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO) VALUES ('01', 'OUTRA', "
         "'nomeCertificado=LOJA MODELO\r\nproxyURL=proxy:8080')");
    TClassTransmiteNFSe t(*cn, "01");
    EXPECT_EQ(Ini("nomeCertificado"), "LOJA MODELO");
    EXPECT_EQ(Ini("proxyURL"), "proxy:8080");
    for (const char* vazia : {"senhaCertificado", "lembrarSenha", "nomeCSP", "tipoCSP", "proxyUsuario", "proxySenha"})
        EXPECT_EQ(Ini(vazia), "") << vazia;
    // The parameter row sets neither environment nor time-out, so these are the defaults:
    // homologation and 30000. Provider 1 gives the type SP and its own schema lists.
    EXPECT_EQ(Ini("tipoNota"), "SP");
    EXPECT_EQ(Ini("tipoAmb"), "HOM");
    EXPECT_EQ(Ini("timeOut"), "30000");
    EXPECT_EQ(Ini("pastaXSD"), exe / "nfse_xsd");
    EXPECT_EQ(Ini("arquivosXSD.rps"), "xmldsig-core-schema_v01.xsd;TiposNFe_v01.xsd;PedidoEnvioRPS_v01.xsd");
    EXPECT_EQ(Ini("arquivosXSD.lote"), "xmldsig-core-schema_v01.xsd;TiposNFe_v01.xsd;PedidoEnvioLoteRPS_v01.xsd");
    struct stat st {};
    ASSERT_EQ(::stat((exe / "Jix_NFSe.ini").c_str(), &st), 0);
    // The mask keeps the permission bits alone. Reading and writing is for the owner, as the file
    // can hold the certificate's password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // This machine's row wins; production and a time-out of its own; a provider without lists.
    Exec("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO) VALUES ('01', '" +
         TSessao::getInstancia().getSerialMaquina() +
         "', '[NFe]\r\nnomeCertificado=MAQUINA\r\nsenhaCertificado=x\r\nlembrarSenha=1')");
    Exec("UPDATE PARANFSE SET TIPOAMBIENTE = '1', TIMEOUT = '45000', PREFEITURA = '5'");
    TClassTransmiteNFSe m(*cn, "01");
    EXPECT_EQ(Ini("nomeCertificado"), "MAQUINA");
    EXPECT_EQ(Ini("senhaCertificado"), "x");
    EXPECT_EQ(Ini("lembrarSenha"), "1");
    EXPECT_EQ(Ini("tipoAmb"), "PRD");
    EXPECT_EQ(Ini("timeOut"), "45000");
    EXPECT_EQ(Ini("tipoNota"), "NL");
    EXPECT_EQ(Ini("arquivosXSD.rps"), "");
    // Zero and a text that is no number both fall back to the default 30000, unlike the 45000
    // accepted above.
    for (const char* t : {"0", "abc"}) {
        Exec(std::string("UPDATE PARANFSE SET TIMEOUT = '") + t + "'");
        TClassTransmiteNFSe z(*cn, "01");
        EXPECT_EQ(Ini("timeOut"), "30000") << t;
    }
    // A provider that is no number stops the creation.
    Exec("UPDATE PARANFSE SET PREFEITURA = 'X'");
    EXPECT_THROW(TClassTransmiteNFSe(*cn, "01"), std::exception);
}

TEST_F(TransmiteNFSe, BodiesEscapeTheirValues) {
    // Each value carries a character with a meaning in HTML. The ampersand of the link must be
    // escaped as well, since it stands inside an attribute; the plain text body further down keeps
    // the same name as it is.
    const std::string html = TClassTransmiteNFSe::MontaCorpoHtml("A & <B>", "77", "https://p?a=1&b=2", "12.345", "X\"Y");
    EXPECT_NE(html.find("<b>Sr(a) A &amp; &lt;B&gt;,</b>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"https://p?a=1&amp;b=2\">AQUI</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("C&oacute;digo de Verifica&ccedil;&atilde;o:</b> X&quot;Y"), std::string::npos) << html;
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
    const std::string texto = TClassTransmiteNFSe::MontaCorpoTexto("A & <B>", "77", "https://p", "12.345", "XY");
    EXPECT_NE(texto.find("Sr(a) A & <B>,\r\n \r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("      Número:   77\r\n"), std::string::npos) << texto;
    // "Atenciosamente," has 15 characters, so this also proves that no line break follows the
    // closing.
    EXPECT_EQ(texto.substr(texto.size() - 15), "Atenciosamente,");
}

class EmailNFSe : public TransmiteNFSe {
protected:
    std::unique_ptr<smtpstandin::SmtpStandIn> smtp;
    std::unique_ptr<IEnvioEmail> anterior;

    void SetUp() override {
        AppNFSe();
        TransmiteNFSe::SetUp();
        const std::string cert = exe / "smtp.crt", chave = exe / "smtp.key";
        smtpstandin::MakeTestCertificate(cert, chave);
        smtpstandin::Options o;
        o.certFile = cert;
        o.keyFile = chave;
        smtp = std::make_unique<smtpstandin::SmtpStandIn>(o);
        const int porta = smtp->Start();
        anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
        Exec("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
        TConfigMail c;
        c.NomeEmpresa = "LOJA MODELO";
        c.De = "loja@empresa.com.br";
        c.ServidorSmtp = "127.0.0.1";
        configmail::Grava(exe / "ConfigMail.ini", c);
        std::filesystem::create_directories(exe / "nfse_xsd");
        Exec("UPDATE PRODUTO SET TIPOPROD = 'S'");
        Exec("UPDATE NFSAIDC SET CANCELADO = 'N'");
        Exec("INSERT INTO LOTENFSE (CODEMPRESA, LOTE, NUMNF, SERIENF, NUMERONFSE, CODIGOVERIFICACAO, CODCLIENTE, "
             "STATUS) VALUES ('01', 5, '00001234', '1', '77', 'ABC123', '000001', '5')");
        Exec("INSERT INTO COMPLNFSE (CODEMPRESA, LOTE, DT_CRIACAO, NFSEGERADA) VALUES ('01', 5, '2024-01-10', "
             "'<CompNfse>77</CompNfse>')");
        Exec("UPDATE PARANFSE SET DIRETORIOXML = '" + exe.str() + "'");
        Exec("UPDATE CLIENTE SET EMAIL = 'cliente@exemplo.com.br' WHERE CODCLIENTE = '000001'");
        // The complement starts with an outdated address, different from the customer's, so the
        // test can see it being replaced.
        Exec("INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, EMAIL) VALUES ('01', '00001234', '1', "
             "'CLIENTE EXEMPLO SA', 'antigo@exemplo.com.br')");
        // The three contacts cover the choice of recipients: one repeats the customer's address in
        // other case, one is new, and one has ENVIAREMAILNFE = 'N'.
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 1, "
             "'COMPRAS', 'CLIENTE@Exemplo.com.br', 'S')");
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 2, "
             "'FISCAL', 'fiscal@exemplo.com.br', 'S')");
        Exec("INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, NOME, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 3, "
             "'OUTRO', 'outro@exemplo.com.br', 'N')");
    }
    void TearDown() override {
        InstalaEnvioEmail(std::move(anterior));
        smtp->Stop();
        TransmiteNFSe::TearDown();
    }
};

TEST_F(EmailNFSe, EachAddressGetsOneMessageWithBothPartsAndBothFiles) {
    TClassTransmiteNFSe t(*cn, "01");
    t.EnviarEmailNFSe("", "77", "00001234", "1");
    // A good sending shows no box; if one appears, its text becomes the failure message.
    for (const auto& m : caixas->shown) ADD_FAILURE() << m.text;
    // The complement took the customer's current address, which the contact repeats in other case.
    plat::db::Query q(*cn);
    q.SetSQL("SELECT EMAIL FROM COMPLNF WHERE NUMNF = '00001234'");
    q.Open();
    EXPECT_EQ(plat::Trim(q.FieldByName("EMAIL").AsString()), "cliente@exemplo.com.br");
    const auto recebidas = smtp->Messages();
    // Two messages remain from the candidates: the customer and the first contact count as one
    // address, the second contact gets its own, the third is left out, and the complement's old
    // address gets none.
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"cliente@exemplo.com.br"});
    EXPECT_EQ(recebidas[1].rcpts, std::vector<std::string>{"fiscal@exemplo.com.br"});
    for (const auto& r : recebidas) {
        EXPECT_NE(r.data.find("Subject: NFS-e: 77"), std::string::npos) << r.data.substr(0, 400);
        // Counts occurrences, moving on by one character after each hit. One text part and one
        // HTML part are expected in each message, so a doubled body would show.
        auto conta = [&r](const std::string& t) {
            std::size_t n = 0;
            for (std::size_t p = r.data.find(t); p != std::string::npos; p = r.data.find(t, p + 1)) ++n;
            return n;
        };
        EXPECT_EQ(conta("Content-Type: text/plain"), 1u);
        EXPECT_EQ(conta("Content-Type: text/html"), 1u);
        EXPECT_NE(r.data.find("nfse_77.pdf"), std::string::npos);
        EXPECT_NE(r.data.find("XML_NFSE00001234.XML"), std::string::npos);
    }
    // The PDF goes, the XML stays.
    EXPECT_FALSE(plat::FileExists(exe / "nfse_xsd/nfse_77.pdf"));
    EXPECT_EQ(plat::ReadFileBytes(exe / "XML_NFSE00001234.XML"), "<CompNfse>77</CompNfse>");
}

TEST_F(EmailNFSe, MissingDataAndNothingInvoiced) {
    TClassTransmiteNFSe t(*cn, "01");
    t.EnviarEmailNFSe("", "77", "", "1");
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Informe ao menos uma NFS-e a ser enviada por e-mail");
    Exec("UPDATE LOTENFSE SET STATUS = '1'");
    // With STATUS '1' the lot has nothing to send. That ends silently: the box count stays at the
    // one from the missing note number, and no message goes out.
    t.EnviarEmailNFSe("5", "", "", "");
    EXPECT_EQ(caixas->shown.size(), 1u);
    EXPECT_TRUE(smtp->Messages().empty());
}

} // namespace
