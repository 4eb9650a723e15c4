// The payments an imported order or quotation already carries (its billing row, cheques,
// convention and card payments, financings, instalments), turned into the payments of the
// closing before the coupon is closed, so the cashier only confirms them.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dav/cheque.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "parameters/parametrosbo.h"
#include "sale/encerramento.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/vendas_comum.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using plat::db::TextoAparado;
// A null column gives empty text rather than a formatted zero date. CarregaParcelasPedidoImportado
// relies on this, as an empty due date ends its list of instalments.
std::string DataColuna(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : plat::FormatDateTime("dd/mm/yyyy", f.AsDateTime());
}
// The quotation closing rounds its operands through this before subtracting them, so that the
// remainder given to cash or to the on-account part is worked out on rounded amounts.
double Duas(double v) { return paf::Funcoes().Arredonda(2, v); }

// VlrTroco is added here like a payment, so a caller that wants what was really paid has to take
// it off twice. Financing counts by VlrFinanc, not by VlrFinLiq.
double SomaPagamentos(const TEncerramento& e) {
    return e.VlrDinheiro + e.VlrCheque + e.VlrChPreDatado + e.VlrConvenio + e.VlrCartao + e.VlrReceber + e.VlrCredito +
           e.VlrTicket + e.VlrFinanc + e.VlrTroco;
}

} // namespace

