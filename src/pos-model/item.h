#pragma once
// One item of a sale or order document and the document's item list. The item owns its
// product and its stock variation; it only refers to the sale it belongs to.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

class TProduto;
class TVenda;

class TItem : public plat::TPersistent {
    MV_CLASS(TItem, plat::TPersistent)
public:
    TItem();
    ~TItem() override;

    int IdItem = 0;
    int Sequencial = 0;
    double Quantidade = 0;
    double PrecoVenda = 0;
    double Desconto = 0;
    std::string Unidade;
    std::string CodGrade;
    int LibProdComSenhaAlcada = 0;  // 1: released with a superior's authority password

    // The sale the item belongs to; never owned, never copied with the item.
    TVenda* GetVenda() const { return venda_; }
    void SetVenda(TVenda* venda) { venda_ = venda; }

    TProduto* GetProduto() const { return Produto.get(); }
    void SetProduto(std::unique_ptr<TProduto> produto);

    // By stock-control kind: the lot movements (TColLotemovbaixa), the serial rows
    // (TColContser) or the complement row (TCompprod) of the item; may be none.
    plat::TObject* GetEstoqueVariacao() const { return EstoqueVariacao.get(); }
    void SetEstoqueVariacao(std::unique_ptr<plat::TObject> variacao);
    template <class T>
    T* Variacao() const { return dynamic_cast<T*>(EstoqueVariacao.get()); }

    std::unique_ptr<TProduto> Produto;
    std::unique_ptr<plat::TObject> EstoqueVariacao;

private:
    TVenda* venda_ = nullptr;
};

// The items of a sale, owned by it.
class TColItens : public plat::TObjectList<TItem> {
public:
    // Raises EListError out of range.
    TItem* GetItem(int indice) const { return Items(indice); }
};
