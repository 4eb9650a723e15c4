/*
 * Runs the customer identification and the enrolment dialogs against emulated reader libraries.
 * Dedo places a finger on the ZK emulator, and the outcome shows in labels, recorded messages and
 * the globals LeitorBiometrico and CodClienteBiometria. A modal dialog blocks its caller, so the
 * steps for it are queued beforehand and run inside its event loop. The identification creates its
 * reader from the stored model, while the enrolment works with a reader the test has created,
 * which on the ZK side must also be activated first.
 */
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "devices/fingerprint/entrega.h"
#include "platform/qt/qttext.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/apoio.h"
#include "backoffice/authorisation/ui/caddigital.h"
#include "backoffice/authorisation/ui/senhabiometrica.h"
#include "backoffice/authorisation/ui/senhaliberacao.h"
#include "support/enterpreso.h"

namespace {

using plat::qt::FromQString;

class Consulta : public mvtest::TelaAutorizacao {
protected:
    std::unique_ptr<TFSenhaBiometrica> dlg;
    // Shows the dialog without blocking, so a test can place fingers line by line. The model has
    // to be stored first, because the reader is created from it while the dialog opens.
    void Abre() {
        mvtest::ModeloLeitor(*con, "0");
        CodClienteBiometria.clear();
        dlg = std::make_unique<TFSenhaBiometrica>();
        dlg->show();
        mvtest::Eventos();
    }
};

TEST_F(Consulta, ItCreatesTheProcesssReaderAndIdentifiesACustomer) {
    mvtest::Cliente(*con, "00000007", "MARIA APARECIDA DOS SANTOS", "M");
    mvtest::Cliente(*con, "00000008", "JOSE", "J");
    QImage foto(4, 4, QImage::Format_RGB32);
    foto.fill(Qt::red);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    foto.save(&b, "JPG");
    plat::db::Query q(*con);
    q.SetSQL("INSERT INTO FOTOCLIENTE (CODCLIENTE, SEQUENCIA, FOTO) VALUES ('00000007', 1, :F)");
    // The size is passed along because JPEG data contains zero bytes, at which a plain C string
    // would end.
    q.ParamByName("F").AsBlob(std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size())));
    q.ExecSQL();

    Abre();
    ASSERT_NE(LeitorBiometrico, nullptr);
    EXPECT_EQ(msgs->shown.front().text, "Coloque o dedo sobre o leitor, clique em \"OK\" e aguarde a identificação.");
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
    Dedo("M");
    EXPECT_EQ(CodClienteBiometria, "00000007");
    // The 20 characters end with the blank after "DOS", hence the space before the closing quote.
    EXPECT_EQ(FromQString(dlg->lblNomeCliente->text()), " - MARIA APARECIDA DOS ");  // 20 characters
    EXPECT_EQ(FromQString(dlg->lblCodigoCliente->text()), "00000007");
    EXPECT_FALSE(dlg->ImgFotoCliente->pixmap().isNull());
    // A match does not close the dialog; it waits for Ok, which leaves room for another finger.
    EXPECT_TRUE(dlg->isVisible());
    Dedo("J");  // another finger replaces the customer; no photo: the placeholder
    EXPECT_EQ(CodClienteBiometria, "00000008");
    EXPECT_FALSE(dlg->ImgAux->isHidden());
    dlg->btnBtOk->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(SenhaBiometricaCancelada);
}

TEST_F(Consulta, ThreeUnknownFingersAskForTheReleaseWhichEndsItWithoutACustomer) {
    mvtest::Cliente(*con, "00000007", "MARIA", "M");
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    Abre();
    Dedo("X");
    EXPECT_EQ(msgs->shown.back().text,
              "Não há nenhum cliente que tenha essa digital cadastrada. Tentativas restantes: 2.");
    Dedo("M");  // a known one resets the count
    EXPECT_EQ(dlg->Tentativas(), 0);
    Dedo("X");
    // Second miss since the reset: had the first "X" still counted, this would already be the
    // third and would ask for the release.
    Dedo("X");
    EXPECT_EQ(msgs->shown.back().text,
              "Não há nenhum cliente que tenha essa digital cadastrada. Tentativas restantes: 1.");
    // Armed before the last finger, because that Dedo does not return until the release dialog has
    // closed.
    mvtest::QuandoAberto<TFSenhaLiberacao>([] { return FSenhaLiberacao; }, [](TFSenhaLiberacao* d) {
        EXPECT_TRUE(d->SomenteGerente);
        d->EdUsuario->setText("GER");
        d->EdSenha->setText("AB");
        d->BtOk->click();
    });
    Dedo("X");
    EXPECT_TRUE(Mostrou("Limite de tentativas expirado, informe a senha de alçada."));
    EXPECT_FALSE(dlg->isVisible());
    // The manager's password ends the check but identifies nobody, so the code stays empty.
    EXPECT_TRUE(CodClienteBiometria.empty());
    EXPECT_EQ(FSenhaLiberacao, nullptr);
    // A finger after the release dialog and the check closed reaches nothing.
    const auto vistas = msgs->shown.size();
    // Dedo also runs the pending events, so a report still connected to the closed dialog would
    // add a message or fill in the code here.
    Dedo("M");
    EXPECT_EQ(msgs->shown.size(), vistas);
    EXPECT_TRUE(CodClienteBiometria.empty());
}

