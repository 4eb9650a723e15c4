/*
 * Keeps the printout defaults in a table whose statements have no WHERE clause, so the code treats
 * it as holding one row. Both readers share one SELECT and one row mapper, and insert and update
 * share one routine that binds the same four texts. Write errors come out as plat::Exception with
 * a Portuguese message, while read errors pass through as they were raised.
 */
#include "backoffice/prescriptions/paraimpreceita.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace {

// There is no ORDER BY, so with several rows buscar returns whichever one the database delivers
// first.
const char* const kSelect =
    "Select Paraimpreceita.Salvapadrao, Paraimpreceita.Formaimpressao, Paraimpreceita.Numerocopias, "
    "Paraimpreceita.Opcaoimpressao From Paraimpreceita";

std::unique_ptr<TParaimpreceita> Le(plat::db::Query& q) {
    auto p = std::make_unique<TParaimpreceita>();
    p->Salvapadrao = q.FieldByName("SALVAPADRAO").AsString();
    p->Formaimpressao = q.FieldByName("FORMAIMPRESSAO").AsString();
    p->Numerocopias = q.FieldByName("NUMEROCOPIAS").AsString();
    p->Opcaoimpressao = q.FieldByName("OPCAOIMPRESSAO").AsString();
    return p;
}

// The statement must contain all four parameters, since each is bound by name whatever the SQL is.
// verbo lands in the middle of the message: "inserir" gives "Ocorreu um erro ao tentar inserir os
// dados".
void Grava(plat::db::Connection& con, const std::string& sql, const TParaimpreceita& p, const char* verbo) {
    try {
        plat::db::Query q(con);
        q.SetSQL(sql);
        q.ParamByName("Salvapadrao").AsString(p.Salvapadrao);
        q.ParamByName("Formaimpressao").AsString(p.Formaimpressao);
        q.ParamByName("Numerocopias").AsString(p.Numerocopias);
        q.ParamByName("Opcaoimpressao").AsString(p.Opcaoimpressao);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + verbo +
                              " os dados da TParaimpreceitaDao.\rMotivo: " + e.what());
    }
}

} // namespace

std::unique_ptr<TParaimpreceita> TParaimpreceitaDao::buscar() {
    plat::db::Query q(con_);
    q.SetSQL(kSelect);
    q.Open();
    if (q.Eof()) return nullptr;
    return Le(q);
}

std::unique_ptr<TColParaimpreceita> TParaimpreceitaDao::buscarTodos() {
    plat::db::Query q(con_);
    q.SetSQL(kSelect);
    q.Open();
    // An empty table gives nullptr and not an empty collection, so callers test the pointer before
    // calling Count.
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColParaimpreceita>();
    for (; !q.Eof(); q.Next()) lista->Add(Le(q));
    return lista;
}

bool TParaimpreceitaDao::inserir(const TParaimpreceita& p) {
    Grava(con_,
          "INSERT INTO Paraimpreceita ( Paraimpreceita.Salvapadrao, Paraimpreceita.Formaimpressao,"
          "Paraimpreceita.Numerocopias, Paraimpreceita.Opcaoimpressao ) VALUES ( :Salvapadrao, :Formaimpressao, "
          ":Numerocopias, :Opcaoimpressao )",
          p, "inserir");
    return true;
}

// On an empty table this changes nothing and still returns true: the result says the statement
// ran, not that a row was stored.
bool TParaimpreceitaDao::alterar(const TParaimpreceita& p) {
    Grava(con_,
          "UPDATE Paraimpreceita SET Paraimpreceita.Salvapadrao = :Salvapadrao, Paraimpreceita.Formaimpressao = "
          ":Formaimpressao, Paraimpreceita.Numerocopias = :Numerocopias, Paraimpreceita.Opcaoimpressao = :Opcaoimpressao",
          p, "atualizar");
    return true;
}

bool TParaimpreceitaDao::excluir() {
    try {
        plat::db::Query q(con_);
        q.SetSQL("Delete From Paraimpreceita ");
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar apagar os dados da TParaimpreceitaDao.\rMotivo: ") +
                              e.what());
    }
    return true;
}
