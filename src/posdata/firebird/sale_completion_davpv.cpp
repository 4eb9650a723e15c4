// Pre-sale payments brought into the coupon closing, the reserved-quantity check of an order
// item, the sequences and marks of coupons and orders, kit documents, deliveries, lot and serial
// reservations, and the orders and pre-sale documents a till imports.
#include <cmath>
#include <functional>
#include <typeinfo>
#include <memory>

#include "core/funcoes.h"
#include "dav/cheque.h"
#include "dav/documentokit.h"
#include "devices-interface/controlepdv.h"
#include "dav/liberacaoentrega.h"
#include "dav/pedidobo.h"
#include "parameters/parametrosbo.h"
#include "records/parametros.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "stock-products/kit.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"
#include "general/funcoesmirvano.h"

using consultas::Inteiro;
using consultas::Numero;
using consultas::Texto;

namespace {

// Empty when the closing has no imported order. CarregaConveniosDavPv tests for that before it
// builds its query.
std::string IdDav(const TEncerramento& e) { return e.Pedido ? e.Pedido->ID_DAVPV : std::string(); }

// A null date becomes an empty text, since there is no date to format. The payment loaders store
// their dates in this dd/mm/yyyy form.
std::string DataTexto(plat::db::Query& q, const char* campo) {
    return consultas::Nulo(q, campo) ? std::string() : plat::FormatDateTime("dd/mm/yyyy", q.FieldByName(campo).AsDateTime());
}

// One query run with its values bound; the reader sees each row.
template <class Liga, class Linha>
void Le(TDmFireBird& dm, const std::string& sql, Liga&& liga, Linha&& linha) {
    // The text is set first, then liga binds, then the query opens. An empty result never calls
    // linha, so the value a caller gave its variable beforehand is the answer for "not found". The
    // reader cannot end the loop, which is why callers that want only the first row keep a flag.
    // An exception from any step, the reader included, releases the query and travels on.
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    try {
        q->SetSQL(sql);
        liga(*q);
        q->Open();
        for (; !q->Eof(); q->Next()) linha(*q);
    } catch (...) {
        TDmFireBird::LiberaQuery(q);
        throw;
    }
    TDmFireBird::LiberaQuery(q);
}

// Counterpart of Le for statements that return no rows. The optional linhas receives the number of
// rows touched and keeps its earlier value when the statement fails, because it is set after
// ExecSQL.
void Executa(TDmFireBird& dm, const std::string& sql, const std::function<void(plat::db::Query&)>& liga,
             int* linhas = nullptr) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    try {
        q->SetSQL(sql);
        liga(*q);
        q->ExecSQL();
        if (linhas) *linhas = q->RowsAffected();
    } catch (...) {
        TDmFireBird::LiberaQuery(q);
        throw;
    }
    TDmFireBird::LiberaQuery(q);
}

} // namespace

// ---- Pre-sale payments -------------------------------------------------------------------

void TDmFireBird::CarregaDinheiroDavPv(TEncerramento& Encerramento) {
    // SetVlrDinheiro is called from the row reader only, so a document without a cash row leaves
    // the closing's cash value as it was.
    Le(*this, "SELECT VALOR FROM DAVPV_DINHEIRO WHERE CODEMPRESA = :PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) { Encerramento.SetVlrDinheiro(Numero(q, "VALOR")); });
}

// Replaces the ticket value of the closing only when the document has a ticket row. The stored
// columns hold the unit price and its discounts, and the total is worked out here.
void TDmFireBird::CarregaTicketDavPv(TEncerramento& Encerramento) {
    Le(*this,
       "SELECT QUANTIDADE, VALORUNITARIO, DESCONTOVALOR, DESCONTOPERC FROM DAVPV_TICKET WHERE CODEMPRESA = "
       ":PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) {
           const double unitario = Numero(q, "VALORUNITARIO");
           // The percentage applies to the full unit price, not to the price after the fixed
           // discount. With 10 tickets of 20.00, a discount of 1.00 and 5 percent: 10 * (20 - 1 -
           // 1) = 180. Discounts larger than the price would give a negative value, which the next
           // line turns into 0.
           const double valor = Numero(q, "QUANTIDADE") *
                                (unitario - Numero(q, "DESCONTOVALOR") - unitario * Numero(q, "DESCONTOPERC") / 100);
           Encerramento.VlrTicket = valor < 0 ? 0 : valor;
       });
}

// Adds the document's cheques to those of the closing and sets the cheque total from the rows
// read. The list is created with the first row, so a document without cheques changes neither list
// nor total.
void TDmFireBird::CarregaChequesDavPv(TEncerramento& Encerramento) {
    double total = 0;
    bool algum = false;
    Le(*this,
       "SELECT * FROM DAVPV_CHEQUE WHERE DAVPV_CHEQUE.ID_DAVPV = " + plat::QuotedStr(IdDav(Encerramento)),
       [](plat::db::Query&) {},
       [&](plat::db::Query& q) {
           auto cheque = std::make_unique<TCheque>();
           cheque->SetDt_emissao(DataTexto(q, "DT_EMISSAO"));
           cheque->SetDt_entrada(DataTexto(q, "DT_ENTRADA"));
           cheque->Codcliente = Texto(q, "CODCLIENTE");
           cheque->Sacado = Texto(q, "SACADO");
           // The person type, tax number and phone come from the customer record, not from the
           // cheque row. If the customer is not found they keep the values of a new TCheque, and
           // the cheque is still added.
           if (std::unique_ptr<ClassCliente::TCliente> c = BuscaCliente(cheque->Codcliente)) {
               cheque->PessoaFJ = c->Pessoa_FJ;
               cheque->CgcCpf = c->CGCCPF;
               cheque->Telefone = c->Fone;
           }
           cheque->Codbanco = Texto(q, "CODBANCO");
           cheque->Codagencia = Texto(q, "CODAGENCIA");
           cheque->Conta = Texto(q, "CONTA");
           cheque->Numcheque = Texto(q, "NUMCHEQUE");
           cheque->Valor = Numero(q, "VLRCHEQUE");
           if (!Encerramento.Cheques) Encerramento.Cheques = std::make_unique<TColCheques>();
           // Summed before the cheque is handed to the list; it is not touched again after that.
           total += cheque->Valor;
           algum = true;
           Encerramento.Cheques->adicionar(cheque);
       });
    // Set once at the end from the local total, so an amount already in the closing is replaced
    // and not added to.
    if (algum) Encerramento.VlrCheque = total;
}

// Loads the credit-sale part that follows a payment term. The instalments are generated from the
// term here, while CarregaReceberManualDavPv reads them one by one from the document.
void TDmFireBird::CarregaReceberDavPv(TEncerramento& Encerramento) {
    Le(*this, "SELECT CODPRAZO, VALOR FROM DAVPV_RECEBER WHERE CODEMPRESA = :PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) {
           if (!Encerramento.Receber) Encerramento.Receber = std::make_unique<TReceber>();
           TReceber& r = *Encerramento.Receber;
           // An existing Receber object is reused and its term, total and customer are
           // overwritten.
           r.CondPag = BuscaPrazo(Texto(q, "CODPRAZO"));
           r.ValorTotal = Numero(q, "VALOR");
           r.CodCliente = Encerramento.Cliente ? Encerramento.Cliente->CodCliente : std::string();
           // Takes no arguments and can work only from the object, so the term, total and customer
           // have to be in place before it runs.
           r.GeraParcelas();
           Encerramento.VlrReceber = r.ValorTotal;
       });
}

// Loads a credit sale whose instalments were entered by hand. Header and instalments are read into
// local variables first, and the closing is changed only when both exist.
void TDmFireBird::CarregaReceberManualDavPv(TEncerramento& Encerramento) {
    double valorCabecalho = 0;
    bool cabecalho = false;
    Le(*this,
       "SELECT VALORRECEBER FROM DAVPV_RECEBERMANUALCAB WHERE CODEMPRESA = :PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) {
           // A flag of its own is needed, because a header with the value 0 could not be told from
           // a missing one by the amount alone.
           cabecalho = true;
           valorCabecalho = Numero(q, "VALORRECEBER");
       });
    auto parcelas = std::make_unique<TColParcelas>();
    Le(*this,
       "SELECT VENCIMENTO, VALOR FROM DAVPV_RECEBERMANUALPARC WHERE DAVPV_RECEBERMANUALPARC.ID_DAVPV = " +
           plat::QuotedStr(IdDav(Encerramento)) + " ORDER BY NUMEROPARCELA",
       [](plat::db::Query&) {},
       [&](plat::db::Query& q) {
           auto p = std::make_unique<TParc>();
           p->Vencimento = DataTexto(q, "VENCIMENTO");
           p->ValorParc = Numero(q, "VALOR");
           // Numbered by position in the list, not from NUMEROPARCELA: stored numbers 2, 5 and 7
           // become 1, 2 and 3. The ORDER BY of the query is what keeps them in sequence.
           p->Numero = parcelas->Count() + 1;
           parcelas->Add(std::move(p));
       });
    // With only one of the two parts found, whatever Receber held before stays as it is.
    if (!cabecalho || parcelas->Count() == 0) return;
    if (!Encerramento.Receber) Encerramento.Receber = std::make_unique<TReceber>();
    TReceber& r = *Encerramento.Receber;
    r.GravaParcelas = true;
    // The instalments no longer follow a term, so the code of one loaded earlier is cleared; the
    // term object itself remains.
    if (r.CondPag) r.CondPag->CodPrazo.clear();
    r.CodCliente = Encerramento.Cliente ? Encerramento.Cliente->CodCliente : std::string();
    r.Parcelas = std::move(parcelas);
    // The total is the header's, not the sum of the instalments: a header of 300.00 with 100.00,
    // 100.00 and 99.99 gives 300.00.
    r.ValorTotal = valorCabecalho;
    Encerramento.VlrReceber = valorCabecalho;
}

