/*
 * Runs the shared part of an authorisation: builds the window, takes credentials typed or found by
 * fingerprint, and leaves the outcome to the derived dialog. Both roads meet in the virtual
 * FValidaSenha, and only a true result leads to PConfirmaLiberacao. The constructor reads the
 * reader model; once the window is up, FormShow calls AoMostrar and then
 * PVerificaLeitorBiometrico, which hooks the process-wide reader and opens the panel. No reader is
 * created here: without an existing LeitorBiometrico only the typed road remains. The hooks are
 * withdrawn on closing, because the reader outlives the dialog.
 */
#include "backoffice/authorisation/ui/senhagerente.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/teclas.h"
#include "pos-model/codigos.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/comum.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace autorizacao {

namespace {

constexpr int kLargura = 290;

} // namespace

TDialogoSenhaGerente::TDialogoSenhaGerente(QWidget* owner, const char* nomeObjeto, const char* nomeRotina,
                                           const TGeometriaSenha& g)
    : QDialog(owner), nomeRotina_(nomeRotina), geometria_(g) {
    setObjectName(nomeObjeto);
    setWindowTitle(plat::qt::ToQString("Senha Alçada"));
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint;
    if (g.minimizavel) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setFixedSize(kLargura, g.alturaSemPainel);

    lbUsuario = Rotulo("lbUsuario", "Usuário", this, 12, 16);
    EdUsuario = Edicao("EdUsuario", this, 90, 12, 10, false);
    lbSenha = Rotulo("lbSenha", "Senha", this, 12, 46);
    // The limit of 8 is also the one the fingerprint road gives TextoDaEdicao; if only one
    // changed, the two roads could check different passwords for the same user.
    EdSenha = Edicao("EdSenha", this, 90, 42, 8, true);
    BtOk = Botao("BtOk", "&Ok", this, 50, g.yBotoes);
    BtCancelar = Botao("BtCancelar", "&Cancelar", this, 150, g.yBotoes);

    PanelBiometria = new QWidget(this);
    PanelBiometria->setObjectName("PanelBiometria");
    // Placed just below the fixed height of the window, so it has no room until MostraPainel
    // enlarges it.
    PanelBiometria->setGeometry(0, g.alturaSemPainel, kLargura, g.alturaPainel);
    lbMensagemSenhaBiometrica = Rotulo("lbMensagemSenhaBiometrica", "", PanelBiometria, 8, 6, kLargura - 16);
    LbAguardaLeitor = Rotulo("LbAguardaLeitor", "Aguarde...", PanelBiometria, 8, 30);
    LbAguardaLeitor->hide();
    BtReativarLeitor = Botao("BtReativarLeitor", "F2 - Reativar Leitor", PanelBiometria, 130, g.yReativar, 150);
    PanelBiometria->hide();

    plat::qt::FiltraControlesDaTela(this, this);
    connect(BtOk, &QPushButton::clicked, this, [this] {
        if (FValidaSenha()) PConfirmaLiberacao();
    });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtReativarLeitor, &QPushButton::clicked, this, [this] { PReativaLeitorBiometrico(); });
    InstalaRelatosLeitorQt();

    // An exception and a false result end the same way: a warning, and a dialog that still works
    // by typed password.
    try {
        paraCadAberto_ = LeModeloLeitorDigital(TConexao::get().getConexao(), modeloLeitor_);
    } catch (const std::exception&) {
        paraCadAberto_ = false;
    }
    if (!paraCadAberto_)
        Alerta("Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema.");
}

// AoFechar is not called here, because in a base destructor the call would no longer reach the
// derived override. Withdrawing the hooks directly also covers a dialog destroyed without being
// closed.
TDialogoSenhaGerente::~TDialogoSenhaGerente() {
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
}

