/*
 * Keeps the synchroniser running behind a window that hides in the notification area. Inicializa
 * takes the single-instance lock, looks for a settings file and starts a timer that retries the
 * database until CarregaConfiguracao succeeds; that success starts the timer for the runs. Each
 * tick of the latter first reprocesses logged errors and then synchronises, and both steps give up
 * when the engine is busy. During a synchronisation the engine reports through callbacks to the
 * progress bar, while AdicionaLinha writes the grid and drives icon and alerts. Grid rows and
 * status_ are parallel and must keep the same length.
 */
#include "sync/ui/interfacesincronizador.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "mail/ui/enviaremailnfce.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/net/http.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/ocupado.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"
#include "sync-host/start/versoes.h"
#include "sync-host/ui/frmalerta.h"
#include "sync/logsincronizacaojava.h"
#include "sync/ui/configsinc.h"
#include "sync/ui/interfacelogprocesso.h"
#include "sync/ui/interfacereprocessaerrossinc.h"

using plat::qt::ToQString;

const char* const kTituloAplicacao = "Orvalen ECF/Mirvano WEB";

namespace {

// Indexed by the state given to alterarIcone, 0 to 2, in step with the first three entries of
// ImageList1.
const char* const kEstados[] = {"Sincronizado com sucesso", "Sincronizando...", "Erro durante sincronização"};
const char* const kArquivoConfigSinc = "ConfigSinc.Ini";
// For the first three columns these are minimum widths, which AjustaColunas may exceed. The fourth
// is only a starting width. Together they take 837 of the window's 880 pixels.
const int kLargurasGrid[] = {134, 193, 41, 469};

// The colours of the grid, given as Windows BGR values.
QColor Bgr(unsigned valor) { return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF); }

QIcon Circulo(const QColor& cor) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cor);
    g.setPen(cor.darker(140));
    // Inset by one pixel on each side, so that the smoothed outline is not cut off at the edge of
    // the pixmap.
    g.drawEllipse(1, 1, 14, 14);
    return QIcon(p);
}

} // namespace

// The user id is part of the name, so the single-instance rule holds per system user and not for
// the whole machine.
std::string NomeTravaSincronizador() {
    return (QDir::tempPath() + "/OrvalenECF-" + QString::number(::getuid()) + ".lock").toStdString();
}

// Tries to take the lock and returns true if it could not. The static pointer then holds the lock
// until the process ends, so a second call in the same process returns false and does not mistake
// itself for another instance. Any failure to lock counts as an existing instance, an unwritable
// temporary directory included.
bool ExisteInstanciaSincronizador() {
    static std::unique_ptr<QLockFile> trava;
    if (trava) return false;
    auto t = std::make_unique<QLockFile>(QString::fromStdString(NomeTravaSincronizador()));
    // With 0 the lock does not expire by age. Otherwise a second start could take over the lock of
    // a synchroniser that has simply been running for a long time.
    t->setStaleLockTime(0);
    if (!t->tryLock(0)) return true;
    trava = std::move(t);
    return false;
}

std::string TFInterfaceSincronizador::Titulo(const std::string& versao) {
    return "Sincronizador Mirvano ECF/Mirvano WEB " + versao;
}

// Sends a real request and waits for it, so the caller is held up until an answer, a failure or
// one of the time limits.
bool InternetResponde(const std::string& endereco) {
    try {
        plat::net::HttpClient http;
        http.limits.connectTimeoutMs = 10000;
        http.limits.readTimeoutMs = 10000;
        http.limits.maxAnswerBytes = 64 * 1024;
        http.limits.totalTimeoutMs = plat::net::kTempoTotalConsultaMs;
        http.Get(endereco);
        return true;
    } catch (const plat::net::EHttpError& e) {
        // An answer above the 64 KB limit still proves that the server replied, so it counts as a
        // working connection. The other failures count as none.
        return e.Kind() == plat::net::HttpFailure::TooLarge;
    } catch (const std::exception&) {
        return false;
    }
}

