/*
 * Holds one process-wide pointer to the parameter source, null at first and never owned.
 */
#include "pos-records/products/parametrosproduto.h"

namespace {
IParametrosProduto*& Fonte() {
    static IParametrosProduto* fonte = nullptr;
    return fonte;
}
} // namespace

void DefineParametrosProduto(IParametrosProduto* fonte) { Fonte() = fonte; }
IParametrosProduto* ParametrosProduto() { return Fonte(); }
