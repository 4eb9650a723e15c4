#include "platform/db/falhaabertura.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/db/db.h"

namespace plat::db {

namespace {

// Status codes of the engine (iberror.h).
constexpr std::int64_t kBadDbFormat = 335544323;
constexpr std::int64_t kIoError = 335544344;
constexpr std::int64_t kNoPriv = 335544352;
constexpr std::int64_t kUnavailable = 335544375;
constexpr std::int64_t kObjInUse = 335544453;
constexpr std::int64_t kLogin = 335544472;
constexpr std::int64_t kLockTimeout = 335544510;
constexpr std::int64_t kNetworkError = 335544721;
constexpr std::int64_t kNetConnectErr = 335544722;
constexpr std::int64_t kIoOpenErr = 335544734;
constexpr std::int64_t kIoAccessErr = 335544739;
constexpr std::int64_t kLoginError = 335545106;
constexpr std::int64_t kAlreadyOpened = 335545107;

// No Firebird database is smaller than its smallest page.
constexpr std::uintmax_t kMenorBanco = 1024;

bool ArquivoCurto(const std::string& caminho) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caminho, ec)) return false;
    const auto tamanho = std::filesystem::file_size(caminho, ec);
    return !ec && tamanho < kMenorBanco;
}

// The item the user may not reach: the first folder on the way to `caminho` that cannot be
// entered, else the file itself (or the folder the status names).
std::string SemAcesso(const std::string& caminho, bool& pasta) {
    namespace fs = std::filesystem;
    const fs::path p(caminho);
    fs::path atual = p.root_path();
    for (const auto& parte : p.parent_path().relative_path()) {
        atual /= parte;
        if (::access(atual.c_str(), X_OK) != 0) {
            pasta = true;
            return atual.string();
        }
    }
    std::error_code ec;
    pasta = fs::is_directory(p, ec);
    return caminho;
}

// The first folder on the way to `caminho` that does not exist; empty when they all do, and for a
// server's database ("host:path", "host/port:path"), whose folders are the server's.
std::string PastaAusente(const std::string& caminho) {
    namespace fs = std::filesystem;
    const auto doisPontos = caminho.find(':');
    if (doisPontos != std::string::npos && doisPontos > 1) return {};
    const fs::path p(caminho);
    fs::path atual = p.root_path();
    std::error_code ec;
    for (const auto& parte : p.parent_path().relative_path()) {
        atual /= parte;
        if (!fs::exists(atual, ec)) return atual.string();
    }
    return {};
}

// The engine opens a file it may not write read-only and then refuses a database that is not
// marked read-only: "no permission for read-write access to database".
bool SemGravacao(const DbError& erro) {
    if (!erro.HasCode(kNoPriv)) return false;
    for (const std::string& a : erro.Arguments())
        if (a == "read-write") return true;
    return false;
}

} // namespace

TFalhaAbertura DescreveFalhaAbertura(const std::exception& falha, const std::string& banco) {
    TFalhaAbertura f;
    f.detalhe = falha.what();
    const auto* erro = dynamic_cast<const DbError*>(&falha);
    if (!erro) return f;
    auto tem = [erro](std::int64_t codigo) { return erro->HasCode(codigo); };
    const int so = erro->OsError();
    if (tem(kAlreadyOpened) || tem(kObjInUse) || tem(kLockTimeout)) {
        f.causa = TCausaFalhaAbertura::EmUso;
        f.texto = "O banco de dados " + banco + " está em uso por outro programa.\rFeche o outro programa que o "
                  "usa (outra cópia deste programa, outro programa do sistema, uma ferramenta de banco de dados ou "
                  "o servidor Firebird) e tente de novo.";
    } else if (so == EACCES || so == EPERM || so == EROFS || tem(kIoAccessErr)) {
        f.causa = TCausaFalhaAbertura::SemPermissao;
        // The status names the file or folder the engine was refused (the database, or a folder of
        // the engine's own such as its lock folder).
        std::string alvo = banco;
        for (const std::string& a : erro->Arguments())
            if (!a.empty() && a[0] == '/') {
                alvo = a;
                break;
            }
        bool pasta = false;
        alvo = SemAcesso(alvo, pasta);
        if (so == EROFS)
            f.texto = "O banco de dados " + banco + " está num disco ou pasta somente leitura.\rCopie-o para uma "
                      "pasta em que o usuário deste programa possa gravar.";
        else if (pasta)
            f.texto = "Sem permissão de acesso à pasta " + alvo + ".\rDê ao usuário deste programa permissão de "
                      "leitura e gravação nessa pasta.";
        else
            f.texto = "Sem permissão de leitura e gravação no arquivo " + alvo + ".\rDê ao usuário deste programa "
                      "permissão de leitura e gravação nesse arquivo.";
    } else if (SemGravacao(*erro)) {
        f.causa = TCausaFalhaAbertura::SomenteLeitura;
        if (::access(banco.c_str(), W_OK) != 0 && errno == EROFS)
            f.texto = "O banco de dados " + banco + " está num disco ou pasta somente leitura.\rCopie-o para uma "
                      "pasta em que o usuário deste programa possa gravar.";
        else
            f.texto = "O arquivo do banco de dados " + banco + " é somente leitura: este programa não pode gravar "
                      "nele.\rDê ao usuário deste programa permissão de gravação nesse arquivo.";
    } else if (tem(kBadDbFormat) || (tem(kIoError) && ArquivoCurto(banco))) {
        f.causa = TCausaFalhaAbertura::NaoEBanco;
        f.texto = "O arquivo " + banco + " não é um banco de dados Firebird (ou está danificado).\rVerifique se o "
                  "caminho configurado aponta para o banco de dados e não para outro arquivo.";
    } else if (tem(kIoOpenErr) && so == ENOENT) {
        f.causa = TCausaFalhaAbertura::NaoEncontrado;
        const std::string pasta = PastaAusente(banco);
        f.texto = pasta.empty() ? "O arquivo do banco de dados " + banco + " não existe."
                                : "A pasta " + pasta + " do banco de dados " + banco + " não existe.";
    } else if (tem(kLogin) || tem(kLoginError)) {
        f.causa = TCausaFalhaAbertura::Acesso;
    } else if (tem(kNetworkError) || tem(kNetConnectErr) || tem(kUnavailable)) {
        f.causa = TCausaFalhaAbertura::Servidor;
    }
    return f;
}

} // namespace plat::db
