/*
 * Binds the generic data access to table CDOPERC and its record class, so a lookup needs only a
 * condition and one bound value.
 */
#include "pos-records/tax/cdopercdao.h"

TCdopercDaoImpl::TCdopercDaoImpl(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "CDOPERC", TCdoperc::StaticClassInfo()) {}

std::unique_ptr<TCdoperc> TCdopercDaoImpl::buscar(const std::string& codigo) {
    return RetornaRegistroDe<TCdoperc>("CODOPER = :CODOPER", {{"CODOPER", codigo}});
}
