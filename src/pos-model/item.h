#pragma once
// One item of a sale or order document and the document's item list. The item owns its
// product, its stock variation and its taxes; it only refers to the sale it belongs to.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TProduto;
class TVenda;
class TImposto;

// The state of a document item.
enum TStatusItem : std::uint8_t { tsAtivo, tsCancelado, tsAlterado, tsNenhum };

// A return record of an item, as the order records give it.
class IDevolucaoItem {
public:
    virtual ~IDevolucaoItem() = default;
    virtual double QuantidadeDevolvida() const = 0;
    virtual double QuantidadeDocumentoDevolvido() const = 0;
};

class TItem : public plat::TPersistent {
    MV_CLASS(TItem, plat::TPersistent)
public:
    TItem();
    ~TItem() override;

    // Setting the number keeps the previous one in OldIdItem.
    int GetIdItem() const { return IdItem; }
    void SetIdItem(int valor);
    int GetOldIdItem() const { return OldIdItem; }

    TProduto* GetProduto() const { return Produto.get(); }
    void SetProduto(std::unique_ptr<TProduto> produto);

    // By stock-control kind: the lot movements (TColLotemovbaixa), the serial rows
    // (TColContser) or the complement row (TCompprod) of the item; may be none.
    plat::TObject* GetEstoqueVariacao() const { return EstoqueVariacao.get(); }
    void SetEstoqueVariacao(std::unique_ptr<plat::TObject> variacao);
    template <class T>
    T* Variacao() const { return dynamic_cast<T*>(EstoqueVariacao.get()); }

    // The sale the item belongs to; never copied with the item. A sale handed over with the
    // item (an order item made from a coupon line) lives as long as the item.
    TVenda* GetVenda() const { return venda_; }
    void SetVenda(TVenda* venda) { venda_ = venda; }
    void SetVenda(std::shared_ptr<TVenda> venda) {
        venda_ = venda.get();
        vendaPropria_ = std::move(venda);
    }

    // Created on first read when missing.
    TImposto* GetImpostos();

    // adjust((price - discount) x quantity + surcharge); adjust truncates when TruncaValorItem.
    double GetTotalLiquido() const;
    // round((price - discount + surcharge) x quantity), always rounded.
    double GetTotalLiquidoDAV() const;
    double GetTotalBruto() const { return PrecoVenda * Quantidade; }
    double GetTotalDescontos() const { return Desconto * Quantidade + DescontoRateado; }
    // The identity of the item for merging, by the product's stock-control kind; sets CodGrade.
    std::string GetHashCode() const;
    double GetPesoTotal() const;
    double GetPeso() const;
    double GetQtdePercDevolvida() const;
    // Rounds or cuts to 2 decimals by the item's TruncaValorItem.
    double Ajusta(double valor) const;

    int IdItem = 0;
    int OldIdItem = 0;
    std::unique_ptr<TProduto> Produto;
    double Quantidade = 0;
    double PrecoVenda = 0;
    std::unique_ptr<plat::TObject> EstoqueVariacao;
    double Desconto = 0;  // per unit
    double VarDesconto = 0;
    double Acrescimo = 0;
    double VarTotalLiquido = 0;
    TStatusItem Status = tsAtivo;
    TDateTime Dt_Inclusao;
    std::string Unidade;
    std::string HoraInclusao;
    bool Alterado = false;
    bool Gravado = false;
    int Sequencial = 0;
    int SequencialKit = 0;
    int SeqEntrega = 0;
    double DescontoRateado = 0;
    double FreteRateado = 0;
    double OutrasDespRateado = 0;
    double OutrasDespesasItem = 0;
    double SeguroRateado = 0;
    std::unique_ptr<TImposto> Impostos;
    bool TruncaValorItem = false;
    // The order records' return list (items give IDevolucaoItem), related items and vehicle.
    std::unique_ptr<plat::TObject> DevolucaoItens;
    std::unique_ptr<plat::TObject> ItensRelacionados;
    std::unique_ptr<plat::TObject> DocumentosAmbiente;
    mutable std::string CodGrade;  // the hash code sets it
    std::string DescricaoLivre;
    std::string CodCidadeServPrest;
    bool TemICMSDesonerado = false;
    int MotivoDesoneracao = 0;
    double NumPecas = 0;
    double Comprimento = 0;
    double Espessura = 0;
    double Largura = 0;
    bool UsaICMSSTDifal = false;
    bool BloquearAlteracaoItemNF = false;
    int Id_PerfilImposto_Tributacao = 0;
    double Descontopercentual = 0;
    std::string TipoPreco;
    double PrecoEspecial = 0;
    std::string LegendaPrecoUtilizado;
    int LibProdComSenhaAlcada = 0;  // 1: released with a superior's authority password
    int DescontoTipoVenda = 0;
    int AcrescimoTipoVenda = 0;
    int ItemRequerSenhaAoGravar = 0;
    double ComissaoPerc = 0;
    std::string CodFCI;
    double Quantidade_Adicional = 0;
    std::unique_ptr<plat::TObject> PedidoiVeiculo;
    double VlrPautaFiscal = 0;
    bool TributacaoAtualizada = false;

private:
    TVenda* venda_ = nullptr;
    std::shared_ptr<TVenda> vendaPropria_;
};

// The items of a sale document, owned by the list. The document is reached through its order
// header, whose published Tipodav (DAV kind) the net total reads and whose Totalpedido takes
// the net total after every Add and Remove; a header without them is left alone.
class TColItens : public plat::TObjectList<TItem> {
public:
    using Cabecalho = std::function<plat::TPersistent*()>;
    TColItens() = default;
    explicit TColItens(Cabecalho cabecalho) : cabecalho_(std::move(cabecalho)) {}

    // Raises "Erro ao obter item da lista." CR LF "Classe: %s - %s." out of range.
    TItem* GetItem(int indice) const;
    // Appends the item and stores the new net total in the header.
    TItem* Add(std::unique_ptr<TItem> item);
    // Removes (frees) the item and stores the new net total in the header.
    void Remove(TItem* item);
    // Clears Alterado of every item.
    void Normaliza();

    // Over the items not cancelled, adjusted after each item by the item's own rule.
    double GetTotalBruto() const;
    double GetTotalDescontos() const;
    double GetTotalAcrescimos() const;
    // "D", "O", "P" and "F" documents: the items' nets, rounded (ties to even) after each item;
    // others: gross + surcharges - discounts, rounded (ties to even).
    double GetTotalLiquido() const;

private:
    std::string TipoDav() const;
    void AtualizaTotalPedido() const;
    Cabecalho cabecalho_;
};
