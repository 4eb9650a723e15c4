#pragma once
// Pre-sale and order writers. TDavPreVenda records a whole pre-sale in one transaction (no audit
// rows, no PAF-ECF registers); a cancelled line stays in PEDIDOI marked "S". TDavPreVendaOnLine
// and TtpPedido (orders) record the header and each item as soon as the item is offered.
#include <memory>
#include <string>

#include "dav-documents/escritores/vendabo.h"
#include "dav/tipovenda.h"

namespace plat::db { class Connection; }
class TParamdav;

class TDavPreVenda : public ITipoVenda {
public:
    TDavPreVenda(plat::db::Connection& conexao, const TParamdav* parametros);
    ~TDavPreVenda() override;

    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // The branch's next pre-sale number alone (10 digits).
    std::string gerarNumero(TVenda& venda) override;

protected:
    // One changed item by its status. `ambientes` writes the document environments; `d4Alterado`
    // writes a change register for a changed item (orders).
    void gravarItem(TVenda& venda, TItem& item, bool ambientes, bool d4Alterado);
    // The on-line recording of one item: header, item, commit; on failure the item leaves the sale.
    void gravarItemOnLine(TVenda& venda, TItem& item, bool ambientes, bool d4Alterado);
    // The on-line gravar; `completo` adds the wholesale values and the delivery check.
    void gravarOnLine(TVenda& venda, bool completo);

    plat::db::Connection& conexao_;
    TVendaBO vendaBO_;
    std::unique_ptr<TParamdav> parametros_;
};

class TDavPreVendaOnLine : public TDavPreVenda {
public:
    using TDavPreVenda::TDavPreVenda;
    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
};

class TtpPedido : public TDavPreVenda {
public:
    using TDavPreVenda::TDavPreVenda;
    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
};
