// The coupon closing: once the device has closed the sale, everything the sale produced is
// recorded inside the caller's transaction, in a fixed order: the coupon header with its mirror
// and register A2, the order of the coupon, the money of the closing, the cash movements and the
// records of the documents it came from. Nothing here commits or rolls back.
#include <cmath>
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "dav/cheque.h"
#include "dav/valoresdescontoatacado.h"
#include "sale/cupombo.h"
#include "sale/encerramento.h"
#include "records/financeiro.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Only GravaFinalizacaoCupom uses this prefix. The message of the failing step is appended after
// the colon, so the operator sees the general text first and the cause last.
constexpr const char* kErroFinalizacao =
    "Ocorreu um erro durante a finalização do cupom no banco!\rO Cupom não poderá ser encerrado corretamente: ";
// Shared by AtualizaEncerra and GravaTrocaImpressa. When AtualizaEncerra fails inside the closing,
// this text appears nested within kErroFinalizacao, followed by the narrower message of the step
// that threw.
constexpr const char* kErroEncerramento = "Ocorreu um erro ao finalizar a gravação do encerramento do cupom: \r";

// A missing controller counts as "not electronic", so the closing then takes the branch that
// updates ENCERRA instead of the one that writes notes.
bool UsaEletronico() {
    TControlePDV* c = ControlePDV();
    return c && c->usaDocumentoEletronico();
}

// Walks the chain from the receivable to its instalment list and stops at the first null. Code
// that dereferences e.Receber->Parcelas relies on this having returned true, directly or through a
// count above zero.
bool TemParcelas(const TEncerramento& e) {
    return e.Receber && e.Receber->Parcelas && e.Receber->Parcelas->Count() > 0;
}


// Adds up what was paid in each form and takes off only the cash change. With cash 100, change 20
// and card 50 the result is 100 - 20 + 50 = 130. AtualizaEncerra derives the subtotal from this
// figure, so a form added here changes the header and its mirror together.
double TotalLiquido(const TEncerramento& e) {
    return e.VlrDinheiro - e.VlrTroco + e.VlrCheque + e.VlrReceber + e.VlrCartao + e.VlrChPreDatado + e.VlrConvenio +
           e.VlrCredito + e.VlrTicket + e.VlrFinanc;
}


} // namespace

