/*
 * Keeps the e-mail settings in ConfigMail.ini and sends one message with them, either by SMTP or
 * through the computer's mail program. The form's controls are the working copy of the settings:
 * CarregaConfiguracao fills them from the file, GravaConfiguracao writes them back, and the
 * sending methods read the controls and not the file. A caller may use the form without showing
 * it, since the constructor already loads the settings; it sets the recipient, subject, Partes and
 * Anexos and then calls EnviarEmail. That method picks the path by the chosen option, and its
 * argument decides whether a failed delivery throws or is shown on screen. TMail is the step that
 * hands a draft to the external program and waits for its exit code.
 */
#include "nfe/ui/enviaremail.h"

#include <algorithm>
#include <exception>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/provedoresemail.h"
#include "nfe/sending/utilnfe.h"
#include "platform/qt/enterbotao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/mail/mail.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The destructor resets this pointer when it refers to the form being destroyed, so it is not left
// dangling.
TfEnviarEmail* fEnviarEmail = nullptr;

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

// Used here for the one key that is read and written directly, AUTENTICASERVIDORHH; the other
// settings go through configmail.
constexpr const char* kSecao = "Email";

// Asks Firebird's system catalogue whether PARASAT has a CODEMPRESA column. A database without the
// table just gives a count of 0, where selecting from the table itself would fail.
bool ExisteTabelaSAT(plat::db::Connection& cn) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PARASAT' AND "
             "RDB$FIELD_NAME = 'CODEMPRESA'");
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

// Searches a lower-case copy but replaces in the original, so positions must agree in both. The
// search resumes after the inserted text, so a replacement that contains the searched text is not
// replaced again. In "a<BR>b" with "<br>" and "\r", the match is at 1, four characters become one
// and the search goes on from 2. The searched text must not be empty, or it would match at every
// position.
std::string SubstituiSemCaixa(std::string texto, const std::string& procurado, const std::string& novo) {
    const std::string alvo = plat::LowerCase(procurado);
    for (std::size_t p = plat::LowerCase(texto).find(alvo); p != std::string::npos;
         p = plat::LowerCase(texto).find(alvo, p + novo.size()))
        texto.replace(p, procurado.size(), novo);
    return texto;
}

} // namespace

// ---- TMail

void TMail::Enviar() {
    // Stands as the result until the program's exit code replaces it, so a program that could not
    // be started leaves 26 here.
    Resultado = 26;
    plat::mail::MailDraft d;
    // Destinatarios holds one recipient per line. Carriage returns are dropped and blank lines
    // skipped: "a\r\n\r\nb" gives two recipients, a and b.
    for (const std::string& l : plat::SplitString(plat::ReplaceAll(Destinatarios, "\r", ""), "\n"))
        if (!plat::Trim(l).empty()) d.to.push_back(plat::Trim(l));
    d.subject = Assunto;
    d.body = Corpo;
    // Anexos is a pointer to the caller's list, and null means no attachments. The list has to
    // live until Enviar has read it.
    if (Anexos) d.attachments = *Anexos;
    std::unique_ptr<plat::Process> p;
    try {
        p = plat::StartProcess(plat::mail::MailProgram(), plat::mail::MailCommandArgs(d), plat::ProcessOptions{});
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível abrir o programa de e-mail: ") + e.what());
    }
    // The exit code is meaningful once the program has ended, so the call blocks here until then.
    p->WaitFor(-1);
    Resultado = p->ExitCode();
}

// ---- the form