TFInterfaceSincronizador::TFInterfaceSincronizador(const std::string& versao, QWidget* parent) : QWidget(parent) {
    setObjectName("FInterfaceSincronizador");
    setWindowTitle(ToQString(Titulo(versao)));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setStyleSheet("QWidget#FInterfaceSincronizador { background-color: white; }");
    resize(880, 420);
    // Also fixes the name of the trace file, which is built from this moment.
    inicioLog_ = plat::Now();
    tituloAplicacao_ = kTituloAplicacao;
    Agora = [] { return plat::Now(); };
    // Replaceable, like Agora. The address is read from the file at each check, so a changed
    // setting takes effect without a restart; without the file or the key the default remains.
    VerificaInternet = [] {
        std::string endereco = "https://www.google.com/";
        const std::string arquivo = plat::BesideExe(kArquivoConfigSinc);
        if (plat::FileExists(arquivo))
            endereco = plat::TIniFile(arquivo).ReadString("INTERNET", "ENDERECO", endereco);
        return InternetResponde(endereco);
    };

    // Entries 0 to 2 are the application's states, used by alterarIcone. Entries 3 and 4 are the
    // marks AdicionaLinha puts in the status column.
    ImageList1[0] = Circulo(QColor(0, 160, 0));
    ImageList1[1] = Circulo(QColor(0, 90, 200));
    ImageList1[2] = Circulo(QColor(200, 0, 0));
    ImageList1[3] = Circulo(QColor(0, 160, 0));
    ImageList1[4] = Circulo(QColor(230, 120, 0));

    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->setColumnCount(4);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(21);
    Grid->horizontalHeader()->setVisible(false);
    for (int c = 0; c < 4; ++c) Grid->setColumnWidth(c, kLargurasGrid[c]);

    gauProgresso = new QProgressBar(this);
    lblSincTipo = new QLabel("Sincronizando:", this);
    QFont negrito = lblSincTipo->font();
    negrito.setBold(true);
    lblSincTipo->setFont(negrito);
    lblSinc = new QLabel(plat::qt::ToQString("Classificação Fiscal"), this);
    lblSinc->setStyleSheet("color: blue;");
    // Has to come after the bar and both labels are created, since it touches all three.
    ExibeProgressoSinc(false);
    BtAtualizar = new QPushButton("&Sincronizar", this);
    // Stays off until HabilitaSincronizacao, that is, until a connection attempt has succeeded.
    BtAtualizar->setEnabled(false);
    btnReprocessaErros = new QPushButton("Reprocessar erros", this);
    btnLogProcesso = new QPushButton("Logs erros processo", this);
    btnLogProcesso->setEnabled(false);
    BtConfigurar = new QPushButton(plat::qt::ToQString("&Configurações"), this);
    Label6 = new QLabel(plat::qt::ToQString("Versão BETA"), this);
    Label6->setFont(negrito);
    Label6->hide();

    auto* legenda = new QFrame(this);
    legenda->setObjectName("Panel9");
    auto* ll = new QHBoxLayout(legenda);
    ll->addWidget(new QLabel(plat::qt::ToQString("Legenda da sincronização"), legenda));
    struct Amostra {
        const char* texto;
        unsigned cor;
        const char* dica;
    };
    // The first three colours are the same numbers AdicionaLinha uses for codes 1, 2 and 3; change
    // them in both places or the legend stops matching the grid.
    const Amostra amostras[] = {{"Sucesso", 13303780, "Sincronizado com sucesso"},
                                {"Alerta", 12900351, "Houve inconsistência na sincronização"},
                                {"Erro", 8421631, "Houve erro durante a sincronização"},
                                {"Informação", 0xFFFFFF, "Informação"}};
    for (const Amostra& a : amostras) {
        auto* l = new QLabel(plat::qt::ToQString(a.texto), legenda);
        const QColor c = Bgr(a.cor);
        l->setStyleSheet(QString("background-color: %1; border: 1px solid gray; padding: 2px;").arg(c.name()));
        l->setToolTip(plat::qt::ToQString(a.dica));
        ll->addWidget(l);
    }

    auto* progresso = new QHBoxLayout;
    progresso->addWidget(lblSincTipo);
    progresso->addWidget(lblSinc);
    progresso->addWidget(gauProgresso, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(legenda);
    botoes->addStretch();
    botoes->addWidget(Label6);
    botoes->addWidget(BtAtualizar);
    botoes->addWidget(btnReprocessaErros);
    botoes->addWidget(btnLogProcesso);
    botoes->addWidget(BtConfigurar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(progresso);
    layout->addLayout(botoes);

    popTrayIcon = new QMenu(this);
    QAction* abrir = popTrayIcon->addAction("Abrir");
    abrir->setObjectName("ppmAbrir");
    QAction* configuracoes = popTrayIcon->addAction(plat::qt::ToQString("Configurações"));
    configuracoes->setObjectName("Configuracoes1");
    connect(abrir, &QAction::triggered, this, [this] { ppmAbrirClick(); });
    connect(configuracoes, &QAction::triggered, this, [this] { BtConfigurarClick(); });
    // Stays null on desktops without a notification area. Code that uses the icon has to test for
    // that, as closeEvent and alterarIcone do.
    TrayIcon = nullptr;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(this);
        TrayIcon->setContextMenu(popTrayIcon);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick) ppmAbrirClick();
        });
    }

    // Looks Agora up at each call and does not copy it, so a clock installed after construction
    // also reaches the timers.
    const auto relogio = [this] { return Agora ? Agora() : plat::Now(); };
    tmrInicializacao = new plat::qt::TTemporizador(this);
    tmrInicializacao->setInterval(5000);
    // Gets no interval here: HabilitaSincronizacao sets it from the parameters once they can be
    // read.
    tmrAtualizacao = new plat::qt::TTemporizador(this);
    tmrEnviaEmail = new plat::qt::TTemporizador(this);
    tmrEnviaEmail->setInterval(3600000);
    tmrAtualizacaoAplicacao = new plat::qt::TTemporizador(this);
    tmrAtualizacaoAplicacao->setInterval(600000);
    for (plat::qt::TTemporizador* t : {tmrInicializacao, tmrAtualizacao, tmrEnviaEmail, tmrAtualizacaoAplicacao})
        t->Relogio = relogio;
    tmrInicializacao->AoDisparar = [this] { tmrInicializacaoTimer(); };
    tmrAtualizacao->AoDisparar = [this] { tmrAtualizacaoTimer(); };
    tmrEnviaEmail->AoDisparar = [this] { tmrEnviaEmailTimer(); };

    connect(BtAtualizar, &QPushButton::clicked, this, [this] { BtAtualizarClick(); });
    connect(btnReprocessaErros, &QPushButton::clicked, this, [this] { btnReprocessaErrosClick(); });
    connect(btnLogProcesso, &QPushButton::clicked, this, [this] { btnLogProcessoClick(); });
    connect(BtConfigurar, &QPushButton::clicked, this, [this] { BtConfigurarClick(); });
    LimpaGrid();
}

TFInterfaceSincronizador::~TFInterfaceSincronizador() {
    if (TrayIcon) TrayIcon->hide();
}

// ---- Start-up ----------------------------------------------------------------------------------------