// Runs every recording step in sequence and turns any std::exception into a message and a false
// result. Steps that ran before the failure stay in the caller's open transaction, so on false the
// caller has to roll back; committing would keep half a closing.
bool TDmFireBird::GravaFinalizacaoCupom() {
    TLogECF::getInstancia().Debug("TDmFireBird", "Grava Finalizacao Cupom");
    try {
        // This is a reference to the closing shared by the whole sale, not a copy: the cheque
        // change set below is seen by every later step that reads it.
        TEncerramento& e = vendas::Fechamento();
        const bool eletronico = UsaEletronico();

        // Applies only when the sale came from an order with a code. The imported order's movement
        // is cancelled before the items' own is written, so the two do not stand side by side.
        if (params_.PrioridadeEstoqueECF == "S" && e.Pedido && !e.Pedido->CodPedido.empty()) {
            CancelaMovimentoPedidoImportado();
            GravaMvGeralItens();
        }
        // Cash expected from this sale: ticket 10, cash 50 and change 5 give 55. The value is kept
        // in a member because it is posted only near the end, by GravaMovimentoCaixaAVista.
        ValorDinheiroCaixa = e.VlrTicket + e.VlrDinheiro - e.VlrTroco;
        // A cheque larger than the sale implies change: a cheque of 120 on a subtotal of 100 sets
        // 20. An amount already set is left alone, since the test requires the current one to be
        // zero.
        if (e.VlrCheque > e.SubTotal && e.GetVlrTrocoCheque() == 0) e.SetVlrTrocoCheque(e.VlrCheque - e.SubTotal);
        // The member outlives the sale and is posted as a cash movement at the end. Without this
        // reset, the cheque total of a previous coupon could be posted again for this one.
        TotalChequesCaixa = 0;
        NumOrdAtual = GeraNumOrd(12);
        // The discount is spread over the items ahead of both branches, because each of them goes
        // on to record figures of the sale.
        RateiaDescontoItens();

        if (eletronico) {
            // The first matching setting wins: SAT or MFe, then NFC-e, then NFS-e. With none of
            // them on, no note is written here, but the kit documents and the stock movement below
            // still are.
            if (params_.UsaSatCfe || params_.UsaMFe) {
                GravaCfeSat();
            } else if (recebiveis::UsaNFCe(params_)) {
                // Freight is spread over the items before the outgoing note is written; the NFS-e
                // branch has no such step.
                RateiaFreteItens();
                GravaNotaSaidaCupom();
                GravaComplementoNFCe();
            } else if (params_.UsaNFSe) {
                GravaNotaSaidaCupom();
                GravaComplementoNFSe();
            }
            GravaDocumentosKitCupom();
            GravaMovimentoEstoqueNFCe();
        } else {
            // The header is closed first, together with its mirror and A2 totals. A failure there
            // throws, so none of the item and agent updates that follow are attempted.
            AtualizaEncerra();
            GravaTotalRateadoItens();
            AtualizaMovimentoAgente();
            GravaValorIcmsCupom();
        }
        GravaMovimentoAgente();
        GravaPedidoCupom();
        // Only the electronic branch needs this call: on the other one AtualizaEncerra has already
        // stored the order's instalments through GravaParcPedC.
        if (eletronico) GravaParcelasPedidoCupom();
        if (!plat::Trim(paf::Dispositivo().getNumeroNF()).empty()) {
            GravaPedidoSerieD();
            GravaNotaSerieD();
        }
        if (!eletronico) {
            // The log key joins the order code and the quote code, and either may be empty. Under
            // PAF-ECF the order is identified by ID_DAVPV instead of CodPedido. The entry is
            // written even when the sale came from neither.
            const std::string pedido = e.Pedido ? plat::Trim(params_.UtilizaPAFECF ? e.Pedido->ID_DAVPV
                                                                                   : e.Pedido->CodPedido)
                                                : std::string();
            const std::string orcamento = e.Orcamento ? plat::Trim(e.Orcamento->Codigo) : std::string();
            GravaLogOperacao(pedido + orcamento, false);
        }
        GravaDavTxt();
        GravaCodigoFeedOrcamento();
        AtualizaOrcamentoImportado();
        AtualizaPedidoImportado();
        LiberaEntregaCupom();

        // An empty setting turns this off. The break keeps the recording to one call even if the
        // configured agreement appears twice among the sale's agreements.
        if (e.Convenios && !params_.ConvenioFarmacia.empty())
            for (int i = 0; i < e.Convenios->Count(); ++i)
                if (e.Convenios->GetItem(i)->Codigo == params_.ConvenioFarmacia) {
                    GravaReceitaFarmaciaPopular();
                    break;
                }
        GravaDescricoesAvulsas();
        if (e.Cliente && e.Cliente->UsaCartaFrete && e.CartasFrete)
            for (int i = 0; i < e.CartasFrete->Count(); ++i) GravaCartaFrete(e.CartasFrete->GetItem(i));
        if (e.ChequesTroco && e.ChequesTroco->Count() > 0) GravaChequeTroco();

        // Consumption by the filling station itself is recognised by its configured customer code,
        // and it creates no receivables below.
        const bool consumoProprio =
            params_.UsaPosto == "S" && e.Cliente && e.Cliente->CodCliente == params_.ClienteConsumoProprio;
        // Only the exact value "N" opens this block; an empty or different setting skips every
        // receivable, cheque, credit and wholesale discount record. The cash movements further
        // down do not depend on it.
        if (params_.EncerramentoRapido == "N" && !consumoProprio) {
            if (e.VlrReceber > 0) GeraReceberEncerramento();
            // Cheques at sight and pre-dated ones are tested as one sum, so 0 and 80 are enough to
            // enter. The operation type must also allow it through Intpredata, unless the Java DAV
            // setting is on.
            if (e.VlrCheque + e.VlrChPreDatado > 0 &&
                ((e.TipoOperacao && e.TipoOperacao->Intpredata) || params_.UtilizaDavJava))
                GravaChequesEncerramento();
            if (e.VlrConvenio > 0) GeraReceberConvenios(false);
            if (e.VlrFinanc > 0) GravaFinanciamentosCupom();
            if (e.Cartoes && e.Cartoes->Count() > 0) GeraReceberCartoes(false);
            if (e.VlrCredito > 0) {
                AtualizaCreditosUtilizados();
                GravaCreditosUtilizados();
            }
            if (e.VlrCartaFrete > 0) GeraReceberEncerramento();
            if (e.VlrPagamentoDigital > 0) GravaPagamentosDigitais();
            // A null list and an empty one both mean there is nothing to record. The entries are
            // gathered in a collection that first receives the document number and is then saved;
            // saving first would store rows not yet tied to this document.
            if (auto* valores = GetValoresDescontoAtacado(); valores && !valores->empty()) {
                TColValoresdescontoatacado colecao;
                for (const auto& v : *valores) colecao.AddNew(*v);
                AtribuiNumeroDocumento(&colecao);
                GravaValoresDescontoAtacado(&colecao);
            }
        }
        // These movements are written per sale only when the till works without an opening and is
        // not closed per ECF. The amounts are the two members prepared at the top of the method.
        if (params_.UsaAberturaCaixa == "N" && params_.UsaFechamentoCaixaporEcf != 1) {
            GravaMovimentoCaixaAVista(params_.CtaCxaVdVista, ValorDinheiroCaixa);
            GravaMovimentoCaixaAVista(params_.CtaCxaVdPre, TotalChequesCaixa);
            // The flag tells that the cheque change has already been posted, and keeps it from
            // being entered a second time.
            if (!e.GetTrocoChequeLancado())
                GravaMovimentoCaixaTrocoCheque(params_.ContaCxaTrocoCheque, e.GetVlrTrocoCheque());
        }
        LiberaEntregasDocumento();
        return true;
    } catch (const std::exception& ex) {
        // The exception ends here: the caller learns of the failure only through the return value,
        // while the operator gets the text.
        ExibeMensagem(std::string(kErroFinalizacao) + ex.what(), tmAlerta, btOk);
        return false;
    }
}

