#pragma once
// Customers (CLIENTE) for the order documents and the synchroniser, each read complete: its
// complement (COMPCLIE), the cities and states of its three addresses.
#include <memory>
#include <string>

#include "core/genericdao.h"

class TCliente;
class TCompclie;
class TCompclieDao;
class TCidadesDao;
class TEstadosDao;

class TClienteDao : public TGenericDAO {
public:
    explicit TClienteDao(plat::db::Connection& conexao);
    ~TClienteDao() override;

    // Nothing when the customer does not exist.
    std::unique_ptr<TCliente> buscar(const std::string& codCliente);
    // The taxpayer number compared exactly as given.
    std::unique_ptr<TCliente> buscarPorCgccpf(const std::string& cgcCpf);
    // Nothing when no customer meets the condition.
    std::unique_ptr<plat::TObjectList<TCliente>> listar(const std::string& condicao);
    // The complement first (when it has a code): a failing complement leaves the customer
    // row untouched.
    bool inserir(TCliente& cliente);
    bool alterar(TCliente& cliente);

private:
    void Completa(TCliente& cliente);
    TCompclieDao& Complementos();
    TCidadesDao& Cidades();
    TEstadosDao& Estados();

    std::unique_ptr<TCompclieDao> complementos_;
    std::unique_ptr<TCidadesDao> cidades_;
    std::unique_ptr<TEstadosDao> estados_;
};

class TCompclieDao {
public:
    explicit TCompclieDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The four invoice-address columns only when the base has them.
    std::unique_ptr<TCompclie> buscar(const std::string& codCliente);
    bool inserir(const TCompclie& complemento);
    bool alterar(const TCompclie& complemento);

private:
    plat::db::Connection& conexao_;
};