bool TFInterfaceSincronizador::Inicializa() {
    // Returns false when start-up has to be abandoned. The lock is tested first, so a second
    // instance leaves before it rewrites the autostart entry or starts a timer. Success does not
    // mean that the database is connected; that is left to tmrInicializacao.
    GravaLogSincronizador("FormCreate", "Início");
    if (ExisteInstanciaSincronizador()) {
        GravaLogSincronizador("FormCreate",
                              "Já existe uma instância do sincronizador em execução. Esta será encerrada.");
        return false;
    }
    tituloAplicacao_ = kTituloAplicacao;
    if (!ConfiguracoesInformadas()) {
        // Which file, and where: the clerk who reads the box is the one who can copy it there.
        const std::string pasta = std::filesystem::path(plat::BesideExe("MirvanoECF.Ini")).parent_path().string();
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Configurações não encontradas!\rO sincronizador não pode ser inicializado.\r"
                          "Nenhum arquivo MirvanoECF.Ini ou MirvanoCheckout.Ini na pasta " + pasta + ".");
        return false;
    }
    InicializarComWindows(true);
    // A value outside 0 to 2, so that the next call sees a change. If estadoIcone_ were already 0,
    // alterarIcone(0) would return early and the tray icon would not be shown.
    estadoIcone_ = 3;
    alterarIcone(0);
    LimpaGrid();
    tmrInicializacao->start();
    tmrEnviaEmail->start();
    HabilitaBotaoLogProcesso();
    GravaLogSincronizador("FormCreate", "Fim");
    return true;
}

// Either settings file beside the executable, whatever the case of its name.
bool TFInterfaceSincronizador::ConfiguracoesInformadas() {
    std::error_code ec;
    const std::filesystem::path pasta = std::filesystem::path(plat::BesideExe("MirvanoECF.Ini")).parent_path();
    // With the error code passed in, a folder that cannot be opened gives an empty iteration and
    // the answer is false, not an exception.
    for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
        const std::string nome = plat::UpperCase(e.path().filename().string());
        if (nome == "MIRVANOCHECKOUT.INI" || nome == "MIRVANOECF.INI") return true;
    }
    return false;
}

// Takes ownership and destroys the connection held before. CarregaConfiguracao gives TConexao a
// raw pointer to this object, so it has to run again after a replacement, before that pointer is
// used.
void TFInterfaceSincronizador::DefineConexao(std::unique_ptr<plat::db::Connection> conexao) {
    conexao_ = std::move(conexao);
}

// Called by the connection timer, before each run and before the log dialogs, so it must bear
// repetition: an existing conexao_ is used again and not opened a second time. Exceptions are
// written to the trace and reported as false, which callers treat like a database that is not
// connected.
bool TFInterfaceSincronizador::CarregaConfiguracao() {
    GravaLogSincronizador("CarregaConfiguracao", "Início");
    try {
        CriaFuncoesMirvano();
        bool ok;
        // When this callback is set it replaces the default loading, and its result alone decides
        // whether the configuration counts as loaded.
        if (CarregaPontoDeVenda) {
            ok = CarregaPontoDeVenda(conexao_);
        } else {
            CriaParamsEcf();
            if (!conexao_) conexao_ = RetornaConexaoBD();
            ok = conexao_ && conexao_->Connected();
        }
        // The window's own attachment is the process's until a point-of-sale data module takes
        // that place (the start then releases the window's).
        if (ok && conexao_ && conexao_->Connected()) TConexao::getInstancia().setConexao(conexao_.get());
        GravaLogSincronizador("CarregaConfiguracao", ok ? "Configurações carregadas" : "Banco de dados não conectado");
        return ok;
    } catch (const std::exception& e) {
        GravaLogSincronizador("CarregaConfiguracao",
                              std::string("Houve um erro durante o carretamento das configurações:") + e.what());
        return false;
    }
}

// Prefers the window's own connection and falls back to the one registered for the process when
// the window has none or it is closed.
plat::db::Connection& TFInterfaceSincronizador::ConexaoExecucao() {
    if (conexao_ && conexao_->Connected()) return *conexao_;
    return TConexao::getInstancia().getConexao();
}

void TFInterfaceSincronizador::HabilitaSincronizacao() {
    tmrAtualizacao->stop();
    const TParamsEcf* p = ParamsEcf();
    // The parameter is in minutes and is used only when positive: 5 gives 300000 ms, while 0, a
    // negative value or missing parameters give 3 minutes, 180000 ms. A zero interval must not
    // reach the timer.
    const int minutos = p && p->IntervaloSincJava > 0 ? p->IntervaloSincJava : 3;
    tmrAtualizacao->setInterval(minutos * 60000);
    tmrAtualizacao->start();
    BtAtualizar->setEnabled(true);
}

// An empty XDG_CONFIG_HOME counts as unset, as the freedesktop rules ask. With HOME at /home/pdv
// the result is /home/pdv/.config/autostart/orvalenecf.desktop.
std::string TFInterfaceSincronizador::ArquivoInicializacao() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = xdg && *xdg ? xdg : std::string();
    if (base.empty()) {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/autostart/orvalenecf.desktop";
}

// The session's autostart entry stands for the Run value "ORVALENECF".
void TFInterfaceSincronizador::InicializarComWindows(bool ligado) {
    GravaLogSincronizador("InicializarComWindows", "Início");
    const std::string arquivo = ArquivoInicializacao();
    const std::string executavel = plat::ExePath();
    std::string anterior;
    // The old command is read before the file is overwritten, because the comparison at the end
    // needs it. If there are several Exec lines, the last one wins.
    if (plat::FileExists(arquivo)) {
        for (const std::string& linha : plat::SplitLines(plat::ReadFileBytes(arquivo)))
            if (linha.rfind("Exec=", 0) == 0) anterior = linha.substr(5);
    }
    try {
        if (ligado) {
            std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path());
            plat::WriteFileBytes(arquivo, "[Desktop Entry]\nType=Application\nName=ORVALENECF\nExec=" + executavel +
                                              "\nX-GNOME-Autostart-enabled=true\n");
        } else if (plat::FileExists(arquivo)) {
            plat::DeleteFile(arquivo);
        }
    } catch (const std::exception& e) {
        // A failed write or delete is only traced; start-up goes on without the autostart entry.
        GravaLogSincronizador("InicializarComWindows", e.what());
    }
    // On a normal start this shows the notice the first time and again when the executable has
    // moved, but stays quiet while the entry already names this path.
    if (anterior != executavel)
        plat::ShowMessage(plat::MsgKind::Information,
                          "Este dispositivo será executado sempre que o computador for inicializado.\r"
                          "É extremamente necessário que este aplicativo tenha permissão total para \r"
                          "que não seja impedido de executar suas funções, caso contrário não haverá\r"
                          "sincronização entre o Mirvano ECF e o Mirvano WEB.\r"
                          "Configure esta aplicação para executar sempre com permissão de Administrador.");
}