// Completes the ENCERRA row of the current coupon, then saves its mirror, the A2 totals and the
// payments. The row is updated, not inserted, so it must already exist under the same company, PDV
// and coupon number. Any failure, in the later steps too, leaves as a plat::Exception.
void TDmFireBird::AtualizaEncerra() {
    // The header's flag changes here: an item sold after it asks the base again.
    EsqueceCupomAberto();
    TEncerramento& e = vendas::Fechamento();
    TJixImp& d = paf::Dispositivo();
    TControlePDV* controle = ControlePDV();
    TFuncoesMirvano& f = paf::Funcoes();
    const double desconto = vendas::Desconto(e), acrescimo = vendas::Acrescimo(e);
    const double totalLiquido = TotalLiquido(e);
    // The gross value is rebuilt from the payments by undoing the adjustments: 90 paid with a
    // discount of 10 gives 100, and 105 paid with a surcharge of 5 also gives 100. The same
    // figures go to the row and to the mirror, so they must not be recomputed separately.
    const double subTotal = totalLiquido + desconto - acrescimo;
    const std::string indDesconto = desconto > 0 ? "V" : " ";
    const std::string indAcrescimo = acrescimo > 0 ? "V" : " ";
    // A discount takes precedence: if both amounts are positive the order is "D", though both
    // indicators are still "V".
    const std::string ordem = desconto > 0 ? "D" : acrescimo > 0 ? "A" : " ";
    const std::string codCliente = vendas::CodigoCliente(params_, e);
    const std::string nomeCliente = e.Cliente ? e.Cliente->Nome : std::string();
    std::string cpfCnpj = e.Cliente ? e.Cliente->CGCCPF : std::string();
    // The default customer under the Goiás note setting carries no document. It has to be cleared
    // before the walk-in test and the mirror below, since both use this local value.
    if (params_.UsaNotaFiscalGoiana && codCliente == params_.ClienteAv) cpfCnpj.clear();
    const int checkout = params_.CheckoutId;
    const bool temCartoes = e.Cartoes && e.Cartoes->Count() > 0;
    const bool temConvenios = e.Convenios && e.Convenios->Count() > 0;
    // A walk-in buyer's name and document go to columns of their own. The customer lookup runs
    // only when GravaCliente is "N" or "P"; the default customer under the Goiás setting qualifies
    // without being found or missing in the register.
    const bool avulso =
        ((params_.GravaCliente == "N" || params_.GravaCliente == "P") && !VerificaClienteCadastrado(cpfCnpj, false)) ||
        (params_.UsaNotaFiscalGoiana && codCliente == params_.ClienteAv);
    const int parcelas = TemParcelas(e) ? e.Receber->Parcelas->Count() : 0;
    // The closing record carries no prospect customer of the web edition.
    const bool prospeccao = false;

    std::unique_ptr<plat::db::Query> q;
    try {
        CriaQuery(q);
        // Each optional piece appended below ends in a comma, and the OBSERVACAO and TROCA pair
        // closes the list without one. A new optional column therefore belongs before that pair,
        // and its parameter must be bound further down under exactly the same condition.
        std::string sql =
            "UPDATE ENCERRA Set CODCLIENTE = :PCODCLIENTE, CODIGOOPERADOR = :PCODIGOOPERADOR, MAQUINA = :PMAQUINA, "
            "CRO = :PCRO, FLAG = :PFLAG, VLRDINHEIRO = :PVLRDINHEIRO, VLRCHEQUE = :PVLRCHEQUE, VLRRECEBER = "
            ":PVLRRECEBER, VLRCHPREDATADO = :PVLRCHPREDATADO, VLRCONVENIO = :PVLRCONVENIO, VLRCARTAO = :PVLRCARTAO, "
            "VLRTICKET = :PVLRTICKET, VLRCREDITO = :PVLRCREDITO, VLRFINANCEIRA = :PVLRFINANCEIRA, VLRFINLIQ = "
            ":PVLRFINLIQ, VLRDESCONTO = :PVLRDESCONTO, VLRACRESCIMO = :PVLRACRESCIMO, VLRTROCO = :PVLRTROCO, "
            "CODPRAZO = :PCODPRAZO, CODEMPRESADAV = :PCODEMPRESADAV, CODDAV = :PCODDAV, TOTALVENDA = :PTOTALVENDA, "
            "INDICADORDESCONTO = :PINDICADORDESCONTO, INDICADORACRESCIMO = :PINDICADORACRESCIMO, NOMECLIENTE = "
            ":PNOMECLIENTE, CPFCNPJ = :PCPFCNPJ, SUBTOTAL = :PSUBTOTAL, TOTALLIQUIDO = :PTOTALLIQUIDO, "
            "ORDEMAPLICDESCACRESC = :PORDEMAPLICDESCACRESC,";
        if (params_.UsaIdentificadorCheckout && checkout > 0) sql += " IDCAIXA = :PIDCAIXA,";
        if (params_.UsaPosto == "S")
            sql += " VLRCARTAFRETE = :PVLRCARTAFRETE, VLRTROCOCH = :PVLRTROCOCH, VLRTROCOCHPREDATADO = "
                   ":PVLRTROCOCHPREDATADO, VLRCHTROCO = :PVLRCHTROCO, PLACA = :PPLACA, KM = :PKM,";
        if (temCartoes || temConvenios) sql += " CONVENIO = :PCONVENIO,";
        if (temConvenios) sql += " MATRICULA = :PMATRICULA, CONVENIADO = :PCONVENIADO,";
        if (params_.UsaPosto != "S") sql += " CODVENDEDOR = :PCODVENDEDOR,";
        if (avulso) sql += " CPFCNPJCLIENTEAVULSO = :PCPFCNPJCLIENTEAVULSO, NOMECLIENTEAVULSO = :PNOMECLIENTEAVULSO,";
        // Each instalment has its own numbered pair of columns, counted from 1: three instalments
        // add DT_PARC1 and VLRPARC1 up to DT_PARC3 and VLRPARC3.
        for (int n = 1; n <= parcelas; ++n) {
            const std::string k = plat::IntToStr(n);
            sql += " DT_PARC" + k + " = :PDT_PARC" + k + ",";
            sql += " VLRPARC" + k + " = :PVLRPARC" + k + ",";
        }
        sql += " OBSERVACAO = :POBSERVACAO, TROCA = :PTROCA ";
        if (prospeccao) sql += ", CLIENTEPROSPECCAOWEB = :PCLIENTEPROSPECCAOWEB ";
        sql += "WHERE CODEMPRESA = :CODEMPRESA AND PDV = :PPDV AND CUPOM = :CUPOM";
        q->SetSQL(sql);

        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("PCODCLIENTE").AsString(codCliente);
        P("PCODIGOOPERADOR").AsString(vendas::CodigoOperador());
        P("PMAQUINA").AsString(f.ZerosEsquerda(d.getNumeroCaixa(), 4));
        P("PCRO").AsString(d.getNumeroIntervencoes());
        P("PFLAG").AsString("S");
        P("PVLRDINHEIRO").AsFloat(e.VlrDinheiro);
        P("PVLRCHEQUE").AsFloat(e.VlrCheque);
        P("PVLRRECEBER").AsFloat(e.VlrReceber);
        P("PVLRCHPREDATADO").AsFloat(e.VlrChPreDatado);
        P("PVLRCONVENIO").AsFloat(e.VlrConvenio);
        P("PVLRCARTAO").AsFloat(e.VlrCartao);
        P("PVLRTICKET").AsFloat(e.VlrTicket);
        P("PVLRCREDITO").AsFloat(e.VlrCredito);
        P("PVLRFINANCEIRA").AsFloat(e.VlrFinanc);
        P("PVLRFINLIQ").AsFloat(e.VlrFinLiq);
        P("PVLRDESCONTO").AsFloat(desconto);
        P("PVLRACRESCIMO").AsFloat(acrescimo);
        P("PVLRTROCO").AsFloat(e.VlrTroco);
        P("PCODPRAZO").AsString(e.Receber && e.Receber->CondPag ? e.Receber->CondPag->CodPrazo : std::string());
        P("PCODEMPRESADAV").AsString(e.GetCodEmpresaDav());
        P("PCODDAV").AsString(e.GetCodDav());
        // The sale total starts from the closing's own SubTotal, unlike SUBTOTAL and TOTALLIQUIDO,
        // which come from the payments. A SubTotal of 100 with a discount of 10 stores 90.
        P("PTOTALVENDA").AsFloat(e.SubTotal + acrescimo - desconto);
        P("PINDICADORDESCONTO").AsString(indDesconto);
        P("PINDICADORACRESCIMO").AsString(indAcrescimo);
        P("PNOMECLIENTE").AsString(nomeCliente);
        P("PCPFCNPJ").AsString(cpfCnpj);
        P("PSUBTOTAL").AsFloat(subTotal);
        P("PTOTALLIQUIDO").AsFloat(totalLiquido);
        P("PORDEMAPLICDESCACRESC").AsString(ordem);
        if (params_.UsaIdentificadorCheckout && checkout > 0) P("PIDCAIXA").AsInteger(checkout);
        if (params_.UsaPosto == "S") {
            const bool trocoCheque = params_.PermiteTrocoCheque == "S";
            P("PVLRCARTAFRETE").AsFloat(e.VlrCartaFrete);
            // Cheque change is stored only where the settings permit it and that kind of cheque
            // was really used; otherwise the column gets zero rather than keeping an old value.
            P("PVLRTROCOCH").AsFloat(trocoCheque && e.VlrCheque > 0 ? e.GetTrocoCheque() : 0.0);
            P("PVLRTROCOCHPREDATADO").AsFloat(trocoCheque && e.VlrChPreDatado > 0 ? e.GetTrocoChPreDatado() : 0.0);
            P("PVLRCHTROCO").AsFloat(e.VlrChTroco);
            P("PPLACA").AsString(e.Placa);
            P("PKM").AsFloat(e.Km);
        }
        // There is one column for both kinds, so an agreement wins over a card, and only the first
        // entry of the chosen list is stored.
        if (temCartoes || temConvenios)
            P("PCONVENIO").AsString(temConvenios ? e.Convenios->GetItem(0)->Codigo : e.Cartoes->GetItem(0)->Codigo);
        if (temConvenios) {
            P("PMATRICULA").AsString(e.Convenios->GetItem(0)->Matricula);
            P("PCONVENIADO").AsString(e.Convenios->GetItem(0)->Conveniado);
        }
        if (params_.UsaPosto != "S") P("PCODVENDEDOR").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        if (avulso) {
            P("PCPFCNPJCLIENTEAVULSO").AsString(cpfCnpj);
            P("PNOMECLIENTEAVULSO").AsString(nomeCliente);
            if (controle) controle->documentoCliente.clear();
        }
        for (int n = 1; n <= parcelas; ++n) {
            // Column numbers start at 1 and the list at 0, so DT_PARC1 takes item 0.
            const TParc& parc = *e.Receber->Parcelas->GetItem(n - 1);
            const std::string k = plat::IntToStr(n);
            P(("PDT_PARC" + k).c_str()).AsDate(plat::StrToDate(parc.Vencimento));
            P(("PVLRPARC" + k).c_str()).AsFloat(parc.ValorParc);
        }
        P("POBSERVACAO").AsString(e.TextoLivre);
        P("PTROCA").AsFloat(e.Pedido ? e.Pedido->Inteiro : 0);
        if (prospeccao) P("PCLIENTEPROSPECCAOWEB").AsString(std::string());
        P("CODEMPRESA").AsString(vendas::Empresa(params_));
        P("PPDV").AsString(vendas::Pdv4(params_));
        P("CUPOM").AsString(vendas::Coo());

        // The instalments are inserted before the header is updated, in the same transaction. The
        // count above zero is what guarantees GravaParcPedC a valid list.
        if (parcelas > 0 && params_.AgruparVendas != "S") GravaParcPedC();
        // The inner handler only adds the table's name; the outer one then releases the query and
        // adds the general text, so the final message tells which statement failed.
        try {
            q->ExecSQL();
        } catch (const std::exception& ex) {
            throw plat::Exception(std::string("Ocorreu um erro durante a Gravação da Tabela Encerra:") + ex.what());
        }
        LiberaQuery(q);

        // The header's mirror and its R7 digest.
        std::unique_ptr<TECFUtilizado> ecf = BuscaEcfUtilizado(plat::Copy(d.getNumeroCaixa(), 2, 3));
        const std::string ccf = f.IntToStrZero(d.getContadorCupomFiscal(), 6);
        const std::string coo = vendas::Coo();
        // The digest must be built from the very values stored in the row, which is why the locals
        // are reused. An unknown device leaves its additional letter and model blank instead of
        // stopping the closing.
        const std::string md5 = f.GeraEspelhoCupomFiscal(
            d.getNumeroSerie(), ecf ? ecf->MFAdicional : std::string(), ecf ? ecf->Modelo : std::string(),
            plat::Copy(vendas::CodigoOperador(), 4, 2), ccf, coo, consultas::DataMovimento(), "N", indDesconto,
            indAcrescimo, 0, nomeCliente, cpfCnpj, ordem, subTotal, desconto, acrescimo, totalLiquido);
        const std::string md5R7 = f.GeraEspelhoDetalheCupomR7(d.getNumeroSerie(), ccf, coo, 0);
        SalvaEspelhoCupom(vendas::Pdv4(params_), coo, md5, md5R7);

        // Register A2: the day's totals by payment kind.
        const std::string empresa = vendas::Empresa(params_);
        const std::string data = d.getDataMovimento();
        // The cash kind counts what stayed in the drawer: the change handed back is no income.
        const std::pair<int, double> formas[] = {{0, e.VlrDinheiro - e.VlrTroco}, {1, e.VlrCheque + e.VlrChPreDatado},
                                                 {5, e.VlrReceber},  {3, e.VlrCartao},
                                                 {2, e.VlrConvenio}, {7, e.VlrCredito},
                                                 {9, e.VlrFinanc},   {6, e.VlrTicket}};
        // One record is written per kind with a positive amount. Cheques of 30 at sight and 20
        // pre-dated become a single entry of 50, while cash of 50 fully returned as change nets to
        // zero and writes nothing.
        for (const auto& [tipo, valor] : formas)
            if (valor > 0) GravaRegistroA2(empresa, data, "1", tipo, false, valor);
        GravaPagamentosCupom(0, 0);
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string(kErroEncerramento) + ex.what());
    }
}

