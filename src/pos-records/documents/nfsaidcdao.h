#pragma once
// The outbound invoice header (NFSAIDC) with its branch, its customer and, when asked, its items.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TNfsaidc;

class TNfsaidcDao {
public:
    explicit TNfsaidcDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing when the invoice does not exist. The series is used as stored.
    std::unique_ptr<TNfsaidc> buscar(const std::string& codEmpresa, const std::string& numNf, bool comItens,
                                     const std::string& serie);

private:
    plat::db::Connection& conexao_;
};