void TFInterfaceSincronizador::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Counts only showings requested by the program, such as opening from the tray menu, and not
    // those the window system sends on its own.
    if (!e->spontaneous()) RegistraUsoRotina("TFInterfaceSincronizador", plat::qt::FromQString(windowTitle()));
}

void TFInterfaceSincronizador::closeEvent(QCloseEvent* e) {
    // Closing only hides: the synchroniser lives in the notification area. Without one, a hidden
    // window could never be opened again: it goes to the task bar instead.
    e->ignore();
    if (TrayIcon) hide();
    else showMinimized();
}

// ---- Timers and buttons -----------------------------------------------------------------------------

void TFInterfaceSincronizador::VerificaTemporizadores() {
    tmrInicializacao->Verifica();
    tmrAtualizacao->Verifica();
    tmrEnviaEmail->Verifica();
}

void TFInterfaceSincronizador::tmrInicializacaoTimer() {
    // On failure the method returns without stopping the timer, and that alone is what makes the
    // next attempt happen.
    if (!CarregaConfiguracao()) {
        // The attempts go on every 5 seconds; the clerk is told once, with the cause, instead of
        // a window that never turns up.
        if (!avisouSemBanco_) {
            // Set before the box opens, so that a tick handled while it is still open does not
            // open another.
            avisouSemBanco_ = true;
            // The cause may end in the engine's own last line: the next sentence goes on a line
            // of its own.
            plat::ShowMessage(plat::MsgKind::Error, "O sincronizador não conseguiu conectar ao banco de dados." +
                                                        plat::TrimRight(CausaSemBanco()) +
                                                        "\rUma nova tentativa é feita a cada 5 segundos.");
        }
        return;
    }
    avisouSemBanco_ = false;
    HabilitaSincronizacao();
    // Reached only after a success: from here on tmrAtualizacao does the work, and each run checks
    // the configuration for itself.
    tmrInicializacao->stop();
}

// Earlier failures get their new attempt before new data is sent. The second call begins by
// emptying the grid, so rows written by the first do not remain on display.
void TFInterfaceSincronizador::tmrAtualizacaoTimer() {
    ReprocessaErrosSincronizacao();
    SincronizaDadosJava();
}

void TFInterfaceSincronizador::tmrEnviaEmailTimer() {
    // Stopped during the check, which may send an e-mail, so that it cannot overlap itself; the
    // next hour counts from the end of the check.
    tmrEnviaEmail->stop();
    VerificaFaltadeSincronizacao();
    tmrEnviaEmail->start();
}

void TFInterfaceSincronizador::BtAtualizarClick() {
    // RealizaSincronizacao makes the same test but only writes to the trace. Here a person pressed
    // the button and gets an answer on the screen. Unlike the timer, the button does not reprocess
    // logged errors first.
    if (TSincronizacaoJava::getInstancia().Sincronizando()) {
        plat::ShowMessage(plat::MsgKind::Information, "O sistema já está sincronizando dados com o sistema retaguarda!");
        return;
    }
    SincronizaDadosJava();
}

void TFInterfaceSincronizador::ppmAbrirClick() {
    show();
    raise();
    activateWindow();
}

// Each sentence begins with its own line break, so the result can be appended directly to a
// message. The hint about the path is added when no cause is known or when the failure lies in the
// path; for other failures only the reported cause appears.
std::string TFInterfaceSincronizador::CausaSemBanco() {
    std::string texto;
    if (!FalhaConexaoBD().empty()) texto += "\r" + FalhaConexaoBD();
    if (FalhaConexaoBD().empty() || FalhaConexaoBDNoCaminho())
        texto += "\rVerifique o caminho do banco (seção [CONEXAO], CAMINHO) em " + plat::BesideExe("MirvanoECF.Ini") + ".";
    return texto;
}

// The dialogs read the synchronisation logs of the point-of-sale database; without it they would
// reach for the core settings' database (an empty path) and show an empty list as if nothing had
// failed.
bool TFInterfaceSincronizador::BancoConectado(const std::string& oQue) {
    // Goes through the full loading and not just a look at conexao_, so a click can make the first
    // connection without waiting for the timer.
    if (CarregaConfiguracao()) return true;
    plat::ShowMessage(plat::MsgKind::Warning,
                      "O banco de dados não está conectado: " + oQue + " não podem ser mostrados." + CausaSemBanco());
    return false;
}

void TFInterfaceSincronizador::btnReprocessaErrosClick() {
    if (!BancoConectado("os erros da sincronização")) return;
    if (!ReprocessaErros) ReprocessaErros = new TInterfaceReprocessaErrosSinc(this);
    // The dialog object is kept between showings, so the branch and the run data are renewed each
    // time. Both must be set before exec(), whose show event loads the errors of that branch.
    ReprocessaErros->CodEmpresa = TControlePDV().getCodEmpresa();
    ReprocessaErros->Dados = DadosExecucao();
    ReprocessaErros->exec();
}

void TFInterfaceSincronizador::btnLogProcessoClick() {
    if (!BancoConectado("os logs de erros de processo")) return;
    if (!LogProcesso) LogProcesso = new TfrmInterfaceLogProcesso(this);
    LogProcesso->CodEmpresa = TControlePDV().getCodEmpresa();
    LogProcesso->exec();
}

void TFInterfaceSincronizador::BtConfigurarClick() {
    if (!ConfigSinc) ConfigSinc = new TFConfigSinc(this);
    ConfigSinc->exec();
}

