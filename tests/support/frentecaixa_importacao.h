#pragma once
// The till front end's import of a document made elsewhere, scripted: it reads the order, DAV or
// quotation through the data module as the front end does (header, then items), puts the header
// into the device's closing and records each item into the open coupon as a typed item is
// recorded (the controller's current index, IniciaTransacao(1), GravaItemVenda, the device sells
// it, ConfirmaImpressaoItem, ConfirmaTransacao). Comandas load their items into the coupon's
// list through the module and are recorded the same way. A refused document answers false.
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"

namespace mvtest {

class TImportacaoRoteiro {
public:
    TImportacaoRoteiro(TDmFireBird& dm, TControlePDV& controle, TJixImp& dispositivo)
        : dm_(dm), controle_(controle), dispositivo_(dispositivo) {}

    bool ImportaPedido(const std::string& tipo, const std::string& codigo, const std::string& empresa = "") {
        std::unique_ptr<TPedido> pedido = dm_.BuscaStatusPedido(tipo, codigo, empresa, false);
        if (!pedido) return false;
        std::unique_ptr<TColProdutos> itens = dm_.BuscaItensPedido(pedido->CodPedido, pedido->TipoPedido,
                                                                   pedido->CodCliente, pedido->CodEmpresa, false,
                                                                   true, false);
        if (!itens) return false;
        Encerramento().Pedido = std::move(pedido);
        Grava(*itens);
        return true;
    }

    bool ImportaOrcamento(const std::string& codigo, const std::string& empresa = "") {
        std::unique_ptr<TOrcamento> orcamento = dm_.BuscaOrcamento(codigo, empresa);
        if (!orcamento) return false;
        std::unique_ptr<TColProdutos> itens = dm_.BuscaItensOrcamento(orcamento->Codigo, orcamento->CodEmpresa);
        if (!itens) return false;
        Encerramento().Orcamento = std::move(orcamento);
        Grava(*itens);
        return true;
    }

    // The comandas' items join the coupon's list; each new line is recorded.
    void ImportaComandas(const std::string& ids) {
        TColProdutos& lista = ColProdutos();
        const int antes = lista.Count();
        dm_.CarregaItensComandas(ids);
        for (int i = antes; i < lista.Count(); ++i) GravaItem(i);
    }

private:
    TEncerramento& Encerramento() {
        if (!dispositivo_.Encerramento) throw plat::Exception("O dispositivo não tem encerramento no roteiro.");
        return *dispositivo_.Encerramento;
    }
    void Grava(TColProdutos& itens) {
        TColProdutos& lista = ColProdutos();
        while (itens.Count() > 0) {
            lista.Add(itens.Extrai(0));
            GravaItem(lista.Count() - 1);
        }
    }
    void GravaItem(int indice) {
        controle_.setIndiceItemAtual(indice);
        dm_.IniciaTransacao(1);
        try {
            dm_.GravaItemVenda();
            if (!dispositivo_.vendeItem()) throw plat::Exception("O dispositivo não vendeu o item.");
            dm_.ConfirmaImpressaoItem(indice);
            dm_.ConfirmaTransacao(1);
        } catch (...) {
            dm_.CancelaTransacao(1);
            throw;
        }
    }

    TDmFireBird& dm_;
    TControlePDV& controle_;
    TJixImp& dispositivo_;
};

} // namespace mvtest
