/*
 * Opens the local database, keeps the synchroniser's trace and decides whether the running
 * executable gives way to another build. IniciaOrvalen drives the sequence: it connects, hands the
 * connection to TConexao, then lets AtualizaVersaoInicial compare file times and call Substitui.
 * The order matters, because the default lookup of the versions folder reads through the
 * connection held by TConexao. The trace's start moment and the last connection failure live in
 * file-level variables, which RetornaConexaoBD resets on each call. Failures in these steps end as
 * a logged or displayed message and an empty or false answer, so the program can still start on
 * its present build.
 */
#include "sync-host/start/versoes.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/db/falhaabertura.h"
#include "platform/log/log.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "parameters/parametrosbo.h"
#include "records/parametros.h"
#include "general/funcoesmirvano.h"
#include "sync-host/services/webversoesclientes.h"

// Empty until IniciaOrvalen assigns it, so code that runs before the start sees no version.
std::string VersaoSistema;

namespace {

// Zero means that no trace file has been chosen yet; the first line written then fixes the moment.
TDateTime g_inicioLog;
constexpr std::int64_t kTamanhoMaximoLog = 500000000;

// Keeps one name for the run: the moment is taken once and reused, so later lines go to the same
// file until the size limit or DefineInicioLogSincronizador changes it.
std::string NomeArquivoLogSincronizador() {
    if (g_inicioLog.value == 0) g_inicioLog = plat::Now();
    // In this format "nn" is the minutes, since "mm" is already the month.
    return plat::BesideExe("LogDoOrvalen" + plat::FormatDateTime("ddmmyyyyhhnn", g_inicioLog) + ".txt");
}

// Goes to the daily log, not to the synchroniser's trace; the self-update reports its failures
// here.
void Log(const std::string& mensagem) { plat::DailyLog::Instance().Error("TAtlCliente", mensagem); }

} // namespace

void DefineInicioLogSincronizador(TDateTime inicio) { g_inicioLog = inicio; }

void GravaLogSincronizador(const std::string& metodo, const std::string& mensagem) {
    try {
        std::string arquivo = NomeArquivoLogSincronizador();
        if (plat::FileSize(arquivo) >= kTamanhoMaximoLog) g_inicioLog = plat::Now();
        plat::AppendToFile(arquivo, plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", plat::Now()) + " - [" + metodo +
                                        "] " + mensagem + "\r\n");
    } catch (...) {
        // A trace that cannot be written loses the line; the program goes on.
    }
}

namespace {
std::string g_falhaConexao;
bool g_falhaNoCaminho = false;
} // namespace

// Returns a reference to the shared text, so the next RetornaConexaoBD changes what the caller
// sees; copy it to keep it.
const std::string& FalhaConexaoBD() { return g_falhaConexao; }
bool FalhaConexaoBDNoCaminho() { return g_falhaNoCaminho; }

std::unique_ptr<plat::db::Connection> RetornaConexaoBD() {
    const char* metodo = "RetornaConexaoBD";
    // Cleared before anything can fail, so that a successful opening leaves no cause from an
    // earlier attempt.
    g_falhaConexao.clear();
    g_falhaNoCaminho = false;
    // Declared outside the try so that the handler can name the database; it is still empty when
    // the failure came before the settings were read.
    std::string banco;
    GravaLogSincronizador(metodo, "Início do método");
    try {
        if (!FuncoesMirvano()) {
            GravaLogSincronizador(metodo, "Criando as funções gerais");
            CriaFuncoesMirvano();
        }
        if (!ParamsEcf()) {
            GravaLogSincronizador(metodo, "Criando as configurações do ponto de venda");
            CriaParamsEcf();
        }
        plat::db::TConnectionParams p;
        p.database = ParamsEcf()->CaminhoBanco;
        banco = p.database;
        // An empty user setting leaves the user that TConnectionParams starts with, while the
        // password is assigned even when empty.
        if (!ParamsEcf()->UsuarioBanco.empty()) p.user = ParamsEcf()->UsuarioBanco;
        p.password = ParamsEcf()->SenhaBanco;
        GravaLogSincronizador(metodo, "Conectando ao banco de dados " + p.database);
        auto conexao = std::make_unique<plat::db::Connection>();
        conexao->Open(p);
        GravaLogSincronizador(metodo, "Conectado ao banco de dados");
        GravaLogSincronizador(metodo, "Fim do método");
        return conexao;
    } catch (const std::exception& e) {
        GravaLogSincronizador(metodo, std::string("Houve um erro ao tentar conectar com o banco de dados:") + e.what());
        RegistraFalhaConexaoBD(e, banco);
        return nullptr;
    }
}

void RegistraFalhaConexaoBD(const std::exception& falha, const std::string& banco) {
    const plat::db::TFalhaAbertura causa = plat::db::DescreveFalhaAbertura(falha, banco);
    // A missing file or folder is told, and the path is still the thing to check.
    g_falhaNoCaminho = causa.texto.empty() || causa.causa == plat::db::TCausaFalhaAbertura::NaoEncontrado;
    g_falhaConexao = causa.texto.empty() ? "Banco de dados \"" + banco + "\": " + falha.what()
                                         : causa.texto + "\rDetalhe: " + causa.detalhe;
}

std::string RetornaCaminhoVersoes(plat::db::Connection& conexao) {
    std::string resultado;
    try {
        plat::db::Query q(conexao);
        // The catalogue is asked first, so a database without the table gives an empty answer
        // instead of an SQL error and a dialog.
        q.SetSQL("SELECT COUNT(*) AS QTDE FROM RDB$RELATIONS WHERE RDB$FLAGS = 1 AND RDB$RELATION_NAME = 'VERSOESCAB'");
        q.Open();
        if (q.FieldByName("QTDE").AsInteger() <= 0) return resultado;
        q.Close();
        q.SetSQL("SELECT COUNT(*) AS QTDE FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME IN ('CAMINHOVERSOES', "
                 "'CAMINHOVALIDO') AND RDB$RELATION_NAME = 'VERSOESCAB'");
        q.Open();
        // Both columns must exist: a count of 1 means that one is missing and the SELECT below
        // would fail.
        if (q.FieldByName("QTDE").AsInteger() != 2) return resultado;
        q.Close();
        q.SetSQL("SELECT CAMINHOVERSOES, CAMINHOVALIDO FROM VERSOESCAB ");
        q.Open();
        // Just the first row is read, and its path counts when CAMINHOVALIDO is exactly 1.
        if (!q.IsEmpty() && q.FieldByName("CAMINHOVALIDO").AsInteger() == 1)
            resultado = q.FieldByName("CAMINHOVERSOES").AsString();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao buscar caminho de novas versões: ") + e.what(),
                          "Erro");
        return {};
    }
    return resultado;
}

