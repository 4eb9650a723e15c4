/*
 * Turns the Windows file names a driver uses into paths on this system and writes text files
 * there, with GravaLinhas resolving its name through CaminhoArquivo.
 */
#include "arquivos.h"

#include <fstream>

#include "platform/os/paths.h"

namespace emu {

std::string CaminhoArquivo(const std::string& nomeWindows) {
    const bool caminho = nomeWindows.find('\\') != std::string::npos || nomeWindows.find(':') != std::string::npos ||
                         nomeWindows.find('/') != std::string::npos;
    return caminho ? plat::MapWindowsPath(nomeWindows) : plat::BesideExe(nomeWindows);
}

bool GravaLinhas(const std::string& nomeWindows, const std::vector<std::string>& linhas) {
    // Binary mode keeps each CR LF exactly as written below on any platform.
    std::ofstream f(CaminhoArquivo(nomeWindows), std::ios::binary | std::ios::trunc);
    if (!f) return false;
    for (const auto& l : linhas) f << l << "\r\n";
    return static_cast<bool>(f);
}

} // namespace emu
