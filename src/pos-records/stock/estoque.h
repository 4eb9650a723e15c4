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

// What the three kinds share: the entries are the rows of a list the stock owns (an empty list
// when none is given), and an entry's object is its row.
template <class TItem>
class TEstoqueLista : public IEstoque {
public:
    ~TEstoqueLista() override;

    int getQuantidadeRegistros() const override;
    plat::TObject* getObjeto(int indice) const override;

    plat::TObjectList<TItem>& Lista() const { return *lista_; }

protected:
    explicit TEstoqueLista(std::unique_ptr<plat::TObjectList<TItem>> lista);
    TItem& Item(int indice) const;

private:
    std::unique_ptr<plat::TObjectList<TItem>> lista_;
};

// Grid stock: one entry per complement row (grade code, grade description). The blocked
// quantity is the reserved one; a complement row carries no sale price or supplier.
class TEstoqueGrade : public TEstoqueLista<TCompprod> {
public:
    explicit TEstoqueGrade(std::unique_ptr<plat::TObjectList<TCompprod>> lista);

    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    std::string getCodFornecedor(int indice) const override;
};

// Lot stock: one entry per lot row, described by its manufacturing and expiry dates.
class TEstoqueLote : public TEstoqueLista<TLotes> {
public:
    explicit TEstoqueLote(std::unique_ptr<plat::TObjectList<TLotes>> lista);

    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    std::string getCodFornecedor(int indice) const override;
};

// Serial stock: one entry per serial row, one unit each; a serial held by a document's
// reservation (Doctoreserva set) counts as reserved, not available.
class TEstoqueSerie : public TEstoqueLista<TContser> {
public:
    explicit TEstoqueSerie(std::unique_ptr<TColContser> lista);

    std::string getCodigo(int indice) const override;
    std::string getDescricao(int indice) const override;
    double getQuantidadeReservada(int indice) const override;
    double getQuantidadeDisponivel(int indice) const override;
    double getQuantidade(int indice) const override;
    double getPrecoVenda(int indice) const override;
    std::string getCodFornecedor(int indice) const override;
};
