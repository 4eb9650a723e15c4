#pragma once
// What the product search shows beside its grid for the current row: stock of the branch, grade
// label, similar products, applications, stock per active branch, batches and the photo's bytes.
#include <string>
#include <vector>

namespace plat { class RowSet; }
namespace plat::db { class Connection; }

// Sum of COMPPROD.ESTOQUE of the product in the branch.
double EstoqueProdutoFilial(plat::db::Connection& c, const std::string& codEmpresa, const std::string& codProd);
// The branch whose stock the second stock label shows: "00" for any other branch; for "00" the
// first other branch of FILIAIS ("" when there is none).
std::string FilialSegundoEstoque(plat::db::Connection& c, const std::string& codEmpresa);
// Whether the configured company sees a second branch's stock: the setting lists the beginnings of
// the company names that do, separated by ";".
bool EmpresaVeSegundaFilial(const std::string& inicios, const std::string& nomeEmpresa);
// "0000 - Grade Padrão", or the grade's code and description (kind 3: the two subgrades).
std::string GradeProduto(plat::db::Connection& c, const std::string& codProd, const std::string& codGrade,
                         bool temCamposGrade);
// The codes of the product's similar products (both directions and the other members of its
// groups).
std::vector<std::string> CodigosSimilares(plat::db::Connection& c, const std::string& codProd);
// The product's applications; every application when the code is empty.
std::vector<std::string> AplicacoesProduto(plat::db::Connection& c, const std::string& codProd);
// Stock of the product and grade in every active branch (filial, empresa, estoque, grade,
// produto), by branch code.
void EstoqueFiliais(plat::db::Connection& c, const std::string& codProd, const std::string& codGrade,
                    plat::RowSet& tabela);
// Open batches of the product: of the branch, or of every branch when `todasFiliais`.
void LotesProduto(plat::db::Connection& c, const std::string& codEmpresa, const std::string& codProd,
                  bool todasFiliais, plat::RowSet& tabela);
// The photo's bytes: the product's own, else the default picture of the code "ZZZZZZ"; empty when
// PARACAD.PESQUISAMOSTRAFOTOPROD is not "S" or there is none.
std::string FotoProduto(plat::db::Connection& c, const std::string& codProd);
// The applications list of the screen: ("000000", "<TODOS>") then every application by name.
void ListaAplicacoes(plat::db::Connection& c, plat::RowSet& tabela);