// If the query fails, the button keeps the state it had and the reason goes to the trace.
void TFInterfaceSincronizador::HabilitaBotaoLogProcesso() {
    try {
        btnLogProcesso->setEnabled(TLogSincronizacaoJavaBO::getInstancia().existeLogProcesso(TControlePDV().getCodEmpresa()));
    } catch (const std::exception& e) {
        GravaLogSincronizador("HabilitaBotaoLogProcesso", e.what());
    }
}

// Housekeeping after a reprocessing: a failure to delete old logs is traced and does not reach the
// caller.
void TFInterfaceSincronizador::VerificaErrosProcesso() {
    try {
        TLogSincronizacaoJavaBO::getInstancia().excluirLogsProcessoAntigos();
    } catch (const std::exception& e) {
        GravaLogSincronizador("VerificaErrosProcesso", e.what());
    }
}

// ---- Runs -----------------------------------------------------------------------------------------

void TFInterfaceSincronizador::SincronizaDadosJava() {
    plat::qt::EntradaIgnoradaEnquantoOcupado ocupado;
    // Happens before the checks, so the grid is emptied even when the run is then refused.
    LimpaGrid();
    if (!CarregaConfiguracao()) {
        GravaLogSincronizador("SincronizaDadosJava",
                              "Configurações não carregadas. Finalizando o método SincronizaDadosJava");
        return;
    }
    // The two kinds of run exclude each other. The opposite case, a synchronisation already under
    // way, is tested in RealizaSincronizacao.
    if (TSincronizacaoJava::getInstancia().Reprocessando) {
        GravaLogSincronizador("SincronizaDadosJava", "Reprocessamento de erros já em andamento.");
        return;
    }
    // Keeps the error dialog from being opened while the run is going on.
    btnReprocessaErros->setEnabled(false);
    RealizaSincronizacao();
    btnReprocessaErros->setEnabled(true);
    // The run may have logged process errors, so the button's state is worked out again.
    HabilitaBotaoLogProcesso();
}

TDadosSincronizacao TFInterfaceSincronizador::DadosExecucao() {
    TDadosSincronizacao dados;
    TParamsEcf* p = ParamsEcf();
    dados.codEmpresa = TControlePDV().getCodEmpresa();
    if (p) {
        dados.enderecoServico = p->BuscarDavWSJava;
        // Only an exact "T" is passed on as "T"; an empty or unknown value becomes "A".
        dados.regraValorItem = p->TruncaArred == "T" ? "T" : "A";
        dados.maquina = p->Maquina;
    }
    CarregaConfiguracaoServico(dados);
    dados.params = p;
    // May be null. RealizaSincronizacao and ReprocessaErrosSincronizacao then put in a
    // TControlePDV of their own, since they know how long it has to live.
    dados.controle = ControlePDV();
    return dados;
}

void TFInterfaceSincronizador::RealizaSincronizacao() {
    TSincronizacaoJava& motor = TSincronizacaoJava::getInstancia();
    if (motor.Sincronizando()) {
        GravaLogSincronizador("RealizaSincronizacao",
                              "Sincronização já em andamento. Finalizando o método RealizaSincronizacao");
        return;
    }
    // The engine works on a plain device carrying the configured one's payment totalisers.
    std::unique_ptr<TJixImp> copia = ImpressoraFiscal() ? ImpressoraFiscal()->copiaParaSincronizacao()
                                                        : std::make_unique<TJixImp>();
    TDadosSincronizacao dados = DadosExecucao();
    dados.grandeTotal = RetornaGrandeTotal();
    dados.serialImpressora = RetornaNumeroSerial();
    // TDadosSincronizacao receives plain pointers here. copia and controle own the objects, so
    // both have to stay in scope until the engine call returns.
    dados.impressora = copia.get();
    std::unique_ptr<TControlePDV> controle;
    if (!dados.controle) {
        controle = std::make_unique<TControlePDV>();
        dados.controle = controle.get();
    }
    alertaNesteRun_ = false;
    // Set before the engine starts, so that the first finished line, which sets state 0 or 2, is
    // seen as a change.
    alterarIcone(1);
    motor.Sincronizar(
        ConexaoExecucao(), this, [this](bool v) { ExibeProgressoSinc(v); },
        [this](const std::string& legenda, int valor) { AtualizaProgressoSinc(legenda, valor); }, dados);
}

void TFInterfaceSincronizador::ReprocessaErrosSincronizacao() {
    // Follows the same path as a synchronisation, with its own device copy and run data, but
    // passes no progress callbacks and leaves the icon to the lines that get written.
    plat::qt::EntradaIgnoradaEnquantoOcupado ocupado;
    LimpaGrid();
    if (!CarregaConfiguracao()) {
        GravaLogSincronizador("ReprocessaErrosSincronizacao", "Configurações não carregadas.");
        return;
    }
    TSincronizacaoJava& motor = TSincronizacaoJava::getInstancia();
    // Both flags are tested before any run data is gathered, so a refused call leaves the engine
    // untouched.
    if (motor.Sincronizando()) {
        GravaLogSincronizador("ReprocessaErrosSincronizacao",
                              "Sincronização já em andamento. Finalizando o método ReprocessaErrosSincronizacao.");
        return;
    }
    if (motor.Reprocessando) {
        GravaLogSincronizador("ReprocessaErrosSincronizacao", "Reprocessamento de erros já em andamento.");
        return;
    }
    std::unique_ptr<TJixImp> copia = ImpressoraFiscal() ? ImpressoraFiscal()->copiaParaSincronizacao()
                                                        : std::make_unique<TJixImp>();
    TDadosSincronizacao dados = DadosExecucao();
    dados.serialImpressora = RetornaNumeroSerial();
    dados.grandeTotal = RetornaGrandeTotal();
    dados.impressora = copia.get();
    // Always constructed, but used only if the process has no TControlePDV. It is declared at this
    // level so that the pointer in dados stays valid during Reprocessar.
    TControlePDV controle;
    if (!dados.controle) dados.controle = &controle;
    motor.Reprocessar(ConexaoExecucao(), this, dados);
    VerificaErrosProcesso();
}

