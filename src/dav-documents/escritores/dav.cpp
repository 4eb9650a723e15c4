/*
 * Saves a sale as a DAV, either whole or item by item. TDav::gravar writes header, items,
 * reservations, payments and registers in one transaction, while TDavOnLine commits each item as
 * it is added and leaves payments and freight to its own gravar. Both send items through
 * gravarItem, which chooses between insert, delete and update. The flags vGravado, Gravado and
 * Alterado carry the state from one call to the next and change only after a commit, so a rollback
 * leaves them untouched.
 */
#include "dav-documents/escritores/dav.h"

#include "core/conexao.h"
#include "dav-documents/escritores/comum.h"
#include "dav-documents/escritores/orcamentodao.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/documents/gravalog.h"
#include "pos-stock/estoquebo.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"

using namespace escritores;

TDav::TDav(plat::db::Connection& conexao, const TParamdav* parametros)
    : conexao_(conexao), vendaBO_(conexao),
      parametros_(parametros ? std::make_unique<TParamdav>(*parametros) : nullptr) {}

TDav::~TDav() = default;

// Ownership moves to the sale only when the item is accepted. On a null answer from the status
// test the caller's pointer still holds the item, which TDavOnLine::adicionarItem relies on.
TItem* TDav::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    try {
        if (!item || !item->Alterado || item->Status != tsAtivo) return nullptr;
        return venda.adicionarItem(std::move(item));
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::string TDav::gerarNumero(TVenda& venda) {
    try {
        const std::string filial = TSessao::getInstancia().getFilialLogada().Codempresa;
        // The number is the four-digit year followed by the generator's number for the session's
        // branch and this DAV type.
        return plat::FormatDateTime("yyyy", plat::Date()) + vendaBO_.getNumeroGenerator(filial, venda.vTipoDAV);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar número DAV.\r") + e.what());
    }
}

int TDav::verificarLoteSerie(TItem& item, TVenda& venda) { return ReservaQuantidade(item, venda) ? 1 : 0; }

// Opens no transaction of its own, so the deletions belong to whatever the caller has open. Items
// are removed by product and grade, with a blank grade read as "0000", but promotions and kits by
// product alone.
void TDav::excluirOrcamentoOrigem(TVenda& venda) {
    if (!venda.vCabecalho) return;
    const std::string filial = Filial(venda);
    const std::string orcamento = venda.vCabecalho->Codorc;
    TOrccabeDaoImpl cabecalhos(conexao_);
    cabecalhos.excluir(filial, orcamento);
    cabecalhos.excluirConvenios(filial, orcamento);
    cabecalhos.excluirErros(filial, orcamento);
    TOrcitemDaoImpl itens(conexao_);
    for (TItem* item : *venda.vItens) {
        const std::string produto = CodProd(*item);
        itens.excluir(filial, orcamento, produto, item->CodGrade.empty() ? std::string("0000") : item->CodGrade);
        itens.excluirPromocoes(filial, orcamento, produto);
        itens.excluirKits(filial, orcamento, produto);
    }
}

// Writes one item with its registers, mirror row, reservation and audit row, and must run inside
// an open transaction. True means the item was deleted, which tells the caller to renumber the
// rest. The codes 1, 2 and 4 passed along stand for insert, update and delete.
bool TDav::gravarItem(TVenda& venda, TItem& item, const std::string& chave, bool online) {
    TItemBO itemBO(conexao_, std::string());
    std::unique_ptr<TPedidoi> linha = itemBO.prepararItem(item);
    const std::string produto = CodProd(item);
    // Read before any write, because gravarRegistroD3 below records the new state and the D4 row
    // needs the earlier one.
    std::unique_ptr<TGravaLog> anterior = TVendaBO::buscarRegistroD3(conexao_, Filial(venda), venda.getIdDavpv(), produto);
    TEstoqueBO& estoque = TEstoqueBO::getInstancia(conexao_);
    const bool temAmbientes = item.DocumentosAmbiente != nullptr;
    // A changed item that was never recorded has no row to update, so the full save inserts it.
    // The online path does not make this exception and sends a changed item to the update.
    if (item.Status == tsAtivo || (item.Status == tsAlterado && !item.Gravado && !online)) {
        itemBO.gravar(*linha);
        // The row's id is copied to the item right after the insert, since the register calls and
        // the audit text below work from the item.
        item.SetIdItem(linha->Id_Item);
        vendaBO_.gravarRegistroD3(item);
        // No D4 row is written for the first item, nor for items saved together with a new sale;
        // there is no earlier row to pass, hence the null.
        if (item.Sequencial > 1 && (online || venda.vGravado)) vendaBO_.gravarRegistroD4(item, 1, nullptr);
        vendaBO_.gravarEspelhoPedidoI(*linha, item, 1);
        estoque.reservarItemVenda(item, 0, verificarLoteSerie(item, venda) == 1, false);
        if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 1);
        Log("PEDIDOI", chave, "Inserção do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Inclusao);
        return false;
    }
    if (item.Status == tsCancelado) {
        itemBO.excluir(*linha);
        vendaBO_.gravarRegistroD3(item);
        if (online || venda.vGravado) vendaBO_.gravarRegistroD4(item, 4, anterior.get());
        vendaBO_.gravarEspelhoPedidoI(*linha, item, 4);
        estoque.excluirReservaItem(item, false, false);
        if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 4);
        Log("PEDIDOI", chave, "Exclusão do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Exclusao);
        return true;
    }
    // What remains is an update of an existing row; its reservation is adjusted instead of being
    // created again.
    itemBO.alterar(*linha);
    vendaBO_.gravarRegistroD3(item);
    if (online || venda.vGravado) vendaBO_.gravarRegistroD4(item, 2, anterior.get());
    vendaBO_.gravarEspelhoPedidoI(*linha, item, 2);
    estoque.atualizarReservaItem(item, 1, verificarLoteSerie(item, venda) == 1);
    if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(item, 2);
    Log("PEDIDOI", chave, "Atualização do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Alteracao);
    return false;
}

void TDav::gravar(TVenda& venda) {
    const std::string chave = ChaveLog(venda);
    Log("PEDIDOC", chave, "Iniciando gravação/atualização do pedido" + venda.getCodPedido(), Inclusao);
    // Items inserted in this run are only collected here; they are marked as recorded after the
    // commit, since a rollback would remove their rows.
    std::vector<TItem*> inseridos;
    try {
        Inicia(conexao_);
        // Replaces the parameters given to the constructor with those of the sale's own branch.
        parametros_ = TParamdavDao(conexao_).buscar(Filial(venda));
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 2);
            vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
            Log("PEDIDOC", chave, "Pedido já gravado anteriormente, atualizando-o." + UsuarioSessao(), Inclusao);
        } else {
            vendaBO_.inserirCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 1);
            Log("PEDIDOC", chave, "Iniciando gravação do pedido.", Inclusao);
        }
        bool cancelou = false;
        for (TItem* item : *venda.vItens) {
            if (!item->Alterado || item->Status == tsNenhum) continue;
            if (item->Status == tsAtivo || (item->Status == tsAlterado && !item->Gravado)) inseridos.push_back(item);
            // gravarItem stands on the left of the || on purpose: the other way round, the first
            // cancelled item would stop the remaining ones from being written.
            cancelou = gravarItem(venda, *item, chave, false) || cancelou;
        }
        TEstoqueBO::getInstancia(conexao_).reservarVenda(venda, parametros_ && parametros_->UsaExpedicaoComplemento == 1);
        vendaBO_.inserirPagamentos(venda);
        if (venda.vFretes) vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        vendaBO_.gravarRegistroD2(venda);
        // Renumbering waits until all items are written and runs once, however many were
        // cancelled.
        if (cancelou) vendaBO_.ajustarSequencialItens(venda);
        GravaDescontoAtacado(venda, conexao_);
        vendaBO_.inserirEncerramento(venda);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        Log("PEDIDOC", chave, "Exceção na gravação/atualização do pedido " + venda.getCodPedido(), Inclusao);
        // The rows written under these numbers were rolled back, so the sale must not keep them.
        venda.limparNumeracao();
        throw plat::Exception(e.what());
    }
    venda.vGravado = true;
    for (TItem* item : inseridos) item->Gravado = true;
    Log("PEDIDOC", chave, "Finalizando operação." + venda.getCodPedido(), Inclusao);
    venda.vItens->Normaliza();
}

