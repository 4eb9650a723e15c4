#pragma once
// The one place where the stock of a branch is read, reserved, released and written off for the
// items of a sale document, by the product's stock-control kind: lots, serials or the complement
// row of a grade. Every operation works on the connection the object was made with, inside
// whatever transaction its caller has open; nothing is undone here when one fails.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }
namespace ULotes { class TColLotes; }
class TCompprod;
class TColContser;
class TEstoqueGrade;
class TEstoqueLote;
class TEstoqueSerie;
class TItem;
class TPedidoc;
class TProduto;
class TReservasc;
class TReservasi;
class TVenda;

class TEstoqueBO {
public:
    // The process-wide object: made on the first call with that connection (later arguments
    // are ignored), or with the shared connection through get().
    static TEstoqueBO& getInstancia(plat::db::Connection& conexao);
    static TEstoqueBO& get();
    // Tests: forgets the process-wide object.
    static void ResetInstance();

    explicit TEstoqueBO(plat::db::Connection& conexao) : conexao_(conexao) {}

    // Stock views; the caller owns what is returned.
    std::unique_ptr<TEstoqueGrade> obterEstoqueGrade(const TProduto& produto, const std::string& codEmpresa);
    void descreverGrade(TCompprod& compprod, int tipoEstoque);
    std::unique_ptr<TEstoqueSerie> obterEstoqueSerie(const TProduto& produto, const std::string& codEmpresa);
    std::unique_ptr<TEstoqueLote> obterEstoqueLote(const TProduto& produto, const std::string& codEmpresa);
    std::unique_ptr<ULotes::TColLotes> obterLotes(const std::string& codProd, const std::string& codEmpresa);
    std::unique_ptr<TCompprod> obterCompprod(const std::string& codEmpresa, const std::string& codProd,
                                             const std::string& codGrade);
    std::unique_ptr<TCompprod> consultarCompprod(const std::string& codEmpresa, const std::string& codProd,
                                                 const std::string& codGrade);
    // `condicao` is written by the program with quoted values, without keyword.
    std::unique_ptr<TColContser> obterSeries(const std::string& condicao);
    // Stock less blocked plus what this item already holds covers the quantity, within 0.0001.
    bool possuiEstoque(const std::string& codEmpresa, const std::string& codProd, const std::string& codGrade,
                       double quantidadeReservada, double quantidade);

    // Reservation; the item must belong to a sale.
    void efetuarReserva(TItem& item, bool itemCompleto, bool mensagem, bool gravar);
    void reservarItemCompleto(TItem& item, bool itemCompleto, bool gravar);
    void reservarSeriesControladas(TItem& item);
    // Whether the item holds its reservation; writes nothing.
    bool reservarItem(TItem& item, bool pular, bool sequenciaZero);
    // Drops the reservation header of a sale none of whose items holds a reservation.
    int reservarVenda(TVenda& venda, bool pular);

    std::unique_ptr<TReservasc> prepararCabecalhoReserva(const TPedidoc& pedido);
    std::unique_ptr<TReservasi> montarReservaItem(const TReservasc& reserva, const TItem& item, const TVenda& venda);
    void reservarGrade(TItem& item, bool mensagem);
    void reservarLotes(TItem& item, bool itemCompleto);
    void reservarSeries(TItem& item);
    bool existeReservaLote(TItem& item, bool pular);
    bool existeReservaSerie(TItem& item, bool pular);
    bool existeReservaGrade(TItem& item, bool sequenciaZero);

    // Release.
    void excluirReserva(TItem& item, bool manterLinha, bool itemCompleto, bool manterLotes);
    int excluirReservaVenda(TVenda& venda);
    void excluirReservaLotesItem(const std::string& codEmpresa, const std::string& tipoPedido, int idItem,
                                 const std::string& codProd, const std::string& codPedido);
    void excluirReservaGrade(TItem& item);
    void excluirReservaLotes(TItem& item, bool itemCompleto);
    void excluirReservaSeries(TItem& item);
    void excluirUsoSeriais(const TVenda& venda, const TItem& item);
    void gravarUsoSerial(const TVenda& venda, const TItem& item, const std::string& numSerie);

    // An item whose stock is written off on another product: the operation runs on a copy of
    // the item moved to that product under grade "0000"; nothing without item or product.
    void reservarProdutoBaixa(TItem* item, bool itemCompleto, const TProduto* produto, bool gravar, bool mensagem);
    void reservarProdutoBaixaCompleto(TItem* item, bool itemCompleto, const TProduto* produto, bool gravar);
    void excluirReservaProdutoBaixa(TItem* item, const TProduto* produto);
    bool existeReservaProdutoBaixa(TItem* item, const TProduto* produto);

    // Write-off.
    void baixarEstoque(TItem& item);
    void baixarMvGeral(TItem& item);
    TDateTime dataMovimento(const TItem& item);
    void baixarLotes(TItem& item);
    void baixarSeries(TItem& item);

    // The names the DAV writers and the subdivision stock call these operations by.
    // reservarItemVenda: mode 1 reserves the whole item; `pularLotes` leaves lots and serials
    // alone; `reservarQuantidade` writes the quantity row.
    void reservarItemVenda(TItem& item, int modo, bool reservarQuantidade, bool pularLotes) {
        efetuarReserva(item, modo != 0, pularLotes, reservarQuantidade);
    }
    void atualizarReservaItem(TItem& item, int modo, bool reservarQuantidade) {
        reservarItemCompleto(item, modo != 0, reservarQuantidade);
    }
    bool existeReserva(TItem& item) { return reservarItem(item, false, false); }
    void excluirReservaItem(TItem& item, bool manterLinha, bool pularLotes) {
        excluirReserva(item, manterLinha, false, pularLotes);
    }
    void excluirReservaCompletaItem(const std::string& codEmpresa, const std::string& tipoPedido, int idItem,
                                    const std::string& codProd, const std::string& codPedido) {
        excluirReservaLotesItem(codEmpresa, tipoPedido, idItem, codProd, codPedido);
    }
    void reservarItemProdutoBaixa(TItem* item, const TProduto* produto, int modo, bool reservarQuantidade,
                                  bool pularLotes) {
        reservarProdutoBaixa(item, modo != 0, produto, reservarQuantidade, pularLotes);
    }
    void atualizarReservaProdutoBaixa(TItem* item, const TProduto* produto, int modo, bool reservarQuantidade) {
        reservarProdutoBaixaCompleto(item, modo != 0, produto, reservarQuantidade);
    }
    std::unique_ptr<TCompprod> buscarCompprod(const std::string& codEmpresa, const std::string& codProd,
                                              const std::string& codGrade);
    std::unique_ptr<TEstoqueGrade> buscarEstoqueGrade(const TProduto& produto, const std::string& codEmpresa);
    std::unique_ptr<ULotes::TColLotes> buscarLotes(const std::string& codProd, const std::string& codEmpresa);
    std::unique_ptr<TColContser> buscarSeries(const std::string& condicao);

private:
    std::unique_ptr<TItem> CopiaParaProdutoBaixa(const TItem& item, const TProduto& produto);

    plat::db::Connection& conexao_;
};
