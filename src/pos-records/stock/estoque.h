#pragma once
// A product's stock in a branch as a list of entries: the grid entries of its complement rows,
// its lots or its serials. The stock business object answers one of the three.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"
#include "records/contser.h"

class TCompprod;
class TLotes;

class IEstoque {
public:
    virtual ~IEstoque() = default;

    virtual int getQuantidadeRegistros() const = 0;
    // By entry index, from 0; an index out of range raises EListError.
    virtual std::string getCodigo(int indice) const = 0;
    virtual std::string getDescricao(int indice) const = 0;
    virtual double getQuantidadeReservada(int indice) const = 0;
    virtual double getQuantidadeDisponivel(int indice) const = 0;
    virtual double getQuantidade(int indice) const = 0;
    virtual double getPrecoVenda(int indice) const = 0;
    virtual plat::TObject* getObjeto(int indice) const = 0;
    virtual std::string getCodFornecedor(int indice) const = 0;
};

// Grid stock: one entry per complement row (grade code, grade description). The blocked
// quantity is the reserved one; a complement row carries no sale price or supplier.
class TEstoqueGrade : public IEstoque {
public:
    explicit TEstoqueGrade(std::unique_ptr<plat::TObjectList<TCompprod>> lista);
    ~TEstoqueGrade() override;

    int getQuantidadeRegistros() const override;
    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    plat::TObject* getObjeto(int indice) const override;
    std::string getCodFornecedor(int indice) const override;

    plat::TObjectList<TCompprod>& Lista() const { return *lista_; }

private:
    TCompprod& Item(int indice) const;
    std::unique_ptr<plat::TObjectList<TCompprod>> lista_;
};

// Lot stock: one entry per lot row, described by its manufacturing and expiry dates.
class TEstoqueLote : public IEstoque {
public:
    explicit TEstoqueLote(std::unique_ptr<plat::TObjectList<TLotes>> lista);
    ~TEstoqueLote() override;

    int getQuantidadeRegistros() const override;
    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    plat::TObject* getObjeto(int indice) const override;
    std::string getCodFornecedor(int indice) const override;

    plat::TObjectList<TLotes>& Lista() const { return *lista_; }

private:
    TLotes& Item(int indice) const;
    std::unique_ptr<plat::TObjectList<TLotes>> lista_;
};

// Serial stock: one entry per serial row, one unit each; a serial held by a document's
// reservation (Doctoreserva set) counts as reserved, not available.
class TEstoqueSerie : public IEstoque {
public:
    explicit TEstoqueSerie(std::unique_ptr<TColContser> lista);
    ~TEstoqueSerie() override;

    int getQuantidadeRegistros() const override;
    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    plat::TObject* getObjeto(int indice) const override;
    std::string getCodFornecedor(int indice) const override;

    TColContser& Lista() const { return *lista_; }

private:
    TContser& Item(int indice) const;
    std::unique_ptr<TColContser> lista_;
};
