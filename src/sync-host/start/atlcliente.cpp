/*
 * Drives the client side of an update: it talks over TCP to the local version server, follows a
 * running update to its end, and checks and saves the schedule of a later one. ConectaServidor has
 * to open the connection before BuscaAtualizacoes can get a status and go on to an update or a
 * refusal. Received bytes pass from Processa through Acumula to RecebeMensagem, which turns each
 * message into state such as Fim, Falhou and StatusServidor. The waiting loops watch that state
 * and call ProcessaEventos between short reads, so a window keeps responding.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cmath>
#include <map>

#include "core/campoutil.h"
#include "core/funcoes.h"
#include "parameters/parametrosbo.h"
#include "platform/log/log.h"
#include "records/parametros.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "sync-host/start/versoes.h"

// An empty name is replaced by the machine's. The cut to 15 characters comes after that, so it
// holds for both sources, and the result ends each command sent.
TAtlClienteBase::TAtlClienteBase(std::string computador) : computador_(std::move(computador)) {
    if (computador_.empty()) computador_ = plat::ComputerName();
    if (computador_.size() > 15) computador_.resize(15);
    LePrazos();
}

// With the computer PDV01, "[STATUS]" goes out as "[STATUS]:PDV01". EnviaComando applies this to
// whatever it sends, so callers pass the command without the name.
std::string TAtlClienteBase::Comando(const std::string& comando) const { return comando + ":" + computador_; }

std::string TAtlClienteBase::ComandoConfigCli(const std::string& codEmpresa, const std::string& razao,
                                          const std::string& fantasia, const std::string& cnpj) {
    return "[CONFIGCLI]CODEMP:" + codEmpresa + "|RAZEMP:" + razao + "|NOMEMP:" + fantasia + "|CGCEMP:" + cnpj;
}

// Takes one message, such as "[PROGRESSO]:45|text", and applies its number, here 45. Text without
// a leading bracketed tag, or with a tag other than the four known ones, changes nothing.
void TAtlClienteBase::RecebeMensagem(const std::string& texto) {
    std::size_t fecha = texto.find(']');
    if (texto.empty() || texto[0] != '[' || fecha == std::string::npos) return;
    std::string tag = texto.substr(0, fecha + 1);
    if (tag != "[ATUALIZANDO]" && tag != "[ERRO]" && tag != "[PROGRESSO]" && tag != "[STATUS]") return;
    int numero = 0;
    std::size_t dois = texto.find(':');
    // The number runs from the first ":" to the next "|" or to the end of the text. With no ":" or
    // nothing after it, the number stays 0 and the message still counts.
    if (dois != std::string::npos && dois + 1 < texto.size()) {
        std::size_t barra = texto.find('|', dois);
        std::string n = texto.substr(dois + 1, barra == std::string::npos ? std::string::npos : barra - dois - 1);
        // A number that is not an integer makes the message change nothing.
        if (!plat::TryStrToInt(n, numero)) return;
    }
    // Counted only once the tag and number are accepted: AtualizaAgora compares this counter to
    // tell a real answer from stray bytes, and restarts its silence deadline on it.
    ++mensagens_;
    if (tag == "[ATUALIZANDO]") {
        static const std::map<int, const char*> mensagens = {
            {1, "Realizando download de novas versões"},      {2, "Realizando backup do banco de dados"},
            {3, "Realizando atualização de base de dados"},   {4, "Realizando atualização de versão"},
            {6, "Existe uma atualização em andamento. Aguarde"}};
        // A number without a text, such as 5, leaves the previous Mensagem in place.
        if (auto it = mensagens.find(numero); it != mensagens.end()) Mensagem = it->second;
        Animacao = numero >= 2 && numero <= 4;
        // Both numbers end the wait without setting Falhou, so AtualizaAgora finishes with a
        // restart.
        if (numero == 5 || numero == 7) Fim = true;
    } else if (tag == "[ERRO]") {
        static const std::map<int, const char*> avisos = {
            {1, "[ERRO 1] Erro nas configurações do atualizador.\rVerifique o módulo Atualizador do Servidor."},
            {2, "[ERRO 2] Erro ao tentar realizar download de novas versões.\rFavor entrar em contato com a Central de Suporte"},
            {3, "[ERRO 3] Erro ao tentar realizar backup do banco de dados.\rFavor entrar em contato com a Central de Suporte."},
            {4, "[ERRO 4] Erro ao tentar realizar atualização de base de dados.\rFavor entrar em contato com a Central de Suporte."},
            {5, "[ERRO 5] Erro ao tentar atualizar módulos no servidor.\r Favor entrar em contato com a Central de Suporte."},
            {6, "[ERRO 6] Erro ao tentar renomear banco para atualização!\rVerifique se o banco de dados não está em uso por outro processo."},
            {7, "[ERRO 7] Erro ao tentar renomear banco para o nome original."},
            {8, "[ERRO 8] Erro ao tentar conectar no banco de dados das versões."},
            {9, "O download das novas versões foi concluído, porém existem conexões ativas no banco de dados.\rFeche "
                "todos os módulos do sistema abertos e reinicie o processo de atualização."}};
        // An unlisted number shows no warning but still ends the update as failed, which makes
        // AtualizaAgora close the program instead of restarting it.
        if (auto it = avisos.find(numero); it != avisos.end()) plat::ShowMessage(plat::MsgKind::Warning, it->second);
        Falhou = true;
        Fim = true;
    } else if (tag == "[PROGRESSO]") {
        // 100 hides the bar and leaves Progresso at its last value.
        BarraVisivel = numero != 100;
        if (BarraVisivel) Progresso = numero;
    } else if (tag == "[STATUS]") {
        // The value -1 means no answer yet. The first answer is kept, and later status messages do
        // not replace it.
        if (StatusServidor == -1) StatusServidor = numero;
    }
    MensagemMudou();
}

// Tells whether an update may be offered now. A schedule still ahead answers false whatever is
// available; with no row or no date the answer depends on the count of items alone.
bool TAtlClienteBase::ExistemNovasVersoes(plat::db::Connection& conexao, TDateTime agora) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT DT_AGENDAMENTO, HR_AGENDAMENTO FROM VERSOESCAB ");
    q.Open();
    if (!q.IsEmpty() && !q.FieldByName("DT_AGENDAMENTO").IsNull()) {
        double dia = std::floor(q.FieldByName("DT_AGENDAMENTO").AsDateTime().value);
        double hoje = std::floor(agora.value);
        std::string hora = plat::Trim(q.FieldByName("HR_AGENDAMENTO").AsString());
        if (hoje < dia) return false;
        // The hour matters only on the scheduled day itself. On a later day, or with an empty
        // hour, the schedule counts as reached.
        if (hoje == dia && !hora.empty()) {
            // Read by position from "HH:MM", characters 1-2 and 4-5; a part that is not a number
            // counts as 0.
            int h = plat::StrToIntDef(plat::Copy(hora, 1, 2), 0), m = plat::StrToIntDef(plat::Copy(hora, 4, 2), 0);
            // The time of day is rounded to the nearest minute: 14:30:40 gives 871, that is 14:31.
            int minutos = static_cast<int>(std::round((agora.value - hoje) * 1440.0));
            int ah = minutos / 60, am = minutos % 60;
            // The scheduled minute itself still counts as ahead: for 14:30, a clock at 14:30
            // answers false and one at 14:31 goes on.
            if (h > ah || (h == ah && m >= am)) return false;
        }
    }
    q.Close();
    // Rows of these two systems do not count, so a table holding nothing else means there is no
    // new version.
    q.SetSQL("SELECT COUNT(*) AS QTDE FROM VERSOESITEM WHERE CODSISTEMA NOT IN ('0000', '0131')");
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

// The permitted users are one comma-separated text, and each piece is compared exactly, with case
// and spaces: "ANA, BIA" permits "ANA" but not "BIA". A missing row or a failed query answers no,
// so the update is simply not offered.
bool TAtlClienteBase::UsuarioPodeAtualizar(plat::db::Connection& conexao, const std::string& usuario) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL("Select USUARIOSATUALIZAVERSAO From VERSOESCAB");
        q.Open();
        if (q.IsEmpty()) return false;
        std::string lista = q.FieldByName("USUARIOSATUALIZAVERSAO").AsString();
        std::size_t ini = 0;
        while (ini <= lista.size()) {
            std::size_t fim = lista.find(',', ini);
            if (lista.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini) == usuario) return true;
            if (fim == std::string::npos) break;
            ini = fim + 1;
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the refusal where none is recorded yet, so the date and version of the first refusal
// survive later ones. A repeated refusal changes no row and is still committed. On failure the
// transaction is rolled back before the error goes to the caller.
void TAtlClienteBase::GravaRecusa(plat::db::Connection& conexao, TDateTime agora) {
    try {
        conexao.StartTransaction(1);
        plat::db::Query q(conexao);
        q.SetSQL("UPDATE VERSOESCAB SET DATARECUSAATUALIZACAO = :DATA, VERSAORECUSAATUALIZACAO = :VERSAO "
                 "WHERE DATARECUSAATUALIZACAO IS NULL");
        q.ParamByName("DATA").AsDateTime(agora);
        q.ParamByName("VERSAO").AsString(VersaoSistema.empty() ? std::string(kVersaoOrvalen) : VersaoSistema);
        q.ExecSQL();
        conexao.Commit(1);
    } catch (const std::exception& e) {
        conexao.Rollback(1);
        throw plat::Exception(std::string("Erro ao gravar data no banco de dados.(TAtlCliente)Motivo: ") + e.what());
    }
}

// Overrides the two deadlines of AtualizaAgora from the ini file beside the program. Without the
// file, the key or an acceptable value, each deadline keeps the value it had.
void TAtlClienteBase::LePrazos() {
    const std::string arquivo = plat::BesideExe("Mirvano.ini");
    if (!plat::FileExists(arquivo)) return;
    plat::TIniFile ini(arquivo);
    // Above a week is a typing error, not a wish.
    constexpr std::int64_t kSemanaMs = 7LL * 24 * 3600 * 1000;
    auto le = [&ini](const char* chave, long& prazo) {
        // Read as 64 bits so that an oversized number is compared with the limit before it is
        // narrowed. The limit, 604800000, fits even a 32-bit long. Zero and negative values are
        // refused too.
        const std::int64_t v = ini.ReadInt64("ATUALIZADOR", chave, prazo);
        if (v > 0 && v <= kSemanaMs) prazo = static_cast<long>(v);
    };
    le("TIMEOUTRESPOSTA", PrazoMensagemMs);
    le("TIMEOUTTOTAL", PrazoTotalMs);
}

// ConectaServidor calls this after the connection has opened, so a name that could not be reached
// does not replace the stored one.
void TAtlClienteBase::GravaServidorAtualizador(const std::string& servidor) {
    plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
    ini.WriteString("ATUALIZADOR", "Servidor", servidor);
}

// Reads a typed date by its digits alone, in the order day, month, year, and returns an empty text
// when it is valid. Missing parts come from today: in March 2025, "15" means 15/03/2025 and "1504"
// means 15/04/2025. No digits at all means today, accepted without the interval check.
std::string AgendamentoValidaData(const std::string& texto, TDateTime hoje, int dias, TDateTime& data) {
    hoje = TDateTime(std::floor(hoje.value));
    std::string digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
    if (digitos.empty()) {
        data = hoje;
        return {};
    }
    int d = 0, m = 0, a = 0;
    int anoHoje = 0, mesHoje = 0, diaHoje = 0;
    plat::DecodeDate(hoje, anoHoje, mesHoje, diaHoje);
    d = plat::StrToIntDef(digitos.substr(0, std::min<std::size_t>(2, digitos.size())), 0);
    m = digitos.size() > 2 ? plat::StrToIntDef(digitos.substr(2, 2), 0) : mesHoje;
    a = digitos.size() > 4 ? plat::StrToIntDef(digitos.substr(4, 4), 0) : anoHoje;
    // Five or six digits carry a short year: "150426" gives 26, then 2026. Seven digits give a
    // three-digit year, which the interval check refuses as past.
    if (digitos.size() > 4 && digitos.size() <= 6) a += 2000;
    if (!plat::TryEncodeDate(a, m, d, data)) return "Data final inválida.";
    return AgendamentoValidaIntervalo(data, hoje, dias);
}

// Both ends are included: with today the 10th and dias 3, the 10th to the 13th pass. Times of day
// are cut off first, so that an hour later today is not taken for another day.
std::string AgendamentoValidaIntervalo(TDateTime data, TDateTime hoje, int dias) {
    double dia = std::floor(data.value), hojeDia = std::floor(hoje.value);
    if (dia < hojeDia) return "A data de agendamento não pode ser menor que a data atual!";
    if (dia > hojeDia + dias)
        return "A data de agendamento não pode ter mais de " + std::to_string(dias) + " dia(s) a partir da data atual!";
    return {};
}

int AgendamentoDiasPermitidos() {
    return TParaDiv::GetCampoInteger(TParametrosBO::get().getParaDiv("DIASPARAATUALIZAR"));
}

// Returns an empty text for a valid hour. The checks go from blank to malformed to past, so the
// user gets the most basic complaint first; an unfilled mask such as "__:__" counts as blank.
std::string AgendamentoValidaHora(const std::string& hora, TDateTime data, TDateTime agora) {
    if (plat::Trim(plat::StringReplace(plat::StringReplace(hora, ":", ""), "_", "")).empty())
        return "Informe a hora de agendamento para atualização da versão.";
    std::string mensagem;
    if (!TFuncoes::validaHora(hora, mensagem)) return mensagem.empty() ? "Hora inválida!" : mensagem;
    int h = 0, m = 0;
    // The exact "HH:MM" shape is required because ExistemNovasVersoes later reads the saved hour
    // by character position.
    if (hora.size() != 5 || hora[2] != ':' || !plat::TryStrToInt(hora.substr(0, 2), h) ||
        !plat::TryStrToInt(hora.substr(3, 2), m))
        return "Hora inválida!";
    if (std::floor(data.value) == std::floor(agora.value)) {
        // The small addition keeps a whole minute from dropping to the previous one through
        // floating-point error: 869.9999999 would become 869 instead of 870.
        int minutos = static_cast<int>(std::floor((agora.value - std::floor(agora.value)) * 1440.0 + 1e-6));
        if (h * 60 + m < minutos) return "A hora deve ser superior a hora atual.";
    }
    return {};
}

// Saves the schedule in every row of the table, as the update has no condition. The result is
// false when there was no row to update; a database error is rolled back and thrown with its
// cause.
bool AgendamentoGrava(plat::db::Connection& conexao, TDateTime data, const std::string& hora,
                      const std::string& usuario) {
    try {
        conexao.StartTransaction(1);
        plat::db::Query q(conexao);
        q.SetSQL("UPDATE VERSOESCAB SET DT_AGENDAMENTO = :DATA, HR_AGENDAMENTO = :HORA, "
                 "USUARIOAGENDOUATUALIZACAO = :USUARIO");
        q.ParamByName("DATA").AsDate(data);
        q.ParamByName("HORA").AsString(hora == "00:15" ? std::string("00:16") : hora);
        q.ParamByName("USUARIO").AsString(usuario);
        int linhas = q.ExecSQL();
        conexao.Commit(1);
        // Announced after the commit, so the user is not told of a schedule that failed to be
        // saved.
        if (linhas > 0)
            plat::ShowMessage(plat::MsgKind::Information,
                              "Agendamento realizado com sucesso.\rNão desligue o servidor!\r\rCaso o sistema esteja em "
                              "execução na data e hora agendadas, o mesmo será fechado.");
        return linhas > 0;
    } catch (const std::exception& e) {
        conexao.Rollback(1);
        throw plat::Exception(std::string("Erro ao agendar atualização.\rMotivo: ") + e.what());
    }
}

// ---- TCP ---------------------------------------------------------------------------------------

namespace {

// A deadline in the user's words: whole minutes or hours when it is one, else seconds.
std::string Duracao(long ms) {
    // The largest unit that divides evenly wins: 7200000 gives 2 hours, 5400000 gives 90 minutes
    // and 90000 gives 90 seconds. Anything under a second is shown as 1 second.
    if (ms >= 3600000 && ms % 3600000 == 0) return std::to_string(ms / 3600000) + " hora(s)";
    if (ms >= 60000 && ms % 60000 == 0) return std::to_string(ms / 60000) + " minuto(s)";
    return std::to_string(std::max(1L, ms / 1000)) + " segundo(s)";
}

} // namespace

TAtlClienteBase::~TAtlClienteBase() {
    if (socket_ >= 0) ::close(socket_);
}

// False means the online updater is not in use: the column is missing, there is no row, or the
// flag is not "S". An updater that is switched on but cannot be reached throws instead, so callers
// can tell the two apart.
bool TAtlClienteBase::ConectaServidor(plat::db::Connection& conexao) {
    // Checked first because the query below would fail on a base without this column and be
    // reported as a configuration error.
    if (!ExisteCampo(conexao, "VERSOESCAB", "USAATUALIZADORONLINE")) return false;
    std::string usa, servidor;
    try {
        plat::db::Query q(conexao);
        q.SetSQL("Select USAATUALIZADORONLINE, NOMESERVIDOR From VERSOESCAB");
        q.Open();
        if (!q.IsEmpty()) {
            usa = q.FieldByName("USAATUALIZADORONLINE").AsString();
            servidor = plat::Trim(q.FieldByName("NOMESERVIDOR").AsString());
        }
    } catch (const std::exception&) {
        throw plat::Exception("Falha ao tentar atualizar a versão. O atualizador automático não está configurado");
    }
    if (usa != "S") return false;
    if (!Abre(servidor))
        throw plat::Exception("Falha ao tentar conectar com o servidor de versões local. Verifique se \ro caminho das "
                              "versões e o atualizador automático estão configurados.   ");
    GravaServidorAtualizador(servidor);
    return true;
}

// Replaces any earlier connection and tries the server's addresses in turn until one accepts. On
// failure socket_ stays at -1, which the other methods read as not connected.
bool TAtlClienteBase::Abre(const std::string& servidor) {
    // Kept for the reconnections of AtualizaAgora, which passes servidor_ itself; assigning a
    // string to itself leaves it unchanged.
    servidor_ = servidor;
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // Half a message from the old connection must not be joined to the first bytes of the new one.
    pendente_.clear();
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(servidor.c_str(), std::to_string(Porta).c_str(), &dica, &res) != 0 || !res) return false;
    for (addrinfo* a = res; a && socket_ < 0; a = a->ai_next) {
        // Non-blocking, so that connecting, reading and sending return at once and waiting is left
        // to poll with its time limits. Close-on-exec keeps programs started from here from
        // inheriting the connection.
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            socket_ = s;
            break;
        }
        if (errno == EINPROGRESS) {
            // Short waits, so that a window handles its events (and its own time limit) meanwhile.
            bool pronto = false;
            // The limit applies to each address separately, and t counts turns of 10 ms rather
            // than measured time.
            for (int t = 0; t < TempoConexaoMs && !TempoConexaoEsgotado(); t += 10) {
                pollfd p{s, POLLOUT, 0};
                int r = ::poll(&p, 1, std::min(10, TempoConexaoMs - t));
                if (ProcessaEventos) ProcessaEventos();
                if (r == 1) {
                    pronto = true;
                    break;
                }
            }
            // A refused connection also makes poll report the socket as ready, so SO_ERROR decides
            // whether it really opened.
            int erro = 0;
            socklen_t len = sizeof erro;
            if (pronto && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &len) == 0 && erro == 0) {
                socket_ = s;
                break;
            }
        }
        ::close(s);
    }
    ::freeaddrinfo(res);
    return socket_ >= 0;
}

// Sends the whole command, continuing after partial sends. True means the system accepted all the
// bytes, not that the server has read them.
bool TAtlClienteBase::EnviaComando(const std::string& comando) {
    if (socket_ < 0) return false;
    std::string texto = Comando(comando);
    std::size_t enviado = 0;
    while (enviado < texto.size()) {
        // With MSG_NOSIGNAL a connection closed by the server returns an error here instead of
        // raising SIGPIPE, which by default ends the process.
        ssize_t n = ::send(socket_, texto.data() + enviado, texto.size() - enviado, MSG_NOSIGNAL);
        // The send buffer is full: wait up to five seconds for room, then go on from the first
        // unsent byte.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{socket_, POLLOUT, 0};
            if (::poll(&p, 1, 5000) != 1) return false;
            continue;
        }
        if (n <= 0) return false;
        enviado += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits up to ms for data and makes one read; what does not fit the buffer stays in the socket for
// the next call. Losing the connection is signalled by socket_ becoming -1.
void TAtlClienteBase::Processa(int ms) {
    if (socket_ < 0) return;
    pollfd p{socket_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return;
    char buf[4096];
    ssize_t n = ::recv(socket_, buf, sizeof buf, 0);
    if (n <= 0) {
        // Zero bytes means the server closed the connection. EAGAIN and EINTR only mean there is
        // nothing to read this time, so the connection is kept.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            ::close(socket_);
            socket_ = -1;
            // The connection ended: what it left is its last message, whole.
            EntregaPendente();
        }
        return;
    }
    Acumula(std::string_view(buf, static_cast<std::size_t>(n)));
}

namespace {

// Whether a message's number is closed by its "|": what may follow is free text the client does
// not read, so the message can be handled before the rest of it arrives.
bool NumeroFechado(const std::string& texto) {
    // Without the "|" the number may still be growing: "[PROGRESSO]:1" could be the start of 100.
    const std::size_t dois = texto.find(':');
    return dois != std::string::npos && texto.find('|', dois) != std::string::npos;
}

// Longer than any message of the server: text past it is no message and is not kept.
constexpr std::size_t kMaiorMensagem = 4096;

} // namespace

// A read ends wherever the network cut the server's text, not where a message ends: each message
// starts with "[", and one is handled once its number is closed, once the next one starts or once
// the connection or the wait ends. What a read leaves is kept for the next one.
void TAtlClienteBase::Acumula(std::string_view bytes) {
    // Example: a read ending in "[PROGRESSO]:4" is kept; the next one, "5|x[ST", completes it, so
    // 45 is handled and "[ST" waits for more.
    while (!bytes.empty()) {
        if (bytes.front() == '[') {
            EntregaPendente();
            pendente_ = "[";
            bytes.remove_prefix(1);
            continue;
        }
        const std::string_view parte = bytes.substr(0, bytes.find('['));
        bytes.remove_prefix(parte.size());
        // Text that starts no message (or follows a handled one's number) is dropped.
        if (pendente_.empty()) continue;
        pendente_.append(parte);
        // Handling empties pendente_, so whatever follows up to the next "[" is dropped by the
        // check above.
        if (NumeroFechado(pendente_) || pendente_.size() > kMaiorMensagem) EntregaPendente();
    }
}

void TAtlClienteBase::EntregaPendente() {
    if (pendente_.empty()) return;
    std::string mensagem;
    // Emptied before the message is handled, so that it cannot be handled twice if RecebeMensagem
    // throws or leads back here.
    mensagem.swap(pendente_);
    RecebeMensagem(mensagem);
}

// Returns the server's number, or 1 when there is no connection, the request cannot be sent or no
// answer comes in time. BuscaAtualizacoes goes on only with 0, so silence stops it. An answer
// already received is returned without asking again.
int TAtlClienteBase::ConsultaStatus(int tempoLimiteMs) {
    if (socket_ < 0) return 1;
    if (StatusServidor != -1) return StatusServidor;
    if (!EnviaComando("[STATUS]")) return 1;
    for (int t = 0; t < tempoLimiteMs && StatusServidor == -1 && socket_ >= 0; t += 10) {
        Processa(10);
        if (ProcessaEventos) ProcessaEventos();
    }
    // The wait is over: an answer without its "|" is taken as it stands.
    if (StatusServidor == -1) EntregaPendente();
    return StatusServidor == -1 ? 1 : StatusServidor;
}

// Runs an update from the request to the restart or closing of the program. Fim ends the loop, and
// Falhou then chooses closing over restarting. It returns early, with the databases reconnected,
// only when the request cannot be sent.
void TAtlClienteBase::AtualizaAgora(IHost& host, const std::string& configCli) {
    EnviaComando(configCli);
    // A failure to disconnect is shown and the update goes on; the server reports a database still
    // in use with its own error messages.
    auto desconecta = [&host] {
        try {
            host.DesconectaBancos();
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              std::string("Erro ao tentar desconectar do banco de dados para dar prosseguimento a "
                                          "atualização.\rMotivo: ") + e.what());
        }
    };
    // The databases are released before the request, because the server may back up or rename them
    // as soon as it has it.
    desconecta();
    if (!EnviaComando("[ATUALIZAR]")) {
        host.ReconectaBancos();
        plat::ShowMessage(plat::MsgKind::Information, "Solicitação de atualização não enviada ao Servidor.");
        return;
    }
    desconecta();
    host.DesligaTimers();
    // While set, BuscaAtualizacoes returns at once, so an event handled inside the loop cannot
    // start a second update.
    Atualizando = true;
    // A lost connection is opened again at once while updating; a server that keeps closing (or
    // refusing) it is given a pause between attempts and a bounded number of them, so that the
    // program ends with a message instead of reconnecting for ever.
    // A server that holds the connection and says nothing, or sends bytes that are no message,
    // meets the deadlines: only a message counts as the server answering.
    int reconexoes = 0, seguidas = 0;
    bool esgotado = false;
    const auto inicio = Relogio();
    auto ultimaMensagem = inicio;
    for (int passo = 1; !Fim; ++passo) {
        const std::int64_t antes = mensagens_;
        Processa(1);
        const auto agora = Relogio();
        if (mensagens_ != antes) {
            seguidas = 0;
            ultimaMensagem = agora;
        }
        if (ProcessaEventos) ProcessaEventos();
        // Repeated every 1000 passes, so that a connection opened meanwhile does not keep the
        // database in use.
        if (passo % 1000 == 0) desconecta();
        if (!Fim && (agora - ultimaMensagem >= std::chrono::milliseconds(PrazoMensagemMs) ||
                     agora - inicio >= std::chrono::milliseconds(PrazoTotalMs))) {
            // A last message without its "|" is taken as it stands before the deadline is said.
            EntregaPendente();
            if (Fim) break;
            // When both deadlines have passed, the message names the total one.
            const bool total = agora - inicio >= std::chrono::milliseconds(PrazoTotalMs);
            const std::string aviso =
                total ? "A atualização não terminou em " + Duracao(PrazoTotalMs) + "."
                      : "O servidor de versões não enviou nenhuma mensagem em " + Duracao(PrazoMensagemMs) + ".";
            plat::DailyLog::Instance().Error("TAtlCliente", "AtualizaAgora: " + aviso);
            plat::ShowMessage(plat::MsgKind::Warning,
                              aviso + " A atualização pode não ter sido concluída; o sistema será reiniciado.");
            // Falhou stays unset: a missed deadline leads to a restart, not to closing the
            // program.
            Fim = true;
            esgotado = true;
            break;
        }
        if (socket_ >= 0 || Fim) continue;
        // A message resets seguidas but not reconexoes, so a server that answers once per
        // connection and then closes it still reaches the total limit.
        if (seguidas >= kReconexoesSeguidas || reconexoes >= kReconexoesTotais) {
            plat::DailyLog::Instance().Error("TAtlCliente", "AtualizaAgora: " + std::to_string(reconexoes) +
                                                                " reconexões ao servidor de versões, " +
                                                                std::to_string(seguidas) + " seguidas sem resposta");
            plat::ShowMessage(plat::MsgKind::Warning,
                              "A conexão com o servidor de versões foi perdida e não pôde ser restabelecida após " +
                                  std::to_string(reconexoes) +
                                  " tentativas.\rA atualização pode não ter sido concluída.");
            Falhou = true;
            Fim = true;
            break;
        }
        // Only the first reconnection is immediate. The count is not reset by messages, so each
        // later one waits first.
        if (reconexoes > 0) Pausa(kPausaReconexaoMs);
        ++reconexoes;
        ++seguidas;
        // A failed attempt leaves socket_ at -1, and the next pass comes back here until a limit
        // is reached. A new connection only listens: the update request is not sent again.
        if (!Abre(servidor_)) Pausa(1);
    }
    Atualizando = false;
    Pausa(1000);
    try {
        // A failed reconnection is shown but does not stop the restart or closing below.
        host.ReconectaBancos();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Erro ao tentar reconectar no banco de dados.\rMotivo: ") + e.what());
    }
    if (Falhou) {
        plat::ShowMessage(plat::MsgKind::Information,
                          "O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico.");
        host.Encerra();
    } else {
        // After a deadline the user was told the update may not be over: the restart brings back
        // whatever build the server left, and is not announced as the update applied.
        if (!esgotado)
            plat::ShowMessage(plat::MsgKind::Information, "O sistema será reiniciado para aplicar as alterações.");
        host.Reinicia();
    }
}

// Offers a pending update when the server answers status 0, then asks it to search for newer
// versions. Any other status ends the call without a message.
void TAtlClienteBase::BuscaAtualizacoes(plat::db::Connection& conexao, const std::string& usuario, IHost& host,
                                        const std::string& configCli) {
    if (Atualizando) return;
    Mensagem = "Buscando atualizações.";
    MensagemMudou();
    if (ConsultaStatus() != 0) return;
    try {
        // One instant serves both the schedule check and the recorded refusal; the Agora hook,
        // when set, replaces the system clock.
        TDateTime agora = Agora ? Agora() : plat::Now();
        if (UsuarioPodeAtualizar(conexao, usuario) && ExistemNovasVersoes(conexao, agora)) {
            if (plat::Confirm("Existem novas versões disponiveis, atualizar agora?")) {
                AtualizaAgora(host, configCli);
            } else {
                // Recorded before the scheduling step, so a failed write throws and no schedule is
                // offered.
                GravaRecusa(conexao, agora);
                AgendaAtualizacao();
            }
        }
        if (!EnviaComando("[BUSCAR]"))
            plat::ShowMessage(plat::MsgKind::Information, "Solicitação de pesquisa de novas versões não enviada ao Servidor");
    } catch (const std::exception& e) {
        // The cause goes to the log, and the caller receives only the general message.
        plat::DailyLog::Instance().Error("TAtlCliente", std::string("BuscaAtualizacoes: ") + e.what());
        throw plat::Exception("Falha ao solicitar atualização de versões.");
    }
}
