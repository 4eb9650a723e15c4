#pragma once
// Lot rows (LOTES) as lists and balances. Lots are written by the entry documents, never here.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "pos-records/stock/lotes.h"

namespace plat::db { class Connection; }

namespace ULotes {

// An ordered list of lot records that does not own what it is given: clearing or destroying it
// leaves those records alive. The records a reader creates for the list are kept alive by the
// list itself (nobody else holds them) until it goes or hands them over.
class TColLotes {
public:
    TColLotes() = default;
    TColLotes(const TColLotes&) = delete;
    TColLotes& operator=(const TColLotes&) = delete;

    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises EListError out of range.
    TLotes* GetItem(int indice) const;
    void adicionar(TLotes* lote) { itens_.push_back(lote); }
    // Appends a record the list keeps alive.
    TLotes* adicionar(std::unique_ptr<TLotes> lote);
    void limpar() { itens_.clear(); }
    // Sum of Quantidade - Qtdebaixada (reservations not subtracted); 0 when empty.
    double saldoTotal() const;
    // Hands the records the list keeps alive over to an owning list, in list order; the list
    // still refers to them.
    std::unique_ptr<plat::TObjectList<TLotes>> liberaProprios();

private:
    std::vector<TLotes*> itens_;
    std::vector<std::unique_ptr<TLotes>> proprios_;
};

} // namespace ULotes

class TLotesDaoImpl {
public:
    // Asks once whether LOTES has the column ID; a failure raises
    // "Erro ao instanciar TLotesDaoImpl." + CR + the cause.
    explicit TLotesDaoImpl(plat::db::Connection& conexao);

    // `condicao` is written by the program with its keyword and quoted values. Earliest expiry
    // first, then by lot code; nothing when no row.
    std::unique_ptr<ULotes::TColLotes> buscarLista(const std::string& condicao);
    // `condicao` without keyword; the first row, ID left 0; nothing when none.
    std::unique_ptr<TLotes> buscarPorCondicao(const std::string& condicao);
    // One balance per lot and dates of the product in the branch, earliest expiry first;
    // "Erro ao retornar coleção de lotes." + CR + the cause on failure.
    std::unique_ptr<ULotes::TColLotes> buscarSaldos(const std::string& codProd, const std::string& codEmpresa);
    // The first balance of that lot, narrowed to each date that is not zero.
    std::unique_ptr<TLotes> buscarLote(const std::string& codEmpresa, const std::string& codProd,
                                       const std::string& codLote, TDateTime dtValidade, TDateTime dtFabricacao);
    // Entered minus written off over every row of the lot code; 0 without rows.
    double saldoLote(const std::string& codEmpresa, const std::string& codProd, const std::string& codLote);

    bool temCampoId() const { return temId_; }

private:
    plat::db::Connection& conexao_;
    bool temId_ = false;
};
