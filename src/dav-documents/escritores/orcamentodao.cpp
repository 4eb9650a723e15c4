/*
 * Deletes the rows of an old-format quote, one table per method. Each method supplies its
 * statement and key values to Apaga, which binds and runs them and reports whether a row went. No
 * method calls another or handles a transaction, so the order of the deletes and the commit are up
 * to the caller.
 */
#include "dav-documents/escritores/orcamentodao.h"

#include <initializer_list>
#include <utility>

#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace {

using Valores = std::initializer_list<std::pair<const char*, std::string>>;

// The names in valores must match the placeholders of sql. Values are bound as text rather than
// joined to the statement, so quotes in a code do no harm. classe serves the error text alone.
bool Apaga(plat::db::Connection& conexao, const char* classe, const std::string& sql, Valores valores) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        for (const auto& [nome, valor] : valores) q.ParamByName(nome).AsString(valor);
        q.ExecSQL();
        // Nothing matching the key is an ordinary false, not an error; only a failing statement
        // throws.
        return q.RowsAffected() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("apagar", classe, e));
    }
}

} // namespace

bool TOrccabeDaoImpl::excluir(const std::string& codEmpresa, const std::string& codOrc) {
    // Removes the header row by itself; the agreement and error rows have their own methods below.
    return Apaga(conexao_, "TOrccabeDaoImpl", "Delete From Orccabe Where CODEMPRESA = :CODEMPRESA And CODORC = :CODORC",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}});
}

bool TOrccabeDaoImpl::excluirConvenios(const std::string& codEmpresa, const std::string& codOrc) {
    return Apaga(conexao_, "TOrccabeDaoImpl",
                 "DELETE FROM ORCCONVENIO WHERE CODEMPRESA = :CODEMPRESA AND CODORC = :CODORC",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}});
}

bool TOrccabeDaoImpl::excluirErros(const std::string& codEmpresa, const std::string& codOrc) {
    return Apaga(conexao_, "TOrccabeDaoImpl", "DELETE FROM ORCERRO WHERE CODEMPRESA = :CODEMPRESA AND CODORC = :CODORC",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}});
}

bool TOrcitemDaoImpl::excluir(const std::string& codEmpresa, const std::string& codOrc, const std::string& codProd,
                              const std::string& codGrade) {
    // The narrowest key here: one product in one CODGRADE, leaving the product's other grades in
    // place.
    return Apaga(conexao_, "TOrcitemDaoImpl",
                 "Delete From Orcitem Where CODEMPRESA = :CODEMPRESA And CODORC = :CODORC And CODPROD = :CODPROD "
                 "And CODGRADE = :CODGRADE",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}, {"CODPROD", codProd}, {"CODGRADE", codGrade}});
}

bool TOrcitemDaoImpl::excluirPromocoes(const std::string& codEmpresa, const std::string& codOrc,
                                       const std::string& codProd) {
    // The key has no CODGRADE, so this clears the product's promotions for the whole quote,
    // whichever grade was removed.
    return Apaga(conexao_, "TOrcitemDaoImpl",
                 "DELETE FROM ORCITEMPROMOCAO WHERE CODEMPRESA = :CODEMPRESA AND CODORC = :CODORC AND CODPROD = :CODPROD",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}, {"CODPROD", codProd}});
}

bool TOrcitemDaoImpl::excluirKits(const std::string& codEmpresa, const std::string& codOrc,
                                  const std::string& codProd) {
    // Also keyed by product without CODGRADE.
    return Apaga(conexao_, "TOrcitemDaoImpl",
                 "DELETE FROM ORCITENSKIT WHERE CODEMPRESA = :CODEMPRESA AND CODORC = :CODORC AND CODPROD = :CODPROD",
                 {{"CODEMPRESA", codEmpresa}, {"CODORC", codOrc}, {"CODPROD", codProd}});
}
