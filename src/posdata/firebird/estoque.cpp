// Stock checks of a sale product and the number of kits the components' stock allows.
#include <cmath>
#include <memory>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/estoque_base.h"

namespace {

// Gives null when there is no fiscal device, and passes on a null Encerramento as well, so callers
// test the pointer before using it.
TEncerramento* Fechamento() {
    TJixImp* dispositivo = ImpressoraFiscal();
    return dispositivo ? dispositivo->Encerramento : nullptr;
}

bool ComPedidoImportado() {
    TEncerramento* e = Fechamento();
    return e && e->Pedido && !e->Pedido->CodPedido.empty();
}

// The quantity the stock must cover: converted to the write-off product's unit when it has one.
double QuantidadeBaixa(const classProduto::TProduto& produto) {
    if (produto.CodProdBaixa.empty()) return produto.Quantidade;
    // With "M" the factor multiplies: 3 sold at a factor of 12 need 36 in stock. With another
    // value it divides: 24 sold at 12 need 2. A zero factor leaves the sold quantity as it is,
    // which avoids dividing by zero.
    if (produto.MultDivBaixa == "M") return produto.Quantidade * produto.FatorConvBaixa;
    return produto.FatorConvBaixa != 0 ? produto.Quantidade / produto.FatorConvBaixa : produto.Quantidade;
}

// The quantity of the same product among the open coupon's items (all but the last) that the
// imported order had cancelled: stock the order had reserved for them.
double QuantidadeCanceladaPedido(const classProduto::TProduto& produto) {
    TColProdutos& lista = ColProdutos();
    double total = 0;
    for (int i = 0; i + 1 < lista.Count(); ++i) {
        classProduto::TProduto* item = lista.GetItem(i);
        // Matches by product code alone, so cancelled items of every grade of the product count
        // together.
        if (item->CanceladoPedido && item->CodProd == produto.CodProd) total += item->Quantidade;
    }
    return total;
}

// The difference is rounded to three decimals before the test, so floating-point residue such as
// 0.3 - (0.1 + 0.2), slightly below zero, still counts as covered, while 2.00 against 2.01 does
// not.
bool Cobre(double estoque, double quantidade) { return ArredondaValor(3, estoque - quantidade) >= 0; }

} // namespace

// Tries three sources in order: a kit answers with the number of kits its components allow, a
// product with base items with the base stock, and the remaining products with the stock query.
// The kit test comes first, so a kit never reaches the other two.
double TDmFireBird::ConsultaEstoque(classProduto::TProduto* Produto, bool PorGrade) {
    if (VerificaKit(Produto->CodProd)) {
        std::string componente;
        return CalculaDisponibilidadeKit(Produto->CodProd, componente);
    }
    const std::string grade = Produto->TipoGrade == 2 ? std::string("0000") : Produto->GetCodGrade();
    if (estoquebase::PossuiItensABaixar(Produto->CodProd)) return estoquebase::EstoqueDisponivelBase(Produto->CodProd);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // One flag picks the SQL text and decides whether PCodGrade is bound; the two must stay in
    // step.
    const bool filtraGrade = !grade.empty() && PorGrade;
    q->SetSQL(catalogo::SqlConsultaEstoque(filtraGrade));
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PCodProd").AsString(Produto->CodProd);
    if (filtraGrade) q->ParamByName("PCodGrade").AsString(grade);
    try {
        q->Open();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível consultar o Estoque: ") + e.what());
    }
    // A product without a stock row counts as zero stock, not as an error.
    return q->Eof() ? 0 : consultas::Numero(*q, "ESTOQUE");
}

namespace {
// Gates 1 to 5: the product is sold without a check.
bool SemVerificacao(TParamsEcf& p, const classProduto::TProduto& produto) {
    if (produto.CodProd.rfind("P", 0) == 0 || produto.TipoProd == "S") return true;
    if (p.ValidarEst == "N") return true;
    // The parameter alone does not exempt the sale: an order with a non-empty code must also be
    // attached to the closing.
    if (p.ImportaPedidoWS && ComPedidoImportado()) return true;
    TEncerramento* e = Fechamento();
    if (e && e->TipoOperacao && !e->TipoOperacao->AtualEst) return true;
    if (p.UsaPosto == "S" && produto.CodGrupo == p.GrupoCombustivel) return true;
    return false;
}
} // namespace

