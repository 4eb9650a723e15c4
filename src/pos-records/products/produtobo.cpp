#include "pos-records/products/produtobo.h"

TProdutoBO& TProdutoBO::getInstancia() {
    static TProdutoBO instancia;
    return instancia;
}
