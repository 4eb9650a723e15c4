/*
 * Looks up units of measure and the sale units of a product through one lazily built instance that
 * passes each request to one of two data-access objects. Each of those is made on first use, over
 * the connection TConexao supplies at that moment, and kept as long as the instance. When the
 * shared connection changes, ResetInstance has to run before the next lookup, since TUnidadesDao
 * holds a reference to the connection it was built with.
 */
#include "nfe/engine/unidadebo.h"

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/products/produniddao.h"
#include "records/produto.h"

namespace {
// A function-local static exists from the first call on, whatever order other files initialize
// their globals in.
std::unique_ptr<TUnidadeBO>& Instancia() {
    static std::unique_ptr<TUnidadeBO> instancia;
    return instancia;
}
} // namespace

std::unique_ptr<TUnidades> TUnidadesDao::buscar(const std::string& unidade) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Unidades.Unidade, Unidades.Descricao, Unidades.Fatorconversao, Unidades.Multdivide "
             "From Unidades Where Unidade = :Unidade");
    q.ParamByName("Unidade").AsString(unidade);
    q.Open();
    if (q.Eof()) return nullptr;
    auto u = std::make_unique<TUnidades>();
    u->Unidade = plat::Trim(q.FieldByName("Unidade").AsString());
    u->Descricao = q.FieldByName("Descricao").AsString();
    u->Fatorconversao = q.FieldByName("Fatorconversao").AsFloat();
    u->Multdivide = q.FieldByName("Multdivide").AsString();
    return u;
}

TUnidadeBO& TUnidadeBO::getInstancia() {
    auto& i = Instancia();
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    if (!i) i.reset(new TUnidadeBO());
    return *i;
}

void TUnidadeBO::ResetInstance() { Instancia().reset(); }

// Defined here because the header only forward-declares TProdunidDao, and unique_ptr needs the
// complete type to destroy it.
TUnidadeBO::~TUnidadeBO() = default;

TProdunidDao& TUnidadeBO::getProdunidDao() {
    if (!produnidDao_) produnidDao_ = std::make_unique<TProdunidDao>(TConexao::getInstancia().getConexao());
    return *produnidDao_;
}

TUnidadesDao& TUnidadeBO::getUnidadesDao() {
    if (!unidadesDao_) unidadesDao_ = std::make_unique<TUnidadesDao>(TConexao::getInstancia().getConexao());
    return *unidadesDao_;
}

std::unique_ptr<TColProdunid> TUnidadeBO::buscarUnidadesProduto(const std::string& codProd) {
    // The code quoted, any quote in it doubled.
    return getProdunidDao().buscarLista("CODPROD = " + plat::QuotedStr(codProd));
}

std::unique_ptr<TUnidades> TUnidadeBO::buscarUnidade(const std::string& unidade) {
    return getUnidadesDao().buscar(unidade);
}