// Adds one card entry for each stored card payment and totals them in VlrCartao.
void TDmFireBird::CarregaCartoesDavPv(TEncerramento& Encerramento) {
    bool primeiro = true;
    Le(*this,
       "SELECT CODADM, VLRCARTAO FROM DAVPV_CARTAO WHERE  CODEMPRESA = " +
           plat::QuotedStr(Encerramento.GetCodEmpresaDav()) + " AND" + " ID_DAVPV = " +
           plat::QuotedStr(IdDav(Encerramento)),
       [](plat::db::Query&) {},
       [&](plat::db::Query& q) {
           // The total is reset with the first row only. Rows of 50 and 30 give 80 whatever the
           // closing held before, and a document without cards leaves the earlier value alone.
           if (primeiro) Encerramento.VlrCartao = 0;
           primeiro = false;
           if (!Encerramento.Cartoes) Encerramento.Cartoes = std::make_unique<TColCartoes>();
           auto* cartao = new TCartao();
           cartao->Codigo = Texto(q, "CODADM");
           // Each card gets an identification generated for it here; the query does not read one
           // from the document.
           cartao->Identificacao = CriaFuncoesMirvano().GeraSequenciaAleatoria();
           cartao->Valor = Numero(q, "VLRCARTAO");
           cartao->ValorTotal = cartao->Valor;
           Encerramento.Cartoes->Add(cartao);
           Encerramento.VlrCartao += cartao->Valor;
       });
}

void TDmFireBird::CarregaConveniosDavPv(TEncerramento& Encerramento) {
    // Without a document id there is nothing to look up, and the closing keeps its agreement list
    // and value.
    if (IdDav(Encerramento).empty()) return;
    bool primeiro = true;
    // Both values quoted: the original pasted them in bare, which let their text become SQL.
    Le(*this,
       "SELECT * FROM DAVPV_CONVENIO WHERE  CODEMPRESA = " + plat::QuotedStr(Encerramento.GetCodEmpresaDav()) +
           " AND" + " ID_DAVPV = " + plat::QuotedStr(IdDav(Encerramento)),
       [](plat::db::Query&) {},
       [&](plat::db::Query& q) {
           // Same pattern as with the cards: the first row clears the total and the following ones
           // add to it.
           if (primeiro) Encerramento.VlrConvenio = 0;
           primeiro = false;
           std::unique_ptr<TConvenio> c = BuscaConveniado(Texto(q, "CODCONVENIO"));
           // An agreement code that is not found still yields an entry, a blank one filled from
           // the row below, so its amount is not lost from the closing.
           if (!c) c = std::make_unique<TConvenio>();
           c->Matricula = Texto(q, "MATRICULA");
           c->CodAutorizacao = Texto(q, "PROTOCOLO");
           c->Conveniado = Texto(q, "CONVENIADO");
           c->ValorConvenio = Numero(q, "VALOR");
           c->ValorTotal = c->ValorConvenio;
           c->DoctoAutorizacao = Texto(q, "DOCAUTORIZACAO");
           // The base document is the sale's document number under NFC-e, and the till number
           // joined to the coupon number otherwise.
           c->DocumentoBase = params_.UsaNFCe ? vendas::Documento(params_) : params_.Pdv + vendas::Coo();
           if (!Encerramento.Convenios) Encerramento.Convenios = std::make_unique<TColConvenios>();
           // The amount must be added before the next line moves c into the list, since c is null
           // after the move.
           Encerramento.VlrConvenio += c->ValorConvenio;
           Encerramento.Convenios->Add(std::move(c));
       });
}

// Unlike the other loaders this one starts from an empty list and a zero value even if the
// document has no credit, so credits already in the closing are dropped.
void TDmFireBird::CarregaCreditosDavPv(TEncerramento& Encerramento) {
    if (!Encerramento.Creditos) Encerramento.Creditos = std::make_unique<TColCreditos>();
    Encerramento.Creditos->Limpa();
    Encerramento.VlrCredito = 0;
    const std::string cliente = Encerramento.Pedido ? Encerramento.Pedido->CodCliente : std::string();
    bool primeiro = true;
    // The subquery fetches the credit's own value from CREDITOS for the order's customer. FIRST 1
    // keeps it to a single value, which a subquery in the column list requires.
    Le(*this,
       "SELECT D.TIPODOCUMENTO, D.DOCUMENTO, D.TIPODOCUMENTOBAIXA, D.DOCUMENTOBAIXA, D.VALORRESERVADO, (SELECT "
       "FIRST 1 C.VALOR FROM CREDITOS C WHERE C.CODEMPRESA = D.CODEMPRESA AND C.DOCUMENTO = D.DOCUMENTO AND "
       "C.CODCLIENTE = :PCODCLIENTE AND C.TIPOREGISTRO = 'C') AS VALORAPROVEITADO FROM DAVPV_CREDITO D WHERE "
       "D.CODEMPRESA = :PCODEMPRESA AND D.ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODCLIENTE").AsString(cliente);
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) {
           // Only the first row becomes a credit; the flag makes the reader pass over the rest.
           if (!primeiro) return;
           primeiro = false;
           auto c = std::make_unique<TCredito>();
           c->CodEmpresa = Encerramento.GetCodEmpresaDav();
           c->TipoDocumento = Texto(q, "TIPODOCUMENTO");
           c->Documento = Texto(q, "DOCUMENTO");
           c->CodCliente = cliente;
           c->TipoDocumentoBaixa = Texto(q, "TIPODOCUMENTOBAIXA");
           c->DocumentoBaixa = Texto(q, "DOCUMENTOBAIXA");
           c->ValorAproveitado = Numero(q, "VALORAPROVEITADO");
           // Two different amounts: ValorAproveitado is the value of the credit in CREDITOS,
           // ValorUsado the part this document reserved. A credit of 100 with 40 reserved gives
           // 100 and 40.
           c->ValorUsado = Numero(q, "VALORRESERVADO");
           Encerramento.Creditos->Add(std::move(c));
       });
    // Taken from the list after reading, so it agrees with the entries. With no row the list is
    // empty.
    Encerramento.VlrCredito = Encerramento.Creditos->GetTotal();
}

// Builds the financing from the stored row, with a plan made up of the row's own figures, and sets
// the gross and net financing values of the closing.
void TDmFireBird::CarregaFinanciamentoDavPv(TEncerramento& Encerramento) {
    Le(*this,
       "SELECT * FROM DAVPV_FINANCIAMENTO WHERE CODEMPRESA = :PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Encerramento.GetCodEmpresaDav());
           q.ParamByName("PID_DAVPV").AsString(IdDav(Encerramento));
       },
       [&](plat::db::Query& q) {
           Encerramento.VlrFinanc = 0;
           Encerramento.VlrFinLiq = 0;
           std::unique_ptr<classFinanciamento::TFinanciamento> f = BuscaFinanceira(Texto(q, "CODFINANCEIRA"));
           // An unknown financing company gives a blank object, so the amounts below are still
           // carried into the closing.
           if (!f) f = std::make_unique<classFinanciamento::TFinanciamento>();
           auto plano = std::make_unique<TPlano>();
           plano->CodPlano = Texto(q, "CODPLANO");
           plano->CodFinanceira = Texto(q, "CODFINANCEIRA");
           plano->Tac = Numero(q, "TAC");
           plano->SeguroFinanciamento = Numero(q, "SEGURO");
           plano->NumParc = Inteiro(q, "QTDPARCELAS");
           // The move leaves plano empty, so f->Plano has to come from what Add returns. The
           // plan's fields are all set before this line for the same reason.
           f->Plano = f->Planos->Add(std::move(plano));
           f->IndiceCoeficiente = Inteiro(q, "COEFICIENTESELECIONADO");
           f->VlrParcela = Numero(q, "VLRMENSALIDADE");
           // Fees and insurance are part of the financed value but not of the net one. With 1000
           // as value, 50 and 10 as the two TAC amounts and 20 as insurance, VlrFinanc gets 1080
           // and VlrFinLiq gets 1000.
           f->VlrFinanc = Numero(q, "VALOR") + Numero(q, "TAC") + Numero(q, "TACPROMOCIONAL") + Numero(q, "SEGURO");
           f->CodCliente = Encerramento.Pedido ? Encerramento.Pedido->CodCliente : std::string();
           Encerramento.VlrFinanc += f->VlrFinanc;
           Encerramento.VlrFinLiq += Numero(q, "VALOR");
           if (!Encerramento.Financiamentos) Encerramento.Financiamentos = std::make_unique<TColFinanciamento>();
           Encerramento.Financiamentos->Add(std::move(f));
       });
}