// Fills the closing from its order by one of three routes: the DAV loaders under PAF-ECF, the
// totals that came with a web service order, or the Encefat billing row. The last two then share a
// stage that turns totals into instalments, cheques, conventions, cards, financings and credits.
// Without a closing or an order nothing is touched.
void TDmFireBird::CarregaPagamentosPedidoImportado(TEncerramento* Encerramento) {
    if (!Encerramento || !Encerramento->Pedido) return;
    TEncerramento& e = *Encerramento;
    const TPedido& o = *e.Pedido;
    // The change check of a CF-e sale, also when a step below fails.
    auto confereTroco = [&] {
        // Only a CF-e sale is adjusted; on other sales the loaded amounts stay as they were read.
        if (!params_.UsaSatCfe) return;
        const double soma = SomaPagamentos(e);
        // With no payment loaded there is nothing to compare, so the full total is not taken for a
        // difference.
        if (!(soma > 0.001)) return;
        // The sum contains the change once, so one subtraction cancels it and the second takes it
        // off the money received. Cash 120 with change 20 sums to 140, and 140 - 40 gives the 100
        // really paid.
        const double pago = soma - 2 * e.VlrTroco;
        const double total = e.SubTotal - o.DescontoVlr + o.Acrescimo;
        // The difference is signed: positive when the payments fall short, negative when they
        // exceed the total. A subtotal of 100 with discount 5 and surcharge 2 makes 97; payments
        // of 95 pass on 2. Gaps up to 0.001 are taken as floating-point noise.
        if (std::fabs(pago - total) > 0.001) AjustaDiferencaPagamentos(total - pago);
    };
    try {
        // Under PAF-ECF these loaders replace both the web service totals and the Encefat row. The
        // route runs the change check itself because it returns before the one at the end of the
        // method.
        if (params_.UtilizaPAFECF) {
            CarregaDinheiroDavPv(e);
            CarregaCartoesDavPv(e);
            CarregaTicketDavPv(e);
            CarregaChequesDavPv(e);
            CarregaReceberManualDavPv(e);
            CarregaConveniosDavPv(e);
            CarregaCreditosDavPv(e);
            confereTroco();
            return;
        }
        // Turns false once the totals alone settle the payments. That skips the detail stage, but
        // the change check at the end still runs.
        bool segue = true;
        // An order without an EnceFat record falls back to a default-constructed one, so the
        // assignments below need no null check.
        if (params_.ImportaPedidoWS) {
            // The order came from the order web service: its payments travel with it.
            const TEnceFat web = o.EnceFat ? *o.EnceFat : TEnceFat();
            e.VlrDinheiro = web.VlrDinheiro;
            e.VlrCheque = web.VlrCheques;
            e.VlrReceber = web.VlrReceber;
            e.VlrConvenio = web.VlrConvenio;
            e.VlrCartao = web.VlrCartao;
            e.VlrFinanc = e.VlrFinLiq = web.VlrFinanc;
        } else {
            // The credits the web edition reserved for this order's customer.
            if (params_.UtilizaDavJava && !plat::Trim(o.CodPedido).empty()) {
                // Every link down to the credit list is tested before use, and an empty list
                // leaves e.Creditos alone. When this does fill the closing's credits, the customer
                // credit search at the end of the method no longer replaces them.
                TImportacaoPedidoWeb* web = TImportacaoPedidoWeb::Instancia();
                if (web && web->PedidoAtual && web->PedidoAtual->creditosUtilizadosNoPedido &&
                    !web->PedidoAtual->creditosUtilizadosNoPedido->creditos.empty())
                    e.Creditos = RetornaCreditosPedidoWeb(*web->PedidoAtual);
            }
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            try {
                // The billing row is found by company, order type and order code together; the
                // code alone is not used as a key.
                q->SetSQL("Select VlrReceber, VlrCheque, VlrChPreDatado, VlrConvenio, VlrFinanc, VlrDinheiro, VlrCartao "
                          "From Encefat Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And CodPedido = "
                          ":PCodPedido");
                q->ParamByName("PCodEmpresa").AsString(o.CodEmpresa);
                q->ParamByName("PTipoPedido").AsString(o.TipoPedido);
                q->ParamByName("PCodPedido").AsString(o.CodPedido);
                q->Open();
                // Without a billing row only term "000" yields a payment: the order total less its
                // credit discount, taken as cash. A total of 100 with a credit of 15 gives 85.
                // Under other terms the amounts stay as they were. There is no detail to load in
                // either case.
                if (q->Eof()) {
                    if (plat::Trim(o.CodPrazo) == "000") e.VlrDinheiro = o.TotalPedido - o.DescCredito;
                    segue = false;
                } else {
                    e.VlrReceber = vendas::NumeroColuna(*q, "VLRRECEBER");
                    e.VlrCheque = vendas::NumeroColuna(*q, "VLRCHEQUE");
                    e.VlrChPreDatado = vendas::NumeroColuna(*q, "VLRCHPREDATADO");
                    e.VlrConvenio = vendas::NumeroColuna(*q, "VLRCONVENIO");
                    // Gross and net financing start out equal.
                    // CarregaFinanciamentosPedidoImportado later recomputes VlrFinanc from the
                    // financing rows and does not touch VlrFinLiq.
                    e.VlrFinanc = e.VlrFinLiq = vendas::NumeroColuna(*q, "VLRFINANC");
                    e.VlrDinheiro = vendas::NumeroColuna(*q, "VLRDINHEIRO");
                    e.VlrCartao = vendas::NumeroColuna(*q, "VLRCARTAO");
                }
            } catch (...) {
                // The query goes through LiberaQuery on the failing path too, before the exception
                // travels on to the outer catch, which still runs the change check.
                LiberaQuery(q);
                throw;
            }
            LiberaQuery(q);
        }
        // Under term "000" an on-account amount is really cash, so it moves there before any
        // instalment can be generated from it.
        if (segue && e.VlrReceber > 0 && plat::Trim(o.CodPrazo) == "000") {
            e.VlrDinheiro += e.VlrReceber;
            e.VlrReceber = 0;
            // Stops when cash now covers the whole order. For a total of 100, cash 30 plus 70 on
            // account gives 100 and ends here; with 20 in cheques and cash at 80, 20 remains and
            // the detail stage still runs.
            if (!(o.TotalPedido - e.VlrDinheiro > 0)) segue = false;
        }
        // With EncerramentoRapido at "S" the closing keeps just the totals: no instalments,
        // cheques, conventions, cards or credits are read below.
        if (segue && params_.EncerramentoRapido != "S") {
            if (e.VlrReceber > 0) {
                if (!e.Receber) e.Receber = std::make_unique<TReceber>();
                // The amount and customer are set before any term is looked up, because termo
                // generates the instalments straight away.
                e.Receber->ValorTotal = e.VlrReceber;
                e.Receber->CodCliente = e.Cliente ? e.Cliente->CodCliente : std::string();
                // An unknown term leaves CondPag null and generates no instalments, so the
                // on-account total stands without a schedule.
                auto termo = [&](const std::string& codigo) {
                    e.Receber->CondPag = BuscaPrazo(codigo);
                    if (e.Receber->CondPag) e.Receber->GeraParcelas();
                };
                // The schedule is sought in a fixed order: the order's own term, then its stored
                // instalments, then the term found by BuscaPrazoDavPedido. Each later source is
                // tried only when the earlier one gave nothing.
                if (!plat::Trim(o.CodPrazo).empty()) {
                    termo(o.CodPrazo);
                } else {
                    CarregaParcelasPedidoImportado(e);
                    // CarregaParcelasPedidoImportado leaves Parcelas as it was when the order has
                    // no stored row, which is why both a null and an empty collection are tested.
                    if ((!e.Receber->Parcelas || e.Receber->Parcelas->Count() == 0) && !o.CodPedido.empty()) {
                        const std::string prazo = BuscaPrazoDavPedido(o.CodEmpresa, o.TipoPedido, o.CodPedido);
                        if (!plat::Trim(prazo).empty()) termo(prazo);
                    }
                }
            }
            // The source document of the cheques is the order type followed directly by the order
            // code: type "P" and code "000123" search for "P000123".
            if (e.VlrCheque + e.VlrChPreDatado > 0) CarregaChequesPedidoImportado(e, o.TipoPedido + o.CodPedido);
            // The database route runs whatever VlrConvenio holds, since it recomputes that total
            // from the convention rows. The web service route has its total already and loads
            // detail only when it is above zero.
            if (!params_.ImportaPedidoWS)
                CarregaConveniosPedidoImportado(e);
            else if (e.VlrConvenio > 0)
                CarregaConveniosPedido(e, o);
            // Conventions of kind '2' were handled above; this call rebuilds the card list from
            // kinds '1' and '3'. It leaves VlrCartao as loaded.
            BuscaConveniosPedidoImportado(e);
            if (e.VlrFinanc > 0) CarregaFinanciamentosPedidoImportado(e, o);
            // The credits the DAV reserved for the customer, unless the closing already holds some.
            const std::string codigoDav = !plat::Trim(o.ID_DAVPV).empty() ? o.ID_DAVPV : o.CodPedido;
            const bool dav =
                TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(o.CodEmpresa, "UTILIZADAV")) == 1;
            // The list and the amount must both be empty. A closing that holds either one keeps
            // it, so credits already applied are not overwritten.
            if (!plat::Trim(codigoDav).empty() && dav && (!e.Creditos || e.Creditos->Count() == 0) &&
                std::fabs(e.VlrCredito) < 0.001) {
                e.Creditos = BuscaCreditosCliente(o.TipoPedido, codigoDav, false);
                // The amount follows the list just loaded, and goes to zero when the search
                // returns none.
                e.VlrCredito = e.Creditos ? e.Creditos->GetTotal() : 0;
            }
        }
    } catch (...) {
        // A loader that failed midway may have left part of the payments in the closing, so they
        // are checked against the total before the error reaches the caller.
        confereTroco();
        throw;
    }
    confereTroco();
}

