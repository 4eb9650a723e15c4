/*
 * Asks for a user and password, or a fingerprint, and accepts the dialog once the check grants the
 * release. Both ways meet in the two-argument FValidaSenha: the Ok button passes the typed fields,
 * while the reader's result callback passes the identified user and that user's decoded password.
 * A grant goes through PConfirmaLiberacao, and done() then detaches the dialog from the shared
 * LeitorBiometrico. The reader is started only after the window is shown, and the dialog grows to
 * make room for its panel.
 */
#include "ui/authorisation/ui/senhaalcada.h"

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
#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "ui/authorisation/autorizacao.h"
#include "ui/authorisation/ui/comum.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// The biometric panel takes the bottom of the window: it starts at 165 - 57 = 108, which is also
// the whole height while it is hidden.
constexpr int kLargura = 290;
constexpr int kAlturaComPainel = 165;
constexpr int kAlturaPainel = 57;

void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }
void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

} // namespace

TFSenhaAlcada::TFSenhaAlcada(QWidget* owner) : QDialog(owner) {
    setObjectName("FSenhaAlcada");
    setWindowTitle(QString::fromUtf8("Senha Alçada"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    setFixedSize(kLargura, kAlturaComPainel - kAlturaPainel);

    using namespace autorizacao;
    lbUsuario = Rotulo("lbUsuario", "Usuário", this, 12, 16);
    EdUsuario = Edicao("EdUsuario", this, 90, 12, 10, false);
    lbSenha = Rotulo("lbSenha", "Senha", this, 12, 46);
    EdSenha = Edicao("EdSenha", this, 90, 42, 8, true);
    BtOk = Botao("BtOk", "&Ok", this, 50, 76);
    BtCancelar = Botao("BtCancelar", "&Cancelar", this, 150, 76);

    PanelBiometria = new QWidget(this);
    PanelBiometria->setObjectName("PanelBiometria");
    PanelBiometria->setGeometry(0, kAlturaComPainel - kAlturaPainel, kLargura, kAlturaPainel);
    lbMensagemSenhaBiometrica = Rotulo("lbMensagemSenhaBiometrica", "", PanelBiometria, 8, 6, kLargura - 16);
    LbAguardaLeitor = Rotulo("LbAguardaLeitor", "Aguarde...", PanelBiometria, 8, 30);
    LbAguardaLeitor->hide();
    BtReativarLeitor = Botao("BtReativarLeitor", "F2 - Reativar Leitor", PanelBiometria, 130, 26, 150);
    PanelBiometria->hide();

    // Runs after the controls exist, because findChildren sees only those already created; it also
    // descends into the panel. A control added below this loop would handle Enter, Esc and F2 by
    // itself.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtReativarLeitor, &QPushButton::clicked, this, [this] { PReativaLeitorBiometrico(); });
    autorizacao::InstalaRelatosLeitorQt();
    FormCreate();
}

TFSenhaAlcada::~TFSenhaAlcada() {
    // Covers a dialog destroyed without passing through done(): the result callback captures this
    // and must not outlive it.
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
}

// A failed read of the reader model, whether returned or thrown, only costs the fingerprint: the
// warning is shown, PVerificaLeitorBiometrico returns early, and typed passwords still work.
void TFSenhaAlcada::FormCreate() {
    Autorizado = false;
    EdUsuario->clear();
    EdSenha->clear();
    try {
        paraCadAberto_ = LeModeloLeitorDigital(TConexao::get().getConexao(), modeloLeitor_);
    } catch (const std::exception&) {
        paraCadAberto_ = false;
    }
    if (!paraCadAberto_)
        Alerta("Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema.");
}

void TFSenhaAlcada::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // After the window is up: a reader that reads at once (Nitgen) may close the dialog.
    if (!e->spontaneous()) QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFSenhaAlcada::FormShow() {
    // The call was queued, so the dialog may have been closed before it arrives.
    if (!isVisible()) return;
    RegistraUsoRotina("TFSenhaAlcada", FromQString(windowTitle()));
    PVerificaLeitorBiometrico();
}

// Dropping the user list makes the next opening load it afresh.
void TFSenhaAlcada::FormClose() {
    if (TSenhaBiometrica* leitor = LeitorBiometrico) {
        leitor->zeraModo();
        leitor->RetiraHooksDe(this);
        usuariosBiometria_.reset();
    }
}

// QDialog sends accept() and reject() through here, so the reader is released on Ok, Cancel, Esc
// and a fingerprint grant alike.
void TFSenhaAlcada::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TFSenhaAlcada::MostraPainel(bool mostra) {
    PanelBiometria->setVisible(mostra);
    setFixedSize(kLargura, kAlturaComPainel - (mostra ? 0 : kAlturaPainel));
}

// The password is held in a local, non-const string so that it can be wiped whatever the check
// answers.
bool TFSenhaAlcada::FValidaSenha() {
    std::string senha = FromQString(EdSenha->text());
    const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
    ApagaSegredo(senha);
    return ok;
}

// Each refusal tells its reason and moves the focus to the field to correct; only Nenhuma returns
// true.
bool TFSenhaAlcada::FValidaSenha(const std::string& usuario, const std::string& senha) {
    // Under the sales program the manager requirement is waived, by the calling program's code
    // the session keeps (never by the executable's name, which anyone can change).
    const bool exigeGerente = !ChamadoPeloProgramaDeVendas();
    switch (ConfereUsuarioSenha(TConexao::get().getConexao(), kSqlUsuarioAlcada, usuario, senha, exigeGerente)) {
    case TRecusaSenha::Nenhuma: return true;
    case TRecusaSenha::NaoCadastrado:
        Informa("Usuário não cadastrado!");
        EdUsuario->clear();
        EdUsuario->setFocus();
        break;
    case TRecusaSenha::Inativo:
        Alerta("Usuário informado não está ativo.");
        EdUsuario->clear();
        EdSenha->clear();
        EdUsuario->setFocus();
        break;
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

void TFSenhaAlcada::PConfirmaLiberacao() {
    // Set before accept(), so the flag already holds when the dialog finishes.
    Autorizado = true;
    accept();
}

void TFSenhaAlcada::BtOkClick() {
    if (FValidaSenha()) PConfirmaLiberacao();
}

void TFSenhaAlcada::FRetornaUsuariosBiometria() {
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    usuariosBiometria_ = ::FRetornaUsuariosBiometria(TConexao::get().getConexao(), false);
}

// Collapses the panel first, so every early return leaves the plain password dialog.
void TFSenhaAlcada::PVerificaLeitorBiometrico() {
    MostraPainel(false);
    if (!paraCadAberto_ || modeloLeitor_.empty()) return;
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    try {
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
        // A reading made inside SetModo may already have granted the release and closed the
        // dialog; the panel is then left alone.
        if (!isVisible()) return;
        MostraPainel(true);
    } catch (const std::exception& e) {
        Alerta(std::string("Problemas ao iniciar leitor biométrico.\rMotivo: ") + e.what());
    }
}

void TFSenhaAlcada::PVerificaSenhaBiometrica(bool, const std::string& mensagem) {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    // Stands in when no list is loaded, so the identification simply has no candidates.
    static const TColecaoUsuarioBiometrico kNinguem;
    std::unique_ptr<TUsuarioBiometrico> u =
        leitor->IdentificaUsuario(usuariosBiometria_ ? *usuariosBiometria_ : kNinguem);
    if (!u) {
        Alerta("Permissão não concedida.");
        lbMensagemSenhaBiometrica->clear();
        return;
    }
    EdUsuario->setText(ToQString(u->Usuario));
    std::string senha;
    try {
        senha = autorizacao::TextoDaEdicao(DecodificaTresDigitos(u->Senha, 8), 8);
    } catch (const std::exception&) {
        senha.clear();
    }
    // A recognised finger is not enough: the user still passes the same checks as a typed
    // password, with the same messages.
    const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
    ApagaSegredo(senha);
    // Wiped before ok is tested, so both outcomes leave neither the decoded nor the stored
    // password behind.
    ApagaSegredo(u->Senha);
    u.reset();
    if (ok) {
        lbMensagemSenhaBiometrica->setText(ToQString(mensagem));
        PConfirmaLiberacao();
    } else {
        lbMensagemSenhaBiometrica->setText(ToQString("Não foi possível validar usuário."));
    }
}

void TFSenhaAlcada::PReativaLeitorBiometrico() {
    lbMensagemSenhaBiometrica->hide();
    LbAguardaLeitor->show();
    BtReativarLeitor->setEnabled(false);
    // Paints the waiting label at once, since the calls below hold the event loop.
    repaint();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    try {
        if (!leitor) {
            Alerta("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta instalado corretamente "
                   "e reinicie o sistema.");
        } else if (leitor->reativaLeitor()) {
            PVerificaLeitorBiometrico();
            Informa("Reativação feita com sucesso.");
        } else {
            Informa("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    // The reactivated reader may have closed the dialog by now, and a hidden field takes no focus.
    if (EdUsuario->isEnabled() && EdUsuario->isVisible()) EdUsuario->setFocus();
    LbAguardaLeitor->hide();
    lbMensagemSenhaBiometrica->show();
    BtReativarLeitor->setEnabled(true);
}

void TFSenhaAlcada::keyPressEvent(QKeyEvent* e) {
    // FormKeyDown goes first because QDialog would press the default button on Enter and reject on
    // Esc.
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TFSenhaAlcada::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the focused control never receives it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

bool TFSenhaAlcada::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with text in either field it clears both, and with both empty it
        // cancels.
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