// Tells whether the quantity reserved for this order line equals the quantity being sold. No
// reservation row gives false. A failed query shows a message and gives false too, so the caller
// cannot tell it from a difference.
bool TDmFireBird::VerificaQuantidadeItemPedido(classProduto::TProduto* Produto, const std::string& CodPedido) {
    try {
        bool existe = false;
        double quantidade = 0;
        Le(*this,
           "SELECT RESERVASI.QUANTIDADE FROM RESERVASC INNER JOIN RESERVASI ON RESERVASI.CODRESERVA = "
           "RESERVASC.CODRESERVA WHERE (RESERVASC.CODPEDIDO = :PCODPEDIDO OR RESERVASC.CODORC = :PCODPEDIDO) AND "
           "RESERVASC.CODEMPRESA = :PCODEMPRESA AND RESERVASI.CODPROD = :PCODPROD AND RESERVASI.CODGRADE = "
           ":PCODGRADE AND RESERVASI.SEQUENCIA = :PSEQUENCIA",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODPEDIDO").AsString(CodPedido);
               q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
               q.ParamByName("PCODPROD").AsString(Produto->CodProd);
               q.ParamByName("PCODGRADE").AsString(Produto->GetCodGrade());
               // The sequence is part of the key, so two lines with the same product and grade are
               // each compared with their own reservation.
               q.ParamByName("PSEQUENCIA").AsInteger(Produto->Item);
           },
           [&](plat::db::Query& q) {
               // The first row decides; any further ones are ignored.
               if (existe) return;
               existe = true;
               quantidade = Numero(q, "QUANTIDADE");
           });
        return existe && quantidade == Produto->Quantidade;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível consultar a quantidade reservada do produto " + Produto->CodProd + "-" +
                          Produto->Descricao + "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

// ---- Sequences and marks ----------------------------------------------------------------

int TDmFireBird::ProximaOrdemLiqReceber() {
    // Returns a settlement order number that neither of the two settlement tables holds for this
    // company. Drawing and checking are separate lambdas so that the loop at the end can repeat
    // both.
    const std::string empresa = vendas::Empresa(params_);
    // A Firebird generator is not taken back by a rollback, so each draw is used up and gaps in
    // the numbering are normal.
    auto proximo = [&] {
        int n = 0;
        Le(*this, "SELECT GEN_ID(G_ORDEMLIQRECEBER, 1) AS ORDEM FROM RDB$DATABASE", [](plat::db::Query&) {},
           [&](plat::db::Query& q) { n = Inteiro(q, "ORDEM"); });
        return n;
    };
    // The table name is pasted into the text because a name cannot be bound. It comes only from
    // the two literals in the loop below; the company and the number are bound.
    auto usado = [&](const char* tabela, int n) {
        bool existe = false;
        Le(*this,
           std::string("SELECT FIRST 1 1 FROM ") + tabela +
               " WHERE CODEMPRESA = :PCODEMPRESA AND ORDEMLIQRECEBER = :PORDEM",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODEMPRESA").AsString(empresa);
               q.ParamByName("PORDEM").AsInteger(n);
           },
           [&](plat::db::Query&) { existe = true; });
        return existe;
    };
    // Drawn again until the number is free in both tables (a number drawn for the second table
    // is looked up in the first again too).
    int n = proximo();
    while (usado("LIQRECEBERCHEQUEPRE", n) || usado("LIQRECEBERCHEQUEPRECABEC", n)) n = proximo();
    return n;
}

// Every call advances the generator, even if the caller's work is rolled back later, so this is
// not a way to peek at the next number.
int TDmFireBird::ProximaSequenciaEnceliq() {
    int n = 0;
    Le(*this, "Select Gen_ID (G_Enceliq, 1) as Sequencia From RDB$DATABASE", [](plat::db::Query&) {},
       [&](plat::db::Query& q) { n = Inteiro(q, "Sequencia"); });
    return n;
}

// Finds the coupon number of a CCF counter on this till. Cancelled coupons are left out, with a
// null mark counting as not cancelled, and MAX settles on the highest number if several match. Ccf
// 42 is searched as "000042".
std::string TDmFireBird::BuscaCooPorCcf(int Ccf) {
    std::string coo;
    Le(*this,
       "SELECT MAX(COO) AS COO FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CCF = :PCCF AND "
       "COALESCE(CANCELADO, 'N') <> 'S'",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
           q.ParamByName("PPDV").AsString(vendas::Pdv4(params_));
           // CCF is kept as the 6-digit text the coupon header was written with.
           q.ParamByName("PCCF").AsString(paf::Zeros(plat::IntToStr(Ccf), 6));
       },
       [&](plat::db::Query& q) { coo = Texto(q, "COO"); });
    return coo;
}

// A coupon that is not found and one whose mark is null both read as 0, so both answer that no
// exchange coupon was printed.
bool TDmFireBird::VerificaTrocaImpressa(const std::string& Cupom) {
    int marca = 0;
    Le(*this,
       "SELECT COALESCE(IMPRIMIUTROCA, 0) AS IMPRIMIUTROCA FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND PDV = "
       ":PPDV AND CUPOM = :PCUPOM",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
           q.ParamByName("PPDV").AsString(vendas::Pdv4(params_));
           q.ParamByName("PCUPOM").AsString(Cupom);
       },
       [&](plat::db::Query& q) { marca = Inteiro(q, "IMPRIMIUTROCA"); });
    return marca > 0;
}

// Sets the imported order to status '02'. In PAF-ECF mode MontaSqlDavsParaImportacao leaves that
// status out, so the order no longer appears among the documents to import.
void TDmFireBird::AtualizaStatusPedido() {
    TEncerramento* e = vendas::Encerramento();
    // A sale without an imported order is the normal case and ends here without an error.
    if (!e || !e->Pedido || e->Pedido->CodPedido.empty()) return;
    try {
        Executa(*this,
                "UPDATE PEDIDOC SET STATUSPEDIDO = '02' WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO "
                "AND CODPEDIDO = :PCODPEDIDO",
                [&](plat::db::Query& q) {
                    q.ParamByName("PCODEMPRESA").AsString(e->Pedido->CodEmpresa);
                    q.ParamByName("PTIPOPEDIDO").AsString(e->Pedido->TipoPedido);
                    q.ParamByName("PCODPEDIDO").AsString(e->Pedido->CodPedido);
                });
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao tentar atualizar pedido ") + ex.what());
    }
}

// Clears the billing marks of the imported order and returns whether a row changed.
bool TDmFireBird::CancelaFaturamentoPedidoImportado() {
    TEncerramento* e = vendas::Encerramento();
    if (!e || !e->Pedido) return false;
    int linhas = 0;
    try {
        // The last condition limits the update to orders billed through the ECF. As the statement
        // also sets that mark to 0, a second call finds no row and returns false.
        Executa(*this,
                "UPDATE PEDIDOC SET NUMCUPOM = NULL, DATAFATURA = NULL, DATACUPOM = NULL, MAQUINA = NULL, FATURADO = "
                "'N', FATURADOPELOECF = 0 WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO "
                "= :PCODPEDIDO AND FATURADOPELOECF = 1",
                [&](plat::db::Query& q) {
                    q.ParamByName("PCODEMPRESA").AsString(e->Pedido->CodEmpresa);
                    q.ParamByName("PTIPOPEDIDO").AsString(e->Pedido->TipoPedido);
                    q.ParamByName("PCODPEDIDO").AsString(e->Pedido->CodPedido);
                },
                &linhas);
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao cancelar faturamento do pedido importado.\rMotivo: ") + ex.what());
    }
    return linhas > 0;
}

// Goes from a sale to the order it was imported from. The sale is itself an order of type 56 whose
// code is the till followed by the number: till "01" and number "000123" make "01000123". The
// result is empty when no such sale exists or its FATURADO is 'X'.
std::string TDmFireBird::BuscaCodPedidoImportado(const std::string& Numero) {
    std::string codigo;
    Le(*this,
       "SELECT PEDIDOC.CODEMPRESAIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, PEDIDOC.CODPEDIDOIMPORTADO, "
       "PEDIDOC.STATUSPEDIDO, PEDIDOC.CONFERIDO FROM PEDIDOC WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND "
       "PEDIDOC.TIPOPEDIDO = :PTIPOPEDIDO AND PEDIDOC.CODPEDIDO = :PCODPEDIDO AND COALESCE(PEDIDOC.FATURADO, 'N') <> "
       "'X'",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
           q.ParamByName("PTIPOPEDIDO").AsString("56");
           q.ParamByName("PCODPEDIDO").AsString(params_.Pdv + Numero);
       },
       [&](plat::db::Query& q) { codigo = Texto(q, "CODPEDIDOIMPORTADO"); });
    return codigo;
}

// Compares the number of lines the sale has as an order with the number it has as a coupon.
// Cancelled lines are left out on both sides, so a line cancelled in only one of the tables makes
// the counts differ.
bool TDmFireBird::FValidaItensPedidoIComVendPdv() {
    bool resultado = false;
    // Both counts are subqueries over the one-row table RDB$DATABASE, so the reader runs once even
    // if neither table has a line. Two zero counts are equal and give true.
    Le(*this,
       "SELECT (SELECT COUNT(PEDIDOI.CODPEDIDO) FROM PEDIDOI WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND "
       "PEDIDOI.TIPOPEDIDO = '56' AND PEDIDOI.CODPEDIDO = :PCODPEDIDO AND COALESCE(PEDIDOI.CANCELADO, 'N') <> 'S') AS "
       "ITENS_PEDIDOI, (SELECT COUNT(VENDPDV.CUPOM) FROM VENDPDV WHERE VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = "
       ":PCUPOM AND VENDPDV.CODEMPRESA = :PCODEMPRESA AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S') AS ITENS_VENDPDV "
       "FROM RDB$DATABASE",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
           q.ParamByName("PCODPEDIDO").AsString(vendas::Documento(params_));
           q.ParamByName("PPDV").AsString(vendas::Pdv4(params_));
           q.ParamByName("PCUPOM").AsString(vendas::Coo());
       },
       [&](plat::db::Query& q) {
           const int pedido = Inteiro(q, "ITENS_PEDIDOI"), venda = Inteiro(q, "ITENS_VENDPDV");
           // The two counts are logged because the caller gets only true or false and could not
           // see which side is short.
           TLogECF::getInstancia().Debug("TDmFireBird", "FVALIDAITENSPEDIDOICOMVENDPDV, ITENS_PEDIDOI: " +
                                                            plat::IntToStr(pedido) +
                                                            " ITENS_VENDPDV: " + plat::IntToStr(venda));
           resultado = pedido == venda;
       });
    return resultado;
}

