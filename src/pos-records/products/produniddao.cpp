/*
 * Reads rows of PRODUNID into unit records, either as a list for a free condition or as the first
 * match of a fixed key. Each call opens its own query on the connection given to the object. No
 * match gives a null pointer, so callers test for that and not for an empty list.
 */
#include "pos-records/products/produniddao.h"

#include "platform/db/db.h"
#include "records/produto.h"

namespace {

std::unique_ptr<TProdunid> PrimeiraProdunid(plat::db::Query& query) {
    query.Open();
    if (query.Eof()) return nullptr;
    auto unidade = std::make_unique<TProdunid>();
    PreencheEntidade(query, *unidade);
    return unidade;
}

} // namespace

std::unique_ptr<TColProdunid> TProdunidDao::buscarLista(const std::string& condicao, const TParametrosSql& parametros) {
    plat::db::Query query(conexao_);
    std::string sql = " Select * From Produnid ";
    // Parameters are assigned after the text is set, since their names come from this condition.
    if (!condicao.empty()) sql += "\r\nwhere\r\n" + condicao;
    query.SetSQL(sql);
    AtribuiParametrosSql(query, parametros);
    query.Open();
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColProdunid>();
    for (; !query.Eof(); query.Next()) {
        auto item = std::make_unique<TProdunid>();
        PreencheEntidade(query, *item);
        lista->Add(std::move(item));
    }
    return lista;
}

std::unique_ptr<TProdunid> TProdunidDao::buscar(const std::string& codProd, const std::string& unidade,
                                                const std::string& codEmpresa, bool filtraEmpresa) {
    plat::db::Query query(conexao_);
    std::string sql = " Select * From Produnid         Where CODPROD = :CODPROD        And UNIDADE = :UNIDADE    ";
    // The branch test and its parameter are added under the same flag; one without the other would
    // leave a name unbound or unknown.
    if (filtraEmpresa) sql += " And CodEmpresa = :Empresa ";
    query.SetSQL(sql);
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("UNIDADE").AsString(unidade);
    if (filtraEmpresa) query.ParamByName("EMPRESA").AsString(codEmpresa);
    return PrimeiraProdunid(query);
}

// Binds the branch on every call, unlike buscar, where the caller decides.
std::unique_ptr<TProdunid> TProdunidDao::buscarPorCodBarra(const std::string& codBarra, const std::string& codEmpresa) {
    plat::db::Query query(conexao_);
    query.SetSQL(" Select * From Produnid  Where ProdUnid.Codbarra = :Codbarra    And Produnid.Codempresa = :CodEmpresa ");
    query.ParamByName("Codbarra").AsString(codBarra);
    query.ParamByName("CodEmpresa").AsString(codEmpresa);
    return PrimeiraProdunid(query);
}
