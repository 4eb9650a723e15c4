#pragma once
// The failure texts the DAV-family data access shares.
#include <exception>
#include <string>

namespace dav {

// The class a message names after its text ("EDatabaseError", "EConvertError", ...).
std::string NomeClasse(const std::exception& e);
// Raises an error of the cause's kind (database, conversion, list or plain) with a new text.
[[noreturn]] void RelancaComo(const std::exception& causa, const std::string& texto);
// "Ocorreu um erro ao tentar " + verbo + " os dados da " + classe + "." + CR + "Motivo: " + cause.
std::string ErroGravacao(const char* verbo, const char* classe, const std::exception& causa);

} // namespace dav
