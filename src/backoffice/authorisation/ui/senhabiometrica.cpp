/*
 * Matches a finger on the process-wide reader against the customers' fingerprints and leaves the
 * matched customer's code in CodClienteBiometria. Mostra runs the dialog modally; showing it
 * queues FormShow, which reads the reader model and calls PVerificaLeitorBiometrico to start the
 * reader and hook its result. A result goes to PVerificaSenhaBiometrica, which either shows the
 * customer and waits for "&Ok" or counts a failed try. Closing goes through done(), which stops
 * the reader and withdraws the hooks, but LeitorBiometrico itself is not deleted here.
 */
#include "backoffice/authorisation/ui/senhabiometrica.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/comum.h"
#include "backoffice/authorisation/ui/senhaliberacao.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFSenhaBiometrica* FSenhaBiometrica = nullptr;

namespace {

const char* kInstrucao = "Coloque o dedo sobre o leitor e aguarde a identificação.";

QLabel* Imagem(const char* nome, QWidget* pai, int x, int y, int l, int a) {
    auto* i = new QLabel(pai);
    i->setObjectName(nome);
    i->setGeometry(x, y, l, a);
    i->setAlignment(Qt::AlignCenter);
    return i;
}

} // namespace

TFSenhaBiometrica::TFSenhaBiometrica(QWidget* owner) : QDialog(owner) {
    setObjectName("FSenhaBiometrica");
    setWindowTitle(plat::qt::ToQString("Senha biométrica"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    setFixedSize(420, 250);

    using namespace autorizacao;
    ImgFotoCliente = Imagem("ImgFotoCliente", this, 10, 10, 130, 150);
    // Same rectangle as ImgFotoCliente, which it stands in for when a customer has no FOTO row;
    // the two geometries have to change together.
    ImgAux = Imagem("ImgAux", this, 10, 10, 130, 150);
    ImgAux->setText(ToQString("Sem foto"));
    ImgAux->setFrameShape(QFrame::Box);
    ImgAux->hide();
    imgCapturaDigital = Imagem("imgCapturaDigital", this, 160, 10, 90, 100);
    imgCapturaDigital->setText(ToQString("[ digital ]"));
    imgCapturaDigitalAux = Imagem("imgCapturaDigitalAux", this, 160, 10, 90, 100);
    imgCapturaDigitalAux->setText(ToQString("[ ? ]"));
    imgCapturaDigitalAux->hide();
    lblMensagem = Rotulo("lblMensagem", kInstrucao, this, 10, 170, 400);
    lblNomeCliente = Rotulo("lblNomeCliente", "", this, 160, 120, 250);
    lblCodigoCliente = Rotulo("lblCodigoCliente", "", this, 160, 140, 250);
    btnBtOk = Botao("btnBtOk", "&Ok", this, 10, 210);
    btnBtCancelar = Botao("btnBtCancelar", "&Cancelar", this, 110, 210);
    btnBtReativarLeitor = Botao("btnBtReativarLeitor", "F2 - &Reativar Leitor", this, 230, 210, 180);

    plat::qt::FiltraControlesDaTela(this, this);
    connect(btnBtOk, &QPushButton::clicked, this, [this] { btnBtOkClick(); });
    connect(btnBtCancelar, &QPushButton::clicked, this, [this] { btnBtCancelarClick(); });
    connect(btnBtReativarLeitor, &QPushButton::clicked, this, [this] { PReativaLeitorBiometrico(); });
    autorizacao::InstalaRelatosLeitorQt();
}

// The reader outlives this dialog and its result hook holds `this`, so the hook is withdrawn
// before the object goes. Clearing FSenhaBiometrica makes the next Mostra build a new dialog
// instead of using a freed one. The destructor has to be defined where TColecaoUsuarioBiometrico
// is a complete type, because the header only forward-declares it.
TFSenhaBiometrica::~TFSenhaBiometrica() {
    if (LeitorBiometrico) LeitorBiometrico->RetiraHooksDe(this);
    if (FSenhaBiometrica == this) FSenhaBiometrica = nullptr;
}

std::string& TFSenhaBiometrica::CodClienteIdentificado() { return CodClienteBiometria; }
bool& TFSenhaBiometrica::Cancelado() { return SenhaBiometricaCancelada; }

std::function<void()>& TFSenhaBiometrica::Identifica() {
    static std::function<void()> f;
    return f;
}

int& TFSenhaBiometrica::Aberturas() {
    static int n = 0;
    return n;
}

void TFSenhaBiometrica::Mostra() {
    ++Aberturas();
    if (Identifica()) {
        SenhaBiometricaCancelada = true;
        Identifica()();
        return;
    }
    if (!FSenhaBiometrica) FSenhaBiometrica = new TFSenhaBiometrica(nullptr);
    // Takes ownership of the dialog behind the global pointer. It is freed when dlg leaves scope,
    // after exec() has returned, so the results have to live in the process-wide variables and not
    // in the dialog.
    std::unique_ptr<TFSenhaBiometrica> dlg(FSenhaBiometrica);
    dlg->exec();
}

void TFSenhaBiometrica::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // After the window is up: a reader that reads at once (Nitgen) may end the dialog.
    if (!e->spontaneous()) QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFSenhaBiometrica::FormShow() {
    // The queued call can arrive after the dialog was closed; starting the reader then would leave
    // it running with no done() to stop it.
    if (!isVisible()) return;
    RegistraUsoRotina("TFSenhaBiometrica", FromQString(windowTitle()));
    try {
        paraCadAberto_ = LeModeloLeitorDigital(TConexao::get().getConexao(), modeloLeitor_);
    } catch (const std::exception&) {
        paraCadAberto_ = false;
    }
    plat::ShowMessage(plat::MsgKind::Confirmation,
                      "Coloque o dedo sobre o leitor, clique em \"OK\" e aguarde a identificação.", {},
                      {plat::MsgButton::OK});
    PVerificaLeitorBiometrico();
}

// Starts the reading, and is called again by "&Ok" while nobody is identified. It returns without
// a message when the model could not be read, is empty, or has no reader that CriaLeitorBiometrico
// can build.
void TFSenhaBiometrica::PVerificaLeitorBiometrico() {
    if (!paraCadAberto_ || modeloLeitor_.empty()) return;
    try {
        if (!LeitorBiometrico) {
            std::unique_ptr<TSenhaBiometrica> novo = CriaLeitorBiometrico(modeloLeitor_);
            if (!novo) return;
            // Ownership passes to the raw process-wide pointer, so the reader survives this dialog
            // and the test above reuses it at the next opening.
            LeitorBiometrico = novo.release();
        }
        TSenhaBiometrica* leitor = LeitorBiometrico;
        leitor->ativaLeitor();
        leitor->DefineOnCaptura(nullptr, nullptr);
        // The hook and the customers have to be ready before SetModo, because a reader that reads
        // at once may deliver its result inside that call. The customers are loaded once per
        // dialog, so a fingerprint registered meanwhile is found only after reopening.
        leitor->DefineOnResultado(this, [this](bool r, const std::string& m) { PVerificaSenhaBiometrica(r, m); });
        if (!clientesBiometria_) FRetornaClientesBiometria();
        leitor->SetModo(3);
    } catch (const std::exception& e) {
        autorizacao::Alerta(std::string("Problemas ao iniciar leitor biométrico.\rMotivo: ") + e.what());
    }
}

void TFSenhaBiometrica::FRetornaClientesBiometria() {
    // The leading :: picks the free function; without it the member of the same name would hide it
    // and the call would not compile.
    clientesBiometria_ = ::FRetornaClientesBiometria(TConexao::get().getConexao());
}

void TFSenhaBiometrica::PCarregaImagem(const std::string& foto) {
    // Cleared first, so empty or undecodable bytes leave the label blank instead of showing the
    // previous customer. A decoded photo keeps its proportions inside 130 x 150: one of 300 x 300
    // is drawn at 130 x 130.
    ImgFotoCliente->clear();
    QImage imagem;
    const QByteArray bytes(foto.data(), static_cast<qsizetype>(foto.size()));
    if (!imagem.loadFromData(bytes, "BMP") && imagem.isNull()) imagem.loadFromData(bytes, "JPG");
    if (!imagem.isNull())
        ImgFotoCliente->setPixmap(
            QPixmap::fromImage(imagem).scaled(ImgFotoCliente->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Both arguments are ignored; IdentificaUsuario alone decides who it is. If the customers were not
// loaded it searches the empty kNinguem.
void TFSenhaBiometrica::PVerificaSenhaBiometrica(bool, const std::string&) {
    if (!paraCadAberto_ || modeloLeitor_.empty() || !LeitorBiometrico) return;
    static const TColecaoUsuarioBiometrico kNinguem;
    std::unique_ptr<TUsuarioBiometrico> cliente =
        LeitorBiometrico->IdentificaUsuario(clientesBiometria_ ? *clientesBiometria_ : kNinguem);
    if (cliente) {
        // For a customer, Senha carries the customer code and not a password: it feeds the
        // CODCLIENTE parameter and becomes the result.
        const std::string codigo = cliente->Senha;
        plat::db::Query foto(TConexao::get().getConexao());
        foto.SetSQL("SELECT FOTO FROM FOTOCLIENTE WHERE CODCLIENTE = :CODCLIENTE");
        foto.ParamByName("CODCLIENTE").AsString(codigo);
        foto.Open();
        if (foto.IsEmpty()) {
            ImgAux->show();
            ImgFotoCliente->hide();
        } else {
            ImgAux->hide();
            ImgFotoCliente->show();
            PCarregaImagem(foto.FieldByName("FOTO").AsBytes());
        }
        // A match restarts the count, so only unknown fingers in a row reach the limit. An empty
        // code leaves identificado_ false, and "&Ok" then restarts the reader instead of closing.
        tentativas_ = 0;
        identificado_ = !codigo.empty();
        lblNomeCliente->setText(ToQString(" - " + plat::Copy(cliente->Usuario, 1, 20)));
        lblCodigoCliente->setText(ToQString(codigo));
        CodClienteBiometria = codigo;
        return;  // confirmed with "&Ok", or another finger is read
    }
    ++tentativas_;
    ImgAux->show();
    lblNomeCliente->clear();
    lblCodigoCliente->clear();
    // The first unknown finger makes tentativas_ 1 and the warning says 2 remain, the second says
    // 1, and the third comes here. The count is not reset, so after a refused release the next
    // unknown finger asks for it again.
    if (tentativas_ >= 3) {
        autorizacao::Alerta("Limite de tentativas expirado, informe a senha de alçada.");
        PInformaSenha();
        return;
    }
    imgCapturaDigital->hide();
    imgCapturaDigitalAux->show();
    lblMensagem->setText(ToQString("Digital não reconhecida"));
    autorizacao::Alerta("Não há nenhum cliente que tenha essa digital cadastrada. Tentativas restantes: " +
                        plat::IntToStr(3 - tentativas_) + ".");
    lblMensagem->setText(ToQString(kInstrucao));
    imgCapturaDigitalAux->hide();
    imgCapturaDigital->show();
}

// The true reaches the release dialog as SomenteGerente, so an ordinary user cannot end the check.
bool TFSenhaBiometrica::FVerificaSenhaAlcada() { return TFSenhaLiberacao::Executa(true); }

void TFSenhaBiometrica::PInformaSenha() {
    if (!FVerificaSenhaAlcada()) return;
    CodClienteBiometria.clear();
    reject();
}

void TFSenhaBiometrica::PReativaLeitorBiometrico() {
    btnBtReativarLeitor->setText(ToQString("Reativando..."));
    // Draws the new caption now; otherwise it would wait for the event loop, which the reader
    // calls below hold up.
    repaint();
    TSenhaBiometrica* leitor = LeitorBiometrico;
    // Put back on each of the four ways out (no reader, success, failure, exception) before the
    // message, so the button does not keep saying "Reativando...".
    const QString normal = ToQString("F2 - Reativar Leitor");
    try {
        if (!leitor) {
            btnBtReativarLeitor->setText(normal);
            autorizacao::Alerta("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta instalado corretamente "
                                "e reinicie o sistema.");
            btnBtOk->setFocus();
        } else if (leitor->reativaLeitor()) {
            leitor->ativaLeitor();
            leitor->DefineOnCaptura(nullptr, nullptr);
            btnBtReativarLeitor->setText(normal);
            autorizacao::Informa("Reativação feita com sucesso.");
            btnBtOk->setFocus();
        } else {
            btnBtReativarLeitor->setText(normal);
            autorizacao::Informa("Reativação não realizada.\rVerifique se o leitor está instalado corretamente.");
        }
    } catch (const std::exception& e) {
        btnBtReativarLeitor->setText(normal);
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

// With nobody identified this button restarts the reader and keeps the dialog open; after a match
// it confirms. done() leaves the cleared flag alone, because accept() does not pass Rejected.
void TFSenhaBiometrica::btnBtOkClick() {
    if (!identificado_) {
        PVerificaLeitorBiometrico();
        return;
    }
    SenhaBiometricaCancelada = false;
    accept();
}

void TFSenhaBiometrica::btnBtCancelarClick() {
    SenhaBiometricaCancelada = true;
    reject();
}

void TFSenhaBiometrica::FormClose() {
    if (TSenhaBiometrica* leitor = LeitorBiometrico) {
        try {
            // A reader that fails to stop is reported, but the dialog still closes and its hooks
            // are still withdrawn.
            leitor->desativaLeitor();
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        leitor->RetiraHooksDe(this);
    }
}

void TFSenhaBiometrica::done(int r) {
    // Closed without "&Ok" (also by the window's close box): the registry opens nobody.
    if (r == QDialog::Rejected) SenhaBiometricaCancelada = true;
    // Comes before QDialog::done ends the modal loop, since Mostra frees the dialog once exec()
    // returns.
    FormClose();
    QDialog::done(r);
}

void TFSenhaBiometrica::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// Sees a key before the filtered control does, and returning true stops it there. Keys that reach
// the dialog itself go through keyPressEvent to the same FormKeyDown.
bool TFSenhaBiometrica::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

bool TFSenhaBiometrica::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape: btnBtCancelarClick(); return true;
    case Qt::Key_F2: PReativaLeitorBiometrico(); return true;
    default: return false;
    }
}