// Tells whether the exchange coupon can still be used today. The date is looked up by company,
// coupon number and this till.
bool TDmFireBird::VerificaValidadeCupomTroca(const std::string& CupomTroca) {
    plat::TDateTime validade;
    Le(*this,
       "SELECT VALIDADE FROM CUPOMTROCA WHERE CODEMPRESA = :PCODEMPRESA AND NUMCUPOMTROCA = :PNUMCUPOMTROCA AND PDV = "
       ":PPDV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::EmpresaGlobal(params_));
           q.ParamByName("PNUMCUPOMTROCA").AsString(CupomTroca);
           q.ParamByName("PPDV").AsString(vendas::Pdv4(params_));
       },
       [&](plat::db::Query& q) {
           if (!consultas::Nulo(q, "VALIDADE")) validade = q.FieldByName("VALIDADE").AsDateTime();
       });
    // The value is still 0 when no date was read, and a coupon without a date does not expire.
    if (validade.value == 0) return true;
    // Only whole days are compared, so the coupon is good through its last day whatever the time.
    // Today 45000 against a validity of 45000.5 passes, 45001 does not.
    return std::floor(plat::Date().value) <= std::floor(validade.value);
}

// Finds the fiscal coupon behind an exchange coupon within the company. Only rows with DEVOLVIDO
// at 0 count, so an exchange coupon already returned gives an empty text, as does an unknown one.
std::string TDmFireBird::BuscaCupomFiscalTroca(const std::string& /*Pdv*/, const std::string& CupomTroca) {
    std::string cupom;
    try {
        Le(*this,
           "SELECT COALESCE(CUPOM, '') AS CUPOMFISCAL FROM CUPOMTROCA WHERE CODEMPRESA = :PCODEMPRESA AND "
           "NUMCUPOMTROCA = :PNUMCUPOMTROCA AND DEVOLVIDO = 0",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODEMPRESA").AsString(vendas::EmpresaGlobal(params_));
               q.ParamByName("PNUMCUPOMTROCA").AsString(CupomTroca);
           },
           [&](plat::db::Query& q) { cupom = Texto(q, "CUPOMFISCAL"); });
    } catch (const std::exception& e) {
        // The type name of the exception is added to the message, because rethrowing as
        // plat::Exception loses the original type.
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
    return cupom;
}

// Gives the customer of a sale order. With grouped sales the cash-sale customer is returned
// without a query; otherwise ENCEFAT decides, and the cash-sale customer remains when it has no
// row.
std::string TDmFireBird::BuscaClientePedido(const std::string& CodPedido) {
    std::string cliente = params_.ClienteAv;
    if (params_.AgruparVendas == "S") return cliente;
    Le(*this,
       "SELECT CODCLIENTE FROM ENCEFAT WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '56' AND CODPEDIDO = "
       ":PCODPEDIDO",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
       },
       [&](plat::db::Query& q) { cliente = Texto(q, "CODCLIENTE"); });
    return cliente;
}

// ---- Kits, deliveries, lots and serials ---------------------------------------------------

