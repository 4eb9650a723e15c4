#pragma once
// Data access of the fiscal classifications (CLASFISC).
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TClasfisc;

class TClasfiscDao {
public:
    explicit TClasfiscDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing when there is no row.
    std::unique_ptr<TClasfisc> buscar(const std::string& codClasFis);
    std::unique_ptr<TClasfisc> buscarPorIdWeb(int idWeb);
    // True whether or not a row was reached; a database error raises "Ocorreu um erro ao tentar
    // inserir (atualizar) os dados da TClasfiscDao." + CR + "Motivo: " + the cause.
    bool inserir(const TClasfisc& clasfisc);
    // Codclasfis only selects the row.
    bool alterar(const TClasfisc& clasfisc);

private:
    plat::db::Connection& conexao_;
};
