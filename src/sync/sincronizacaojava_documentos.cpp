// Upload of what the till produced: its fiscal documents by the till's mode, the returns that
// became customer credits and the daily reductions. A document is marked only after the service
// accepted it, mark and failure-text reset in one transaction; the first failure stops the step.
#include <memory>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "devices-interface/controlepdv.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "posdata-interface/dmpdvfisc.h"
#include "records/parametros.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/bindings/reducaoz.h"
#include "sync/pontoparada.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// Legends passed as the second argument of AdicionaLinhaGrid. In this code its first argument is 0
// for progress, 1 for a completed upload and 3 for a failure that ends a step.
const char* const kLegendaDocumento = "Documento fiscal";
const char* const kLegendaDevolucao = "Documento fiscal de ";
const char* const kLegendaReducao = "Redução Z";

// One mode holds for a whole run of the document step and picks the selection, the builder, the
// service operation and the table that gets the mark, so a new mode needs a branch in each switch
// over it.
enum class TModoDocumentos { NFCe, SatMfe, Impressora };

// The order of the tests is a priority: with UsaNFCe and UsaSatCfe both set the till works as
// NFC-e. Missing parameters, or none of the three flags, fall back to the printer.
TModoDocumentos Modo(const TParamsEcf* p) {
    if (p && p->UsaNFCe) return TModoDocumentos::NFCe;
    if (p && (p->UsaSatCfe || p->UsaMFe)) return TModoDocumentos::SatMfe;
    return TModoDocumentos::Impressora;
}

// A column that is absent from the selection and one that is NULL both come back as an empty
// string, so callers can use the same call on selections whose columns differ.
std::string TextoSeHouver(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The keys of the last document built in the step: the row that gets the failure text.
struct TChaveDocumento {
    // Stays false until a document of the step has been built, so a failure while the selections
    // are opened has no row to write its text to.
    bool conhecida = false;
    std::string numero;     // NFC-e number, SAT internal number or coupon
    std::string serie;      // NFC-e series or SAT serial
    // Filled for printer coupons alone; the other two modes leave it empty and identify the row by
    // serie instead.
    std::string pdv;
    std::string codEmpresa;
};

// Returns a query that is already open and stands on its first row, or at Eof when nothing
// matched. The caller owns it, and the connection must outlive it. Values are bound as text
// parameters, not joined into the SQL.
std::unique_ptr<plat::db::Query> Abre(plat::db::Connection& c, const std::string& sql,
                                      const std::vector<std::pair<const char*, std::string>>& parametros = {}) {
    auto q = std::make_unique<plat::db::Query>(c);
    q->SetSQL(sql);
    // The parameters come from the SQL text, so SetSQL has to run before them and Open after them.
    for (const auto& [nome, valor] : parametros) q->ParamByName(nome).AsString(valor);
    q->Open();
    return q;
}

} // namespace

// ---- Selections ---------------------------------------------------------------------------------

// One row per document: the builder reads the items itself, so each document goes up once.
std::string TSincronizacaoJava::SqlNFCePendentes(bool contingencia) {
    // Two halves joined by UNION ALL. The first takes notes that have an order, a settlement and
    // items; the second takes cancelled notes without asking for those and fills the settlement
    // columns with zeros. Both lists must keep the same columns in the same order, so a column
    // added to one needs a partner in the other. Digital wallet payments are summed in a subquery
    // because a join would repeat the note once per payment.
    std::string sql =
        "SELECT NFSAIDC.*, PEDIDOC.CODPEDIDOIMPORTADO, COMPLNFCE.CHAVEACESSO, COMPLNFCE.TIPOAMBIENTE, "
        "COMPLNFCE.MOTIVOCANC, COMPLNFCE.XMLLOTE, COMPLNFCE.IMPDANFE, COMPLNFCE.QRCODE, ENCEFAT.VLRACRESCIMO, "
        "ENCEFAT.VLRCARTAO, ENCEFAT.VLRCHEQUE, ENCEFAT.VLRCHPREDATADO, ENCEFAT.VLRCONVENIO, ENCEFAT.VLRDESCONTO, "
        "ENCEFAT.VLRDINHEIRO, ENCEFAT.VLRFINANC, ENCEFAT.VLRFINLIQ, ENCEFAT.VLRRECEBER, ENCEFAT.VLRTICKET, "
        "ENCEFAT.VLRTROCO, PEDIDOC.CLIENTEPROSPECCAOWEB, ENCEFAT.TROCA, "
        "CAST(0 AS DOUBLE PRECISION) AS TOTALRATEADO, "
        "COALESCE((SELECT SUM(PAGAMENTODIGITAL.VALOR) FROM PAGAMENTODIGITAL "
        "  WHERE PAGAMENTODIGITAL.CODEMPRESA = NFSAIDC.CODEMPRESA AND PAGAMENTODIGITAL.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "  AND PAGAMENTODIGITAL.CODPEDIDO = NFSAIDC.CODPEDIDO), 0) AS VLRCARTEIRADIGITAL, "
        "COMPLNFCE.STATUS "
        "FROM NFSAIDC "
        "INNER JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = NFSAIDC.CODEMPRESA AND ENCEFAT.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "  AND ENCEFAT.CODPEDIDO = NFSAIDC.CODPEDIDO "
        "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "  AND PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO "
        "LEFT JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.SERIE = NFSAIDC.SERIE "
        "  AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
        "WHERE EXISTS (SELECT 1 FROM NFSAIDI WHERE NFSAIDI.CODEMPRESA = NFSAIDC.CODEMPRESA "
        "  AND NFSAIDI.NUMNF = NFSAIDC.NUMNF AND NFSAIDI.SERIE = NFSAIDC.SERIE AND NFSAIDI.CODPEDIDO = NFSAIDC.CODPEDIDO) "
        "AND ((NFSAIDC.SINCRONIZADO = 'N' AND COMPLNFCE.STATUS = 'A')";
    // Contingency notes have a flag of their own. A note sent while its STATUS is 'T' gets
    // SINCRONIZADOCONTINGENCIA = 'S' and keeps SINCRONIZADO = 'N', so the first condition picks it
    // up again once the STATUS becomes 'A'. A NULL flag counts as not sent.
    if (contingencia)
        sql += " OR (COALESCE(NFSAIDC.SINCRONIZADOCONTINGENCIA, 'N') = 'N' AND COMPLNFCE.STATUS = 'T')";
    // This parenthesis closes the one opened before the SINCRONIZADO test. It keeps the optional
    // OR inside the group, so the EXISTS test on the items applies to contingency notes as well.
    sql +=
        ") "
        "UNION ALL "
        "SELECT NFSAIDC.*, NFSAIDC.CODDAV AS CODPEDIDOIMPORTADO, COMPLNFCE.CHAVEACESSO, COMPLNFCE.TIPOAMBIENTE, "
        "COMPLNFCE.MOTIVOCANC, COMPLNFCE.XMLLOTE, COMPLNFCE.IMPDANFE, COMPLNFCE.QRCODE, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRACRESCIMO, CAST(0 AS DOUBLE PRECISION) AS VLRCARTAO, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRCHEQUE, CAST(0 AS DOUBLE PRECISION) AS VLRCHPREDATADO, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRCONVENIO, CAST(0 AS DOUBLE PRECISION) AS VLRDESCONTO, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRDINHEIRO, CAST(0 AS DOUBLE PRECISION) AS VLRFINANC, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRFINLIQ, CAST(0 AS DOUBLE PRECISION) AS VLRRECEBER, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRTICKET, CAST(0 AS DOUBLE PRECISION) AS VLRTROCO, "
        "CAST('' AS VARCHAR(20)) AS CLIENTEPROSPECCAOWEB, CAST(0 AS DOUBLE PRECISION) AS TROCA, "
        "CAST(0 AS DOUBLE PRECISION) AS TOTALRATEADO, CAST(0 AS DOUBLE PRECISION) AS VLRCARTEIRADIGITAL, "
        "COMPLNFCE.STATUS "
        "FROM NFSAIDC "
        "INNER JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.SERIE = NFSAIDC.SERIE "
        "  AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
        "WHERE NFSAIDC.SINCRONIZADO = 'N' AND NFSAIDC.CANCELADO = 'S' AND COMPLNFCE.STATUS IN ('A', 'C')";
    return sql;
}