void TDmFireBird::ExcluiKitsDocumento(const std::string& Documento, int SeqKit) {
    // The company and every value bound: the original filtered by neither company nor binding.
    std::string sql = "Delete From DocumentoKit  WHERE DOCUMENTOKIT.CODDOCTO  = :PCODDOCTO   AND "
                      "DOCUMENTOKIT.TIPODOCTO = '56' AND DOCUMENTOKIT.CODEMPRESA = :PCODEMPRESA";
    // With a SeqKit of 0 or less all the kits of the document are deleted; a positive one removes
    // that kit alone.
    if (SeqKit > 0) sql += " AND DOCUMENTOKIT.IDSEQKIT = :PIDSEQKIT";
    try {
        Executa(*this, sql, [&](plat::db::Query& q) {
            q.ParamByName("PCODDOCTO").AsString(Documento);
            q.ParamByName("PCODEMPRESA").AsString(vendas::EmpresaGlobal(params_));
            // Repeats the test made when the text was built, because the parameter exists only if
            // the condition was added.
            if (SeqKit > 0) q.ParamByName("PIDSEQKIT").AsInteger(SeqKit);
        });
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Closes the gap left by a removed kit: after kit 2 of 1, 2, 3 and 4 is deleted, 3 becomes 2 and 4
// becomes 3. Run before the deletion it would leave two kits with the number 2. Without a positive
// SeqKit there is no gap, and nothing is changed.
void TDmFireBird::RenumeraKitsDocumento(const std::string& Documento, int SeqKit) {
    if (SeqKit <= 0) return;
    try {
        Executa(*this,
                "UPDATE DocumentoKit SET IdSeqKit = IdSeqKit - 1 WHERE Coddocto = :PCODDOCTO AND Codempresa = "
                ":PCODEMPRESA AND Tipodocto = '56' AND IdSeqKit > :PIDSEQKIT",
                [&](plat::db::Query& q) {
                    q.ParamByName("PCODDOCTO").AsString(Documento);
                    q.ParamByName("PCODEMPRESA").AsString(vendas::EmpresaGlobal(params_));
                    q.ParamByName("PIDSEQKIT").AsInteger(SeqKit);
                });
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Works in two passes: it first collects one kit record for each kit sold, then writes them. If
// building a record fails, none has been written by this method yet.
void TDmFireBird::GravaDocumentosKitCupom() {
    try {
        TControlePDV* controle = ControlePDV();
        // Thrown inside the try, so this message too reaches the caller with the prefix added in
        // the handler below.
        if (!controle) throw plat::Exception("Nenhum controlador de PDV foi criado.");
        TColDocumentokit kits;
        TColProdutos& itens = ColProdutos();
        for (int i = 0; i < itens.Count(); ++i) {
            const classProduto::TProduto& item = *itens.GetItem(i);
            // Leaves out cancelled lines and those that do not belong to a kit, which show as a
            // zero sequence, a missing kit header or a header with a zero id. The null test has to
            // come before the id is read.
            if (item.Cancelado || item.IdSeqKit == 0 || !item.KitCab || item.KitCab->Id_kit == 0) continue;
            // The lines of one kit sold once share its id and sequence: one record for them all.
            if (TColDocumentokit::possuiKit(&kits, item.KitCab->Id_kit, item.IdSeqKit)) continue;
            // The id and the sequence together make the key, so the same kit sold twice, with
            // sequences 1 and 2, gives two records.
            kits.Add(controle->criaDocumentoKit(*item.KitCab, item.IdSeqKit));
        }
        for (int i = 0; i < kits.Count(); ++i) controle->gravaDocumentoKit(*kits.Items(i));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar documento do kit: ") + e.what());
    }
}

// Carries the kit sequence of the order line over to the product being sold and adjusts its
// contribution taxes. Outside PAF-ECF mode the product is left as it came.
void TDmFireBird::AtualizaKitItemPedido(const std::string& CodProd, const std::string& CodPedido,
                                        classProduto::TProduto* Produto) {
    if (!params_.UtilizaPAFECF) return;
    const std::string empresa = vendas::EmpresaGlobal(params_);
    int seqKit = 0;
    Le(*this,
       "SELECT PEDIDOI.IDSEQKIT FROM PEDIDOI WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.CODPEDIDO = "
       ":PCODPEDIDO AND PEDIDOI.CODPROD = :PCODPROD AND PEDIDOI.TIPOPEDIDO = '55'",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(empresa);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
           q.ParamByName("PCODPROD").AsString(CodProd);
       },
       [&](plat::db::Query& q) { seqKit = Inteiro(q, "IDSEQKIT"); });
    // Assigned in any case, so a product without a matching order line ends with sequence 0, which
    // GravaDocumentosKitCupom treats as not being part of a kit.
    Produto->IdSeqKit = seqKit;
    // The situation codes and the rates of PIS and COFINS change together: when the check answers
    // yes, both go to code 9 with a rate of zero.
    if (TKititemDao(*CnMirvano).usaMPdoBem(CodPedido, empresa, CodProd, Produto->GetCodGrade())) {
        Produto->PisCst = 9;
        Produto->CofinsCst = 9;
        Produto->AliqPis = 0;
        Produto->AliqCofins = 0;
    }
}

namespace {
// Deliveries are kept only in PAF-ECF mode with the branch's DAV delivery control on.
bool ControlaEntregas(const TParamsEcf& params) {
    // Tested first, so the branch parameters are read only in PAF-ECF mode. A branch without a
    // parameter record counts as having the control off.
    if (!params.UtilizaPAFECF) return false;
    TParamdav* dav = TParametrosBO::get().getParamdav(vendas::EmpresaGlobal(params));
    return dav && dav->UtilizaControledeEntregasDAV == "S";
}
} // namespace

// Releases the deliveries of the order imported into the sale, as a document of type 55. It does
// nothing when delivery control is off or when no order was imported, so it can be called for any
// sale.
void TDmFireBird::LiberaEntregasDocumento() {
    if (!ControlaEntregas(params_)) return;
    TEncerramento* e = vendas::Encerramento();
    const std::string codigo = e && e->Pedido ? plat::Trim(e->Pedido->CodPedido) : std::string();
    if (codigo.empty()) return;
    try {
        ::LiberaEntregaDocumento(vendas::EmpresaGlobal(params_), codigo, "55", *CnMirvano);
    } catch (const std::exception& ex) {
        throw plat::Exception(ex.what());
    }
}

// Undoes the release of one delivery: BuscaEntrega looks up its id, and DesfazLiberacaoEntrega
// works from that id. The values put into the condition are quoted here because the lookup takes
// it as ready text.
void TDmFireBird::DesfazEntregasDocumento(const std::string& Documento) {
    if (!ControlaEntregas(params_)) return;
    std::string condicao = "WHERE ENTREGAC.CODEMPRESA = " + plat::QuotedStr(vendas::EmpresaGlobal(params_)) +
                           "  AND ENTREGAC.TIPO = \"55\"";
    if (!Documento.empty()) condicao += " AND ENTREGAC.DOCUMENTO = " + plat::QuotedStr(Documento);
    const int id = BuscaEntrega(condicao);
    // An id of 0 means that no delivery was found, and then there is nothing to undo.
    if (id > 0) DesfazLiberacaoEntrega(id, vendas::EmpresaGlobal(params_), *CnMirvano);
}

// Condicao must bring its own WHERE, as it is appended straight after the table name. The result
// is the id of the first row, or 0 without one.
int TDmFireBird::BuscaEntrega(const std::string& Condicao) {
    int id = 0;
    bool primeiro = true;
    // The condition is a text the program builds with its values quoted.
    Le(*this, "SELECT ENTREGAC.IDENTREGAC FROM ENTREGAC " + Condicao, [](plat::db::Query&) {},
       [&](plat::db::Query& q) {
           if (primeiro) id = Inteiro(q, "IDENTREGAC");
           primeiro = false;
       });
    return id;
}

// Tells whether the delivery has an item whose status lies outside the six listed codes. A new
// status code counts as being in delivery until it is added to that list.
bool TDmFireBird::PossuiItensEmEntrega(const std::string& CodEmpresa, int IdEntrega) {
    int n = 0;
    Le(*this,
       "SELECT COUNT(IDENTREGAC) AS EMENTREGA FROM ENTREGAI WHERE STATUS NOT IN ('01', '02', '10', '11', '12', '13') "
       "AND IDENTREGAC = :PIDENTREGAC AND CODEMPRESA = :PCODEMPRESA",
       [&](plat::db::Query& q) {
           q.ParamByName("PIDENTREGAC").AsInteger(IdEntrega);
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
       },
       [&](plat::db::Query& q) { n = Inteiro(q, "EMENTREGA"); });
    return n > 0;
}

// Lot counterpart of VerificaQuantidadeItemPedido: the quantity the order reserved in the lot is
// compared with the quantity taken from it. A missing row gives false, and a failed query shows a
// message and gives false.
bool TDmFireBird::VerificaQuantidadeReservadaLote(classProduto::TProduto* Produto, const std::string& CodPedido,
                                                  const TLote& Lote) {
    try {
        bool existe = false;
        double reservada = 0;
        Le(*this,
           "SELECT QUANTRESERVADA FROM LOTEMOVBAIXA WHERE DOCUMENTO = :PDOCUMENTO AND CODEMPRESA = :PCODEMPRESA AND "
           "CODPROD = :PCODPROD AND CODLOTE = :PCODLOTE",
           [&](plat::db::Query& q) {
               q.ParamByName("PDOCUMENTO").AsString(CodPedido);
               q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
               q.ParamByName("PCODPROD").AsString(Produto->CodProd);
               q.ParamByName("PCODLOTE").AsString(Lote.CodLote);
           },
           [&](plat::db::Query& q) {
               // As with the item check, only the first row is compared.
               if (existe) return;
               existe = true;
               reservada = Numero(q, "QUANTRESERVADA");
           });
        // Differences up to 0.001 pass, and the extra 1e-9 lets a difference of exactly 0.001
        // through despite binary rounding. Reserved 5.000 against 4.9995 passes, against 4.998
        // does not.
        return existe && std::fabs(reservada - Lote.QtdBaixada) <= 0.001 + 1e-9;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível consultar a quantidade reservada do produto " + Produto->CodProd + "-" +
                          Produto->Descricao + "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

// True when the serial number is reserved for this order and product in the company. Only
// existence matters, so the reader ignores the row's content. A failed query shows a message and
// answers false, the same as a serial that is not reserved.
bool TDmFireBird::VerificaSerieReservada(classProduto::TProduto* Produto, const std::string& CodPedido,
                                         const std::string& NumSerie) {
    try {
        bool existe = false;
        Le(*this,
           "SELECT FIRST 1 1 FROM CONTSER WHERE CODEMPRESA = :PCODEMPRESA AND DOCTORESERVA = :PDOCTORESERVA AND CODPROD "
           "= :PCODPROD AND NUMSERIE = :PNUMSERIE",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
               q.ParamByName("PDOCTORESERVA").AsString(CodPedido);
               q.ParamByName("PCODPROD").AsString(Produto->CodProd);
               q.ParamByName("PNUMSERIE").AsString(NumSerie);
           },
           [&](plat::db::Query&) { existe = true; });
        return existe;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível consultar a série reservada do produto " + Produto->CodProd + "-" +
                          Produto->Descricao + "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

// ---- Orders and pre-sale documents at the till ---------------------------------------------

void TDmFireBird::MarcaPedidoEmUso(const std::string& RegistroEmUso, const std::string& UsadoPor,
                                   const std::string& CodEmpresa, const std::string& TipoPedido,
                                   const std::string& CodPedido) {
    // Writes the in-use mark and its holder to the order exactly as given, so the caller's values
    // decide whether the order is taken or freed. The steps are spelled out instead of going
    // through Executa, with a log line before each, so the last line in the log shows how far it
    // got.
    TLogECF& log = TLogECF::getInstancia();
    log.Debug("TDmFireBird", "Criando query [54696]");
    std::unique_ptr<plat::db::Query> q;
    try {
        CriaQuery(q);
        log.Debug("TDmFireBird", "Atribuindo SQL [54700]");
        q->SetSQL("UPDATE PEDIDOC SET REGISTROEMUSO = :PREGISTROEMUSO, USADOPOR = :PUSADOPOR WHERE CODEMPRESA = "
                  ":PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO");
        log.Debug("TDmFireBird", "Atribuindo parâmetros [54703]");
        q->ParamByName("PREGISTROEMUSO").AsString(RegistroEmUso);
        q->ParamByName("PUSADOPOR").AsString(UsadoPor);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(CodPedido);
        log.Debug("TDmFireBird", "Executando sentença SQL [54710]");
        q->ExecSQL();
    } catch (...) {
        // The release is logged on this path too; the exception then goes to the caller unchanged.
        log.Debug("TDmFireBird", "Limpando memória [54714]");
        LiberaQuery(q);
        throw;
    }
    log.Debug("TDmFireBird", "Limpando memória [54714]");
    LiberaQuery(q);
}

// Turns what was typed into a LIKE pattern that matches the end of the stored code. An 8-character
// id loses its first character: "10001234" becomes "%0001234". A short one is filled with zeros to
// seven: "57" becomes "%0000057".
std::string TDmFireBird::PadraoIdDav(const std::string& IdDav) {
    std::string id = plat::Trim(IdDav);
    if (id.size() == 8) id = id.substr(1);
    return "%" + StrZero(id, 7);
}

// Builds the list query only. Which parameters the text contains depends on the arguments, and
// BuscaDavsParaImportacao binds them under the same conditions, so a change to one needs the same
// change in the other.
std::string TDmFireBird::MontaSqlDavsParaImportacao(const std::string& IdDav, bool ComDatas,
                                                    const std::string& CodCliente, const std::string& CodVendedor) {
    // The left join with NFEPEDI and the IS NULL test work as an exclusion: a document that has a
    // row there is not offered. Customer and seller are inner joins, so a document lacking either
    // record does not appear.
    std::string sql =
        "SELECT PEDIDOC.ID_DAVPV, PEDIDOC.CODPEDIDO, PEDIDOC.TIPOPEDIDO, PEDIDOC.DATAPEDIDO, CLIENTE.NOME AS "
        "NOMECLIENTE, VENDEND.NOME AS NOMEVENDEDOR, (COALESCE(PEDIDOC.TOTALPEDIDO, 0) + "
        "COALESCE(PEDIDOC.TOTALIMPOSTOSPREVENDA, 0)) AS TOTALPEDIDO, ' ' AS WEBSERVICE, "
        "PEDIDOC.TOTALIMPOSTOSPREVENDA FROM PEDIDOC INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE "
        "INNER JOIN VENDEND ON VENDEND.CODVENDEDOR = PEDIDOC.CODVENDEDOR LEFT JOIN NFEPEDI ON NFEPEDI.CODEMPRESA = "
        "PEDIDOC.CODEMPRESA AND NFEPEDI.CODPEDIDO = PEDIDOC.CODPEDIDO AND NFEPEDI.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO "
        "WHERE NFEPEDI.CODPEDIDO IS NULL";
    if (!plat::Trim(IdDav).empty())
        sql += " AND (PEDIDOC.ID_DAVPV LIKE :PID_DAVPV OR PEDIDOC.CODPEDIDO LIKE :PID_DAVPV)";
    if (!CodCliente.empty()) sql += " AND PEDIDOC.CODCLIENTE = :PCODCLIENTE";
    // A document without a validity date does not expire. Type 'O' is kept out here because
    // quotations have a query of their own in MontaSqlOrcamentos.
    sql += " AND (PEDIDOC.DTVALIDADEDOCTO IS NULL OR PEDIDOC.DTVALIDADEDOCTO >= :PDataMovimento) AND "
           "COALESCE(PEDIDOC.TIPODAV, '') <> '' AND PEDIDOC.TIPODAV <> 'O' AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'";
    // The two modes recognise a document that was already used in different ways: PAF-ECF mode
    // looks at the order status and at the coupons in ENCERRA that name the document, the other at
    // orders of a type other than 55 that were imported from it.
    if (params_.UtilizaPAFECF) {
        sql += " AND (PEDIDOC.STATUSPEDIDO IS NULL OR PEDIDOC.STATUSPEDIDO = '' OR PEDIDOC.STATUSPEDIDO <> '02') AND "
               "PEDIDOC.TIPODAV = 'D' AND NOT EXISTS (SELECT 1 FROM ENCERRA WHERE ENCERRA.CODEMPRESADAV = "
               "PEDIDOC.CODEMPRESA AND ENCERRA.CODDAV = PEDIDOC.CODPEDIDO AND ENCERRA.CODCLIENTE = PEDIDOC.CODCLIENTE)";
    } else {
        sql += " AND NOT EXISTS (SELECT 1 FROM PEDIDOC P2 WHERE P2.CODEMPRESAIMPORTADO = PEDIDOC.CODEMPRESA AND "
               "P2.CODPEDIDOIMPORTADO = PEDIDOC.CODPEDIDO AND P2.TIPOPEDIDOIMPORTADO = PEDIDOC.TIPOPEDIDO AND "
               "P2.TIPOPEDIDO <> '55')";
    }
    // The company filter comes with the date range; without dates the text has no :PCodEmpresa to
    // bind.
    if (ComDatas)
        sql += " AND PEDIDOC.DATAPEDIDO BETWEEN :PDataIni AND :PDataFim AND PEDIDOC.CODEMPRESA = :PCodEmpresa";
    if (!CodVendedor.empty()) sql += " AND PEDIDOC.CODVENDEDOR = :PCodVendedor";
    // The option to offer only billed orders has no effect in PAF-ECF mode.
    if (params_.ImportaSomentePedidoFaturado && !params_.UtilizaPAFECF) sql += " AND PEDIDOC.FATURADO = 'S'";
    sql += " ORDER BY PEDIDOC.CODPEDIDO DESC";
    return sql;
}

void TDmFireBird::BuscaDavsParaImportacao(const std::string& IdDav, const std::string& DataIni,
                                          const std::string& DataFim, const std::string& CodCliente,
                                          const std::string& CgcCpf, const std::string& CodVendedor,
                                          const std::string& CodEmpresa, plat::db::TDataSet& Destino) {
    std::string cliente = CodCliente;
    // A customer code takes precedence; the tax number is used only when no code was given.
    if (cliente.empty() && !CgcCpf.empty()) cliente = BuscaClientePorCpfCnpj(CgcCpf);
    // An empty date mask trims down to "/  /", so that text counts as no date, like an empty one.
    // Both ends must be filled in, otherwise the range is ignored altogether.
    const bool comDatas = plat::Trim(DataIni) != "/  /" && plat::Trim(DataFim) != "/  /" &&
                          !plat::Trim(DataIni).empty() && !plat::Trim(DataFim).empty();
    const std::string sql = MontaSqlDavsParaImportacao(IdDav, comDatas, cliente, CodVendedor);
    plat::db::Connection* conexao = GetConexao();
    std::unique_ptr<plat::db::Query> q;
    // Runs on the connection from GetConexao when there is one and falls back to the main one.
    CriaQuery(q, conexao ? conexao : CnMirvano.get());
    try {
        q->SetSQL(sql);
        // The same test as in the builder, and the single parameter serves both LIKE conditions
        // there.
        if (!plat::Trim(IdDav).empty()) q->ParamByName("PID_DAVPV").AsString(PadraoIdDav(IdDav));
        if (!cliente.empty()) q->ParamByName("PCODCLIENTE").AsString(cliente);
        q->ParamByName("PDataMovimento").AsDate(consultas::DataMovimento());
        if (comDatas) {
            q->ParamByName("PDataIni").AsDate(plat::StrToDate(DataIni));
            q->ParamByName("PDataFim").AsDate(plat::StrToDate(DataFim));
            q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        }
        if (!CodVendedor.empty()) q->ParamByName("PCodVendedor").AsString(CodVendedor);
        // Closed only once every value is bound, so a date that cannot be converted leaves the
        // caller's data set as it was.
        Destino.Close();
        Destino.LoadFromQuery(*q);
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    // Opened after the query is released, so the rows must already have been loaded into Destino
    // by then.
    Destino.Open();
}

// Checks that every product of the imported order is also on the coupon. A sale without an
// imported order passes at once.
bool TDmFireBird::ValidaItensImportados() {
    TEncerramento* e = vendas::Encerramento();
    if (!e || !e->Pedido || plat::Trim(e->Pedido->TipoPedido).empty() || plat::Trim(e->Pedido->CodPedido).empty())
        return true;
    // The parameter sets how strict the check is: 0 or less turns it off, 1 shows a warning and
    // returns false, 2 raises an exception.
    const int valida = TParaDivEmp::GetCampoInteger(
        TParametrosBO::get().getParaDivEmp(vendas::EmpresaGlobal(params_), "VALIDAITENSIMPORTADOSECF"));
    if (valida <= 0) return true;
    std::unique_ptr<TColProdutos> itens =
        BuscaItensPedidoImportado(e->Pedido->CodEmpresa, e->Pedido->CodPedido, e->Pedido->TipoPedido);
    TColProdutos& cupom = ColProdutos();
    // A null list, which is what an order without usable lines gives, passes the check. Only
    // product and grade are compared, not quantity: an order with A and B against a coupon with A
    // alone fails at B, while 5 of A ordered and 3 on the coupon pass.
    for (int i = 0; itens && i < itens->Count(); ++i) {
        const classProduto::TProduto& item = *itens->GetItem(i);
        bool achou = false;
        for (int j = 0; j < cupom.Count() && !achou; ++j)
            achou = cupom.GetItem(j)->CodProd == item.CodProd && cupom.GetItem(j)->GetCodGrade() == item.GetCodGrade();
        if (achou) continue;
        if (valida == 1) {
            ExibeMensagem("Não foram importados todos os itens do PDV.", tmAlerta, btOk);
            return false;
        }
        if (valida == 2) throw plat::Exception("Não foram importados todos os itens do PDV.");
    }
    return true;
}

// Reads the lines of an order as products, in the order of their sequence. An order without lines
// to import gives null, not an empty list, so callers have to test the pointer.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedidoImportado(const std::string& CodEmpresa,
                                                                     const std::string& CodPedido,
                                                                     const std::string& TipoPedido) {
    auto lista = std::make_unique<TColProdutos>();
    try {
        Le(*this,
           "SELECT PEDIDOI.CODPROD, PEDIDOI.CODGRADE, PEDIDOI.QUANTIDADE, PEDIDOI.PRECOUNIT, PEDIDOI.DESCONTOVLR, "
           "PEDIDOI.ACRESCIMOVLR, PEDIDOI.UNIDADESAIDA, PEDIDOI.ID_ITEM, PRODUTO.TIPOPROD, PRODUTO.DESCRICAO FROM "
           "PEDIDOI INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA "
           "AND PEDIDOI.CODPEDIDO = :PCODPEDIDO AND PEDIDOI.TIPOPEDIDO = :PTIPOPEDIDO ORDER BY PEDIDOI.SEQUENCIA",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
               q.ParamByName("PCODPEDIDO").AsString(CodPedido);
               q.ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
           },
           [&](plat::db::Query& q) {
               // Services are left out unless the parameter allows them on the coupon. An order
               // made up only of services can therefore come back as null.
               if (!params_.ImportaServicoParaCupom && Texto(q, "TIPOPROD") == "S") return;
               auto p = std::make_unique<classProduto::TProduto>();
               p->CodProd = Texto(q, "CODPROD");
               p->CodGrade = Texto(q, "CODGRADE");
               p->Quantidade = Numero(q, "QUANTIDADE");
               p->PrecoUnit = Numero(q, "PRECOUNIT");
               p->DescontoVlr = Numero(q, "DESCONTOVLR");
               p->AcrescimoVlr = Numero(q, "ACRESCIMOVLR");
               p->UnidadeSaida = Texto(q, "UNIDADESAIDA");
               p->TipoProd = Texto(q, "TIPOPROD");
               p->Descricao = Texto(q, "DESCRICAO");
               // Item receives the stored ID_ITEM, not the position in the list, which can differ
               // once services are left out.
               p->Item = Inteiro(q, "ID_ITEM");
               lista->Add(std::move(p));
           });
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    // Turns the empty list into null, the sign for nothing found that ValidaItensImportados relies
    // on.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

// Counts the exchange items whose document of origin is this order. Company, code and type must
// all match, since the same code may occur under another type.
bool TDmFireBird::ExistemTrocasPedido(const std::string& TipoOrigem, const std::string& CodOrigem,
                                      const std::string& CodEmpresa) {
    int n = 0;
    try {
        Le(*this,
           "SELECT COUNT(IDTROCA) AS N FROM TROCA_ITEM WHERE CODEMPRESADOCTOORIGEM = :PCODEMPRESA AND "
           "CODDOCTOORIGEM = :PCODDOCTO AND TIPODOCTOORIGEM = :PTIPODOCTO",
           [&](plat::db::Query& q) {
               q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
               q.ParamByName("PCODDOCTO").AsString(CodOrigem);
               q.ParamByName("PTIPODOCTO").AsString(TipoOrigem);
           },
           [&](plat::db::Query& q) { n = Inteiro(q, "N"); });
    } catch (const std::exception& e) {
        // The prefix tells the user which lookup failed; the original reason follows it.
        throw plat::Exception(std::string("Erro ao buscar se existem trocas para o pedido. Motivo: ") + e.what());
    }
    return n > 0;
}

// Recognises services by the first letter of the product code, 'S' or 'P', and not by the product
// record, so no join is needed.
bool TDmFireBird::ExistemItensServicoPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                            const std::string& CodPedido) {
    bool existe = false;
    Le(*this,
       "SELECT FIRST 1 1 FROM PEDIDOI WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = "
       ":PCODPEDIDO AND (CODPROD STARTING WITH 'S' OR CODPROD STARTING WITH 'P')",
       [&](plat::db::Query& q) {
           // The keys are cut to 2, 2 and 8 characters before binding. A shorter text passes
           // whole, because substr from position 0 does not fail on it.
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa.substr(0, 2));
           q.ParamByName("PTIPOPEDIDO").AsString(TipoPedido.substr(0, 2));
           q.ParamByName("PCODPEDIDO").AsString(CodPedido.substr(0, 8));
       },
       [&](plat::db::Query&) { existe = true; });
    return existe;
}

// Adds up everything the document has on credit, both the instalments entered by hand and the
// amounts that follow a payment term.
double TDmFireBird::RetornaTotalPrazoDav(const TPedido& Pedido) {
    double total = 0;
    // Each sum has its own COALESCE, since in SQL adding a null makes the whole result null. Two
    // manual instalments of 150 and no term row give 300 + 0 = 300.
    Le(*this,
       "SELECT (SELECT COALESCE(SUM(VALOR), 0) FROM DAVPV_RECEBERMANUALPARC WHERE CODEMPRESA = :PCODEMPRESA AND "
       "ID_DAVPV = :PID_DAVPV) + (SELECT COALESCE(SUM(VALOR), 0) FROM DAVPV_RECEBER WHERE CODEMPRESA = :PCODEMPRESA "
       "AND ID_DAVPV = :PID_DAVPV) AS TOTAL FROM RDB$DATABASE",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Pedido.CodEmpresa);
           q.ParamByName("PID_DAVPV").AsString(Pedido.ID_DAVPV);
       },
       [&](plat::db::Query& q) { total = Numero(q, "TOTAL"); });
    return total;
}

// Returns the cash amount of the document from the first row found, and 0 when it has no cash row.
// Nothing in the closing is changed, unlike in CarregaDinheiroDavPv.
double TDmFireBird::RetornaValorDinheiroDav(const TPedido& Pedido) {
    double valor = 0;
    bool primeiro = true;
    Le(*this, "SELECT VALOR FROM DAVPV_DINHEIRO WHERE CODEMPRESA = :PCODEMPRESA AND ID_DAVPV = :PID_DAVPV",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(Pedido.CodEmpresa);
           q.ParamByName("PID_DAVPV").AsString(Pedido.ID_DAVPV);
       },
       [&](plat::db::Query& q) {
           if (primeiro) valor = Numero(q, "VALOR");
           primeiro = false;
       });
    return valor;
}

// True when the order has no outgoing note, or when the operation of its note has INTPREDATA at
// "2".
bool TDmFireBird::VerificaIntegracaoPreDatado(const std::string& CodEmpresa, const std::string& CodPedido,
                                              const std::string& TipoPedido) {
    bool nota = false;
    std::string integracao;
    // The left join keeps a note whose operation is not registered. Such a note sets the flag but
    // leaves the integration text without a "2", so the answer is false and not the true of an
    // order without a note.
    Le(*this,
       "SELECT FIRST 1 NFSAIDC.CODOPER, CDOPERC.INTPREDATA FROM NFSAIDC LEFT JOIN CDOPERC ON CDOPERC.CODOPER = "
       "NFSAIDC.CODOPER WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.CODPEDIDO = :PCODPEDIDO AND "
       "NFSAIDC.TIPOPEDIDO = :PTIPOPEDIDO",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
           q.ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
       },
       [&](plat::db::Query& q) {
           nota = true;
           integracao = Texto(q, "INTPREDATA");
       });
    return !nota || integracao == "2";
}

// Reads the mark that CancelaFaturamentoPedidoImportado sets back to 0. COALESCE makes a null mark
// read as 0, so an order that was never marked also gives false.
bool TDmFireBird::PedidoFaturadoPeloEcf(const std::string& CodEmpresa, const std::string& CodPedido) {
    std::string marca;
    Le(*this,
       "SELECT COALESCE(PEDIDOC.FATURADOPELOECF, 0) AS FATURADOPELOECF FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA "
       "AND TIPOPEDIDO = '55' AND CODPEDIDO = :PCODPEDIDO",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
       },
       [&](plat::db::Query& q) { marca = Texto(q, "FATURADOPELOECF"); });
    return marca != "0";
}

