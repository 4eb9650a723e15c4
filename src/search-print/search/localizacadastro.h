#pragma once
// The older screens' record lookups over a query of their own: a customer by code, and a product
// by the first search key of PARAPESQ (product code, reference or maker's reference). Each leaves
// the found row current in the query.
#include <string>

namespace plat::db { class Query; }

// Reopens the query as "Select * From Cliente Where (CodCliente = :PCodCliente)"; true when the
// customer exists.
bool LocalizaCliente(plat::db::Query& consulta, const std::string& codCliente);

// Upper-cases `chave` in place and finds the product by PARAPESQ's first key (a numeric product
// code is zero-filled to 6 and written back into `chave`); `somenteAtivos` leaves out products
// whose ATIVO is "N". True with the row current (CODPROD, DESCRICAO, PRECO, CODGRUPO ...).
bool LocalizaProduto(std::string& chave, plat::db::Query& consulta, bool somenteAtivos);
