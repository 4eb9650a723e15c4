#pragma once
// A server error told to the clerk in Portuguese: what could not be done and why, by its status
// codes (a repeated key, a reference, an empty required column, a record another station holds),
// with the names the engine gave (table, constraint, key); never the engine's English.
#include <string>

namespace plat::db {

class DbError;

std::string TextoParaOUsuario(const DbError& e);

// Makes plat::TextoDaFalha read the data layer's failures this way (the connection's unit runs it
// at start, so every program that can raise one has it).
void InstalaTextoDasFalhasDoBanco();

} // namespace plat::db