bool TDmFireBird::VerificaTotalDocuRec(const std::string& CodEmpresa, const std::string& NumDocOrig, double Valor) {
    double total = 0;
    // Bound, not pasted into the statement, on the shared connection.
    std::unique_ptr<plat::db::Query> q;
    // Opens its own query instead of using Le, because Le always creates it on the default
    // connection and offers no way to pass another.
    CriaQuery(q, GetConexao() ? GetConexao() : CnMirvano.get());
    try {
        q->SetSQL("SELECT SUM(VALORDOCTO) AS TOTAL FROM DOCUREC WHERE CODEMPRESA = :PCODEMPRESA AND NUMDOCORIG = "
                  ":PNUMDOCORIG");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PNUMDOCORIG").AsString(NumDocOrig);
        q->Open();
        if (!q->Eof()) total = Numero(*q, "TOTAL");
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    // Compares money held as double with a tolerance: documents of 100.00 and 50.00 match a value
    // of 150.00, while 149.99 does not.
    return std::fabs(total - Valor) <= 0.001;
}

// Looks for a credit already settled by one particular document. All seven values must match, so
// the same credit settled by another document does not count.
bool TDmFireBird::ExistemCreditosBaixados(const std::string& CodEmpresa, const std::string& TipoDocumento,
                                          const std::string& Documento, const std::string& CodCliente,
                                          const std::string& TipoRegistro, const std::string& TipoDocumentoBaixa,
                                          const std::string& DocumentoBaixa) {
    int n = 0;
    Le(*this,
       "SELECT COUNT(*) AS N FROM CREDITOS WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = :PTIPODOCUMENTO AND "
       "DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = :PTIPOREGISTRO AND "
       "TIPODOCUMENTOBAIXA = :PTIPODOCUMENTOBAIXA AND DOCUMENTOBAIXA = :PDOCUMENTOBAIXA",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PTIPODOCUMENTO").AsString(TipoDocumento);
           q.ParamByName("PDOCUMENTO").AsString(Documento);
           q.ParamByName("PCODCLIENTE").AsString(CodCliente);
           q.ParamByName("PTIPOREGISTRO").AsString(TipoRegistro);
           q.ParamByName("PTIPODOCUMENTOBAIXA").AsString(TipoDocumentoBaixa);
           q.ParamByName("PDOCUMENTOBAIXA").AsString(DocumentoBaixa);
       },
       [&](plat::db::Query& q) { n = Inteiro(q, "N"); });
    return n > 0;
}

