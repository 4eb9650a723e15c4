/*
 * Answers stock and reservation questions for a DAV from one shared copy of its parameters.
 * Creating an object replaces that copy, and the static answers then read it, so getInstancia or
 * the constructor has to run before they can say anything but the defaults. Most static answers go
 * through one common guard that tests PAF-ECF and the branch's use of DAVs; the group rule alone
 * queries the database.
 */
#include "pos-stock/davvalidaestoquebo.h"

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "parameters/parametrosbo.h"
#include "records/parametros.h"

namespace {

std::unique_ptr<TParamdav>& Parametros() {
    static std::unique_ptr<TParamdav> parametros;
    return parametros;
}

std::unique_ptr<TDavValidaEstoqueBO>& Instancia() {
    static std::unique_ptr<TDavValidaEstoqueBO> instancia;
    return instancia;
}

bool UsaPafEcf() {
    return TParamecf::GetUtilizapafecf(TParametrosBO::get().getParamecf()) == "S";
}

int UtilizaDav(const TParamdav& p) {
    return TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(p.Codempresa, "UTILIZADAV"));
}

// The answers open to DAVs outside PAF-ECF whose branch uses DAVs.
template <class Teste>
bool RegraDav(Teste teste) {
    // The cheap tests come first and the caller's test last, so it runs only with parameters
    // present. A setting that cannot be read counts as false.
    try {
        const TParamdav* p = Parametros().get();
        if (!p || UsaPafEcf()) return false;
        return UtilizaDav(*p) == 1 && teste(*p);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TDavValidaEstoqueBO& TDavValidaEstoqueBO::getInstancia(const TParamdav& parametros) {
    // The constructor stores the new parameters before the old object is destroyed; references
    // from an earlier call end here.
    Instancia() = std::make_unique<TDavValidaEstoqueBO>(parametros);
    return *Instancia();
}

TDavValidaEstoqueBO::TDavValidaEstoqueBO(const TParamdav& parametros) {
    Parametros() = plat::CopyObjectAs(parametros);
}

void TDavValidaEstoqueBO::ResetInstance() {
    Instancia().reset();
    Parametros().reset();
}

bool TDavValidaEstoqueBO::validaEstoqueDoGrupo(const std::string& codProd, plat::db::Connection& conexao) {
    const TParamdav* p = Parametros().get();
    // Only the value 1 turns the group rule on; otherwise the answer is false without a query.
    if (!p || p->ValidarEstoquePorGrupo != 1) return false;
    try {
        std::string grupo, subgrupo;
        {
            plat::db::Query q(conexao);
            q.SetSQL("SELECT codgrupo, codsubgrupo FROM produto WHERE codprod = :PCODPROD");
            q.ParamByName("PCODPROD").AsString(codProd);
            q.Open();
            if (!q.Eof()) {
                grupo = q.FieldByName("CODGRUPO").AsString();
                subgrupo = q.FieldByName("CODSUBGRUPO").AsString();
            }
        }
        plat::db::Query q(conexao);
        q.SetSQL("SELECT * FROM gruposnaovalidaest WHERE codgrupo = :PCodGrupo ANd codsubgrupo = :PCodSubGrupo");
        q.ParamByName("PCodGrupo").AsString(grupo);
        // A blank subgroup is looked up as "ZZZ": a product of group "05" without subgroup is
        // exempt when the row "05"/"ZZZ" exists.
        q.ParamByName("PCodSubGrupo").AsString(plat::Trim(subgrupo).empty() ? std::string("ZZZ") : subgrupo);
        q.Open();
        // The table lists the exempt groups, so finding no row means the stock must be validated.
        return q.Eof();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível verificar se o grupo/subgrupo valida estoque.\r") +
                              e.what());
    }
}

bool TDavValidaEstoqueBO::naoValidaEstoque() {
    try {
        const TParamdav* p = Parametros().get();
        // Tested before the parameters, so under PAF-ECF the answer is true even when none were
        // set.
        if (UsaPafEcf()) return true;
        return p && p->ValidarEstoque == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDavValidaEstoqueBO::validarEstoqueNivel3() {
    return RegraDav([](const TParamdav& p) { return p.ValidarEstoque == 3; });
}

bool TDavValidaEstoqueBO::semReserva() {
    return RegraDav([](const TParamdav& p) { return p.Efetuarreserva == 0; });
}

bool TDavValidaEstoqueBO::reservaNoFaturamento() {
    return RegraDav([](const TParamdav& p) { return p.Efetuarreserva == 2; });
}
