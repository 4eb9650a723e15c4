/*
 * Computes what a sale line prints and costs, and keeps the coupon's lines in one process-wide
 * list. A line is built outside, handed to the list, which numbers and owns it, and then read
 * through plain pointers. Line methods work from the line's own fields plus the settings from
 * ParamsEcf(), and treat missing settings as the feature being off. List totals are summed afresh
 * on each call, so a line changed or cancelled after being added counts correctly the next time.
 */
#include "pos-model/produto.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/decimais.h"
#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"

namespace classProduto {

// Seriais, Lotes, Kit and KitCab start as empty objects rather than null; CargaTributaria,
// Produnid and DescontoAtacado stay null until someone assigns them.
TProduto::TProduto()
    : Seriais(std::make_unique<TColSerial>()),
      Lotes(std::make_unique<TColLotes>()),
      Kit(std::make_unique<TComponentesKit>()),
      KitCab(std::make_unique<TKit>()) {}
// Defined here because destroying the unique_ptr members needs their complete types, which the
// header only forward-declares.
TProduto::~TProduto() = default;

std::string TProduto::GetUnidadeSaida() const { return plat::Trim(UnidadeSaida); }

std::string TProduto::GetRotulo(int n) const {
    static const char* const padrao[] = {"Descrição", "Descrição 2", "Descrição 3", "Descrição 4"};
    const std::string* rotulos[] = {&Rotulo1, &Rotulo2, &Rotulo3, &Rotulo4};
    // Must come before the array access, since n is 1-based and indexes with n - 1.
    if (n < 1 || n > 4) return {};
    const std::string& r = *rotulos[n - 1];
    return plat::Trim(r).empty() ? std::string(padrao[n - 1]) : r;
}

double TProduto::GetTotalItem() const {
    return AjustaDecimaisPdv(2, Quantidade * PrecoUnit - DescontoVlr + AcrescimoVlr);
}

std::string TProduto::GetCodigoImpressao() const {
    const TParamsEcf* p = ParamsEcf();
    const std::string modo = p ? p->ImprimeReferencia : std::string();
    std::string codigo = CodProd;
    if (modo == "R" && !Referencia.empty()) codigo = Referencia;
    else if (modo == "F" && !RefFabricante.empty()) codigo = RefFabricante;
    return plat::Copy(codigo, 1, 14);
}

double TProduto::GetPrecoPromocao() const {
    const TDateTime hoje = DataMovimentoPdv();
    // Both end dates count as inside the promotion. With a unit price of 10.00, a promotion price
    // of 8.00 gives 8.00, while 12.00 gives 10.00.
    if (hoje >= InicioPromocao && hoje <= FimPromocao && PrecoPromocao < PrecoUnit) return PrecoPromocao;
    return PrecoUnit;
}

std::string TProduto::GetMensagemDesconto() const {
    const TParamsEcf* p = ParamsEcf();
    if (!p || p->ImprimeMsgDesconto != "S") return {};
    // The zero-quantity test also protects the divisions below.
    if (!(GetPrecoPromocao() > 0) || GetPrecoPromocao() == PrecoOriginal || Quantidade == 0) return {};
    // Spreads the line's discount and surcharge over its units: 2 units at 10.00 with 3.00 off and
    // 1.00 added give 10.00 - 1.50 + 0.50 = 9.00.
    const double liquido = PrecoUnit - DescontoVlr / Quantidade + AcrescimoVlr / Quantidade;
    if (!(liquido < PrecoOriginal)) return {};
    return plat::Format("de: %m por: %m", {PrecoOriginal, liquido});
}

bool TProduto::IsProdutoChip() const {
    const TParamsEcf* p = ParamsEcf();
    return p && !p->ProdutosChip.empty() && plat::Pos(p->ProdutosChip, CodProd) > 0;
}

bool TProduto::CodigoContemMarca1() const {
    const TParamsEcf* p = ParamsEcf();
    return p && !p->ServClaroPoc.empty() && plat::Pos(p->ServClaroPoc, CodProd) > 0;
}

bool TProduto::CodigoContemMarca2() const {
    const TParamsEcf* p = ParamsEcf();
    return p && !p->ServPortabilidade.empty() && plat::Pos(p->ServPortabilidade, CodProd) > 0;
}

} // namespace classProduto

TColProdutos::TColProdutos() = default;
TColProdutos::~TColProdutos() = default;

// Takes ownership, so produto must not be null. The returned pointer survives later additions,
// because growing the vector moves the unique_ptrs and not the lines.
classProduto::TProduto* TColProdutos::Add(std::unique_ptr<classProduto::TProduto> produto) {
    produto->IdItem = Count() + 1;
    itens_.push_back(std::move(produto));
    const TGanchosPdv& g = GanchosPdv();
    // Runs after the append so that Count() includes the new line; both hooks are tested because
    // either may be unset.
    if (g.DespertaImpressaoItens && g.IndiceItemAtual && g.IndiceItemAtual() < Count()) g.DespertaImpressaoItens();
    return itens_.back().get();
}

classProduto::TProduto* TColProdutos::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw plat::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return itens_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<classProduto::TProduto> TColProdutos::Extrai(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    auto p = std::move(itens_[static_cast<std::size_t>(index)]);
    // Removes the slot the move left null; the search and total loops dereference each entry
    // without checking.
    itens_.erase(itens_.begin() + index);
    return p;
}

classProduto::TProduto* TColProdutos::BuscaPorCodigo(const std::string& codigo) const {
    for (const auto& p : itens_)
        if (!p->Cancelado && p->CodProd == codigo) return p.get();
    return nullptr;
}

double TColProdutos::GetTotalDesconto() {
    double s = 0;
    for (const auto& p : itens_)
        if (!p->Cancelado) s += p->DescontoVlr;
    ultimoTotalDesconto_ = s;
    return s;
}

double TColProdutos::GetTotalAcrescimo() const {
    double s = 0;
    for (const auto& p : itens_)
        if (!p->Cancelado) s += p->AcrescimoVlr;
    return s;
}

// Sums unrounded line values, so the result can differ slightly from adding up GetTotalItem().
double TColProdutos::GetTotalLiquido() {
    double s = 0;
    for (const auto& p : itens_)
        if (!p->Cancelado && !p->ExcluidoTotais) s += p->Quantidade * p->PrecoUnit - p->DescontoVlr + p->AcrescimoVlr;
    ultimoTotalLiquido_ = s;
    return s;
}

double TColProdutos::GetTotalRateado() const {
    double s = 0;
    for (const auto& p : itens_)
        if (!p->Cancelado && !p->ExcluidoTotais) s += p->TotalRateado;
    return s;
}

double TotalDescontoLista(TColProdutos* lista) { return lista ? lista->GetTotalDesconto() : 0; }
double TotalAcrescimoLista(TColProdutos* lista) { return lista ? lista->GetTotalAcrescimo() : 0; }
double TotalLiquidoLista(TColProdutos* lista) { return lista ? lista->GetTotalLiquido() : 0; }
double TotalRateadoLista(TColProdutos* lista) { return lista ? lista->GetTotalRateado() : 0; }

TColProdutos& ColProdutos() {
    static TColProdutos lista;
    return lista;
}