// Reads the cheques whose source document is Documento. The closing's own cheque list is replaced
// only if at least one row exists; its cheque totals are not recomputed here. The company comes
// from the parameters, not from the order.
void TDmFireBird::CarregaChequesPedidoImportado(TEncerramento& Encerramento, const std::string& Documento) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select dt_emissao, dt_entrada, sacado, codcliente, cgccpf, telefone, codbanco, nomebanco, codagen, "
                  "conta, numcheque, vlrcheque, numautorizacao, lancado From PreTerc Where CodEmpresa = :PCodEmpresa "
                  "And NumDocOrig = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PNumDocOrig").AsString(Documento);
        // Delays dropping the old list until the first row arrives, so a search without rows
        // leaves the existing cheques in place.
        bool limpo = false;
        for (q->Open(); !q->Eof(); q->Next()) {
            if (!limpo) {
                Encerramento.Cheques = std::make_unique<TColCheques>();
                limpo = true;
            }
            auto c = std::make_unique<TCheque>();
            c->SetDt_emissao(DataColuna(*q, "DT_EMISSAO"));
            c->SetDt_entrada(DataColuna(*q, "DT_ENTRADA"));
            c->Sacado = TextoAparado(*q, "SACADO");
            c->CgcCpf = TextoAparado(*q, "CGCCPF");
            c->Telefone = TextoAparado(*q, "TELEFONE");
            c->Codbanco = TextoAparado(*q, "CODBANCO");
            c->Nomebanco = TextoAparado(*q, "NOMEBANCO");
            c->Codagencia = TextoAparado(*q, "CODAGEN");
            c->Conta = TextoAparado(*q, "CONTA");
            c->Numcheque = TextoAparado(*q, "NUMCHEQUE");
            c->Valor = vendas::NumeroColuna(*q, "VLRCHEQUE");
            c->NumAutorizacao = TextoAparado(*q, "NUMAUTORIZACAO");
            c->Lancado = TextoAparado(*q, "LANCADO");
            Encerramento.Cheques->adicionar(c);
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// A best-effort lookup: a failure that derives from std::exception counts as not found, so a
// missing authorisation does not stop the import. Without a matching row the two output texts keep
// what the caller put in them.
bool TDmFireBird::BuscaAutorizacaoDocumentoReceber(const std::string& CodEmpresa, const std::string& NumDocOrig,
                                                   const std::string& CodCliente, std::string& CodAutorizacao,
                                                   std::string& DoctoAutorizacao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("Select First 1 CodAutorizacao, DoctoAutorizacao From DocuRec Where CodEmpresa = :PCodEmpresa And "
                  "NumDocOrig = :PNumDocOrig And CodCliente = :PCodCliente");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PNumDocOrig").AsString(NumDocOrig);
        q->ParamByName("PCodCliente").AsString(CodCliente);
        q->Open();
        // The result is kept in a local because the query is released before the return.
        const bool achou = !q->Eof();
        if (achou) {
            CodAutorizacao = TextoAparado(*q, "CODAUTORIZACAO");
            DoctoAutorizacao = TextoAparado(*q, "DOCTOAUTORIZACAO");
        }
        LiberaQuery(q);
        return achou;
    } catch (const std::exception&) {
        return false;
    }
}

// Looks up the authorisation by DAV id, convention and registration. Unlike
// BuscaAutorizacaoDocumentoReceber, it lets database errors through to the caller. The outputs are
// written only when a row is found.
bool TDmFireBird::BuscaAutorizacaoConvenioDav(const std::string& CodEmpresa, const std::string& IdDavPv,
                                              const std::string& CodConvenio, const std::string& Matricula,
                                              std::string& CodAutorizacao, std::string& DocAutorizacao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select First 1 CodAutorizacao, DocAutorizacao From DavPv_Convenio Where CodEmpresa = :PCodEmpresa "
                  "And Id_DavPv = :PIdDavPv And CodConvenio = :PCodConvenio And Matricula = :PMatricula");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PIdDavPv").AsString(IdDavPv);
        q->ParamByName("PCodConvenio").AsString(CodConvenio);
        q->ParamByName("PMatricula").AsString(Matricula);
        q->Open();
        const bool achou = !q->Eof();
        if (achou) {
            CodAutorizacao = TextoAparado(*q, "CODAUTORIZACAO");
            DocAutorizacao = TextoAparado(*q, "DOCAUTORIZACAO");
        }
        LiberaQuery(q);
        return achou;
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
}

