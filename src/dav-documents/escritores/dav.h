#pragma once
// The DAV writers. TDav records a whole DAV (header, items with their PAF-ECF registers, mirrors
// and reservations, payments, freights, closing) in one transaction of its connection, with its
// audit rows; any failure rolls everything back. TDavOnLine records the header and each item in
// a transaction of its own as soon as the item is offered; gravar then records the rest.
#include <memory>
#include <string>

#include "dav-documents/escritores/vendabo.h"
#include "dav/tipovenda.h"

namespace plat::db { class Connection; }
class TParamdav;
class TPedidoi;
class TGravaLog;

class TDav : public ITipoVenda {
public:
    TDav(plat::db::Connection& conexao, const TParamdav* parametros);
    ~TDav() override;

    // A changed active item joins the sale's list (which recomputes the header total).
    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // "yyyy" of today followed by the branch's next DAV number.
    std::string gerarNumero(TVenda& venda) override;

    // The reservation flag handed to the stock business object: 1 unless the document was
    // imported as "92" and the product's lots or serials cover the quantity.
    int verificarLoteSerie(TItem& item, TVenda& venda);
    // Removes the old-format quote the header names (ORCCABE and its rows, the items' ORCITEM
    // rows) on this writer's connection.
    void excluirOrcamentoOrigem(TVenda& venda);

protected:
    // The line of one changed item by its status; true when it was cancelled. `online` records
    // the D4 of every later item and treats every changed item as already recorded.
    bool gravarItem(TVenda& venda, TItem& item, const std::string& chave, bool online);

    plat::db::Connection& conexao_;
    TVendaBO vendaBO_;
    std::unique_ptr<TParamdav> parametros_;
};

class TDavOnLine : public TDav {
public:
    using TDav::TDav;

    // Records the changed item at once (header included); on failure the item leaves the sale.
    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // Records an item already in the sale's list whose status changed.
    void gravarItemAlterado(TVenda& venda, TItem& item);
};
