// Payment objects of an earlier document, rebuilt from the till base for the sale screens: the
// on-account instalments of a document, the agreement payments and the customer credits an
// order used. The financings and plans are read with the finance companies (financiamento.cpp),
// the card payments with the card rows (card_transactions.cpp). Database errors reach the caller.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

using consultas::Inteiro;
using consultas::Numero;
using consultas::Texto;

// Rebuilds the on-account payment from its DOCUREC rows, one instalment per row. With no matching
// row it returns a non-null TReceber filled no further, before CondPag, the totals or Parcelas are
// assigned, so a caller has to look at its contents and not only at the pointer.
std::unique_ptr<TReceber> TDmFireBird::BuscaReceberDocumento(const std::string& CodCliente, const std::string& CodPrazo,
                                                             const std::string& Documento) {
    auto receber = std::make_unique<TReceber>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCLIENTE, VALORDOCTO, DT_VENCIMENTO FROM DOCUREC WHERE CODEMPRESA = :PCodEmpresa AND "
              "NUMDOCORIG = :PNumDocOrig AND CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PNumDocOrig").AsString(Documento);
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    if (q->Eof()) return receber;
    // The customer code is taken from the first row, which Open has already made current. The loop
    // below starts on that same row, so it must not be preceded by a Next or the first instalment
    // would be lost.
    receber->CodCliente = Texto(*q, "CODCLIENTE");
    auto parcelas = std::make_unique<TColParcelas>();
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<TParc>();
        p->ValorParc = Numero(*q, "VALORDOCTO");
        // A null due date becomes an empty string, so that no calendar date is formatted from a
        // missing value.
        p->Vencimento = consultas::Nulo(*q, "DT_VENCIMENTO") ? std::string()
                                                              : plat::DateToStr(q->FieldByName("DT_VENCIMENTO").AsDateTime());
        // The number comes from the list's size before the add: the first row gets 1, the second
        // 2, following the order in which the rows arrive. Calling Add first would start the
        // numbering at 2.
        p->Numero = parcelas->Count() + 1;
        parcelas->Add(std::move(p));
    }
    // The rows are finished with here, and the query is released before BuscaPrazo makes its own
    // lookup. No field of q may be read below this point.
    LiberaQuery(q);
    receber->CondPag = BuscaPrazo(CodPrazo);
    receber->Inteiro1 = parcelas->Count();
    receber->GravaParcelas = parcelas->Count() > 0;
    receber->Inteiro2 = 0;
    receber->Inteiro3 = 0;
    // The total, like the count above, has to be read while parcelas still owns the list. The move
    // on the next line leaves the local pointer null.
    receber->ValorTotal = parcelas->GetTotal();
    receber->Parcelas = std::move(parcelas);
    return receber;
}

// Lists the agreement payments of one order of the till's own company, joining each CONVENCEFAT
// row to its card in CARTCON. The join is an inner one, so a payment whose card code has no
// CARTCON row is not listed. An order without such payments gives an empty list, not null.
std::unique_ptr<TColConvenios> TDmFireBird::ListaConveniosPedido(const std::string& CodPedido) {
    // The holder is the payment's own CONVENIADO; the agreement card's columns are named one by
    // one so that none of them shadows the payment's.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // COALESCE turns a null payment or fiscal answer id into 0, so 0 in IdPagamento or
    // IdRespostaFiscal also covers rows stored without one.
    q->SetSQL("SELECT CONVENCEFAT.CODPEDIDO, CONVENCEFAT.MATRICULA, CONVENCEFAT.CONVENIADO, CONVENCEFAT.VALOR, "
              "CONVENCEFAT.CODAUTORIZACAO, COALESCE(CONVENCEFAT.IDPAGAMENTO, 0) AS IDPAGAMENTO, "
              "COALESCE(CONVENCEFAT.IDRESPOSTAFISCAL, 0) AS IDRESPOSTAFISCAL, CONVENCEFAT.CHAVEREQUISICAO, "
              "CARTCON.CODIGO, CARTCON.NOME, CARTCON.DIAVENCIMENTO, CARTCON.PERCDESC, CARTCON.CONTACXA, "
              "CARTCON.CARTAODEBITO, CARTCON.TIPOCONVENIO FROM CONVENCEFAT INNER JOIN CARTCON ON CARTCON.CODIGO = "
              "CONVENCEFAT.CONVENIO WHERE CONVENCEFAT.CODEMPRESA = :PCodEmpresa AND CONVENCEFAT.CODPEDIDO = :PCodPedido");
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PCodPedido").AsString(CodPedido);
    q->Open();
    auto lista = std::make_unique<TColConvenios>();
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TConvenio>();
        c->Matricula = Texto(*q, "MATRICULA");
        c->ValorConvenio = Numero(*q, "VALOR");
        c->Codigo = Texto(*q, "CODIGO");
        c->Nome = Texto(*q, "NOME");
        c->Conveniado = Texto(*q, "CONVENIADO");
        c->DiaVencimento = Inteiro(*q, "DIAVENCIMENTO");
        c->PercDesc = Numero(*q, "PERCDESC");
        c->ContaCxa = Texto(*q, "CONTACXA");
        // Just the exact text "S" makes this a debit card; an empty or any other value gives
        // false.
        c->CartaoDebito = Texto(*q, "CARTAODEBITO") == "S";
        c->CodAutorizacao = Texto(*q, "CODAUTORIZACAO");
        c->IdPagamento = Inteiro(*q, "IDPAGAMENTO");
        c->IdRespostaFiscal = Inteiro(*q, "IDRESPOSTAFISCAL");
        c->ChaveRequisicao = Texto(*q, "CHAVEREQUISICAO");
        // This test runs the other way from CartaoDebito: whatever differs from "0", an empty text
        // included, sets it to true.
        c->TipoConvenio = Texto(*q, "TIPOCONVENIO") != "0";
        lista->Add(std::move(c));
    }
    LiberaQuery(q);
    return lista;
}