void TDialogoSenhaGerente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // After the window is up: a reader that reads at once (Nitgen) may close the dialog, which
    // must not happen before its modal loop runs.
    if (!e->spontaneous()) QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TDialogoSenhaGerente::FormShow() {
    if (!isVisible()) return;
    RegistraUsoRotina(nomeRotina_, FromQString(windowTitle()));
    // Has to run before the reader starts: the release dialog resets Liberado and its edits in
    // this hook, which would undo an approval already given inside SetModo.
    AoMostrar();
    PVerificaLeitorBiometrico();
}

void TDialogoSenhaGerente::AoFechar() {
    // Closed in any way: no later capture reaches this dialog.
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
}

// accept() and reject() both pass through here, so AoFechar runs for a confirmation as well as for
// a cancel.
void TDialogoSenhaGerente::done(int r) {
    AoFechar();
    QDialog::done(r);
}

// QDialog::closeEvent rejects a visible dialog, which leads to done(), so the close box can run
// AoFechar twice. An override has to bear the second run.
void TDialogoSenhaGerente::closeEvent(QCloseEvent* e) {
    AoFechar();
    QDialog::closeEvent(e);
}

// The window has a fixed size, so it is resized together with the panel: the release dialog goes
// from 115 to 175 and back. isVisible() is also false while the dialog itself is hidden.
void TDialogoSenhaGerente::MostraPainel(bool mostra) {
    if (mostra == PanelBiometria->isVisible()) return;
    PanelBiometria->setVisible(mostra);
    setFixedSize(kLargura, geometria_.alturaSemPainel + (mostra ? geometria_.alturaPainel : 0));
}

bool TDialogoSenhaGerente::FValidaSenha() {
    std::string senha = FromQString(EdSenha->text());
    const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
    // The local copy of the password is wiped after the check, whether it was accepted or refused.
    ApagaSegredo(senha);
    return ok;
}

// Returns true only for Nenhuma. A wrong password keeps the user name for another try, and a user
// who is not a manager keeps both texts; what happens to an inactive user's texts is up to
// RecusaInativo.
bool TDialogoSenhaGerente::ConfereSenha(const char* sqlUsuario, const std::string& usuario,
                                        const std::string& senha, bool exigeGerente) {
    switch (ConfereUsuarioSenha(TConexao::get().getConexao(), sqlUsuario, usuario, senha, exigeGerente)) {
    case TRecusaSenha::Nenhuma: return true;
    case TRecusaSenha::NaoCadastrado:
        Informa("Usuário não cadastrado!");
        EdUsuario->clear();
        EdUsuario->setFocus();
        break;
    case TRecusaSenha::Inativo: RecusaInativo(); break;
    case TRecusaSenha::SenhaInvalida:
        Informa("Senha inválida!");
        EdSenha->clear();
        EdSenha->setFocus();
        break;
    case TRecusaSenha::NaoGerente:
        Informa("O usuário não é um gerente!");
        EdUsuario->setFocus();
        break;
    }
    return false;
}

void TDialogoSenhaGerente::FRetornaUsuariosBiometria() {
    usuariosBiometria_ = ::FRetornaUsuariosBiometria(TConexao::get().getConexao(), SoGerentesNaBiometria());
}

void TDialogoSenhaGerente::PVerificaLeitorBiometrico() {
    // Hidden first, so the early returns below leave the small window without its fingerprint
    // part.
    MostraPainel(false);
    if (!paraCadAberto_ || modeloLeitor_.empty()) return;
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    try {
        // A reader that is already active, for instance from an earlier dialog, is used as it is.
        if (!leitor->GetAtivo()) {
            lbMensagemSenhaBiometrica->setText(ToQString("Efetuando ativação do leitor biométrico..."));
            if (!leitor->ativaLeitor()) {
                lbMensagemSenhaBiometrica->setText(
                    ToQString("Não foi possível ativar o leitor(Tecle F2 para tentar novamente.)"));
                return;
            }
        }
        lbMensagemSenhaBiometrica->setText(ToQString("Leitor biométrico ativado."));
        // The users before the reading mode: a Nitgen reader reads inside SetModo.
        if (!usuariosBiometria_) FRetornaUsuariosBiometria();
        leitor->DefineOnCaptura(nullptr, nullptr);
        leitor->DefineOnResultado(this, [this](bool r, const std::string& m) { PVerificaSenhaBiometrica(r, m); });
        leitor->SetModo(3);
        if (!isVisible()) return;  // a Nitgen reading already ended it
        MostraPainel(true);
    } catch (const std::exception& e) {
        Alerta(std::string("Problemas ao iniciar leitor biométrico.\rMotivo: ") + e.what());
    }
}