TfEnviarEmail::TfEnviarEmail(QWidget* owner, IEnvioEmail* envio, plat::db::Connection* conexao)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      envio_(envio), conexao_(conexao) {
    // Both pointers may be null: Envio() and the database methods then fall back to the
    // application's shared objects. The form does not delete either of them.
    setObjectName("fEnviarEmail");
    setWindowTitle(ToQString("Formulário de Configuração e Envio de E-mails"));
    setFixedSize(470, 400);
    setModal(true);

    tbsMain = new QTabWidget(this);
    tbsMain->setObjectName("tbsMain");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(tbsMain);
    tbsMain->setGeometry(6, 6, 458, 346);
    // This page must stay at index 0, the one TrocaPagina lets the user enter without checks.
    tsConfiguracao = new QWidget();
    tsConfiguracao->setObjectName("tsConfiguracao");
    tbsMain->addTab(tsConfiguracao, ToQString("Configuração"));
    tsEnvio = new QWidget();
    tsEnvio->setObjectName("tsEnvio");
    tbsMain->addTab(tsEnvio, ToQString("Envio"));

    QWidget* c = tsConfiguracao;
    Rotulo("lblNomeEmpresa", "Nome do remetente:", c, 8, 10, 130);
    edtNomeEmpresa = Edit("edtNomeEmpresa", c, 140, 10, 300);
    Rotulo("lblEmailDe", "Email do remetente:", c, 8, 38, 130);
    edtDe = Edit("edtDe", c, 140, 38, 300);
    Rotulo("lblSMTP", "Servidor SMTP:", c, 8, 66, 130);
    edtSMTP = Edit("edtSMTP", c, 140, 66, 300);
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
    openvio->setGeometry(8, 190, 220, 80);
    opcoes_ = new QButtonGroup(this);
    const char* const itens[] = {"Via Componente Nativo", "Via MS - Outlook"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(ToQString(itens[i]), openvio);
        r->setObjectName(i == 0 ? "openvioNativo" : "openvioOutlook");
        r->setGeometry(10, 22 + i * 26, 200, 22);
        // The button's id is the option itself: 0 sends by SMTP and 1 by the mail program.
        // OpcaoEnvio returns it and it is saved in the settings, so the order of the captions
        // can't be changed freely.
        opcoes_->addButton(r, i);
    }
    opcoes_->button(0)->setChecked(true);
    chkCriptoSSL = new QCheckBox(ToQString("Criptografia SSL"), c);
    chkCriptoSSL->setObjectName("chkCriptoSSL");
    chkCriptoSSL->setGeometry(240, 196, 200, 22);
    chkAutenticaServidorhh = new QCheckBox(ToQString("Autenticar somente servidor da hospedagem"), c);
    chkAutenticaServidorhh->setObjectName("chkAutenticaServidorhh");
    // A line of its own under the sending options: its caption is longer than the room beside them,
    // and its help button follows the whole caption.
    chkAutenticaServidorhh->setGeometry(8, 278, 404, 22);
    btInfoServidor = Botao("btInfoServidor", "?", c, 420, 277, 24);

    QWidget* t = tsEnvio;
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
    btTestar = Botao("btTestar", "&Testar Envio", t, 330, 280, 110);

    btLimpar = Botao("btLimpar", "&Limpar", this, 6, 362, 100);
    btSalvar = Botao("btSalvar", "&Salvar configurações", this, 206, 362, 150);
    btSair = Botao("btSair", "S&air", this, 364, 362, 100);

    plat::qt::FiltraControlesDaTela(this, this);

    connect(btSalvar, &QPushButton::clicked, this, [this] { SalvarClick(); });
    connect(btTestar, &QPushButton::clicked, this, [this] {
        // EnviarEmail(false) can still throw, for instance when the mail program fails to start,
        // and an exception must not escape from a slot into Qt's event loop.
        try {
            EnviarEmail(false);
        } catch (const std::exception& e) {
            Aviso(e.what());
        }
    });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { LimparClick(); });
    connect(btInfoServidor, &QPushButton::clicked, this, [] {
        Informa("Com esta opção marcada, somente servidores SMTP da hospedagem contratada são autenticados.");
    });
    // The handlers use clicked and idClicked, which answer the user and not setChecked. Loading
    // the settings therefore doesn't run them; with toggled, it could clear the user and password.
    connect(cbxAutenticado, &QCheckBox::clicked, this, [this] { AutenticadoClick(); });
    connect(chkAutenticaServidorhh, &QCheckBox::clicked, this, [this] {
        // Ticking this box ticks SSL too, but unticking it leaves SSL as it is.
        if (chkAutenticaServidorhh->isChecked()) chkCriptoSSL->setChecked(true);
    });
    connect(opcoes_, &QButtonGroup::idClicked, this, [this](int) { OpcaoClick(); });
    connect(tbsMain, &QTabWidget::currentChanged, this, [this](int i) { TrocaPagina(i); });

    // The default for when there is no settings file; if there is one, the call below replaces it.
    // As no clicked signal is emitted, SSL is not ticked by this.
    chkAutenticaServidorhh->setChecked(true);
    CarregaConfiguracao();
}

