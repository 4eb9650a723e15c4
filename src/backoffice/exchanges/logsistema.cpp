/*
 * Binds one filled log record to an insert on LOGSISTEMA and runs it. A std::exception raised
 * while preparing or running the statement ends here, as a log entry and a false answer, so the
 * operation that called for the log row can go on without it.
 */
#include "backoffice/exchanges/logsistema.h"

#include "core/logarquivo.h"
#include "platform/db/db.h"

bool TLogSistemaDao::inserir(const TLogSistema& l) {
    try {
        // The cut counts bytes, not characters. A text shorter than the limit, or empty, passes
        // unchanged because substr starts at 0: a Rotina of 34 bytes keeps its first 30, one of 12
        // keeps all 12.
        auto corta = [](const std::string& s, std::size_t n) { return s.substr(0, n); };
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO LOGSISTEMA (CODEMPRESA, ROTINA, NUMNF, SERIE, ID_CAIXA, CADOPER, USUARIO, DATA, HORA,"
                 " CODTURNO, LIBERADOPOR, TIPOLIBERACAO, DESCRICAO, HISTORICO, CODCLIENTE, VALORTOTALNFCE,"
                 " DESCONTOGLOBAL, ACRESCIMOGLOBAL) VALUES (:CODEMPRESA, :ROTINA, :NUMNF, :SERIE, :ID_CAIXA,"
                 " :CADOPER, :USUARIO, :DATA, :HORA, :CODTURNO, :LIBERADOPOR, :TIPOLIBERACAO, :DESCRICAO,"
                 " :HISTORICO, :CODCLIENTE, :VALORTOTALNFCE, :DESCONTOGLOBAL, :ACRESCIMOGLOBAL)");
        q.ParamByName("CODEMPRESA").AsString(corta(l.Codempresa, 2));
        q.ParamByName("ROTINA").AsString(corta(l.Rotina, 30));
        q.ParamByName("NUMNF").AsString(corta(l.Numnf, 8));
        q.ParamByName("SERIE").AsString(corta(l.Serie, 2));
        q.ParamByName("ID_CAIXA").AsInteger(l.IdCaixa);
        q.ParamByName("CADOPER").AsString(corta(l.Cadoper, 5));
        q.ParamByName("USUARIO").AsString(corta(l.Usuario, 10));
        q.ParamByName("DATA").AsDateTime(l.Data);
        q.ParamByName("HORA").AsString(corta(l.Hora, 5));
        q.ParamByName("CODTURNO").AsString(corta(l.Codturno, 2));
        q.ParamByName("LIBERADOPOR").AsString(corta(l.Liberadopor, 10));
        q.ParamByName("TIPOLIBERACAO").AsString(corta(l.Tipoliberacao, 10));
        q.ParamByName("DESCRICAO").AsString(corta(l.Descricao, 50));
        // Bound at full length as blob text; the customer code that follows is not cut either.
        q.ParamByName("HISTORICO").AsBlobText(l.Historico);
        q.ParamByName("CODCLIENTE").AsString(l.Codcliente);
        q.ParamByName("VALORTOTALNFCE").AsFloat(l.Valortotalnfce);
        q.ParamByName("DESCONTOGLOBAL").AsFloat(l.Descontoglobal);
        q.ParamByName("ACRESCIMOGLOBAL").AsFloat(l.Acrescimoglobal);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // The cause is kept only in this entry; the caller learns nothing beyond false.
        TLogArquivo::getInstancia().erro("TLogSistemaDao", e.what());
        return false;
    }
}
