/*
 * Keeps a document line's product pointer, which the line may own or merely borrow, and answers
 * the line's key codes from the objects it holds, empty when an object is absent.
 */
#include "dav/pedidoi.h"

#include "records/filiais.h"
#include "records/produto.h"

TPedidoi::TPedidoi()
    : ProdutoAgrupado(std::make_unique<TProduto>()), EmpresaPedidoAnterior(std::make_unique<TFiliais>()) {
    produto_ = new TProduto();
}

TPedidoi::~TPedidoi() { LiberaProduto(); }

void TPedidoi::LiberaProduto() {
    if (produtoProprio_) delete produto_;
    produto_ = nullptr;
}

void TPedidoi::SetProduto(std::unique_ptr<TProduto> produto) {
    // Handing back the pointer already held must not free it: the line only takes over ownership,
    // so a product borrowed through ReferirProduto becomes its own.
    if (produto.get() == produto_) {
        (void)produto.release();
        produtoProprio_ = true;
        return;
    }
    LiberaProduto();
    produto_ = produto.release();
    produtoProprio_ = true;
}

void TPedidoi::ReferirProduto(TProduto* produto) {
    if (produto == produto_) {
        produtoProprio_ = false;
        return;
    }
    LiberaProduto();
    produto_ = produto;
    produtoProprio_ = false;
}

std::string TPedidoi::GetCodprod() const { return produto_ ? produto_->Codprod : std::string(); }
std::string TPedidoi::GetCodprodagrupado() const { return ProdutoAgrupado ? ProdutoAgrupado->Codprod : std::string(); }
std::string TPedidoi::GetCodempresapedidoant() const {
    return EmpresaPedidoAnterior ? EmpresaPedidoAnterior->Codempresa : std::string();
}
