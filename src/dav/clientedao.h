#pragma once
// The customers (CLIENTE) as the order documents read them, each with its complement (COMPCLIE).
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TCliente;

class TClienteDao {
public:
    explicit TClienteDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing when the customer does not exist; the complement may be absent.
    std::unique_ptr<TCliente> buscar(const std::string& codCliente);

private:
    plat::db::Connection& conexao_;
};
