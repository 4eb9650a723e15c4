#pragma once
// Reading an operation code by its code.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "pos-records/tax/cdoperc.h"

class TCdopercDaoImpl : public TGenericDAO {
public:
    explicit TCdopercDaoImpl(plat::db::Connection& conexao);

    // The CDOPERC row of that code as a new record made blank and filled from the row's non-null
    // columns, or nothing. A failing query raises the generic data access's message.
    std::unique_ptr<TCdoperc> buscar(const std::string& codigo);
};
