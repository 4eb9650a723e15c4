#pragma once
// The DAV writer: records a whole DAV (header, items, reservations, payments) in one transaction
// of its connection, with its audit rows; any failure rolls everything back.
#include <memory>
#include <string>

#include "dav/escritores/vendabo.h"
#include "dav/tipovenda.h"

namespace plat::db { class Connection; }
class TParamdav;
class TPedidoi;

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

protected:
    // The audit key: the session's branch, "55" and the sale's order code.
    std::string ChaveLog(const TVenda& venda) const;

    plat::db::Connection& conexao_;
    TVendaBO vendaBO_;
    std::unique_ptr<TParamdav> parametros_;
};
