#include "dav/venda.h"

#include "records/parametros.h"

TVenda::TVenda() : vCabecalho(std::make_unique<TPedidoc>()), vItens(std::make_unique<TColItens>()) {}
TVenda::~TVenda() = default;

TItem* TVenda::adicionarItem(std::unique_ptr<TItem> item) {
    item->SetVenda(this);
    TItem* p = item.get();
    vItens->Add(std::move(item));
    return p;
}