TEST_F(Consulta, WithoutAConfiguredReaderItIdentifiesNobodyAndEscCancels) {
    CodClienteBiometria.clear();
    // Abre is not used because it would store a model. Without one no reader is created, and the
    // dialog still opens.
    dlg = std::make_unique<TFSenhaBiometrica>();
    dlg->show();
    mvtest::Eventos();
    EXPECT_EQ(LeitorBiometrico, nullptr);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    // Esc sets the flag that Ok leaves false, which lets the caller tell a cancelled check from
    // one closed normally.
    EXPECT_TRUE(SenhaBiometricaCancelada);
}

TEST_F(Consulta, TheRegistrysProtocolFreesTheDialog) {
    mvtest::ModeloLeitor(*con, "0");
    mvtest::Cliente(*con, "00000007", "MARIA", "M");
    CodClienteBiometria.clear();
    // Mostra blocks, so the finger and the Ok are arranged before it is called.
    mvtest::QuandoAberto<TFSenhaBiometrica>([] { return FSenhaBiometrica; }, [this](TFSenhaBiometrica* d) {
        Dedo("M");
        d->btnBtOk->click();
    });
    TFSenhaBiometrica::Mostra();
    // The result is read after the dialog has been freed, so it has to live outside of it.
    EXPECT_EQ(TFSenhaBiometrica::CodClienteIdentificado(), "00000007");
    EXPECT_FALSE(TFSenhaBiometrica::Cancelado());
    EXPECT_EQ(FSenhaBiometrica, nullptr);
}

class CadastroBiometria : public mvtest::TelaAutorizacao {
protected:
    TDigitais novas;
    // Runs the enrolment for a customer; `passos` runs while the dialog is up, then it closes.
    void Executa(const TDigitais& atuais, const std::string& codigo, std::function<void(TCadDigitais*)> passos) {
        TCadDigitais dlg;
        dlg.TipoCadastro = 1;
        // Queued before cadastraDigitais, which blocks: the steps run in its event loop, and the
        // references stay valid because the call returns only after the dialog has closed.
        QMetaObject::invokeMethod(&dlg, [&dlg, passos] {
            passos(&dlg);
            // Ends the modal loop; without it cadastraDigitais would not return.
            dlg.BtnOK->click();
        }, Qt::QueuedConnection);
        dlg.cadastraDigitais(atuais, codigo, novas);
    }
};

TEST_F(CadastroBiometria, ThreeEqualFingersEnrolOnTheZKReader) {
    LeitorZK();
    // Without this the dialog finds no device and keeps its enrolment button disabled.
    LeitorBiometrico->ativaLeitor();
    std::vector<std::string> rotulos;
    Executa({}, "00000001", [&](TCadDigitais* d) {
        EXPECT_EQ(FromQString(d->LbMensagem->text()), "Dispositivo pronto.");
        EXPECT_EQ(FromQString(d->BtnCadastrar->text()), "&Inclusão");
        d->BtnCadastrar->click();
        // The label is read after each finger, as the next one overwrites it.
        for (int i = 0; i < 3; ++i) {
            Dedo("N");
            rotulos.push_back(FromQString(d->LbMensagem->text()));
        }
    });
    EXPECT_EQ(rotulos, (std::vector<std::string>{"Posicione o dedo mais 2 vezes.", "Posicione o dedo mais 1 vez.",
                                                "Captura realizada com sucesso."}));
    EXPECT_EQ(LeitorBiometrico->Status, 1);
    EXPECT_EQ(novas.Digital1, "N");
    EXPECT_EQ(novas.Digital3, "N");
    EXPECT_FALSE(LeitorBiometrico->OnResultado);  // taken off when it closed
}

TEST_F(CadastroBiometria, ADifferentSecondFingerKeepsTheFirstAndAFailedTestReturnsTheOldTemplates) {
    LeitorZK();
    LeitorBiometrico->ativaLeitor();
    std::string rotulo;
    Executa({"V", "V", "V"}, "00000001", [&](TCadDigitais* d) {
        d->BtnCadastrar->click();
        Dedo("N");
        Dedo("O");
        rotulo = FromQString(d->LbMensagem->text());
        // The reader still holds the first finger in its third slot, although the enrolment is
        // incomplete. What reaches the caller is "V", the old set.
        EXPECT_EQ(LeitorBiometrico->Digitais.Digital3, "N");
        EXPECT_TRUE(d->BtnTestar->isEnabled());
    });
    EXPECT_EQ(rotulo, "Digital não confere com digital anterior.");
    EXPECT_EQ(novas.Digital1, "V");  // the enrolment did not complete

    // The answer for the question that follows the failed trial: "Z" does not match the new "N",
    // and declining brings back the old templates.
    msgs->script = {plat::MsgButton::No};
    Executa({"V", "V", "V"}, "00000001", [&](TCadDigitais* d) {
        d->BtnCadastrar->click();
        Dedo("N");
        Dedo("N");
        Dedo("N");
        d->BtnTestar->click();
        Dedo("Z");
    });
    EXPECT_EQ(novas.Digital1, "V");
}

