/*
 * Runs a modal form that edits the e-mail settings and sends one message with them. The controls
 * are the only working copy of the settings: loading fills them from ConfigMail.ini, and checking,
 * saving and sending all read them back. Sending goes either through SMTP (connect, send,
 * disconnect) or through the workstation's mail program, as the chosen option says. Keys pass
 * through the event filter, which records the last one in ultimaTecla_; the focus-out handling
 * reads it to decide whether the field just left must be checked.
 */
#include "mail/ui/enviaremailnfce.h"

#include <algorithm>
#include <exception>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "core/usorotina.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TfEnviarEmailNFCe* fEnviarEmailNFCe = nullptr;

namespace {

using plat::qt::formulario::Aparado;
using plat::qt::formulario::Aviso;
using plat::qt::formulario::Botao;
using plat::qt::formulario::Edit;
using plat::qt::formulario::EmBranco;
using plat::qt::formulario::Foca;
using plat::qt::formulario::Informa;
using plat::qt::formulario::MostraPagina;
using plat::qt::formulario::Rotulo;
using plat::qt::formulario::Texto;

} // namespace

TfEnviarEmailNFCe::TfEnviarEmailNFCe(QWidget* owner, IEnvioEmail* envio)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      envio_(envio) {
    setObjectName("fEnviarEmailNFCe");
    setWindowTitle(ToQString("Formulário de Configuração e Envio de E-mails"));
    setFixedSize(470, 400);
    setModal(true);

    tbsMain = new QTabWidget(this);
    tbsMain->setObjectName("tbsMain");
    // Another page leaves the field as Tab does, with its check.
    plat::qt::GuardaPaginas(tbsMain, [this] {
        ultimaTecla_ = 9;
        const bool pode = plat::qt::SaiParaAbas(tbsMain);
        // CampoExit clears the key only when it handles one of its own fields; without this reset
        // a 9 could remain and make a later, unrelated loss of focus run a check.
        ultimaTecla_ = 0;
        return pode;
    });
    tbsMain->setGeometry(6, 6, 458, 346);
    // Created without a parent because addTab takes the page over; the controls placed on it are
    // then freed with the form.
    tsConfiguracao = new QWidget();
    tsConfiguracao->setObjectName("tsConfiguracao");
    tbsMain->addTab(tsConfiguracao, ToQString("Configuração"));
    tsTeste = new QWidget();
    tsTeste->setObjectName("tsTeste");
    tbsMain->addTab(tsTeste, ToQString("Envio"));

    // ---- Settings page
    QWidget* c = tsConfiguracao;
    Rotulo("lblNomeEmpresa", "Nome do remetente:", c, 8, 10, 130);
    edtNomeEmpresa = Edit("edtNomeEmpresa", c, 140, 10, 300);
    Rotulo("lblEmailDe", "Email do remetente:", c, 8, 38, 130);
    edtDe = Edit("edtDe", c, 140, 38, 300);
    Rotulo("lblSMTP", "Servidor SMTP:", c, 8, 66, 130);
    edtSMTP = Edit("edtSMTP", c, 140, 66, 200);
    Rotulo("lblPorta", "Porta:", c, 348, 66, 40);
    edtPorta = Edit("edtPorta", c, 390, 66, 50);
    edtPorta->setText("25");
    // Digits and the full stop only.
    edtPorta->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtPorta));

    cbxAutenticado = new QCheckBox(ToQString("Autenticado"), c);
    cbxAutenticado->setObjectName("cbxAutenticado");
    cbxAutenticado->setGeometry(8, 96, 120, 22);
    pnlAutenticado = new QFrame(c);
    pnlAutenticado->setObjectName("pnlAutenticado");
    pnlAutenticado->setGeometry(4, 120, 440, 62);
    lblUsuario = Rotulo("lblUsuario", "Usuário:", pnlAutenticado, 4, 6, 130);
    edtUsuario = Edit("edtUsuario", pnlAutenticado, 136, 6, 300);
    lblSenha = Rotulo("lblSenha", "Senha:", pnlAutenticado, 4, 34, 130);
    edtSenha = Edit("edtSenha", pnlAutenticado, 136, 34, 300);
    edtSenha->setEchoMode(QLineEdit::Password);

    openvio = new QGroupBox(ToQString(" Opção de envio: "), c);
    openvio->setObjectName("openvio");
    openvio->setGeometry(8, 190, 300, 80);
    opcoes_ = new QButtonGroup(this);
    const char* const itens[] = {"Via Componente Nativo", "Via MS - Outlook"};
    // The button ids 0 and 1 are the option numbers that OpcaoEnvio returns and SetOpcaoEnvio
    // accepts, so the order of itens must not change on its own.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(ToQString(itens[i]), openvio);
        r->setObjectName(i == 0 ? "openvioNativo" : "openvioOutlook");
        r->setGeometry(10, 22 + i * 26, 280, 22);
        opcoes_->addButton(r, i);
    }
    opcoes_->button(0)->setChecked(true);

    chkCriptoSSL = new QCheckBox(ToQString("Criptografia SSL"), c);
    chkCriptoSSL->setObjectName("chkCriptoSSL");
    chkCriptoSSL->setGeometry(318, 200, 130, 22);

    // ---- Sending page
    QWidget* t = tsTeste;
    Rotulo("lblDeTitulo", "De:", t, 8, 10, 60);
    lblDe = Rotulo("lblDe", "", t, 70, 10, 370);
    Rotulo("lblPara", "Para:", t, 8, 38, 60);
    edtPara = Edit("edtPara", t, 70, 38, 370);
    Rotulo("lblAssunto", "Assunto:", t, 8, 66, 60);
    edtAssunto = Edit("edtAssunto", t, 70, 66, 370);
    mmMensagem = new QPlainTextEdit(t);
    mmMensagem->setObjectName("mmMensagem");
    mmMensagem->setGeometry(8, 96, 432, 150);
    lblAnexo = Rotulo("lblAnexo", "", t, 8, 250, 432);
    lblWait = Rotulo("lblWait", "Aguarde... enviando e-mail", t, 8, 280, 300);
    lblWait->hide();
    btEnviar = Botao("btEnviar", "&Testar Envio", t, 330, 280, 110);

    // ---- Below the pages
    btLimpar = Botao("btLimpar", "&Limpar", this, 6, 362, 100);
    btOk = Botao("btOk", "&Salvar configurações", this, 206, 362, 150);
    btCancelar = Botao("btCancelar", "S&air", this, 364, 362, 100);

    // Enter moves with focusNextChild, so this order is also the path that Enter takes through the
    // fields.
    setTabOrder(edtNomeEmpresa, edtDe);
    setTabOrder(edtDe, edtSMTP);
    setTabOrder(edtSMTP, edtPorta);
    setTabOrder(edtPorta, cbxAutenticado);
    setTabOrder(cbxAutenticado, edtUsuario);
    setTabOrder(edtUsuario, edtSenha);
    setTabOrder(edtPara, edtAssunto);
    setTabOrder(edtAssunto, mmMensagem);
    setTabOrder(mmMensagem, btEnviar);

    // The form sees every key before its controls, and the fields' focus leaving.
    plat::qt::FiltraControlesDaTela(this, this);

    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnviar, &QPushButton::clicked, this, [this] { btEnviarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    // clicked and idClicked answer the user's clicks, not setChecked. Code that ticks the box
    // itself has to call the handler too, as PCarregaConfiguracao does.
    connect(cbxAutenticado, &QCheckBox::clicked, this, [this] { cbxAutenticadoClick(); });
    connect(opcoes_, &QButtonGroup::idClicked, this, [this](int) { openvioClick(); });
    connect(tbsMain, &QTabWidget::currentChanged, this, [this](int) { tbsMainChange(); });

    // FormCreate: the program folder is fixed now; the settings are loaded once here.
    pastaPrograma_ = plat::ExeDir();
    // Comes last because loading writes to controls of both pages and reads the option group.
    PCarregaConfiguracao();
}

