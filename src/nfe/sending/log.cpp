/*
 * Appends timestamped lines to a text file named after the program and the day. RetornaLog and
 * IniciaLog share one TLog, created by whichever is called first, and its name and switch are
 * fixed by that call. Writing goes through Escreve, which does nothing when the log is off and
 * lets no exception out.
 */
#include "nfe/sending/log.h"

#include <cstdio>
#include <fstream>

#include "platform/datetime/datetime.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/sleep.h"
#include "platform/random/random.h"

namespace {

// Guards both gLog and gPasta; each TLog has its own lock_ for writing.
std::mutex gCompartilhado;
std::unique_ptr<TLog> gLog;
std::string gPasta;

const char* Nivel(int nivel) {
    switch (nivel) {
    case 0: return "DEBUG ";
    case 1: return "INFO  ";
    case 2: return "ALERTA";
    case 3: return "ERRO  ";
    default: return "ERRO";
    }
}

// The arguments count only when the log does not exist yet. RetornaLog passes "N", so IniciaLog
// has to come before it for the log to be on.
TLog& Compartilhado(const std::string& nome, const std::string& ligado) {
    std::lock_guard<std::mutex> g(gCompartilhado);
    if (!gLog) gLog = gPasta.empty() ? std::make_unique<TLog>(nome, ligado) : std::make_unique<TLog>(nome, ligado, gPasta);
    return *gLog;
}

} // namespace

TLog::TLog(const std::string& nome, const std::string& ligado) { Inicia(nome, ligado, plat::ExeDir() + "log/"); }

TLog::TLog(const std::string& nome, const std::string& ligado, const std::string& pasta) {
    Inicia(nome, ligado, plat::IncludeTrailingPathDelimiter(pasta));
}

void TLog::Inicia(const std::string& nome, const std::string& ligado, std::string pasta) {
    std::string n = nome;
    if (n.empty()) n = plat::ChangeFileExt(plat::ExtractFileName(plat::ExePath()), "");
    // The day is fixed now: a log made before midnight keeps writing to that day's file.
    arquivo_ = pasta + "Log" + n + plat::FormatDateTime("yyyymmdd", plat::Now()) + ".txt";
    plat::ForceDirectories(pasta);
    ligado_ = ligado == "S";
    // Comes last because Escreve needs the path, the folder and ligado_ already set.
    if (ligado_) Escreve(1, {}, "**** Log iniciado ****");
}

TLog::~TLog() {
    if (ligado_) Escreve(1, {}, "**** Log finalizado ****");
}

void TLog::Info(std::string_view texto, std::string_view origem) noexcept { Escreve(1, origem, texto); }
void TLog::Erro(std::string_view texto, std::string_view origem) noexcept { Escreve(3, origem, texto); }

std::string TLog::FormataLinha(const std::string& carimbo, int thread, int nivel, std::string_view origem,
                               std::string_view texto) {
    char tid[16];
    // The thread number is written as eight hexadecimal digits, 255 as 000000FF.
    std::snprintf(tid, sizeof tid, "%08X", static_cast<unsigned>(thread));
    std::string o = origem.empty() ? std::string("*") : std::string(origem);
    // Pads the origin to 32 characters to align the texts; a longer one is kept whole.
    if (o.size() < 32) o.append(32 - o.size(), ' ');
    return carimbo + " " + tid + " " + Nivel(nivel) + " : [" + o + "] " + std::string(texto);
}

void TLog::Escreve(int nivel, std::string_view origem, std::string_view texto) noexcept {
    std::lock_guard<std::mutex> g(lock_);
    if (!ligado_) return;
    try {
        const std::string linha =
            FormataLinha(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss", plat::Now()), plat::CurrentThreadId(), nivel,
                         origem, texto) + "\r\n";
        // Another process may hold the file for a moment: a few short retries, each after a
        // random pause so that two writers do not retry in step, then the line is lost.
        for (int tentativa = 0; tentativa < 16; ++tentativa) {
            // Opened anew for each line, so the file is not held between writes. lock_ stays held
            // during the retries, and other threads wait.
            std::ofstream f(arquivo_, std::ios::binary | std::ios::app);
            if (f) {
                f.write(linha.data(), static_cast<std::streamsize>(linha.size()));
                return;
            }
            plat::Sleep(static_cast<int>(plat::RandomInt(1, 16)));
        }
    } catch (...) {
    }
}

TLog& RetornaLog() { return Compartilhado("", "N"); }

void IniciaLog(const std::string& nome, const std::string& ligado) { Compartilhado(nome, ligado); }

namespace nfelog {

// Destroying the log writes its closing line. References obtained from RetornaLog are invalid
// afterwards.
void Reinicia() {
    std::lock_guard<std::mutex> g(gCompartilhado);
    gLog.reset();
}

// Takes effect when the next log is created; an existing one keeps its path until Reinicia.
void DefinePasta(std::string pasta) {
    std::lock_guard<std::mutex> g(gCompartilhado);
    gPasta = std::move(pasta);
}

} // namespace nfelog
