#pragma once
// TFInterfaceSincronizador, Orvalen's main window: it lives in the notification area, loads the
// point-of-sale configuration, runs the error reprocessing and the synchronisation on its
// timers and buttons, shows every status line with its colours and marks, pops the alert window
// while a run reports trouble and mails an alert when no synchronisation succeeded for too long.
// Every method writes the window's trace beside the executable.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QWidget>

#include "platform/datetime/datetime.h"
#include "platform/qt/temporizador.h"
#include "sync/sincronizacaojava.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;
class QMenu;
class IEnvioEmail;
class TFConfigSinc;
class TInterfaceReprocessaErrosSinc;
class TfrmInterfaceLogProcesso;
namespace plat::db {
class Connection;
}

// The application's title, alone or with a tray state: "Orvalen ECF/Mirvano WEB" [+ " - " + state].
extern const char* const kTituloAplicacao;

// True when another synchroniser of this user runs: a per-user lock named "OrvalenECF". The first
// caller keeps the lock for the life of the process.
bool ExisteInstanciaSincronizador();
std::string NomeTravaSincronizador();

// The window's Internet check: true when the address answers at all. The answer is not read
// (at most 64 KB of it is taken; a larger one also proves the peer is there) and the whole check
// takes at most 30 s, however slowly the peer answers.
bool InternetResponde(const std::string& endereco);

class TFInterfaceSincronizador : public QWidget, public ISincronizacaoJanela {
public:
    // The caption is "Sincronizador Mirvano ECF/Mirvano WEB " followed by the build string.
    explicit TFInterfaceSincronizador(const std::string& versao, QWidget* parent = nullptr);
    ~TFInterfaceSincronizador() override;
    static std::string Titulo(const std::string& versao);

    // ---- What the program and the tests set ------------------------------------------------
    // Loads the point of sale (controller, settings, data module, device) on the connection; the
    // program gives its start. Without one only the connection is opened.
    std::function<bool(std::unique_ptr<plat::db::Connection>&)> CarregaPontoDeVenda;
    // The Internet check (libcurl, 10,000 ms connect time-out, the address of the settings).
    std::function<bool()> VerificaInternet;
    // The clock of the timers and of the alert check.
    std::function<TDateTime()> Agora;
    // The e-mail transport of the alert (none: the process's).
    IEnvioEmail* EnvioEmail = nullptr;

    // ---- Start-up ------------------------------------------------------------------------------
    // FormCreate's decisions: false when the program must end (another instance, no settings).
    bool Inicializa();
    bool CarregaConfiguracao();
    // The connection the program's start opened, kept for the life of the window.
    void DefineConexao(std::unique_ptr<plat::db::Connection> conexao);
    static bool ConfiguracoesInformadas();
    // The attachment the runs use: the window's while it is open, else the process's (the
    // point-of-sale data module's once it exists).
    plat::db::Connection& ConexaoExecucao();
    void HabilitaSincronizacao();
    void InicializarComWindows(bool ligado);
    // The autostart entry standing for the Run value "ORVALENECF".
    static std::string ArquivoInicializacao();

    // ---- Runs --------------------------------------------------------------------------------
    void SincronizaDadosJava();
    void RealizaSincronizacao();
    void ReprocessaErrosSincronizacao();
    std::string RetornaNumeroSerial();
    std::string RetornaGrandeTotal();
    TDadosSincronizacao DadosExecucao();
    void HabilitaBotaoLogProcesso();
    void VerificaErrosProcesso();
    void tmrInicializacaoTimer();
    void tmrAtualizacaoTimer();
    void tmrEnviaEmailTimer();
    void BtAtualizarClick();
    void btnReprocessaErrosClick();
    void btnLogProcessoClick();
    void BtConfigurarClick();
    void ppmAbrirClick();

    // ---- Grid, progress, tray, alerts -----------------------------------------------------------
    void LimpaGrid();
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora, const std::string& legenda,
                       const std::string& mensagem) override;
    void AjustaLarguraDescricao() override;
    void AjustaColunas();
    void ProcessaMensagens() override;
    // The status of a grid row (rows from 1), or nullptr.
    const TStatus* StatusDaLinha(int linha) const;
    void alterarIcone(int estado);
    int EstadoIcone() const { return estadoIcone_; }
    std::string TituloAplicacao() const { return tituloAplicacao_; }
    void MostraAlerta(const std::string& mensagem);
    bool RetornaConexaoInternet();
    void AtualizaProgressoSinc(const std::string& legenda, int valor);
    void ExibeProgressoSinc(bool visivel);

    // ---- Alert e-mail ----------------------------------------------------------------------------
    void VerificaFaltadeSincronizacao();
    static std::vector<std::string> MontaHtmlAlerta(const std::vector<std::string>& linhas);
    void EnviarEmail(const std::string& endereco, const std::string& assunto, const std::vector<std::string>& linhas);

    // ---- Trace -------------------------------------------------------------------------------------
    void GravaLogSincronizador(const std::string& metodo, const std::string& mensagem);
    std::string NomeArquivoLogSincronizador() const;
    static constexpr std::int64_t kTamanhoMaximoLog = 500000000;
    static constexpr int kArquivosLogMantidos = 5;

    // ---- The controls, by the names the window gives them -----------------------------------------
    QTableWidget* Grid;
    QProgressBar* gauProgresso;
    QLabel* lblSincTipo;
    QLabel* lblSinc;
    QPushButton* BtAtualizar;
    QPushButton* btnReprocessaErros;
    QPushButton* btnLogProcesso;
    QPushButton* BtConfigurar;
    QLabel* Label6;
    QMenu* popTrayIcon;
    QSystemTrayIcon* TrayIcon;  // nullptr without a notification area
    bool TemAreaNotificacao() const { return TrayIcon != nullptr; }
    QIcon ImageList1[5];        // 0-2 the tray states, 3 success mark, 4 alert or error mark
    // On the window's clock (Agora): tests move it and call VerificaTemporizadores.
    plat::qt::TTemporizador* tmrInicializacao;
    plat::qt::TTemporizador* tmrAtualizacao;
    plat::qt::TTemporizador* tmrEnviaEmail;
    plat::qt::TTemporizador* tmrAtualizacaoAplicacao;
    // Fires every timer whose interval has passed on the clock.
    void VerificaTemporizadores();

    TInterfaceReprocessaErrosSinc* ReprocessaErros = nullptr;
    TfrmInterfaceLogProcesso* LogProcesso = nullptr;
    TFConfigSinc* ConfigSinc = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The database's failure and where its path is set, each on a line of its own.
    static std::string CausaSemBanco();
    // Connected, or tells that `oQue` (the dialog's rows) cannot be shown without the database.
    bool BancoConectado(const std::string& oQue);
    std::unique_ptr<plat::db::Connection> conexao_;
    std::vector<std::unique_ptr<TStatus>> status_;  // one per grid row, row 0 empty
    int estadoIcone_ = 3;
    std::string tituloAplicacao_;
    TDateTime inicioLog_;
    bool alertaNesteRun_ = false;
    bool avisouSemBanco_ = false;  // the failed connection was told once
};
