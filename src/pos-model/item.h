#pragma once
// One item of a sale or order document and the document's item list. The item owns its
// product and its stock variation; it only refers to the sale it belongs to.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TProduto;
class TVenda;
class TImposto;

// Where an item stands since the sale was last recorded.
enum TStatusItem { tsAtivo, tsCancelado, tsAlterado, tsNenhum };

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

    // --- What the order-line rules read of an item. ---
    double Quantidade_Adicional = 0;
    double Acrescimo = 0;  // per unit
    TStatusItem Status = tsAtivo;
    TDateTime Dt_Inclusao;
    int SequencialKit = 0;
    std::unique_ptr<TImposto> Impostos;  // may be none
    bool TruncaValorItem = false;        // values cut instead of rounded
    std::string DescricaoLivre;
    std::string CodCidadeServPrest;
    bool TemICMSDesonerado = false;
    double NumPecas = 0;
    double Comprimento = 0;
    double Espessura = 0;
    double Largura = 0;
    double PesoTotal = 0;
    double Peso = 0;
    bool UsaICMSSTDifal = false;
    bool BloquearAlteracaoItemNF = false;
    int Id_PerfilImposto_Tributacao = 0;
    double Descontopercentual = 0;
    std::string TipoPreco;
    double PrecoEspecial = 0;
    std::string LegendaPrecoUtilizado;
    int DescontoTipoVenda = 0;
    int AcrescimoTipoVenda = 0;
    double ComissaoPerc = 0;
    // PrecoVenda x Quantidade.
    double GetTotalBruto() const;
    // (PrecoVenda - Desconto) x Quantidade + Acrescimo, to 2 decimals: cut when TruncaValorItem,
    // else rounded half away from zero.
    double GetTotalLiquido() const;
    // --- end ---

private:
    TVenda* venda_ = nullptr;
};

// The items of a sale, owned by it.
class TColItens : public plat::TObjectList<TItem> {
public:
    // Raises EListError out of range.
    TItem* GetItem(int indice) const { return Items(indice); }
};
