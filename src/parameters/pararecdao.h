#pragma once
// The receivables parameters (the single PARAREC row) read fresh, for callers that must not
// rely on the cache.
#include <memory>

#include "parameters/parametrosbo.h"

namespace plat::db { class Connection; }

class TPararecDao {
public:
    explicit TPararecDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Every column of the row, or nothing when the table is empty.
    std::unique_ptr<TPararec> buscar();

private:
    plat::db::Connection& conexao_;
};