TfEnviarEmail::~TfEnviarEmail() {
    if (fEnviarEmail == this) fEnviarEmail = nullptr;
}

IEnvioEmail& TfEnviarEmail::Envio() const { return envio_ ? *envio_ : EnvioEmail(); }

// checkedId gives -1 when no button is checked, which becomes 0, the SMTP option.
int TfEnviarEmail::OpcaoEnvio() const { return std::max(0, opcoes_->checkedId()); }

void TfEnviarEmail::SetOpcaoEnvio(int opcao) {
    // An id with no button, such as an unexpected value in the file, leaves the present choice.
    if (QAbstractButton* b = opcoes_->button(opcao)) b->setChecked(true);
}

std::string TfEnviarEmail::ArquivoConfiguracao() const { return plat::BesideExe("ConfigMail.ini"); }

void TfEnviarEmail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // Reloading then would discard what the user has typed.
    if (e->spontaneous()) return;
    RegistraUsoRotina("TfEnviarEmail", FromQString(windowTitle()));
    CarregaConfiguracao();
}

// Makes Enter and the up arrow move between fields and notes whether Enter caused the move, which
// is what CampoSaida needs to know. Returning true stops the key from reaching the control.
bool TfEnviarEmail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (plat::qt::EnterPressionaBotaoDeComando(watched, ke)) return true;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The message box keeps Enter, and the up arrow below, for its own editing.
            if (watched == mmMensagem) break;
            // Set before the focus moves, because FocusOut arrives during focusNextChild and
            // CampoSaida reads the value there.
            ultimaTecla_ = 13;
            focusNextChild();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
            if (watched == mmMensagem) break;
            focusPreviousChild();
            return true;
        default: break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Forgets Enter once a key is released, so leaving a field later with the mouse is not
        // checked.
        ultimaTecla_ = 0;
    } else if (event->type() == QEvent::FocusOut) {
        CampoSaida(watched);
    }
    return QDialog::eventFilter(watched, event);
}

// Warns, goes to the field and returns false, so that a check can end with "return Falha(...)".
// The page is changed before the focus is set, since a field on a hidden page can't take it;
// fields of the sending page pass false to stay there.
bool TfEnviarEmail::Falha(const std::string& texto, QWidget* campo, bool mostraConfiguracao) {
    Aviso(texto);
    if (mostraConfiguracao) MostraPagina(tbsMain, tsConfiguracao);
    Foca(campo);
    return false;
}

// Only a field that Enter leaves is checked.
void TfEnviarEmail::CampoSaida(QObject* campo) {
    if (ultimaTecla_ != 13) return;
    // Cleared before any warning, since the warning and the return to the field move the focus
    // again and would otherwise start another check.
    ultimaTecla_ = 0;
    // For both addresses blankness is tested before the format, because EmailValido accepts an
    // empty text.
    if (campo == edtNomeEmpresa && EmBranco(edtNomeEmpresa))
        Falha("Nome do remetente não pode ficar em branco. ", edtNomeEmpresa);
    else if (campo == edtDe && EmBranco(edtDe))
        Falha("E-mail não pode ficar em branco.", edtDe);
    else if (campo == edtDe && !EmailValido(Aparado(edtDe)))
        Falha("E-mail de envio inválido.", edtDe);
    else if (campo == edtSMTP && EmBranco(edtSMTP))
        Falha("Servidor SMTP não pode ficar em branco. ", edtSMTP);
    else if (campo == edtSMTP && Aparado(edtSMTP).size() <= 3)
        Falha("Servidor SMTP inválido. É necessário um para enviar e-mails. ", edtSMTP);
    else if (campo == edtUsuario && EmBranco(edtUsuario))
        Falha("Usuário não pode ficar em branco. ", edtUsuario);
    else if (campo == edtSenha && EmBranco(edtSenha))
        Falha("Senha não pode ficar em branco. ", edtSenha);
    else if (campo == edtPara && EmBranco(edtPara))
        Falha("E-mail não pode ficar em branco.", edtPara, false);
    else if (campo == edtPara && !EmailValido(Aparado(edtPara)))
        Falha("E-mail de destino inválido.", edtPara, false);
}