void TDialogoSenhaGerente::PVerificaSenhaBiometrica(bool, const std::string& mensagem) {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    static const TColecaoUsuarioBiometrico kNinguem;
    std::unique_ptr<TUsuarioBiometrico> u =
        leitor->IdentificaUsuario(usuariosBiometria_ ? *usuariosBiometria_ : kNinguem);
    // An unknown finger does not reach FValidaSenha, so even the release dialog, which closes on a
    // refused password, stays open here.
    if (!u) {
        Alerta("Permissão não concedida.");
        lbMensagemSenhaBiometrica->clear();
        return;
    }
    // The name is read back from the edit for the check, and the release dialog takes the approved
    // user from the same place.
    EdUsuario->setText(ToQString(u->Usuario));
    // The decoded password never reaches the password edit; it is checked as the edit would hold
    // it and wiped.
    std::string senha;
    try {
        senha = TextoDaEdicao(DecodificaTresDigitos(u->Senha, 8), 8);
    } catch (const std::exception&) {
        senha.clear();
    }
    const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
    ApagaSegredo(senha);
    // Wiped before u.reset(), since afterwards its memory can no longer be reached.
    ApagaSegredo(u->Senha);
    u.reset();
    if (ok) {
        lbMensagemSenhaBiometrica->setText(ToQString(mensagem));
        PConfirmaLiberacao();
    } else {
        // The refusal may already have called reject(); that hides the dialog without destroying
        // it, so the label can still be written.
        lbMensagemSenhaBiometrica->setText(ToQString("Não foi possível validar usuário."));
    }
}

void TDialogoSenhaGerente::PReativaLeitorBiometrico() {
    lbMensagemSenhaBiometrica->hide();
    LbAguardaLeitor->show();
    BtReativarLeitor->setEnabled(false);
    // Shows the waiting text now, because the reader calls below hold up the event loop.
    repaint();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    try {
        if (!leitor) {
            Alerta("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta instalado corretamente "
                   "e reinicie o sistema.");
        } else if (leitor->reativaLeitor()) {
            // Sets the hook and the reading mode again. A finger read at once can close the dialog
            // in here, which is why the focus below is set only on a visible edit.
            PVerificaLeitorBiometrico();
            Informa("Reativação feita com sucesso.");
        } else {
            Informa("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    if (EdUsuario->isEnabled() && EdUsuario->isVisible()) EdUsuario->setFocus();
    LbAguardaLeitor->hide();
    lbMensagemSenhaBiometrica->show();
    BtReativarLeitor->setEnabled(true);
}

void TDialogoSenhaGerente::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TDialogoSenhaGerente::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The button test comes first; in the other order FormKeyDown would take Enter as a move
        // to the next control and the button would not be pressed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plat::qt::EnterPressionaBotao(watched)) return true;
        if (FormKeyDown(key)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true for a key it has used, which keeps it from QDialog, whose own handling clicks the
// default button on Enter and closes at once on Esc.
bool TDialogoSenhaGerente::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with "ANA" typed, the first press empties both edits, and the
        // second finds them empty and closes.
        if (!EdUsuario->text().isEmpty() || !EdSenha->text().isEmpty()) {
            EdUsuario->clear();
            EdSenha->clear();
        } else {
            reject();
        }
        return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    case Qt::Key_F2:
        if (PanelBiometria->isVisible()) PReativaLeitorBiometrico();
        return true;
    default: return false;
    }
}

} // namespace autorizacao
