/*
 * Looks up the text printer's ports in the INI file beside the executable, building a new reader
 * for each lookup and keeping no values here between calls.
 */
#include "search-print/printer/portas.h"

#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {
plat::TIniFile Ini() { return plat::TIniFile(plat::BesideExe("Mirvano.ini")); }
} // namespace

std::string TMapaPortas::Destino(const std::string& porta) {
    const std::string nome = plat::Trim(porta);
    // PADRAO and WINDOWS are settings in the same section, not ports, so asking for either as a
    // port gets the empty answer of an unmapped one.
    if (nome.empty() || nome == "PADRAO" || nome == "WINDOWS") return "";
    const std::string valor = plat::Trim(Ini().ReadString("PORTAS", nome, ""));
    return valor.empty() ? "" : plat::MapWindowsPath(valor);
}

bool TMapaPortas::Dispositivo(const std::string& destino) { return destino.rfind("/dev/", 0) == 0; }

std::string TMapaPortas::PortaPadrao() { return plat::Trim(Ini().ReadString("PORTAS", "PADRAO", "")); }

std::string TMapaPortas::ImpressoraWindows() { return plat::Trim(Ini().ReadString("PORTAS", "WINDOWS", "")); }
