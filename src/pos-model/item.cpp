#include "pos-model/item.h"

#include <cmath>

#include "pos-records/tax/imposto.h"
#include "records/produto.h"

MV_PUBLISHED(TItem,
    MV_PROP(IdItem),
    MV_PROP(Sequencial),
    MV_PROP(Quantidade),
    MV_PROP(PrecoVenda),
    MV_PROP(Desconto),
    MV_PROP(Unidade),
    MV_PROP(CodGrade),
    MV_PROP(LibProdComSenhaAlcada),
    MV_PROP(Produto),
    MV_PROP(EstoqueVariacao),
    // What the order-line rules read.
    MV_PROP(Quantidade_Adicional),
    MV_PROP(Acrescimo),
    MV_PROP_ENUM(Status, {"tsAtivo", "tsCancelado", "tsAlterado", "tsNenhum"}),
    MV_PROP(Dt_Inclusao),
    MV_PROP(SequencialKit),
    MV_PROP(Impostos),
    MV_PROP(TruncaValorItem),
    MV_PROP(DescricaoLivre),
    MV_PROP(CodCidadeServPrest),
    MV_PROP(TemICMSDesonerado),
    MV_PROP(NumPecas),
    MV_PROP(Comprimento),
    MV_PROP(Espessura),
    MV_PROP(Largura),
    MV_PROP(PesoTotal),
    MV_PROP(Peso),
    MV_PROP(UsaICMSSTDifal),
    MV_PROP(BloquearAlteracaoItemNF),
    MV_PROP(Id_PerfilImposto_Tributacao),
    MV_PROP(Descontopercentual),
    MV_PROP(TipoPreco),
    MV_PROP(PrecoEspecial),
    MV_PROP(LegendaPrecoUtilizado),
    MV_PROP(DescontoTipoVenda),
    MV_PROP(AcrescimoTipoVenda),
    MV_PROP(ComissaoPerc),
    MV_PROP_READ("TotalBruto", &TItem::GetTotalBruto),
    MV_PROP_READ("TotalLiquido", &TItem::GetTotalLiquido))

TItem::TItem() = default;
TItem::~TItem() = default;

void TItem::SetProduto(std::unique_ptr<TProduto> produto) { Produto = std::move(produto); }

void TItem::SetEstoqueVariacao(std::unique_ptr<plat::TObject> variacao) { EstoqueVariacao = std::move(variacao); }

double TItem::GetTotalBruto() const { return PrecoVenda * Quantidade; }

double TItem::GetTotalLiquido() const {
    const double valor = (PrecoVenda - Desconto) * Quantidade + Acrescimo;
    // The nudge keeps values such as 18.1 (held as 18.0999...) whole in cents.
    const double centavos = valor * 100;
    const double ajuste = centavos >= 0 ? 1e-7 : -1e-7;
    if (TruncaValorItem) return std::trunc(centavos + ajuste) / 100;
    return std::round(centavos + ajuste) / 100;
}
