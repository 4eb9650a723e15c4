#pragma once
#include <string>

#include "platform/datetime/datetime.h"

class TUsuarioBO {
public:
    static TUsuarioBO& getInstancia();
    static TUsuarioBO& get() { return getInstancia(); }
    // The shift (CODTURNO) of the user's cash register still open at the branch on that date;
    // empty when there is none.
    std::string retornaTurnoCaixaAberto(const std::string& codEmpresa, const std::string& usuario, TDateTime data);
};