// The form never deletes envio_, so a transport passed to the constructor must outlive the form's
// last send.
IEnvioEmail& TfEnviarEmailNFCe::Envio() const { return envio_ ? *envio_ : EnvioEmail(); }

// checkedId is -1 when no button is checked; that counts as 0, the SMTP option.
int TfEnviarEmailNFCe::OpcaoEnvio() const { return std::max(0, opcoes_->checkedId()); }

void TfEnviarEmailNFCe::SetOpcaoEnvio(int opcao) {
    // A number with no button, such as 5 read from the settings, gives a null pointer here and
    // leaves the current choice as it is.
    if (QAbstractButton* b = opcoes_->button(opcao)) b->setChecked(true);
}

void TfEnviarEmailNFCe::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a showing asked for by the program is registered as a use.
    if (!e->spontaneous()) FormShow();
}

void TfEnviarEmailNFCe::FormShow() { RegistraUsoRotina("TfEnviarEmailNFCe", FromQString(windowTitle())); }

void TfEnviarEmailNFCe::PConfigurar() { exec(); }

// Translates the handled keys into the numeric codes FormKeyDown expects. Answering true stops the
// key before it reaches the control, so the control's own reaction to it does not run as well.
bool TfEnviarEmailNFCe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Tested before the translation, so an Enter taken here is not recorded in ultimaTecla_
        // and starts no field check.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, ke)) return true;
        int key = 0;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: key = 13; break;
        case Qt::Key_Escape: key = 27; break;
        case Qt::Key_Up: key = 38; break;
        case Qt::Key_Tab:
            // In the message text Tab belongs to the editor. There, and when TabAdiante answers
            // false, the key goes on without being recorded, so the focus change it may cause runs
            // no check.
            if (!plat::qt::TabAdiante(ke) || watched == mmMensagem) return QDialog::eventFilter(watched, event);
            key = 9;
            break;
        default: return QDialog::eventFilter(watched, event);
        }
        return FormKeyDown(watched, key);
    }
    if (event->type() == QEvent::KeyRelease) {
        // FormKeyUp: the key is forgotten.
        ultimaTecla_ = 0;
    } else if (event->type() == QEvent::FocusOut) {
        CampoExit(watched);
    }
    return QDialog::eventFilter(watched, event);
}

