/*
 * Small helpers the document writers call while saving a sale: they build keys, write audit rows,
 * control the transaction and decide whether an item is reserved. Branch and user come partly from
 * the sale's header and partly from the session, and the two can differ. A writer calls Inicia,
 * does its work, then Confirma, with Cancela in its catch block.
 */
#include "dav-documents/escritores/comum.h"

#include "core/conexao.h"
#include "core/inicio.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/lotesdao.h"
#include "pos-stock/estoquebo.h"
#include "stock-products/descontoatacado.h"
#include "records/cadusua.h"
#include "records/contser.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/produto.h"
#include "records/sessao.h"

namespace escritores {

// Empty when the sale has no header, whereas ChaveLog takes the session's branch and does not need
// one.
std::string Filial(const TVenda& venda) {
    return venda.vCabecalho ? venda.vCabecalho->CodEmpresaFilial() : std::string();
}

std::string ChaveLog(const TVenda& venda) {
    return TSessao::getInstancia().getFilialLogada().Codempresa + "55" + venda.getCodPedido();
}

void Log(const std::string& tabela, const std::string& chave, const std::string& texto, int acao) {
    TLogBO::getInstancia().GravaLog(tabela, chave, texto, acao);
}

std::string CodProd(const TItem& item) { return item.GetProduto() ? item.GetProduto()->Codprod : std::string(); }

bool Servico(const TItem& item) { return item.GetProduto() && item.GetProduto()->Tipoprod == "S"; }

std::string UsuarioRotinas() { return NomeUsuarioLogado; }

std::string UsuarioSessao() { return TSessao::getInstancia().getUsuarioLogado().Usuario; }

void Inicia(plat::db::Connection& conexao) { TConexao::getInstancia().iniciaTransacao(1, &conexao); }
void Confirma(plat::db::Connection& conexao) { TConexao::getInstancia().confirmaTransacao(1, &conexao); }
// Called from catch blocks, so it swallows its own errors; otherwise a failed rollback would hide
// the original one. The test covers an Inicia that failed before the transaction opened.
void Cancela(plat::db::Connection& conexao) noexcept {
    try {
        if (conexao.InTransaction(1)) conexao.Rollback(1);
    } catch (...) {
    }
}

bool ReservaQuantidade(const TItem& item, const TVenda& venda) {
    if (!venda.vCabecalho || venda.vCabecalho->Tipopedidoimportado != "92" || !item.GetProduto()) return true;
    const TProduto& produto = *item.GetProduto();
    const std::string filial = TSessao::getInstancia().getFilialLogada().Codempresa;
    TEstoqueBO& estoque = TEstoqueBO::get();
    // Worked case: lots of 10, grid stock 7 with 2 blocked, leave 10 - (7 - 2) = 5. A quantity of
    // 6 is reserved, one of 5 is not.
    double disponivel = 0;
    if (produto.GetTipoEstoque() == 0) {
        if (auto lotes = estoque.buscarLotes(produto.Codprod, filial)) disponivel = lotes->saldoTotal();
    } else if (produto.GetTipoEstoque() == 1) {
        // Counts only serials not yet tied to a reservation document.
        const std::string filtro = "codProd = " + plat::QuotedStr(produto.Codprod) +
                                   " and tipoMov < 50 and movAtual = 'S' and codEmpresa = " + plat::QuotedStr(filial) +
                                   " and tipoDocReserva is null and doctoReserva is null";
        if (auto series = estoque.buscarSeries(filtro)) disponivel = series->Count();
    }
    const std::string grade = item.CodGrade.empty() ? std::string("0000") : item.CodGrade;
    if (auto c = estoque.buscarCompprod(filial, produto.Codprod, grade)) disponivel -= c->Estoque - c->Quantbloqueada;
    return item.Quantidade > disponivel;
}

// Runs on the writer's connection between Inicia and Confirma, so these values are committed or
// undone with the sale.
void GravaDescontoAtacado(TVenda& venda, plat::db::Connection& conexao) {
    if (!venda.vValoresDescontoAtacado) return;
    TValoresdescontoatacadoDao(&conexao).gravar(venda.vValoresDescontoAtacado.get(), venda.getCodPedido(),
                                                Filial(venda));
}

} // namespace escritores