TEST_F(CadastroBiometria, AFingerStoredForAnotherCustomerIsRefusedAndIgnored) {
    // The finger belongs to 00000009, while the enrolment below is for 00000001.
    mvtest::Cliente(*con, "00000009", "OUTRO", "P");
    LeitorZK();
    LeitorBiometrico->ativaLeitor();
    Executa({}, "00000001", [&](TCadDigitais* d) {
        d->BtnCadastrar->click();
        Dedo("P");
        Dedo("P");  // the check sees the first finger held: somebody else's
        EXPECT_TRUE(Mostrou("Digital já cadastrada na base de dados."));
        EXPECT_EQ(FromQString(d->LbMensagem->text()), "Informe outra digital no leitor biométrico.");
        // The refused finger is dropped from the reader as well, so the next one starts a new set.
        EXPECT_TRUE(LeitorBiometrico->Digitais.Vazias());
    });
    EXPECT_TRUE(novas.Digital1.empty());
}

TEST_F(CadastroBiometria, WithoutAnActiveReaderItOpensWithNoDevice) {
    // The reader is created but not activated, and the dialog treats that as having no device.
    LeitorZK();
    Executa({}, "00000001", [&](TCadDigitais* d) {
        EXPECT_EQ(FromQString(d->LbMensagem->text()), "Nenhum dispositivo Ativado!");
        EXPECT_FALSE(d->BtnCadastrar->isEnabled());
        EXPECT_TRUE(d->LbNumLeitores->text().isEmpty());
    });
}

// Enter on a focused push button presses it, though Enter moves from control to control here; a
// held Enter's repeats press nothing more.
TEST_F(CadastroBiometria, EnterOnAFocusedButtonPressesItOnce) {
    LeitorZK();
    LeitorBiometrico->ativaLeitor();
    auto enter = [](QPushButton* botao) {
        mvtest::EnterSeguradoNoBotao(botao);
    };
    std::vector<std::string> rotulos;
    bool fechou = false;
    Executa({}, "00000001", [&](TCadDigitais* d) {
        // The buttons need an active window to take the focus and the key.
        QApplication::setActiveWindow(d);
        // "Inclusão" starts the enrolment once: three captures complete it.
        enter(d->BtnCadastrar);
        for (int i = 0; i < 3; ++i) {
            Dedo("N");
            rotulos.push_back(FromQString(d->LbMensagem->text()));
        }
        enter(d->BtnOK);
        // Read before Executa presses Ok itself, so it shows that Enter alone closed the dialog.
        fechou = !d->isVisible();
    });
    EXPECT_EQ(rotulos, (std::vector<std::string>{"Posicione o dedo mais 2 vezes.", "Posicione o dedo mais 1 vez.",
                                                "Captura realizada com sucesso."}));
    EXPECT_EQ(novas.Digital1, "N");
    EXPECT_TRUE(fechou);
}

class CadastroNitgen : public mvtest::TelaAutorizacao {};

TEST_F(CadastroNitgen, TheThreeCapturesHappenInsideTheButton) {
    plat::VendorLibrary::RegisterName(kNomeNBioBSP, kArquivoNBioBSP);
    // A second emulator under its own library name, beside the ZK one from the base SetUp.
    mvtest::EmuladorFiscal nbio(kNomeNBioBSP);
    ::setenv("MV_VENDOR_LIB_DIR", mvtest::EmuladorFiscal::Pasta().c_str(), 1);
    LeitorBiometrico = CriaLeitorBiometrico("1").release();
    // The three fingers are supplied in advance, because a single click takes them all and leaves
    // no moment to place one in between.
    nbio.Control({{"captures", {"F", "F", "F"}}});
    TDigitais novas;
    TCadDigitais dlg;
    // Queued as in Executa, since cadastraDigitais blocks here too; no finger is placed between
    // the two clicks.
    QMetaObject::invokeMethod(&dlg, [&dlg] {
        dlg.BtnCadastrar->click();
        dlg.BtnOK->click();
    }, Qt::QueuedConnection);
    dlg.cadastraDigitais({}, "00000001", novas);
    EXPECT_EQ(novas.Digital1, "F");
    EXPECT_EQ(novas.Digital2, "F");
    // Once the dialog has closed, the reader must not be left in an enrolment mode.
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
}

} // namespace
