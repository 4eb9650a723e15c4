/*
 * Drives the settings dialog through its real widgets, offscreen, with simulated clicks and keys,
 * and judges it by the messages recorded, the focus, the dialog result and the INI file left on
 * disk. The fixture points MV_EXE_DIR at a folder of the test's own, so stored settings have to be
 * seeded after SetUp and, as the tests do it, before the dialog is created. Recorded messages pile
 * up within a test, so a later check sees the earlier ones too unless the list is cleared. The
 * address rule is a static function and is tested without a window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "mail/ui/enviaremailnfce.h"
#include "sync/ui/configsinc.h"

namespace {

// The application is created on the first call and shared by the later ones. The platform variable
// has to be set before that, because Qt reads it while constructing QApplication; a value already
// in the environment wins.
QApplication& App() {
    // Screens are tested without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds argc by reference and keeps using argv, so both must live as long as it
    // does; locals on the stack would dangle.
    static int argc = 1;
    static char nome[] = "sync_ui_test";
    static char* argv[] = {nome, nullptr};
    // Kept to the end of the process: destroying it after QTest's own devices crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Gives each test an empty folder in place of the executable's. The process id and the test name
// in the path keep parallel runs apart.
class ConfigSincTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because no widget can be built before the QApplication exists.
        App();
        pasta_ = std::filesystem::temp_directory_path() /
                 ("configsinc_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, so a test that
        // expects no file really starts without one.
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    std::string Arquivo() { return plat::BesideExe("ConfigSinc.Ini"); }
    void Grava(const char* chave, const char* valor) { plat::TIniFile(Arquivo()).WriteString("ALERTA", chave, valor); }
    // Opens the file anew on each call, so it reads what the dialog has just written. The default
    // is a text no test stores: getting "<nada>" back means the key was not written.
    std::string Le(const char* chave) { return plat::TIniFile(Arquivo()).ReadString("ALERTA", chave, "<nada>"); }
    void Mostra(TFConfigSinc& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        // The focus checks hold only in an active window, hence the wait. A failed ASSERT leaves
        // just this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> m;
        for (const auto& r : mensagens_->shown) m.push_back(r.text);
        return m;
    }

    std::filesystem::path pasta_;
    // Keeps the messages in a list with text, kind and buttons, so a click that warns returns to
    // the test, which then inspects them.
    plat::ScopedRecordingMessages mensagens_;
};

using Textos = std::vector<std::string>;

} // namespace

// Looks each control up by object name and compares it with the public member, so name and member
// must mean the same widget.
TEST_F(ConfigSincTest, ControlsCarryTheirNamesAndCaptions) {
    TFConfigSinc d;
    EXPECT_EQ(plat::qt::FromQString(d.windowTitle()), "Configurações");
    EXPECT_EQ(d.findChild<QTabWidget*>("pgcConfig"), d.pgcConfig);
    EXPECT_EQ(d.findChild<QWidget*>("tabEmail"), d.tabEmail);
    EXPECT_EQ(d.findChild<QLineEdit*>("HorasAlertaSinc"), d.HorasAlertaSinc);
    EXPECT_EQ(d.findChild<QLineEdit*>("edtEmail"), d.edtEmail);
    EXPECT_EQ(plat::qt::FromQString(d.pgcConfig->tabText(0)), "Alerta devido a falta de sincronização");
    EXPECT_EQ(plat::qt::FromQString(d.findChild<QPushButton*>("btEnvioEmail")->text()), "&Configurar envio e-mail");
    EXPECT_EQ(plat::qt::FromQString(d.findChild<QPushButton*>("btOk")->text()), "&Salvar");
    EXPECT_EQ(d.size(), QSize(443, 225));  // the designed 217, and room for the e-mail button below its tab
    EXPECT_TRUE(d.HorasAlertaSinc->alignment() & Qt::AlignRight);
}

TEST_F(ConfigSincTest, WithoutTheFileSaveRefusesTheHours) {
    TFConfigSinc d;
    Mostra(d);
    EXPECT_EQ(d.HorasAlertaSinc->Valor(), 0);
    EXPECT_TRUE(d.edtEmail->text().isEmpty());
    QTest::mouseClick(d.btOk, Qt::LeftButton);
    EXPECT_EQ(Mensagens(), Textos{"As horas a serem informadas devem ser maiores que zero!"});
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(mensagens_->shown[0].buttons, std::vector<plat::MsgButton>{plat::MsgButton::OK});
    // A refused save must not even create the file.
    EXPECT_FALSE(plat::FileExists(Arquivo()));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.HorasAlertaSinc->hasFocus());
}

TEST_F(ConfigSincTest, SaveWritesHoursAndTrimmedAddress) {
    // Starts from another number, so reading 12 back proves that the save replaced the stored 6.
    Grava("HORAS", "6");
    TFConfigSinc d;
    Mostra(d);
    d.HorasAlertaSinc->SetValor(12);
    d.edtEmail->setText("  loja@empresa.com.br ");
    QTest::mouseClick(d.btOk, Qt::LeftButton);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(Le("HORAS"), "12");
    EXPECT_EQ(Le("EMAIL"), "loja@empresa.com.br");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

// Text that is no number falls back to 6, whereas a missing file shows 0, as
// WithoutTheFileSaveRefusesTheHours expects.
TEST_F(ConfigSincTest, NonNumericStoredHoursLoadAsSix) {
    Grava("HORAS", "seis");
    Grava("EMAIL", "alerta@loja.net");
    TFConfigSinc d;
    Mostra(d);
    EXPECT_EQ(d.HorasAlertaSinc->Valor(), 6);
    EXPECT_EQ(d.edtEmail->text(), QString("alerta@loja.net"));
}

TEST_F(ConfigSincTest, AddressMessagesOnSave) {
    Grava("HORAS", "3");
    TFConfigSinc d;
    Mostra(d);
    // Blanks alone count as no address, so this gets the "não informado" message and not the one
    // for a malformed address.
    d.edtEmail->setText("   ");
    QTest::mouseClick(d.btOk, Qt::LeftButton);
    d.edtEmail->setText("loja@@empresa.com");
    QTest::mouseClick(d.btOk, Qt::LeftButton);
    EXPECT_EQ(Mensagens(), (Textos{"E-mail não informado!", "E-mail informado não é válido!"}));
    EXPECT_TRUE(d.edtEmail->hasFocus());
    // Neither refused save may have touched the stored address.
    EXPECT_EQ(Le("EMAIL"), "<nada>");
}

TEST_F(ConfigSincTest, EnterAndTabValidateTheEditTheyLeaveUpDoesNot) {
    Grava("HORAS", "0");
    TFConfigSinc d;
    Mostra(d);
    d.HorasAlertaSinc->setFocus();
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Tab);
    EXPECT_EQ(Mensagens(), Textos{"As horas a serem informadas devem ser maiores que zero!"});
    EXPECT_TRUE(d.HorasAlertaSinc->hasFocus());
    mensagens_->Clear();
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Return);
    EXPECT_EQ(Mensagens(), Textos{"As horas a serem informadas devem ser maiores que zero!"});
    EXPECT_TRUE(d.HorasAlertaSinc->hasFocus());

    mensagens_->Clear();
    d.HorasAlertaSinc->SetValor(4);
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Return);  // passes, the focus moves on
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(d.edtEmail->hasFocus());
    d.edtEmail->setText("x@com.br");
    QTest::keyClick(d.edtEmail, Qt::Key_Return);
    EXPECT_EQ(Mensagens(), Textos{"E-mail informado não é válido!"});
    EXPECT_TRUE(d.edtEmail->hasFocus());
    QTest::keyClick(d.edtEmail, Qt::Key_Tab);
    // The list was not cleared since Enter, so the same message stands twice: once for Enter, once
    // for Tab.
    EXPECT_EQ(Mensagens(), (Textos{"E-mail informado não é válido!", "E-mail informado não é válido!"}));
    EXPECT_TRUE(d.edtEmail->hasFocus());
    // The address is still invalid here; the count staying at 2 is what shows that going back does
    // not validate.
    QTest::keyClick(d.edtEmail, Qt::Key_Up);  // back to the hours, no validation
    EXPECT_TRUE(d.HorasAlertaSinc->hasFocus());
    EXPECT_EQ(Mensagens().size(), 2u);
    // The hours are 4 by now, so Tab passes silently and the address gets the focus for the
    // Backtab that follows.
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Tab);
    QTest::keyClick(d.edtEmail, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(d.HorasAlertaSinc->hasFocus());
    EXPECT_EQ(Mensagens().size(), 2u);
}

// Hours typed after a click replace the shown number; a whole-hours field takes no separator.
TEST_F(ConfigSincTest, TypedHoursReplaceTheShownNumber) {
    Grava("HORAS", "0");
    // A valid address, so that only the hours can stop the save.
    Grava("EMAIL", "gerente@loja.com.br");
    TFConfigSinc d;
    Mostra(d);
    auto digita = [&d](const char* texto) {
        // Clicks near the left edge. If the click merely placed the caret, the typed digits would
        // join the stored 0 instead of replacing it.
        QTest::mouseClick(d.HorasAlertaSinc, Qt::LeftButton, {}, QPoint(4, d.HorasAlertaSinc->height() / 2));
        QTest::keyClicks(d.HorasAlertaSinc, texto);
    };
    digita("12");
    EXPECT_EQ(d.HorasAlertaSinc->text(), "12");
    QTest::mouseClick(d.btOk, Qt::LeftButton);
    EXPECT_EQ(Le("HORAS"), "12");
    // A second dialog loads the saved 12. Typing "1.5" must then give 15, which shows both that
    // the 12 was replaced and that the point was dropped.
    TFConfigSinc e;
    Mostra(e);
    QTest::mouseClick(e.HorasAlertaSinc, Qt::LeftButton, {}, QPoint(4, e.HorasAlertaSinc->height() / 2));
    QTest::keyClicks(e.HorasAlertaSinc, "1.5");
    const std::string mostrado = plat::qt::FromQString(e.HorasAlertaSinc->text());
    EXPECT_EQ(mostrado, "15");  // the point is refused, not taken as a thousands separator unseen
    QTest::mouseClick(e.btOk, Qt::LeftButton);
    EXPECT_EQ(Le("HORAS"), mostrado);
}

// Whole hours only: a comma, a point, a sign or a letter is refused with a beep, and no more
// digits are taken than the stored number holds; what is shown is what is stored.
TEST_F(ConfigSincTest, HoursRefuseWithABeepWhatTheyCannotStore) {
    int bipes = 0;
    // The beep is a replaceable callback shared by all edits. The one set here refers to a local
    // counter, so the old one must be put back before the test returns; the checks in between are
    // EXPECTs, which do not leave early.
    const auto antes = TNumeroEdit::Beep();
    TNumeroEdit::Beep() = [&bipes] { ++bipes; };
    // One beep for each refused key: of the twelve digits in the last case nine are kept, so three
    // beep.
    struct Caso {
        const char* digitado;
        const char* gravado;
        int bipes;
    } casos[] = {
        {"1,5", "15", 1},
        {"2.5", "25", 1},
        {"-3", "3", 1},
        {"8h", "8", 1},
        {"123456789012", "123456789", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        bipes = 0;
        Grava("HORAS", "0");
        Grava("EMAIL", "gerente@loja.com.br");
        TFConfigSinc d;
        Mostra(d);
        d.HorasAlertaSinc->setFocus();
        d.HorasAlertaSinc->selectAll();
        QTest::keyClicks(d.HorasAlertaSinc, c.digitado);
        EXPECT_EQ(bipes, c.bipes);
        QTest::mouseClick(d.btOk, Qt::LeftButton);
        EXPECT_EQ(Le("HORAS"), c.gravado);
    }
    // A pasted text is held to the same rule.
    TFConfigSinc d;
    Mostra(d);
    d.HorasAlertaSinc->setFocus();
    d.HorasAlertaSinc->selectAll();
    const QString carregado = d.HorasAlertaSinc->text();
    // Inserted text is taken or refused as a whole: typing "1,5" leaves 15, but inserting it
    // leaves the loaded number untouched, even though it was selected.
    d.HorasAlertaSinc->insert("1,5");
    EXPECT_EQ(d.HorasAlertaSinc->text(), carregado);
    TNumeroEdit::Beep() = antes;
}

// Enter on "&Salvar" presses it: the settings are saved by the keyboard alone.
TEST_F(ConfigSincTest, EnterOnSalvarSaves) {
    Grava("HORAS", "5");
    TFConfigSinc d;
    Mostra(d);
    d.HorasAlertaSinc->setFocus();
    // Nothing is selected by the test itself; the stored 5 must still give way, so that 7 is saved
    // and not 57.
    QTest::keyClicks(d.HorasAlertaSinc, "7");
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Return);
    // An ASSERT, because the address typed next needs this focus.
    ASSERT_TRUE(d.edtEmail->hasFocus());
    QTest::keyClicks(d.edtEmail, "gerente@loja.com.br");
    d.btOk->setFocus();
    QTest::keyClick(d.btOk, Qt::Key_Return);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Le("HORAS"), "7");
    EXPECT_EQ(Le("EMAIL"), "gerente@loja.com.br");
}

TEST_F(ConfigSincTest, EscapeClosesWithoutSaving) {
    Grava("HORAS", "5");
    TFConfigSinc d;
    Mostra(d);
    // The changed 9 must be dropped: the file still says 5 afterwards.
    d.HorasAlertaSinc->SetValor(9);
    QTest::keyClick(d.HorasAlertaSinc, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Le("HORAS"), "5");
}

// An empty address passes this rule; the dialog reports a blank one separately on save, with its
// own message.
TEST(ConfigSincEmail, AddressRule) {
    struct Caso {
        const char* email;
        bool valido;
    };
    const Caso casos[] = {
        {"", true},
        {"loja@empresa.com.br", true},
        {"Loja.Vendas@Empresa.COM.br", true},
        {"loja @empresa.com", true},            // a blank is not refused
        {"comercial@empresa.com", true},
        {"loja@comercial.com", false},          // "com" right after the "@"
        {"com@comercial.com", true},            // the first "com" comes before the "@"
        {"lojaempresa.com", false},
        {"loja@empresacom", false},
        {"@empresa.com", false},
        {"loja@", false},
        {"loja.@empresa.com", false},           // "." right before the "@"
        {"loja@.empresa.com", false},           // "." right after the "@"
        {"loja@empresa..com", false},
        {"loja-@empresa.com", false},
        {"loja@-empresa.com", false},
        {"loja@empresa@x.com", false},
        {".loja@empresa.com", false},
        {"_loja@empresa.com", false},
        {"-loja@empresa.com", false},
        {"loja@empresa.com.", false},
        {"joão@empresa.com", true},
        {"conceição@empresa.com", false},       // ç is refused
        {"loja#1@empresa.com", false},
        {"loja(1)@empresa.com", false},
        {"loja@empresa.com;", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TFConfigSinc::EmailValido(c.email), c.valido) << c.email;
}

// The button opens the e-mail form modally; what it saves lands in "ConfigMail.ini" beside the
// executable, and the form is freed when it closes.
TEST_F(ConfigSincTest, ConfigurarEnvioEmailAbreOFormularioDeEmail) {
    TFConfigSinc d;
    Mostra(d);
    bool viu = false;
    // Queued before the click, because the click does not return while the modal form is open; the
    // timer fires inside the form's own event loop.
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TfEnviarEmailNFCe*>(QApplication::activeModalWidget());
        if (!f) return;
        viu = f == fEnviarEmailNFCe && f->isVisible() && f->isModal();
        f->edtNomeEmpresa->setText("Loja");
        f->edtDe->setText("loja@exemplo.com.br");
        f->edtSMTP->setText("smtp.exemplo.com.br");
        // click() and not setChecked(), since only the former emits clicked, as a user's click
        // would.
        f->cbxAutenticado->click();
        f->edtUsuario->setText("loja");
        f->edtSenha->setText("segredo");
        QTest::mouseClick(f->btOk, Qt::LeftButton);
        // Cancel comes after the save and must not undo it; the values are read from the file
        // further down.
        QTest::mouseClick(f->btCancelar, Qt::LeftButton);
    });
    QTest::mouseClick(d.btEnvioEmail, Qt::LeftButton);
    EXPECT_TRUE(viu);
    // The global pointer must be null again once the form is gone, or later users would reach a
    // freed window.
    EXPECT_EQ(fEnviarEmailNFCe, nullptr);
    EXPECT_EQ(Mensagens(), Textos{"Configurações salvas com sucesso."});
    const plat::TIniFile ini(plat::BesideExe("ConfigMail.ini"));
    EXPECT_EQ(ini.ReadString("Email", "NomeEmpresa", ""), "Loja");
    EXPECT_EQ(ini.ReadString("Email", "Servidor_smtp", ""), "smtp.exemplo.com.br");
    EXPECT_EQ(ini.ReadString("Email", "Criptografia", ""), "S");
    EXPECT_NE(ini.ReadString("Email", "Senha", ""), "segredo");
    EXPECT_TRUE(d.isVisible());
}
