/*
 * Answers three separate questions for the receivables screens, each with a query object of its
 * own, so no cursor or parameter passes from one routine to another. The accounting switch is only
 * defined here; none of these routines reads it. Database errors reach the caller except when an
 * entry number is drawn, where they become 0.
 */
#include "core/rotinasreceber.h"

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

bool UsaIntegracaoContabil = false;

bool RetornaOSPedido(plat::db::Connection& conexao, const std::string& tipoPedido, const std::string& codPedido,
                     const std::string& codCliente, const std::string& codEmpresa, std::string& idOs) {
    // Cleared before the query runs, so an exception or an empty result never leaves an earlier id
    // with the caller.
    idOs.clear();
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 C.IDOS_OSCABECALHO FROM OS_OSCABECALHO C INNER JOIN OS_OSENCERRAMENTO E"
             " ON E.IDOS_OSCABECALHO = C.IDOS_OSCABECALHO WHERE E.TIPOPEDIDO = :TIPOPEDIDO AND E.CODPEDIDO = :CODPEDIDO"
             " AND C.CODCLIENTE = :CODCLIENTE AND C.CODEMPRESA = :CODEMPRESA");
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (!q.Eof()) idOs = plat::Trim(q.Fields(0).AsString());
    return !idOs.empty();
}

int ProximoNumeroLancCtb(plat::db::Query& query) {
    try {
        // A second query on the same connection leaves the caller's own SQL and rows untouched.
        auto q = plat::db::Query::OnConnectionOf(query);
        // A Firebird generator advances outside transaction control: a number drawn and then
        // rolled back is not handed out again, so gaps are normal.
        q->SetSQL("Select Gen_id(G_NLANCCTB,1) As NLancCtb From RDB$DataBase");
        q->Open();
        return static_cast<int>(q->Fields(0).AsInt64());
    } catch (const std::exception&) {
        return 0;
    }
}

bool VerificaPeriodoLancamentoDbx(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                                  const std::string& mensagem) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT LANCINICIO, LANCFIM FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return true;
    // Whole days are compared: with LANCFIM on the 31st, a posting at 18:00 that day still passes.
    const double dia = plat::DateOf(data).value;
    const bool antes = !q.Fields(0).IsNull() && dia < plat::DateOf(q.Fields(0).AsDateTime()).value;
    const bool depois = !q.Fields(1).IsNull() && dia > plat::DateOf(q.Fields(1).AsDateTime()).value;
    // A zero date is refused even when both limits are null.
    if (data.value == 0 || antes || depois) {
        plat::ShowMessage(plat::MsgKind::Information, mensagem);
        return false;
    }
    return true;
}
