/*
 * Answers questions about a login name from the database: the shift of its open cash register, and
 * what the user may do when searching customers. The methods do not depend on one another, and the
 * one shared instance keeps nothing between calls. Each builds its own query on TConexao's
 * connection and binds its input as parameters.
 */
#include "core/usuariobo.h"

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

TUsuarioBO& TUsuarioBO::getInstancia() {
    static TUsuarioBO instancia;
    return instancia;
}

std::string TUsuarioBO::retornaTurnoCaixaAberto(const std::string& codEmpresa, const std::string& usuario,
                                                TDateTime data) {
    plat::db::Query query(TConexao::getInstancia().getConexao());
    query.SetSQL("SELECT FIRST 1 CODTURNO FROM ABERTURACAIXA "
                 "WHERE CODEMPRESA = :PCODEMPRESA AND USUARIO = :PUSUARIO "
                 "AND DATAABERTURA = :PDATA AND DATAFECHAMENTO IS NULL");
    query.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    query.ParamByName("PUSUARIO").AsString(usuario);
    query.ParamByName("PDATA").AsDate(data);
    query.Open();
    if (query.Eof()) return {};
    return plat::Trim(query.FieldByName("CODTURNO").AsString());
}

bool TUsuarioBO::pesqClienteSomenteCPFCNPJ(const std::string& usuario) {
    try {
        plat::db::Query query(TConexao::getInstancia().getConexao());
        query.SetSQL("SELECT * FROM CADUSUA WHERE USUARIO = :PUSUARIO");
        query.ParamByName("PUSUARIO").AsString(usuario);
        query.Open();
        if (query.Eof()) return false;
        // SELECT * with FindField lets the query run where the column does not exist; naming it in
        // the SQL would make the whole query fail there.
        plat::db::Field* f = query.FindField("PESQCLIENTECPFCNPJ");
        if (!f || f->IsNull()) return false;
        std::string v = plat::Trim(f->AsString());
        return v == "1" || v == "S";
    } catch (const std::exception& e) {
        throw plat::Exception("Falha ao buscar dados de permissão.\r" + std::string(e.what()));
    }
}

bool TUsuarioBO::permiteListarClientes(const std::string& usuario) {
    plat::db::Connection& con = TConexao::getInstancia().getConexao();
    plat::db::Query query(con);
    query.SetSQL("SELECT * FROM CADUSUA WHERE USUARIO = :PUSUARIO");
    query.ParamByName("PUSUARIO").AsString(usuario);
    query.Open();
    // Looked up before Eof, so a missing column answers true for an unknown user as well.
    plat::db::Field* f = query.FindField("PERMISSAOLISTACLIENTES");
    if (!f) return true;
    if (!query.Eof() && f->AsInteger() == 1) return true;
    query.Close();
    // The permission binds once somebody holds it: with no 1 in the table everyone may list
    // customers, and the first user given 1 shuts out the rest.
    query.SetSQL("SELECT COUNT(*) QTDE FROM CADUSUA WHERE PERMISSAOLISTACLIENTES = 1");
    query.Open();
    return query.FieldByName("QTDE").AsInteger() == 0;
}