// Inserts one row holding all instalments side by side. The list is dereferenced without a check,
// so callers must make sure first that it exists and has items, as AtualizaEncerra does.
void TDmFireBird::GravaParcPedC() {
    TEncerramento& e = vendas::Fechamento();
    const TColParcelas& parcelas = *e.Receber->Parcelas;
    // The row takes at most 24 instalments: with 30 in the sale, the first 24 are bound here. The
    // same limit drives both the SQL text and the binding loop, which have to agree.
    const int n = std::min(parcelas.Count(), 24);
    std::string colunas = "Insert Into ParcPedC (CodEmpresa, TipoPedido, CodPedido";
    std::string valores = ":PCodEmpresa,:PTipoPedido,:PCodPedido,";
    for (int i = 1; i <= n; ++i) {
        colunas += ",VlrParc" + vendas::Dois(i) + ",VencParc" + vendas::Dois(i);
        valores += ":PVlrParc" + vendas::Dois(i) + ",:PVencParc" + vendas::Dois(i) + ",";
    }
    // Values are appended with a trailing comma and columns with a leading one, so only the value
    // list has a comma to drop.
    valores.pop_back();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(colunas + ") Values (" + valores + ")");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PTipoPedido").AsString("56");
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        for (int i = 1; i <= n; ++i) {
            const TParc& p = *parcelas.GetItem(i - 1);
            q->ParamByName(("PVlrParc" + vendas::Dois(i)).c_str()).AsFloat(p.ValorParc);
            q->ParamByName(("PVencParc" + vendas::Dois(i)).c_str()).AsDate(plat::StrToDate(p.Vencimento));
        }
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a Gravação da Tabela ParcPedC:") + ex.what());
    }
    LiberaQuery(q);
}

