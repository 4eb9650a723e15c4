/*
 * Tests the form that keeps the e-mail settings and sends a message, through its public widgets
 * and with a recording transport in place of a real one. Each test works in its own directory,
 * where the form's ConfigMail.ini is read and written, and message boxes are recorded instead of
 * shown. The checks follow one path: fields are filled, validated and saved, then handed to the
 * transport as an account and a message. EnviarEmail's argument decides how a failed send comes
 * out: true raises it, false shows it and gives 0.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <unistd.h>

#include "core/funcoes.h"
#include "mail/envioemail.h"
#include "mail/ui/enviaremailnfce.h"
#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "support/aplicacao.h"
#include "support/enterpreso.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

QApplication& AppDoEmailNFCe() { return mvtest::AplicacaoDeTeste("mail_ui_test"); }

// Records what the form hands over; each step fails when told to.
class EnvioGravado : public IEnvioEmail {
public:
    void Conecta(const TContaSMTP& c) override {
        // The step is noted and the account kept before any throw, so a failed attempt can be
        // inspected too.
        passos.push_back("Conecta");
        conta = c;
        if (!falhaConexao.empty()) throw plat::Exception(falhaConexao);
    }
    void Envia(const TMensagemEmail& m) override {
        passos.push_back("Envia");
        mensagem = m;
        if (!falhaEnvio.empty()) throw plat::Exception(falhaEnvio);
    }
    void Desconecta() noexcept override { passos.push_back("Desconecta"); }
    bool EnviaPeloProgramaDeEmail(const TMensagemEmail& m) override {
        passos.push_back("Programa");
        mensagem = m;
        // False lets a test play a mail program that did not send, which is an outcome and not an
        // exception.
        return programaEnvia;
    }
    std::vector<std::string> passos;
    TContaSMTP conta;
    TMensagemEmail mensagem;
    // An empty text means the step succeeds; otherwise it is the reason thrown.
    std::string falhaConexao, falhaEnvio;
    bool programaEnvia = true;
};

using Textos = std::vector<std::string>;

class EnviarEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDoEmailNFCe();
        // Process id and test name keep runs side by side from sharing one ConfigMail.ini;
        // leftovers under the same name are removed before the directory is made.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("enviaremail_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    std::string Arquivo() { return plat::BesideExe("ConfigMail.ini"); }
    // Opens the file anew on each call, so it sees what is on disk now, and gives "<nada>" for a
    // missing key, which tells it apart from a key saved empty.
    std::string Le(const char* chave) { return plat::TIniFile(Arquivo()).ReadString("Email", chave, "<nada>"); }
    // Focus checks need an active window, since hasFocus() is false in an inactive one. The ASSERT
    // leaves only this helper on failure, not the calling test.
    void Mostra(QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    Textos Mensagens() {
        Textos m;
        for (const auto& r : mensagens_->shown) m.push_back(r.text);
        return m;
    }
    static void Escreve(QLineEdit* e, const std::string& texto) { e->setText(ToQString(texto)); }
    // A complete SMTP configuration with login.
    static void Preenche(TfEnviarEmailNFCe& f) {
        Escreve(f.edtNomeEmpresa, "Loja Centro");
        Escreve(f.edtDe, "loja@exemplo.com.br");
        Escreve(f.edtSMTP, "smtp.exemplo.com.br");
        Escreve(f.edtPorta, "587");
        // Clicked only when off, because tests call Preenche again on the same form and a second
        // click would turn the login off. A click also emits clicked(), which setChecked() would
        // not.
        if (!f.cbxAutenticado->isChecked()) f.cbxAutenticado->click();
        Escreve(f.edtUsuario, "loja@exemplo.com.br");
        Escreve(f.edtSenha, "segredo");
    }
    static void PreencheMensagem(TfEnviarEmailNFCe& f) {
        Escreve(f.edtPara, "cliente@exemplo.com.br");
        Escreve(f.edtAssunto, "Teste");
        f.mmMensagem->setPlainText("linha 1\nlinha 2");
    }

    std::filesystem::path pasta_;
    plat::ScopedRecordingMessages mensagens_;
};

} // namespace

TEST_F(EnviarEmailTest, ControlesComNomesELegendas) {
    TfEnviarEmailNFCe f;
    EXPECT_EQ(FromQString(f.windowTitle()), "Formulário de Configuração e Envio de E-mails");
    EXPECT_EQ(f.findChild<QTabWidget*>("tbsMain"), f.tbsMain);
    EXPECT_EQ(FromQString(f.tbsMain->tabText(0)), "Configuração");
    EXPECT_EQ(FromQString(f.tbsMain->tabText(1)), "Envio");
    for (const char* nome : {"edtNomeEmpresa", "edtDe", "edtSMTP", "edtPorta", "edtUsuario", "edtSenha", "edtPara",
                             "edtAssunto"})
        EXPECT_NE(f.findChild<QLineEdit*>(nome), nullptr) << nome;
    EXPECT_EQ(FromQString(f.findChild<QCheckBox*>("cbxAutenticado")->text()), "Autenticado");
    EXPECT_EQ(FromQString(f.findChild<QCheckBox*>("chkCriptoSSL")->text()), "Criptografia SSL");
    EXPECT_EQ(FromQString(f.findChild<QPushButton*>("btEnviar")->text()), "&Testar Envio");
    EXPECT_EQ(FromQString(f.findChild<QPushButton*>("btCancelar")->text()), "S&air");
    EXPECT_EQ(FromQString(f.findChild<QPushButton*>("btOk")->text()), "&Salvar configurações");
    EXPECT_EQ(FromQString(f.findChild<QPushButton*>("btLimpar")->text()), "&Limpar");
    EXPECT_EQ(FromQString(f.findChild<QRadioButton*>("openvioNativo")->text()), "Via Componente Nativo");
    EXPECT_EQ(FromQString(f.findChild<QRadioButton*>("openvioOutlook")->text()), "Via MS - Outlook");
    EXPECT_EQ(f.edtSenha->echoMode(), QLineEdit::Password);
}

// No file yet: the settings page with empty fields and port 25; going to the sending page runs
// the field checks and comes back.
TEST_F(EnviarEmailTest, SemArquivoAbreNaConfiguracaoEChecaAoTrocarDePagina) {
    TfEnviarEmailNFCe f;
    Mostra(f);
    EXPECT_EQ(f.tbsMain->currentWidget(), f.tsConfiguracao);
    EXPECT_TRUE(f.edtNomeEmpresa->text().isEmpty());
    EXPECT_TRUE(f.edtSMTP->text().isEmpty());
    EXPECT_EQ(f.edtPorta->text(), "25");
    f.tbsMain->setCurrentWidget(f.tsTeste);
    // Name, address and server are all blank here, yet one message comes: the checks stop at the
    // first failure and focus that field.
    EXPECT_EQ(Mensagens(), Textos{"Nome do remetente não pode ficar em branco. "});
    EXPECT_EQ(f.tbsMain->currentWidget(), f.tsConfiguracao);
    EXPECT_TRUE(f.edtNomeEmpresa->hasFocus());

    mensagens_->Clear();
    Escreve(f.edtNomeEmpresa, "Loja");
    Escreve(f.edtDe, "loja@exemplo.com.br");
    // Three letters are not taken as a server name. The wording here, with a lower-case "inválido"
    // and a final space, differs from the one FValidaConfiguracao gives for "abc".
    Escreve(f.edtSMTP, "smt");
    f.tbsMain->setCurrentWidget(f.tsTeste);
    EXPECT_EQ(Mensagens(), Textos{"Servidor SMTP inválido. É necessário um para enviar e-mails. "});
}

TEST_F(EnviarEmailTest, SalvarComOsCincoEmBrancoApagaOArquivo) {
    // The file must exist beforehand, or its absence at the end would prove nothing.
    plat::WriteFileBytes(Arquivo(), "[Email]\r\nNomeEmpresa=X\r\n");
    TfEnviarEmailNFCe f;
    Mostra(f);
    QTest::mouseClick(f.btLimpar, Qt::LeftButton);
    QTest::mouseClick(f.btOk, Qt::LeftButton);
    EXPECT_FALSE(plat::FileExists(Arquivo()));
    EXPECT_EQ(Mensagens(), Textos{"Configurações salvas com sucesso."});
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Information);
}

// Saving writes the keys with login and password encoded in an owner-only file; a new form shows
// them plain again.
TEST_F(EnviarEmailTest, SalvarGravaCodificadoEReabreEmClaro) {
    {
        // The block ends this form's life before the second is built, so g can know the values
        // only from the file.
        TfEnviarEmailNFCe f;
        Mostra(f);
        Preenche(f);
        f.chkCriptoSSL->setChecked(true);
        QTest::mouseClick(f.btOk, Qt::LeftButton);
        EXPECT_EQ(Mensagens(), Textos{"Configurações salvas com sucesso."});
        EXPECT_EQ(FromQString(f.lblDe->text()), "Loja Centro - loja@exemplo.com.br");
    }
    EXPECT_EQ(Le("NomeEmpresa"), "Loja Centro");
    EXPECT_EQ(Le("Servidor_smtp"), "smtp.exemplo.com.br");
    EXPECT_EQ(Le("Porta"), "587");
    EXPECT_EQ(Le("Autenticado"), "S");
    EXPECT_EQ(Le("Criptografia"), "S");
    // The second argument matches the text's length: 7 for "segredo", then 6 for "fulano" and 3
    // for "abc" in the next test.
    EXPECT_EQ(Le("Senha"), GeraCodigos("segredo", 7));
    EXPECT_EQ(Le("SSL"), "S");
    EXPECT_EQ(Le("OpcaoEnvio"), "0");
    struct stat st;
    ASSERT_EQ(::stat(Arquivo().c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves read and write to the owner alone, as the
    // file holds a login.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TfEnviarEmailNFCe g;
    EXPECT_EQ(FromQString(g.edtUsuario->text()), "loja@exemplo.com.br");
    EXPECT_EQ(FromQString(g.edtSenha->text()), "segredo");
    EXPECT_TRUE(g.chkCriptoSSL->isChecked());
}

// A file written plain is rewritten encoded when loaded; without login both are emptied.
TEST_F(EnviarEmailTest, ArquivoSemCriptografiaReescritoAoCarregar) {
    // Criptografia says how Usuario and Senha are stored, N for plain and S for encoded, so the
    // flag and the two values have to change together.
    plat::WriteFileBytes(Arquivo(), "[Email]\r\nNomeEmpresa=Loja\r\nDe=a@b.com.br\r\nServidor_smtp=smtp.b.com.br\r\n"
                                    "Autenticado=S\r\nCriptografia=N\r\nUsuario=fulano\r\nSenha=abc\r\n");
    {
        TfEnviarEmailNFCe f;
        EXPECT_EQ(FromQString(f.edtUsuario->text()), "fulano");
    }
    EXPECT_EQ(Le("Criptografia"), "S");
    EXPECT_EQ(Le("Usuario"), GeraCodigos("fulano", 6));
    EXPECT_EQ(Le("Senha"), GeraCodigos("abc", 3));

    // Back to a plain login, now with Autenticado=N. Senha still holds the encoded value from the
    // first load, so its emptying is seen as well.
    plat::TIniFile(Arquivo()).WriteString("Email", "Autenticado", "N");
    plat::TIniFile(Arquivo()).WriteString("Email", "Criptografia", "N");
    plat::TIniFile(Arquivo()).WriteString("Email", "Usuario", "fulano");
    TfEnviarEmailNFCe g;
    EXPECT_EQ(Le("Usuario"), "");
    EXPECT_EQ(Le("Senha"), "");
    EXPECT_FALSE(g.pnlAutenticado->isEnabled());
    EXPECT_TRUE(g.edtUsuario->text().isEmpty());
}

TEST_F(EnviarEmailTest, ValidacaoDaConfiguracao) {
    TfEnviarEmailNFCe f;
    Mostra(f);
    Preenche(f);
    // Each row spoils one field of an otherwise complete form. A lone space counts as blank, and
    // the same field may give one text when empty and another when malformed, as edtDe does.
    const struct {
        QLineEdit* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {f.edtNomeEmpresa, " ", "Nome do remetente não pode ficar em branco. "},
        {f.edtDe, "", "E-mail não pode ficar em branco. "},
        {f.edtDe, "loja@.com", "E-mail de envio inválido."},
        {f.edtSMTP, "", "Servidor SMTP não pode ficar em branco. "},
        {f.edtSMTP, "abc", "Servidor SMTP Inválido. É necessário um para enviar e-mails."},
        {f.edtUsuario, "", "Usuário não pode ficar em branco."},
        {f.edtSenha, "", "Senha não pode ficar em branco."},
    };
    for (const auto& c : casos) {
        // Refilled every time, since the field spoiled in the last case could otherwise fail
        // first.
        Preenche(f);
        Escreve(c.campo, c.valor);
        mensagens_->Clear();
        EXPECT_FALSE(f.FValidaConfiguracao()) << c.mensagem;
        EXPECT_EQ(Mensagens(), Textos{c.mensagem});
        EXPECT_TRUE(c.campo->hasFocus()) << c.mensagem;
    }
    // The mail program needs no server.
    Preenche(f);
    // Choosing the mail program clears and locks the server field and unticks the login, so the
    // values from Preenche are gone by the time validation runs.
    f.findChild<QRadioButton*>("openvioOutlook")->click();
    EXPECT_TRUE(f.edtSMTP->text().isEmpty());
    EXPECT_FALSE(f.edtSMTP->isEnabled());
    EXPECT_FALSE(f.cbxAutenticado->isChecked());
    EXPECT_TRUE(f.edtUsuario->text().isEmpty());
    mensagens_->Clear();
    EXPECT_TRUE(f.FValidaConfiguracao());
    EXPECT_TRUE(Mensagens().empty());
}

// Leaving a field with Enter or Tab checks it, when the user can edit it. The port's check is the
// user's, another field's: Enter's alone, and only while "Autenticado" opens the user field.
TEST_F(EnviarEmailTest, SaidaComEnterOuTabChecaOCampo) {
    TfEnviarEmailNFCe f;
    Mostra(f);
    ASSERT_FALSE(f.cbxAutenticado->isChecked());
    ASSERT_FALSE(f.edtUsuario->isEnabled());
    // With the login off, neither key has a user field to check, and both simply move on from the
    // port to the checkbox.
    for (Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(tecla);
        f.edtPorta->setFocus();
        QTest::keyClick(f.edtPorta, tecla);
        EXPECT_TRUE(Mensagens().empty());
        EXPECT_TRUE(f.cbxAutenticado->hasFocus());
    }
    // From here the user field is open but empty. Tab still goes to the checkbox without a word,
    // while Enter checks the user and lands on it.
    f.cbxAutenticado->click();
    f.edtPorta->setFocus();
    QTest::keyClick(f.edtPorta, Qt::Key_Tab);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(f.cbxAutenticado->hasFocus());
    f.edtPorta->setFocus();
    QTest::keyClick(f.edtPorta, Qt::Key_Return);
    EXPECT_EQ(Mensagens(), Textos{"Usuário não pode ficar em branco. "});
    EXPECT_TRUE(f.edtUsuario->hasFocus());
    mensagens_->Clear();
    QTest::keyClick(f.edtUsuario, Qt::Key_Tab);
    EXPECT_EQ(Mensagens(), Textos{"Usuário não pode ficar em branco. "});
    EXPECT_TRUE(f.edtUsuario->hasFocus());
}

// A static rule, tried without a form. An empty address passes here, because a blank field is for
// the callers to reject, as the settings check does with its own message.
TEST_F(EnviarEmailTest, RegraDoEnderecoDeEmail) {
    const struct {
        const char* email;
        bool valido;
    } casos[] = {
        {"", true},
        {"fulano@exemplo.com.br", true},
        {"Fulano.Silva@Exemplo.COM.br", true},
        {"fulano@.exemplo.com", false},
        {"fulano.@exemplo.com", false},
        {"fulano@comercio.com.br", false},
        {"fulano-@exemplo.com", false},
        {"fulano@-exemplo.com", false},
        {"fulano@exemplo..com", false},
        {".fulano@exemplo.com", false},
        {"_fulano@exemplo.com", false},
        {"-fulano@exemplo.com", false},
        {"ful@no@exemplo.com", false},
        {"fulano@exemplo.com.", false},
        {"@exemplo.com", false},
        {"fulano@", false},
        {"fulano", false},
        {"fulano@exemplo", false},
        {"ful ano@exemplo.com", true},
        {"fulano@exemplo.com;beltrano@exemplo.com", false},
        {"fulanoção@exemplo.com", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TfEnviarEmailNFCe::FValidaEmail(c.email), c.valido) << c.email;
}

// The SMTP road: the account and message reach the transport; the session is closed after.
TEST_F(EnviarEmailTest, EnvioSMTPEntregaContaEMensagem) {
    EnvioGravado envio;
    // The form gets a bare pointer to the transport, so envio is declared first and is destroyed
    // after the form.
    TfEnviarEmailNFCe f(nullptr, &envio);
    Preenche(f);
    PreencheMensagem(f);
    f.chkCriptoSSL->setChecked(true);
    EXPECT_EQ(f.EnviarEmail(true), 1);
    EXPECT_EQ(envio.passos, (Textos{"Conecta", "Envia", "Desconecta"}));
    EXPECT_EQ(envio.conta.Servidor, "smtp.exemplo.com.br");
    // The port field's text "587" arrives as a number; text that is no whole number raises
    // EConvertError, as "25.5" does in the next test.
    EXPECT_EQ(envio.conta.Porta, 587);
    EXPECT_TRUE(envio.conta.Autenticado);
    EXPECT_EQ(envio.conta.Usuario, "loja@exemplo.com.br");
    EXPECT_EQ(envio.conta.Senha, "segredo");
    EXPECT_TRUE(envio.conta.SSL);
    EXPECT_EQ(envio.conta.TempoLimiteMs, 60000);
    EXPECT_EQ(envio.mensagem.NomeRemetente, "Loja Centro");
    EXPECT_EQ(envio.mensagem.Remetente, "loja@exemplo.com.br");
    EXPECT_EQ(envio.mensagem.Para, "cliente@exemplo.com.br");
    EXPECT_EQ(envio.mensagem.Assunto, "Teste");
    // The editor separates lines with a bare line feed; the body goes out with CR LF.
    EXPECT_EQ(envio.mensagem.Corpo, "linha 1\r\nlinha 2");
    EXPECT_FALSE(envio.mensagem.Html);
    EXPECT_TRUE(envio.mensagem.Anexos.empty());
    EXPECT_EQ(FromQString(f.lblWait->text()), "E-mail(s) enviado(s) com sucesso!");

    // One attachment by the label, then the list instead of it.
    f.lblAnexo->setText("/tmp/danfe.pdf");
    // This second send has an attachment and an empty editor: it goes out as HTML with a body of
    // two spaces.
    f.mmMensagem->clear();
    EXPECT_EQ(f.EnviarEmail(true), 1);
    EXPECT_TRUE(envio.mensagem.Html);
    EXPECT_EQ(envio.mensagem.Anexos, Textos{"/tmp/danfe.pdf"});
    EXPECT_EQ(envio.mensagem.Corpo, "  ");
    // With the list filled, the label's danfe.pdf is left out, and the blanks around the paths are
    // trimmed.
    f.Anexos = {" /tmp/a.xml ", "/tmp/b.pdf"};
    EXPECT_EQ(f.EnviarEmail(true), 1);
    EXPECT_EQ(envio.mensagem.Anexos, (Textos{"/tmp/a.xml", "/tmp/b.pdf"}));
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(EnviarEmailTest, FalhasDoEnvioSMTP) {
    EnvioGravado envio;
    TfEnviarEmailNFCe f(nullptr, &envio);
    Mostra(f);
    Preenche(f);
    PreencheMensagem(f);
    // Passes the page change checks because the settings are complete; the form must start on this
    // page for the return to the settings to show.
    f.tbsMain->setCurrentWidget(f.tsTeste);

    envio.falhaConexao = "Connection refused";
    const std::string conexao =
        "Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:Connection refused";
    try {
        f.EnviarEmail(true);
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), conexao);
    }
    EXPECT_EQ(f.tbsMain->currentWidget(), f.tsConfiguracao);
    EXPECT_FALSE(f.lblWait->isVisible());
    // The same failure with false: the text that was raised now comes in a message box, and 0 is
    // returned.
    EXPECT_EQ(f.EnviarEmail(false), 0);
    EXPECT_EQ(Mensagens(), Textos{conexao});

    mensagens_->Clear();
    envio.falhaConexao.clear();
    envio.falhaEnvio = "550 mailbox unavailable";
    envio.passos.clear();
    EXPECT_EQ(f.EnviarEmail(false), 0);
    // Desconecta comes even though Envia threw, so a refused message does not leave the session
    // open.
    EXPECT_EQ(envio.passos, (Textos{"Conecta", "Envia", "Desconecta"}));
    EXPECT_EQ(Mensagens(), Textos{"Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail de "
                                  "destino.\r\nMotivo:550 mailbox unavailable"});

    // Checks before any connection.
    mensagens_->Clear();
    envio.passos.clear();
    f.edtPara->clear();
    // A blank field is shown and gives 0 even with true; the argument governs failures of the
    // sending, not these checks.
    EXPECT_EQ(f.EnviarEmail(true), 0);
    EXPECT_EQ(Mensagens(), Textos{"E-mail de destino não pode ficar em branco."});
    Escreve(f.edtPara, "cliente@exemplo.com.br");
    f.edtAssunto->clear();
    mensagens_->Clear();
    EXPECT_EQ(f.EnviarEmail(true), 0);
    EXPECT_EQ(Mensagens(), Textos{"Assunto não pode ficar em branco."});
    Escreve(f.edtPorta, "25.5");
    // The port is converted before Conecta, so passos stays empty.
    EXPECT_THROW(f.EnviarEmail(true), plat::EConvertError);
    EXPECT_TRUE(envio.passos.empty());
}

// The test button on the sending page, through the mail program: not sent is not success.
TEST_F(EnviarEmailTest, ProgramaDeEmailEBotaoDeTeste) {
    EnvioGravado envio;
    TfEnviarEmailNFCe f(nullptr, &envio);
    Mostra(f);
    Preenche(f);
    PreencheMensagem(f);
    f.SetOpcaoEnvio(1);
    f.lblAnexo->setText("/tmp/nota.xml");
    EXPECT_EQ(f.EnviarEmail(true), 1);
    EXPECT_EQ(envio.passos, Textos{"Programa"});
    // The file named by the label ends up in the form's own list as well as in the message.
    EXPECT_EQ(f.Anexos, Textos{"/tmp/nota.xml"});
    EXPECT_EQ(envio.mensagem.Anexos, Textos{"/tmp/nota.xml"});

    envio.programaEnvia = false;
    // Not sent gives 0 without a box, or an exception with true; the click must keep silent too,
    // hence no message after all three.
    EXPECT_EQ(f.EnviarEmail(false), 0);
    EXPECT_THROW(f.EnviarEmail(true), plat::Exception);
    f.tbsMain->setCurrentWidget(f.tsTeste);
    QTest::mouseClick(f.btEnviar, Qt::LeftButton);
    EXPECT_TRUE(Mensagens().empty());

    // SMTP through the button: a failure is shown, never raised out of the click.
    f.SetOpcaoEnvio(0);
    envio.falhaConexao = "timeout";
    QTest::mouseClick(f.btEnviar, Qt::LeftButton);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0].rfind("Não foi possível conectar ao servidor de e-mail.", 0), 0u);
}

// Without a transport installed, the form says so as the cause instead of pretending to send.
TEST_F(EnviarEmailTest, SemMeioDeEnvioInstalado) {
    // No transport is passed to the constructor, so the form has to fall back on an installed one,
    // and there is none.
    TfEnviarEmailNFCe f;
    Preenche(f);
    PreencheMensagem(f);
    EXPECT_EQ(f.EnviarEmail(false), 0);
    EXPECT_EQ(Mensagens(), Textos{"Não foi possível conectar ao servidor de e-mail.\rReveja suas "
                                  "configurações.\r\nMotivo:Nenhum meio de envio de e-mail instalado."});
}

// Enter on a focused push button presses it, though Enter moves from field to field here; a held
// Enter's repeats press nothing more (one "saved" message, not two).
TEST_F(EnviarEmailTest, EnterNoBotaoFocadoPressionaUmaVez) {
    struct Caso {
        const char* botao;
        Textos mensagens;
        bool fecha;
    };
    const Caso casos[] = {
        {"btOk", {"Configurações salvas com sucesso."}, false},
        {"btCancelar", {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        // The recorder belongs to the fixture and outlives each form, so the first case's message
        // has to go.
        mensagens_->shown.clear();
        TfEnviarEmailNFCe f;
        Mostra(f);
        Preenche(f);
        auto* botao = f.findChild<QPushButton*>(c.botao);
        ASSERT_NE(botao, nullptr);
        mvtest::EnterSeguradoNoBotao(botao);
        EXPECT_EQ(Mensagens(), c.mensagens);
        EXPECT_EQ(f.isVisible(), !c.fecha);
        if (!c.fecha) {
            EXPECT_EQ(Le("Servidor_smtp"), "smtp.exemplo.com.br");
        }
    }
}