// Rebuilds the order's conventions in two passes: the rows are first copied to memory and the
// query released, then each row is completed by lookups that run queries of their own. Both
// VlrConvenio and the collection are replaced, so an order without such rows ends with zero and an
// empty list.
void TDmFireBird::CarregaConveniosPedidoImportado(TEncerramento& Encerramento) {
    TEncerramento& e = Encerramento;
    const TPedido& o = *e.Pedido;
    // The rows are built with a braced list that fills the fields by position, so the five texts
    // must stay in this order with the amount last.
    struct TLinha {
        std::string Convenio, Matricula, Conveniado, CodAutorizacao, DoctoAutorizacao;
        double Valor;
    };
    std::vector<TLinha> linhas;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        try {
            // The inner join keeps only rows whose administrator exists in CartCon with kind '2'.
            // Kinds '1' and '3' are read by BuscaConveniosPedidoImportado as cards, so a row does
            // not enter both lists.
            q->SetSQL("Select ConvEnceFat.convenio, ConvEnceFat.matricula, ConvEnceFat.conveniado, ConvEnceFat.valor, "
                      "ConvEnceFat.codautorizacao, ConvEnceFat.doctoautorizacao From ConvEnceFat Inner Join CartCon On "
                      "CartCon.Codigo = ConvEnceFat.Convenio Where ConvEnceFat.CodEmpresa = :PCodEmpresa And "
                      "ConvEnceFat.TipoPedido = :PTipoPedido And ConvEnceFat.CodPedido = :PCodPedido And CartCon.Tipo "
                      "= '2'");
            q->ParamByName("PCodEmpresa").AsString(o.CodEmpresa);
            q->ParamByName("PTipoPedido").AsString(o.TipoPedido);
            q->ParamByName("PCodPedido").AsString(o.CodPedido);
            for (q->Open(); !q->Eof(); q->Next())
                linhas.push_back({TextoAparado(*q, "CONVENIO"), TextoAparado(*q, "MATRICULA"), TextoAparado(*q, "CONVENIADO"),
                                  TextoAparado(*q, "CODAUTORIZACAO"), TextoAparado(*q, "DOCTOAUTORIZACAO"), vendas::NumeroColuna(*q, "VALOR")});
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
    }
    double total = 0;
    for (const TLinha& l : linhas) total += l.Valor;
    // The sum of the rows takes the place of the total read from the billing row, which keeps the
    // amount and the list below in agreement.
    e.VlrConvenio = total;
    e.Convenios = std::make_unique<TColConvenios>();
    // The source document depends on the order alone, so it is found once for all the rows.
    const std::string origem = BuscaDocOrigemReceber(o);
    const bool dav =
        TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(o.CodEmpresa, "UTILIZADAV")) == 1;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TLinha& l = linhas[i];
        std::unique_ptr<TConvenio> c = BuscaConveniado(l.Convenio);
        // A convention that BuscaConveniado does not find still becomes a payment, from the data
        // of the row, so its amount stays in the list that VlrConvenio totals.
        if (!c) c = std::make_unique<TConvenio>();
        c->Codigo = l.Convenio;
        c->Matricula = l.Matricula;
        c->Conveniado = l.Conveniado;
        c->ValorConvenio = l.Valor;
        c->ValorTotal = l.Valor;
        std::string cod, docto;
        // CodCliente comes from the BuscaConveniado result, not from the row. The return value is
        // not needed, as empty texts already mean that nothing was found.
        BuscaAutorizacaoDocumentoReceber(o.CodEmpresa, origem, c->CodCliente, cod, docto);
        if (dav && !o.CodPedido.empty()) {
            std::string codDav, doctoDav;
            BuscaAutorizacaoConvenioDav(o.CodEmpresa, o.ID_DAVPV, l.Convenio, l.Matricula, codDav, doctoDav);
            // The two values are replaced separately: a DAV record with a document but no
            // authorisation code changes only the document.
            if (!codDav.empty()) cod = codDav;
            if (!doctoDav.empty()) docto = doctoDav;
        }
        // The final precedence is the DAV record, then the receivable document, then the value
        // stored with the order's convention. The row's value is used only when both lookups left
        // the text empty.
        c->CodAutorizacao = !cod.empty() ? cod : l.CodAutorizacao;
        c->DoctoAutorizacao = !docto.empty() ? docto : l.DoctoAutorizacao;
        // The document number is the series and number of the device's note under NFC-e, and
        // otherwise the till code followed by the coupon number.
        std::string base = recebiveis::UsaNFCe(params_)
                               ? recebiveis::NotaDispositivo(params_).Serie + recebiveis::NotaDispositivo(params_).Numero
                               : params_.Pdv + vendas::Coo();
        // Later conventions get their index in front so that they do not share the first one's
        // document. With a base of "01000457" the second becomes "101000457" and the third
        // "201000457".
        if (i >= 1) base = plat::IntToStr(static_cast<int>(i)) + base;
        c->DocumentoBase = base;
        // Instalments are generated last, once the amount and the base document are in place. A
        // convention without a payment term gets none.
        if (c->CondPag) c->GeraParcelas();
        e.Convenios->Add(std::move(c));
    }
}

