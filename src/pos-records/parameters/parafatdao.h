#pragma once
// Data access of the billing parameters (PARAFAT, one row).
#include <memory>

#include "pos-records/parameters/parafat.h"

namespace plat::db { class Connection; }

class TParafatDao {
public:
    // Keeps the connection; does not own it.
    explicit TParafatDao(plat::db::Connection& conexao);

    // The first row of PARAFAT, or nothing when the table is empty. Database errors pass unchanged.
    std::unique_ptr<TParafat> buscar();

    // Writes the record over the table's row. A record read by buscar writes only the columns the
    // caller changed since, so settings other programs changed meanwhile survive; a record built by
    // the program writes every column. True when the table has a row to receive the values, false
    // when it is empty. A database error raises "Ocorreu um erro ao tentar atualizar os dados da
    // TParafatDao.\rMotivo: " + the database's text.
    bool gravar(TParafat& parafat);

private:
    plat::db::Connection& conexao_;
};
