#include "posdata/firebird/estoque_base.h"

// Until the write-off business object exists no product is a base of subdivisions.
namespace estoquebase {
bool PossuiItensABaixar(const std::string&) { return false; }
double EstoqueDisponivelBase(const std::string&) { return 0; }
} // namespace estoquebase