// Returns the decoded total from GTSerial.Ini, or an empty string when electronic documents are in
// use, the printer brand is the demonstration one, or the file or its value is missing.
std::string TFInterfaceSincronizador::RetornaGrandeTotal() {
    TControlePDV* c = ControlePDV();
    if (c ? c->usaDocumentoEletronico() : TControlePDV().usaDocumentoEletronico()) return {};
    const std::string arquivo = plat::BesideExe("GTSerial.Ini");
    const std::string valor = plat::FileExists(arquivo)
                                  ? plat::TIniFile(arquivo).ReadString("GTSERIAL", "GRANDETOTAL", "")
                                  : std::string();
    const TParamsEcf* p = ParamsEcf();
    if ((p && p->Marca == "DEMONSTRAÇÃO") || valor.empty()) {
        GravaLogSincronizador("RetornaGrandeTotal", "Impressora em modo DEMONSTRAÇÃO ou GT vazio");
        return {};
    }
    // The second argument is a third of the stored length, rounded down: 36 characters give 12,
    // and so do 37.
    return CriaFuncoesMirvano().DescriptografaCodigos(valor, static_cast<int>(valor.size() / 3));
}

// Without parameters, or when the lookup fails, the result is empty; the failure is traced and the
// run goes ahead without a serial number.
std::string TFInterfaceSincronizador::RetornaNumeroSerial() {
    const TParamsEcf* p = ParamsEcf();
    if (!p) return {};
    try {
        return RetornaNumeroSerialPdv(ConexaoExecucao(), p->Maquina, TControlePDV().getCodEmpresa());
    } catch (const std::exception& e) {
        GravaLogSincronizador("RetornaNumeroSerial", e.what());
        return {};
    }
}

// ---- Grid, progress, tray, alerts ---------------------------------------------------------------------

// The time, the kind and the status columns widen to their widest text (the display's font may be
// larger than the one the widths were chosen for); the description keeps its own rule.
void TFInterfaceSincronizador::AjustaColunas() {
    // Called through the base class on purpose: QTableView redeclares sizeHintForColumn as
    // protected, while QAbstractItemView has it public.
    const QAbstractItemView* vista = Grid;
    // The status column, with a minimum of 41, stays at 41 for a hint of 30 and grows to 55 for a
    // hint of 55.
    for (int c = 0; c < 3; ++c) Grid->setColumnWidth(c, std::max(kLargurasGrid[c], vista->sizeHintForColumn(c)));
}

// Leaves two rows: row 0 with the titles, which clearContents has just removed and which are
// therefore made again, and row 1 blank for the next line. status_ gets the same two entries, both
// null.
void TFInterfaceSincronizador::LimpaGrid() {
    Grid->clearContents();
    Grid->setRowCount(2);
    status_.clear();
    status_.resize(2);
    const char* titulos[] = {"Data/Hora", "Tipo Sinc.", "Status", "Descrição"};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(ToQString(titulos[c]));
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        Grid->setItem(0, c, item);
    }
    AjustaColunas();
}

// Gives null for the title row, for a row out of range and for a line without a status. The object
// still belongs to status_, so the pointer must not be kept beyond the next LimpaGrid.
const TStatus* TFInterfaceSincronizador::StatusDaLinha(int linha) const {
    return linha > 0 && linha < static_cast<int>(status_.size()) ? status_[static_cast<size_t>(linha)].get() : nullptr;
}

// The colours and the mark go with the row when it is written, and the tray and the alert
// react once per line, not on every repaint.
void TFInterfaceSincronizador::AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora,
                                             const std::string& legenda, const std::string& mensagem) {
    // The last row is always the blank one. After LimpaGrid there are 2 rows, so the first line
    // goes into row 1, and the grid and status_ then grow to 3 entries.
    const int linha = Grid->rowCount() - 1;
    // Read now because status is moved into status_ further down. A null status counts as 0:
    // white, without a mark, and with no effect on icon or alert.
    const int codigo = status ? status->Status : 0;
    QColor fundo = Qt::white, fonte = Qt::black;
    int marca = -1;
    // Codes 2 and 3 share mark 4 and are told apart by their background. An unknown code is shown
    // like plain information.
    switch (codigo) {
        case 1: fundo = Bgr(13303780); fonte = QColor(0, 128, 0); marca = 3; break;
        case 2: fundo = Bgr(12900351); fonte = Bgr(13471); marca = 4; break;
        case 3: fundo = Bgr(8421631); fonte = Qt::white; marca = 4; break;
        default: break;
    }
    const std::string textos[] = {hora, legenda, "", mensagem};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(ToQString(textos[c]));
        item->setBackground(fundo);
        item->setForeground(fonte);
        if (c == 2 && marca >= 0) item->setIcon(ImageList1[marca]);
        Grid->setItem(linha, c, item);
    }
    if (static_cast<int>(status_.size()) <= linha) status_.resize(static_cast<size_t>(linha) + 1);
    status_[static_cast<size_t>(linha)] = std::move(status);
    Grid->setRowCount(linha + 2);
    status_.resize(static_cast<size_t>(linha) + 2);
    // Making the new line current also scrolls it into view, so the grid follows the run.
    Grid->setCurrentCell(linha, 0);
    AjustaColunas();
    if (codigo == 1) {
        alterarIcone(0);
    } else if (codigo == 2) {
        alterarIcone(2);
        MostraAlerta("Atenção!\rHouve uma inconsistência ao sincronizar com o Mirvano WEB");
    } else if (codigo == 3) {
        alterarIcone(2);
        // Asked only for errors, because the check makes a real request and holds up the run while
        // it waits. Its result decides which of the two messages is shown.
        if (!RetornaConexaoInternet()) {
            GravaLogSincronizador("RetornaConexaoInternet", "Falha de comunicação com a internet.");
            MostraAlerta("Você está sem conexão com a internet");
        } else {
            MostraAlerta("Atenção!\rHouve um erro ao sincronizar com o Mirvano WEB");
        }
    }
}

