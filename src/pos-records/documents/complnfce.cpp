/*
 * Reads and rewrites one Complnfce row, found by company, document number and series. Both methods
 * share one key condition and pass the series through the same conversion before binding it, so
 * they address the same row. The read converts the series back for display, which lets a record
 * from buscar be changed and handed straight to alterar. Dates are written through a local helper
 * that turns unset values into null. There is no insert or delete here.
 */
#include "pos-records/documents/complnfce.h"

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"

using namespace dbacesso;

namespace {

// The leading space separates this from the SQL it is appended to. The condition 1=1 is true for
// every row and only lets each real condition start with And. Both statements use it, so a change
// to the key here needs matching binds in both methods.
const char* const kChaveComplnfce = " Where 1=1 And CODEMPRESA = :CODEMPRESA And NUMNFCE = :NUMNFCE And SERIE = :SERIE";

// In this format mm is the month and nn the minutes. For example, 5 March 2024 at 14:07:09 and 250
// milliseconds gives "2024-03-05 14:07:09.250".
std::string TextoDataHoraComplnfce(TDateTime v) { return plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v); }

// A moment travels as text (the server keeps the milliseconds); an unset one is null, never the
// date type's zero (30/12/1899).
void DataHoraRegraB(plat::db::Query& q, const char* param, TDateTime v) {
    // The test is on the day count, so 0 and negative values both become null. A value of 45000.5,
    // noon on 15/03/2023, is above zero and is written as text.
    if (v.value > 0) q.ParamByName(param).AsString(TextoDataHoraComplnfce(v));
    else q.ParamByName(param).Clear();
}

} // namespace

