#pragma once
// Why a database did not open, in the user's words: the engine reports it in English with status
// codes; the programs tell the cause in Portuguese with what to do, the engine's text as detail.
#include <exception>
#include <string>

namespace plat::db {

enum class TCausaFalhaAbertura {
    NaoEncontrado,  // no file at the path
    EmUso,          // another program holds the database
    SemPermissao,   // a folder or file the user may not reach
    SomenteLeitura, // a database file the user may read but not write
    NaoEBanco,      // the file is no database
    Acesso,         // the server refused the user or the password
    Servidor,       // the server did not answer
    Outra,
};

struct TFalhaAbertura {
    TCausaFalhaAbertura causa = TCausaFalhaAbertura::Outra;
    // The cause and what to do. For NaoEncontrado only the cause (the missing file or folder): the
    // caller names where the path is set. Empty for Acesso, Servidor and Outra: the caller names
    // where the path, the user and the password are set.
    std::string texto;
    std::string detalhe;  // the engine's own words
};

// Classifies an open failure by the engine's status codes (a DbError) and, for a missing
// permission, names the folder or file the status names; `banco` is the configured database.
TFalhaAbertura DescreveFalhaAbertura(const std::exception& falha, const std::string& banco);

} // namespace plat::db
