#pragma once
// Data access of the sale units and their bar codes (PRODUNID).
#include <memory>
#include <string>

#include "core/genericdao.h"

namespace plat::db { class Connection; }
class TProdunid;
class TColProdunid;

class TProdunidDao {
public:
    explicit TProdunidDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Every row the condition (written by the program, values quoted or passed in `parametros`)
    // selects; empty for all; nothing when none.
    std::unique_ptr<TColProdunid> buscarLista(const std::string& condicao, const TParametrosSql& parametros = {});
    // The first row of that product and unit; with `filtraEmpresa` only a row of that branch.
    std::unique_ptr<TProdunid> buscar(const std::string& codProd, const std::string& unidade,
                                      const std::string& codEmpresa, bool filtraEmpresa);
    // Always by branch: a row valid in every branch (empty code) is not found for a branch.
    std::unique_ptr<TProdunid> buscarPorCodBarra(const std::string& codBarra, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
