// Receivables of an imported order (the service order it closes, the card-reconciliation
// authorisation, whether its operation generates receivables), agreements already billed to an
// order and the cheques of a document.
#include <memory>

#include "dav/cheque.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-model/registros.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"

namespace {

// The service order closed by an order: its closing names the order, the order row agrees on
// company and customer.
const char* const SqlOrdemServicoDoPedido =
    "SELECT OS.IDOS_OSCABECALHO, CD.GERAREC "
    "  FROM OS_OSCABECALHO OS "
    " INNER JOIN OS_OSENCERRAMENTO E ON (E.IDOS_OSCABECALHO = OS.IDOS_OSCABECALHO) "
    " INNER JOIN PEDIDOC P ON (P.TIPOPEDIDO = OS.TIPOPEDIDO AND P.CODPEDIDO = E.CODPEDIDO "
    "       AND P.CODEMPRESA = OS.CODEMPRESA AND P.CODCLIENTE = OS.CODCLIENTE) "
    "  LEFT JOIN OS_TIPOATENDIMENTO TA ON (TA.IDOS_TIPOATENDIMENTO = OS.IDOS_TIPOATENDIMENTO) "
    "  LEFT JOIN CDOPERC CD ON (CD.CODOPER = TA.CODOPER) "
    " WHERE OS.TIPOPEDIDO = :PTIPOPEDIDO AND E.CODPEDIDO = :PCODPEDIDO "
    "   AND OS.CODCLIENTE = :PCODCLIENTE AND OS.CODEMPRESA = :PCODEMPRESA";

// DISTINCT 1 folds however many billed rows match into a single row, so the answer is one row with
// USADO = 1 or no row. The join exists only to test the agreement's TIPO: an agreement billed to
// the order but registered under another type gives no row.
const char* const SqlConvenioUsado =
    "SELECT DISTINCT 1 AS USADO FROM CONVENCEFAT F "
    " INNER JOIN CARTCON C ON (C.CODIGO = F.CONVENIO) "
    " WHERE C.TIPO = :PTIPO AND F.CODEMPRESA = :PCODEMPRESA AND F.TIPOPEDIDO = :PTIPOPEDIDO "
    "   AND F.CODPEDIDO = :PCODPEDIDO AND F.CONVENIO = :PCONVENIO";

// The statement has to end in its WHERE clause, because CarregaChequesDocumento may append a
// further "and" condition to the text. An ORDER BY added here would break that variant. CODAGEN is
// renamed to AGENCIA, the name the loader reads.
const char* const SqlChequesDocumento =
    "SELECT PRETERC.DT_EMISSAO, PRETERC.DT_ENTRADA, PRETERC.SACADO, PRETERC.CGCCPF, PRETERC.TELEFONE, "
    "PRETERC.CODBANCO, PRETERC.NOMEBANCO, PRETERC.CODAGEN AS AGENCIA, PRETERC.CONTA, PRETERC.NUMCHEQUE, "
    "PRETERC.VLRCHEQUE, PRETERC.TIPOSERVICOCDL, PRETERC.PROTOCOLOCDL, PRETERC.NUMAUTORIZACAO, "
    "PRETERC.CHDEVOLVIDO, PRETERC.LANCADO, PRETERC.NUMDOCORIG, PRETERC.HISTORICO "
    "  FROM PRETERC WHERE PRETERC.NUMDOCORIG = :PNUMDOC";

// Gives an empty string both when the query has no such column and when the value is NULL, so a
// cheque without a date loads without an error. A stored 5 March 2024 becomes "05/03/2024".
std::string DataCurta(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? plat::FormatDateTime("dd/mm/yyyy", f->AsDateTime()) : std::string();
}

} // namespace

// Builds the key under which the receivables of an order are filed. An order that closes a service
// order yields "OS" plus the service order's id formatted to 8 places; any other order yields its
// type followed by its code, so type "55" and code "000123" give "55000123".
// AtualizaAutorizacaoReceber matches NumDocOrig against this text, so a change in its shape would
// stop that update from finding rows.
std::string TDmFireBird::BuscaDocOrigemReceber(const TPedido& Pedido) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(SqlOrdemServicoDoPedido);
        q->ParamByName("PTIPOPEDIDO").AsString(Pedido.TipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(Pedido.CodPedido);
        q->ParamByName("PCODCLIENTE").AsString(Pedido.CodCliente);
        q->ParamByName("PCODEMPRESA").AsString(Pedido.CodEmpresa);
        q->Open();
        // Fields(0) is IDOS_OSCABECALHO only because it comes first in the shared select list;
        // reordering those columns would put another value into the key. If several service orders
        // match, the first row returned decides.
        if (!q->Eof()) return "OS" + paf::Funcoes().IntToStrZero(q->Fields(0).AsInteger(), 8);
    } catch (const std::exception&) {
        // A lookup that fails numbers the receivables after the order itself.
    }
    return Pedido.TipoPedido + Pedido.CodPedido;
}

