/*
 * Reads and writes customers together with their Compclie complement. Each customer read goes
 * through Completa, which attaches the complement and the city and state objects of the main,
 * delivery and billing addresses. Writes go the other way, complement first and then the customer
 * row. The helper DAOs for these lookups are made on first need and kept, so a whole list shares
 * them.
 */
#include "dav/clientedao.h"

#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "records/filiais.h"
#include "records/vendas.h"
#include "general/cidades.h"

TClienteDao::TClienteDao(plat::db::Connection& conexao) : TGenericDAO(conexao, "CLIENTE", TCliente::StaticClassInfo()) {}
// Defined in this file because unique_ptr needs the complete helper types to delete them.
TClienteDao::~TClienteDao() = default;

// Made on the first call with this DAO's connection and then reused; Cidades and Estados work the
// same way.
TCompclieDao& TClienteDao::Complementos() {
    if (!complementos_) complementos_ = std::make_unique<TCompclieDao>(Conexao());
    return *complementos_;
}
TCidadesDao& TClienteDao::Cidades() {
    if (!cidades_) cidades_ = std::make_unique<TCidadesDao>(Conexao());
    return *cidades_;
}
TEstadosDao& TClienteDao::Estados() {
    if (!estados_) estados_ = std::make_unique<TEstadosDao>(Conexao());
    return *estados_;
}

// Makes seven lookup calls per customer, and up to four more for addresses that fall back to the
// main one, so the cost of listar grows with the number of customers.
void TClienteDao::Completa(TCliente& c) {
    c.Compclie = Complementos().buscar(c.Codcliente);
    c.CidadeObj = Cidades().RetornaCidade(c.Codcidade);
    c.CidadeEntObj = Cidades().RetornaCidade(c.Codcidadeent);
    c.CidadeCobObj = Cidades().RetornaCidade(c.Codcidadecob);
    c.EstadoObj = Estados().buscar(c.Estado);
    c.EstadoEntObj = Estados().buscar(c.Estadoent);
    c.EstadoCobObj = Estados().buscar(c.Estadocob);
    // A delivery or billing address without its own state or city is the main one's.
    if (c.EstadoObj) {
        // The main state is looked up again for each empty slot. The fallback fills the objects
        // alone: codes such as Estadoent and Codcidadeent stay as read, so a later alterar does
        // not write the main address's codes into them.
        if (!c.EstadoEntObj) c.EstadoEntObj = Estados().buscar(c.Estado);
        if (!c.EstadoCobObj) c.EstadoCobObj = Estados().buscar(c.Estado);
    }
    if (c.CidadeObj) {
        if (!c.CidadeEntObj) c.CidadeEntObj = Cidades().RetornaCidade(c.Codcidade);
        if (!c.CidadeCobObj) c.CidadeCobObj = Cidades().RetornaCidade(c.Codcidade);
    }
}

std::unique_ptr<TCliente> TClienteDao::buscar(const std::string& codCliente) {
    std::unique_ptr<TCliente> cliente = RetornaRegistroDe<TCliente>("CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", codCliente}});
    if (cliente) Completa(*cliente);
    return cliente;
}

// The text is compared as given; no punctuation is added or removed here, so it must have the form
// stored in the column.
std::unique_ptr<TCliente> TClienteDao::buscarPorCgccpf(const std::string& cgcCpf) {
    std::unique_ptr<TCliente> cliente = RetornaRegistroDe<TCliente>("CGCCPF = :PCGCCPF", {{"PCGCCPF", cgcCpf}});
    if (cliente) Completa(*cliente);
    return cliente;
}

std::unique_ptr<plat::TObjectList<TCliente>> TClienteDao::listar(const std::string& condicao) {
    std::unique_ptr<plat::TObjectList<plat::TObject>> lista = RetornaLista(condicao);
    if (!lista) return nullptr;
    auto clientes = std::make_unique<plat::TObjectList<TCliente>>();
    while (lista->Count() > 0) {
        // Extract takes the object out of the first list, which shortens it and ends the loop, and
        // passes ownership on. The downcast relies on the constructor having given the generic DAO
        // TCliente's class info.
        std::unique_ptr<TCliente> c(static_cast<TCliente*>(lista->Extract(0).release()));
        Completa(*c);
        clientes->Add(std::move(c));
    }
    return clientes;
}

bool TClienteDao::inserir(TCliente& cliente) {
    // A complement without its own Codcliente is skipped, and the customer's code is not copied
    // into it. No transaction is opened here, so whether both writes stand or fall together is
    // settled outside this method.
    if (cliente.Compclie && !cliente.Compclie->Codcliente.empty()) Complementos().inserir(*cliente.Compclie);
    return Inserir(cliente);
}

bool TClienteDao::alterar(TCliente& cliente) {
    // Updates the complement without inserting a missing one: for a customer with no Compclie row
    // this statement changes nothing, and the customer row is still updated.
    if (cliente.Compclie && !cliente.Compclie->Codcliente.empty()) Complementos().alterar(*cliente.Compclie);
    return Atualizar(cliente, "CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", cliente.Codcliente}});
}

