/*
 * Writes pre-sales and orders, either whole or item by item. TDavPreVenda::gravar saves everything
 * in one transaction, while the on-line classes commit the header and one item each time
 * adicionarItem is offered a change, and their gravar later adds reservations, payments and
 * freight. Both ways share gravarItem, which opens no transaction and must be called between
 * Inicia and Confirma. On-line, an item has to be offered before gravar on a new sale, because
 * saving that item inserts the header and so obtains the DAV number gravar insists on.
 */
#include "dav-documents/escritores/davprevenda.h"

#include <vector>

#include "dav-documents/escritores/comum.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-stock/estoquebo.h"
#include "records/parametros.h"

using namespace escritores;

// The parameters are copied, so the caller's object need not outlive the writer; a null pointer
// stays null.
TDavPreVenda::TDavPreVenda(plat::db::Connection& conexao, const TParamdav* parametros)
    : conexao_(conexao), vendaBO_(conexao),
      parametros_(parametros ? std::make_unique<TParamdav>(*parametros) : nullptr) {}

TDavPreVenda::~TDavPreVenda() = default;

TItem* TDavPreVenda::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    try {
        if (!item || !item->Alterado || item->Status != tsAtivo) return nullptr;
        return venda.adicionarItem(std::move(item));
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::string TDavPreVenda::gerarNumero(TVenda& venda) {
    try {
        // vTipoDAV picks the sequence and the width: 1 and 6 draw ten digits from the pre-sale
        // generator, so 123 gives "0000000123" with no year in front.
        return vendaBO_.getNumeroGenerator(Filial(venda), venda.vTipoDAV);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

void TDavPreVenda::gravarItem(TVenda& /*venda*/, TItem& item, bool ambientes, bool d4Alterado) {
    TItemBO itemBO(conexao_, std::string());
    std::unique_ptr<TPedidoi> linha = itemBO.prepararItem(item);
    TEstoqueBO& estoque = TEstoqueBO::getInstancia(conexao_);
    const bool temAmbientes = ambientes && item.DocumentosAmbiente != nullptr;
    // A changed item that never reached PEDIDOI is inserted, not lost.
    if (item.Status == tsAtivo || (item.Status == tsAlterado && !item.Gravado)) {
        itemBO.gravar(*linha);
        // The row's id goes back to the item before the mirror, reservation and environment calls,
        // which all receive the item.
        item.SetIdItem(linha->Id_Item);
        // The action codes are shared by the mirror, the D4 register and the environments: 1 for
        // an insertion, 2 for a change, 4 for a cancellation.
        vendaBO_.gravarEspelhoPedidoI(*linha, item, 1);
        estoque.reservarItemVenda(item, 0, true, false);
        if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 1);
    } else if (item.Status == tsCancelado) {
        linha->Cancelado = "S";
        itemBO.alterar(*linha);
        vendaBO_.gravarEspelhoPedidoI(*linha, item, 4);
        // The row stays in the table, but the stock it held must not, so the reservation is
        // removed.
        estoque.excluirReservaItem(item, false, false);
        if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 4);
    } else if (item.Status == tsAlterado) {
        itemBO.alterar(*linha);
        if (d4Alterado) vendaBO_.gravarRegistroD4(item, 2, nullptr);
        vendaBO_.gravarEspelhoPedidoI(*linha, item, 2);
        estoque.atualizarReservaItem(item, 0, true);
        if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 2);
    }
}

