/*
 * Records a quote with its changed items, payments, freight and wholesale discount in one
 * transaction. adicionarItem merely hands a changed active item to the sale; the database sees it
 * when gravar walks the list and inserts, updates or marks each changed line by its status. The
 * stock check runs inside that transaction ahead of the first write, and a shortage shows a
 * message without stopping the save. The recorded flags of the sale and its items change after the
 * commit, so a failed run leaves them as they were.
 */
#include "dav-documents/escritores/davorcamento.h"

#include <vector>

#include "dav-documents/escritores/comum.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/documents/gravalog.h"
#include "pos-records/products/compprod.h"
#include "pos-records/products/produtobo.h"
#include "pos-records/stock/estoque.h"
#include "pos-stock/davvalidaestoquebo.h"
#include "records/parametros.h"
#include "records/produto.h"

using namespace escritores;

TDavOrcamento::TDavOrcamento(plat::db::Connection& conexao) : conexao_(conexao), vendaBO_(conexao) {}

TDavOrcamento::~TDavOrcamento() = default;

TItem* TDavOrcamento::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    try {
        // A null answer means the item was not moved: the caller's unique_ptr still owns it.
        if (!item || !item->Alterado || item->Status != tsAtivo) return nullptr;
        return venda.adicionarItem(std::move(item));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao processar item de venda.\r") + e.what());
    }
}

std::string TDavOrcamento::gerarNumero(TVenda& venda) {
    try {
        // The DAV generator gives nine digits, so a draw of 123 yields the four-digit year plus
        // "000000123", 13 characters in all.
        return plat::FormatDateTime("yyyy", plat::Date()) + vendaBO_.getNumeroGenerator(Filial(venda), venda.vTipoDAV);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar número DAV.\r") + e.what());
    }
}

