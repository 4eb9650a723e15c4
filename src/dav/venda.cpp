#include "dav/venda.h"

#include "records/parametros.h"

// The item list reads the DAV kind of the header the sale holds at the time and gives it the total.
TVenda::TVenda()
    : vCabecalho(std::make_unique<TPedidoc>()), vItens(std::make_unique<TColItens>([this] { return vCabecalho.get(); })) {}
TVenda::~TVenda() = default;

TItem* TVenda::adicionarItem(std::unique_ptr<TItem> item) {
    item->SetVenda(this);
    TItem* p = item.get();
    vItens->Add(std::move(item));
    return p;
}