// Sends the user back to the settings page when the settings were not started, when authentication
// lacks user or password, or when they were never saved. The complete check is
// ValidaConfiguracao's, on saving. Going back raises the same signal with index 0, which returns
// at once.
void TfEnviarEmail::TrocaPagina(int indice) {
    if (mudandoPagina_ || indice == 0) return;
    if ((EmBranco(edtNomeEmpresa) && EmBranco(edtDe) && EmBranco(edtSMTP)) || !AutenticacaoPreenchida()) {
        Aviso("Preencher todas as informações de configuração. ");
        MostraPagina(tbsMain, tsConfiguracao);
        return;
    }
    if (!plat::FileExists(ArquivoConfiguracao())) {
        Aviso("É necessário antes salvar as configurações para ser gerado o arquivo ConfigMail.ini.");
        MostraPagina(tbsMain, tsConfiguracao);
    }
}

void TfEnviarEmail::AutenticadoClick() {
    const bool marcado = cbxAutenticado->isChecked();
    // Unticking discards the user and password instead of just disabling them, so ticking the box
    // again starts from empty fields.
    if (!marcado) {
        edtUsuario->clear();
        edtSenha->clear();
    }
    pnlAutenticado->setEnabled(marcado);
    lblUsuario->setEnabled(marcado);
    lblSenha->setEnabled(marcado);
}

// Leaving SMTP clears the server, user and password. Coming back enables the fields again and
// ticks authentication, but the texts do not return and both other boxes start unticked.
void TfEnviarEmail::OpcaoClick() {
    const bool smtp = OpcaoEnvio() == 0;
    if (!smtp) {
        edtSMTP->clear();
        edtUsuario->clear();
        edtSenha->clear();
    }
    edtSMTP->setEnabled(smtp);
    cbxAutenticado->setChecked(smtp);
    cbxAutenticado->setEnabled(smtp);
    chkCriptoSSL->setChecked(false);
    chkCriptoSSL->setEnabled(smtp);
    chkAutenticaServidorhh->setChecked(false);
    chkAutenticaServidorhh->setEnabled(smtp);
    // Called directly because the setChecked above emits no clicked signal, and the panel must
    // follow the new state.
    AutenticadoClick();
}

// Empties the controls and leaves the settings file alone. The file goes away when the user then
// saves with everything blank.
void TfEnviarEmail::LimparClick() {
    for (QLineEdit* e : {edtNomeEmpresa, edtDe, edtSMTP, edtUsuario, edtSenha, edtPara, edtAssunto}) e->clear();
    mmMensagem->clear();
    lblAnexo->clear();
    lblDe->clear();
    MostraPagina(tbsMain, tsConfiguracao);
}

void TfEnviarEmail::SalvarClick() {
    const std::string arquivo = ArquivoConfiguracao();
    // Saving with all five fields blank means removing the settings: the file is deleted, the form
    // stays open and no validation is done.
    if (EmBranco(edtNomeEmpresa) && EmBranco(edtDe) && EmBranco(edtSMTP) && EmBranco(edtUsuario) &&
        EmBranco(edtSenha)) {
        if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
        Informa("Configurações salvas com sucesso.");
        return;
    }
    // A notice only: the saving goes on after it.
    if (plat::LowerCase(Texto(edtDe)).find("yahoo") != std::string::npos)
        Informa("O Yahoo não oferece mais a opção de gerar senhas de aplicativo,\r\nque são necessárias para "
                "configurar o acesso à sua conta de e-mail.\r\nIsso pode resultar em problemas de funcionamento.");
    if (!ValidaConfiguracao()) return;
    try {
        GravaConfiguracao();
        // Reads the file back, so the controls and the sender line show what was really stored. A
        // failure here is reported as a failure to save, and the form stays open.
        CarregaConfiguracao();
    } catch (const std::exception& e) {
        Aviso(std::string("Ocorreu o seguinte erro ao salvar os dados :") + e.what());
        return;
    }
    Informa("As configurações foram salvas com sucesso.\rO formulário irá ser fechado para que as informações "
            "sejam gravadas.");
    accept();
}

// Without authentication there is nothing to fill, so the answer is true; otherwise both fields
// are needed.
bool TfEnviarEmail::AutenticacaoPreenchida() const {
    return !cbxAutenticado->isChecked() || (!EmBranco(edtUsuario) && !EmBranco(edtSenha));
}

