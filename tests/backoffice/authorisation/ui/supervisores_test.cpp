/*
 * Drives two password dialogs through their real widgets, by typed keys, a click on Ok or a finger
 * put on an emulated reader, against users written to a test database. Each fixture opens its
 * dialog in Abre and tries a sign-in with Digita; the tests then read the dialog's flags and the
 * messages collected in msgs. The two dialogs differ in what a refused password does:
 * TFSenhaLiberacao closes unreleased, while TFSenhaAlcada stays open for another try. Users,
 * reader and program code are set up before Abre, because opening the dialog can already start a
 * reading.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qttext.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/apoio.h"
#include "backoffice/authorisation/ui/senhaalcada.h"
#include "backoffice/authorisation/ui/senhaliberacao.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

class Liberacao : public mvtest::TelaAutorizacao {
protected:
    std::unique_ptr<TFSenhaLiberacao> dlg;
    // The manager restriction is set before show(), since a reader may release the dialog while it
    // is still opening. Calling this again replaces the previous dialog, so a test can start over
    // with empty edits.
    void Abre(bool somenteGerente) {
        dlg = std::make_unique<TFSenhaLiberacao>();
        dlg->SomenteGerente = somenteGerente;
        dlg->show();
        mvtest::Eventos();
    }
    // The edits are not cleared here: keyClicks adds to whatever they hold, so each attempt needs
    // a freshly opened dialog.
    void Digita(const char* usuario, const char* senha) {
        QTest::keyClicks(dlg->EdUsuario, usuario);
        QTest::keyClicks(dlg->EdSenha, senha);
        dlg->BtOk->click();
    }
};

TEST_F(Liberacao, RefusalsCloseTheDialogUnreleased) {
    // After the password come two flags: "N" in the first makes the user inactive, and "N" in the
    // second makes them no manager. VELHO and CAIXA each fail on just one of them.
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    mvtest::Usuario(*con, "CAIXA", "CX", "S", "N");
    mvtest::Usuario(*con, "VELHO", "AB", "N", "S");
    struct Caso {
        const char *usuario, *senha;
        // Only the CAIXA row asks for a manager. Its password is right, so the manager flag alone
        // can cause that refusal.
        bool gerente;
        const char* texto;
    } casos[] = {
        {"GER", "XX", false, "Senha inválida!"},
        {"CAIXA", "CX", true, "O usuário não é um gerente!"},
        {"VELHO", "AB", false, "Usuário inativo!"},
        {"OUTRO", "AB", false, "Usuário não cadastrado!"},
    };
    for (const auto& c : casos) {
        // Emptied for each row, so that the count of one below covers this row's message alone.
        msgs->Clear();
        Abre(c.gerente);
        Digita(c.usuario, c.senha);
        EXPECT_FALSE(dlg->isVisible()) << c.texto;
        EXPECT_FALSE(dlg->Liberado);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, c.texto);
        EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Information);
    }
}

TEST_F(Liberacao, APasswordTypedInLowerCaseMatchesOneStoredInCapitals) {
    mvtest::Usuario(*con, "CAIXA", "AB", "S", "N");
    // Typed text counts as capitals, so "ab" meets the stored "AB" but can never meet a password
    // stored as "ab".
    mvtest::Usuario(*con, "MINUSC", "ab", "S", "S");
    Abre(false);
    Digita("caixa", "ab");
    EXPECT_TRUE(dlg->Liberado);
    EXPECT_EQ(dlg->UsuarioLiberacao, "CAIXA");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    Abre(false);
    Digita("minusc", "ab");
    EXPECT_FALSE(dlg->Liberado);
    EXPECT_EQ(msgs->shown.back().text, "Senha inválida!");
}

TEST_F(Liberacao, EscClearsTheEditsFirstAndClosesOnTheSecondPress) {
    Abre(false);
    QTest::keyClicks(dlg->EdUsuario, "abc");
    QTest::keyClick(dlg->EdUsuario, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->EdUsuario->text().isEmpty());
    // The edits are empty by now, so the same key closes the dialog, and without a release.
    QTest::keyClick(dlg->EdUsuario, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->Liberado);
}

TEST_F(Liberacao, WithoutAReaderThePanelNeverShowsAndF2DoesNothing) {
    mvtest::ModeloLeitor(*con, "0");  // configured, but nobody created the reader
    Abre(false);
    EXPECT_FALSE(dlg->PanelBiometria->isVisible());
    // Showing the biometric panel would alter the height, so an unchanged height proves that F2
    // opened nothing.
    const int altura = dlg->height();
    QTest::keyClick(dlg->EdUsuario, Qt::Key_F2);
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(dlg->height(), altura);
}

TEST_F(Liberacao, AFingerprintReleasesWithoutTheDecodedPasswordInTheEdit) {
    // The trailing "D" values are what Dedo("D") is matched against; CAIXA gets "C" in the same
    // way.
    mvtest::Usuario(*con, "GER", "AB", "S", "S", "D", "D", "D");
    mvtest::Usuario(*con, "CAIXA", "CX", "S", "N", "C", "C", "C");
    LeitorZK();
    Abre(true);
    ASSERT_TRUE(dlg->PanelBiometria->isVisible());
    EXPECT_EQ(FromQString(dlg->lbMensagemSenhaBiometrica->text()), "Leitor biométrico ativado.");
    Dedo("C");  // not a manager: not even in the list
    // An unknown finger leaves the dialog open, whereas a wrong typed password closes it.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(msgs->shown.back().text, "Permissão não concedida.");
    Dedo("D");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->Liberado);
    EXPECT_EQ(dlg->UsuarioLiberacao, "GER");
    EXPECT_TRUE(dlg->EdSenha->text().isEmpty());
    // Closed: the next finger reaches nobody.
    EXPECT_FALSE(LeitorBiometrico->OnResultado);
    // No check follows: the report has no handler left and must simply pass without a crash.
    Dedo("D");
}

TEST_F(Liberacao, ANitgenReaderReadsWhileTheDialogOpensAndReleasesAtOnce) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S", "D", "D", "D");
    plat::VendorLibrary::RegisterName(kNomeNBioBSP, kArquivoNBioBSP);
    mvtest::EmuladorFiscal nbio(kNomeNBioBSP);
    ::setenv("MV_VENDOR_LIB_DIR", mvtest::EmuladorFiscal::Pasta().c_str(), 1);
    mvtest::ModeloLeitor(*con, "1");
    // release() gives the raw pointer to the global, so the unique_ptr no longer frees the reader.
    LeitorBiometrico = CriaLeitorBiometrico("1").release();
    // The capture is queued before Abre because the reading takes place during the opening; queued
    // later, it would find no reading to serve.
    nbio.Control({{"captures", {"D"}}});
    Abre(true);  // the users are loaded before the reading, which happens inside SetModo
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->Liberado);
    EXPECT_EQ(dlg->UsuarioLiberacao, "GER");
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
}

TEST_F(Liberacao, AReaderThatDoesNotStartAsksForF2ButShowsNoPanel) {
    LeitorZK();
    // A non-zero start result makes the reader fail to start. It has to be in place before Abre,
    // which is when the dialog tries.
    zk->Reset({{"start_result", 1}});
    Abre(false);
    EXPECT_EQ(FromQString(dlg->lbMensagemSenhaBiometrica->text()),
              "Não foi possível ativar o leitor(Tecle F2 para tentar novamente.)");
    EXPECT_FALSE(dlg->PanelBiometria->isVisible());
}

TEST_F(Liberacao, TheCallingProtocolFreesTheDialog) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    // Arranged before Executa, which returns only once the dialog has been answered. The first
    // function finds the open dialog through its global pointer, the second fills it in and
    // presses Ok.
    mvtest::QuandoAberto<TFSenhaLiberacao>([] { return FSenhaLiberacao; }, [](TFSenhaLiberacao* d) {
        d->EdUsuario->setText("GER");
        d->EdSenha->setText("AB");
        d->BtOk->click();
    });
    std::string quem;
    EXPECT_TRUE(TFSenhaLiberacao::Executa(true, &quem));
    EXPECT_EQ(quem, "GER");
    // The global must be null again, or a later lookup would reach a freed dialog.
    EXPECT_EQ(FSenhaLiberacao, nullptr);
}

class Alcada : public mvtest::TelaAutorizacao {
protected:
    std::unique_ptr<TFSenhaAlcada> dlg;
    void Abre() {
        dlg = std::make_unique<TFSenhaAlcada>();
        dlg->show();
        mvtest::Eventos();
    }
    // This dialog survives a refusal, so both edits are cleared first; otherwise a new attempt
    // would be added to the text of the last one.
    void Digita(const char* usuario, const char* senha) {
        dlg->EdUsuario->clear();
        dlg->EdSenha->clear();
        QTest::keyClicks(dlg->EdUsuario, usuario);
        QTest::keyClicks(dlg->EdSenha, senha);
        dlg->BtOk->click();
    }
};

TEST_F(Alcada, RefusalsKeepTheDialogOpen) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    mvtest::Usuario(*con, "VELHO", "AB", "N", "S");
    mvtest::Usuario(*con, "CAIXA", "CX", "S", "N");
    Abre();
    Digita("VELHO", "AB");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(msgs->shown.back().text, "Usuário informado não está ativo.");
    EXPECT_EQ(msgs->shown.back().kind, plat::MsgKind::Warning);
    EXPECT_TRUE(dlg->EdUsuario->text().isEmpty());
    // Three wrong passwords in a row do not close the dialog: the tries are not limited to three.
    for (int i = 0; i < 3; ++i) Digita("GER", "ZZ");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(msgs->shown.back().text, "Senha inválida!");
    Digita("CAIXA", "CX");
    EXPECT_EQ(msgs->shown.back().text, "O usuário não é um gerente!");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Autorizado);
    // The same dialog still authorises after five refusals.
    Digita("GER", "AB");
    EXPECT_TRUE(dlg->Autorizado);
    EXPECT_FALSE(dlg->isVisible());
}

// By the keyboard alone: Enter moves from the fields to "&Ok" and presses it there; a refusal
// leaves the password empty for the next try.
TEST_F(Alcada, AManagerAuthorisesByKeys) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    Abre();
    // Without an active window focusWidget() may be null, and the key helpers below send their
    // keys to that widget.
    QApplication::setActiveWindow(dlg.get());
    auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    auto digita = [](const char* t) { QTest::keyClicks(QApplication::focusWidget(), t); };
    dlg->EdUsuario->setFocus();
    digita("GER");
    tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dlg->EdSenha);
    digita("ZZ");
    tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dlg->BtOk);
    tecla(Qt::Key_Return);
    EXPECT_EQ(msgs->shown.back().text, "Senha inválida!");
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg->EdSenha);
    digita("AB");
    // The first Enter moves from the password to Ok, the second presses it.
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    EXPECT_TRUE(dlg->Autorizado);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(Alcada, UnderTheSalesProgramsCodeANonManagerAuthorises) {
    mvtest::Usuario(*con, "CAIXA", "CX", "S", "N");
    // Set before the dialog opens. Under this code the same CAIXA user that
    // RefusalsKeepTheDialogOpen sees refused is accepted.
    SistemaAtual = "DAV";
    Abre();
    Digita("CAIXA", "CX");
    EXPECT_TRUE(dlg->Autorizado);
}

TEST_F(Alcada, AFingerprintThatPassesClosesItWithoutOk) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S", "D", "D", "D");
    mvtest::Usuario(*con, "CAIXA", "CX", "S", "N", "C", "C", "C");
    LeitorZK();
    Abre();
    ASSERT_TRUE(dlg->PanelBiometria->isVisible());
    EXPECT_EQ(dlg->height(), 165);
    Dedo("C");  // listed, but not a manager: refused, still open
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(msgs->shown.back().text, "O usuário não é um gerente!");
    EXPECT_EQ(FromQString(dlg->lbMensagemSenhaBiometrica->text()), "Não foi possível validar usuário.");
    Dedo("D");
    EXPECT_TRUE(dlg->Autorizado);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->EdSenha->text().isEmpty());
    // Closing leaves the reader idle and unhooked.
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
    EXPECT_FALSE(LeitorBiometrico->OnResultado);
}

TEST_F(Alcada, TheDialogGoneAReportReachesNobody) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S", "D", "D", "D");
    LeitorZK();
    Abre();
    zk->Control({{"captures", {"D"}}, {"place", 1}});  // reported, not yet processed
    // Destroyed before the events run, so the pending report is delivered when its receiver no
    // longer exists. The other way round, the dialog would handle it.
    dlg.reset();
    mvtest::Eventos();
    EXPECT_TRUE(msgs->shown.empty());
}

} // namespace