void TDavPreVenda::gravar(TVenda& venda) {
    std::vector<TItem*> inseridos;
    try {
        Inicia(conexao_);
        // Read again at each save, replacing what the constructor was given; a branch without
        // parameters leaves this null, which the expedition test below allows for.
        parametros_ = TParamdavDao(conexao_).buscar(Filial(venda));
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 2);
            vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
        } else {
            vendaBO_.inserirCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 1);
        }
        for (TItem* item : *venda.vItens) {
            if (!item->Alterado || item->Status == tsNenhum) continue;
            // Cancelled lines are left out, so the loop after the commit does not mark them as
            // recorded.
            if (item->Status != tsCancelado) inseridos.push_back(item);
            gravarItem(venda, *item, true, false);
        }
        // Runs after the item loop, when new lines already have their ids.
        TEstoqueBO::getInstancia(conexao_).reservarVenda(venda, parametros_ && parametros_->UsaExpedicaoComplemento == 1);
        vendaBO_.inserirPagamentos(venda);
        if (venda.vFretes) vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        GravaDescontoAtacado(venda, conexao_);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        venda.limparNumeracao();
        throw plat::Exception(e.what());
    }
    venda.vGravado = true;
    for (TItem* item : inseridos) item->Gravado = true;
    venda.vItens->Normaliza();
}

void TDavPreVenda::gravarItemOnLine(TVenda& venda, TItem& item, bool ambientes, bool d4Alterado) {
    try {
        Inicia(conexao_);
        // The first item offered inserts the header and thereby numbers the sale; once that commit
        // sets vGravado, later items update the same header.
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 2);
        } else {
            vendaBO_.inserirCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 1);
        }
        gravarItem(venda, item, ambientes, d4Alterado);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        const std::string mensagem = e.what();
        // The search is by address, so an item the caller kept outside the list is not touched. A
        // listed item belongs to the sale, hence no use of it after Remove.
        for (TItem* i : *venda.vItens)
            if (i == &item) {
                venda.vItens->Remove(&item);
                break;
            }
        venda.limparNumeracao();
        throw plat::Exception(mensagem);
    }
    venda.vGravado = true;
    item.Gravado = true;
    // With the flag cleared, offering the same item again without a new change writes nothing.
    item.Alterado = false;
}

void TDavPreVenda::gravarOnLine(TVenda& venda, bool completo) {
    try {
        // Payments under an empty DAV number would be shared by every such sale.
        if (plat::Trim(venda.getIdDavpv()).empty()) throw plat::Exception("Não há número de DAV na venda.");
        Inicia(conexao_);
        // Items were committed one by one as they were offered, so this transaction covers just
        // what concerns the sale as a whole.
        TEstoqueBO::getInstancia(conexao_).reservarVenda(venda, false);
        vendaBO_.inserirPagamentos(venda);
        if (venda.vFretes) vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        if (completo) GravaDescontoAtacado(venda, conexao_);
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            if (completo) vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
        }
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        throw plat::Exception(e.what());
    }
}

namespace {

// The on-line writers take a changed active item into the list, or record a changed item the
// caller keeps; an unchanged one is left alone.
template <class F>
TItem* AdicionaOnLine(TDavPreVenda& escritor, TVenda& venda, std::unique_ptr<TItem>& item, F&& grava) {
    if (!item || !item->Alterado) return nullptr;
    // The qualified name forces the base version. A plain virtual call would land in the on-line
    // override, which calls this function, and recurse without end.
    TItem* naVenda = escritor.TDavPreVenda::adicionarItem(venda, item);
    // Chosen after the call above, since a successful add empties the caller's pointer. When null
    // is returned for a changed item, the item has still been recorded but remains the caller's.
    TItem& alvo = naVenda ? *naVenda : *item;
    // An item that did not enter the list is tied to the sale here, before it is recorded.
    if (!naVenda) alvo.SetVenda(&venda);
    grava(alvo);
    return naVenda;
}

} // namespace

TItem* TDavPreVendaOnLine::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    // Pre-sales write the environments and no D4 for a change; orders, further down, do the
    // reverse.
    return AdicionaOnLine(*this, venda, item, [&](TItem& alvo) { gravarItemOnLine(venda, alvo, true, false); });
}

void TDavPreVendaOnLine::gravar(TVenda& venda) { gravarOnLine(venda, true); }

TItem* TtpPedido::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    return AdicionaOnLine(*this, venda, item, [&](TItem& alvo) { gravarItemOnLine(venda, alvo, false, true); });
}

void TtpPedido::gravar(TVenda& venda) { gravarOnLine(venda, false); }