// Writes the authorisation of a card payment to every DocuRec row that shares company, origin
// document and customer. True means that the statement ran, not that a row matched, and failure is
// never reported as false: it leaves as an exception.
bool TDmFireBird::AtualizaAutorizacaoReceber(const TPedido& Pedido, const TConvenio& Pagamento) {
    try {
        // BuscaDocOrigemReceber swallows its own query errors, so a failed lookup does not stop
        // the update; it goes on with the order's type and code as the key.
        const std::string origem = BuscaDocOrigemReceber(Pedido);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("Update DocuRec Set CodAutorizacao = :PCodAutorizacao, DoctoAutorizacao = :PDoctoAutorizacao "
                  " Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig And CodCliente = :PCodCliente");
        q->ParamByName("PCodAutorizacao").AsString(Pagamento.CodAutorizacao);
        q->ParamByName("PDoctoAutorizacao").AsString(Pagamento.DoctoAutorizacao);
        q->ParamByName("PCodEmpresa").AsString(Pedido.CodEmpresa);
        q->ParamByName("PNumDocOrig").AsString(origem);
        // The customer comes from the payment, while the origin lookup above uses the order's
        // customer. The two may differ, and the rows updated are those filed under the payment's
        // customer.
        q->ParamByName("PCodCliente").AsString(Pagamento.CodCliente);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao atualizar documento a receber de conciliação de cartão: \r") +
                              e.what());
    }
}

// Runs the same query as BuscaDocOrigemReceber but reads GERAREC, the flag of the operation tied
// to the service order's attendance type. Both of those joins are LEFT joins, so a service order
// without a type or operation still returns a row, only with no flag in it. GeraReceberDocumento
// takes an empty result as a sign to ask the sale's operation instead.
std::string TDmFireBird::BuscaGeraReceberOs(const std::string& TipoPedido, const std::string& CodPedido,
                                            const std::string& CodEmpresa, const std::string& CodCliente) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(SqlOrdemServicoDoPedido);
        q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(CodPedido);
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->Open();
        return q->Eof() ? std::string() : plat::Trim(consultas::Texto(*q, "GERAREC"));
    } catch (const std::exception&) {
        // An error gives the same answer as finding no service order, so the caller falls back to
        // the operation and the sale is not interrupted.
        return std::string();
    }
}

// Decides in two steps: first find the flag, from the service order or else from the operation,
// then weigh it against ObrigaCampo when AplicaRegra is set. With the rule on, "S" gives true
// unless ObrigaCampo returned true, "N" defers to the closing's operation type, and other values
// give false. With the rule off, "S" alone gives true.
bool TDmFireBird::GeraReceberDocumento(bool AplicaRegra) {
    TJixImp* ecf = ImpressoraFiscal();
    // There may be no fiscal printer, and the printer may have no closing, so enc can be null.
    // Each later use tests it, and without an order the service order lookup is skipped, which
    // leaves gera empty.
    TEncerramento* enc = ecf ? ecf->Encerramento : nullptr;
    std::string gera;
    if (enc && enc->Pedido)
        gera = BuscaGeraReceberOs(enc->Pedido->TipoPedido, enc->Pedido->CodPedido, enc->Pedido->CodEmpresa,
                                  enc->Pedido->CodCliente);
    bool obriga = false;
    // OperacaoGeraReceber receives gera itself, still empty, to fill in. The argument of
    // ObrigaCampo follows the source of the flag: false when it came from the operation, true when
    // it came from the service order.
    if (gera.empty()) {
        OperacaoGeraReceber(gera);
        if (AplicaRegra) obriga = ObrigaCampo(false);
    } else if (AplicaRegra) {
        obriga = ObrigaCampo(true);
    }
    if (!AplicaRegra) return gera == "S";
    if (gera == "S") return !obriga;
    // Under the rule an "N" is not final: the operation type's own GeraRec can still turn it into
    // true. A missing closing or operation type gives false.
    if (gera == "N") return enc && enc->TipoOperacao && enc->TipoOperacao->GeraRec;
    return false;
}

