#pragma once
// The CF-e SAT device. Only the splitter of its answers is here so far; the device itself (a
// fiscal device over the SAT maker's library) joins this class.
#include <string>
#include <vector>

class TSAT {
public:
    // The fields of a SAT or MF-e answer ("sessão|código|mensagem|..."): line feeds removed,
    // split at every "|", empty fields kept, nothing after a final "|", "*" dropped. The list is
    // cleared first and answered.
    static std::vector<std::string>& separaCamposRetorno(const std::string& retorno, std::vector<std::string>& lista);
    static std::vector<std::string> separaCamposRetorno(const std::string& retorno);
};
