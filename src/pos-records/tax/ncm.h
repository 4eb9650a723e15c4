#pragma once
// NCM codes (the Mercosur goods nomenclature) and the check of a product's code against the
// official table.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TNcm : public plat::TPersistent {
    MV_CLASS(TNcm, plat::TPersistent)
public:
    int Id = 0;
    int Ncm = 0;
    TDateTime Dt_inicio_vigencia;
    TDateTime Dt_fim_vigencia;  // 0: no end
    std::string Utrib;
    std::string Descricao_utrib;
};

class TNcmDAO : public TGenericDAO {
public:
    explicit TNcmDAO(plat::db::Connection& conexao);

    // The first row meeting the condition, or nothing.
    std::unique_ptr<TNcm> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
    // True when the table NCM exists and has rows.
    bool tabelaDisponivel();
};

// Stateless; each operation works on the shared connection of TConexao.
class TNcmController {
public:
    static TNcmController& get();

    std::unique_ptr<TNcm> buscar(const std::string& codigoNcm);
    bool tabelaNcmDisponivel();
    // True when the code is acceptable: "00", empty, no NCM table, or a row still in force.
    // With `avisar` the refusals are shown to the user as warnings.
    bool validarNcm(const std::string& codigoNcm, bool avisar);

private:
    TNcmController() = default;
};
