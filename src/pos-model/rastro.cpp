#include "pos-model/rastro.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"

namespace {

// One writer per file at a time; a write that fails costs the line and never raises.
void Acrescenta(const std::string& arquivo, std::mutex& ocupado, const std::string& texto) {
    try {
        const TDateTime agora = plat::Now();
        const std::string linha = plat::FormatDateTime("dd/mm/yy", agora) + " " +
                                  plat::FormatDateTime(plat::DefaultFormatSettings().longTimeFormat, agora) +
                                  " " + texto + "\r\n";
        std::lock_guard<std::mutex> trava(ocupado);
        if (std::FILE* f = std::fopen(plat::BesideExe(arquivo).c_str(), "ab")) {
            std::fwrite(linha.data(), 1, linha.size(), f);
            std::fclose(f);
        }
    } catch (...) {
    }
}

} // namespace

bool LogAtivo() {
    // Asked before every line written, so a note of hundreds of lines would read and parse the
    // settings file hundreds of times: the answer is kept while the file keeps its size and time
    // stamp (a switch turned on or off by hand still takes effect at the next line).
    static std::mutex guarda;
    static struct {
        bool lido = false;
        bool ativo = false;
        bool existe = false;
        struct timespec mtime{};
        off_t tamanho = 0;
        ino_t inode = 0;
        std::string arquivo;
    } memo;
    const std::string arquivo = plat::BesideExe("MirvanoECF.Ini");
    struct stat st{};
    const bool existe = ::stat(arquivo.c_str(), &st) == 0;
    std::lock_guard<std::mutex> trava(guarda);
    if (memo.lido && memo.arquivo == arquivo && memo.existe == existe &&
        (!existe || (memo.tamanho == st.st_size && memo.inode == st.st_ino && memo.mtime.tv_sec == st.st_mtim.tv_sec &&
                     memo.mtime.tv_nsec == st.st_mtim.tv_nsec)))
        return memo.ativo;
    plat::TIniFile ini(arquivo);
    memo.ativo = ini.ReadString("LOCALCONFIG", "LOG", "NAO") == "SIM";
    memo.lido = true;
    memo.arquivo = arquivo;
    memo.existe = existe;
    memo.tamanho = existe ? st.st_size : 0;
    memo.mtime = existe ? st.st_mtim : timespec{};
    memo.inode = existe ? st.st_ino : 0;
    return memo.ativo;
}

void GravaLogECF(const std::string& texto) {
    static std::mutex ocupado;
    if (LogAtivo()) Acrescenta("RIDIVIRADA.ZIV", ocupado, texto);
}

void GravaLogNFCe(const std::string& texto) {
    static std::mutex ocupado;
    if (LogAtivo())
        Acrescenta("MIRVANOECFNFCE-" + plat::FormatDateTime("yyyymmdd", plat::Now()) + ".LOG", ocupado, texto);
}
