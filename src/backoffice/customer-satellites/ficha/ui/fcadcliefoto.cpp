/*
 * Shows a customer's pictures one at a time and lets the user add, delete or open them in an
 * external viewer. Showing the window loads all pictures into fotos_; IndiceFoto, counted from 1,
 * picks the one displayed, and bytes_ holds its original data. Choosing a file replaces bytes_
 * with a pending picture and locks navigation until OK stores it or Cancelar reloads the stored
 * ones. HabilitarOpcao derives the button states from the access level and ModoCadastro, and btnOk
 * being enabled is what marks a pending picture. Viewing writes a temporary file that is removed
 * after a save, a cancel or on closing.
 */
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Key of the stored picture on display, set by CarregarImagem and used by ExcluirImagem. Being
// static, the pair is shared by all instances of the window.
std::string TFCadClieFoto::CodClienteFoto;
int TFCadClieFoto::SequenciaFoto = 0;

// Returns a reference so that callers can assign the pointer as well as read it; the destructor
// resets it.
TFCadClieFoto*& TFCadClieFoto::Instancia() {
    static TFCadClieFoto* instancia = nullptr;
    return instancia;
}

// A replaceable function, so the file choice can be supplied without a dialog. The default ignores
// the filter passed in and uses its own list; a cancelled dialog gives an empty string, which
// EscolherImagem takes as no choice.
std::function<std::string(QWidget*, const std::string&)>& TFCadClieFoto::EscolheArquivo() {
    static std::function<std::string(QWidget*, const std::string&)> f = [](QWidget* pai, const std::string&) {
        return FromQString(QFileDialog::getOpenFileName(
            pai, QString(), QString(),
            ToQString("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)")));
    };
    return f;
}

std::function<bool(const std::string&)>& TFCadClieFoto::AbreArquivo() {
    static std::function<bool(const std::string&)> f = [](const std::string& caminho) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(caminho)));
    };
    return f;
}

// The level is asked for under the name "FCadClie", not this window's own object name, so the
// rights granted there decide what is allowed here.
std::function<std::string()>& TFCadClieFoto::Nivel() {
    static std::function<std::string()> f = [] { return NivelAcessoForm("FCadClie"); };
    return f;
}