void TFInterfaceSincronizador::AjustaLarguraDescricao() { Grid->resizeColumnToContents(3); }

// Whatever is pending gets dispatched, timers and clicks included. If this is called in the middle
// of a run, the run methods can be entered again, and it is their tests of Sincronizando and
// Reprocessando that turn the second call away.
void TFInterfaceSincronizador::ProcessaMensagens() { QApplication::processEvents(); }

void TFInterfaceSincronizador::alterarIcone(int estado) {
    // Compared before the range check, so a repeated state costs only a trace line and the tray is
    // not touched.
    if (estado == estadoIcone_) {
        GravaLogSincronizador("alterarIcone", "Novo status igual ao anterior. Saindo do método sem alterar o ícone.");
        return;
    }
    // Keeps the value inside the bounds of kEstados and the state icons.
    if (estado < 0 || estado > 2) return;
    estadoIcone_ = estado;
    tituloAplicacao_ = std::string(kTituloAplicacao) + " - " + kEstados[estado];
    QApplication::setWindowIcon(ImageList1[estado]);
    if (TrayIcon) {
        TrayIcon->setIcon(ImageList1[estado]);
        TrayIcon->setToolTip(ToQString(tituloAplicacao_));
        // The tray icon first appears here, through the alterarIcone(0) call of Inicializa; the
        // constructor only prepares it.
        TrayIcon->show();
    }
}

void TFInterfaceSincronizador::MostraAlerta(const std::string& mensagem) {
    // The notice belongs to a synchronisation. A line added when none is running still changes the
    // icon but raises no notice.
    if (!TSincronizacaoJava::getInstancia().Sincronizando()) return;
    // The taskbar arithmetic of the notice stands on the screen's available area.
    TFrmAlerta::MostraAlerta(this, mensagem);
}

// Without a check installed the connection is taken as working, so an error gets the general
// message.
bool TFInterfaceSincronizador::RetornaConexaoInternet() { return VerificaInternet ? VerificaInternet() : true; }

// A legend puts the bar back to 0, a positive valor sets the maximum without a step, and a valor
// below 1 makes one step. A legend with 3 gives 0 of 3, and three calls with an empty legend and 0
// fill the bar; a fourth does nothing. This differs from the reprocessing dialog, where setting
// the maximum already makes a step.
void TFInterfaceSincronizador::AtualizaProgressoSinc(const std::string& legenda, int valor) {
    if (!legenda.empty()) {
        gauProgresso->setValue(0);
        lblSinc->setText(ToQString(legenda));
    }
    if (valor < 1) {
        if (gauProgresso->value() < gauProgresso->maximum()) gauProgresso->setValue(gauProgresso->value() + 1);
    } else {
        gauProgresso->setRange(0, valor);
    }
}

void TFInterfaceSincronizador::ExibeProgressoSinc(bool visivel) {
    lblSincTipo->setVisible(visivel);
    lblSinc->setVisible(visivel);
    gauProgresso->setVisible(visivel);
}

// ---- Alert e-mail ---------------------------------------------------------------------------------

void TFInterfaceSincronizador::VerificaFaltadeSincronizacao() {
    const std::string arquivo = plat::BesideExe(kArquivoConfigSinc);
    // Nothing is checked without a settings file, nor during a run, which is itself a sign that
    // synchronisation is being attempted.
    if (!plat::FileExists(arquivo) || TSincronizacaoJava::getInstancia().Sincronizando()) return;
    plat::TIniFile ini(arquivo);
    const int horas = ini.ReadInteger("ALERTA", "HORAS", 6);
    const std::string email = ini.ReadString("ALERTA", "EMAIL", "");
    const std::string tentou = ini.ReadString("ULTIMA_SINC", "TENTOUSINCRONIZAR", "N");
    // A missing time reads as day 0, which is earlier than today and therefore leads to an alert.
    const TDateTime hora = ini.ReadDateTime("ULTIMA_SINC", "HORA", TDateTime(0));
    if (tentou != "S") {
        GravaLogSincronizador("VerificaFaltadeSincronizacao",
                              "Não houve nenhuma tentativa de sincronização. Finalizando o método "
                              "VerificaFaltadeSincronizacao");
        return;
    }
    const TDateTime agora = Agora ? Agora() : plat::Now();
    // The hours of the time-of-day part of the difference, as the check always read it; an
    // earlier day alerts whatever they are.
    const double diferenca = agora.value - hora.value;
    // Drops the whole days. From 45000.9 to 45001.1 the difference is 0.2, which becomes 4 hours.
    const double fracao = diferenca - static_cast<double>(static_cast<long long>(diferenca));
    // The small addition makes up for rounding in the subtraction, so that an exact 6 hours is not
    // cut down to 5.
    const int horasDiferenca = static_cast<int>(fracao * 24.0 + 1e-9);
    // Compares day numbers. A last run dated in the future, as after the clock was set back, also
    // counts as the same day.
    const bool mesmoDia = static_cast<long long>(hora.value) >= static_cast<long long>(agora.value);
    // Both conditions must hold to stay silent. With a limit of 6, from 45000.25 to 45000.75 is 12
    // hours on the same day and alerts; exactly 6 hours does not. The 4 hours across midnight
    // alert as well, because the day differs.
    if (horas >= horasDiferenca && mesmoDia) {
        GravaLogSincronizador("VerificaFaltadeSincronizacao",
                              "Ultima sincronização realizada dentro do intervalo configurado. Finalizando o método "
                              "VerificaFaltadeSincronizacao");
        return;
    }
    const std::string texto = "Atenção!\rA última sincronização entre o Mirvano ECF e Mirvano WEB foi em " +
                              plat::DateTimeToStr(hora) + ".\rVerifique a sincronização ou entre em contato com o suporte.";
    EnviarEmail(email, "Alerta - Sincronização de dados Mirvano ECF / Mirvano WEB", MontaHtmlAlerta({texto}));
}

