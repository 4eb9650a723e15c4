#pragma once
// Billed DAV writers (sale type 10). TDavFaturado checks stock and lots before its transaction,
// then records header, items with their reservations (subdivision bases through their
// components), payments and closing at once; the print count survives the save. TDavFaturadoOnLine
// records each item change as it is offered and gravar completes the rest.
#include <memory>
#include <string>

#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/vendabo.h"
#include "dav/tipovenda.h"

namespace plat::db { class Connection; }
class TParamdav;
class TProduto;

class TDavFaturado : public ITipoVenda {
public:
    // Reads the DAV parameters of the program-wide branch.
    explicit TDavFaturado(plat::db::Connection& conexao);
    ~TDavFaturado() override;

    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // The work date's year followed by the branch's next DAV number.
    std::string gerarNumero(TVenda& venda) override;

    // Raises "Os itens abaixo não possuem estoque suficiente:" + the list when asked to.
    void validarEstoque(TVenda& venda, bool levantar);
    // Raises the lot rows whose planned quantity exceeds their lot's balance.
    void validarSerieLote(TVenda& venda);
    void gravarItens(TVenda& venda, bool& renumerar);
    bool verificarLoteSerie(TItem& item, TVenda& venda);

    const TParamdav* Parametros() const { return parametros_.get(); }

private:
    bool ValidaEstoqueAoGravar(const TVenda& venda) const;

    plat::db::Connection& conexao_;
    TVendaBO vendaBO_;
    std::unique_ptr<TParamdav> parametros_;
};

class TDavFaturadoOnLine : public TDav {
public:
    explicit TDavFaturadoOnLine(plat::db::Connection& conexao);
    ~TDavFaturadoOnLine() override;

    TItem* adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) override;
    void gravar(TVenda& venda) override;
    // The serials reserved for the item become its stock variation.
    void carregarSeriesReservadas(TItem& item);
    bool verificarLoteSerie(TItem& item, TVenda& venda);
    void gravarItemAlterado(TVenda& venda, TItem& item);
};

namespace escritores {
// The reservation targets of a billed item: its base's components, its write-off product or
// the item itself. `produto` is the write-off product read for the item (may be none).
void ReservarFaturado(TItem& item, int modo, bool quantidade, const TProduto* produto);
void AtualizarReservaFaturado(TItem& item, int modo, bool quantidade, const TProduto* produto);
void ExcluirReservaFaturado(TItem& item, const TProduto* produto);
} // namespace escritores