// ---------------------------------------------------------------------------------------------

TItem* TDavOnLine::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    // Tested before the base call so that an unchanged item is neither added nor written.
    if (!item || !item->Alterado) return nullptr;
    TItem* naVenda = TDav::adicionarItem(venda, item);
    if (naVenda) {
        gravarItemAlterado(venda, *naVenda);
        return naVenda;
    }
    // A cancelled or changed item offered from outside the list is recorded as it stands.
    item->SetVenda(&venda);
    // The item stays with the caller, and the null answer says that it did not enter the sale's
    // list.
    gravarItemAlterado(venda, *item);
    return nullptr;
}

// One transaction per item. The first one inserts the header and sets vGravado, so the following
// ones update it.
void TDavOnLine::gravarItemAlterado(TVenda& venda, TItem& item) {
    if (!item.Alterado) return;
    const std::string chave = ChaveLog(venda);
    try {
        Inicia(conexao_);
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 2);
        } else {
            vendaBO_.inserirCabecalho(venda);
            vendaBO_.gravarEspelhoPedidoC(venda, 1);
        }
        const bool cancelou = gravarItem(venda, item, chave, true);
        vendaBO_.gravarRegistroD2(venda);
        if (cancelou) vendaBO_.ajustarSequencialItens(venda);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        Log("PEDIDOI", chave,
            "Exceção no Item " + plat::IntToStr(item.IdItem) + ", produto " + CodProd(item) + ". Mensagem: " + e.what(),
            Desativou);
        const std::string mensagem = e.what();
        for (TItem* i : *venda.vItens)
            if (i == &item) {
                // Takes the failed item out of the sale so that it does not show an item the
                // database lacks. The item was used for the log above and must not be touched
                // after this; the break also keeps the loop from continuing over a changed list.
                venda.vItens->Remove(&item);
                break;
            }
        venda.limparNumeracao();
        throw plat::Exception(mensagem);
    }
    // Set only after the commit. Clearing Alterado makes a second call for the same item return at
    // once instead of writing it twice, and a cancelled item counts as not recorded because its
    // row is gone.
    venda.vGravado = true;
    item.Gravado = item.Status != tsCancelado;
    item.Alterado = false;
}