std::vector<std::string> TFInterfaceSincronizador::MontaHtmlAlerta(const std::vector<std::string>& linhas) {
    std::string texto;
    // Joined without a separator and placed in the page as it is, so a caller with several pieces
    // has to supply its own breaks and valid HTML text.
    for (const auto& l : linhas) texto += l;
    return {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
        "<style type=\"text/css\">",
        "table { border-collapse: collapse; }",
        "table caption { font-weight: bold; }",
        "table, thead, tbody, tfoot, th, td { font-family: Arial; font-size: 12px; }",
        "thead th { background-color: #999999; font-weight: bold; }",
        ".rodape { background-color: #8E0000; color: #FFFFFF; width: 70%; border-radius: 10px; }",
        ".JIX { background-color: #8E0000; height: 55px; }",
        ".naoresponda { text-align: center; font-weight: bold; }",
        ".bg { width: 900px; box-shadow: 0 0 10px #888888; background: linear-gradient(#FFFFFF, #e0e0e0); }",
        ".titulo { font-family: Arial; font-size: 16px; font-weight: bold; }",
        ".mensagem { font-family: Arial; font-size: 14px; color: #AAAAAA; }",
        ".degrade_padrao { background: linear-gradient(#FFFFFF, #e0e0e0); }",
        "</style>",
        "</head>",
        "<body>",
        "<div class=\"bg\" align=\"center\">",
        "<img src=\"https://www.mirvano.com.br/imagens/logo.png\" alt=\"Mirvano\">",
        "<br>",
        "<b class=\"titulo\">SINCRONIZAÇÃO MIRVANO ECF/MIRVANO WEB</b>",
        "<br>",
        "<b>" + texto + "</b>",
        "<br><br><br>",
        "<div class=\"rodape\"><div class=\"naoresponda\">ESSE E-MAIL É GERADO AUTOMATICAMENTE!<br>"
        "PARA MELHORES INFORMAÇÕES ENTRAR EM CONTATO COM O SUPORTE JIX</div></div>",
        "</div>",
        "</body>",
        "</html>",
    };
}

void TFInterfaceSincronizador::EnviarEmail(const std::string& endereco, const std::string& assunto,
                                           const std::vector<std::string>& linhas) {
    // A blank recipient means that alerts are not set up, so the method leaves without a trace
    // line.
    if (plat::Trim(endereco).empty()) return;
    // The mail form is used without being shown: its fields are filled in code and the unique_ptr
    // destroys it at the end.
    auto formulario = std::make_unique<TfEnviarEmailNFCe>(nullptr, EnvioEmail);
    // Must come before the next test, which looks at the send option and the server field that
    // this call loads.
    formulario->PCarregaConfiguracao();
    // Option 0 needs an SMTP server, so a blank field ends the attempt. For the other options the
    // field is not looked at.
    if (formulario->OpcaoEnvio() == 0 && plat::Trim(plat::qt::FromQString(formulario->edtSMTP->text())).empty()) return;
    formulario->edtPara->setText(ToQString(endereco));
    formulario->edtAssunto->setText(ToQString(assunto));
    formulario->mmMensagem->setPlainText(ToQString(plat::JoinLines(linhas, "\r\n")));
    try {
        formulario->EnviarEmail(true);
    } catch (const std::exception& e) {
        // The call comes from a timer with no one necessarily at the screen, so a failed send goes
        // to the trace.
        GravaLogSincronizador("EnviarEmail", e.what());
    }
}

// ---- Trace --------------------------------------------------------------------------------------------

std::string TFInterfaceSincronizador::NomeArquivoLogSincronizador() const {
    // The name goes down to the minute, so two log starts within one minute write to the same
    // file. A zero start time falls back to the present.
    const TDateTime inicio = inicioLog_.value == 0 ? plat::Now() : inicioLog_;
    return plat::BesideExe("LogDoOrvalen" + plat::FormatDateTime("ddmmyyyyhhnn", inicio) + ".txt");
}

// Appends one line, then looks at the file's size and, for a new file, clears out old ones.
// Exceptions are swallowed at the end, so a full disk or a read-only folder cannot stop the work
// being traced.
void TFInterfaceSincronizador::GravaLogSincronizador(const std::string& metodo, const std::string& mensagem) {
    try {
        const std::string nome = NomeArquivoLogSincronizador();
        // Has to be asked before the stream is opened, because opening creates the file.
        const bool novo = !plat::FileExists(nome);
        {
            // The inner block closes the stream first, so the size read below includes the line
            // just written.
            std::ofstream f(nome, std::ios::binary | std::ios::app);
            f << plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", plat::Now()) << " - [" << metodo << "] " << mensagem
              << "\r\n";
        }
        std::error_code ec;
        // The line that finds the file full still goes into it; the next opens a new one.
        if (static_cast<std::int64_t>(std::filesystem::file_size(nome, ec)) >= kTamanhoMaximoLog) inicioLog_ = plat::Now();
        // The folder is searched only when a file has just been created, not for each line.
        if (!novo) return;
        // Only the newest trace files stay.
        std::vector<std::filesystem::path> arquivos;
        const auto pasta = std::filesystem::path(nome).parent_path();
        for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
            const std::string n = e.path().filename().string();
            // Both the prefix and the extension must match, so that other files beside the
            // executable are not deleted.
            if (n.rfind("LogDoOrvalen", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
                arquivos.push_back(e.path());
        }
        if (static_cast<int>(arquivos.size()) <= kArquivosLogMantidos) return;
        // Sorted with the latest write first, so that everything from index kArquivosLogMantidos
        // on is older than the files kept.
        std::sort(arquivos.begin(), arquivos.end(), [&ec](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a, ec) > std::filesystem::last_write_time(b, ec);
        });
        for (std::size_t i = kArquivosLogMantidos; i < arquivos.size(); ++i) std::filesystem::remove(arquivos[i], ec);
    } catch (...) {
    }
}
