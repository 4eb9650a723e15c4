#pragma once
// The quote writer: records a quote (type 2) in the order tables like a DAV, without reservation
// and without header mirror; PAF-ECF registers only under PAF-ECF. Items short of stock are
// listed in a warning and the quote is recorded all the same.
#include <memory>
#include <string>

#include "dav-documents/escritores/vendabo.h"
#include "dav/tipovenda.h"

namespace plat::db { class Connection; }

class TDavOrcamento : public ITipoVenda {
public:
    explicit TDavOrcamento(plat::db::Connection& conexao);
    ~TDavOrcamento() override;

    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // "yyyy" of today followed by the branch's next DAV number.
    std::string gerarNumero(TVenda& venda) override;
    // Shows the items whose quantity exceeds their free stock.
    void validarEstoque(TVenda& venda);

private:
    plat::db::Connection& conexao_;
    TVendaBO vendaBO_;
};
