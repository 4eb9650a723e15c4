/*
 * Passes both base-stock questions to the write-off service that TItemBaixarBO::get() returns,
 * adding no rule of its own.
 */
#include "posdata/firebird/estoque_base.h"

#include "dav-documents/baixa/itembaixarbo.h"

namespace estoquebase {
bool PossuiItensABaixar(const std::string& codProd) { return TItemBaixarBO::get().possuiItensABaixar(codProd); }
double EstoqueDisponivelBase(const std::string& codProd) { return TItemBaixarBO::get().estoqueDisponivelBase(codProd); }
} // namespace estoquebase
