#pragma once
// The scaled commission: the seller's commission percentage of a line picked from ranges of the
// discount granted on it (CAD_COMISSAO_ESCALONADA).
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"
#include "pos-records/parameters/parafat.h"

class TItem;

class TComissaoEscalonada : public plat::TPersistent {
    MV_CLASS(TComissaoEscalonada, plat::TPersistent)
public:
    int Id = 0;
    TTipoComissaoEscalonada Tipo_Comissao = tceNaoUtiliza;
    double Percentual_Desconto_Inicial = 0;  // inclusive
    double Percentual_Desconto_Final = 0;    // inclusive
    double Percentual_Comissao = 0;
};

using TColComissaoEscalonada = plat::TObjectList<plat::TObject>;

class TComissaoEscalonadaDao : public TGenericDAO {
public:
    explicit TComissaoEscalonadaDao(plat::db::Connection& conexao);
    // The rows meeting the condition in the database's order; nothing when none.
    std::unique_ptr<TColComissaoEscalonada> listar(const std::string& condicao);
};

class TComissaoEscalonadaController {
public:
    // Made on first use on the shared connection.
    static TComissaoEscalonadaController& getInstancia();
    static TComissaoEscalonadaController& get() { return getInstancia(); }
    // Tests: forgets the process-wide object.
    static void ResetInstance();

    // The commission of the first row whose range holds the discount; 0 without rows or range.
    double buscarPercentual(const TColComissaoEscalonada* linhas, double percentualDesconto);
    // A surcharge (below -0.1) pays 0 without reading; without rows those of the kind are read.
    // The rows are freed afterwards, those the caller passed too.
    double retornarComissaoPorDesconto(TTipoComissaoEscalonada tipo, std::unique_ptr<TColComissaoEscalonada> linhas,
                                       double percentualDesconto);
    // The discount of the line and its share of the header's discount, as a percentage of its
    // gross total, under the kind set in PARAFAT.
    double retornarComissaoItem(const TItem& item);
    // The item's net total as a percentage of the sale's goods (neither cancelled nor services).
    double percentualRateio(const TItem& item);

private:
    explicit TComissaoEscalonadaController(plat::db::Connection& conexao) : conexao_(conexao) {}
    plat::db::Connection& conexao_;
};
