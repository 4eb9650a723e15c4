/*
 * Builds a self-contained order item from a coupon line: first a sale, then its header with
 * customer and branch, and finally the item that takes hold of both. Customer, branch and product
 * are looked up on the way, so the database must be reachable.
 */
#include "sale/convert.h"

#include "core/conexao.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "sale/fabricadav.h"
#include "pos-model/item.h"
#include "pos-model/produto.h"
#include "pos-records/products/produtobo.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

TConvert& TConvert::getInstancia() {
    static TConvert instancia;
    return instancia;
}

std::unique_ptr<TItem> TConvert::ProdutoParaItem(const std::string& codEmpresa, const classProduto::TProduto& produto,
                                                 const std::string& codPedido, const std::string& codCliente) {
    plat::db::Connection& conexao = TConexao::getInstancia().getConexao();
    auto venda = std::make_shared<TVenda>(5, TFactoryDAV::getTipoVenda(conexao, 5, nullptr, std::string()));

    auto cabecalho = std::make_unique<TPedidoc>();
    cabecalho->Tipopedido = "56";
    cabecalho->Codcliente = codCliente;
    cabecalho->Codempresa = codEmpresa;
    cabecalho->Codpedido = codPedido;
    cabecalho->SetCliente(TClienteBOVenda::get().getCliente(codCliente));
    {
        TFiliaisDao filiais(conexao);
        cabecalho->SetFiliais(filiais.buscar(codEmpresa));
    }
    // The header is filled before this move, since the local pointer is empty afterwards.
    venda->vCabecalho = std::move(cabecalho);

    auto item = std::make_unique<TItem>();
    item->SetVenda(std::move(venda));
    item->SetIdItem(produto.GetIdItem());
    // The product record is read again by code and branch, while quantity, price and unit come
    // from the coupon line.
    item->SetProduto(TProdutoBO::getInstancia().buscarProduto(produto.GetCodProd(), codEmpresa));
    item->Quantidade = produto.GetQuantidade();
    item->PrecoVenda = produto.GetPrecoUnit();
    item->Unidade = produto.GetUnidadeSaida();
    return item;
}
