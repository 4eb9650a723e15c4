/*
 * Runs the enrolment dialog around the process-wide LeitorBiometrico, which may be null.
 * cadastraDigitais loads the people to compare with, hooks the dialog to the reader, hands it the
 * current templates and waits in exec(). On a capture the reader's hook runs the duplicate check;
 * its result hook shows the message and turns the buttons back on. The templates being worked on
 * live in the reader's Digitais, shared by enrolment, test and duplicate check, and are copied to
 * the caller only after the dialog closes. The hooks hold `this`, so they must be removed before
 * the dialog goes away.
 */
#include "backoffice/authorisation/ui/caddigital.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/comum.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TCadDigitais::TCadDigitais(QWidget* owner) : QDialog(owner) {
    setObjectName("CadDigitais");
    setWindowTitle(QString::fromUtf8("Cadastro de Digitais"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    setFixedSize(400, 230);

    using namespace autorizacao;
    LbMensagem = Rotulo("LbMensagem", "Nenhum dispositivo Ativado!", this, 10, 10, 380);
    LbMensagem->setAlignment(Qt::AlignCenter);
    Rotulo("lbTituloNumLeitores", "Número de Leitores:", this, 10, 45);
    LbNumLeitores = Rotulo("LbNumLeitores", "", this, 150, 45, 60);
    Rotulo("lbTituloLeitorAtual", "Leitor Atual:", this, 10, 70);
    LbLeitorAtual = Rotulo("LbLeitorAtual", "", this, 150, 70, 60);
    Rotulo("lbTituloNumSerie", "Número de Série:", this, 10, 95);
    MeNumSerie = new QPlainTextEdit(this);
    MeNumSerie->setObjectName("MeNumSerie");
    MeNumSerie->setReadOnly(true);
    MeNumSerie->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeNumSerie->setGeometry(150, 95, 240, 70);
    BtnCadastrar = Botao("BtnCadastrar", "&Inclusão", this, 10, 190);
    BtnCadastrar->setToolTip("F3");
    BtnTestar = Botao("BtnTestar", "&Testar", this, 105, 190);
    BtnTestar->setToolTip("F4");
    BtReativarLeitor = Botao("BtReativarLeitor", "Reativar Leitor", this, 200, 190, 100);
    BtReativarLeitor->setToolTip("F2");
    BtnOK = Botao("BtnOK", "&Sair", this, 305, 190);
    BtnOK->setToolTip("Sair");
    // Both stay off until cadastraDigitais finds an active reader or a reactivation is tried.
    BtnCadastrar->setEnabled(false);
    BtnTestar->setEnabled(false);

    plat::qt::FiltraControlesDaTela(this, this);
    connect(BtnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(BtnCadastrar, &QPushButton::clicked, this, [this] { BtnCadastrarClick(); });
    connect(BtnTestar, &QPushButton::clicked, this, [this] { BtnTestarClick(); });
    connect(BtReativarLeitor, &QPushButton::clicked, this, [this] { PReativaLeitorBiometrico(); });
    autorizacao::InstalaRelatosLeitorQt();
}

TCadDigitais::~TCadDigitais() {
    // Covers a dialog destroyed without passing through done(), whose hooks would otherwise keep a
    // dangling `this`.
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
}

void TCadDigitais::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // are not counted as a new use of the screen.
    if (!e->spontaneous()) RegistraUsoRotina("TCadDigitais", FromQString(windowTitle()));
}

// accept() and reject() both end here, so this one place covers Sair, Esc and the window's close
// button.
void TCadDigitais::done(int r) {
    // Closed: no later capture reaches this dialog.
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
    QDialog::done(r);
}

void TCadDigitais::FRetornaPessoasBiometria() {
    // The leading :: is needed to reach the free function; without it the name would mean this
    // method. TipoCadastro and CodigoPessoa choose the list, so they must be set first. The
    // previous list is freed by the assignment.
    pessoasBiometria_ = ::FRetornaPessoasBiometria(TConexao::get().getConexao(), TipoCadastro, CodigoPessoa);
}

// Registers both hooks with `this` as their owner, the key RetiraHooksDe(this) uses to take them
// out again.
void TCadDigitais::Preparar() {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    leitor->DefineOnCaptura(this, [this](bool) {
        // A finger of somebody else drops the capture: neither the step nor the message runs.
        if (PVerificaDigitalCadastrada()) throw EAbortaCaptura();
    });
    leitor->DefineOnResultado(this, [this](bool r, const std::string& m) { PMostraMensagem(r, m); });
}

void TCadDigitais::cadastraDigitais(const TDigitais& atuais, const std::string& codigo, TDigitais& novas) {
    // Starting from the current templates means the caller loses nothing when there is no reader
    // or no capture succeeds.
    novas = atuais;
    CodigoPessoa = codigo;
    FRetornaPessoasBiometria();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (leitor) {
        Preparar();
        leitor->setDigitais(atuais);
        BtnCadastrar->setText(ToQString(leitor->Digitais.Vazias() ? "&Inclusão" : "&Alteração"));
        // With a reader that is present but inactive, the opening message stays and both buttons
        // remain off.
        if (leitor->GetAtivo()) {
            LbMensagem->setText(ToQString("Dispositivo pronto."));
            BtnCadastrar->setEnabled(true);
            BtnTestar->setEnabled(true);
            LbNumLeitores->setText(ToQString(plat::IntToStr(leitor->GetQtdeLeitores())));
            LbLeitorAtual->setText(ToQString(plat::IntToStr(leitor->GetLeitorAtual())));
            MeNumSerie->appendPlainText(ToQString(leitor->GetNumeroSerie()));
        }
    }
    // The dialog opens even without a working reader, which leaves the user the chance to
    // reactivate it.
    exec();
    // The reader's Status decides, not the way the dialog was closed: exec()'s result is ignored,
    // so Sair and Esc give the caller the same templates.
    if (LeitorBiometrico && LeitorBiometrico->Status == 1) novas = LeitorBiometrico->Digitais;
}

void TCadDigitais::BtnCadastrarClick() {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    // Drops the held templates so that the new enrolment starts from none.
    leitor->limpaDigitais();
    LbMensagem->setText(ToQString("Posicione o dedo 3 vezes."));
    try {
        leitor->SetModo(1);  // a Nitgen reader takes the three fingers here
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    BtnCadastrar->setEnabled(false);
    BtnTestar->setEnabled(false);
    // Reloads the list so that people enrolled since the dialog opened are compared too.
    FRetornaPessoasBiometria();
    // A reader that took its fingers inside SetModo already holds templates at this point, so they
    // are checked at once. A match empties them.
    PVerificaDigitalCadastrada();
    leitor->DefineOnResultado(this, [this](bool r, const std::string& m) { PMostraMensagem(r, m); });
}

void TCadDigitais::BtnTestarClick() {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    // A test needs templates to compare with. Without them only the message changes and the
    // buttons keep their state.
    if (leitor && !leitor->Digitais.Vazias()) {
        LbMensagem->setText(ToQString("Posicione o dedo para testar digitais."));
        try {
            leitor->SetModo(2);
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        BtnCadastrar->setEnabled(false);
        BtnTestar->setEnabled(false);
    } else {
        LbMensagem->setText(ToQString("Não existem digitais cadastradas."));
    }
}

// Shows each message from the reader and uses its exact text to tell whether the operation has
// ended. Other texts, such as progress messages, leave the buttons as they are. The wording must
// stay identical to what the reader sends, or the buttons would not come back on.
void TCadDigitais::PMostraMensagem(bool, const std::string& mensagem) {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    // With all three templates held, another enrolment would replace them, so the button changes
    // from inclusion to alteration.
    if (leitor && leitor->Modo == 1 && leitor->Digitais.Completas()) BtnCadastrar->setText(ToQString("&Alteração"));
    LbMensagem->setText(ToQString(mensagem));
    // Paints the text at once instead of waiting for the event loop.
    LbMensagem->repaint();
    if (mensagem == "Captura realizada com sucesso." || mensagem == "Digitais comparadas com sucesso.") {
        BtnTestar->setEnabled(true);
        BtnCadastrar->setEnabled(true);
        BtnOK->setFocus();
    } else if (mensagem == "Digital não confere com digital anterior." || mensagem == "Digitais não conferem.") {
        BtnTestar->setEnabled(true);
        BtnCadastrar->setEnabled(true);
    }
}

// Looks for the held templates among the loaded people and puts the reader's templates back
// afterwards. If a customer in the list matches, the reader is left with empty templates and the
// result is true, which makes the capture hook drop that capture.
bool TCadDigitais::PVerificaDigitalCadastrada() {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return false;
    // The templates are saved before the search and set again on both exits, so the outcome does
    // not depend on what IdentificaUsuario does to them.
    TDigitais copia = leitor->Digitais;
    // Stands in for the list when none has been loaded, so the search always gets a valid
    // reference.
    static const TColecaoUsuarioBiometrico kNinguem;
    bool achou = false;
    try {
        achou = static_cast<bool>(leitor->IdentificaUsuario(pessoasBiometria_ ? *pessoasBiometria_ : kNinguem));
    } catch (...) {
        leitor->setDigitais(copia);
        throw;
    }
    if (achou) {
        // Emptying the copy makes the setDigitais below clear the reader instead of restoring the
        // refused finger.
        copia = TDigitais{};
        autorizacao::Informa("Digital já cadastrada na base de dados.");
        LbMensagem->setText(ToQString("Informe outra digital no leitor biométrico."));
    }
    leitor->setDigitais(copia);
    return achou;
}

void TCadDigitais::PReativaLeitorBiometrico() {
    LbMensagem->setText(ToQString("Aguarde... reativando."));
    BtReativarLeitor->setEnabled(false);
    // The reactivation runs inside this same call, so without a direct repaint the waiting message
    // would not be seen.
    repaint();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    try {
        if (!leitor) {
            autorizacao::Alerta("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta instalado corretamente "
                                "e reinicie o sistema.");
            LbMensagem->setText(ToQString("Reativação não realizada."));
        } else if (leitor->reativaLeitor()) {
            // Activation follows only a reactivation that reported success; a false result or an
            // exception ends in the failure message.
            leitor->ativaLeitor();
            leitor->DefineOnCaptura(nullptr, nullptr);  // the duplicate check is off from now on
            LbMensagem->setText(ToQString("Reativação feita com sucesso."));
        } else {
            autorizacao::Informa("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
            LbMensagem->setText(ToQString("Reativação não realizada."));
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        LbMensagem->setText(ToQString("Reativação não realizada."));
    }
    // The buttons come back on in every outcome. The click handlers test for a null reader
    // themselves.
    BtReativarLeitor->setEnabled(true);
    BtnCadastrar->setEnabled(true);
    BtnTestar->setEnabled(true);
}

void TCadDigitais::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TCadDigitais::eventFilter(QObject* watched, QEvent* event) {
    // This must come before FormKeyDown, which takes Enter as a move to the next control; a
    // focused button would otherwise never be pressed by it.
    if (event->type() == QEvent::KeyPress && plat::qt::EnterPressionaBotaoDeComando(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up. The function keys are used up even while their button is
// disabled, so they do nothing then.
bool TCadDigitais::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    case Qt::Key_F2:
        if (BtReativarLeitor->isEnabled()) PReativaLeitorBiometrico();
        return true;
    case Qt::Key_F3:
        // A shortcut bypasses the button, so its enabled state is tested here; otherwise F3 could
        // start a second enrolment during a running one.
        if (BtnCadastrar->isEnabled()) BtnCadastrarClick();
        return true;
    case Qt::Key_F4:
        if (BtnTestar->isEnabled()) BtnTestarClick();
        return true;
    case Qt::Key_F5:
        if (BtnOK->isEnabled()) accept();
        return true;
    default: return false;
    }
}