// Asks about orders of type 56. The invoice lookup runs only when the order was not imported, as
// the first true answer settles the result.
bool TDmFireBird::PedidoJaImportadoOuFaturado(const std::string& CodEmpresa, const std::string& CodPedido) {
    TPedidoBO& bo = TPedidoBO::get();
    return bo.existePedidoImportado(CodEmpresa, "56", CodPedido, false) ||
           bo.possuiNFeVinculada(CodEmpresa, "56", CodPedido);
}

bool TDmFireBird::ExistemItensTrocaDocumento(const std::string& Documento, const std::string& Serie) {
    bool existe = false;
    // Rebuilds the code of the origin document: the series converted by converteSerie, followed by
    // six characters of the document from position 3. A document "01000123" thus contributes
    // "000123", and its first two characters give way to the converted series.
    const std::string origem = TFuncoes::converteSerie(Serie, true, false) + plat::Copy(Documento, 3, 6);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, GetConexao() ? GetConexao() : CnMirvano.get());
    try {
        q->SetSQL("SELECT FIRST 1 1 FROM TROCA_ITEM WHERE CODEMPRESADOCTOORIGEM = :PCODEMPRESA AND TIPODOCTOORIGEM = "
                  "'56' AND CODDOCTOORIGEM = :PCODDOCTO");
        q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
        q->ParamByName("PCODDOCTO").AsString(origem);
        q->Open();
        // The row holds only a constant, so its presence is the whole answer.
        existe = !q->Eof();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return existe;
}

