#pragma once
// A server error told to the clerk in Portuguese: what could not be done and why, by its status
// codes (a repeated key, a reference, an empty required column, a record another station holds),
// with the names the engine gave (table, constraint, key); never the engine's English.
#include <string>

namespace plat::db {

class DbError;

std::string TextoParaOUsuario(const DbError& e);

// What a save that met another station learned of the row. The engine tells a hold still on and a
// change the other station committed while this one waited alike ("update conflicts"): either is
// Ocupado while the row is there. Excluido only when a read after the failure found no row;
// OcupadoOuExcluido when nothing read it.
enum class Conflito { Ocupado, Excluido, OcupadoOuExcluido };

// The clerk's one text of each: `registro` names the row ("o registro de PRACTRA (CODPRACA = 0001)",
// "o item 000001 do documento 00000040"), `espera` the seconds this station waits for a row (0 none,
// below 0 not known). Nothing of the save was written, and the text says so.
std::string TextoDoConflito(Conflito c, const std::string& registro, int espera);

// Makes plat::TextoDaFalha read the data layer's failures this way (the connection's unit runs it
// at start, so every program that can raise one has it).
void InstalaTextoDasFalhasDoBanco();

} // namespace plat::db
