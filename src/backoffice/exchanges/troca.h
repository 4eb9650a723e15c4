#pragma once
// Records of a merchandise exchange: the header (TROCA_CAB) owning its items (TROCA_ITEM), each
// item owning its batch and serial complements; the exchange settings row (PARAMTROCAS) and the
// reason record (TROCA_MOTIVOS).
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TEntregac;

// A list that owns its records; read by index.
template <class T>
class TColPropria {
public:
    TColPropria() = default;
    TColPropria(const TColPropria&) = delete;
    TColPropria& operator=(const TColPropria&) = delete;

    T* Add(std::unique_ptr<T> item) {
        itens_.push_back(std::move(item));
        return itens_.back().get();
    }
    T* Add() { return Add(std::make_unique<T>()); }
    T* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }
    T* operator[](int i) const { return GetItem(i); }
    int Count() const { return static_cast<int>(itens_.size()); }
    bool Empty() const { return itens_.empty(); }
    void Clear() { itens_.clear(); }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<std::unique_ptr<T>> itens_;
};

// Serial number of an exchanged item (TROCA_ITEM_COMPLEMENTO_SERIE).
class TTroca_item_complemento_serie {
public:
    std::string Idtroca;
    int Iditemtroca = 0;
    std::string Codserie;
};
using TColTroca_item_complemento_serie = TColPropria<TTroca_item_complemento_serie>;

// Batch of an exchanged item (TROCA_ITEM_COMPLEMENTO_LOTE). QuantidadeDisponivel is only in
// memory: what of the batch a document sold is still open to exchange.
class TTroca_item_complemento_lote {
public:
    std::string Idtroca;
    int Iditemtroca = 0;
    std::string Codlote;
    double Quantidade = 0;
    double QuantidadeDisponivel = 0;
};
using TColTroca_item_complemento_lote = TColPropria<TTroca_item_complemento_lote>;

class TTroca_item {
public:
    TTroca_item();
    ~TTroca_item();

    std::string Idtroca;
    int Iditemtroca = 0;
    std::string Codprod;
    std::string Codgrade;
    double Quantidade = 0;
    double Valor = 0;  // the line's total value
    std::string Codempresadoctoorigem;
    std::string Tipodoctoorigem;
    std::string Coddoctoorigem;
    std::string Codclienteorigem;
    std::string NomeClienteOrigem;
    int Motivo = 0;
    std::string DescricaoMotivo;
    std::string Codcliente;
    std::string Tipodocto;
    std::string Codpedido;
    std::string Numnf;
    std::string Serie;
    std::string Unidade;
    std::string Descricao;  // the product's description
    std::string Justificativa;
    double QuantNoPedidoOriginal = 0;
    double ValorUnitarioOriginal = 0;
    int Estoqueprocessado = 0;
    std::string Precopromoliberadopor;
    std::string Semdocorigliberadopor;
    std::string Alteracredliberadopor;
    TDateTime DataCreditoAlterado;
    std::string HoraCreditoAlterado;
    int Iditemdocorigem = 0;
    std::string DocumentoFiscal;

    TColTroca_item_complemento_lote& Lotes() { return *lotes_; }
    const TColTroca_item_complemento_lote& Lotes() const { return *lotes_; }
    TColTroca_item_complemento_serie& Series() { return *series_; }
    const TColTroca_item_complemento_serie& Series() const { return *series_; }

    // In memory only: the item's origin document is under delivery control, and that
    // document's delivery header (owned by the item; nothing when there is none).
    bool PossuiControleEntrega = false;
    TEntregac* Entrega() const { return entrega_.get(); }
    void SetEntrega(std::unique_ptr<TEntregac> entrega);

private:
    std::unique_ptr<TEntregac> entrega_;
    std::unique_ptr<TColTroca_item_complemento_lote> lotes_;
    std::unique_ptr<TColTroca_item_complemento_serie> series_;
};
using TColTroca_item = TColPropria<TTroca_item>;

class TTroca_cab {
public:
    TTroca_cab();
    ~TTroca_cab();

    std::string Idtroca;
    std::string Codempresa;
    TDateTime Data;
    std::string Hora;
    std::string Codcliente;
    std::string NomeCliente;
    std::string Usuario;
    int BaixouEstNaTroca = 0;
    std::string CodVendedor;
    bool PossuiControleEntrega = false;  // in memory only

    TColTroca_item* GetItens() const { return itens_.get(); }
    // Hands a list in (the header owns it); the list held before goes.
    void SetItens(std::unique_ptr<TColTroca_item> itens) { itens_ = std::move(itens); }
    // The sum of the items' values.
    double GetTotal() const;

private:
    std::unique_ptr<TColTroca_item> itens_;
};

// The single exchange-settings row.
class TParamtrocas {
public:
    int Permiteitemsemdoctoorigem = 0;
    std::string Codoperdoctoident;
    std::string Codoperdoctonaoident;
    int Qtdepadraodiasconsulta = 0;
    int Qtdepadraodocumentos = 0;
    int Movimentacaodeestoque = 0;
    int Emitecomprovantedetroca = 0;
    int Trocaitemprecopromocional = 0;
    int Alteracreditoitem = 0;
    int Permitereimpressao = 0;
    int Visualizapedidosfaturados = 0;
    int Consideraacrescimo = 0;
    int Geracreditofinaltroca = 0;
    int Alteradatadatroca = 0;
    int Informarvendedor = 0;
    int Abaterfinanceiro = 0;
    std::string Mascaraquant;
    std::string Mascaravalor;
    std::string Abaterfinanceirocontacxdev;
    std::string Abaterfinanceirocontacxexc;
    std::string Usuariospermissaosemdocorig;
    std::string Usuariospermissaoprecopromo;
    std::string Usuariospermissaoaltcreditem;
};

// One exchange reason.
class TTroca_motivos {
public:
    int Idmotivo = 0;
    std::string Motivo;
};
using TColTroca_motivos = TColPropria<TTroca_motivos>;
