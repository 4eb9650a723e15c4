/*
 * Finds NCM rows and decides whether a product's code may be used. The controller makes a
 * short-lived DAO on the shared connection for each call, and the DAO turns a condition into one
 * row. The check goes from the cheapest test to the dearest: blank code, usable table, matching
 * row, end of validity.
 */
#include "pos-records/tax/ncm.h"

#include "core/conexao.h"
#include "core/messageutil.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TNcm,
    MV_PROP(Id),
    MV_PROP(Ncm),
    MV_PROP(Dt_inicio_vigencia),
    MV_PROP(Dt_fim_vigencia),
    MV_PROP(Utrib),
    MV_PROP(Descricao_utrib))

TNcmDAO::TNcmDAO(plat::db::Connection& conexao) : TGenericDAO(conexao, "NCM", TNcm::StaticClassInfo()) {}

std::unique_ptr<TNcm> TNcmDAO::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TNcm>(condicao, parametros);
}

bool TNcmDAO::tabelaDisponivel() {
    // The catalogue is asked first because selecting from a missing table would raise an error;
    // only then are the rows counted.
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT COUNT(*) AS QTDE FROM RDB$RELATIONS "
             "WHERE RDB$FLAGS = 1 AND RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").AsString("NCM");
    q.Open();
    if (q.FieldByName("QTDE").AsInteger() == 0) return false;
    q.SetSQL("SELECT COUNT(*) AS QTDE FROM NCM");
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

TNcmController& TNcmController::get() {
    static TNcmController instancia;
    return instancia;
}

std::unique_ptr<TNcm> TNcmController::buscar(const std::string& codigoNcm) {
    TNcmDAO dao(TConexao::getInstancia().getConexao());
    return dao.buscar("WHERE NCM = :NCM", {{"NCM", codigoNcm}});
}

bool TNcmController::tabelaNcmDisponivel() {
    TNcmDAO dao(TConexao::getInstancia().getConexao());
    return dao.tabelaDisponivel();
}

bool TNcmController::validarNcm(const std::string& codigoNcm, bool avisar) {
    const std::string aparado = plat::Trim(codigoNcm);
    if (aparado.empty() || aparado == "00") return true;
    // Without a filled table there is nothing to check against, so the code passes.
    if (!tabelaNcmDisponivel()) return true;

    std::unique_ptr<TNcm> ncm = buscar(codigoNcm);
    if (!ncm) {
        if (avisar)
            TMessageUtil::alerta("Código NCM " + codigoNcm + " é inválido.\r"
                                 "Verifique se foi digitado corretamente ou se foi descontinuado.\r"
                                 "Se precisar, procure a contabilidade.");
        return false;
    }
    // The end date itself still counts: with an end of 31 December the code passes that day and is
    // refused on 1 January.
    if (ncm->Dt_fim_vigencia.value > 0 && plat::Date() > ncm->Dt_fim_vigencia) {
        if (avisar) TMessageUtil::alerta("Código NCM " + codigoNcm + " está fora da vigência.");
        return false;
    }
    return true;
}