bool TfEnviarEmailNFCe::FormKeyDown(QObject* watched, int key) {
    // Must be set before the focus moves: focusNextChild delivers the FocusOut during the call,
    // and CampoExit reads the key from here.
    ultimaTecla_ = key;
    if (key == 13 || key == 9) {
        focusNextChild();
        return true;
    }
    if (key == 27) {
        btCancelarClick();
        return true;
    }
    // In the message text the Up key is left to the editor, which moves the cursor a line;
    // elsewhere it goes back one control.
    if (key == 38 && watched != mmMensagem) {
        focusPreviousChild();
        return true;
    }
    return false;
}

// Only a field that Enter or Tab leaves is checked: the key is spent before the check, so the
// focus the check sends back does not check the control it comes from. A check runs only for a
// field the user can edit (enabled and on view): with "Autenticado" unticked the user is no one's
// to fill. The port's check is the user's, another field's: it stays Enter's, as it always was.
void TfEnviarEmailNFCe::CampoExit(QObject* campo) {
    if (ultimaTecla_ != 13 && ultimaTecla_ != 9) return;
    if (campo != edtNomeEmpresa && campo != edtDe && campo != edtSMTP && campo != edtUsuario &&
        campo != edtSenha && campo != edtPorta && campo != edtPara)
        return;
    // Kept in a local because the port's branch still has to tell Enter from Tab after the member
    // is cleared.
    const int tecla = ultimaTecla_;
    ultimaTecla_ = 0;
    auto editavel = [](const QWidget* w) { return w->isEnabled() && w->isVisible(); };
    if (campo == edtPorta) {
        // edtUsuario lies inside pnlAutenticado, and a disabled parent makes isEnabled false for
        // its children, so nothing is asked for while the panel is off.
        if (tecla == 13 && editavel(edtPorta) && editavel(edtUsuario)) ValidaUsuario();
        return;
    }
    // The cast holds because the test above lets through only the listed QLineEdit fields.
    if (!editavel(static_cast<QWidget*>(campo))) return;
    if (campo == edtNomeEmpresa) ValidaNomeEmpresa();
    else if (campo == edtDe) ValidaDe();
    else if (campo == edtSMTP) ValidaSMTP();
    else if (campo == edtUsuario) ValidaUsuario();
    else if (campo == edtSenha) ValidaSenha();
    else ValidaPara();
}

bool TfEnviarEmailNFCe::Falha(const std::string& texto, QWidget* campo, bool mostraConfiguracao) {
    Aviso(texto);
    // The page is changed before the focus is set, since a field on a hidden page cannot take
    // keyboard input.
    if (mostraConfiguracao) MostraPagina(tbsMain, tsConfiguracao);
    Foca(campo);
    return false;
}

