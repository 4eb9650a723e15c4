#pragma once
// The service-list row of a product in a municipality (the NFS-e list and the NF-e ISSQN group).
#include <string>

namespace plat::db { class Connection; }

struct TListaServicosNfe {
    std::string CodigoMunicipio;
    std::string CodigoAtividade;
    std::string DescricaoAtividade;
    std::string CodigoListaServico;
    std::string DescricaoListaServico;
    double AliquotaIss = 0;
    bool Isento = false;
};

// The row of the given city (the branch's city when the city code is blank); false when the
// product has none there. Errors reach the caller.
bool BuscarListaServicosNFSe(plat::db::Connection& conexao, const std::string& codProd,
                             const std::string& codEmpresa, TListaServicosNfe& registro,
                             const std::string& codCidade = {});
