/*
 * Looks up a product, attaches its stock in the requested branch, and keeps one shared TItemBO for
 * the process. The product reader runs first; the stock-control kind of the product it finds then
 * decides which TEstoqueBO query supplies the stock.
 */
#include "dav/itembo/itembo.h"

#include "platform/base/exception.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/stock/estoque.h"
#include "pos-stock/estoquebo.h"
#include "records/produto.h"

namespace {

std::unique_ptr<TItemBO>& Instancia() {
    static std::unique_ptr<TItemBO> instancia;
    return instancia;
}

} // namespace

// Later calls ignore their arguments and return the first object, so its connection must outlive
// it. ResetInstance destroys it and leaves earlier references dangling.
TItemBO& TItemBO::getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa) {
    if (!Instancia()) Instancia() = std::make_unique<TItemBO>(conexao, codEmpresa);
    return *Instancia();
}

void TItemBO::ResetInstance() { Instancia().reset(); }

std::unique_ptr<TProduto> TItemBO::buscarProduto(const std::string& codProd, const std::string& codEmpresa,
                                                 bool pesquisaDireta, bool comDetalhe, bool resumido,
                                                 bool ignorarCodigo, bool semGenerico) {
    try {
        std::unique_ptr<TProduto> produto = TProdutoDaoImpl(conexao_).buscar(
            codProd, codEmpresa, comDetalhe, pesquisaDireta, resumido, ignorarCodigo, semGenerico);
        if (!produto) return nullptr;
        TEstoqueBO estoque(conexao_);
        // Kind 0 means lot and 1 serial; any other value is treated as grid.
        switch (produto->GetTipoEstoque()) {
        case 0: produto->SetEstoque(estoque.obterEstoqueLote(*produto, codEmpresa)); break;
        case 1: produto->SetEstoque(estoque.obterEstoqueSerie(*produto, codEmpresa)); break;
        default: produto->SetEstoque(estoque.obterEstoqueGrade(*produto, codEmpresa));
        }
        return produto;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}
