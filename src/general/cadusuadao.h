#pragma once
// Data access of the users (CADUSUA): one user by login name, insert and update.
#include <memory>
#include <string>
#include <vector>

#include "records/cadusua.h"

namespace plat::db { class Connection; }

class TCadusuaDao {
public:
    // Keeps the connection; does not own it.
    explicit TCadusuaDao(plat::db::Connection& conexao);

    // The user of exactly that login name (passed unchanged), or nothing; the login name read is
    // trimmed. Columns added after the first release are read only when the database has them.
    // Database errors pass unchanged.
    std::unique_ptr<TCadusua> RetornaUsuario(const std::string& usuario);

    // True, or "Ocorreu um erro ao tentar inserir os dados da TCadusuaDao.\rMotivo: " + cause.
    bool inserir(const TCadusua& cadusua);

    // Updates the user of the record's login name (which cannot change through it). True when
    // the user's row was updated; false when no user has that login name, so the caller learns
    // that nothing was stored. A database error raises "Ocorreu um erro ao tentar atualizar os
    // dados da TCadusuaDao.\rMotivo: " + cause.
    bool alterar(const TCadusua& cadusua);

    // Merchandise exchanges: the login names of the active users that belong to no company or
    // to that one.
    std::vector<std::string> listarUsuariosEmpresa(const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
