/*
 * Numbers, inserts and deletes Documentoambiente rows over the caller's connection, with a new
 * query for each statement. Inserting does not assign the row id, so the caller takes it from
 * proximoCodigo and stores it in the object first. Database errors in writes are reworded as
 * plat::Exception, while those in the numbering query pass through unchanged.
 */
#include "dav/documentoambientedao.h"

#include "dav/erros.h"
#include "dav/pedidoi.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

// Max over an empty table is NULL, which Coalesce turns into 0, so the first id is 1; a greatest
// id of 41 gives 42. Two calls with no insert between them return the same number.
int TDocumentoambienteDao::proximoCodigo() {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Coalesce(Max(Coddocumentoambiente),0) As Codigo From Documentoambiente");
    q.Open();
    return q.FieldByName("Codigo").AsInteger() + 1;
}

bool TDocumentoambienteDao::inserir(const TDocumentoambiente& l) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Documentoambiente (Documentoambiente.Coddocumentoambiente, Documentoambiente.Codambiente, "
                 "Documentoambiente.Quantidade, Documentoambiente.Codempresa, Documentoambiente.Codorc, "
                 "Documentoambiente.Codprod, Documentoambiente.Codgrade, Documentoambiente.Id_item, "
                 "Documentoambiente.Orcdav, Documentoambiente.Descambienteavulso) VALUES (:Coddocumentoambiente, "
                 ":Codambiente, :Quantidade, :Codempresa, :Codorc, :Codprod, :Codgrade, :Id_item, :Orcdav, "
                 ":Descambienteavulso)");
        q.ParamByName("Coddocumentoambiente").AsInteger(l.Coddocumentoambiente);
        q.ParamByName("Codambiente").AsInteger(l.Codambiente);
        q.ParamByName("Quantidade").AsFloat(l.Quantidade);
        q.ParamByName("Codempresa").AsString(l.Codempresa);
        q.ParamByName("Codorc").AsString(l.Codorc);
        q.ParamByName("Codprod").AsString(l.Codprod);
        q.ParamByName("Codgrade").AsString(l.Codgrade);
        q.ParamByName("Id_item").AsInteger(l.Id_item);
        q.ParamByName("Orcdav").AsInteger(l.Orcdav);
        q.ParamByName("Descambienteavulso").AsString(l.Descambienteavulso);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TDocumentoambienteDao", e));
    }
}

// An exception at the third row leaves the loop with two rows already executed, and nothing here
// undoes them; that is left to the caller's transaction.
bool TDocumentoambienteDao::inserirLista(const TColDocumentoambiente& lista) {
    for (int i = 0; i < lista.Count(); ++i)
        if (!inserir(*lista.Items(i))) return false;
    return true;
}

bool TDocumentoambienteDao::excluir(const std::string& codEmpresa, const std::string& codOrc, int idItem) {
    try {
        std::string sql = "Delete From Documentoambiente Where Codempresa = " + plat::QuotedStr(codEmpresa) +
                          " And Codorc = " + plat::QuotedStr(codOrc);
        // Zero or a negative id adds no filter, so the whole document's rows go; 3 limits the
        // delete to item 3. The result is true even when no row matched.
        if (idItem > 0) sql += " And Id_Item = " + plat::IntToStr(idItem);
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("apagar", "TDocumentoambienteDao", e));
    }
}