std::unique_ptr<TCompclie> TCompclieDao::buscar(const std::string& codCliente) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select * From Compclie Where CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TCompclie>();
    c->Codcliente = q.FieldByName("CODCLIENTE").AsString();
    c->Refcomerciais = q.FieldByName("REFCOMERCIAIS").AsString();
    c->Refbancarias = q.FieldByName("REFBANCARIAS").AsString();
    c->Usuario = q.FieldByName("USUARIO").AsString();
    c->Data_lib = q.FieldByName("DATA_LIB").AsDateTime();
    c->Endereconfe = q.FieldByName("ENDERECONFE").AsString();
    c->Numeronfe = q.FieldByName("NUMERONFE").AsString();
    c->Complementonfe = q.FieldByName("COMPLEMENTONFE").AsString();
    c->Importadoportoseguro = q.FieldByName("IMPORTADOPORTOSEGURO").AsString();
    // FindField yields null for a column the result lacks, where FieldByName would raise an error.
    // A table without these columns can thus still be read, with the matching fields left at their
    // defaults.
    if (plat::db::Field* f = q.FindField("BAIRRONFE")) c->Bairronfe = f->AsString();
    if (plat::db::Field* f = q.FindField("ESTADONFE")) c->Estadonfe = f->AsString();
    if (plat::db::Field* f = q.FindField("CEPNFE")) c->Cepnfe = f->AsString();
    if (plat::db::Field* f = q.FindField("CODCIDADENFE")) {
        c->Codcidadenfe = f->AsString();
        // The query is finished before the city lookup runs on the same connection. A further
        // field has to be read above this line.
        q.Close();
        c->Cidadenfe = TCidadesDao(conexao_).RetornaCidade(c->Codcidadenfe);
    }
    return c;
}

namespace {

// Each name serves as both column and parameter in the two statements below. A new column needs an
// entry here, a binding in ParametrosCompclie and a read in buscar. Codcliente is left out because
// it is the key: inserir adds it by hand and alterar uses it in the WHERE clause.
const char* const kColunasCompclie[] = {"Refcomerciais", "Refbancarias", "Usuario", "Data_lib", "Endereconfe",
                                        "Numeronfe", "Complementonfe", "Importadoportoseguro", "Bairronfe",
                                        "Estadonfe", "Codcidadenfe", "Cepnfe"};

// Serves both insert and update, so both statements must contain every parameter bound here. The
// two reference texts are bound as blobs.
void ParametrosCompclie(plat::db::Query& q, const TCompclie& c) {
    q.ParamByName("CODCLIENTE").AsString(c.Codcliente);
    q.ParamByName("REFCOMERCIAIS").AsBlobText(c.Refcomerciais);
    q.ParamByName("REFBANCARIAS").AsBlobText(c.Refbancarias);
    q.ParamByName("USUARIO").AsString(c.Usuario);
    q.ParamByName("DATA_LIB").AsDate(c.Data_lib);
    q.ParamByName("ENDERECONFE").AsString(c.Endereconfe);
    q.ParamByName("NUMERONFE").AsString(c.Numeronfe);
    q.ParamByName("COMPLEMENTONFE").AsString(c.Complementonfe);
    q.ParamByName("IMPORTADOPORTOSEGURO").AsString(c.Importadoportoseguro);
    q.ParamByName("BAIRRONFE").AsString(c.Bairronfe);
    q.ParamByName("ESTADONFE").AsString(c.Estadonfe);
    q.ParamByName("CODCIDADENFE").AsString(c.Codcidadenfe);
    q.ParamByName("CEPNFE").AsString(c.Cepnfe);
}

} // namespace

bool TCompclieDao::inserir(const TCompclie& complemento) {
    try {
        // Both lists start with the key and grow in step, so columns and parameters stay paired:
        // after one turn they are "Compclie.Codcliente, Compclie.Refcomerciais" and ":Codcliente,
        // :Refcomerciais".
        std::string nomes = "Compclie.Codcliente", valores = ":Codcliente";
        for (const char* c : kColunasCompclie) {
            nomes += std::string(", Compclie.") + c;
            valores += std::string(", :") + c;
        }
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Compclie ( " + nomes + " ) VALUES ( " + valores + " )");
        ParametrosCompclie(q, complemento);
        plat::db::ExecInsercaoCompacta(q);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TCompclieDao", e));
    }
}

bool TCompclieDao::alterar(const TCompclie& complemento) {
    try {
        std::string sets;
        // The empty test leaves the comma off the first assignment, which reads
        // "Compclie.Refcomerciais = :Refcomerciais". Fixed names alone are joined into the SQL;
        // the values travel as parameters.
        for (const char* c : kColunasCompclie)
            sets += (sets.empty() ? "Compclie." : ", Compclie.") + std::string(c) + " = :" + c;
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Compclie SET " + sets + " Where CODCLIENTE = :CODCLIENTE");
        ParametrosCompclie(q, complemento);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("atualizar", "TCompclieDao", e));
    }
}