std::string RetornaCaminhoVersoes() {
    try {
        // The other overload handles its own failures, so this handler covers obtaining the shared
        // connection and the user sees one message, not two.
        return RetornaCaminhoVersoes(TConexao::getInstancia().getConexao());
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao buscar caminho de novas versões: ") + e.what(),
                          "Erro");
        return {};
    }
}

TDateTime TAtlClienteBase::TempoDos(TDateTime t) {
    // Whole seconds, then down to an even second, as a DOS date-time keeps them.
    double segundos = std::floor(t.value * 86400.0 + 0.0005);
    segundos -= std::fmod(segundos, 2.0);
    return TDateTime(segundos / 86400.0);
}

namespace {

// A regular file, not a link, not a folder: nothing else is ever installed.
bool ArquivoRegular(const std::string& caminho) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a regular file is refused too.
    auto st = std::filesystem::symlink_status(caminho, ec);
    return !ec && std::filesystem::is_regular_file(st);
}

TDateTime LeDataDowngrade() {
    return TParaDiv::GetCampoDate(TParametrosBO::get().getParaDiv("DATADOWNGRADE"));
}

// Copies the candidate beside the executable, checks the copy against the candidate and moves
// the running build to the kept path and the copy into place. False (and nothing changed that
// matters: the executable is where it was) on any failure.
bool Substitui(const std::string& executavel, const std::string& candidato, const std::string& guardado) {
    namespace fs = std::filesystem;
    std::string temporario;
    try {
        // Created in the executable's own folder, so the final rename stays within one directory
        // and needs no copying.
        temporario = plat::UniqueTempFile(".orvalen-novo-", plat::ExtractFileDir(executavel));
        if (!plat::CopyFileKeepTime(candidato, temporario)) throw std::runtime_error("cópia de " + candidato + " falhou");
        // Compares the full contents, so a truncated or altered copy is rejected while the
        // executable is still untouched.
        if (plat::ReadFileBytes(temporario) != plat::ReadFileBytes(candidato))
            throw std::runtime_error("a cópia de " + candidato + " difere do original");
        // The copy takes the running build's permissions, so it can be executed just as that build
        // could.
        fs::permissions(temporario, fs::status(executavel).permissions(), fs::perm_options::replace);
        // The installed file must carry the candidate's time: at the next start both times are
        // then equal and the same build is not installed again.
        plat::SetFileAge(temporario, plat::FileAge(candidato));
    } catch (const std::exception& e) {
        if (!temporario.empty()) plat::DeleteFile(temporario);
        Log(std::string("Nova versão não instalada: ") + e.what());
        return false;
    }
    // One kept build exists per executable name, so the earlier one makes room for the build about
    // to be replaced.
    if (plat::FileExists(guardado)) plat::DeleteFile(guardado);
    if (!plat::RenameFile(executavel, guardado)) {
        plat::DeleteFile(temporario);
        Log("Nova versão não instalada: não foi possível mover " + executavel + " para " + guardado);
        return false;
    }
    std::error_code ec;
    fs::rename(temporario, executavel, ec);
    if (ec) {
        // The executable's path is vacant at this point, so the kept build is moved back; if that
        // fails too, both causes go to the log.
        std::error_code ec2;
        fs::rename(guardado, executavel, ec2);
        plat::DeleteFile(temporario);
        Log("Nova versão não instalada: " + ec.message() + (ec2 ? "; versão anterior não restaurada: " + ec2.message() : ""));
        return false;
    }
    return true;
}

} // namespace

