// The recording stand-in of the workstation's mail command (what "xdg-email" is by default): it
// appends its arguments to $MV_MAILCMD_JOURNAL, one per line and an empty line after the call, and
// ends with the code in $MV_MAILCMD_CODE (0 when unset).
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* jornal = std::getenv("MV_MAILCMD_JOURNAL");
    std::ofstream f(jornal ? jornal : "mailcmd-journal.txt", std::ios::app | std::ios::binary);
    for (int i = 1; i < argc; ++i) f << argv[i] << '\n';
    f << '\n';
    const char* codigo = std::getenv("MV_MAILCMD_CODE");
    return codigo ? std::atoi(codigo) : 0;
}