bool TfEnviarEmailNFCe::ValidaNomeEmpresa() {
    if (EmBranco(edtNomeEmpresa)) return Falha("Nome do remetente não pode ficar em branco. ", edtNomeEmpresa);
    return true;
}

bool TfEnviarEmailNFCe::ValidaDe() {
    if (EmBranco(edtDe)) return Falha("E-mail não pode ficar em branco.", edtDe);
    if (!FValidaEmail(Aparado(edtDe))) return Falha("E-mail de envio inválido.", edtDe);
    return true;
}

bool TfEnviarEmailNFCe::ValidaSMTP() {
    if (EmBranco(edtSMTP)) return Falha("Servidor SMTP não pode ficar em branco. ", edtSMTP);
    // Counts bytes after trimming: "a.b" (3) is refused, "a.br" (4) passes.
    if (Aparado(edtSMTP).size() <= 3)
        return Falha("Servidor SMTP inválido. É necessário um para enviar e-mails. ", edtSMTP);
    return true;
}

bool TfEnviarEmailNFCe::ValidaUsuario() {
    if (EmBranco(edtUsuario)) return Falha("Usuário não pode ficar em branco. ", edtUsuario);
    return true;
}

bool TfEnviarEmailNFCe::ValidaSenha() {
    if (EmBranco(edtSenha)) return Falha("Senha não pode ficar em branco. ", edtSenha);
    return true;
}

bool TfEnviarEmailNFCe::ValidaPara() {
    if (EmBranco(edtPara)) return Falha("E-mail não pode ficar em branco.", edtPara, false);
    if (!FValidaEmail(Aparado(edtPara))) return Falha("E-mail de destino inválido.", edtPara, false);
    return true;
}

// Runs for page changes made by the user or by code, but only while ConfigMail.ini does not exist.
// The checks stop at the first failure, whose Falha call brings the settings page back. The server
// is required only for option 0, and user and password only with the box ticked.
void TfEnviarEmailNFCe::tbsMainChange() {
    if (plat::FileExists(plat::ResolvePathCase(pastaPrograma_ + "ConfigMail.ini"))) return;
    if (!ValidaNomeEmpresa() || !ValidaDe()) return;
    if (OpcaoEnvio() == 0 && !ValidaSMTP()) return;
    if (cbxAutenticado->isChecked() && (!ValidaUsuario() || !ValidaSenha())) return;
}

// Derives everything from the box's present state, so it can be called again at any time, as
// loading does. Unticking erases the user and password from the form, and the next save then
// writes them empty.
void TfEnviarEmailNFCe::cbxAutenticadoClick() {
    const bool marcado = cbxAutenticado->isChecked();
    if (!marcado) {
        edtUsuario->clear();
        edtSenha->clear();
    }
    pnlAutenticado->setEnabled(marcado);
    lblUsuario->setEnabled(marcado);
    lblSenha->setEnabled(marcado);
}

// Resets the dependent controls instead of restoring them. Choosing option 1 erases the server,
// user and password, and going back to 0 does not bring them back. Authentication is ticked for
// option 0, and encryption is unticked in both cases. Clicking the option already chosen runs this
// again.
void TfEnviarEmailNFCe::openvioClick() {
    const bool smtp = OpcaoEnvio() == 0;
    if (!smtp) edtSMTP->clear();
    edtSMTP->setEnabled(smtp);
    cbxAutenticado->setChecked(smtp);
    cbxAutenticado->setEnabled(smtp);
    pnlAutenticado->setEnabled(smtp);
    lblUsuario->setEnabled(smtp);
    lblSenha->setEnabled(smtp);
    chkCriptoSSL->setChecked(false);
    chkCriptoSSL->setEnabled(smtp);
    if (!smtp) {
        edtUsuario->clear();
        edtSenha->clear();
    }
}

// Empties the text fields only: the port, the boxes, the sending option and the attachments keep
// their values. The file is not touched here, but pressing btOk straight afterwards finds the five
// settings blank and deletes it.
void TfEnviarEmailNFCe::btLimparClick() {
    for (QLineEdit* e : {edtNomeEmpresa, edtDe, edtSMTP, edtUsuario, edtSenha, edtPara, edtAssunto}) e->clear();
    mmMensagem->clear();
    lblDe->clear();
    MostraPagina(tbsMain, tsConfiguracao);
    Foca(edtNomeEmpresa);
}

