#pragma once
// The till front end, scripted: it plays on the data module and the fiscal device the calls a
// sale makes, in their order, for each item typed: BuscaProduto, the item into the open coupon's
// list, the controller's current index, IniciaTransacao(1), GravaItemVenda, the device sells the
// item, ConfirmaImpressaoItem, ConfirmaTransacao; a cancelled item goes through the device and
// PAtualizaVendPDV("E"); the closing moves the stock of the items (GravaMvGeralItens) inside one
// transaction, then the coupon closing and the cancellations in their own. A failing step rolls
// its transaction back and raises again.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "pos-model/produto.h"
#include "posdata/firebird/dmfirebird.h"

namespace mvtest {

class TFrenteCaixaRoteiro {
public:
    // What the script changes on the product the lookup found before it is sold (quantity,
    // price, lots, serials, tax code).
    using TAjuste = std::function<void(classProduto::TProduto&)>;

    TFrenteCaixaRoteiro(TDmFireBird& dm, TControlePDV& controle, TJixImp& dispositivo)
        : dm_(dm), controle_(controle), dispositivo_(dispositivo) {}

    // Sells one item; answers what GravaItemVenda answered (true for the coupon's first item).
    bool VendeItem(const std::string& codigo, double quantidade, const TAjuste& ajuste = {}) {
        std::unique_ptr<classProduto::TProduto> p = dm_.BuscaProduto(codigo, false, false, false, true, "");
        if (!p) throw plat::Exception("Produto " + codigo + " não encontrado no roteiro.");
        p->Quantidade = quantidade;
        if (ajuste) ajuste(*p);
        TColProdutos& lista = ColProdutos();
        lista.Add(std::move(p));
        const int indice = lista.Count() - 1;
        controle_.setIndiceItemAtual(indice);
        dm_.IniciaTransacao(1);
        try {
            const bool primeiro = dm_.GravaItemVenda();
            if (!dispositivo_.vendeItem()) throw plat::Exception("O dispositivo não vendeu o item.");
            dm_.ConfirmaImpressaoItem(indice);
            dm_.ConfirmaTransacao(1);
            return primeiro;
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }

    // Cancels an item already sold (0-based index) on the device and in the base.
    void CancelaItem(int indice) {
        classProduto::TProduto* p = ColProdutos().GetItem(indice);
        dispositivo_.cancelaItem(indice + 1);
        p->Cancelado = true;
        dm_.IniciaTransacao(1);
        try {
            dm_.PAtualizaVendPDV("E", indice);
            dm_.ConfirmaTransacao(1);
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }

    // The stock movement of the closing: every item not cancelled, in one transaction.
    void MovimentaEstoque() {
        dm_.IniciaTransacao(1);
        try {
            dm_.GravaMvGeralItens();
            dm_.ConfirmaTransacao(1);
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }

    // The closing after the device closed the coupon: the stock of the items, then
    // GravaFinalizacaoCupom in one transaction, committed when it answers true and rolled back
    // when it answers false (its message already shown) or raises.
    bool FechaCupom() {
        MovimentaEstoque();
        dm_.IniciaTransacao(1);
        try {
            if (!dm_.GravaFinalizacaoCupom()) {
                dm_.CancelaTransacao(1);
                return false;
            }
            dm_.ConfirmaTransacao(1);
            return true;
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }

    // A cancellation as the device layer makes it (CancelaCupom and its electronic kin), in one
    // transaction kept only when it answers true.
    template <class F>
    bool Cancela(F&& cancelamento) {
        dm_.IniciaTransacao(1);
        try {
            if (!cancelamento(dm_)) {
                dm_.CancelaTransacao(1);
                return false;
            }
            dm_.ConfirmaTransacao(1);
            return true;
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }
    bool CancelaCupom() {
        return Cancela([](TDmFireBird& dm) { return dm.CancelaCupom(); });
    }

private:
    TDmFireBird& dm_;
    TControlePDV& controle_;
    TJixImp& dispositivo_;
};

} // namespace mvtest