// The settings table is the program's own name (PARAMFE or PARASAT), never outside input.
std::string TSincronizacaoJava::SqlCFePendentes(bool mfe) {
    // The same statement serves both kinds of equipment; the two settings tables are read through
    // identical column names, so a column used here must exist in both.
    const std::string t = mfe ? "PARAMFE" : "PARASAT";
    // Shared by both halves of the union, which keeps their leading columns identical. It ends
    // with a comma because each half goes on with its own order and settlement columns.
    const std::string inicio =
        "SELECT COMPLCFESAT.CHAVEACESSO, COMPLCFESAT.NUMCUPOMSAT, COMPLCFESAT.QRCODE, COMPLCFESAT.MOTIVOCANC, "
        "COMPLCFESAT.STATUS, COMPLCFESAT.CFEXML, COMPLCFESAT.CANCELAMENTOXML, "
        "CAST(0 AS DOUBLE PRECISION) AS VLRISENTAICMS, CAST(0 AS DOUBLE PRECISION) AS VLROUTRASICMS, "
        "CAST(0 AS DOUBLE PRECISION) AS TOTALRETIDOPIS, CAST(0 AS DOUBLE PRECISION) AS TOTALRETIDOCOFINS, " +
        t + ".NUMEROSERIE, " + t + ".CODATIVACAO, " + t + ".FABRICANTE, CFESATC.*, ";
    // The settings row is matched by company and by serial number, so a document is selected while
    // its equipment is still registered there; one issued by an unregistered serial stays out of
    // the result.
    const std::string juncao =
        "FROM COMPLCFESAT "
        "INNER JOIN CFESATC ON CFESATC.CODEMPRESA = COMPLCFESAT.CODEMPRESA "
        "  AND CFESATC.NUMEROSERIE = COMPLCFESAT.NUMEROSERIE AND CFESATC.NUMCUPOMINTERNO = COMPLCFESAT.NUMCUPOMINTERNO "
        "INNER JOIN " + t + " ON " + t + ".CODEMPRESA = CFESATC.CODEMPRESA AND " + t +
        ".NUMEROSERIE = CFESATC.NUMEROSERIE ";
    // A NULL mark counts as pending here. The text has no trailing space, which is why the pieces
    // appended to it start with one.
    const std::string condicao = "WHERE COALESCE(CFESATC.SINCRONIZADO, 'N') = 'N' AND COMPLCFESAT.STATUS = 'A'";
    // The first half reads the order and the settlement; the second, limited to cancelled
    // documents, replaces those columns with typed blanks and zeros. The CASTs give both halves
    // matching column types, and the order of names must stay equal on both sides.
    return inicio +
           "PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.OBSERVACAO, PEDIDOC.CODPRAZO, ENCEFAT.VLRACRESCIMO, "
           "ENCEFAT.VLRDESCONTO, ENCEFAT.VLRCHEQUE, ENCEFAT.VLRCHPREDATADO, ENCEFAT.VLRCONVENIO, ENCEFAT.VLRDINHEIRO, "
           "ENCEFAT.VLRTROCO, ENCEFAT.VLRRECEBER, ENCEFAT.VLRCARTAO, ENCEFAT.VLRFINANC, ENCEFAT.VLRFINLIQ, "
           "ENCEFAT.VLRBANCO, ENCEFAT.VLRTICKET, PEDIDOC.CLIENTEPROSPECCAOWEB, ENCEFAT.TROCA " +
           juncao +
           "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = CFESATC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = CFESATC.TIPOPEDIDO "
           "  AND PEDIDOC.CODPEDIDO = CFESATC.CODPEDIDO "
           "INNER JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = CFESATC.CODEMPRESA AND ENCEFAT.TIPOPEDIDO = CFESATC.TIPOPEDIDO "
           "  AND ENCEFAT.CODPEDIDO = CFESATC.CODPEDIDO " +
           condicao + " UNION ALL " + inicio +
           "CAST('' AS VARCHAR(20)) AS CODPEDIDOIMPORTADO, CAST('' AS VARCHAR(500)) AS OBSERVACAO, "
           "CAST('' AS VARCHAR(60)) AS CODPRAZO, CAST(0 AS DOUBLE PRECISION) AS VLRACRESCIMO, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRDESCONTO, CAST(0 AS DOUBLE PRECISION) AS VLRCHEQUE, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRCHPREDATADO, CAST(0 AS DOUBLE PRECISION) AS VLRCONVENIO, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRDINHEIRO, CAST(0 AS DOUBLE PRECISION) AS VLRTROCO, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRRECEBER, CAST(0 AS DOUBLE PRECISION) AS VLRCARTAO, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRFINANC, CAST(0 AS DOUBLE PRECISION) AS VLRFINLIQ, "
           "CAST(0 AS DOUBLE PRECISION) AS VLRBANCO, CAST(0 AS DOUBLE PRECISION) AS VLRTICKET, "
           "CAST('' AS VARCHAR(20)) AS CLIENTEPROSPECCAOWEB, CAST(0 AS DOUBLE PRECISION) AS TROCA " +
           juncao + condicao + " AND CFESATC.CANCELADO = 'S'";
}

