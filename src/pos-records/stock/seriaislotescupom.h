#pragma once
// The serial numbers, lots and kit components of a receipt item, and the lines printed under it.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TSerial {
public:
    const std::string& GetNumero() const { return FNumero; }
    void SetNumero(const std::string& numero);  // trimmed
    std::string Telefone;
    std::string Contrato;
    std::string AutorizacaoFidelidade;

private:
    std::string FNumero;
};

// Owns its serials.
class TColSerial {
public:
    void adicionar(std::unique_ptr<TSerial> serial) { itens_.push_back(std::move(serial)); }
    TSerial* GetItem(int index) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    // "Serial(is): " and the numbers separated by ", "; empty for an empty list.
    std::string getTexto() const;

private:
    std::vector<std::unique_ptr<TSerial>> itens_;
};

class TLote {
public:
    std::string CodEmpresa;
    std::string TipoMov;
    std::string CodFornec;
    std::string Documento;
    std::string CodProd;
    std::string CodLote;
    TDateTime DataFabricacao;
    TDateTime DataValidade;
    double Quantidade = 0;
    double Preco = 0;
    double QtdBaixada = 0;     // written off by this item; a lot with 0 is not printed
    double QtdReservada = 0;
    std::string Descricao;
    int IdLote = 0;            // LOTES row the quantity came from, 0 when unknown
};

// Owns its lots.
class TColLotes {
public:
    void adicionar(std::unique_ptr<TLote> lote) { itens_.push_back(std::move(lote)); }
    TLote* GetItem(int index) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    std::string getTexto() const;            // "Lote(s): " + codes of the printed lots
    std::string getTextoFabricacao() const;  // "Dt Fab:" + manufacturing dates "dd/mm/yy"
    std::string getTextoValidade() const;    // "Dt Val:" + expiry dates "dd/mm/yy"
    // The reserved quantities when the flag is set and the text is not empty, else the
    // written-off ones.
    double somaQuantidade(bool reservada, const std::string& texto) const;

private:
    std::vector<std::unique_ptr<TLote>> itens_;
};

class TComponenteKit {
public:
    virtual ~TComponenteKit() = default;
    virtual std::string GetCodProd() const { return FCodProd; }
    virtual double GetQuantidade() const { return FQuantidade; }
    virtual double GetPreco() const { return FPreco; }
    virtual int GetReservado() const { return 0; }
    virtual void SetCodProd(const std::string& v) { FCodProd = v; }
    virtual void SetQuantidade(double v) { FQuantidade = v; }
    virtual void SetPreco(double v) { FPreco = v; }

private:
    std::string FCodProd;
    double FQuantidade = 0;
    double FPreco = 0;
};

// Owns its components.
class TComponentesKit {
public:
    virtual ~TComponentesKit() = default;
    void Add(std::unique_ptr<TComponenteKit> c) { itens_.push_back(std::move(c)); }
    int Count() const { return static_cast<int>(itens_.size()); }
    virtual TComponenteKit* GetItem(int index) const;

private:
    std::vector<std::unique_ptr<TComponenteKit>> itens_;
};

class TKit {
public:
    TKit() : FComponentes(std::make_unique<TComponentesKit>()) {}
    virtual ~TKit() = default;
    virtual std::string GetCodigo() const { return FCodigo; }
    virtual TComponentesKit* GetComponentes() const { return FComponentes.get(); }
    virtual void SetCodigo(const std::string& v) { FCodigo = v; }
    virtual void SetComponentes(std::unique_ptr<TComponentesKit> v) { FComponentes = std::move(v); }

private:
    std::string FCodigo;
    std::unique_ptr<TComponentesKit> FComponentes;
};