// Stores each item's share of the discount or surcharge and its ICMS in VENDPDV. For one device
// brand, compared without regard to case, the work is handed to TCupomBO on the same connection
// and the loop below is not used.
void TDmFireBird::GravaTotalRateadoItens() {
    TControlePDV* controle = ControlePDV();
    if (plat::UpperCase(params_.Marca) == "BEMATECH") {
        if (controle) TCupomBO::getInstancia().GravaRateioCupom(paf::Dispositivo(), ColProdutos(), params_, *controle,
                                                                CnMirvano.get());
        return;
    }
    // The split has to come before the loop, which reads TotalRateado and ValorIcms from the
    // items. Without a controller the items are stored with the values they already hold.
    if (controle) controle->rateiaDescontoAcrescimo();
    TColProdutos& lista = ColProdutos();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("UPDATE VENDPDV SET TOTALRATEADO = :PTOTALRATEADO, VALORICMS = :PVALORICMS WHERE CODEMPRESA = "
                  ":PCODEMPRESA AND PDV = :PPDV AND CUPOM = :PCUPOM AND ITEM = :PITEM");
        // The statement is set once and run per item, with all parameters bound again each time.
        // Cancelled items are not filtered out here.
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto& p = *lista.GetItem(i);
            q->ParamByName("PTOTALRATEADO").AsFloat(p.TotalRateado);
            q->ParamByName("PVALORICMS").AsFloat(p.ValorIcms);
            q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
            q->ParamByName("PPDV").AsString(vendas::Pdv4(params_));
            q->ParamByName("PCUPOM").AsString(vendas::Coo());
            q->ParamByName("PITEM").AsString(paf::Zeros(plat::IntToStr(p.GetIdItem()), 3));
            q->ExecSQL();
        }
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do total rateado do item:") + ex.what());
    }
    LiberaQuery(q);
}

