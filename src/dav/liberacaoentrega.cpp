/*
 * Releases a document's delivery, or takes the release back, by updating its ENTREGAC header and
 * ENTREGAI items. A release finds the header id, stamps the date, gives items without a status
 * their first one by delivery type, and then converts some of them to type R. A cancellation
 * clears those marks and adds a log entry. The statements run one after another on the caller's
 * connection with no transaction control here, so undoing a partial run is up to the caller.
 */
#include "dav/liberacaoentrega.h"

#include "core/globais.h"
#include "core/querybdedbexpress.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/movlog.h"

namespace {

// The program-wide work date when it is set, otherwise today.
TDateTime DataTrabalho() {
    TDateTime data;
    static const plat::FormatSettings brasil;
    // Text that does not parse as a date falls through to today instead of raising.
    if (!plat::Trim(DataAtual).empty() && plat::TryStrToDate(plat::Trim(DataAtual), data, brasil))
        return plat::DateOf(data);
    return plat::Date();
}

} // namespace

void LiberaEntregaDAV(const std::string& codEmpresa, const std::string& documento, const std::string& tipo,
                      plat::db::Connection& conexao) {
    int idEntregaC = 0;
    {
        TQueryBdeDbExpress q(&conexao);
        q.SQL().Add("SELECT identregac, fretetotal FROM entregac");
        q.SQL().Add(" WHERE documento = :PDOCUMENTO AND tipo = :PTIPO AND codempresa = :PCODEMPRESA");
        q.ParamByName("PDOCUMENTO").AsString(documento);
        q.ParamByName("PTIPO").AsString(tipo);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        // An id of 0 stands for no header found; nothing is raised and the later statements still
        // run with it.
        idEntregaC = q.Eof() ? 0 : q.FieldByName("IDENTREGAC").AsInteger();
    }
    // Taken once, so items released together carry the same start time. It comes from the clock,
    // while the date may be the work date.
    const std::string hora = plat::FormatDateTime("hh:nn", plat::Now());
    try {
        const TDateTime data = DataTrabalho();
        {
            TQueryBdeDbExpress q(&conexao);
            q.SQL().Add("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = :PLIBERADOPARAENTREGA");
            q.SQL().Add(" WHERE DOCUMENTO = :PDOCUMENTO and Codempresa = :PCodEmpresa AND TIPO = :PTIPO");
            q.ParamByName("PLIBERADOPARAENTREGA").AsDate(data);
            q.ParamByName("PDOCUMENTO").AsString(documento);
            q.ParamByName("PCodEmpresa").AsString(codEmpresa);
            q.ParamByName("PTIPO").AsString(tipo);
            q.ExecSQL();
        }
        struct Partida {
            const char* condicao;
            const char* status;
        };
        // The conditions exclude one another, so an item matches at most one: E gets 02, L gets
        // 10, C gets 11 and other types get 01. Type D matches none and keeps its empty status,
        // and so does a null type, since SQL comparisons with null are not true.
        static const Partida partidas[] = {
            {"AND  TIPOENTREGA NOT IN ('E', 'L', 'C', 'D')", "01"},
            {"AND  TIPOENTREGA = 'E'", "02"},
            {"AND  TIPOENTREGA = 'L'", "10"},
            {"AND  TIPOENTREGA = 'C'", "11"},
        };
        for (const Partida& p : partidas) {
            TQueryBdeDbExpress q(&conexao);
            q.SQL().Add("UPDATE ENTREGAI SET STATUS = :PSTATUS, DATAINICIOSTATUS = :PDATAINICIOSTATUS,");
            q.SQL().Add("       HORAINICIOSTATUS = :PHORAINICIOSTATUS");
            q.SQL().Add(" WHERE IDENTREGAC = :PIDENTREGAC");
            // Leaves items that already have a status alone, so releasing again does not restart
            // them.
            q.SQL().Add("   AND COALESCE(STATUS, '') = ''");
            q.SQL().Add(std::string("   ") + p.condicao);
            q.ParamByName("PSTATUS").AsString(p.status);
            q.ParamByName("PDATAINICIOSTATUS").AsDate(data);
            q.ParamByName("PHORAINICIOSTATUS").AsString(hora);
            q.ParamByName("PIDENTREGAC").AsInteger(idEntregaC);
            q.ExecSQL();
        }
        // Must come after the loop. An L item to be collected at the releasing branch first gets
        // 10 with its start date and time, then becomes R with 01 here; in the opposite order its
        // status would no longer be empty and the loop would skip the date and time.
        TQueryBdeDbExpress q(&conexao);
        q.SQL().Add("UPDATE ENTREGAI SET TIPOENTREGA = 'R', STATUS = '01'");
        q.SQL().Add(" WHERE IDENTREGAC = :PIDENTREGAC AND TIPOENTREGA = 'L' AND FILIALRETIRADA = :PCODEMPRESA");
        q.ParamByName("PIDENTREGAC").AsInteger(idEntregaC);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao liberar a entrega!\r") + e.what());
    }
}

bool CancelaLiberacaoEntrega(int idEntregaC, const std::string& codEmpresa, plat::db::Connection& conexao) {
    try {
        {
            TQueryBdeDbExpress q(&conexao);
            q.SQL().Add("update EntregaC set LiberadoParaEntrega = null");
            q.SQL().Add(" where EntregaC.IdEntregaC = :PIDENTRECAC and EntregaC.CodEmpresa = :PCODEMPRESA");
            q.ParamByName("PIDENTRECAC").AsInteger(idEntregaC);
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ExecSQL();
        }
        {
            TQueryBdeDbExpress q(&conexao);
            // TIPOENTREGA is not touched: an item turned into R stays R, and a new release gives
            // it 01 through the first condition.
            q.SQL().Add("update EntregaI set Status = null, DataInicioStatus = null, HoraInicioStatus = null,");
            q.SQL().Add("       DataEntrega = null");
            q.SQL().Add(" where EntregaI.IdEntregaC = :PIDENTREGAC and EntregaI.CodEmpresa = :PCODEMPRESA");
            q.ParamByName("PIDENTREGAC").AsInteger(idEntregaC);
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ExecSQL();
        }
        // Logged last, so a failed update leaves no entry.
        TMovlog log;
        log.Nometab = "ENTREGAC";
        log.Acao = "A";
        log.Data = plat::Date();
        log.Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
        log.Observacao = "Atualizou LIBERADOPARAENTREGA da ENTREGAC e STATUS da ENTREGAI para null.";
        TMovlogDao(conexao).insere(log);
        return true;
    } catch (const plat::db::EDatabaseError& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao cancelar a entrega. ") + e.what());
    }
}
