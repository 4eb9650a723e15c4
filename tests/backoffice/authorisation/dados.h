/*
 * Writes users, customers and the reader setting straight into their tables, so that tests can
 * state plain values and still get rows in their stored form. Passwords are encoded on the way in,
 * and a missing fingerprint becomes NULL rather than an empty blob.
 */
#pragma once
// The people and settings the authorisation tests lay out.
#include <string>

#include "platform/db/db.h"
#include "pos-model/codigos.h"

namespace mvtest {

inline void ExecutaComando(plat::db::Connection& c, const std::string& s) { c.ExecuteDirect(s); }

// A user with the password stored as the programs store it (eight characters, three-digit codes).
inline void Usuario(plat::db::Connection& c, const std::string& login, const std::string& senha, const char* ativo,
                    const char* gerente, const std::string& d1 = {}, const std::string& d2 = {},
                    const std::string& d3 = {}) {
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO CADUSUA (USUARIO, NOME, SENHA, ATIVO, GERENTE, DIGITAL1, DIGITAL2, DIGITAL3) "
             "VALUES (:U, :U2, :S, :A, :G, :D1, :D2, :D3)");
    // The login also serves as the name, so lists ordered by either come out alike.
    q.ParamByName("U").AsString(login);
    q.ParamByName("U2").AsString(login);
    q.ParamByName("S").AsString(CodificaTresDigitos(senha, 8));
    q.ParamByName("A").AsString(ativo);
    q.ParamByName("G").AsString(gerente);
    auto blob = [&](const char* n, const std::string& v) {
        // NULL marks a template as absent; a user given only two is therefore incomplete.
        if (v.empty()) q.ParamByName(n).Clear();
        else q.ParamByName(n).AsBlobText(v);
    };
    blob("D1", d1);
    blob("D2", d2);
    blob("D3", d3);
    q.ExecSQL();
}

inline void Cliente(plat::db::Connection& c, const std::string& codigo, const std::string& nome,
                    const std::string& digital = {}) {
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO CLIENTE (CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3) VALUES (:C, :N, :D, :D2, :D3)");
    q.ParamByName("C").AsString(codigo);
    q.ParamByName("N").AsString(nome);
    // One text fills all three templates, so a customer has either a complete set or none.
    for (const char* n : {"D", "D2", "D3"}) {
        if (digital.empty()) q.ParamByName(n).Clear();
        else q.ParamByName(n).AsBlobText(digital);
    }
    q.ExecSQL();
}

inline void ModeloLeitor(plat::db::Connection& c, const std::string& modelo) {
    // Empties the table first, so that the new row is the only one and a second call replaces the
    // model.
    ExecutaComando(c, "DELETE FROM PARACAD");
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO PARACAD (MODELOLEITORDIGITAL) VALUES (:M)");
    q.ParamByName("M").AsString(modelo);
    q.ExecSQL();
}

} // namespace mvtest
