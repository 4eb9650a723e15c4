#pragma once
// The program's start: its build string, the connection to the local point-of-sale database,
// the synchroniser's trace file and the replacement of the running executable by a newer (or,
// within the downgrade window, older) build from the versions folder.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <string_view>
#include "platform/datetime/datetime.h"
#include "platform/os/sleep.h"

namespace plat::db { class Connection; }

// The build string, set as the first step of the start.
extern std::string VersaoSistema;
inline constexpr const char* kVersaoOrvalen = "v.29.06ro0(RL)";

// The synchroniser's trace beside the executable: "LogDoOrvalen" + start moment
// ("ddmmyyyyhhmm") + ".txt"; lines "dd/mm/yyyy hh:mm:ss.zzz - [method] message". A file that
// reached 500,000,000 bytes still takes the line; the next one opens a new file.
void GravaLogSincronizador(const std::string& metodo, const std::string& mensagem);
// Tests: a new start moment (0: the next line sets it).
void DefineInicioLogSincronizador(TDateTime inicio);

// Creates the general functions and the point-of-sale settings when missing and opens the local
// point-of-sale database from those settings; nothing when it cannot be opened (the cause goes to
// the trace, never the password).
std::unique_ptr<plat::db::Connection> RetornaConexaoBD();
// Why the last RetornaConexaoBD found no database: the cause in Portuguese with what to do (the
// database in use, a folder or file without permission, a file that is no database) and the
// engine's text as detail, or the database named and the engine's text; empty after a successful
// one.
const std::string& FalhaConexaoBD();
// True when that failure is about the path itself (nothing there, or a cause the engine did not
// name): the path is then the thing to check.
bool FalhaConexaoBDNoCaminho();
// Keeps the failure of an opening of `banco` as RetornaConexaoBD tells it (FalhaConexaoBD).
void RegistraFalhaConexaoBD(const std::exception& falha, const std::string& banco);

// The versions folder of VERSOESCAB, or empty (no table, no columns, no valid row). A reading
// failure shows "Erro ao buscar caminho de novas versões: " + the cause and answers empty.
std::string RetornaCaminhoVersoes();
std::string RetornaCaminhoVersoes(plat::db::Connection& conexao);

// What the self-update needs from around it; tests replace each part.
struct TAmbienteAtualizacao {
    std::string executavel;                        // empty: the running executable
    std::function<std::string()> caminhoVersoes;   // empty: RetornaCaminhoVersoes()
    std::function<TDateTime()> dataDowngrade;      // empty: PARADIV "DATADOWNGRADE"
    std::function<TDateTime()> hoje;               // empty: plat::Date()
};

// The update-service client without its window. The window `TAtlCliente` (sync-host/ui) derives
// from it, so the start-up routine is also `TAtlCliente::AtualizaVersaoInicial` where the window
// is known; code without Qt (the start) calls it here. The rest is the client side of the
// installation's update service (TCP, port 5555): the commands it sends, what each server
// message does, the search, and its database reads and writes.
class TAtlClienteBase {
public:
    // True when the running executable was replaced: the caller starts it again and ends.
    // The installation is never left without an executable: the candidate is copied beside the
    // executable, checked against its source and only then moved into place; any failure puts
    // the kept build back, is logged and answers false.
    static bool AtualizaVersaoInicial(const TAmbienteAtualizacao& ambiente = {});
    // A file time at the two-second resolution of the file times the builds were compared by.
    static TDateTime TempoDos(TDateTime t);

    explicit TAtlClienteBase(std::string computador = {});
    virtual ~TAtlClienteBase();
    TAtlClienteBase(const TAtlClienteBase&) = delete;
    TAtlClienteBase& operator=(const TAtlClienteBase&) = delete;
    // The text a command is sent as: the command, ":" and the computer name (15 characters at most).
    std::string Comando(const std::string& comando) const;
    static std::string ComandoConfigCli(const std::string& codEmpresa, const std::string& razao,
                                        const std::string& fantasia, const std::string& cnpj);
    // One message of the server ("[TAG]:number|..."): messages, warnings, progress, state, end.
    void RecebeMensagem(const std::string& texto);
    // After the end of an update: restart unless the server reported a failure.
    bool Reinicia() const { return Fim && !Falhou; }

    std::string Mensagem = "Buscando atualizações.";
    bool Atualizando = false;
    bool Falhou = false;
    bool Fim = false;
    bool BarraVisivel = false;
    int Progresso = 0;
    bool Animacao = false;
    int StatusServidor = -1;

    // VERSOESITEM has a version other than "0000"/"0131" and no update is scheduled for later.
    static bool ExistemNovasVersoes(plat::db::Connection& conexao, TDateTime agora);
    // The user is in VERSOESCAB's comma-separated USUARIOSATUALIZAVERSAO (any failure: no).
    static bool UsuarioPodeAtualizar(plat::db::Connection& conexao, const std::string& usuario);
    // Records the first refusal of an offered update (date and build); later ones keep it.
    static void GravaRecusa(plat::db::Connection& conexao, TDateTime agora);
    // "Mirvano.ini" [ATUALIZADOR] "Servidor".
    static void GravaServidorAtualizador(const std::string& servidor);