bool TDmFireBird::ValidaEstoqueProduto(classProduto::TProduto* Produto) {
    if (SemVerificacao(params_, *Produto)) return true;
    // The base-item test runs before ConsultaEstoque, which would look for a kit first; a product
    // that is both is judged here by its base stock.
    const double estoque = estoquebase::PossuiItensABaixar(Produto->CodProd)
                               ? estoquebase::EstoqueDisponivelBase(Produto->CodProd)
                               : ConsultaEstoque(Produto, params_.ValidaEstGrade);
    const double quantidade = QuantidadeBaixa(*Produto);
    // Quantities of cancelled order items are added back: stock 2, cancelled 3 and 5 wanted gives
    // 0, which passes. If this fails, the plain stock is tested without that credit.
    if (ComPedidoImportado() && QuantidadeCanceladaPedido(*Produto) + estoque - quantidade >= 0) return true;
    return Cobre(estoque, quantidade);
}

bool TDmFireBird::ValidaEstoqueProdutoLista(classProduto::TProduto* Produto, TColProdutos* Itens) {
    if (SemVerificacao(params_, *Produto)) return true;
    double estoque = ConsultaEstoque(Produto, params_.ValidaEstGrade);
    const double quantidade = QuantidadeBaixa(*Produto);
    // This acceptance comes before the lines in Itens are deducted, so they do not count against
    // an order that passes here.
    if (ComPedidoImportado() && QuantidadeCanceladaPedido(*Produto) + estoque - quantidade >= 0) return true;
    if (Itens)
        for (int i = 0; i < Itens->Count(); ++i) {
            classProduto::TProduto* item = Itens->GetItem(i);
            // Uncancelled lines of the same product and grade use up stock first: stock 10 with
            // lines of 4 and 3 leaves 3, which cannot cover another 4. If Itens already holds the
            // product's own line, its quantity counts twice.
            if (!item->Cancelado && item->CodProd == Produto->CodProd && item->GetCodGrade() == Produto->GetCodGrade())
                estoque -= item->Quantidade;
        }
    return Cobre(estoque, quantidade);
}

// Keeps two minima in one pass: the lowest stock-to-quantity ratio of all limiting components, and
// the lowest among those ValidaEstoquePorGrupo accepts. With A at 10/2 = 5 and B at 9/3 = 3, the
// result is 3 and B if B is accepted, but 5 and A if only A is. The ratio is not rounded down to
// whole kits.
double TDmFireBird::CalculaDisponibilidadeKit(const std::string& CodKit, std::string& CodComponente) {
    std::unique_ptr<TComponentesKit> componentes = BuscaComponentesKit(CodKit);
    // Starting value above a real ratio. It is also the result, with an empty CodComponente, when
    // no component limits the kit, for example when all are services.
    const double limite = 9.9E+100;
    double todos = limite, validados = limite;
    std::string candidato;
    bool semValidado = true;
    CodComponente.clear();
    for (int i = 0; componentes && i < componentes->Count(); ++i) {
        TComponenteKit* c = componentes->GetItem(i);
        const std::string codigo = c->GetCodProd();
        if (ExisteServico(codigo)) continue;
        // A component without a quantity does not limit the kits.
        if (c->GetQuantidade() == 0) continue;
        // A component without a stock row keeps this zero, which brings its ratio to zero.
        double estoque = 0;
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlEstoqueComponente());
            q->ParamByName("PCodProd").AsString(codigo);
            q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
            q->Open();
            if (!q->Eof()) estoque = consultas::Numero(*q, "ESTOQUE");
        }
        const double razao = estoque / c->GetQuantidade();
        if (razao < todos) {
            todos = razao;
            candidato = codigo;
        }
        // The ratio is compared first, so the group check runs only for components that could
        // lower the result; on a tie the earlier component stays.
        if (razao < validados && ValidaEstoquePorGrupo(codigo)) {
            validados = razao;
            CodComponente = codigo;
            semValidado = false;
        }
    }
    // Without an accepted component, the limit falls back to the lowest ratio of them all.
    if (semValidado) {
        CodComponente = candidato;
        return todos;
    }
    return validados;
}