// Looks for a file with the executable's own name in the versions folder. A newer one is installed
// at once, one of equal time is ignored, and an older one needs a downgrade date close to today.
bool TAtlClienteBase::AtualizaVersaoInicial(const TAmbienteAtualizacao& ambiente) {
    std::string pasta = ambiente.caminhoVersoes ? ambiente.caminhoVersoes() : RetornaCaminhoVersoes();
    if (pasta.empty()) return false;
    pasta = plat::MapWindowsPath(pasta);
    std::string executavel = ambiente.executavel.empty() ? plat::ExePath() : ambiente.executavel;
    std::string dir = plat::ExtractFileDir(executavel);
    std::string nome = plat::ExtractFileName(executavel);
    std::string pastaOld = plat::IncludeTrailingPathDelimiter(dir) + "VERSOES_OLD";
    if (!plat::DirectoryExists(pastaOld)) plat::ForceDirectories(pastaOld);
    std::string candidato = plat::IncludeTrailingPathDelimiter(pasta) + nome;
    std::string guardado = plat::IncludeTrailingPathDelimiter(pastaOld) + "OLD-" + nome;
    if (!ArquivoRegular(candidato)) return false;

    // Both times are rounded alike, so 10:00:07 against 10:00:06 counts as equal and causes no
    // replacement.
    TDateTime a = TempoDos(plat::FileAge(executavel));
    TDateTime b = TempoDos(plat::FileAge(candidato));
    if (b.value > a.value) return Substitui(executavel, candidato, guardado);
    if (b.value == a.value) return false;
    TDateTime downgrade;
    try {
        downgrade = ambiente.dataDowngrade ? ambiente.dataDowngrade() : LeDataDowngrade();
    } catch (const std::exception& e) {
        Log(std::string("Falha ao ler DATADOWNGRADE: ") + e.what());
        // Without a readable date nothing authorises going back to an older build, so the present
        // one stays.
        return false;
    }
    TDateTime hoje = ambiente.hoje ? ambiente.hoje() : plat::Date();
    // The distance counts in both directions and loses its fraction. With today at 45000, a
    // downgrade date of 44998 or 45002 gives 2 and installs, while 44997 gives 3 and does not.
    double dias = std::trunc(std::fabs(std::floor(hoje.value) - downgrade.value));
    if (dias > 2) return false;
    return Substitui(executavel, candidato, guardado);
}

// False means that the caller goes on with this process, either because no replacement happened or
// because the database did not open; FalhaConexaoBD tells the second case.
bool IniciaOrvalen(std::unique_ptr<plat::db::Connection>& conexao, const TAmbienteAtualizacao& ambiente,
                   const std::function<void(const std::string&)>& lancador) {
    VersaoSistema = kVersaoOrvalen;
    RegistraIwebVersoesClientes();
    conexao = RetornaConexaoBD();
    if (!conexao) return false;
    // The holder gets a plain pointer while the caller's unique_ptr keeps ownership, so `conexao`
    // must outlive every use through TConexao. This must precede the update, which reads the
    // folder and the downgrade date from the database by default.
    TConexao::getInstancia().setConexao(conexao.get());
    if (!TAtlClienteBase::AtualizaVersaoInicial(ambiente)) return false;
    // Resolved as in AtualizaVersaoInicial, since the new build now sits under the old one's path.
    std::string executavel = ambiente.executavel.empty() ? plat::ExePath() : ambiente.executavel;
    try {
        if (lancador) lancador(executavel);
        else plat::StartDetached(executavel, {});
    } catch (const std::exception& e) {
        // The old process ends whatever became of the start, as the installation expects.
        Log(std::string("Nova versão instalada mas não iniciada: ") + e.what());
    }
    return true;
}
