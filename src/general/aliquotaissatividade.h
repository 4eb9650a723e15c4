#pragma once
// The ISS rate of a service product in the city of a branch: the service list of the branch's
// municipality (LISTASERVICOSNFSE) for the product's activity (SERVICO_CODATIVIDADE).
#include <string>

namespace plat::db {
class Connection;
}

// -1 when there is no row or the rate is empty; database errors reach the caller.
double RetornaAliquotaIssAtividade(plat::db::Connection& conexao, const std::string& codProd,
                                   const std::string& codEmpresa);
