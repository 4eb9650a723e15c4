#pragma once
// What a document item does to a lot (LOTEMOVBAIXA): quantity reserved, planned and, once
// written off, written off; one row per branch, movement type, document, product, lot and item.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db
class TLotes;

class TLotemovbaixa : public plat::TPersistent {
    MV_CLASS(TLotemovbaixa, plat::TPersistent)
public:
    TLotemovbaixa();
    ~TLotemovbaixa() override;

    std::string CodEmpresa;
    std::string Tipomov;  // the order type of the document
    std::string Documento;
    std::string CodProd;
    std::string CodCliente;
    TDateTime Dt_movimento;
    double Quantidade = 0;  // written off
    double Quantenviadacons = 0;
    double Quantfatemcons = 0;
    std::string Doctoorig;
    int Id_item = 0;
    double Quantreservada = 0;
    std::string Codlote;
    double QuantPrevista = 0;
    int ID_Lote = 0;
    TDateTime Dt_Fabricacao;
    TDateTime Dt_Validade;
    std::string CodLoteOrigem;
    TDateTime DataAlteracaoLote;
    std::string HoraAlteracaoLote;
    std::string UsuarioQueAlterouLote;

    // The lot the movement refers to (may be none). A lot given by pointer stays its owner's;
    // one the readers create goes with the movement.
    TLotes* GetLote() const { return lote_; }
    void SetLote(TLotes* lote);
    void SetLote(std::unique_ptr<TLotes> lote);

private:
    TLotes* lote_ = nullptr;
    std::unique_ptr<TLotes> loteProprio_;
};

// An ordered list of movements. Movements appended by pointer stay their owner's; those the
// readers create are kept alive by the list. The list is an object so that a sale item can
// carry it as its variation.
class TColLotemovbaixa : public plat::TObject {
    MV_CLASS(TColLotemovbaixa, plat::TObject)
public:
    TColLotemovbaixa();
    ~TColLotemovbaixa() override;
    TColLotemovbaixa(const TColLotemovbaixa&) = delete;
    TColLotemovbaixa& operator=(const TColLotemovbaixa&) = delete;

    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises EListError out of range.
    TLotemovbaixa* GetItem(int indice) const;
    void adicionar(TLotemovbaixa* movimento) { itens_.push_back(movimento); }
    TLotemovbaixa* adicionar(std::unique_ptr<TLotemovbaixa> movimento);

private:
    std::vector<TLotemovbaixa*> itens_;
    std::vector<std::unique_ptr<TLotemovbaixa>> proprios_;
};

class TLotemovbaixaDaoImpl {
public:
    // Asks once whether LOTEMOVBAIXA has the column ID_LOTE; a failure raises
    // "Erro ao instanciar TLotemovbaixaDaoImpl." + CR + the cause.
    explicit TLotemovbaixaDaoImpl(plat::db::Connection& conexao);

    // `clausula` is written by the program, keyword included; nothing when no row.
    std::unique_ptr<TColLotemovbaixa> buscarLista(const std::string& clausula);
    std::unique_ptr<TLotemovbaixa> buscar(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                                          const std::string& codLote, const std::string& codProd,
                                          const std::string& documento);
    bool inserir(const TLotemovbaixa& movimento);
    // Stops at the first insert that reports false; true for an empty list.
    bool inserirLista(const TColLotemovbaixa& lista);
    // Text values trimmed before binding.
    bool excluir(const std::string& codEmpresa, const std::string& tipoMov, int idItem, const std::string& codLote,
                 const std::string& codProd, const std::string& documento);
    // "Erro ao deletar lote." + CR + the cause on any failure.
    bool excluirMovimento(const TLotemovbaixa& movimento);
    // Every lot row of the document item; true when at least one went.
    bool excluirItem(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                     const std::string& codProd, const std::string& documento);

private:
    void LeColunas(plat::db::Query& q, TLotemovbaixa& m);

    plat::db::Connection& conexao_;
    bool temIdLote_ = false;
};
