#pragma once
// The stock of products that are the base of subdivisions (their sale writes off base items).
#include <string>

namespace estoquebase {
// True when the product is the base of items written off with it.
bool PossuiItensABaixar(const std::string& codProd);
// The available stock of the base product.
double EstoqueDisponivelBase(const std::string& codProd);
} // namespace estoquebase