void TDavOrcamento::validarEstoque(TVenda& venda) {
    try {
        const std::string filial = Filial(venda);
        std::string lista;
        for (TItem* item : *venda.vItens) {
            if (item->Status == tsCancelado || !item->GetProduto()) continue;
            const TProduto& produto = *item->GetProduto();
            double quantidade = item->Quantidade;
            double disponivel = 0;
            const int tipo = produto.GetTipoEstoque();
            // Free stock is the balance less the blocked quantity: 10 in stock with 4 blocked
            // leaves 6, so a quantity of 6 passes and 7 is listed. A product without a row counts
            // as having none.
            if (tipo == 0 || tipo == 1) {
                auto c = TProdutoBO::get().buscarCompprod(produto.Codprod, filial, 2, "0000");
                disponivel = c ? c->Estoque - c->Quantbloqueada : 0;
            } else if (tipo == 3 || tipo == 5) {
                // These types take the balance from the row the item carries as its variation; an
                // item without one has nothing free.
                const TCompprod* c = item->Variacao<TCompprod>();
                disponivel = c ? c->Estoque - c->Quantbloqueada : 0;
            } else if (tipo == 2 || tipo == 4) {
                // The quantity is converted by the unit's factor before it is compared: 3 of a
                // unit with factor 12 asks for 36. Without a matching unit row it stays as typed.
                if (const TColProdunid* unidades = produto.GetProdunid())
                    if (const TProdunid* u = unidades->buscar(produto.Codprod, item->Unidade))
                        quantidade *= u->Fatorconversao;
                // The balance comes from a second read of the product, not from the copy the item
                // holds; no product or no stock records leaves it at zero.
                std::unique_ptr<TProduto> relido = TItemBO(conexao_, filial).buscarProduto(
                    produto.Codprod, filial, true, false, false, false, false);
                if (relido && relido->GetEstoque() && relido->GetEstoque()->getQuantidadeRegistros() > 0)
                    disponivel = relido->GetEstoque()->getQuantidadeDisponivel(0);
            } else {
                // Products of other stock types are not checked, so they never appear in the list.
                continue;
            }
            if (quantidade > disponivel) {
                if (!lista.empty()) lista += "\r";
                lista += produto.Codprod + "-" + produto.Descricao;
            }
        }
        if (!plat::Trim(lista).empty())
            plat::ShowMessage(plat::MsgKind::Information,
                              "Os itens relacionados abaixo não possuem estoque suficiente:\r\r" + lista);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

void TDavOrcamento::gravar(TVenda& venda) {
    std::string chave = ChaveLog(venda);
    std::vector<TItem*> inseridos;
    try {
        Inicia(conexao_);
        std::unique_ptr<TParamdav> parametros = TParamdavDao(conexao_).buscar(Filial(venda));
        const bool paf = TParamecf::GetUtilizapafecf(TParametrosBO::get().getParamecf()) == "S";
        if (parametros) {
            // The static questions below take no arguments, so the branch's parameters are handed
            // over first.
            TDavValidaEstoqueBO::getInstancia(*parametros);
            // Two cases lead to the check: outside PAF-ECF when validation and reservation are
            // both on, or, with or without PAF-ECF, a sale flagged vDAVFaturado when either
            // validation is on.
            if ((!paf && TDavValidaEstoqueBO::validaEstoque() && TDavValidaEstoqueBO::efetuaReserva()) ||
                (venda.vDAVFaturado &&
                 (TDavValidaEstoqueBO::validaEstoqueNoFaturamento() || TDavValidaEstoqueBO::validaEstoque())))
                validarEstoque(venda);
        }
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            Log("PEDIDOC", chave, "Orçamento já gravado anteriormente, atualizando-o.", Alteracao);
        } else {
            vendaBO_.inserirCabecalho(venda);
            // inserirCabecalho has just set the order code and DAV number on the header, so the
            // log key is taken again.
            chave = ChaveLog(venda);
            Log("PEDIDOC", chave, "Iniciando gravação do orçamento.", Inclusao);
        }
        vendaBO_.prepararDocumentoDAV(venda, "PEDIDOC", chave);
        TItemBO itemBO(conexao_, std::string());
        bool cancelou = false;
        for (TItem* item : *venda.vItens) {
            if (!item->Alterado || item->Status == tsNenhum) continue;
            std::unique_ptr<TPedidoi> linha = itemBO.prepararItem(*item);
            const std::string produto = CodProd(*item);
            // Read before this item's own D3 is written, so that the D4 of a change or
            // cancellation receives the earlier record.
            std::unique_ptr<TGravaLog> anterior =
                TVendaBO::buscarRegistroD3(conexao_, Filial(venda), venda.getIdDavpv(), produto);
            const bool temAmbientes = item->DocumentosAmbiente != nullptr;
            auto descricaoLivre = [&] {
                if (!plat::Trim(item->DescricaoLivre).empty()) itemBO.gravarDescricaoLivre(venda.vCabecalho.get(), item);
            };
            // A changed line with Gravado still false has no row to update, so it is inserted like
            // a new one.
            if (item->Status == tsAtivo || (item->Status == tsAlterado && !item->Gravado)) {
                itemBO.gravar(*linha);
                item->SetIdItem(linha->Id_Item);
                // Only collected here; Gravado is set after the commit, because a rollback would
                // take the inserted row away again.
                inseridos.push_back(item);
                Log("PEDIDOI", chave, "Inserção do item ID: " + plat::IntToStr(item->IdItem) + ", produto: " + produto,
                    Inclusao);
                descricaoLivre();
                if (paf) {
                    vendaBO_.gravarRegistroD3(*item);
                    // The item with sequence 1 gets its D3 alone; from the second on, an insertion
                    // is also registered in D4.
                    if (item->Sequencial > 1) vendaBO_.gravarRegistroD4(*item, 1, nullptr);
                }
                if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(*item, 1);
            } else if (item->Status == tsCancelado) {
                linha->Cancelado = "S";
                itemBO.alterar(*linha);
                descricaoLivre();
                if (paf) {
                    vendaBO_.gravarRegistroD3(*item);
                    vendaBO_.gravarRegistroD4(*item, 4, anterior.get());
                }
                if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(*item, 4);
                Log("PEDIDOI", chave, "Exclusão do item ID: " + plat::IntToStr(item->IdItem) + ", produto: " + produto,
                    Exclusao);
                cancelou = true;
            } else {
                itemBO.alterar(*linha);
                descricaoLivre();
                Log("PEDIDOI", chave,
                    "Atualização do item ID: " + plat::IntToStr(item->IdItem) + ", produto: " + produto, Alteracao);
                if (paf) {
                    vendaBO_.gravarRegistroD3(*item);
                    vendaBO_.gravarRegistroD4(*item, 2, anterior.get());
                }
                if (temAmbientes) vendaBO_.gravarDocumentoAmbiente(*item, 2);
            }
        }
        vendaBO_.inserirPagamentos(venda);
        // vGravado still tells the state before this save, so a first recording passes false here.
        if (venda.vFretes) vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        GravaDescontoAtacado(venda, conexao_);
        if (paf) vendaBO_.gravarRegistroD2(venda);
        // Waits until the loop has handled every line, and runs once however many were cancelled.
        if (cancelou) vendaBO_.ajustarSequencialItens(venda);
        Log("PEDIDOC", chave, "Operação finalizada.", Inclusao);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        // Logged after the rollback, so it is not part of the work being undone, and before
        // limparNumeracao, because the text needs the order code.
        Log("PEDIDOC", chave, "Exceção na gravação/atualização do orçamento " + venda.getCodPedido(), Inclusao);
        venda.limparNumeracao();
        throw plat::Exception(e.what());
    }
    venda.vGravado = true;
    for (TItem* item : inseridos) item->Gravado = true;
    venda.vItens->Normaliza();
}
