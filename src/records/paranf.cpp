/*
 * Publishes the fields of two branch parameter records and reads each by branch code, with both
 * readers going through one template.
 */
#include "records/paranf.h"

#include "core/genericdao.h"
#include "platform/db/db.h"

MV_PUBLISHED(TParanf,
    MV_PROP(Codempresa),
    MV_PROP(Abaterquantidadetrocanfvarped),
    MV_PROP(UsaRateioCxaCentroCusto),
    MV_PROP(Fontetributoaprox),
    MV_PROP(Permiteprodbaseissqn))

MV_PUBLISHED(TParanfse,
    MV_PROP(Codempresa),
    MV_PROP(Diretorioxml),
    MV_PROP(Prefeitura),
    MV_PROP(Integg2ka))

namespace {
// The SQL must name :CODEMPRESA, since that parameter is bound here. Only the first row is used.
template <class T>
std::unique_ptr<T> LeDaEmpresa(plat::db::Connection& conexao, const std::string& sql, const std::string& codEmpresa) {
    plat::db::Query query(conexao);
    query.SetSQL(sql);
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.Open();
    // No row gives nullptr, not a record of defaults, so the caller has to test the pointer before
    // reading a field.
    if (query.Eof()) return nullptr;
    auto registro = std::make_unique<T>();
    PreencheEntidade(query, *registro);
    return registro;
}
} // namespace

std::unique_ptr<TParanf> TParanfDao::buscar(const std::string& codEmpresa) {
    return LeDaEmpresa<TParanf>(conexao_, "SELECT * FROM PARANF WHERE CODEMPRESA = :CODEMPRESA", codEmpresa);
}

std::unique_ptr<TParanfse> TParanfseDao::buscar(const std::string& codEmpresa) {
    return LeDaEmpresa<TParanfse>(conexao_, "SELECT * FROM PARANFSE WHERE CODEMPRESA = :CODEMPRESA", codEmpresa);
}