// Stops at the first fault, with the focus on its field, and returns true when there is none.
bool TfEnviarEmail::ValidaConfiguracao() {
    if (EmBranco(edtNomeEmpresa)) return Falha("Nome do remetente não pode ficar em branco. ", edtNomeEmpresa);
    if (EmBranco(edtDe)) return Falha("E-mail não pode ficar em branco. ", edtDe);
    if (!EmailValido(Aparado(edtDe))) return Falha("E-mail de envio inválido.", edtDe);
    // The mail program uses its own account, so server and user are not required for option 1.
    if (OpcaoEnvio() == 1) return true;
    if (EmBranco(edtSMTP)) return Falha("Servidor SMTP não pode ficar em branco. ", edtSMTP);
    // Needs at least four characters: "abc" has 3 and is refused, "a.bc" has 4 and passes.
    if (Aparado(edtSMTP).size() <= 3)
        return Falha("Servidor SMTP Inválido. É necessário um para enviar e-mails.", edtSMTP);
    if (cbxAutenticado->isChecked()) {
        if (EmBranco(edtUsuario)) return Falha("Usuário não pode ficar em branco.", edtUsuario);
        if (EmBranco(edtSenha)) return Falha("Senha não pode ficar em branco.", edtSenha);
    }
    return true;
}

// Fills the controls from the file, or shows the settings page with the controls unchanged if
// there is none. It runs from the constructor, at each non-spontaneous show and after a save, so
// it must bear being repeated.
void TfEnviarEmail::CarregaConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    if (plat::FileExists(arquivo)) {
        TConfigMail c;
        // The present texts go in as starting values, and below the two fields are replaced only
        // if the reading reports that it found them.
        c.Usuario = Texto(edtUsuario);
        c.Senha = Texto(edtSenha);
        const TLeituraConfigMail lido = configmail::Le(arquivo, c);
        edtNomeEmpresa->setText(ToQString(c.NomeEmpresa));
        edtDe->setText(ToQString(c.De));
        edtSMTP->setText(ToQString(c.ServidorSmtp));
        cbxAutenticado->setChecked(c.Autenticado);
        chkCriptoSSL->setChecked(c.SSL);
        chkAutenticaServidorhh->setChecked(plat::TIniFile(arquivo).ReadString(kSecao, "AUTENTICASERVIDORHH", "S") == "S");
        // Selecting the option by code doesn't run OpcaoClick, which would clear the server just
        // loaded.
        SetOpcaoEnvio(c.OpcaoEnvio);
        if (lido.usuarioLido) edtUsuario->setText(ToQString(c.Usuario));
        if (lido.senhaLida) edtSenha->setText(ToQString(c.Senha));
        // Rewrites the file at once when the reading reports values stored without encoding. It
        // has to be the last step, because GravaConfiguracao takes the values from the controls,
        // and any not yet filled would be saved as they were.
        if (lido.gravadoSemCodificar) GravaConfiguracao();
    } else {
        MostraPagina(tbsMain, tsConfiguracao);
    }
    AtualizaDe();
    // The state that AutenticadoClick gives after a click is applied here by hand, without
    // clearing the user and password.
    pnlAutenticado->setEnabled(cbxAutenticado->isChecked());
    lblUsuario->setEnabled(cbxAutenticado->isChecked());
    lblSenha->setEnabled(cbxAutenticado->isChecked());
}

void TfEnviarEmail::GravaConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    TConfigMail c;
    // The point of sale's own keys (its port) stay as they were.
    if (plat::FileExists(arquivo)) configmail::Le(arquivo, c);
    c.OpcaoEnvio = OpcaoEnvio();
    c.NomeEmpresa = Texto(edtNomeEmpresa);
    c.De = Texto(edtDe);
    c.ServidorSmtp = Texto(edtSMTP);
    c.Autenticado = cbxAutenticado->isChecked();
    c.Usuario = Texto(edtUsuario);
    c.Senha = Texto(edtSenha);
    c.SSL = chkCriptoSSL->isChecked();
    configmail::Grava(arquivo, c);
    // This key is not part of TConfigMail, so it is written separately once Grava has finished
    // with the file.
    plat::TIniFile(arquivo).WriteString(kSecao, "AUTENTICASERVIDORHH", chkAutenticaServidorhh->isChecked() ? "S" : "N");
}

void TfEnviarEmail::AtualizaDe() { lblDe->setText(ToQString(Texto(edtNomeEmpresa) + " - " + Texto(edtDe))); }