std::unique_ptr<TComplnfce> TComplnfceDao::buscar(const std::string& codEmpresa, const std::string& numNfce,
                                                  const std::string& serie) {
    plat::db::Query q(conexao_);
    // The std::string wrapper is needed because two character pointers cannot be joined with +. A
    // new column has to be added in four places: this list, the reads below, and the Set list and
    // binds in alterar.
    q.SetSQL(std::string(
        "Select Complnfce.Codempresa, Complnfce.Numnfce, Complnfce.Serie, Complnfce.Status, "
        "Complnfce.Chaveacesso, Complnfce.Nfceassinadaxml, Complnfce.Retornoautorizacaoxml, "
        "Complnfce.Cancelamentoxml, Complnfce.Protocolo, Complnfce.Datahoraprotocolo, Complnfce.Impdanfe, "
        "Complnfce.Tipoambiente, Complnfce.Motivocanc, Complnfce.Statuscontingencia, "
        "Complnfce.Cancelassinadaxml, Complnfce.Protnfeassinadaxml, Complnfce.Sitservxml, "
        "Complnfce.Recebimentoxml, Complnfce.Statusproc, Complnfce.Datahoraemissao, "
        "Complnfce.Ultimatransmissao, Complnfce.Ultimoretornosefaz, Complnfce.Sincemissao, "
        "Complnfce.Sinccancelamento, Complnfce.Sincerro, Complnfce.Xmllote, Complnfce.Cpfcnpj, "
        "Complnfce.IdEstrangeiro, Complnfce.Nome, Complnfce.Email, Complnfce.Qrcode, Complnfce.VersaoLayout, "
        "Complnfce.CODRETORNOSEFAZ, Complnfce.CHAVEACESSOORIGINAL, Complnfce.DATAHORACONSULTA, "
        "Complnfce.CONTACONSULTA") +
             " From Complnfce" + kChaveComplnfce);
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "NUMNFCE", numNfce);
    // Converts to the form used in the key, with the first flag true. Without this step a caller's
    // "1" and "001" would be searched as different texts.
    Texto(q, "SERIE", TFuncoes::converteSerie(serie, true, false));
    q.Open();
    // Being at the end right after opening means no row matched. Otherwise only the current row is
    // read, and the query never advances.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TComplnfce>();
    r->Codempresa = LeTexto(q, "CODEMPRESA");
    r->Numnfce = LeTexto(q, "NUMNFCE");
    r->Serie = LeTexto(q, "SERIE");
    r->Status = LeTexto(q, "STATUS");
    r->Chaveacesso = LeTexto(q, "CHAVEACESSO");
    r->Nfceassinadaxml = LeTexto(q, "NFCEASSINADAXML");
    r->Retornoautorizacaoxml = LeTexto(q, "RETORNOAUTORIZACAOXML");
    r->Cancelamentoxml = LeTexto(q, "CANCELAMENTOXML");
    r->Protocolo = LeTexto(q, "PROTOCOLO");
    r->Datahoraprotocolo = LeDataHora(q, "DATAHORAPROTOCOLO");
    r->Impdanfe = LeTexto(q, "IMPDANFE");
    r->Tipoambiente = LeTexto(q, "TIPOAMBIENTE");
    r->Motivocanc = LeTexto(q, "MOTIVOCANC");
    r->Statuscontingencia = LeTexto(q, "STATUSCONTINGENCIA");
    r->Cancelassinadaxml = LeTexto(q, "CANCELASSINADAXML");
    r->Protnfeassinadaxml = LeTexto(q, "PROTNFEASSINADAXML");
    r->Sitservxml = LeTexto(q, "SITSERVXML");
    r->Recebimentoxml = LeTexto(q, "RECEBIMENTOXML");
    r->Statusproc = LeTexto(q, "STATUSPROC");
    r->Datahoraemissao = LeDataHora(q, "DATAHORAEMISSAO");
    r->Ultimatransmissao = LeDataHora(q, "ULTIMATRANSMISSAO");
    r->Ultimoretornosefaz = LeTexto(q, "ULTIMORETORNOSEFAZ");
    r->Sincemissao = LeInteiro(q, "SINCEMISSAO");
    r->Sinccancelamento = LeInteiro(q, "SINCCANCELAMENTO");
    r->Sincerro = LeTexto(q, "SINCERRO");
    r->Xmllote = LeTexto(q, "XMLLOTE");
    r->Cpfcnpj = LeTexto(q, "CPFCNPJ");
    r->IdEstrangeiro = LeTexto(q, "IDESTRANGEIRO");
    r->Nome = LeTexto(q, "NOME");
    r->Email = LeTexto(q, "EMAIL");
    r->Qrcode = LeTexto(q, "QRCODE");
    r->VersaoLayout = LeTexto(q, "VERSAOLAYOUT");
    r->CODRETORNOSEFAZ = LeTexto(q, "CODRETORNOSEFAZ");
    r->CHAVEACESSOORIGINAL = LeTexto(q, "CHAVEACESSOORIGINAL");
    r->DATAHORACONSULTA = LeDataHora(q, "DATAHORACONSULTA");
    r->CONTACONSULTA = LeInteiro(q, "CONTACONSULTA");
    // Here the first flag is false, giving the display form. It runs after the raw column is
    // loaded because it replaces that value in place.
    r->Serie = TFuncoes::converteSerie(r->Serie, false, false);
    return r;
}

