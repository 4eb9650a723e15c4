/*
 * Runs the modal dialog that lets a second person release an operation, and hands the outcome back
 * through Liberado and UsuarioLiberacao. Typed and fingerprint releases meet in the two-argument
 * FValidaSenha and, when it agrees, in PConfirmaLiberacao. The reader is a process-wide object
 * that holds callbacks into this dialog, so closing and destruction both withdraw them. FormShow
 * clears the fields and starts the reader only after the modal loop is running. SomenteGerente has
 * to be set before the dialog is shown, because the fingerprint users are loaded once under that
 * setting.
 */
#include "ui/authorisation/ui/senhaliberacao.h"

#include <QApplication>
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
#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "ui/authorisation/autorizacao.h"
#include "ui/authorisation/ui/comum.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFSenhaLiberacao* FSenhaLiberacao = nullptr;

namespace {

constexpr int kLargura = 290;
constexpr int kAlturaPainel = 60;

void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }
void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

} // namespace

TFSenhaLiberacao::TFSenhaLiberacao(QWidget* owner) : QDialog(owner) {
    setObjectName("FSenhaLiberacao");
    setWindowTitle(QString::fromUtf8("Senha Alçada"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    alturaBase_ = 115;
    setFixedSize(kLargura, alturaBase_);

    using namespace autorizacao;
    lbUsuario = Rotulo("lbUsuario", "Usuário", this, 12, 16);
    EdUsuario = Edicao("EdUsuario", this, 90, 12, 10, false);
    lbSenha = Rotulo("lbSenha", "Senha", this, 12, 46);
    EdSenha = Edicao("EdSenha", this, 90, 42, 8, true);
    BtOk = Botao("BtOk", "&Ok", this, 50, 78);
    BtCancelar = Botao("BtCancelar", "&Cancelar", this, 150, 78);

    PanelBiometria = new QWidget(this);
    PanelBiometria->setObjectName("PanelBiometria");
    // The panel sits just below the base height, so it can only be seen once MostraPainel makes
    // the window taller.
    PanelBiometria->setGeometry(0, alturaBase_, kLargura, kAlturaPainel);
    lbMensagemSenhaBiometrica = Rotulo("lbMensagemSenhaBiometrica", "", PanelBiometria, 8, 6, kLargura - 16);
    LbAguardaLeitor = Rotulo("LbAguardaLeitor", "Aguarde...", PanelBiometria, 8, 30);
    LbAguardaLeitor->hide();
    BtReativarLeitor = Botao("BtReativarLeitor", "F2 - Reativar Leitor", PanelBiometria, 130, 28, 150);
    PanelBiometria->hide();

    // Runs after the last child is created, because findChildren sees only the widgets that exist
    // now; a child added later would miss the shared key handling.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtReativarLeitor, &QPushButton::clicked, this, [this] { PReativaLeitorBiometrico(); });
    autorizacao::InstalaRelatosLeitorQt();
    FormCreate();
}

TFSenhaLiberacao::~TFSenhaLiberacao() {
    TiraDoLeitor();
    if (FSenhaLiberacao == this) FSenhaLiberacao = nullptr;
}

// The unique_ptr takes over whatever FSenhaLiberacao holds, including a dialog the caller created
// beforehand, and the destructor empties the variable. Results are copied out before the dialog is
// freed at return. `usuario` is left untouched when nothing was released.
bool TFSenhaLiberacao::Executa(bool somenteGerente, std::string* usuario) {
    if (!FSenhaLiberacao) FSenhaLiberacao = new TFSenhaLiberacao(nullptr);
    std::unique_ptr<TFSenhaLiberacao> dlg(FSenhaLiberacao);
    dlg->SomenteGerente = somenteGerente;
    dlg->exec();
    const bool liberado = dlg->Liberado;
    if (liberado && usuario) *usuario = dlg->UsuarioLiberacao;
    return liberado;
}

void TFSenhaLiberacao::FormCreate() {
    try {
        paraCadAberto_ = LeModeloLeitorDigital(TConexao::get().getConexao(), modeloLeitor_);
    } catch (const std::exception&) {
        // A failed read only switches the fingerprint road off; user and password still work.
        paraCadAberto_ = false;
    }
    if (!paraCadAberto_)
        Alerta("Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema.");
}

// Only a show made by the program resets the dialog. One that comes from the window system, such
// as a restore from minimised, is spontaneous and keeps what was typed.
void TFSenhaLiberacao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // After the window is up: a reader that reads at once (Nitgen) may close the dialog, which
    // must not happen before its modal loop runs.
    if (!e->spontaneous()) QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFSenhaLiberacao::FormShow() {
    // This call was queued, so the dialog may already have been closed by the time it runs;
    // starting the reader then would register a callback for a closed dialog.
    if (!isVisible()) return;
    RegistraUsoRotina("TFSenhaLiberacao", FromQString(windowTitle()));
    Liberado = false;
    EdUsuario->setFocus();
    EdUsuario->clear();
    EdSenha->clear();
    PVerificaLeitorBiometrico();
}

void TFSenhaLiberacao::MostraPainel(bool mostra) {
    // Returns early when nothing changes, so the window is resized only with a real switch: 115
    // high without the panel, 175 with it.
    if (mostra == PanelBiometria->isVisible()) return;
    PanelBiometria->setVisible(mostra);
    setFixedSize(kLargura, alturaBase_ + (mostra ? kAlturaPainel : 0));
}

// Called from done, closeEvent and the destructor, so it can run more than once for one closing
// and must tolerate hooks that are already gone.
void TFSenhaLiberacao::TiraDoLeitor() {
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
}

void TFSenhaLiberacao::done(int r) {
    // Closed in any way: no later capture reaches this dialog.
    TiraDoLeitor();
    QDialog::done(r);
}

void TFSenhaLiberacao::closeEvent(QCloseEvent* e) {
    TiraDoLeitor();
    QDialog::closeEvent(e);
}

bool TFSenhaLiberacao::FValidaSenha() {
    std::string senha = FromQString(EdSenha->text());
    const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
    // The local copy of the password is wiped whether the check passed or not.
    ApagaSegredo(senha);
    return ok;
}

bool TFSenhaLiberacao::FValidaSenha(const std::string& usuario, const std::string& senha) {
    const TRecusaSenha recusa =
        ConfereUsuarioSenha(TConexao::get().getConexao(), kSqlUsuarioLiberacao, usuario, senha, SomenteGerente);
    switch (recusa) {
    case TRecusaSenha::Nenhuma: return true;
    case TRecusaSenha::NaoCadastrado:
        Informa("Usuário não cadastrado!");
        EdUsuario->clear();
        EdUsuario->setFocus();
        break;
    case TRecusaSenha::Inativo:
        Informa("Usuário inativo!");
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
    // Reached by each refusal, after its message has been answered: the dialog ends with Liberado
    // still false. Callers of this method must therefore not reopen or confirm anything after a
    // false return.
    reject();
    return false;
}

void TFSenhaLiberacao::PConfirmaLiberacao() {
    // The results are stored before accept(), since the code waiting on exec() reads them as soon
    // as the modal loop ends. The fingerprint road fills EdUsuario first, so the login comes from
    // there in both cases.
    UsuarioLiberacao = plat::Trim(FromQString(EdUsuario->text()));
    Liberado = true;
    SenhaBiometricaCancelada = false;
    accept();
}

void TFSenhaLiberacao::BtOkClick() {
    if (FValidaSenha()) PConfirmaLiberacao();
}

void TFSenhaLiberacao::FRetornaUsuariosBiometria() {
    usuariosBiometria_ = ::FRetornaUsuariosBiometria(TConexao::get().getConexao(), SomenteGerente);
}

void TFSenhaLiberacao::PVerificaLeitorBiometrico() {
    // Starts hidden and shows the panel only at the end, so each early return leaves the dialog as
    // a plain password form.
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
        // The capture hook is emptied and the result hook set before the mode changes, because a
        // reader that reads inside SetModo reports through them at once.
        leitor->DefineOnCaptura(nullptr, nullptr);
        leitor->DefineOnResultado(this, [this](bool r, const std::string& m) { PVerificaSenhaBiometrica(r, m); });
        leitor->SetModo(3);
        if (!isVisible()) return;  // a Nitgen reading already ended it
        MostraPainel(true);
    } catch (const std::exception& e) {
        Alerta(std::string("Problemas ao iniciar leitor biométrico.\rMotivo: ") + e.what());
    }
}

void TFSenhaLiberacao::PVerificaSenhaBiometrica(bool, const std::string& mensagem) {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) return;
    std::string texto = mensagem;
    static const TColecaoUsuarioBiometrico kNinguem;
    std::unique_ptr<TUsuarioBiometrico> u =
        leitor->IdentificaUsuario(usuariosBiometria_ ? *usuariosBiometria_ : kNinguem);
    // An unrecognised finger only warns and leaves the dialog open, whereas a recognised user who
    // fails the check goes through FValidaSenha and closes it.
    if (!u) {
        texto.clear();
        Alerta("Permissão não concedida.");
    } else {
        EdUsuario->setText(ToQString(u->Usuario));
        // The decoded password never reaches the password edit; it is checked as the edit
        // would hold it and wiped.
        std::string senha;
        try {
            // The 8 matches the limit given to EdSenha, so both roads compare the same text. A
            // password that can't be decoded becomes empty and is judged by FValidaSenha, instead
            // of throwing out of the reader's callback.
            senha = autorizacao::TextoDaEdicao(DecodificaTresDigitos(u->Senha, 8), 8);
        } catch (const std::exception&) {
            senha.clear();
        }
        const bool ok = FValidaSenha(FromQString(EdUsuario->text()), senha);
        ApagaSegredo(senha);
        ApagaSegredo(u->Senha);
        u.reset();
        if (ok) {
            lbMensagemSenhaBiometrica->setText(ToQString(texto));
            PConfirmaLiberacao();
        } else {
            texto = "Não foi possível validar usuário.";
        }
    }
    lbMensagemSenhaBiometrica->setText(ToQString(texto));
}

void TFSenhaLiberacao::PReativaLeitorBiometrico() {
    LbAguardaLeitor->show();
    BtReativarLeitor->setEnabled(false);
    // Paints at once; the calls below block the event loop, and "Aguarde..." would otherwise
    // appear only after they had finished.
    repaint();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    try {
        if (!leitor) {
            Alerta("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta instalado corretamente "
                   "e reinicie o sistema.");
        } else if (leitor->reativaLeitor()) {
            // Reactivation alone does not listen for fingers; this sets the hooks and the reading
            // mode again.
            PVerificaLeitorBiometrico();
            Informa("Reativação feita com sucesso.");
        } else {
            Informa("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    EdUsuario->setFocus();
    LbAguardaLeitor->hide();
    BtReativarLeitor->setEnabled(true);
}

void TFSenhaLiberacao::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TFSenhaLiberacao::eventFilter(QObject* watched, QEvent* event) {
    // The focused child gets a key before the dialog does, so the filter takes it here. Enter
    // therefore moves the focus even when BtOk has it, and does not press the button.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

bool TFSenhaLiberacao::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with text in either field it only clears them, and with both
        // empty it closes the dialog. Returning true keeps QDialog's own Esc handling from closing
        // it on the first press.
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