// Checks the form of the text alone, not whether the mailbox exists, and looks at the first 255
// characters. An empty text passes, so callers that need an address test for blank first.
bool TfEnviarEmail::EmailValido(const std::string& email) {
    const std::string s = plat::Copy(plat::LowerCase(email), 1, 255);
    if (s.empty()) return true;
    const int n = static_cast<int>(s.size());
    // Positions count from 1 and 0 means absent. Both are first occurrences: "x@y" gives arroba 2
    // and ponto 0, and is refused for having no dot.
    const int arroba = plat::Pos("@", s);
    const int ponto = plat::Pos(".", s);
    if (arroba == 0 || ponto == 0) return false;
    if (arroba == 1 || arroba == n) return false;
    if (s.front() == ',') return false;
    if (ponto == n) return false;
    if (arroba == ponto + 1 || ponto == arroba + 1) return false;
    // find_first_of compares single bytes, so a symbol stored in several bytes also refuses text
    // that shares just one of them.
    static const std::string invalidos = "!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/\\|[]{}ºª";
    if (s.find_first_of(invalidos) != std::string::npos) return false;
    if (plat::Pos("..", s) > 0) return false;
    if (std::count(s.begin(), s.end(), '@') > 1) return false;
    if (s.back() == '.' || s.front() == '.' || s.front() == '_' || s.front() == '-') return false;
    // Refuses "com" glued to the @ when no ".com" appears anywhere. With the @ at 4, a first "com"
    // at 5 starts the domain, and one at 1 ends right before the @, since 1 + 3 = 4.
    const int com = plat::Pos("com", s);
    if (com > 0 && (com == arroba + 1 || com + 3 == arroba) && plat::Pos(".com", s) == 0) return false;
    const int hifen = plat::Pos("-", s);
    if (hifen > 0 && (hifen == arroba - 1 || hifen == arroba + 1)) return false;
    return true;
}

int TfEnviarEmail::RetornaPortaSMTP() {
    plat::db::Connection& cn = conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
    plat::db::Query q(cn);
    q.SetSQL("SELECT PORTACOMUNICACAO FROM PARACAD");
    q.Open();
    const int porta = q.Eof() || q.FieldByName("PORTACOMUNICACAO").IsNull()
                          ? 0
                          : plat::StrToIntDef(plat::Trim(q.FieldByName("PORTACOMUNICACAO").AsString()), 0);
    // No row, a null, text that is not a number, zero and a negative value all lead to 25, the
    // standard SMTP port.
    return porta > 0 ? porta : 25;
}

// When levantaErro is true, failed deliveries throw, for callers that send in a loop; when false,
// the SMTP path warns and returns false.
bool TfEnviarEmail::EnviarEmail(bool levantaErro) {
    return OpcaoEnvio() == 0 ? EnviarSMTP(levantaErro) : EnviarOutlook(levantaErro);
}

