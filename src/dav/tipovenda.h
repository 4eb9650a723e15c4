#pragma once
// A DAV-family writer: offers items to the sale, records the whole sale and numbers it. Each
// document type has its own; the factory chooses one per sale type.
#include <memory>
#include <string>

class TVenda;
class TItem;

class ITipoVenda {
public:
    virtual ~ITipoVenda() = default;
    // Takes the item into the sale when the writer accepts it (the pointer is then emptied) and
    // answers it; otherwise nothing, and the caller keeps the item.
    virtual TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) = 0;
    virtual void gravar(TVenda& venda) = 0;
    virtual std::string gerarNumero(TVenda& venda) = 0;
};
