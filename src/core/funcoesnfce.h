#pragma once
// Shared routines the NFC-e builder asks of the core: the access key's random-code check, the
// CEST rule, the service-list lookup and the taxpayer-number check under its older name.
#include <string>

namespace plat::db { class Connection; }
struct TListaServicosNfe;

// True when the code, zero-padded to `tamanho`, is none of the trivial sequences
// (00000000 ... 99999999, 12345678 ... 01234567) and differs from the document number.
bool validaCodigoNumerico(const std::string& codigo, const std::string& numeroDocumento, int tamanho);
// True when CEST is reported for the item's tax code (CSOSN under Simples, else CST).
bool ValidaCEST(const std::string& csosn, const std::string& cst, bool simples);
// The service-list row of the product in the branch's city; false when there is none.
bool BuscaListaServico(plat::db::Connection& conexao, const std::string& codProd, const std::string& codEmpresa,
                       TListaServicosNfe& registro);
// ValidaCpfCnpj under the name the document builders use ("J" = legal person).
bool ValidaCPFCNPJ(const std::string& numero, const std::string& tipo);