// Overwrites every non-key column with what the record holds, so a partly filled record replaces
// stored data with its defaults, such as 0 in CONTACONSULTA. Start from a record returned by
// buscar. The key columns are not in the Set list: changing one in the record aims the update at
// another row instead of renaming this one.
bool TComplnfceDao::alterar(const TComplnfce& r) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string(
        "Update Complnfce Set Status = :Status, Chaveacesso = :Chaveacesso, Nfceassinadaxml = "
        ":Nfceassinadaxml, Retornoautorizacaoxml = :Retornoautorizacaoxml, Cancelamentoxml = "
        ":Cancelamentoxml, Protocolo = :Protocolo, Datahoraprotocolo = :Datahoraprotocolo, Impdanfe = "
        ":Impdanfe, Tipoambiente = :Tipoambiente, Motivocanc = :Motivocanc, Statuscontingencia = "
        ":Statuscontingencia, Cancelassinadaxml = :Cancelassinadaxml, Protnfeassinadaxml = "
        ":Protnfeassinadaxml, Sitservxml = :Sitservxml, Recebimentoxml = :Recebimentoxml, Statusproc = "
        ":Statusproc, Datahoraemissao = :Datahoraemissao, Ultimatransmissao = :Ultimatransmissao, "
        "Ultimoretornosefaz = :Ultimoretornosefaz, Sincemissao = :Sincemissao, Sinccancelamento = "
        ":Sinccancelamento, Sincerro = :Sincerro, Xmllote = :Xmllote, Cpfcnpj = :Cpfcnpj, IdEstrangeiro = "
        ":IdEstrangeiro, Nome = :Nome, Email = :Email, Qrcode = :Qrcode, VersaoLayout = :VersaoLayout, "
        "CODRETORNOSEFAZ = :CODRETORNOSEFAZ, CHAVEACESSOORIGINAL = :CHAVEACESSOORIGINAL, DATAHORACONSULTA = "
        ":DATAHORACONSULTA, CONTACONSULTA = :CONTACONSULTA") +
             kChaveComplnfce);
    Texto(q, "Codempresa", r.Codempresa);
    Texto(q, "Numnfce", r.Numnfce);
    // Undoes the display conversion made by buscar. Binding r.Serie as it stands could miss the
    // row that the record came from.
    Texto(q, "Serie", TFuncoes::converteSerie(r.Serie, true, false));
    Texto(q, "Status", r.Status);
    Texto(q, "Chaveacesso", r.Chaveacesso);
    // The XML documents are bound with Blob instead of Texto, as are Qrcode and VersaoLayout
    // further down. Keep the matching helper when adding or moving a column.
    Blob(q, "Nfceassinadaxml", r.Nfceassinadaxml);
    Blob(q, "Retornoautorizacaoxml", r.Retornoautorizacaoxml);
    Blob(q, "Cancelamentoxml", r.Cancelamentoxml);
    Texto(q, "Protocolo", r.Protocolo);
    DataHoraRegraB(q, "Datahoraprotocolo", r.Datahoraprotocolo);
    Texto(q, "Impdanfe", r.Impdanfe);
    Texto(q, "Tipoambiente", r.Tipoambiente);
    Texto(q, "Motivocanc", r.Motivocanc);
    Texto(q, "Statuscontingencia", r.Statuscontingencia);
    Blob(q, "Cancelassinadaxml", r.Cancelassinadaxml);
    Blob(q, "Protnfeassinadaxml", r.Protnfeassinadaxml);
    Blob(q, "Sitservxml", r.Sitservxml);
    Blob(q, "Recebimentoxml", r.Recebimentoxml);
    Texto(q, "Statusproc", r.Statusproc);
    DataHoraRegraB(q, "Datahoraemissao", r.Datahoraemissao);
    DataHoraRegraB(q, "Ultimatransmissao", r.Ultimatransmissao);
    Texto(q, "Ultimoretornosefaz", r.Ultimoretornosefaz);
    Inteiro(q, "Sincemissao", r.Sincemissao);
    Inteiro(q, "Sinccancelamento", r.Sinccancelamento);
    Texto(q, "Sincerro", r.Sincerro);
    Blob(q, "Xmllote", r.Xmllote);
    Texto(q, "Cpfcnpj", r.Cpfcnpj);
    Texto(q, "IdEstrangeiro", r.IdEstrangeiro);
    Texto(q, "Nome", r.Nome);
    Texto(q, "Email", r.Email);
    Blob(q, "Qrcode", r.Qrcode);
    Blob(q, "VersaoLayout", r.VersaoLayout);
    Texto(q, "CODRETORNOSEFAZ", r.CODRETORNOSEFAZ);
    Texto(q, "CHAVEACESSOORIGINAL", r.CHAVEACESSOORIGINAL);
    DataHoraRegraB(q, "DATAHORACONSULTA", r.DATAHORACONSULTA);
    Inteiro(q, "CONTACONSULTA", r.CONTACONSULTA);
    // Only the execution is inside the try, so an error raised while binding leaves unchanged.
    // Errors in buscar are not wrapped either.
    try {
        q.ExecSQL();
    } catch (const std::exception& e) {
        // Rethrows as the platform exception, with a message built from the operation, this
        // class's name and the original error, so callers can tell which write failed.
        throw plat::Exception(MensagemErroGravacao("atualizar", "TComplnfceDao", e));
    }
    // A failed execution has already left by exception, so this is the only value the method
    // returns.
    return true;
}