// Keeps the description typed for items sold without a fixed one. It runs for both the electronic
// and the printer closing, taking the number from NumeroDocumentoCupom.
void TDmFireBird::GravaDescricoesAvulsas() {
    TColProdutos& lista = ColProdutos();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(" INSERT INTO prdncad (codempresa, tipopedido, codpedido, codprod, linha1) VALUES (:PCODEMPRESA, "
                  ":PTIPOPEDIDO, :PCODPEDIDO, :PCODPROD, :PLINHA1)");
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto& p = *lista.GetItem(i);
            // Only live items whose code starts with a capital P qualify: "P0012" is written,
            // "1234" and "p12" are not. The empty test comes before the first character is looked
            // at.
            if (p.Cancelado || p.CodProd.empty() || p.CodProd[0] != 'P') continue;
            q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
            q->ParamByName("PTIPOPEDIDO").AsString("56");
            q->ParamByName("PCODPEDIDO").AsString(NumeroDocumentoCupom());
            q->ParamByName("PCODPROD").AsString(p.CodProd);
            // The text is cut to 50 characters, so a longer description is shortened rather than
            // passed on whole.
            q->ParamByName("PLINHA1").AsString(plat::Copy(p.Descricao, 1, 50));
            q->ExecSQL();
        }
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação das descrições avulsas. Motivo:\r") +
                              ex.what());
    }
    LiberaQuery(q);
}

// Marks on the closed coupon's header that the exchange slip was printed. It finds the row through
// the current coupon number, so it must run before another coupon becomes current. It returns true
// or throws, never false, and repeating it leaves the same value.
bool TDmFireBird::GravaTrocaImpressa() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("UPDATE ENCERRA SET ENCERRA.IMPRIMIUTROCA = 1 WHERE CODEMPRESA = :CODEMPRESA AND PDV = :PPDV AND "
                  "CUPOM = :CUPOM");
        q->ParamByName("CODEMPRESA").AsString(vendas::Empresa(params_));
        q->ParamByName("PPDV").AsString(vendas::Pdv4(params_));
        q->ParamByName("CUPOM").AsString(vendas::Coo());
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string(kErroEncerramento) + ex.what());
    }
    LiberaQuery(q);
    return true;
}