// A coupon with a zero total goes up if it was cancelled; a zero total that was not cancelled is
// left out and keeps its 'N'. There is no company filter, so the mark must use the CODEMPRESA of
// the row and not that of the till.
std::string TSincronizacaoJava::SqlCuponsPendentes() {
    return "SELECT * FROM ENCERRA WHERE SINCRONIZADO = 'N' AND (TOTALVENDA > 0 OR (TOTALVENDA = 0 AND "
           "CANCELADO = 'S')) ORDER BY CODEMPRESA, PDV, CUPOM";
}

namespace {

// CREDITOS keeps its mark as the number 0 or 1, unlike the 'N' and 'S' of the document tables.
// MarcaCreditoSincronizado repeats the TIPODOCUMENTO and TIPOREGISTRO tests, so a change here must
// be made there too.
const char* const kCondicaoDevolucoes =
    "WHERE CREDITOS.CODEMPRESA = :PCODEMPRESA AND CREDITOS.TIPODOCUMENTO = '51' AND CREDITOS.TIPOREGISTRO = 'C' "
    "AND CREDITOS.SINCRONIZADO = 0";
// Column fragments placed in the middle of both return selections. This one ends with a comma
// because more columns follow it.
const char* const kColunasClienteDevolucao =
    "CLIENTE.CGCCPF AS CNPJCPF, CLIENTE.ENDERECO, CLIENTE.NOME, CLIENTE.CODCLIENTE AS CODIGOCLIE, ";
// Closes the column list, so it ends with a space and no comma: FROM comes right after it.
const char* const kColunasFimDevolucao =
    "'S' AS GERACREDITO, PEDIDOC.TOTALPEDIDO AS TOTALVENDA, PEDIDOC.OBSERVACAO AS OBS, "
    "CREDITOS.USUALTERACAO AS USUARIO, CREDITOS.USUARIOINC AS OPERADOR ";

} // namespace

// The original note is found by cutting up CODPEDIDOORIGINAL: characters 1 and 2 are the series
// and 3 to 8 the number, which gets '00' in front. With '01123456' the join looks for SERIE '01'
// and NUMNF '00123456'. A return whose original note is not found is not selected.
std::string TSincronizacaoJava::SqlDevolucoesNFCe() {
    return std::string(
               "SELECT PEDIDOC.CODPEDIDO, NFSAIDC.SERIE, NFSAIDC.NUMNF, PEDIDOC.DATAPEDIDO AS DATAHORACUPOM, "
               "PEDIDOC.CODEMPRESA AS FILIALECF, NFSAIDC.CANCELADO, 'S' AS FINALIZADO, ") +
           kColunasClienteDevolucao + "NFSAIDC.DATASAIDA AS DATAENCERRAMENTO, " + kColunasFimDevolucao +
           "FROM CREDITOS "
           "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = CREDITOS.CODEMPRESA AND PEDIDOC.CODPEDIDO = CREDITOS.DOCUMENTO "
           "INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = PEDIDOC.CODEMPRESA "
           "  AND NFSAIDC.SERIE = SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 1 FOR 2) "
           "  AND NFSAIDC.NUMNF = '00' || SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 3 FOR 6) "
           "INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = CREDITOS.CODCLIENTE " +
           kCondicaoDevolucoes;
}

// Here CODPEDIDOORIGINAL is read as printer data: '02123456' leads to PDV '0002' and CUPOM
// '123456'. The printer's registration is matched by characters 2 to 4 of ENCERRA.MAQUINA, so
// '0002' looks for '002'. That join is a LEFT JOIN, so a return still goes up when the
// registration is missing, with those columns NULL.
std::string TSincronizacaoJava::SqlDevolucoesECF() {
    return std::string(
               "SELECT PEDIDOC.CODPEDIDO, SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 3 FOR 6) AS COODEVOLVIDO, "
               "SUBSTRING(CREDITOS.DOCUMENTO FROM 3 FOR 6) AS COO, ENCERRA.CCF, PEDIDOC.DATAPEDIDO AS DATAHORACUPOM, "
               "PEDIDOC.CODEMPRESA AS FILIALECF, ENCERRA.PDV, ENCERRA.CANCELADO, ENCERRA.FINALIZADO, "
               "PDVFISC.MFADICIONAL, PDVFISC.TIPOECF, PDVFISC.MARCA AS MARCAECF, PDVFISC.MODELO AS MODELOECF, "
               "PDVFISC.VERSAOSB, PDVFISC.DATAINSTALACAOSB AS DATAHORAINSTALACAOSB, PDVFISC.MAQUINA AS NUMEROMAQUINA, "
               "PDVFISC.NUMEROORDEMECF AS NUMEROORDEM, PDVFISC.CODIGONACIONAL, ") +
           kColunasClienteDevolucao + "PEDIDOC.DATAPEDIDO AS DATAENCERRAMENTO, " + kColunasFimDevolucao +
           "FROM CREDITOS "
           "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = CREDITOS.CODEMPRESA AND PEDIDOC.CODPEDIDO = CREDITOS.DOCUMENTO "
           "INNER JOIN ENCERRA ON ENCERRA.CODEMPRESA = PEDIDOC.CODEMPRESA "
           "  AND ENCERRA.PDV = '00' || SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 1 FOR 2) "
           "  AND ENCERRA.CUPOM = SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 3 FOR 6) "
           "LEFT JOIN PDVFISC ON PDVFISC.MAQUINA = SUBSTRING(ENCERRA.MAQUINA FROM 2 FOR 3) "
           "  AND PDVFISC.CODEMPRESA = ENCERRA.CODEMPRESA "
           "INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = CREDITOS.CODCLIENTE " +
           kCondicaoDevolucoes;
}

