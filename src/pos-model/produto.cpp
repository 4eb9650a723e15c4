#include "pos-model/produto.h"

#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "pos-records/stock/seriaislotescupom.h"

namespace classProduto {

TProduto::TProduto() : Seriais(std::make_unique<TColSerial>()), Lotes(std::make_unique<TColLotes>()) {}
TProduto::~TProduto() = default;

std::string TProduto::GetUnidadeSaida() const { return plat::Trim(UnidadeSaida); }

} // namespace classProduto

TColProdutos::TColProdutos() = default;
TColProdutos::~TColProdutos() = default;

classProduto::TProduto* TColProdutos::Add(std::unique_ptr<classProduto::TProduto> produto) {
    itens_.push_back(std::move(produto));
    return itens_.back().get();
}

classProduto::TProduto* TColProdutos::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw plat::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return itens_[static_cast<std::size_t>(index)].get();
}

TColProdutos& ColProdutos() {
    static TColProdutos lista;
    return lista;
}