// Works on the connection given, or on the application's shared one when the pointer is null. A
// connection passed in is only referenced, so it must outlive the window.
TFCadClieFoto::TFCadClieFoto(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), dados_(std::make_unique<TFotoClienteDados>(conexao ? *conexao : TConexao::get().getConexao())) {
    setObjectName("FCadClieFoto");
    setWindowTitle(ToQString("Cadastro de Fotos do Cliente"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(ToQString("Cliente"), this));
    CodCliente = new QLineEdit(this);
    CodCliente->setObjectName("CodCliente");
    CodCliente->setMaxLength(8);
    CodCliente->setEnabled(false);
    NomeCliente = new QLineEdit(this);
    NomeCliente->setObjectName("NomeCliente");
    NomeCliente->setEnabled(false);
    NomeCliente->setReadOnly(true);
    topo->addWidget(CodCliente);
    topo->addWidget(NomeCliente);
    raiz->addLayout(topo);
    auto* meio = new QHBoxLayout;
    Imagem = new QLabel(this);
    Imagem->setObjectName("Imagem");
    Imagem->setAlignment(Qt::AlignCenter);
    Imagem->setMinimumSize(400, 300);
    Imagem->setStyleSheet("background-color: black");
    meio->addWidget(Imagem, 1);
    auto* direita = new QVBoxLayout;
    auto botao = [this](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        // Push buttons in a QDialog are auto-default, so Enter in another control could press one
        // of them; here Enter is meant to move the focus, as eventFilter does.
        b->setAutoDefault(false);
    };
    botao(btnSair, "btnSair", "&Sair");
    botao(btnCancelar, "btnCancelar", "C&ancelar");
    botao(btnOk, "btnOk", "&OK");
    botao(btnVisualizar, "btnVisualizar", "&Visualizar");
    for (QPushButton* b : {btnSair, btnCancelar, btnOk, btnVisualizar}) direita->addWidget(b);
    meio->addLayout(direita);
    raiz->addLayout(meio);
    auto* baixo = new QHBoxLayout;
    botao(btnInclusao, "btnInclusao", "&Inclusão");
    botao(btnExclusao, "btnExclusao", "&Exclusão");
    botao(btnAnterior, "btnAnterior", "Anterior");
    botao(btnProximo, "btnProximo", "Próximo");
    botao(btnAjuda, "btnAjuda", "?");
    pnlPosicao = new QLabel(this);
    pnlPosicao->setObjectName("pnlPosicao");
    for (QWidget* w : std::initializer_list<QWidget*>{btnInclusao, btnExclusao, btnAnterior, btnProximo, btnAjuda,
                                                      pnlPosicao})
        baixo->addWidget(w);
    raiz->addLayout(baixo);
    for (QPushButton* b : {btnCancelar, btnOk, btnAnterior, btnProximo}) b->setEnabled(false);

    connect(btnInclusao, &QPushButton::clicked, this, [this] { EscolherImagem(); });
    connect(btnExclusao, &QPushButton::clicked, this, [this] { ExcluirImagem(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        GravarImagem();
        HabilitarOpcao();
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { Sair(); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { CarregarImagemAnterior(); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { CarregarProximaImagem(); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { VisualizarImagem(); });
    connect(btnAjuda, &QPushButton::clicked, this, [] {
        plat::ShowMessage(plat::MsgKind::Information,
                          "As extensões de imagens permitidas são:\rJPG (.jpg)\rJPEG (.jpeg)\rBMP (.bmp)");
    });
    connect(CodCliente, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) NomeCliente->clear();
    });
    plat::qt::FiltraControlesDaTela(this, this);
    installEventFilter(this);
}

TFCadClieFoto::~TFCadClieFoto() {
    // Cleared only when it points to this window, so destroying one instance does not lose the
    // pointer to another.
    if (Instancia() == this) Instancia() = nullptr;
}

std::string TFCadClieFoto::Codigo() const { return plat::Trim(FromQString(CodCliente->text())); }

bool TFCadClieFoto::TemImagem() const { return Imagem->pixmap().isNull() == false; }

void TFCadClieFoto::AtualizaPosicao() {
    pnlPosicao->setText(ToQString(std::to_string(IndiceFoto) + " / " + std::to_string(QtdeFotos)));
}

// Decodes and displays, and leaves bytes_ to the caller. On failure the label keeps what it
// showed. The picture is scaled to fit the label without distortion: 800 x 800 in a 400 x 300
// label becomes 300 x 300. Only the display is scaled, never the data to be stored.
bool TFCadClieFoto::MostraBytes(const std::string& bytes) {
    QImage img;
    const QByteArray dados(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A Windows bitmap first, then JPEG data.
    if (!img.loadFromData(dados, "BMP") && !img.loadFromData(dados, "JPG")) return false;
    QPixmap p = QPixmap::fromImage(img);
    Imagem->setPixmap(p.scaled(Imagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

// Reads the list again and returns to the first picture, whichever was on display before. Any
// pending picture is dropped, because bytes_ is either cleared or loaded from the list.
void TFCadClieFoto::ConsultarImagem() {
    QtdeFotos = 0;
    IndiceFoto = 0;
    fotos_ = dados_->Lista(Codigo());
    QtdeFotos = static_cast<int>(fotos_.size());
    AtualizaPosicao();
    if (fotos_.empty()) {
        Imagem->clear();
        bytes_.clear();
        HabilitarOpcao();
        return;
    }
    IndiceFoto = 1;
    AtualizaPosicao();
    CarregarImagem();
}

// Everything about the previous picture is cleared first, so a failure cannot leave its key or
// data behind. When the data cannot be decoded, the key is still set but bytes_ stays empty, and
// VisualizarImagem then refuses to open it.
void TFCadClieFoto::CarregarImagem() {
    Imagem->clear();
    bytes_.clear();
    CodClienteFoto.clear();
    SequenciaFoto = 0;
    if (IndiceFoto < 1 || IndiceFoto > QtdeFotos) return;
    const TFotoCliente& f = fotos_[static_cast<std::size_t>(IndiceFoto - 1)];
    if (MostraBytes(f.foto)) bytes_ = f.foto;
    else plat::ShowMessage(plat::MsgKind::Warning, "Não foi possível carregar a imagem.", "Atenção");
    CodClienteFoto = f.codCliente;
    SequenciaFoto = f.sequencia;
    HabilitarOpcao();
}

// Wraps around at the end: with 3 pictures, 3 is followed by 1. CarregarImagemAnterior does the
// reverse, from 1 to 3.
void TFCadClieFoto::CarregarProximaImagem() {
    IndiceFoto = IndiceFoto >= QtdeFotos ? 1 : IndiceFoto + 1;
    AtualizaPosicao();
    CarregarImagem();
}

void TFCadClieFoto::CarregarImagemAnterior() {
    IndiceFoto = IndiceFoto <= 1 ? QtdeFotos : IndiceFoto - 1;
    AtualizaPosicao();
    CarregarImagem();
}

// Names the edit in progress while a chosen picture awaits OK: EscolherImagem enables btnOk and
// HabilitarOpcao disables it again.
std::string TFCadClieFoto::EdicaoAberta() const { return btnOk && btnOk->isEnabled() ? "Inclusão" : ""; }

// With ModoCadastro "A" or "I", level "1" can only look, "2" can also add, and "3" can add and
// delete; mode "C" permits neither change at any level. For another level or mode the buttons keep
// their state, apart from Anterior and Próximo.
void TFCadClieFoto::HabilitarOpcao() {
    EdicaoRecomeca();
    const std::string nivel = Nivel()();
    const bool altera = ModoCadastro == "A" || ModoCadastro == "I";
    const bool conhecido = (nivel == "1" || nivel == "2" || nivel == "3") && (altera || ModoCadastro == "C");
    if (conhecido) {
        btnInclusao->setEnabled(altera && nivel != "1");
        btnExclusao->setEnabled(altera && nivel == "3");
        btnOk->setEnabled(false);
        if (!(nivel == "1" && altera)) btnCancelar->setEnabled(false);
        for (QPushButton* b : {btnVisualizar, btnAnterior, btnProximo, btnSair}) b->setEnabled(true);
    }
    // Has to come last, since the loop above enables Anterior and Próximo regardless of how many
    // pictures there are.
    HabilitarAntProx();
}

void TFCadClieFoto::HabilitarAntProx() {
    btnAnterior->setEnabled(QtdeFotos >= 2);
    btnProximo->setEnabled(QtdeFotos >= 2);
}

void TFCadClieFoto::EscolherImagem() {
    const std::string arquivo = EscolheArquivo()(this, kFiltro);
    if (arquivo.empty()) return;
    // Checked here as well because the name may come from a replaced EscolheArquivo, or be typed
    // into the dialog, and so need not match its filter.
    if (!ExtensaoPermitida(arquivo, kFiltro)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Formato de arquivo inválido.");
        return;
    }
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A file that did not open leaves the stream failed, and an empty or undecodable one fails in
    // MostraBytes. In each case the method ends before bytes_ is touched, so the picture shown
    // before stays in place with its data.
    if (!in || !MostraBytes(s.str())) {
        plat::ShowMessage(plat::MsgKind::Error, "Não foi possível carregar a imagem.\r" + arquivo);
        return;
    }
    bytes_ = s.str();
    // Navigation, deletion, a second choice and leaving by the button are closed while the picture
    // is pending; moving to another picture would overwrite bytes_ and lose it.
    for (QPushButton* b : {btnExclusao, btnProximo, btnAnterior, btnInclusao, btnSair}) b->setEnabled(false);
    for (QPushButton* b : {btnVisualizar, btnOk, btnCancelar}) b->setEnabled(true);
    // The picture chosen is the clerk's typing of this screen.
    EdicaoMuda();
    btnOk->setFocus();
}

void TFCadClieFoto::GravarImagem() {
    try {
        dados_->Insere(Codigo(), bytes_);
    } catch (const std::exception& e) {
        // Rolled back: the chosen picture stays on the screen.
        plat::ShowMessage(plat::MsgKind::Error, std::string("Não foi possível gravar a imagem.\r") + e.what());
        return;
    }
    // Reloading brings in the row just inserted with the sequence the database gave it, and the
    // display goes back to the first picture, not necessarily the new one.
    ConsultarImagem();
    HabilitarOpcao();
    ApagarImagemTmp();
}

void TFCadClieFoto::ExcluirImagem() {
    // The key alone does not prove there is a picture: after the last one is deleted,
    // ConsultarImagem clears the label but not the key, and TemImagem is what stops a second
    // deletion.
    if (CodClienteFoto.empty() || !TemImagem()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Este cliente não possui imagem cadastrada.");
        return;
    }
    if (ModoCadastro != "A" && ModoCadastro != "I") return;
    if (plat::ShowMessage(plat::MsgKind::Warning, "Confirma exclusão?", {}, {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) !=
        plat::MsgButton::Yes)
        return;
    // Noted before the reload, which sets the button states anew. The success message appears only
    // if the button held the focus; F4 pressed from another control deletes without it.
    const bool pelaTecla = btnExclusao->hasFocus();
    try {
        dados_->Exclui(CodClienteFoto, SequenciaFoto);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Não foi possível excluir a imagem.\r") + e.what());
        // The display is reloaded even after a failure, so it shows what the database holds now.
        ConsultarImagem();
        return;
    }
    ConsultarImagem();
    if (pelaTecla) {
        plat::ShowMessage(plat::MsgKind::Information, "Imagem excluída com sucesso!");
        HabilitarOpcao();
    }
}

// The existing folder is tested first because create_directories answers false when it had nothing
// to create. DiretorioTemp is filled only on success; while it is empty, neither viewing nor
// clean-up touches a file.
bool TFCadClieFoto::ValidarDiretorio() {
    const std::string pasta = plat::MapWindowsPath("C:\\MIRWINCS\\tmp");
    std::error_code erro;
    if (!std::filesystem::is_directory(pasta, erro) && !std::filesystem::create_directories(pasta, erro)) return false;
    DiretorioTemp = plat::IncludeTrailingPathDelimiter(pasta);
    return true;
}

// Writes bytes_, so a pending picture can be viewed before it is saved. The file name depends only
// on the customer code, and viewing another picture of the same customer overwrites the earlier
// file.
void TFCadClieFoto::VisualizarImagem() {
    if (bytes_.empty() || !TemImagem()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "O cliente selecionado não possui imagem cadastrada.\rCadastre a imagem para poder visualizar.",
                          "Alerta");
        return;
    }
    ArquivoTemp = ArquivoTempFoto(Codigo());
    if (ValidarDiretorio()) {
        std::ofstream out(DiretorioTemp + ArquivoTemp, std::ios::binary | std::ios::trunc);
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }
    if (!DiretorioTemp.empty() && std::filesystem::exists(DiretorioTemp + ArquivoTemp))
        AbreArquivo()(DiretorioTemp + ArquivoTemp);
}

void TFCadClieFoto::ApagarImagemTmp() {
    if (DiretorioTemp.empty() || ArquivoTemp.empty()) return;
    // The error code keeps remove from throwing, for instance when a viewer still holds the file;
    // the clean-up is then simply skipped.
    std::error_code erro;
    std::filesystem::remove(DiretorioTemp + ArquivoTemp, erro);
}

void TFCadClieFoto::Cancelar() {
    if (plat::ShowMessage(plat::MsgKind::Warning, "Deseja cancelar o cadastro da imagem?", {},
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) == plat::MsgButton::Yes) {
        // HabilitarOpcao ends the pending state, then ConsultarImagem puts the stored pictures
        // back in place of the chosen one. Answering No changes nothing and returns the focus to
        // OK.
        HabilitarOpcao();
        ConsultarImagem();
        ApagarImagemTmp();
    } else if (btnOk->isEnabled()) {
        btnOk->setFocus();
    }
}

void TFCadClieFoto::Sair() {
    ApagarImagemTmp();
    FechaPelaTela(*this);
}

// Keys handled here return true and go no further. Enter is offered to the command buttons first;
// only if none takes it does it move the focus on, like Tab.
bool TFCadClieFoto::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (plat::qt::EnterPressionaBotaoDeComando(obj, k)) return true;
        UltimaTecla = k->key();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return true;
        case Qt::Key_Escape:
            // Esc first abandons a pending picture, with its confirmation; only when there is
            // nothing to cancel does it close the window.
            if (btnCancelar->isEnabled()) btnCancelar->click();
            else FechaPelaTela(*this);
            return true;
        case Qt::Key_Up:
            focusPreviousChild();
            return true;
        case Qt::Key_F2:
            if (btnInclusao->isEnabled()) btnInclusao->click();
            return true;
        case Qt::Key_F4:
            if (btnExclusao->isEnabled()) ExcluirImagem();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        UltimaTecla = 0;
    }
    (void)obj;
    return QDialog::eventFilter(obj, event);
}

// The customer code and ModoCadastro must be set before the window is shown, because the list and
// the button states are worked out from them here.
void TFCadClieFoto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    Imagem->clear();
    ConsultarImagem();
    HabilitarOpcao();
}

void TFCadClieFoto::closeEvent(QCloseEvent* event) {
    // Closing by the window frame does not pass through Sair, so the temporary file is removed
    // here too; a second call finds nothing to delete and does no harm.
    ApagarImagemTmp();
    QDialog::closeEvent(event);
}
