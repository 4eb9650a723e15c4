/*
 * Drives the release dialog through its password page and its manager page with simulated clicks
 * and keys. The fixture installs the global settings and a user lookup; a test then builds the
 * dialog, shows it, types, and reads the outcome from the dialog result, the recorded messages and
 * the TRegistroLiberacao passed in. The application object has to exist before the first widget,
 * and the settings and lookup before the dialog uses them. The last two tests turn to control
 * geometry and to keyboard focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "pos-model/codigos.h"
#include "pos-model/consultas.h"
#include "pos-model/paramsecf.h"
#include "pos-dialogs/formmessage.h"
#include "pos-dialogs/senhalib.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-model/pastaexe.h"
#include "support/geometria.h"

namespace {

// Built on the first call and shared by later ones, since Qt allows one application object per
// process and widgets need it first.
QApplication& App() {
    // Screens are tested without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
    // rather than locals.
    static int argc = 1;
    static char nome[] = "pos_model_ui_test";
    static char* argv[] = {nome, nullptr};
    // Kept to the end of the process: destroying it after QTest's own devices crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The data module's user lookup, counting the users it hands out and the ones freed.
int vivos = 0;
// Destruction through a TUsuario pointer still lowers the count, because the base destructor is
// virtual.
class UsuarioContado : public TUsuario {
public:
    UsuarioContado() { ++vivos; }
    ~UsuarioContado() override { --vivos; }
};
class DmUsuarios : public TDmPdvFisc {
public:
    // An unknown login gives null and records no message here, which is why the NINGUEM case
    // expects an empty message list.
    std::unique_ptr<TUsuario> BuscaUsuario(const std::string& usuario) override {
        if (usuario != "GERENTE") return nullptr;
        auto u = std::make_unique<UsuarioContado>();
        u->Usuario = usuario;
        // Stored in the three-digit code. The count of 11 exceeds the five characters, so padding
        // blanks are encoded too, yet the dialog must still accept plain "s3nha".
        u->Senha = CodificaTresDigitos("s3nha", 11);
        u->Gerente = true;
        // The limit that the discount cases are measured against: 10 is released, 12 is refused.
        u->PercDescMax = 10;
        return u;
    }
};

class SenhaLib : public ::testing::Test {
protected:
    // The settings are installed before ParamsEcf() is dereferenced on the next line.
    void SetUp() override {
        App();
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        ParamsEcf()->SenhaLibECF = "LIBERA";
        DefineDmPdvFisc(std::make_unique<DmUsuarios>());
    }
    // Both objects are process-wide, so they are removed to keep one test's users and settings out
    // of the next.
    void TearDown() override {
        DefineDmPdvFisc(nullptr);
        DefineParamsEcf(nullptr);
    }
    // Events are processed so that the show and activation take effect before a test reads focus
    // or visibility.
    void Mostra(TFSenhaLib& f) {
        f.show();
        f.activateWindow();
        QApplication::processEvents();
    }
    // Clears first, so text left from an earlier attempt or the initial filler does not mix with
    // the new text.
    void Digita(QLineEdit* e, const char* texto) {
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // Constructed before SetUp runs, so the settings created there already see this folder.
    PastaExe pasta_;
    plat::ScopedRecordingMessages mensagens_;
};

} // namespace

TEST_F(SenhaLib, SenhaDeLiberacaoEmMinusculas) {
    TRegistroLiberacao lib;
    TFSenhaLib f(&lib);
    Mostra(f);
    // The box opens holding filler text, not blank.
    EXPECT_EQ(plat::qt::FromQString(f.EdtSenha->text()), TFSenhaLib::Preenchimento);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf16(u"Liberação"));  // a UTF-16 literal: the text the user sees
    EXPECT_EQ(f.BtSenhaAlcada->text(), QString::fromUtf16(u"&Senha Alçada"));
    EXPECT_EQ(f.lblUsuAlcada->text(), QString::fromUtf16(u"Usuário:"));
    Digita(f.EdtSenha, "errada");
    QTest::mouseClick(f.btOkReceber, Qt::LeftButton);
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].text, "Senha Incorreta!");
    EXPECT_TRUE(f.isVisible());
    Digita(f.EdtSenha, "libera");
    // The field itself raises the letters to upper case, so "libera" matches the configured
    // "LIBERA".
    EXPECT_EQ(f.EdtSenha->text(), "LIBERA");
    QTest::mouseClick(f.btOkReceber, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(lib.TipoLiberacao, "Senha Liberacao");
}

TEST_F(SenhaLib, GerenteDentroEForaDoLimite) {
    // The message has three states: null means released, empty means refused without a recorded
    // message, and other text means refused with exactly that message.
    struct Caso {
        double pedido;
        const char* usuario;
        const char* senha;
        const char* mensagem;  // nullptr: released
    } casos[] = {
        {12, "GERENTE", "s3nha", "O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!"},
        {0, "GERENTE", "s3nha", nullptr},
        {10, "GERENTE", "s3nha", nullptr},
        {5, "GERENTE", "outra", "Senha inválida!"},
        {5, "", "s3nha", "Informe o usuário!"},
        {5, "NINGUEM", "s3nha", ""},  // the data module reports the unknown login itself
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        // The recorder belongs to the fixture and outlives a pass of the loop; without clearing
        // it, the size check of 1 would count earlier cases.
        mensagens_->shown.clear();
        TRegistroLiberacao lib;
        TFSenhaLib f(&lib, c.pedido);
        Mostra(f);
        QTest::mouseClick(f.BtSenhaAlcada, Qt::LeftButton);
        EXPECT_TRUE(f.tcAlcada->isVisible());
        Digita(f.EdtUsuAlcada, c.usuario);
        Digita(f.EdtSenhaAlcada, c.senha);
        QTest::mouseClick(f.btOkAlcada, Qt::LeftButton);
        // The null test must come first, because the other branch dereferences the pointer.
        if (!c.mensagem) {
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(lib.TipoLiberacao, "Senha Alcada");
            EXPECT_EQ(lib.Usuario, "GERENTE");
            EXPECT_EQ(lib.UsuarioLiberacao, "GERENTE");
        } else {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(lib.TipoLiberacao, "");
            if (*c.mensagem) {
                ASSERT_EQ(mensagens_->shown.size(), 1u);
                EXPECT_EQ(mensagens_->shown[0].text, c.mensagem);
            } else {
                EXPECT_TRUE(mensagens_->shown.empty());
            }
        }
        // The dialog is still in scope here, so the user from the lookup must already have been
        // freed, not merely be waiting for the dialog's destructor.
        EXPECT_EQ(vivos, 0);
    }
}

// Escape works in two steps: on the manager page it returns to the password page, and there it
// rejects the dialog. The dialog is built without a release record, which it must tolerate.
TEST_F(SenhaLib, EscapeNaPaginaDoGerenteVolta) {
    TFSenhaLib f;
    Mostra(f);
    QTest::mouseClick(f.BtSenhaAlcada, Qt::LeftButton);
    QTest::keyClick(f.EdtUsuAlcada, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.tcSenha->isVisible());
    EXPECT_FALSE(f.tcAlcada->isVisible());
    QTest::keyClick(f.EdtSenha, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
}

// Both pages of the release dialog and the till's message form with a long text, as a clerk sees
// them on a 1366 x 768 display: every control whole, none over another, every button with its text.
TEST_F(SenhaLib, BothPagesShowTheirControlsWhole) {
    TFSenhaLib f;
    Mostra(f);
    // Each reported problem becomes its own non-fatal failure, so one run lists them together.
    for (const auto& falha : mvtest::VerificaGeometria::Falhas(f, "SenhaLib")) ADD_FAILURE() << falha;
    QTest::mouseClick(f.BtSenhaAlcada, Qt::LeftButton);
    // Lets the page switch and its layout settle before the controls are measured.
    QApplication::processEvents();
    ASSERT_TRUE(f.tcAlcada->isVisible());
    for (const auto& falha : mvtest::VerificaGeometria::Falhas(f, "SenhaLib/Alcada")) ADD_FAILURE() << falha;
    f.hide();
    // Covers a one-button alert and a yes/no confirmation, since the button row differs between
    // them.
    for (const auto& [tipo, botoes] : {std::pair{tmAlerta, btOk}, std::pair{tmConfirmacao, btSimNao}}) {
        TFFormMessage m;
        m.Prepara("Não foi possível comunicar com a impressora fiscal. Verifique o cabo e tente novamente.", tipo,
                  botoes);
        m.show();
        QApplication::processEvents();
        for (const auto& falha : mvtest::VerificaGeometria::Falhas(m, "FormMessage")) ADD_FAILURE() << falha;
        m.hide();
    }
}

// A supervisor by the keyboard alone: the text, Enter to "&Ok", Enter to press it. A refused text
// is replaced by the next one typed (not appended to), on both pages.
TEST_F(SenhaLib, ASupervisorRetriesAndConfirmsByKeys) {
    // Keys go to whichever widget has focus at that moment, so a wrong focus move breaks the
    // sequence just as it would for a person.
    auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    auto digita = [](const char* t) { QTest::keyClicks(QApplication::focusWidget(), t); };
    {
        TRegistroLiberacao lib;
        TFSenhaLib f(&lib);
        Mostra(f);
        ASSERT_EQ(QApplication::focusWidget(), f.EdtSenha);
        digita("errada");
        tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.btOkReceber);
        tecla(Qt::Key_Return);
        ASSERT_EQ(mensagens_->shown.size(), 1u);
        EXPECT_EQ(mensagens_->shown[0].text, "Senha Incorreta!");
        ASSERT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.EdtSenha);
        // The refused text is fully selected, so the next key replaces it; digita does not clear
        // the field as Digita does.
        EXPECT_EQ(f.EdtSenha->selectedText(), f.EdtSenha->text());
        // Saves a picture of the refused state only when the variable names a folder; ordinary
        // runs skip it.
        if (const QByteArray pasta = qgetenv("MV_TELAS_PNG"); !pasta.isEmpty())
            f.grab().save(QString::fromUtf8(pasta) + "/senhalib-recusada.png");
        digita("libera");
        EXPECT_EQ(f.EdtSenha->text(), "LIBERA");
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(lib.TipoLiberacao, "Senha Liberacao");
    }
    // The second half again expects exactly one message.
    mensagens_->shown.clear();
    {
        TRegistroLiberacao lib;
        TFSenhaLib f(&lib);
        Mostra(f);
        QTest::mouseClick(f.BtSenhaAlcada, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), f.EdtUsuAlcada);
        digita("GERENTE");
        // Enter goes from login to password, then to the button, and a third Enter presses it.
        tecla(Qt::Key_Return);
        digita("outra");
        tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.btOkAlcada);
        tecla(Qt::Key_Return);
        ASSERT_EQ(mensagens_->shown.size(), 1u);
        EXPECT_EQ(mensagens_->shown[0].text, "Senha inválida!");
        // Focus returns to the password and not to the login, so the retry types just the
        // password.
        EXPECT_EQ(QApplication::focusWidget(), f.EdtSenhaAlcada);
        digita("s3nha");
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(lib.TipoLiberacao, "Senha Alcada");
    }
}