void TfEnviarEmailNFCe::btCancelarClick() { reject(); }

void TfEnviarEmailNFCe::btOkClick() {
    const std::string arquivo = plat::ResolvePathCase(pastaPrograma_ + "ConfigMail.ini");
    // Five blank fields mean "no settings": the file is removed instead of being written empty.
    // The port, boxes and option do not count, so this test has to precede FValidaConfiguracao,
    // which would refuse the blank name.
    if (EmBranco(edtNomeEmpresa) && EmBranco(edtDe) && EmBranco(edtSMTP) && EmBranco(edtUsuario) &&
        EmBranco(edtSenha)) {
        if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
        Informa("Configurações salvas com sucesso.");
        return;
    }
    if (!FValidaConfiguracao()) return;
    try {
        PGravaConfiguracao();
        // Reading the file back shows what was really stored and refreshes lblDe, which saving
        // alone does not update.
        PCarregaConfiguracao();
        Informa("Configurações salvas com sucesso.");
    } catch (const std::exception& e) {
        Aviso(std::string("Ocorreu o seguinte erro ao salvar os dados :") + e.what());
    }
}

// Repeats the field rules in one pass for saving, because a field the user never left with Enter
// or Tab has not been checked. The first failure ends it.
bool TfEnviarEmailNFCe::FValidaConfiguracao() {
    if (EmBranco(edtNomeEmpresa)) return Falha("Nome do remetente não pode ficar em branco. ", edtNomeEmpresa);
    if (EmBranco(edtDe)) return Falha("E-mail não pode ficar em branco. ", edtDe);
    if (!FValidaEmail(Aparado(edtDe))) return Falha("E-mail de envio inválido.", edtDe);
    // The mail program uses its own account, so option 1 needs only the sender's name and address.
    if (OpcaoEnvio() == 1) return true;
    if (EmBranco(edtSMTP)) return Falha("Servidor SMTP não pode ficar em branco. ", edtSMTP);
    if (Aparado(edtSMTP).size() <= 3)
        return Falha("Servidor SMTP Inválido. É necessário um para enviar e-mails.", edtSMTP);
    if (cbxAutenticado->isChecked()) {
        if (EmBranco(edtUsuario)) return Falha("Usuário não pode ficar em branco.", edtUsuario);
        if (EmBranco(edtSenha)) return Falha("Senha não pode ficar em branco.", edtSenha);
    }
    return true;
}

// Can run repeatedly: at construction, after a save and whenever other code calls it. Without a
// file the fields keep their contents, except that the closing cbxAutenticadoClick clears the user
// and password if the box is unticked.
void TfEnviarEmailNFCe::PCarregaConfiguracao() {
    const std::string arquivo = plat::ResolvePathCase(pastaPrograma_ + "ConfigMail.ini");
    if (plat::FileExists(arquivo)) {
        TConfigMail c;
        // The present user and password go in as starting values, and each field is replaced below
        // only when Le reports having read that value.
        c.Usuario = Texto(edtUsuario);
        c.Senha = Texto(edtSenha);
        const TLeituraConfigMail lido = configmail::Le(arquivo, c);
        edtNomeEmpresa->setText(ToQString(c.NomeEmpresa));
        edtDe->setText(ToQString(c.De));
        edtSMTP->setText(ToQString(c.ServidorSmtp));
        edtPorta->setText(ToQString(c.Porta));
        cbxAutenticado->setChecked(c.Autenticado);
        chkCriptoSSL->setChecked(c.SSL);
        SetOpcaoEnvio(c.OpcaoEnvio);
        if (lido.usuarioLido) edtUsuario->setText(ToQString(c.Usuario));
        if (lido.senhaLida) edtSenha->setText(ToQString(c.Senha));
        // Values stored plain are written back encoded at once.
        if (lido.gravadoSemCodificar) PGravaConfiguracao();
    } else {
        MostraPagina(tbsMain, tsConfiguracao);
    }
    AtualizaDe();
    // setChecked emits no clicked signal, so the panel is brought into line with the box by hand.
    cbxAutenticadoClick();
}

