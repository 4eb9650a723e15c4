#include "pos-model/rastro.h"

#include <cstdio>
#include <mutex>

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
    plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    return ini.ReadString("LOCALCONFIG", "LOG", "NAO") == "SIM";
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
