#include "pos-model/logecf.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"
#include "platform/rtti/rtti.h"
#include "platform/text/text.h"

namespace {

bool ErroPassageiro(int erro) {
    return erro == EINTR || erro == EAGAIN || erro == EMFILE || erro == ENFILE || erro == EBUSY;
}

std::string NomeExecutavelSemExtensao() {
    std::string nome = plat::ExtractFileName(plat::ExePath());
    const auto ponto = nome.rfind('.');
    return ponto == std::string::npos ? nome : nome.substr(0, ponto);
}

std::string IdThread() {
    return plat::IntToHex(static_cast<std::int64_t>(::syscall(SYS_gettid)) & 0xFFFFFFFF, 8);
}

std::string Origem(const plat::TObject* origem) {
    return origem ? origem->ClassName() : std::string("*");
}

} // namespace

TLogECF::TLogECF(const std::string& nome, const std::string& excecoes) {
    const std::string pasta = plat::IncludeTrailingPathDelimiter(plat::ExeDir()) + "log/";
    plat::ForceDirectories(pasta);
    const std::string n = nome.empty() ? NomeExecutavelSemExtensao() : nome;
    FileName = pasta + n + "LogECF" + plat::FormatDateTime("yyyymmdd", plat::Now()) + ".txt";
    Trace = true;
    Escreve(1, "TLogECF", "**** Log iniciado ****");
    ExceptionTracking = excecoes == "S";
}

TLogECF::~TLogECF() {
    Escreve(1, "TLogECF", "**** Log finalizado ****");
    if (arquivo_ >= 0) ::close(arquivo_);
}

TLogECF& TLogECF::getInstancia() {
    static std::unique_ptr<TLogECF> instancia = std::make_unique<TLogECF>("", "N");
    return *instancia;
}

std::string TLogECF::Tag(int nivel) {
    switch (nivel) {
    case 0: return "DEBUG ";
    case 1: return "INFO  ";
    case 2: return "ALERTA";
    case 3: return "ERRO  ";
    default: return "ERRO";
    }
}

void TLogECF::Debug(const plat::TObject* origem, const std::string& m) { Escreve(0, Origem(origem), m); }
void TLogECF::Info(const plat::TObject* origem, const std::string& m) { Escreve(1, Origem(origem), m); }
void TLogECF::Erro(const plat::TObject* origem, const std::string& m) { Escreve(3, Origem(origem), m); }
void TLogECF::Debug(const std::string& classe, const std::string& m) { Escreve(0, classe, m); }
void TLogECF::Info(const std::string& classe, const std::string& m) { Escreve(1, classe, m); }
void TLogECF::Erro(const std::string& classe, const std::string& m) { Escreve(3, classe, m); }

void TLogECF::SetTrace(bool trace) {
    if (Trace && !trace) Escreve(1, "TLogECF", "Trace desabilitado.");
    Trace = trace;
}

void TLogECF::Escreve(int nivel, const std::string& origem, const std::string& mensagem) {
    try {
        const std::string linha =
            plat::FormatDateTime("yyyy-mm-dd hh:nn:ss", plat::Now()) + " " + IdThread() + " " +
            Tag(nivel) + " : [" + plat::PadRight(origem, 32) + "] " + mensagem + "\r\n";
        std::lock_guard<std::mutex> trava(secao_);
        // One descriptor for the run: an append is one write, and lines of other processes
        // writing the same file never interleave inside a line.
        if (arquivo_ >= 0) {
            struct stat st {};
            if (::fstat(arquivo_, &st) != 0 || st.st_nlink == 0) {
                ::close(arquivo_);
                arquivo_ = -1;
            }
        }
        thread_local std::minstd_rand sorteio(static_cast<unsigned>(::syscall(SYS_gettid)));
        for (int tentativa = 0; arquivo_ < 0 && tentativa < 16; ++tentativa) {
            arquivo_ = ::open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            // Only a passing shortage is worth waiting for: a missing folder or a refused
            // permission stays as it is, and waiting on it would stall every line the caller logs
            // (a window's countdown logs one a second).
            if (arquivo_ < 0 && !ErroPassageiro(errno)) break;
            if (arquivo_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 + sorteio() % 16));
        }
        if (arquivo_ < 0) return;
        if (::write(arquivo_, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size())) {
            ::close(arquivo_);  // tried again on a fresh descriptor next time
            arquivo_ = -1;
        }
    } catch (...) {
        // A line that cannot be written is dropped; the log never raises.
    }
}