void TfEnviarEmailNFCe::PGravaConfiguracao() {
    TConfigMail c;
    c.OpcaoEnvio = OpcaoEnvio();
    c.NomeEmpresa = Texto(edtNomeEmpresa);
    c.De = Texto(edtDe);
    c.ServidorSmtp = Texto(edtSMTP);
    c.Porta = Texto(edtPorta);
    c.Autenticado = cbxAutenticado->isChecked();
    c.Usuario = Texto(edtUsuario);
    c.Senha = Texto(edtSenha);
    c.SSL = chkCriptoSSL->isChecked();
    configmail::Grava(plat::ResolvePathCase(pastaPrograma_ + "ConfigMail.ini"), c);
}

void TfEnviarEmailNFCe::AtualizaDe() {
    // Called only from loading, so typing a new name or address does not change the label until
    // the settings are saved or loaded again.
    lblDe->setText(ToQString(Texto(edtNomeEmpresa) + " - " + Texto(edtDe)));
}

bool TfEnviarEmailNFCe::FValidaEmail(const std::string& email) {
    // Only the first 255 bytes are tested; whatever follows them is not looked at.
    const std::string s = plat::Copy(plat::LowerCase(email), 1, 255);
    if (s.empty()) return true;
    const int n = static_cast<int>(s.size());
    const int arroba = plat::Pos("@", s);
    const int ponto = plat::Pos(".", s);
    if (arroba == 0 || ponto == 0) return false;
    if (arroba == 1 || arroba == n) return false;
    if (s.front() == ',') return false;
    if (ponto == n) return false;
    if (arroba == ponto + 1 || ponto == arroba + 1) return false;
    static const std::string invalidos = "!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/\\|[]{}ºª";
    // The search goes byte by byte, so in UTF-8 a letter that shares a byte with a listed one is
    // refused too: "ã" begins with the same byte as "ç". As ";" and "," are listed, this rule
    // accepts a single address, not a list.
    if (s.find_first_of(invalidos) != std::string::npos) return false;
    if (plat::Pos("..", s) > 0) return false;
    if (std::count(s.begin(), s.end(), '@') >= 2) return false;
    if (s.back() == '.' || s.front() == '.' || s.front() == '_' || s.front() == '-') return false;
    if (plat::Pos("com", s) == arroba + 1) return false;
    const int hifen = plat::Pos("-", s);
    // Looks at the first hyphen only: in "ab-@x.com" it is at 3 and the "@" at 4, so the address
    // is refused.
    if (hifen > 0 && (hifen == arroba - 1 || hifen == arroba + 1)) return false;
    return true;
}

// Fills all of the SMTP account except the port, which FEnviaSMTP converts and adds, and the time
// limit, which keeps its default. User and password are copied only when authentication is ticked.
void TfEnviarEmailNFCe::PPreparaMensagem(TContaSMTP& conta, TMensagemEmail& m) const {
    conta.Autenticado = cbxAutenticado->isChecked();
    if (conta.Autenticado) {
        conta.Usuario = Aparado(edtUsuario);
        conta.Senha = Aparado(edtSenha);
    }
    conta.Servidor = Aparado(edtSMTP);
    conta.SSL = chkCriptoSSL->isChecked();
    m.NomeRemetente = Aparado(edtNomeEmpresa);
    m.Remetente = Aparado(edtDe);
    m.Para = Texto(edtPara);
    m.Assunto = Texto(edtAssunto);
    // toPlainText separates lines with "\n", while mail text uses "\r\n": "a\nb" becomes "a\r\nb".
    std::string corpo = plat::ReplaceAll(FromQString(mmMensagem->toPlainText()), "\n", "\r\n");
    // A blank message is sent as two spaces, so the body is never an empty text.
    m.Corpo = plat::Trim(corpo).empty() ? std::string("  ") : corpo;
}

