/*
 * Gives access to three related tables. Grades go through the generic data access base, which
 * receives conditions as text, while subgrades and product grades use their own queries with bound
 * parameters. Searches for a single subgrade or product grade share a template that opens the
 * query and fills the first row. Product grade writes wrap database errors in a message naming the
 * operation.
 */
#include "pos-records/products/gradedao.h"

#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/vinculo.h"
#include "records/grade.h"

// These names correspond to the columns and parameters in the PRODGRADE statements below, so a
// renamed property must be changed there as well.
MV_PUBLISHED(TProdgrade,
    MV_PROP(Codprod),
    MV_PROP(Codgrade),
    MV_PROP(Codbarra),
    MV_PROP(Precograde),
    MV_PROP(Codgradebaixar),
    MV_PROP(Ativa),
    MV_PROP(Idprodgradeecom),
    MV_PROP(Ecommerce))

TGradeDaoImpl::TGradeDaoImpl(plat::db::Connection& conexao) : TGenericDAO(conexao, "GRADE", TGrade::StaticClassInfo()) {}

// The condition travels as text and not as a bound parameter, which is why the code has to be
// quoted here.
std::unique_ptr<TGrade> TGradeDaoImpl::buscar(const std::string& codGrade) {
    return RetornaRegistroDe<TGrade>("CODGRADE = " + Quoted(codGrade));
}

std::unique_ptr<TGrade> TGradeDaoImpl::buscarPorCondicao(const std::string& condicao) {
    return RetornaRegistroDe<TGrade>(condicao);
}

bool TGradeDaoImpl::inserir(TGrade& grade) { return Inserir(grade); }

bool TGradeDaoImpl::alterar(const TGrade& grade) { return Atualizar(grade, "CODGRADE = " + Quoted(grade.Codgrade)); }

std::unique_ptr<TColGrade> TGradeDaoImpl::buscarGradesProduto(const std::string& codProd) {
    plat::db::Query query(Conexao());
    // The join yields one row per active PRODGRADE entry, and only the GRADE columns are selected,
    // so price and bar code for the product must be read through TProdgradeDaoImpl.
    query.SetSQL("Select Grade.* From Grade Join ProdGrade On ProdGrade.CodGrade = Grade.CodGrade "
                 " Where ProdGrade.CodProd = :CodProduto And Prodgrade.Ativa = 'S' ");
    // Relies on parameter names matching regardless of case, since the statement writes
    // :CodProduto.
    query.ParamByName("CODPRODUTO").AsString(codProd);
    query.Open();
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColGrade>();
    // Each entity arrives as a pointer to the base type. It is released, cast to TGrade and
    // wrapped again at once, so the list becomes its owner. The cast depends on the constructor
    // having registered TGrade's class information with the base.
    for (; !query.Eof(); query.Next())
        lista->Add(std::unique_ptr<TGrade>(static_cast<TGrade*>(CriaEntidade(query).release())));
    return lista;
}

namespace {

// The caller sets the statement and its parameters first; opening happens here. Further rows are
// ignored, and an empty result gives null.
template <class T>
std::unique_ptr<T> Primeira(plat::db::Query& query) {
    query.Open();
    if (query.Eof()) return nullptr;
    auto registro = std::make_unique<T>();
    PreencheEntidade(query, *registro);
    return registro;
}

} // namespace

std::unique_ptr<TSubgrade> TSubgradeDaoImpl::buscar(const std::string& codSubgrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("Select * From Subgrade Where CODSUBGRADE = :CODSUBGRADE ");
    query.ParamByName("CODSUBGRADE").AsString(codSubgrade);
    return Primeira<TSubgrade>(query);
}

// Both values must match: a subgrade that exists under a different division type gives null,
// although buscar would find it by code alone.
std::unique_ptr<TSubgrade> TSubgradeDaoImpl::buscarPorTipo(const std::string& codSubgrade, int tipoDivisao) {
    plat::db::Query query(conexao_);
    query.SetSQL(" Select * From Subgrade  WHERE CODSUBGRADE = :CODSUBGRADE    AND TIPODIVISAO = :TIPODIVISAO ");
    query.ParamByName("CODSUBGRADE").AsString(codSubgrade);
    query.ParamByName("TIPODIVISAO").AsInteger(tipoDivisao);
    return Primeira<TSubgrade>(query);
}

std::unique_ptr<TProdgrade> TProdgradeDaoImpl::buscar(const std::string& codProd, const std::string& codGrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("Select Prodgrade.Codprod, Prodgrade.Codgrade, Prodgrade.Codbarra, Prodgrade.Precograde, "
                 "Prodgrade.Codgradebaixar, Prodgrade.Ativa, Prodgrade.Idprodgradeecom, Prodgrade.Ecommerce "
                 "From Prodgrade Where CODPROD = :CODPROD And CODGRADE = :CODGRADE");
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("CODGRADE").AsString(codGrade);
    return Primeira<TProdgrade>(query);
}

namespace {

// Shared by alterar and excluir. The number of affected rows is not examined, so true means only
// that the statement ran without an error.
bool ExecutaGrade(plat::db::Query& query, const char* verbo) {
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao(verbo, "TProdgradeDaoImpl", e));
    }
    return true;
}

} // namespace

// Has its own try block because it runs through ExecInsercaoCompacta, whereas ExecutaGrade calls
// ExecSQL; the error message has the same form.
bool TProdgradeDaoImpl::inserir(const TProdgrade& prodgrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("INSERT INTO Prodgrade ( Codprod, Codgrade, Codbarra, Precograde, Codgradebaixar, Ativa, "
                 "Idprodgradeecom, Ecommerce ) VALUES ( :Codprod, :Codgrade, :Codbarra, :Precograde, :Codgradebaixar, "
                 ":Ativa, :Idprodgradeecom, :Ecommerce )");
    produtos::AtribuiPropriedades(query, prodgrade);
    try {
        plat::db::ExecInsercaoCompacta(query);
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TProdgradeDaoImpl", e));
    }
    return true;
}

// Product and grade only select the row. The remaining columns are all rewritten, so the record
// should carry the current values of those not meant to change.
bool TProdgradeDaoImpl::alterar(const TProdgrade& prodgrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("UPDATE Prodgrade SET Codbarra = :Codbarra, Precograde = :Precograde, Codgradebaixar = :Codgradebaixar, "
                 "Ativa = :Ativa, Idprodgradeecom = :Idprodgradeecom, Ecommerce = :Ecommerce "
                 "Where CODPROD = :CODPROD And CODGRADE = :CODGRADE");
    produtos::AtribuiPropriedades(query, prodgrade);
    return ExecutaGrade(query, "atualizar");
}

// Deletes the row itself. To withdraw a grade and keep its price and bar code, store an Ativa
// other than "S" through alterar.
bool TProdgradeDaoImpl::excluir(const std::string& codProd, const std::string& codGrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("Delete From Prodgrade Where CODPROD = :CODPROD And CODGRADE = :CODGRADE");
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("CODGRADE").AsString(codGrade);
    return ExecutaGrade(query, "apagar");
}