// Finds the credits used by one order through the settlement columns TIPODOCUMENTOBAIXA and
// DOCUMENTOBAIXA. CREDITOS is joined to itself: CREDITOS is the row of the use and CRED the "C"
// row with the same document, document type and customer. A use without such a "C" row is left
// out.
std::unique_ptr<TColCreditos> TDmFireBird::BuscaCreditosCliente(const std::string& TipoPedido,
                                                                const std::string& CodPedido, bool ValorDocumento) {
    // Each use of a credit by the order, beside the credit's own row (record type "C").
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CREDITOS.CODEMPRESA, CREDITOS.TIPODOCUMENTO, CREDITOS.DOCUMENTO, CREDITOS.CODCLIENTE, "
              "CREDITOS.TIPOREGISTRO, CREDITOS.TIPODOCUMENTOBAIXA, CREDITOS.DOCUMENTOBAIXA, CREDITOS.DATAMOVIMENTO, "
              "CREDITOS.VALORMOVIMENTO, CREDITOS.VALORAPROVEITADO, CREDITOS.USUALTERACAO, CAST(CREDITOS.DATAHORAINC AS TIMESTAMP) AS DATAHORAINC, "
              "CREDITOS.NUMVALECOMPRAS, CREDITOS.VALIDADE, CRED.VALORAPROVEITADO AS VALORAPROVEITADODOCUMENTO, "
              "CRED.VALORMOVIMENTO AS VALORDOCUMENTO FROM CREDITOS INNER JOIN CREDITOS CRED ON CRED.DOCUMENTO = "
              "CREDITOS.DOCUMENTO AND CRED.CODCLIENTE = CREDITOS.CODCLIENTE AND CRED.TIPODOCUMENTO = "
              "CREDITOS.TIPODOCUMENTO AND CRED.TIPOREGISTRO = 'C' WHERE CREDITOS.CODEMPRESA = :PCodEmpresa AND "
              "CREDITOS.TIPODOCUMENTOBAIXA = :PTipoPedido AND CREDITOS.DOCUMENTOBAIXA = :PCodPedido");
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PTipoPedido").AsString(TipoPedido);
    q->ParamByName("PCodPedido").AsString(CodPedido);
    q->Open();
    auto lista = std::make_unique<TColCreditos>();
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TCredito>();
        // Both rows have a VALORMOVIMENTO, and the aliases keep them apart. For a credit of 100.00
        // of which the order took 30.00, the use row gives ValorUsado 30.00 and the "C" row gives
        // ValorDocumento 100.00.
        c->ValorUsado = Numero(*q, "VALORMOVIMENTO");
        c->CodEmpresa = Texto(*q, "CODEMPRESA");
        c->TipoDocumento = Texto(*q, "TIPODOCUMENTO");
        c->Documento = Texto(*q, "DOCUMENTO");
        c->CodCliente = Texto(*q, "CODCLIENTE");
        c->TipoRegistro = Texto(*q, "TIPOREGISTRO");
        c->TipoDocumentoBaixa = Texto(*q, "TIPODOCUMENTOBAIXA");
        c->DocumentoBaixa = Texto(*q, "DOCUMENTOBAIXA");
        c->DataMovimento = consultas::Data(*q, "DATAMOVIMENTO");
        c->ValorDocumento = Numero(*q, "VALORDOCUMENTO");
        c->UsuAlteracao = Texto(*q, "USUALTERACAO");
        c->DataHoraInc = consultas::Data(*q, "DATAHORAINC");
        c->NumValeCompras = Texto(*q, "NUMVALECOMPRAS");
        c->Validade = consultas::Data(*q, "VALIDADE");
        // The flag picks whose used amount is reported: true takes it from the credit's own "C"
        // row, false from the row of this use. The parameter shares its name with the field
        // ValorDocumento, which is filled the same way in both cases.
        c->ValorAproveitado = Numero(*q, ValorDocumento ? "VALORAPROVEITADODOCUMENTO" : "VALORAPROVEITADO");
        lista->Add(std::move(c));
    }
    LiberaQuery(q);
    return lista;
}