bool TfEnviarEmail::EnviarSMTP(bool levantaErro) {
    ExtraiLibEay();
    ExtraiSSLeay();
    TContaSMTP conta;
    conta.Porta = RetornaPortaSMTP();
    // These two checks warn and return false whatever levantaErro says, so a caller that relies on
    // exceptions must fill both fields beforehand.
    if (EmBranco(edtPara)) return Falha("E-mail de destino não pode ficar em branco.", edtPara, false);
    if (EmBranco(edtAssunto)) return Falha("Assunto não pode ficar em branco.", edtAssunto, false);
    lblWait->setText(ToQString("Aguarde... enviando e-mail"));
    lblWait->show();

    conta.Autenticado = cbxAutenticado->isChecked();
    if (conta.Autenticado) {
        conta.Usuario = Aparado(edtUsuario);
        conta.Senha = Aparado(edtSenha);
    }
    conta.Servidor = Aparado(edtSMTP);
    conta.SSL = chkCriptoSSL->isChecked();
    // In milliseconds: 60000 is one minute.
    conta.TempoLimiteMs = 60000;
    TMensagemEmail m;
    m.NomeRemetente = Aparado(edtNomeEmpresa);
    m.Remetente = Aparado(edtDe);
    m.Para = Texto(edtPara);
    m.Assunto = Texto(edtAssunto);
    // Qt separates lines with "\n" while mail expects "\r\n", so "a\nb" becomes "a\r\nb".
    std::string corpo = plat::ReplaceAll(FromQString(mmMensagem->toPlainText()), "\n", "\r\n");
    // Two spaces stand in for an empty text, so the body is never empty.
    if (corpo.empty()) corpo = "  ";
    m.Corpo = corpo;
    m.Html = true;
    const std::string anexo = plat::Trim(FromQString(lblAnexo->text()));
    const bool gmail = EmailGmailBR(Texto(edtPara));
    plat::db::Connection& cn = conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
    // The first case that fits decides the parts: those given by the caller, then the Anexos list
    // where the PARASAT column exists, then the single file named in lblAnexo. If none fits, Corpo
    // goes alone, marked as HTML.
    if (!Partes.empty()) {
        m.Partes = Partes;
        for (const std::string& a : Anexos) m.Anexos.push_back(plat::Trim(a));
    } else if (!Anexos.empty() && ExisteTabelaSAT(cn)) {
        m.Partes.push_back({"text/html", corpo});
        // The second part repeats the HTML for recipients that EmailGmailBR recognizes and is an
        // empty plain text for the others.
        m.Partes.push_back(gmail ? std::make_pair(std::string("text/html"), corpo)
                                 : std::make_pair(std::string("text/plain"), std::string()));
        for (const std::string& a : Anexos) m.Anexos.push_back(plat::Trim(a));
    } else if (!anexo.empty()) {
        m.Partes.push_back({"text/html", corpo});
        m.Partes.push_back(gmail && plat::Trim(corpo).empty() ? std::make_pair(std::string("text/html"), corpo)
                                                              : std::make_pair(std::string("text/plain"), std::string()));
        m.Anexos.push_back(anexo);
    }

    IEnvioEmail& envio = Envio();
    try {
        // The inner try handles one particular message, compared without regard to case. Any other
        // error, or a second failure, goes to the outer catch and is reported there.
        try {
            envio.Conecta(conta);
        } catch (const std::exception& e) {
            // One more try when the TLS library could not be loaded the first time.
            if (plat::UpperCase(e.what()) != "COULD NOT LOAD SSL LIBRARY.") throw;
            envio.Desconecta();
            envio.Conecta(conta);
        }
    } catch (const std::exception& e) {
        // The settings page comes up because the text asks the user to review it; this happens
        // before the throw too.
        MostraPagina(tbsMain, tsConfiguracao);
        lblWait->hide();
        const std::string texto =
            std::string("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:") +
            e.what();
        if (levantaErro) throw plat::Exception(texto);
        Aviso(texto);
        return false;
    }
    try {
        envio.Envia(m);
    } catch (const std::exception& e) {
        // Envio() may be a shared object, so the connection is closed before the failure is
        // reported or thrown.
        envio.Desconecta();
        lblWait->hide();
        const std::string texto =
            std::string("Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail do remetente.\r\nMotivo:") +
            e.what();
        if (levantaErro) throw plat::Exception(texto);
        Aviso(texto);
        return false;
    }
    lblWait->setText(ToQString("E-mail(s) enviado(s) com sucesso!"));
    // The success text stays for 3.5 seconds. With lblWait as the timer's context, Qt drops the
    // call if the form is destroyed sooner, as happens when EnviarEmailNFSe discards it right
    // after sending.
    QTimer::singleShot(3500, lblWait, &QLabel::hide);
    envio.Desconecta();
    return true;
}

// Sends the message box's text, turned into plain text, and the attachments; Partes is not used on
// this path.
bool TfEnviarEmail::EnviarOutlook(bool levantaErro) {
    TMail mail;
    try {
        mail.NomeRemetente = Texto(edtNomeEmpresa);
        mail.Remetente = Texto(edtDe);
        mail.Destinatarios = Texto(edtPara);
        mail.Assunto = Texto(edtAssunto);
        mail.Corpo = TextoDoHTML(FromQString(mmMensagem->toPlainText()));
        const std::string anexo = plat::Trim(FromQString(lblAnexo->text()));
        if (!anexo.empty()) Anexos.push_back(anexo);
        // Points to the form's own list, which outlives mail.
        mail.Anexos = &Anexos;
        // The mail program's window comes up in front; the NFS-e progress window would cover it.
        struct ProgressoEscondido {
            // Hides the progress window now, and the destructor brings it back on every way out,
            // an exception from Enviar included. If it was not showing, havia is false and it is
            // not opened.
            bool havia = EsconderProgressoNFSe();
            ~ProgressoEscondido() {
                if (havia) MostrarProgressoNFSe();
            }
        } progresso;
        mail.Enviar();
    } catch (const std::exception&) {
        // Whatever went wrong is replaced by this one text, and it is thrown even when levantaErro
        // is false.
        throw plat::Exception("Email não foi enviado!");
    }
    // Here the program did run but its result doesn't count as sent. That throws only on request;
    // otherwise the false is returned without a message.
    if (levantaErro && !mail.Enviado()) throw plat::Exception("Usuário não permitiu o envio.");
    return mail.Enviado();
}