// Rebuilds the card list from the order's rows of kinds '1' and '3'. Whatever the list held is
// cleared before the query runs, so an order without card rows ends with an empty collection, not
// a null one.
void TDmFireBird::BuscaConveniosPedidoImportado(TEncerramento& Encerramento) {
    const TPedido& o = *Encerramento.Pedido;
    if (Encerramento.Cartoes) Encerramento.Cartoes->Limpa();
    else Encerramento.Cartoes = std::make_unique<TColCartoes>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select ConvEnceFat.convenio, ConvEnceFat.matricula, ConvEnceFat.conveniado, ConvEnceFat.valor From "
                  "ConvEnceFat Inner Join CartCon On CartCon.Codigo = ConvEnceFat.Convenio Where ConvEnceFat.CodEmpresa "
                  "= :PCodEmpresa And ConvEnceFat.TipoPedido = :PTipoPedido And ConvEnceFat.CodPedido = :PCodPedido "
                  "And CartCon.Tipo In ('1', '3')");
        q->ParamByName("PCodEmpresa").AsString(o.CodEmpresa);
        q->ParamByName("PTipoPedido").AsString(o.TipoPedido);
        q->ParamByName("PCodPedido").AsString(o.CodPedido);
        for (q->Open(); !q->Eof(); q->Next()) {
            auto* c = new TCartao();
            c->Codigo = TextoAparado(*q, "CONVENIO");
            c->Matricula = TextoAparado(*q, "MATRICULA");
            c->Conveniado = TextoAparado(*q, "CONVENIADO");
            c->Valor = vendas::NumeroColuna(*q, "VALOR");
            Encerramento.Cartoes->Add(c);
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Serves orders and quotations alike through their common base. VlrFinanc is reset and summed
// again from the rows read, while an existing collection is kept and added to. Rows are copied to
// memory first, so BuscaFinanceira runs after this query has been released.
void TDmFireBird::CarregaFinanciamentosPedidoImportado(TEncerramento& Encerramento, const TDAV& Documento) {
    const auto* pedido = dynamic_cast<const TPedido*>(&Documento);
    // An order is searched by its CodPedido when it has one; a quotation, or an order with that
    // code empty, is searched by Codigo.
    const std::string codigo = pedido && !pedido->CodPedido.empty() ? pedido->CodPedido : Documento.Codigo;
    Encerramento.VlrFinanc = 0;
    if (!Encerramento.Financiamentos) Encerramento.Financiamentos = std::make_unique<TColFinanciamento>();
    // Filled by position from a braced list: five texts, six amounts, then the number of
    // instalments. A field moved here without moving its value there would put amounts in the
    // wrong place.
    struct TLinha {
        std::string CodFinanceira, CodPlano, DescFormaPgto, Entrada, Cliente;
        double Valor, Mensalidade, Tac, Seguro, TacLoja, Retencao;
        int NumParc;
    };
    std::vector<TLinha> linhas;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        try {
            // TacEmpresa is selected only under UsaSistemaWeb, and the row reader below tests the
            // same flag before asking for it. The left join keeps financings that have no row in
            // PedidoC, such as a quotation's, and Coalesce counts their missing status as 'N', so
            // only those marked 'X' drop out.
            q->SetSQL(std::string("Select f.codfinanceira, f.codplano, f.valorfinanciado, f.valormensalidade, "
                                  "f.descformapgto, p.tac, f.segurofinanciamento, p.tacloja, p.taxaretencao, p.entrada, "
                                  "p.numparc, fi.codcliente") +
                      (params_.UsaSistemaWeb ? ", p.TacEmpresa" : "") +
                      " From Financiamento f Inner Join PlanosFinanc p On p.CodFinanceira = f.CodFinanceira And "
                      "p.DescFormaPgto = f.DescFormaPgto And p.CodPlano = f.CodPlano Inner Join Financeira fi On "
                      "fi.CodFinanceira = f.CodFinanceira Left Join PedidoC pc On pc.CodEmpresa = f.CodEmpresa And "
                      "pc.TipoPedido = f.TipoVenda And pc.CodPedido = f.CodVenda Where f.CodEmpresa = :PCodEmpresa And "
                      "f.CodVenda = :PCodVenda And f.TipoVenda = :PTipoVenda And Coalesce(pc.Faturado, 'N') <> 'X' "
                      "Order By pc.CodCliente");
            q->ParamByName("PCodEmpresa").AsString(Documento.CodEmpresa);
            q->ParamByName("PCodVenda").AsString(codigo);
            q->ParamByName("PTipoVenda").AsString(Documento.TipoPedido);
            for (q->Open(); !q->Eof(); q->Next())
                linhas.push_back({TextoAparado(*q, "CODFINANCEIRA"), TextoAparado(*q, "CODPLANO"), TextoAparado(*q, "DESCFORMAPGTO"),
                                  TextoAparado(*q, "ENTRADA"), TextoAparado(*q, "CODCLIENTE"), vendas::NumeroColuna(*q, "VALORFINANCIADO"),
                                  vendas::NumeroColuna(*q, "VALORMENSALIDADE"), vendas::NumeroColuna(*q, "TAC"), vendas::NumeroColuna(*q, "SEGUROFINANCIAMENTO"),
                                  params_.UsaSistemaWeb ? vendas::NumeroColuna(*q, "TACEMPRESA") : vendas::NumeroColuna(*q, "TACLOJA"),
                                  vendas::NumeroColuna(*q, "TAXARETENCAO"), static_cast<int>(vendas::NumeroColuna(*q, "NUMPARC"))});
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
    }
    static const char* const kRotulos[] = {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1"};
    std::string anterior;
    int repeticoes = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TLinha& l = linhas[i];
        std::unique_ptr<classFinanciamento::TFinanciamento> f = BuscaFinanceira(l.CodFinanceira);
        // A financing company that is not found gives a blank record, so the financing is still
        // listed and its amount still counted.
        if (!f) f = std::make_unique<classFinanciamento::TFinanciamento>();
        // The plan belongs to the financing through PlanoProprio, and Plano merely points at it.
        // The pointer survives the later move into the collection, because moving the unique_ptr
        // does not move the object.
        f->PlanoProprio = std::make_unique<TPlano>();
        TPlano& plano = *f->PlanoProprio;
        plano.CodPlano = l.CodPlano;
        plano.CodFinanceira = l.CodFinanceira;
        plano.Tac = l.Tac;
        plano.DescFormaPgto = l.DescFormaPgto;
        plano.SeguroFinanciamento = l.Seguro;
        plano.TacLoja = l.TacLoja;
        plano.TaxaRetencao = l.Retencao;
        plano.Entrada = l.Entrada;
        plano.NumParc = l.NumParc;
        f->Plano = &plano;
        f->VlrFinanc = l.Valor;
        f->VlrParcela = l.Mensalidade;
        f->CodCliente = l.Cliente;
        // A row is labelled when its customer equals that of the row just before. The counter runs
        // on across customers: for customers A, A, B, B the labels are none, "A1", none, "B1".
        // After eight repetitions the labels run out and Rotulo is left as it was.
        if (i > 0 && l.Cliente == anterior) {
            if (repeticoes < 8) f->Rotulo = kRotulos[repeticoes];
            ++repeticoes;
        }
        anterior = l.Cliente;
        // Added before the next line moves f away, after which f is null.
        Encerramento.VlrFinanc += f->VlrFinanc;
        Encerramento.Financiamentos->Add(std::move(f));
    }
}

// Keeps the length of the original term but counts it from today's movement date. An order of
// 01/03 due on 31/03 has 30 days; imported with a movement date of 10/03 it falls due on 09/04.
std::string TDmFireBird::CalculaVencimentoParcelaImportada(const TPedido& Pedido, const std::string& Vencimento) {
    // The term is counted from the invoice date when the order is invoiced and has one, otherwise
    // from the order date.
    const std::string baseTexto =
        Pedido.Faturado == "S" && !plat::Trim(Pedido.DataFatura).empty() ? Pedido.DataFatura : Pedido.DataPedido;
    const plat::TDateTime movimento = plat::StrToDate(paf::Dispositivo().getDataMovimento());
    int dias = 0;
    try {
        // Date values count days, so the floor of the difference drops any time of day and leaves
        // whole days.
        dias = static_cast<int>(std::floor(plat::StrToDate(Vencimento).value -
                                           plat::StrToDate(baseTexto).value));
    } catch (const std::exception&) {
        // A due or base date that cannot be read counts as no term, which makes the instalment due
        // on the movement date. An unreadable movement date is outside this handler and still
        // raises.
        dias = 0;
    }
    // An instalment due on or before the base date falls on the movement date, so the result is
    // not earlier than the current movement.
    if (dias < 1) return plat::FormatDateTime("dd/mm/yyyy", movimento);
    return plat::FormatDateTime("dd/mm/yyyy", movimento + dias);
}

// Takes the order's stored instalments as they are instead of generating them from a term. Without
// a row the receivable is left untouched, and the caller goes on to look for a term.
void TDmFireBird::CarregaParcelasPedidoImportado(TEncerramento& Encerramento) {
    TEncerramento& e = Encerramento;
    const TPedido& o = *e.Pedido;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select * From ParcPedC Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And CodPedido "
                  "= :PCodPedido");
        q->ParamByName("PCodEmpresa").AsString(o.CodEmpresa);
        q->ParamByName("PTipoPedido").AsString(o.TipoPedido);
        q->ParamByName("PCodPedido").AsString(o.CodPedido);
        q->Open();
        if (!q->Eof()) {
            if (!e.Receber) e.Receber = std::make_unique<TReceber>();
            TReceber& r = *e.Receber;
            r.GravaParcelas = true;
            // The schedule now comes from the stored row, so a payment term still attached loses
            // its code.
            if (r.CondPag) r.CondPag->CodPrazo.clear();
            r.CodCliente = e.Cliente ? e.Cliente->CodCliente : std::string();
            r.Parcelas = std::make_unique<TColParcelas>();
            // The row holds up to 24 numbered pairs of date and amount. The first empty date ends
            // the list: with 01, 02 and 04 filled, two instalments are loaded.
            for (int n = 1; n <= 24; ++n) {
                const std::string venc = DataColuna(*q, ("VENCPARC" + vendas::Dois(n)).c_str());
                if (venc.empty()) break;
                auto p = std::make_unique<TParc>();
                p->Vencimento = CalculaVencimentoParcelaImportada(o, venc);
                p->ValorParc = vendas::NumeroColuna(*q, ("VLRPARC" + vendas::Dois(n)).c_str());
                p->Numero = n;
                r.Parcelas->Add(std::move(p));
            }
            // The total is the closing's on-account amount, not the sum of the instalments read.
            r.ValorTotal = e.VlrReceber;
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Returns 0 when the payment form has no row; the quick closing treats that like kinds 1 and 6, as
// cash.
int TDmFireBird::RetornaTipoPagamentoForma(const std::string& CodForma) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select TipoPagto From ForPgto Where CodForma = :PCodForma");
    q->ParamByName("PCodForma").AsString(CodForma);
    q->Open();
    const int tipo = q->Eof() ? 0 : static_cast<int>(vendas::NumeroColuna(*q, "TIPOPAGTO"));
    LiberaQuery(q);
    return tipo;
}

// Fills the closing from its quotation in three ways: payments the cashier already chose are only
// completed, a normal closing loads the detail and derives the remainder, and a quick closing puts
// the whole total in one kind of payment. All three then meet at the on-account stage, which needs
// VlrReceber to be settled.
void TDmFireBird::CarregaPagamentosOrcamentoImportado(TEncerramento* Encerramento) {
    if (!Encerramento || !Encerramento->Orcamento) return;
    TEncerramento& e = *Encerramento;
    TOrcamento& orc = *e.Orcamento;
    // Set before the early return below, so the quotation is marked as loaded even when its
    // payments are not read.
    orc.Carregado = true;
    if (params_.ImportaOSQuelmoSeguro) return;
    const double total = orc.TotalOrcamento;
    if (orc.PagamentosEscolhidosCaixa) {
        // The cashier's convention payments only get this coupon's document and their instalments.
        if (e.Convenios) {
            for (int k = 0; k < e.Convenios->Count(); ++k) {
                TConvenio* c = e.Convenios->GetItem(k);
                std::string base = params_.Pdv + vendas::Coo();
                // The first convention keeps the plain document and later ones get their index in
                // front, as for an imported order.
                if (k >= 1) base = plat::IntToStr(k) + base;
                c->DocumentoBase = base;
                if (c->CondPag) c->GeraParcelas();
                // A blank registration gets the position counted from 1, while the document prefix
                // counts from 0: the second convention has registration "2" and prefix "1".
                if (plat::Trim(c->Matricula).empty()) c->Matricula = plat::IntToStr(k + 1);
            }
        }
    } else if (params_.EncerramentoRapido != "S") {
        // Cards, conventions and financings come first because the cash and on-account amounts
        // below are what remains of the total after them.
        BuscaConveniosOrcamentoImportado(e);
        CarregaConveniosOrcamento(e, orc);
        CarregaFinanciamentosPedidoImportado(e, orc);
        e.VlrFinLiq = e.Financiamentos ? e.Financiamentos->GetTotalLiquido() : 0;
        const double financiado = Duas(e.VlrFinLiq);
        const double convenios = Duas(e.Convenios ? e.Convenios->GetTotal() : 0);
        const double cartoes = Duas(e.Cartoes ? e.Cartoes->GetTotal() : 0);
        // The quotation's first instalment of its second term (VlrParc01_2), or 0 without a row.
        auto primeiraParcela2 = [&]() {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            double valor = 0;
            try {
                // The statement's text comes from SqlParcelasOrcamento and may lack the second
                // term's parameter, hence the FindParam test before that one is bound.
                q->SetSQL(SqlParcelasOrcamento());
                q->ParamByName("PCODORC").AsString(orc.Codigo);
                q->ParamByName("PCODEMPRESA").AsString(orc.CodEmpresa);
                q->ParamByName("PCODPRAZO").AsString(orc.CodPrazo);
                if (q->FindParam("PCODPRAZO2")) q->ParamByName("PCODPRAZO2").AsString(orc.CodPrazo2);
                q->Open();
                if (!q->Eof()) valor = vendas::NumeroColuna(*q, "VLRPARC01_2");
            } catch (...) {
                LiberaQuery(q);
                throw;
            }
            LiberaQuery(q);
            return valor;
        };
        const bool preVenda =
            TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(orc.CodEmpresa, "UTILIZADAV")) == 1;
        // A pre-sale has its own records of on-account and cash amounts, so these are read rather
        // than derived by subtraction.
        if (preVenda) {
            // The pre-sale's records are read by its id, which the closing's order carries.
            if (e.Pedido && plat::Trim(e.Pedido->ID_DAVPV).empty()) e.Pedido->ID_DAVPV = orc.IdDavPv;
            CarregaReceberDavPv(e);
            CarregaDinheiroDavPv(e);
        } else if (!orc.CodPrazo.empty() && orc.CodPrazo < "001") {
            // This branch takes term codes that sort before "001" as text, such as "000"; an empty
            // code is excluded. Cash gets what financing and conventions leave: 100 less 30 and 20
            // gives 50.
            e.VlrDinheiro = Duas(total) - financiado - convenios;
            // With nothing financed or on convention, a second term other than "000" splits the
            // cash: out of 100, a first instalment of 40 goes on account and 60 stays as cash.
            if (orc.CodPrazo2 != "000" && financiado == 0 && convenios == 0) {
                e.VlrReceber = Duas(primeiraParcela2());
                e.VlrDinheiro = Duas(e.VlrDinheiro) - e.VlrReceber;
            }
        } else {
            // For a sale on term the remainder goes on account instead: 200 with 50 financed and
            // 30 on cards leaves 120.
            e.VlrReceber = Duas(total) - financiado - convenios - cartoes;
            // Here the second term is the cash one, so its first instalment is the down payment.
            // Taking 20 in cash from those 120 leaves 100 on account.
            if (orc.CodPrazo2 == "000") {
                e.VlrDinheiro = paf::Funcoes().AjustaDecimais(params_.DecimaisValor, primeiraParcela2());
                e.VlrReceber = Duas(e.VlrReceber) - e.VlrDinheiro;
            }
        }
    } else {
        // The quick closing reads no detail: the whole quotation total goes to the field that
        // matches the kind of its payment form.
        switch (RetornaTipoPagamentoForma(orc.CodForma)) {
        case 0:
        case 1:
        case 6: e.VlrDinheiro = total; break;
        case 2: e.VlrConvenio = total; break;
        case 3: e.VlrFinanc = e.VlrFinLiq = total; break;
        case 4: e.VlrCheque = total; break;
        case 5: e.VlrReceber = total; break;
        // Any other kind leaves the amounts as they were, so the closing gets no payment from
        // here.
        default: break;
        }
    }
    if (e.VlrReceber > 0) {
        if (!e.Receber) e.Receber = std::make_unique<TReceber>();
        e.Receber->CodCliente = e.Cliente ? e.Cliente->CodCliente : std::string();
        // When the cashier chose the payments, the instalments are generated anew from the
        // quotation's term. Otherwise CarregaParcelasOrcamentoImportado decides, and it may still
        // move the amount to cash.
        if (orc.PagamentosEscolhidosCaixa) {
            e.Receber->CondPag = BuscaPrazo(orc.CodPrazo);
            e.Receber->ValorTotal = e.VlrReceber;
            if (e.Receber->CondPag) e.Receber->GeraParcelas();
        } else {
            CarregaParcelasOrcamentoImportado(e);
        }
    } else {
        // A negative remainder is brought to zero: a total of 100 with 110 in other payments would
        // otherwise leave -10 on account.
        e.VlrReceber = 0;
    }
}