    // ---- Talking to the update server (TCP) ---------------------------------------------------
    // What the host program gives the client: its databases, timers and how it ends.
    class IHost {
    public:
        virtual ~IHost() = default;
        virtual void DesconectaBancos() = 0;
        virtual void ReconectaBancos() = 0;
        virtual void DesligaTimers() = 0;
        virtual void Reinicia() = 0;   // start the executable again without arguments, then end
        virtual void Encerra() = 0;    // end the application
        // The check ran without error (the host's flag).
        virtual void VerificacaoConcluida() {}
    };
    int Porta = 5555;
    int TempoConexaoMs = 5000;
    // The pauses of the update loop (tests make them return at once).
    std::function<void(int ms)> Pausa = [](int ms) { plat::Sleep(ms); };
    // Called on every pass of a wait, so that a window keeps handling its events meanwhile.
    std::function<void()> ProcessaEventos;
    // The clock of the search and of the refusal (empty: now).
    std::function<TDateTime()> Agora;
    // Connects to NOMESERVIDOR when VERSOESCAB says the update server is in use (false when not);
    // raises "Falha ao tentar conectar com o servidor de versões local. ..." when it cannot.
    bool ConectaServidor(plat::db::Connection& conexao);
    // Sends the command with the computer name; false when it could not be sent.
    bool EnviaComando(const std::string& comando);
    // The server's state (asked once; the first answer stays); non-zero when not connected.
    int ConsultaStatus(int tempoLimiteMs = 5000);
    // Sends the company data and "[ATUALIZAR]", follows the server until it reports the end, then
    // restarts or (after a failure) ends the host.
    void AtualizaAgora(IHost& host, const std::string& configCli);
    // The search (nothing while an update runs): asks the server's state and, when it is idle, an
    // allowed user with new versions is offered the update now (refused: the refusal is recorded
    // and the schedule is offered); then "[BUSCAR]" is sent. Failures of the offer or of the
    // request raise "Falha ao solicitar atualização de versões." (the cause goes to the log).
    void BuscaAtualizacoes(plat::db::Connection& conexao, const std::string& usuario, IHost& host,
                           const std::string& configCli);
    // Reads what the server sent within `ms` and handles each message once it is whole (its number
    // closed by "|", the next message begun or the connection ended); what a read leaves is kept.
    void Processa(int ms);
    // Bounds of the reconnections while updating: attempts in a row with no message received
    // between them, attempts in all, and the pause before each one after the first.
    static constexpr int kReconexoesSeguidas = 30;
    static constexpr int kReconexoesTotais = 300;
    static constexpr int kPausaReconexaoMs = 1000;
    // Deadlines of the update once asked for: the longest the server may go without a message
    // (bytes that are no message do not count), and the longest the whole update may take. When
    // either runs out the user is told that the update may not be over and the program restarts,
    // so that it comes back on whatever build the server left (never announced as applied). "Mirvano.ini" [ATUALIZADOR] TIMEOUTRESPOSTA and
    // TIMEOUTTOTAL (milliseconds) change them.
    long PrazoMensagemMs = 15L * 60 * 1000;
    long PrazoTotalMs = 4L * 60 * 60 * 1000;
    // Reads the two deadlines from the settings (a key absent or not a positive number keeps them).
    void LePrazos();
    // The clock of the deadlines (tests make it run ahead).
    std::function<std::chrono::steady_clock::time_point()> Relogio = [] { return std::chrono::steady_clock::now(); };

protected:
    // After each message handled and when the search starts: a window shows the new state.
    virtual void MensagemMudou() {}
    // After a refusal: a window opens the schedule form modally.
    virtual void AgendaAtualizacao() {}
    // True when the window's own connection time limit ran out (the connection wait ends).
    virtual bool TempoConexaoEsgotado() { return false; }

private:
    bool Abre(const std::string& servidor);
    void Acumula(std::string_view bytes);
    void EntregaPendente();
    std::int64_t mensagens_ = 0;  // messages of a known tag
    std::string computador_;
    std::string servidor_;
    int socket_ = -1;
    std::string pendente_;  // the start of a message not yet handled (begins with "[")
};

// The rules of the update schedule form ("Agendar atualização de versão").
// An empty date is today; a date before today or past today + `dias` is refused with its message
// (answer empty when accepted; `data` gets the date).
std::string AgendamentoValidaData(const std::string& texto, TDateTime hoje, int dias, TDateTime& data);
// The range alone: before today, or later than today + `dias` (empty when accepted).
std::string AgendamentoValidaIntervalo(TDateTime data, TDateTime hoje, int dias);
// The time "hh:mm": empty, not a time (the shared time check's message, else "Hora inválida!"),
// or (for today) earlier than now is refused with its message.
std::string AgendamentoValidaHora(const std::string& hora, TDateTime data, TDateTime agora);
// PARADIV "DIASPARAATUALIZAR": how many days ahead an update may be scheduled.
int AgendamentoDiasPermitidos();
// Writes the schedule (every VERSOESCAB row) in one transaction; "00:15" is stored as "00:16".
// True when a row changed. A failure rolls back and raises "Erro ao agendar atualização." + CR +
// "Motivo: " + the cause.
bool AgendamentoGrava(plat::db::Connection& conexao, TDateTime data, const std::string& hora,
                      const std::string& usuario);

// The start before any window: build string, local connection (handed to the connection holder,
// so the process keeps one attachment), self-update and, after a replacement, the new build
// started without arguments through `lancador` (default: a detached process). True when the
// program must end without a window. `conexao` keeps the local connection for the process.
bool IniciaOrvalen(std::unique_ptr<plat::db::Connection>& conexao, const TAmbienteAtualizacao& ambiente = {},
                   const std::function<void(const std::string& executavel)>& lancador = {});
