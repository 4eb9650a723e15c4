#pragma once
// The class name an error message names after its text (the database's errors as database
// errors, the run-time's by their own class).
#include <exception>
#include <string>

namespace estoque {

std::string NomeClasseErro(const std::exception& e);

} // namespace estoque