// Tells whether this agreement was already billed to the order, counting only agreements whose
// CARTCON.TIPO is "2". There is no catch here, so a database error reaches the caller and cannot
// be mistaken for "not used".
bool TDmFireBird::ConvenioUsadoPedido(const std::string& Convenio, const std::string& CodEmpresa,
                                      const std::string& TipoPedido, const std::string& CodPedido) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(SqlConvenioUsado);
    q->ParamByName("PTIPO").AsString("2");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
    q->ParamByName("PCODPEDIDO").AsString(CodPedido);
    q->ParamByName("PCONVENIO").AsString(Convenio);
    q->Open();
    return !q->Eof() && plat::Trim(consultas::Texto(*q, "USADO")) == "1";
}

// The caller owns the returned list, which is never null: a document without cheques gives an
// empty one. Query errors pass through to the caller, so an empty list does not hide a failure.
std::unique_ptr<TColCheques> TDmFireBird::CarregaChequesDocumento(const std::string& NumDocOrig,
                                                                  bool SomenteDevolvidos) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The returned-only filter is a fixed fragment; the document is bound.
    q->SetSQL(std::string(SqlChequesDocumento) + (SomenteDevolvidos ? " and preterc.chdevolvido = 'S'" : ""));
    q->ParamByName("PNUMDOC").AsString(NumDocOrig);
    q->Open();
    auto lista = std::make_unique<TColCheques>();
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TCheque>();
        c->SetDt_emissao(DataCurta(*q, "DT_EMISSAO"));
        c->SetDt_entrada(DataCurta(*q, "DT_ENTRADA"));
        c->Sacado = consultas::Texto(*q, "SACADO");
        c->CgcCpf = consultas::Texto(*q, "CGCCPF");
        c->Telefone = consultas::Texto(*q, "TELEFONE");
        c->Codbanco = consultas::Texto(*q, "CODBANCO");
        c->Nomebanco = consultas::Texto(*q, "NOMEBANCO");
        c->Codagencia = consultas::Texto(*q, "AGENCIA");
        c->Conta = consultas::Texto(*q, "CONTA");
        c->Numcheque = consultas::Texto(*q, "NUMCHEQUE");
        c->Valor = consultas::Numero(*q, "VLRCHEQUE");
        c->TipoServicoCDL = consultas::Texto(*q, "TIPOSERVICOCDL");
        c->ProtocoloCDL = consultas::Texto(*q, "PROTOCOLOCDL");
        c->NumAutorizacao = consultas::Texto(*q, "NUMAUTORIZACAO");
        c->ChDevolvido = consultas::Texto(*q, "CHDEVOLVIDO");
        c->Lancado = consultas::Texto(*q, "LANCADO");
        c->NumDocOrig = consultas::Texto(*q, "NUMDOCORIG");
        c->Historico = consultas::Texto(*q, "HISTORICO");
        lista->adicionar(c);
    }
    return lista;
}

// Looks for another live line of the same product carrying the same serial number. Linha must be
// the very object held in the list, not a copy, because a line is told apart from itself by
// address; a copy of a listed line would match its original.
bool TDmFireBird::ExisteSerieNoCupom(const classProduto::TProduto& Linha, bool Verifica) {
    if (!Verifica || !Linha.Seriais || Linha.Seriais->Count() == 0) return false;
    // One serial stands for each line: the first one is compared on both sides, and further
    // serials of a line take no part.
    const std::string serie = Linha.Seriais->GetItem(0)->GetNumero();
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto* outra = lista.GetItem(i);
        // The line being checked may already sit in the list: it is no duplicate of itself.
        if (outra == &Linha || outra->Cancelado || outra->CodProd != Linha.CodProd) continue;
        // A line without serials has nothing to compare, and this test also keeps GetItem(0) from
        // being called on an empty list.
        if (!outra->Seriais || outra->Seriais->Count() == 0) continue;
        if (outra->Seriais->GetItem(0)->GetNumero() == serie) return true;
    }
    return false;
}

// Codigo is purely an output: whatever it held is replaced by the result of RetornaAliquotaEcf.
void TDmFireBird::BuscaCodAliquotaProduto(classProduto::TProduto& Produto, std::string& Codigo) {
    Codigo = RetornaAliquotaEcf(&Produto);
}
