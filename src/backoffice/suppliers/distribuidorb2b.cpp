/*
 * Reads a supplier's B2B distributor, its payment terms and its integration data from the database
 * into objects the caller owns. The DAO classes each run one bound query and return null when it
 * finds no row. TDistribuidorB2BBO sits above them: it reads the distributor first, then uses the
 * Codigodistribuidor found there as the key for the two detail reads. Its single instance keeps
 * the connection pointer, which the DAOs it creates for each read use by reference.
 */
#include "backoffice/suppliers/distribuidorb2b.h"

#include "core/conexao.h"
#include "platform/db/db.h"

// The tables below publish the plain columns only; the Prazos and DadosIntegracao lists of the
// distributor are not among its published properties.
MV_PUBLISHED(TPrazosb2b,
    MV_PROP(Codigodistribuidor),
    MV_PROP(Codigoprazob2b),
    MV_PROP(Descprazob2b),
    MV_PROP(Codprazo),
    MV_PROP(DescPrazoMirvano))

MV_PUBLISHED(TDadosintegracaob2b,
    MV_PROP(CodigoDistribuidor),
    MV_PROP(Chave),
    MV_PROP(Valor))

MV_PUBLISHED(TDistribuidorb2b,
    MV_PROP(Codigodistribuidor),
    MV_PROP(NomeDistribuidor),
    MV_PROP(Tipodistribuidor),
    MV_PROP(Codfornec),
    MV_PROP(Codempresa),
    MV_PROP(Urlwebservice),
    MV_PROP(Emailparceiro))

TDistribuidorb2b::TDistribuidorb2b()
    : Prazos(std::make_unique<TColPrazosb2b>()), DadosIntegracao(std::make_unique<TColDadosintegracaob2b>()) {}

TDistribuidorb2b::~TDistribuidorb2b() = default;

// Without codEmpresa the search spans the supplier's companies. Only the first row is used and the
// statement sets no order, so with several matches the database decides which one comes back.
std::unique_ptr<TDistribuidorb2b> TDistribuidorb2bDao::getDistribuidor(const std::string& codFornec,
                                                                        const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    std::string sql = std::string(kSelect) + " WHERE CODFORNEC = :CODFORNEC ";
    if (!codEmpresa.empty()) sql += "\n AND CODEMPRESA = :CODEMPRESA ";
    q.SetSQL(sql);
    q.ParamByName("CODFORNEC").AsString(codFornec);
    // Must stay under the same test as the condition added above, so that the parameters bound
    // match those in the statement.
    if (!codEmpresa.empty()) q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return nullptr;
    auto d = std::make_unique<TDistribuidorb2b>();
    d->Codigodistribuidor = q.FieldByName("CODIGODISTRIBUIDOR").AsInteger();
    d->NomeDistribuidor = q.FieldByName("NOMEDISTRIBUIDOR").AsString();
    d->Tipodistribuidor = q.FieldByName("TIPODISTRIBUIDOR").AsInteger();
    d->Codfornec = q.FieldByName("CODFORNEC").AsString();
    d->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    d->Urlwebservice = q.FieldByName("URLWEBSERVICE").AsString();
    d->Emailparceiro = q.FieldByName("EMAILPARCEIRO").AsString();
    return d;
}

// The inner join in kSelect drops terms whose Codprazo has no CONDPAG row: with three terms and
// one unmatched, two are returned; with none matched, null.
std::unique_ptr<TColPrazosb2b> TPrazosb2bDao::getPrazos(int codigoDistribuidor) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string(kSelect) + " WHERE CODIGODISTRIBUIDOR = :CODIGODISTRIBUIDOR");
    q.ParamByName("CODIGODISTRIBUIDOR").AsInteger(codigoDistribuidor);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColPrazosb2b>();
    for (; !q.Eof(); q.Next()) {
        auto p = std::make_unique<TPrazosb2b>();
        p->Codigodistribuidor = q.FieldByName("CODIGODISTRIBUIDOR").AsInteger();
        p->Codigoprazob2b = q.FieldByName("CODIGOPRAZOB2B").AsInteger();
        p->Descprazob2b = q.FieldByName("DESCPRAZOB2B").AsString();
        p->Codprazo = q.FieldByName("CODPRAZO").AsString();
        p->DescPrazoMirvano = q.FieldByName("DESCPRAZOMIRVANO").AsString();
        lista->Add(std::move(p));
    }
    return lista;
}

std::unique_ptr<TColDadosintegracaob2b> TDadosintegracaob2bDao::getDados(int codigoDistribuidor) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Dadosintegracaob2b.CodigoDistribuidor, Dadosintegracaob2b.Chave, Dadosintegracaob2b.Valor"
             " From Dadosintegracaob2b\n WHERE CODIGODISTRIBUIDOR = :CODIGODISTRIBUIDOR");
    q.ParamByName("CODIGODISTRIBUIDOR").AsInteger(codigoDistribuidor);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColDadosintegracaob2b>();
    for (; !q.Eof(); q.Next()) {
        auto d = std::make_unique<TDadosintegracaob2b>();
        d->CodigoDistribuidor = q.FieldByName("CODIGODISTRIBUIDOR").AsInteger();
        d->Chave = q.FieldByName("CHAVE").AsString();
        d->Valor = q.FieldByName("VALOR").AsString();
        lista->Add(std::move(d));
    }
    return lista;
}

// Each call replaces the connection held by the shared instance, and a call without one puts it
// back on TConexao's. The pointer is not owned, so the connection must outlive the reads made
// through it.
TDistribuidorB2BBO& TDistribuidorB2BBO::getInstancia(plat::db::Connection* conexao) {
    static std::unique_ptr<TDistribuidorB2BBO> i;
    if (!i) i = std::make_unique<TDistribuidorB2BBO>(conexao);
    else i->conexao_ = conexao;
    return *i;
}

plat::db::Connection& TDistribuidorB2BBO::Conexao() {
    return conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
}

std::unique_ptr<TDistribuidorb2b> TDistribuidorB2BBO::getDistribuidor(const std::string& codFornec,
                                                                       const std::string& codEmpresa, bool carregarPrazos) {
    auto d = TDistribuidorb2bDao(Conexao()).getDistribuidor(codFornec, codEmpresa);
    if (!d) return nullptr;
    // When skipped, Prazos stays the empty list made by the constructor. When run, it becomes null
    // if no term is found, so test the pointer before walking the list.
    if (carregarPrazos) carregaPrazos(*d);
    d->DadosIntegracao = getDadosIntegracao(d->Codigodistribuidor);
    return d;
}

void TDistribuidorB2BBO::carregaPrazos(TDistribuidorb2b& distribuidor) {
    distribuidor.Prazos = TPrazosb2bDao(Conexao()).getPrazos(distribuidor.Codigodistribuidor);
}

// Turns the DAO's null into an empty list, so DadosIntegracao can be walked without a null test,
// unlike Prazos.
std::unique_ptr<TColDadosintegracaob2b> TDistribuidorB2BBO::getDadosIntegracao(int codigoDistribuidor) {
    auto dados = TDadosintegracaob2bDao(Conexao()).getDados(codigoDistribuidor);
    return dados ? std::move(dados) : std::make_unique<TColDadosintegracaob2b>();
}

// Goes through the full read, so a supplier with a distributor also costs the integration data
// query; the payment terms are skipped.
bool TDistribuidorB2BBO::existeDistribuidor(const std::string& codFornec) {
    return getDistribuidor(codFornec, "", false) != nullptr;
}
