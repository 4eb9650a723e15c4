#pragma once
// Files an emulator writes for its driver to read (readings, statutory files): a Windows name
// with a drive or a backslash goes where the driver's plat::MapWindowsPath looks for it
// ($MV_DRIVE_ROOT, else beside the executable); a plain name goes beside the executable.
// Compiled into each vendor library (not into fiscalmodel), with the platform's path routines.
#include <string>
#include <vector>

namespace emu {

std::string CaminhoArquivo(const std::string& nomeWindows);
// Writes the lines (CR LF after each, Windows-1252 as given); false when the file cannot be written.
bool GravaLinhas(const std::string& nomeWindows, const std::vector<std::string>& linhas);

} // namespace emu