// The inner join drops a reduction that has no REDUCAOZ_C row for the same printer, serial number
// and date. Rows come oldest first, so the days go up in their own order.
std::string TSincronizacaoJava::SqlReducoesPendentes() {
    return "SELECT REDUCOESZ.*, REDUCAOZ_C.*, REDUCAOZ_C.TOTALIZADORGERAL AS GRADTOTAL "
           "FROM REDUCOESZ "
           "INNER JOIN REDUCAOZ_C ON REDUCAOZ_C.MAQUINA = REDUCOESZ.MAQUINA AND REDUCAOZ_C.NUMSERIE = REDUCOESZ.NUMSERIE "
           "  AND REDUCAOZ_C.DATAREDUCAO = REDUCOESZ.DATAMOVIMENTO "
           "WHERE REDUCOESZ.CODEMPRESA = :PCODEMPRESA AND REDUCOESZ.MAQUINA = :PMAQUINA "
           "AND REDUCOESZ.NUMSERIE = :PNUMSERIE AND REDUCOESZ.SINCRONIZADO = 'N' "
           "ORDER BY REDUCOESZ.DATAMOVIMENTO";
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaNFCePendentes() {
    // Contingency notes are left out unless the branch flag is on and the company's setting is
    // exactly 1. A missing branch, a missing PARAMECF row and a NULL setting all leave them out.
    bool contingencia = false;
    if (filial_ && filial_->UtilizaMirvanoCheckout) {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT SINCNFCECONTINGENCIAJAVA FROM PARAMECF WHERE CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(dados_.codEmpresa);
        q.Open();
        contingencia = !q.Eof() && !q.Fields(0).IsNull() && q.Fields(0).AsInteger() == 1;
    }
    return Abre(*conexao_, SqlNFCePendentes(contingencia));
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaCFePendentes() {
    // UsaMFe decides between the two settings tables; without parameters PARASAT is used.
    return Abre(*conexao_, SqlCFePendentes(dados_.params && dados_.params->UsaMFe));
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaCuponsPendentes() {
    // Opened without parameters, because the selection covers the pending coupons of the whole
    // table.
    return Abre(*conexao_, SqlCuponsPendentes());
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaDevolucoesNFCe() {
    // The returns are limited to the till's own company, in contrast to the document selections,
    // which have no such filter.
    return Abre(*conexao_, SqlDevolucoesNFCe(), {{"PCODEMPRESA", dados_.codEmpresa}});
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaDevolucoesECF() {
    return Abre(*conexao_, SqlDevolucoesECF(), {{"PCODEMPRESA", dados_.codEmpresa}});
}

std::unique_ptr<plat::db::Query> TSincronizacaoJava::RetornaReducoesPendentes() {
    // Company, machine and serial number together restrict the result to the printer now attached.
    // MarcaReducaoSincronizada is later called with the same three values, so selection and mark
    // address the same rows.
    return Abre(*conexao_, SqlReducoesPendentes(),
                {{"PCODEMPRESA", dados_.codEmpresa}, {"PMAQUINA", dados_.maquina}, {"PNUMSERIE", dados_.serialImpressora}});
}

// ---- Operators -------------------------------------------------------------------------------------

int TSincronizacaoJava::IdUsuarioJavaOperador(const std::string& codOperador) {
    // The data module answers when it exists; otherwise the operator is looked up through CADOPER
    // and CADUSUA on this connection.
    if (TDmPdvFisc* dm = DmPdvFisc()) return dm->BuscaIdUsuarioJava(codOperador);
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT CADUSUA.IDUSUARIOJAVA FROM CADOPER INNER JOIN CADUSUA ON CADUSUA.USUARIO = CADOPER.USUARIO "
             "WHERE CADOPER.CODOPER = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(codOperador);
    q.Open();
    // Zero stands for an operator without a row or without a web user. SinalizaVendasSincronizadas
    // relies on this and sends nothing for values that are not above zero.
    return q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
}

// Asks the service which cash sessions are still open and, for those of this branch whose user has
// no pending document in the selection, reports that the sales are all synchronized. Sessions
// whose user still has documents are left to the end of the document step.
void TSincronizacaoJava::VerificaCaixasPendentes(plat::db::Query& documentos) {
    auto caixas = Porta().listaCaixasPendentes();
    if (!caixas) return;
    // Zero when there is no branch, and sessions are then compared with that zero.
    const std::int64_t idFilial = filial_ ? filial_->IdFilialJava : 0;
    bool lidos = false;
    std::vector<std::string> operadores;
    for (const auto& caixa : caixas->caixasAbertos) {
        if (!caixa || caixa->idFilial != idFilial) continue;
        // The operator codes are read once, at the first session of this branch, because the loop
        // runs the query to its end and a second pass would find no rows. If no session belongs to
        // the branch the cursor is not moved.
        if (!lidos) {
            for (; !documentos.Eof(); documentos.Next()) operadores.push_back(TextoSeHouver(documentos, "CODIGOOPERADOR"));
            lidos = true;
        }
        bool temDocumentos = false;
        std::string anterior;
        // Needed because anterior starts out empty: without it a first row with an empty operator
        // code would be taken for a repeat and skipped.
        bool primeiro = true;
        for (const std::string& codigo : operadores) {
            // Skips a code equal to the one just before it, to save a lookup. For '07', '07', '03'
            // there are two lookups; for '07', '03', '07' there are three, with the same outcome.
            if (!primeiro && codigo == anterior) continue;
            primeiro = false;
            anterior = codigo;
            if (IdUsuarioJavaOperador(codigo) == caixa->idUsuario) {
                temDocumentos = true;
                break;
            }
        }
        if (temDocumentos) continue;
        // The session carries the web user's number, so it is turned back into an operator code
        // first. When no code is found, the call returns at once.
        SinalizaVendasSincronizadas(RetornaCodigoOperador(static_cast<int>(caixa->idUsuario)));
    }
}

// Failures derived from std::exception end here, so a signal that does not get through cannot turn
// documents already sent and marked into a failed step.
void TSincronizacaoJava::SinalizaVendasSincronizadas(const std::string& codOperador) {
    if (codOperador.empty()) return;
    try {
        const int idUsuario = IdUsuarioJavaOperador(codOperador);
        if (idUsuario > 0) Porta().sinalizaTodasVendasComoSincronizadasECF(idUsuario, filial_ ? filial_->IdFilialJava : 0);
    } catch (const std::exception& e) {
        // Writing the log can fail as well. That failure is dropped for the same reason, since
        // callers run this in a loop over operators.
        try {
            GravaLogTexto("Erro ao sinalizar que todas as vendas para o operador foram sincronizadas - Motivo: " +
                          LimpaMensagemErro(e.what()));
        } catch (const std::exception&) {
        }
    }
}

// Keeps one entry per operator in order of first appearance, so an operator with many documents is
// signalled once. The linear search fits a list that holds the operators of one run.
void TSincronizacaoJava::AdicionaOperador(std::vector<std::string>& lista, const std::string& codigo) {
    for (const auto& c : lista)
        if (c == codigo) return;
    lista.push_back(codigo);
}

void TSincronizacaoJava::SinalizaOperadores(const std::vector<std::string>& lista) {
    // SinalizaVendasSincronizadas handles its own errors, so a failure for one operator does not
    // keep the next from being signalled.
    for (const auto& codigo : lista) SinalizaVendasSincronizadas(codigo);
}

// ---- Marks -----------------------------------------------------------------------------------------

namespace {

// Runs one statement on the connection it is given and leaves the transaction to the caller. The
// failure text has its own argument because it is bound as a blob. The marks name that parameter
// without a value, which resets the text; the error writers pass the message; the credit update
// has no blob at all.
void ExecutaComando(plat::db::Connection& c, const std::string& sql,
             const std::vector<std::pair<const char*, std::string>>& textos, const char* blob = nullptr,
             const std::string& valorBlob = std::string()) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : textos) q.ParamByName(nome).AsString(valor);
    if (blob) q.ParamByName(blob).AsBlobText(valorBlob);
    q.ExecSQL();
}

} // namespace

// The contingency argument chooses which of the two flags is set, and must describe the document
// that was actually sent. The caller opens and confirms the transaction. All the keys are plain
// strings, so exchanged arguments would still compile.
void TSincronizacaoJava::MarcaNFCeSincronizada(const std::string& numero, const std::string& serie, bool contingencia,
                                               const std::string& codEmpresa) {
    ExecutaComando(*conexao_,
            std::string("UPDATE NFSAIDC SET ") + (contingencia ? "SINCRONIZADOCONTINGENCIA" : "SINCRONIZADO") +
                " = 'S', ERRO_SINC_JAVA = :PVAZIO WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE AND NUMNF = :PNOTA",
            {{"PCODEMPRESA", codEmpresa}, {"PSERIE", serie}, {"PNOTA", numero}}, "PVAZIO");
}

// The row is found by the internal coupon number and the equipment's serial number, not by the
// number the SAT gave the coupon, which is used for display.
void TSincronizacaoJava::MarcaCFeSincronizado(const std::string& numCupomInterno, const std::string& numeroSerie,
                                              const std::string& codEmpresa) {
    ExecutaComando(*conexao_,
            "UPDATE CFESATC SET SINCRONIZADO = 'S', ERRO_SINC_JAVA = :PVAZIO WHERE CODEMPRESA = :PCODEMPRESA "
            "AND NUMEROSERIE = :PNUMEROSERIE AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO",
            {{"PCODEMPRESA", codEmpresa}, {"PNUMEROSERIE", numeroSerie}, {"PNUMCUPOMINTERNO", numCupomInterno}},
            "PVAZIO");
}

// The company is part of the key because coupon and till numbers can repeat between companies and
// the selection reads more than one. Note the order of the arguments: coupon first, then till.
void TSincronizacaoJava::MarcaCupomSincronizado(const std::string& cupom, const std::string& pdv,
                                                const std::string& codEmpresa) {
    ExecutaComando(*conexao_,
            "UPDATE ENCERRA SET SINCRONIZADO = 'S', ERRO_SINC_JAVA = :PVAZIO WHERE CODEMPRESA = :PCODEMPRESA "
            "AND PDV = :PPDV AND CUPOM = :PCUPOM",
            {{"PCODEMPRESA", codEmpresa}, {"PPDV", pdv}, {"PCUPOM", cupom}}, "PVAZIO");
}

// Writes the text alone. The synchronized flags stay as they were, so the note remains pending and
// the next run tries it again; a later success resets the text.
void TSincronizacaoJava::GravaErroNFCe(const std::string& numero, const std::string& serie,
                                       const std::string& codEmpresa, const std::string& erro) {
    ExecutaComando(*conexao_,
            "UPDATE NFSAIDC SET ERRO_SINC_JAVA = :PERRO WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE "
            "AND NUMNF = :PNUMNF",
            {{"PCODEMPRESA", codEmpresa}, {"PSERIE", serie}, {"PNUMNF", numero}}, "PERRO", erro);
}

// Uses the same three keys as MarcaCFeSincronizado, so text and mark land on the same row.
void TSincronizacaoJava::GravaErroCFe(const std::string& numCupomInterno, const std::string& numeroSerie,
                                      const std::string& codEmpresa, const std::string& erro) {
    ExecutaComando(*conexao_,
            "UPDATE CFESATC SET ERRO_SINC_JAVA = :PERRO WHERE CODEMPRESA = :PCODEMPRESA "
            "AND NUMEROSERIE = :PNUMEROSERIE AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO",
            {{"PCODEMPRESA", codEmpresa}, {"PNUMEROSERIE", numeroSerie}, {"PNUMCUPOMINTERNO", numCupomInterno}},
            "PERRO", erro);
}

// Counterpart of MarcaCupomSincronizado for failures; SINCRONIZADO is not touched and the coupon
// stays in the selection.
void TSincronizacaoJava::GravaErroCupom(const std::string& cupom, const std::string& pdv,
                                        const std::string& codEmpresa, const std::string& erro) {
    ExecutaComando(*conexao_,
            "UPDATE ENCERRA SET ERRO_SINC_JAVA = :PERRO WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV "
            "AND CUPOM = :PCUPOM",
            {{"PCODEMPRESA", codEmpresa}, {"PPDV", pdv}, {"PCUPOM", cupom}}, "PERRO", erro);
}

// On the process connection in a transaction of its own; a failure leaves the credit for the
// next cycle.
void TSincronizacaoJava::MarcaCreditoSincronizado(const std::string& documento, const std::string& codCliente) {
    TConexao& processo = TConexao::getInstancia();
    try {
        plat::db::Connection& c = processo.getConexao();
        // The transaction is opened and confirmed on the process connection, apart from the
        // IniciaTransacao and ConfirmaTransacao pair used for documents. The caller is not told
        // about a failure and goes on with the next return.
        processo.iniciaTransacao(1, &c);
        ExecutaComando(c,
                "UPDATE CREDITOS SET SINCRONIZADO = 1 WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = '51' "
                "AND DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'C'",
                {{"PCODEMPRESA", dados_.codEmpresa}, {"PDOCUMENTO", documento}, {"PCODCLIENTE", codCliente}});
        processo.confirmaTransacao(1, &c);
    } catch (const std::exception&) {
        // The rollback may throw too, for instance when the connection is what failed; letting
        // that out would stop the remaining returns.
        try {
            processo.cancelaTransacao(1);
        } catch (const std::exception&) {
        }
    }
}

void TSincronizacaoJava::MarcaReducaoSincronizada(const std::string& codEmpresa, const std::string& maquina,
                                                  TDateTime data, const std::string& numSerie) {
    plat::db::Query q(*conexao_);
    q.SetSQL("UPDATE REDUCOESZ SET SINCRONIZADO = 'S' WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA "
             "AND NUMSERIE = :PNUMSERIE AND DATAMOVIMENTO = :PDATAMOVIMENTO");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PMAQUINA").AsString(maquina);
    q.ParamByName("PNUMSERIE").AsString(numSerie);
    // The date is bound as a date value taken from the selected row, not as the text shown in the
    // grid, so the comparison does not depend on a display format.
    q.ParamByName("PDATAMOVIMENTO").AsDateTime(data);
    q.ExecSQL();
}

// Empties the document's tree while the owner still holds the object; the callers reset their
// pointer afterwards. Null is accepted because the failure path calls it without knowing whether a
// document had been built.
void TSincronizacaoJava::LiberaDocumento(cupom::TXMLCupomType* documento) {
    if (documento) documento->ClearChildNodes();
}

// ---- The steps -------------------------------------------------------------------------------------

bool TSincronizacaoJava::SincronizaDocumentosFiscais() {
    AdicionaLinhaGrid(0, kLegendaDocumento, "Iniciando sincronização de DOCs FISCAIS...");
    // These variables stand outside the try block because the failure path needs them: it releases
    // the documents, uses the keys to find the row for the error text and signals the operators
    // gathered so far.
    std::vector<std::string> operadores;
    std::string operadorAtual;
    std::shared_ptr<cupom::TXMLCupomType> documento, devolucao;
    TChaveDocumento chave;
    const TModoDocumentos modo = Modo(dados_.params);
    try {
        // Both pointers start out null. devolucoes stays null when the mode has no returns, and
        // the returns block further down depends on that.
        std::unique_ptr<plat::db::Query> devolucoes, documentos;
        // A till in NFS-e mode uses the printer's selections but sends no returns.
        const bool semDevolucoes = modo == TModoDocumentos::Impressora &&
                                   (dados_.controle ? dados_.controle->usaDocumentoEletronico()
                                                    : dados_.params && dados_.params->UsaNFSe);
        std::string sqlDocumentos;
        // The selections are opened before anything is sent. SAT and MFe have no return selection.
        switch (modo) {
            case TModoDocumentos::NFCe:
                devolucoes = RetornaDevolucoesNFCe();
                documentos = RetornaNFCePendentes();
                break;
            case TModoDocumentos::SatMfe:
                documentos = RetornaCFePendentes();
                break;
            case TModoDocumentos::Impressora:
                if (!semDevolucoes) devolucoes = RetornaDevolucoesECF();
                documentos = RetornaCuponsPendentes();
                break;
        }
        // Has to run before the uploads, while the selection still shows which operators have
        // documents waiting. Afterwards those rows would be marked, and this check could no longer
        // tell their operators from idle ones.
        VerificaCaixasPendentes(*documentos);
        // The check may have read the selection to its end.
        documentos->Close();
        // Opening again runs the selection anew and puts the cursor on the first row. Without it,
        // a check that had read to the end would leave the loop below at Eof and no document would
        // be sent.
        documentos->Open();
        for (; !documentos->Eof(); documentos->Next()) {
            plat::db::Query& linha = *documentos;
            std::string rotulo, operacao;
            bool contingencia = false;
            switch (modo) {
                case TModoDocumentos::NFCe:
                    documento = Auxiliar().MontaNFCe(linha, filial_.get());
                    // The builder may give no document for a row; that row is neither sent nor
                    // marked and stays pending. This continue belongs to the for loop, not to the
                    // switch, so the next row follows.
                    if (!documento) continue;
                    rotulo = "NFC-e " + documento->Get_numeroNFCe();
                    // The keys are copied as text from the row, so both the mark and the error
                    // text can use them without going back to the query.
                    chave = {true, TextoSeHouver(linha, "NUMNF"), TextoSeHouver(linha, "SERIE"), "", TextoSeHouver(linha, "CODEMPRESA")};
                    TLogECF::getInstancia().Debug("TSincronizacaoJava", "Dados Cupom:" + documento->XML());
                    // Read from the built document, so the flag that gets marked follows what is
                    // being sent and not the setting that widened the selection.
                    contingencia = plat::Trim(documento->Get_emContingencia()) == "S";
                    break;
                case TModoDocumentos::SatMfe:
                    documento = Auxiliar().MontaCFe(linha, filial_.get());
                    rotulo = "CF-e " + documento->Get_numeroCupomSat();
                    // The internal number comes from the row, while serial number and company come
                    // from the built document.
                    chave = {true, TextoSeHouver(linha, "NUMCUPOMINTERNO"), documento->Get_numeroSerie(), "",
                             documento->Get_filialEcf()};
                    break;
                case TModoDocumentos::Impressora:
                    documento = Auxiliar().MontaCupomECF(linha, filial_.get());
                    rotulo = "Cupom fiscal " + documento->Get_coo() + ", CCF " + documento->Get_ccf();
                    chave = {true, TextoSeHouver(linha, "CUPOM"), "", TextoSeHouver(linha, "PDV"), TextoSeHouver(linha, "CODEMPRESA")};
                    break;
            }
            // The DAV is added to the label when its code is not blank, so sales without one do
            // not show an empty DAV.
            if (!plat::Trim(documento->Get_codDav()).empty()) rotulo += ", DAV " + documento->Get_codDav();
            AdicionaLinhaGrid(0, kLegendaDocumento, rotulo + " montado!");
            const std::string xml = documento->XML();
            // No operation tells whether a document arrived: one cut off between its upload and
            // its mark goes out again (its access key or COO lets the web edition see the repeat).
            switch (modo) {
                case TModoDocumentos::NFCe: Porta().retornaNFCeGerada(xml); PontoDeParada("enviado:NFCE"); break;
                case TModoDocumentos::SatMfe: Porta().retornaCFeGerada(xml); PontoDeParada("enviado:CFE"); break;
                case TModoDocumentos::Impressora:
                    Porta().retornaCuponsGerados(xml);
                    PontoDeParada("enviado:CUPOM");
                    break;
            }
            AdicionaLinhaGrid(1, kLegendaDocumento, rotulo + " sincronizado com sucesso!");
            // Reached after the service call returned without an exception, so a refused document
            // never gets here. One transaction per document means that a later failure leaves the
            // earlier marks in place.
            IniciaTransacao();
            switch (modo) {
                case TModoDocumentos::NFCe:
                    MarcaNFCeSincronizada(chave.numero, chave.serie, contingencia, chave.codEmpresa);
                    break;
                case TModoDocumentos::SatMfe: MarcaCFeSincronizado(chave.numero, chave.serie, chave.codEmpresa); break;
                case TModoDocumentos::Impressora: MarcaCupomSincronizado(chave.numero, chave.pdv, chave.codEmpresa); break;
            }
            ConfirmaTransacao();
            operadorAtual = TextoSeHouver(linha, "CODIGOOPERADOR");
            // Runs after the mark was confirmed. The signal itself waits until the documents and
            // returns have gone up, as the operator may have more of them further on.
            AdicionaOperador(operadores, operadorAtual);
            // Frees the tree at once, so a long backlog holds one document in memory at a time.
            LiberaDocumento(documento.get());
            documento.reset();
        }
        AdicionaLinhaGrid(0, kLegendaDocumento, "Sincronização finalizada.");

        // Returns go up after the documents. The block is skipped when no return selection was
        // opened, as for SAT and for a till in NFS-e mode.
        if (devolucoes && modo != TModoDocumentos::SatMfe) {
            const bool nfce = modo == TModoDocumentos::NFCe;
            for (; !devolucoes->Eof(); devolucoes->Next()) {
                plat::db::Query& linha = *devolucoes;
                devolucao = nfce ? Auxiliar().MontaDevolucaoNFCe(linha, filial_.get())
                                 : Auxiliar().MontaDevolucaoECF(linha, filial_.get());
                const std::string rotulo = nfce ? "Devolução Serie: " + devolucao->Get_serie() +
                                                      ", NFC-e: " + devolucao->Get_nota() + ", "
                                                : "Devolução COO: " + devolucao->Get_coo() + ", ";
                AdicionaLinhaGrid(0, kLegendaDevolucao, rotulo + " montado!");
                // Built under its final root ("devolucaoNFCe" or "devolucao").
                if (nfce) Porta().retornaDevolucoesNFCeGeradas(devolucao->XML());
                else Porta().retornaDevolucoesGeradas(devolucao->XML());
                PontoDeParada("enviado:DEVOLUCAO");
                AdicionaLinhaGrid(1, kLegendaDevolucao, rotulo + " sincronizado com sucesso!");
                // CODPEDIDO equals CREDITOS.DOCUMENTO through the selection's join, and the
                // customer comes from the built document. The mark runs in its own transaction and
                // swallows its failure, so a credit that could not be marked does not stop the
                // loop.
                MarcaCreditoSincronizado(TextoSeHouver(linha, "CODPEDIDO"), devolucao->Get_codigoClie());
                LiberaDocumento(devolucao.get());
                devolucao.reset();
            }
        }
        // Signalling earlier would report an operator's sales as complete while returns were still
        // waiting to be sent.
        SinalizaOperadores(operadores);
        GravaLogTexto(std::string(132, '='));
        return true;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        LiberaDocumento(documento.get());
        LiberaDocumento(devolucao.get());
        documento.reset();
        devolucao.reset();
        // Takes back a mark that was not confirmed. It must come before the transaction for the
        // failure text opens, or the text would be mixed with unfinished work.
        CancelaTransacao();
        const std::string erro =
            "Erro na sincronização do cupom. Verifique a descrição do erro ou entre em contato com o suporte técnico. "
            "Descrição técnica do problema: " + mensagem;
        // Recording the failure is an extra. If the database refuses it, the new transaction is
        // cancelled and the step goes on to report the original error.
        try {
            // When the failure came before a first document was built, for example while opening a
            // selection, there is no row to write to and the error appears in the grid alone.
            if (chave.conhecida && !chave.codEmpresa.empty()) {
                IniciaTransacao();
                switch (modo) {
                    case TModoDocumentos::NFCe:
                        // The text is written when number and series are both known, since a
                        // partial key would not identify the note. Otherwise the transaction is
                        // confirmed with nothing in it.
                        if (!chave.numero.empty() && !chave.serie.empty())
                            GravaErroNFCe(chave.numero, chave.serie, chave.codEmpresa, erro);
                        break;
                    case TModoDocumentos::SatMfe:
                        if (!chave.numero.empty() && !chave.serie.empty())
                            GravaErroCFe(chave.numero, chave.serie, chave.codEmpresa, erro);
                        break;
                    case TModoDocumentos::Impressora:
                        if (!chave.numero.empty() && !chave.pdv.empty())
                            GravaErroCupom(chave.numero, chave.pdv, chave.codEmpresa, erro);
                        break;
                }
                ConfirmaTransacao();
            }
        } catch (const std::exception&) {
            CancelaTransacao();
        }
        for (auto it = operadores.begin(); it != operadores.end(); ++it)
            if (*it == operadorAtual) {
                operadores.erase(it);
                break;
            }
        SinalizaOperadores(operadores);
        AdicionaLinhaGrid(3, kLegendaDocumento, "Erro sincronização Docs. Fiscais - " + LimpaMensagemErro(mensagem));
        return false;
    }
}

// Unlike the document step, a failure in one reduction does not end the loop: it is shown in the
// grid and the next one is tried. The result is therefore true even when some were not sent, and
// false when the selection could not be opened or a reduction could not be built.
bool TSincronizacaoJava::SincronizaReducoesZ() {
    AdicionaLinhaGrid(0, kLegendaReducao, "Iniciando sincronização das REDUCOES Z...");
    try {
        auto reducoes = RetornaReducoesPendentes();
        for (; !reducoes->Eof(); reducoes->Next()) {
            auto documento = Auxiliar().MontaReducaoZ(*reducoes, filial_.get());
            AdicionaLinhaGrid(0, kLegendaReducao,
                              "Redução Z: Máquina: " + documento->Get_numeroMaquina() + " | Serial imp.: " +
                                  documento->Get_numeroSerie() + " | Data mov.: " + documento->Get_dataMovimento());
            // One reduction per printer and day; the web edition answers the newest date it holds
            // for the printer, so a reduction cut off before its mark is asked about, not resent.
            const std::string envio = documento->Get_numeroSerie() + "|" + documento->Get_dataMovimento();
            try {
                // The && decides the order: the service is asked about a reduction when an earlier
                // attempt was noted, so a first attempt goes straight to the upload. With a note
                // but no receipt confirmed by the service, the reduction is sent again.
                if (!(EnvioAnotado("REDUCAOZ", envio) &&
                      ReducaoRecebida(documento->Get_numeroSerie(), documento->Get_dataMovimento()))) {
                    // Noted before the upload on purpose. If the program stops between the upload
                    // and the mark, the note is what makes the next run ask before sending.
                    AnotaEnvio("REDUCAOZ", envio);
                    Porta().retornaReducoesZ(documento->XML());
                    PontoDeParada("enviado:REDUCAOZ");
                }
                // Also shown for a reduction that was found to have arrived earlier and was not
                // sent again; it still needs the mark below.
                AdicionaLinhaGrid(1, kLegendaReducao, "Redução Z sincronizada com sucesso!");
                IniciaTransacao();
                // Company, machine and serial number are the values the selection was filtered by,
                // and the date comes from the current row, so the update hits the reduction just
                // handled.
                MarcaReducaoSincronizada(dados_.codEmpresa, dados_.maquina,
                                         reducoes->FieldByName("DATAMOVIMENTO").AsDateTime(), dados_.serialImpressora);
                // Stands between the mark and the confirmation, so an exception here cancels the
                // mark too and the reduction remains pending.
                EsqueceEnvio("REDUCAOZ", envio);
                ConfirmaTransacao();
            } catch (const std::exception& e) {
                // Ends this reduction's transaction so that the next one can open its own. The row
                // keeps its 'N' and is selected again in a later run.
                CancelaTransacao();
                AdicionaLinhaGrid(0, kLegendaReducao, FormataMensagemErro(e.what()));
            }
            // Placed after the inner try block, so the tree is emptied whether the reduction went
            // up or failed.
            documento->ClearChildNodes();
        }
        AdicionaLinhaGrid(0, kLegendaReducao, "Sincronização finalizada.");
        GravaLogTexto(std::string(132, '='));
        return true;
    } catch (const std::exception& e) {
        // Reached by failures outside the inner block, such as opening the selection or building a
        // reduction. Those end the step, and the remaining reductions wait for the next run.
        AdicionaLinhaGrid(3, kLegendaReducao,
                          std::string("Erro ao comunicar com o web service de DAV´s do sistema de retaguarda para "
                                      "realizar o envio da redução Z.\rErro: ") +
                              e.what());
        return false;
    }
}