// Returns true when the order may be imported. All inactive products are collected first, so the
// user sees the full list in a single message and not one product at a time.
bool TDmFireBird::VerificaProdutosDesativadosPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                                    const std::string& CodPedido) {
    std::string linhas;
    Le(*this,
       "SELECT PEDIDOI.CODPROD, PRODUTO.DESCRICAO FROM PEDIDOI INNER JOIN PRODUTO ON PRODUTO.CODPROD = "
       "PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.TIPOPEDIDO = :PTIPOPEDIDO AND "
       "PEDIDOI.CODPEDIDO = :PCODPEDIDO AND PRODUTO.ATIVO = 'N' ORDER BY PEDIDOI.CODPROD",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
       },
       [&](plat::db::Query& q) {
           // Descriptions are cut to 50 characters to keep each product on a short line; shorter
           // ones pass whole.
           linhas += Texto(q, "CODPROD") + " - " + Texto(q, "DESCRICAO").substr(0, 50) + "\r";
       });
    if (linhas.empty()) return true;
    ExibeMensagem("Os produtos abaixo estão desativados:\r\r" + linhas + "\rNão será permitida a importação deste pedido.",
                  tmAlerta, btOk);
    return false;
}

// Tells whether a quotation contains products controlled by serial or lot. The document must be of
// TIPODAV 'O', so any other kind of order gives false. Services are left out, and COALESCE keeps
// products without a type in the count.
bool TDmFireBird::ExistemItensLoteSerieOrcamento(const std::string& CodEmpresa, const std::string& CodPedido) {
    int n = 0;
    Le(*this,
       "SELECT COUNT(*) AS N FROM PEDIDOI INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = PEDIDOI.CODEMPRESA AND "
       "PEDIDOC.TIPOPEDIDO = PEDIDOI.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = PEDIDOI.CODPEDIDO INNER JOIN PRODUTO ON "
       "PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.TIPOPEDIDO = '55' AND "
       "PEDIDOI.CODPEDIDO = :PCODPEDIDO AND PEDIDOC.TIPODAV = 'O' AND COALESCE(PRODUTO.TIPOPROD, '') <> 'S' AND "
       "(PRODUTO.CONTROLESERIE = 'S' OR PRODUTO.CONTROLELOTE = 'S')",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
       },
       [&](plat::db::Query& q) { n = Inteiro(q, "N"); });
    return n > 0;
}

// Describes the order that was made from the given one and already has a valid note. The parameter
// Texto hides the function of the same name, so the field reader must be called as
// consultas::Texto in this method.
void TDmFireBird::BuscaPedidoFaturadoImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                               const std::string& TipoPedido, std::string& Texto) {
    Texto.clear();
    bool primeiro = true;
    // The joins are inner, so an imported order without a note that is not cancelled yields no row
    // and Texto stays empty. The series of the note must equal the first two characters of the
    // order code.
    Le(*this,
       "SELECT PEDIDOC.CODEMPRESA, PEDIDOC.TIPOPEDIDO, PEDIDOC.CODPEDIDO, NFSAIDC.NUMNF, NFSAIDC.SERIE FROM PEDIDOC "
       "INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = PEDIDOC.CODEMPRESA AND NFSAIDC.CODPEDIDO = PEDIDOC.CODPEDIDO AND "
       "NFSAIDC.SERIE = SUBSTRING(PEDIDOC.CODPEDIDO FROM 1 FOR 2) AND NFSAIDC.CANCELADO = 'N' WHERE "
       "PEDIDOC.CODEMPRESAIMPORTADO = :PCODEMPRESA AND PEDIDOC.CODPEDIDOIMPORTADO = :PCODPEDIDO AND "
       "PEDIDOC.TIPOPEDIDOIMPORTADO = :PTIPOPEDIDO AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'",
       [&](plat::db::Query& q) {
           q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
           q.ParamByName("PCODPEDIDO").AsString(CodPedido);
           q.ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
       },
       [&](plat::db::Query& q) {
           // Only the first order found is described.
           if (!primeiro) return;
           primeiro = false;
           const std::string tipo = consultas::Texto(q, "TIPOPEDIDO");
           Texto = "pedido " + tipo + "/" + consultas::Texto(q, "CODPEDIDO") + " da filial: " +
                   consultas::Texto(q, "CODEMPRESA") + ".";
           const std::string numero = consultas::Texto(q, "NUMNF");
           // The note is named only for orders of type 56. An order 56/01000123 of branch 01 gives
           // "pedido 56/01000123 da filial: 01." and then a second line with the note number and
           // series.
           if (!numero.empty() && tipo == "56")
               Texto += "\rGerou a Nota: " + numero + " série:" + consultas::Texto(q, "SERIE") + ".";
       });
}

// Finds the payment term of an order through its pre-sale document: the order gives the ID_DAVPV,
// and the term is stored under that id. The first row is used, and an order without a term gives
// an empty text.
std::string TDmFireBird::BuscaPrazoDavPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                             const std::string& CodPedido) {
    std::string prazo;
    std::unique_ptr<plat::db::Query> q;
    // Created on the connection from GetConexao when there is one, which is why Le is not used
    // here.
    CriaQuery(q, GetConexao() ? GetConexao() : CnMirvano.get());
    try {
        q->SetSQL("SELECT DAVPV_RECEBER.CODPRAZO FROM PEDIDOC INNER JOIN DAVPV_RECEBER ON DAVPV_RECEBER.CODEMPRESA = "
                  "PEDIDOC.CODEMPRESA AND DAVPV_RECEBER.ID_DAVPV = PEDIDOC.ID_DAVPV WHERE PEDIDOC.CODEMPRESA = "
                  ":PCODEMPRESA AND PEDIDOC.TIPOPEDIDO = :PTIPOPEDIDO AND PEDIDOC.CODPEDIDO = :PCODPEDIDO");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(CodPedido);
        q->Open();
        if (!q->Eof()) prazo = Texto(*q, "CODPRAZO");
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return prazo;
}

// Returns only the text; whoever runs it has to bind :PID_DAVPV, :PDATAMOVIMENTO and :PCODEMPRESA.
// The constant columns keep the result's shape the same for every quotation. The term is a left
// join, so a quotation without one is still listed, with an empty CODPRAZO.
std::string TDmFireBird::MontaSqlOrcamentos() {
    std::string sql =
        "SELECT PEDIDOC.CODPEDIDO AS CODORC, PEDIDOC.DATAPEDIDO AS DATAORCAMENTO, PEDIDOC.DESCONTOVLR AS "
        "DESCONTOVALOR, 0 AS DESCONTODEVOL, PEDIDOC.OUTRASDESPESAS AS TAXASERVICO, PEDIDOC.OBSERVACAO1 AS OBSERVACAO, "
        "COALESCE(DAVPV_RECEBER.CODPRAZO, '') AS CODPRAZO, '' AS CODPRAZO2, '' AS CODIGOFEED, '' AS CODFORMA, "
        "(COALESCE(PEDIDOC.TOTALPEDIDO, 0) + COALESCE(PEDIDOC.TOTALIMPOSTOSPREVENDA, 0)) AS TOTALORCAMENTO, 'N' AS "
        "CANCELADO, PEDIDOC.CODTVENDA, PEDIDOC.DESCONTOVLR AS TOTALDESCITENS, PEDIDOC.TOTALIMPOSTOSPREVENDA, "
        "PEDIDOC.CODCLIENTE, CLIENTE.NOME AS NOMECLIENTE, PEDIDOC.CODVENDEDOR, VENDEND.NOME AS NOMEVENDEDOR FROM "
        "PEDIDOC LEFT JOIN DAVPV_RECEBER ON DAVPV_RECEBER.ID_DAVPV = PEDIDOC.ID_DAVPV AND DAVPV_RECEBER.CODEMPRESA = "
        "PEDIDOC.CODEMPRESA INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE INNER JOIN VENDEND ON "
        "VENDEND.CODVENDEDOR = PEDIDOC.CODVENDEDOR WHERE (PEDIDOC.ID_DAVPV LIKE :PID_DAVPV OR PEDIDOC.CODPEDIDO LIKE "
        ":PID_DAVPV) AND PEDIDOC.DTVALIDADEDOCTO >= :PDATAMOVIMENTO AND PEDIDOC.TIPODAV = 'O' AND "
        "COALESCE(PEDIDOC.FATURADO, 'N') <> 'X' AND PEDIDOC.CODEMPRESA = :PCODEMPRESA";
    // Unless ImpOrcFechado is "S", quotations that some order already names as its origin are left
    // out.
    if (params_.ImpOrcFechado != "S")
        sql += " AND NOT EXISTS (SELECT 1 FROM PEDIDOC P2 WHERE P2.CODEMPRESAORC = PEDIDOC.CODEMPRESA AND P2.CODORC = "
               "PEDIDOC.CODPEDIDO)";
    return sql;
}

// The caller binds :PCODEMPRESA and :CODPEDIDO; the second has no leading P, unlike the parameters
// of the queries around it. Cancelled lines are left out, and a null mark counts as not cancelled.
std::string TDmFireBird::SqlItensPedidoVenda() {
    return "SELECT PEDIDOI.CODPROD, PEDIDOI.PRECOUNIT, PEDIDOI.QUANTIDADE, PEDIDOI.DESCONTOVLR, PEDIDOI.CODGRADE, "
           "PEDIDOI.UNIDADESAIDA, PRODUTO.CONTROLESERIE, PEDIDOI.ACRESCIMOVLR FROM PEDIDOI INNER JOIN PRODUTO ON "
           "PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.CODPEDIDO = "
           ":CODPEDIDO AND PEDIDOI.TIPOPEDIDO = '55' AND COALESCE(PEDIDOI.CANCELADO, 'N') <> 'S'";
}
