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
    // CADUSUA.PESQCLIENTECPFCNPJ of the login name: the user may search customers only by
    // taxpayer number (false for an unknown user or a database without the column). Failures:
    // "Falha ao buscar dados de permissão.\r" + the cause.
    bool pesqClienteSomenteCPFCNPJ(const std::string& usuario);
    // Customer registry
    // False only when some user has CADUSUA.PERMISSAOLISTACLIENTES 1 and this user has 0 (or
    // null); true otherwise, and true for a database without the column.
    bool permiteListarClientes(const std::string& usuario);
};