// Completes a sale whose items were already committed one by one, so it writes no items. On
// failure the numbering is kept, unlike in TDav::gravar, because those items exist under it.
void TDavOnLine::gravar(TVenda& venda) {
    const std::string chave = ChaveLog(venda);
    Log("PEDIDOC", chave, "Iniciando gravação/atualização do pedido" + venda.getCodPedido(), Inclusao);
    try {
        // Payments under an empty DAV number would be shared by every such sale.
        if (plat::Trim(venda.getIdDavpv()).empty()) throw plat::Exception("Não há número de DAV na venda.");
        // The number check above throws before this point, and Cancela then finds no open
        // transaction and does nothing.
        Inicia(conexao_);
        TEstoqueBO::getInstancia(conexao_).reservarVenda(venda, false);
        vendaBO_.inserirPagamentos(venda);
        if (venda.vFretes) vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        vendaBO_.gravarRegistroD2(venda);
        GravaDescontoAtacado(venda, conexao_);
        // The header is updated last, after payments, freight and wholesale values, and only when
        // an earlier item has already inserted it.
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
            Log("PEDIDOC", chave, "Pedido já gravado anteriormente, atualizando-o." + UsuarioSessao(), Inclusao);
        }
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        Log("PEDIDOC", chave, "Exceção na gravação/atualização do pedido " + venda.getCodPedido(), Inclusao);
        throw plat::Exception(e.what());
    }
}
