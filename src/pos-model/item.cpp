#include "pos-model/item.h"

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
    MV_PROP(EstoqueVariacao))

TItem::TItem() = default;
TItem::~TItem() = default;

void TItem::SetProduto(std::unique_ptr<TProduto> produto) { Produto = std::move(produto); }

void TItem::SetEstoqueVariacao(std::unique_ptr<plat::TObject> variacao) { EstoqueVariacao = std::move(variacao); }