// Reduces the HTML to text by replacing known tags, not by parsing. Tags are matched in any case
// but without attributes. Text with neither <html> nor <br> is returned as it is; with only <br>,
// "a<br>b" becomes "a\rb".
std::string TfEnviarEmail::TextoDoHTML(const std::string& html) {
    const std::string maiusculo = plat::UpperCase(html);
    if (maiusculo.find("<HTML>") == std::string::npos) {
        if (plat::LowerCase(html).find("<br>") == std::string::npos) return html;
        return SubstituiSemCaixa(SubstituiSemCaixa(html, "<br>", "\r"), "&nbsp;", "\n");
    }
    std::string t = html;
    const auto estilo = plat::LowerCase(t).find("<style>");
    const auto fimEstilo = plat::LowerCase(t).find("</style>");
    // Cuts the style block, whose rules would otherwise appear as text. The 8 is the length of
    // "</style>".
    if (estilo != std::string::npos && fimEstilo != std::string::npos)
        t = t.substr(0, estilo) + t.substr(fimEstilo + 8);
    // Searched after the style is cut, because that shifts the positions. The text before the
    // table goes to r and the text after it to resto, 8 being also the length of "</table>".
    const auto tabela = plat::LowerCase(t).find("<table>");
    std::string resto;
    const auto fimTabela = plat::LowerCase(t).find("</table>");
    if (fimTabela != std::string::npos) resto = t.substr(fimTabela + 8);
    std::string r = tabela != std::string::npos ? t.substr(0, tabela) : t;
    if (tabela != std::string::npos) {
        // The whole source can be passed, since TextoDaTabela takes just the lines with cell tags.
        std::vector<std::string> linhas = plat::SplitString(plat::ReplaceAll(html, "\r", ""), "\n");
        r += TextoDaTabela(linhas) + resto;
    }
    // Sweeps out the tags that are left, including a </tr> that TextoDaTabela copied along with a
    // cell.
    for (const char* palavra : {"<HTML>", "</HTML>", "<HEAD>", "</HEAD>", "<TITLE>", "</TITLE>", "<BODY>", "</BODY>",
                                "<TABLE>", "</TABLE>", "<TR>", "</TR>"})
        r = SubstituiSemCaixa(r, palavra, "");
    r = SubstituiSemCaixa(r, "<P>", "\r");
    for (const char* t2 : {"</P>", "<>", "</>"}) r = SubstituiSemCaixa(r, t2, "");
    return r;
}

// Joins the cells into linha until a </tr> closes the row. After a first line, "<td>A</td>",
// "<td>B</td>" and "</tr>" give "A | B | " and an empty line. Cells with no </tr> after them are
// not returned.
std::string TfEnviarEmail::TextoDaTabela(const std::vector<std::string>& linhas) {
    std::string saida, linha;
    // Starts at the second line; the one at index 0 is passed over.
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        const std::string l = linhas[i];
        const std::string b = plat::LowerCase(l);
        // A line goes through one branch at most, header cells first. A line with none of these
        // tags adds nothing, while a </td> alone still adds its separator.
        if (b.find("<th>") != std::string::npos)
            linha += SubstituiSemCaixa(SubstituiSemCaixa(l, "<th>", ""), "</th>", " | ");
        else if (b.find("<td>") != std::string::npos)
            linha += SubstituiSemCaixa(SubstituiSemCaixa(l, "<td>", ""), "</td>", " | ");
        else if (plat::Trim(b) == "</td>")
            linha += " " + SubstituiSemCaixa(l, "</td>", " | ");
        // Tested apart from the cell branches, so a line holding both a cell and </tr> adds the
        // cell and then ends the row.
        if (b.find("</tr>") != std::string::npos) {
            saida += linha + "\r\n\r\n";
            linha.clear();
        }
    }
    return saida;
}
