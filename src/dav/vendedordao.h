#pragma once
// Salespeople (VENDEND): by code, by badge bar code or by the web edition's id, each with its
// branch; written by the synchroniser.
#include <memory>
#include <string>

#include "core/genericdao.h"

class TVendedor;
class TFiliaisDao;

class TVendedorDaoImpl : public TGenericDAO {
public:
    explicit TVendedorDaoImpl(plat::db::Connection& conexao);
    ~TVendedorDaoImpl() override;

    // With the badge flag the code is compared with the badge bar code only.
    std::unique_ptr<TVendedor> buscar(const std::string& codigo, bool porCracha);
    std::unique_ptr<TVendedor> buscarPorIdWeb(const std::string& idWeb);
    bool inserir(TVendedor& vendedor);
    bool alterar(const TVendedor& vendedor);

private:
    std::unique_ptr<TVendedor> Completa(std::unique_ptr<TVendedor> vendedor);
    std::unique_ptr<TFiliaisDao> filiais_;
};
