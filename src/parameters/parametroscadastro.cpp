// The parameters of the customer registry: mandatory fields, receivables and field rights.
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

// Returns a copy holding the names asked for, so the result does not depend on the cache or on
// later calls. Both names are compared as given, without trimming or change of case.
TCamposobrigatorios TParametrosBO::getCamposobrigatorios(const std::string& rotina, const std::string& campo) {
    TCamposobrigatorios regra;
    regra.Rotina = rotina;
    regra.Campo = campo;
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT OBRIGATORIO FROM CAMPOSOBRIGATORIOS WHERE ROTINA = :ROTINA AND CAMPO = :CAMPO");
        q.ParamByName("ROTINA").AsString(rotina);
        q.ParamByName("CAMPO").AsString(campo);
        q.Open();
        // Only the first row counts; without one the default 0 stays, which means not required.
        if (!q.Eof()) regra.Obrigatorio = q.FieldByName("OBRIGATORIO").AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao buscar CamposObrigatorios.\r") + e.what());
    }
    return regra;
}

TPararec* TParametrosBO::getPararec() {
    if (!pararec_) {
        // Filled in a local and moved into the member last, so an error midway leaves pararec_
        // null and the next call reads again. An empty table still stores a default record, hence
        // the result is not null.
        auto registro = std::make_unique<TPararec>();
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT * FROM PARAREC");
        q.Open();
        if (!q.Eof()) PreenchePararec(q, *registro);
        pararec_ = std::move(registro);
    }
    return pararec_.get();
}

bool TParametrosBO::campoHabilitadoUsuario(int rotina, const std::string& usuario) {
    // Top-level users are let through before any query, so a row in the table cannot restrict
    // them.
    if (EhUsuarioTopo(usuario)) return true;
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT HABILITADO FROM USUARIOCAMPO WHERE ROTINA = :ROTINA AND USUARIO = :USUARIO");
        q.ParamByName("ROTINA").AsInteger(rotina);
        q.ParamByName("USUARIO").AsString(usuario);
        q.Open();
        // Only an "N" denies, after trimming and upper-casing: "n " forbids the field, while no
        // row, an empty value or "S" allows it.
        return q.Eof() || plat::UpperCase(plat::Trim(q.FieldByName("HABILITADO").AsString())) != "N";
    } catch (const plat::db::EDatabaseError&) {
        // A database without the table restricts nobody.
        return true;
    }
}