std::uint16_t TfEnviarEmailNFCe::FEnviaSMTP(bool levantaErros) {
    // A port that is not a whole number fails before any connection.
    const int porta = plat::StrToInt(plat::Trim(Texto(edtPorta)));
    // Missing input always warns on screen and returns 0, even with levantaErros true; a caller
    // that runs without the form must fill the recipient and subject beforehand.
    if (EmBranco(edtPara)) {
        Falha("E-mail de destino não pode ficar em branco.", edtPara, false);
        return 0;
    }
    if (EmBranco(edtAssunto)) {
        Falha("Assunto não pode ficar em branco.", edtAssunto, false);
        return 0;
    }
    lblWait->setText(ToQString("Aguarde... enviando e-mail"));
    lblWait->show();
    TContaSMTP conta;
    TMensagemEmail mensagem;
    PPreparaMensagem(conta, mensagem);
    conta.Porta = porta;
    const std::string anexo = plat::Trim(FromQString(lblAnexo->text()));
    // The path in lblAnexo counts only while Anexos is empty; otherwise the list alone is used. In
    // both cases an attachment switches the body to HTML.
    if (Anexos.empty() && !anexo.empty()) {
        mensagem.Html = true;
        mensagem.Anexos.push_back(anexo);
    } else if (!Anexos.empty()) {
        mensagem.Html = true;
        for (const std::string& a : Anexos) mensagem.Anexos.push_back(plat::Trim(a));
    }

    IEnvioEmail& envio = Envio();
    // Connecting and sending have separate try blocks so that the user learns which step failed.
    // Only a connection failure opens the settings page, since that is where its cause can be
    // corrected.
    try {
        envio.Conecta(conta);
    } catch (const std::exception& e) {
        MostraPagina(tbsMain, tsConfiguracao);
        lblWait->hide();
        const std::string texto = std::string("Não foi possível conectar ao servidor de e-mail.\rReveja suas "
                                              "configurações.\r\nMotivo:") + e.what();
        if (levantaErros) throw plat::Exception(texto);
        Aviso(texto);
        return 0;
    }
    try {
        envio.Envia(mensagem);
    } catch (const std::exception& e) {
        // Once Conecta has succeeded, both the failing and the successful path must end in
        // Desconecta before leaving.
        envio.Desconecta();
        lblWait->hide();
        const std::string texto = std::string("Não foi possível enviar o e-mail ao destinatário.\rVerifique o "
                                              "e-mail de destino.\r\nMotivo:") + e.what();
        if (levantaErros) throw plat::Exception(texto);
        Aviso(texto);
        return 0;
    }
    lblWait->setText(ToQString("E-mail(s) enviado(s) com sucesso!"));
    // The call returns at once and the success text stays for half a second. With lblWait as the
    // timer's receiver, Qt drops the call if the label is destroyed first.
    QTimer::singleShot(500, lblWait, &QLabel::hide);
    envio.Desconecta();
    return 1;
}

// Makes no check of its own for a blank recipient or subject, unlike FEnviaSMTP: the user can
// still complete the draft in the mail program.
std::uint16_t TfEnviarEmailNFCe::FEnviaOutlook(bool levantaErros) {
    bool enviado = false;
    try {
        TMensagemEmail m;
        m.NomeRemetente = Texto(edtNomeEmpresa);
        m.Remetente = Texto(edtDe);
        m.Para = Texto(edtPara);
        m.Assunto = Texto(edtAssunto);
        m.Corpo = plat::ReplaceAll(FromQString(mmMensagem->toPlainText()), "\n", "\r\n");
        const std::string anexo = plat::Trim(FromQString(lblAnexo->text()));
        if (Anexos.empty() && !anexo.empty()) Anexos.push_back(anexo);
        m.Anexos = Anexos;
        enviado = Envio().EnviaPeloProgramaDeEmail(m);
    } catch (const std::exception&) {
        // Replaces the original cause with one fixed text and is raised whatever levantaErros
        // says; the flag governs only the case below, where the transport answers false without
        // throwing.
        throw plat::Exception("Email não foi enviado!");
    }
    if (!enviado && levantaErros) throw plat::Exception("Email não foi enviado!");
    // A message the mail program did not send is not reported as sent.
    return enviado ? 1 : 0;
}

std::uint16_t TfEnviarEmailNFCe::EnviarEmail(bool levantaErros) {
    return OpcaoEnvio() == 0 ? FEnviaSMTP(levantaErros) : FEnviaOutlook(levantaErros);
}

void TfEnviarEmailNFCe::btEnviarClick() {
    // Sends what the controls hold now, saved or not. The catch is needed even with false passed,
    // because a bad port and a failing mail program still raise, and an exception must not leave a
    // slot into Qt's event loop.
    try {
        if (OpcaoEnvio() == 0) FEnviaSMTP(false);
        else FEnviaOutlook(false);
    } catch (const std::exception& e) {
        Aviso(e.what());
    }
}