// Adds the quotation's card rows, with just their code and amount, to the list the closing already
// has. The caller needs them early, as their total is subtracted from the on-account remainder.
void TDmFireBird::BuscaConveniosOrcamentoImportado(TEncerramento& Encerramento) {
    const TOrcamento& orc = *Encerramento.Orcamento;
    if (!Encerramento.Cartoes) Encerramento.Cartoes = std::make_unique<TColCartoes>();
    const bool preVenda = TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(orc.CodEmpresa, "UTILIZADAV")) == 1;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The quotation's card payments: its convention rows whose administrator is of kind PTIPO.
        if (preVenda) {
            // A pre-sale's rows are found by its id alone, while the other query uses the
            // quotation code and accepts rows of either of its two terms.
            q->SetSQL("Select DavPv_Convenio.Valor, DavPv_Convenio.CodConvenio From DavPv_Convenio Inner Join CartCon "
                      "On CartCon.Codigo = DavPv_Convenio.CodConvenio And CartCon.Tipo = :PTIPO Where "
                      "DavPv_Convenio.CodEmpresa = :PCODEMPRESA And DavPv_Convenio.Id_DavPv = :PID_DAVPV");
            q->ParamByName("PID_DAVPV").AsString(orc.IdDavPv);
        } else {
            q->SetSQL("Select OrcConvenio.Valor, OrcConvenio.CodConvenio From OrcConvenio Inner Join CartCon On "
                      "CartCon.Codigo = OrcConvenio.CodConvenio And CartCon.Tipo = :PTIPO Where OrcConvenio.CodEmpresa "
                      "= :PCODEMPRESA And OrcConvenio.CodOrc = :PCodorc And (OrcConvenio.CodPrazo = :PCodPrazo1 Or "
                      "OrcConvenio.CodPrazo = :PCodPrazo2)");
            q->ParamByName("PCodorc").AsString(orc.Codigo);
            q->ParamByName("PCodPrazo1").AsString(orc.CodPrazo);
            q->ParamByName("PCodPrazo2").AsString(orc.CodPrazo2);
        }
        // These two parameters exist in both statements, so they are bound once after the choice.
        // Kind "1" alone is read here, whereas the order's card search also takes '3'.
        q->ParamByName("PTIPO").AsString("1");
        q->ParamByName("PCODEMPRESA").AsString(orc.CodEmpresa);
        for (q->Open(); !q->Eof(); q->Next()) {
            auto* c = new TCartao();
            c->Codigo = TextoAparado(*q, "CODCONVENIO");
            c->Valor = vendas::NumeroColuna(*q, "VALOR");
            Encerramento.Cartoes->Add(c);
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Expects e.Receber to exist and VlrReceber to be above zero, as the caller ensures. The
// quotation's first instalment and its term decide between moving the amount to cash, generating
// instalments and copying the stored ones.
void TDmFireBird::CarregaParcelasOrcamentoImportado(TEncerramento& Encerramento) {
    TEncerramento& e = Encerramento;
    TOrcamento& orc = *e.Orcamento;
    TReceber& r = *e.Receber;
    // The total is set before GeraParcelas runs, and a term that is not found generates nothing.
    auto termo = [&] {
        r.ValorTotal = e.VlrReceber;
        r.CondPag = BuscaPrazo(orc.CodPrazo);
        if (r.CondPag) r.GeraParcelas();
    };
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select VlrParc01, VlrParc02, VlrParc03, VlrParc04, VlrParc05, VlrParc06, VencParc01, VencParc02, "
                  "VencParc03, VencParc04, VencParc05, VencParc06 From OrcCabe Where CodEmpresa = :PCodEmpresa And "
                  "CodOrc = :PCodOrc");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodOrc").AsString(orc.Codigo);
        q->Open();
        // A missing row counts as a first instalment of zero, so the first two branches handle it
        // and the columns are not read again.
        const double primeira = q->Eof() ? 0 : vendas::NumeroColuna(*q, "VLRPARC01");
        const bool semParcelas = PrazoSemParcelas(orc.CodPrazo);
        if (!semParcelas && !(primeira > 0)) {
            // The on-account part goes to cash, added to what cash already holds.
            e.VlrDinheiro += e.VlrReceber;
            e.VlrReceber = 0;
            // This changes the quotation itself, so code that runs later sees it without a term.
            orc.CodPrazo.clear();
        } else if (semParcelas && !(primeira > 0)) {
            termo();
        } else {
            // Reached only when the first instalment is above zero, which also means that the row
            // exists and its columns can be read.
            r.GravaParcelas = true;
            r.Parcelas = std::make_unique<TColParcelas>();
            for (int n = 1; n <= 6; ++n) {
                const double valor = vendas::NumeroColuna(*q, ("VLRPARC" + vendas::Dois(n)).c_str());
                // The first amount that is not positive ends the list, so a later one behind a gap
                // is not loaded.
                if (!(valor > 0)) break;
                auto p = std::make_unique<TParc>();
                // The stored date is used unchanged, whereas an imported order's due dates are
                // recounted from the movement date.
                p->Vencimento = DataColuna(*q, ("VENCPARC" + vendas::Dois(n)).c_str());
                p->ValorParc = valor;
                p->Numero = n;
                r.Parcelas->Add(std::move(p));
            }
            r.ValorTotal = e.VlrReceber;
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}
