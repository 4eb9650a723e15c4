// TDataRegis: the fiscal coupon, cash operations, non-fiscal receipts, linked vouchers and
// management reports.
#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/named-command/dataregis.h"
#include "devices/named-command/nomeado_util.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"

using nomeado::F;
using nomeado::P;
using nomeado::V2;

namespace {

// Three decimals, used for prices, quantities and payments; discounts, surcharges and voucher
// amounts use V2.
std::string V3(double v) { return plat::FormatFloat("0.000", v); }

// Empty when there is no controller or no operator logged in. executa then leaves the "Operador"
// parameter out, and the document is closed without a name.
std::string Operador() {
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador->Nome : std::string();
}

// Adds empty entries as paper feed. imprimeLinhas turns each into a single space, so they do reach
// the printer.
void Brancos(TListaTextos& linhas, int n) {
    for (int i = 0; i < n; ++i) linhas.push_back("");
}

} // namespace

// ---- Coupon ---------------------------------------------------------------------------------------

bool TDataRegis::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // The base class's own opening step may veto the coupon before anything is sent.
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    // A coupon that is already open counts as success, so calling twice does not send a second
    // opening command.
    if (c && c->isCupomAberto()) return true;
    // Forgets the previous coupon's number, so that the read after opening cannot be confused with
    // it.
    numeroCupom.clear();
    std::string id = cpfCnpj;
    const bool semDav = !Encerramento || plat::Trim(Encerramento->GetCodDav()).empty();
    // When the sale comes from a pre-sale document (GetCodDav is not blank), the client's own
    // document number replaces the caller's, unless usacat52 is set or there is no client.
    if (!semDav && !P().usacat52 && Encerramento->Cliente) id = Encerramento->Cliente->CGCCPF;
    // Name and address are empty here, so executa does not send them; of the consumer only the
    // identification goes out.
    if (!executa("AbreCupomFiscal", {{"EnderecoConsumidor", "", g2Texto}, {"IdConsumidor", id, g2Texto},
                                     {"NomeConsumidor", "", g2Texto}}))
        return false;
    // Opening counts as successful only once the new coupon's number and the intervention count
    // have both come back non-empty.
    const std::string coo = getNumeroCupom();
    return !coo.empty() && !getNumeroIntervencoes().empty();
}

bool TDataRegis::vendeItem() {
    TControlePDV* c = ControlePDV();
    const int indice = c ? c->getIndiceItemAtual() : 0;
    // The list counts from 0 while the printer numbers items from 1, hence the + 1 for numero
    // below. The first item has index 0 and is adjusted as item 1.
    const classProduto::TProduto* item = ColProdutos().GetItem(indice);
    std::string descricao = item->GetDescricao();
    const std::string serie = item->Seriais ? item->Seriais->getTexto() : std::string();
    if (!serie.empty()) descricao += " " + serie;
    // Cut after the serial numbers are appended, so in a long text it is the serials that lose
    // their tail, not the product name.
    descricao = plat::Copy(descricao, 1, 200);
    const std::string numero = std::to_string(indice + 1);
    // TipoProd "S" is a service, so "AliquotaICMS" is "N" for it and "Y" for goods. Department and
    // rate percentage are left empty and therefore not sent; the rate is chosen by its code alone.
    bool ok = executa("VendaDeItem", {{"AliquotaICMS", item->TipoProd == "S" ? "N" : "Y", g2Flag},
                                      {"CodAliquota", item->GetCodAliquota(), g2Inteiro},
                                      {"CodDepartamento", "", g2Inteiro},
                                      {"CodProduto", item->GetCodigoImpressao(), g2Texto},
                                      {"NomeDepartamento", "", g2Texto},
                                      {"NomeProduto", descricao, g2Texto},
                                      {"PercentualAliquota", "", g2Valor},
                                      {"PrecoUnitario", V3(item->GetPrecoUnit()), g2Valor},
                                      {"Quantidade", V3(item->GetQuantidade()), g2Valor},
                                      {"Unidade", plat::Copy(item->GetUnidadeSaida(), 1, 2), g2Texto}});
    if (!ok) return false;
    // The adjustment is a command of its own that refers to the item by number, so the item must
    // already have been accepted.
    if (item->AcrescimoVlr > 0)
        ok = executa("AcresceItemFiscal", {{"Cancelar", "FALSE", g2Flag}, {"NumItem", numero, g2Inteiro},
                                           {"ValorAcrescimo", V2(item->AcrescimoVlr), g2Valor}});
    // There is no separate discount command: a discount is the same surcharge command with a minus
    // sign in front of the amount.
    if (item->DescontoVlr > 0)
        ok = executa("AcresceItemFiscal", {{"Cancelar", "FALSE", g2Flag}, {"NumItem", numero, g2Inteiro},
                                           {"ValorAcrescimo", "-" + V2(item->DescontoVlr), g2Valor}});
    return ok;
}

bool TDataRegis::iniciaFechamento() {
    // Without a closing object or without an amount there is nothing to adjust, and that counts as
    // success, so fechaCupom goes on to the payments.
    if (!Encerramento || !(Encerramento->VlrDescAcresc > 0)) return true;
    // VlrDescAcresc is a positive amount and "D" alone makes it a discount: 5.00 with "D" is sent
    // with a minus sign, with any other indicator as a surcharge.
    const std::string sinal = Encerramento->IndicadorDescAcresc == "D" ? "-" : "";
    return executa("AcresceSubtotal",
                   {{"Cancelar", "FALSE", g2Flag}, {"ValorAcrescimo", sinal + V2(Encerramento->VlrDescAcresc), g2Valor}});
}

bool TDataRegis::pagamento(const std::string& codigo, const std::string& nome, double valor) {
    return executa("PagaCupom", {{"CodMeioPagamento", codigo, g2Inteiro}, {"NomeMeioPagamento", nome, g2Texto},
                                 {"TextoAdicional", "", g2Texto}, {"Valor", V3(valor), g2Valor}});
}

// Goes through the means of payment one after another, skips amounts that are not positive and
// stops at the first refusal. Payments accepted before that stay registered on the coupon, so a
// second call on the same coupon would send them again.
bool TDataRegis::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    // In quick closing a means is sent as one total. Otherwise cards and agreements are sent one
    // by one: cards of 30.00 and 20.00 make two payments.
    const bool rapido = P().EncerramentoRapido == "S";
    if (e.VlrCartao > 0) {
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i)
                if (!pagamento(t.codCartao, t.nomeCartao, e.Cartoes->GetItem(i)->Valor)) return false;
        } else if (!pagamento(t.codCartao, t.nomeCartao, e.VlrCartao)) {
            return false;
        }
    }
    if (e.VlrCheque > 0 && !pagamento(t.codCheque, t.nomeCheque, e.VlrCheque)) return false;
    if (e.VlrReceber > 0 && !pagamento(t.codReceber, t.nomeReceber, e.VlrReceber)) return false;
    if (e.VlrConvenio > 0) {
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                // Each agreement carries its own totalizer code and name, whereas the cards above
                // all share those of totalizadores.
                const TConvenio* c = e.Convenios->GetItem(i);
                if (!pagamento(c->getCodigoTotalizador(), c->getNomeTotalizador(), c->ValorConvenio)) return false;
            }
        } else if (!pagamento(t.codConvenio, t.nomeConvenio, e.VlrConvenio)) {
            return false;
        }
    }
    // The code and name are references into totalizadores, which outlives this local array, so no
    // strings are copied.
    const struct {
        const std::string& codigo;
        const std::string& nome;
        double valor;
    } outros[] = {{t.codTicket, t.nomeTicket, e.VlrTicket},         {t.codPreDatado, t.nomePreDatado, e.VlrChPreDatado},
                  {t.codCredito, t.nomeCredito, e.VlrCredito},      {t.codFinanceira, t.nomeFinanceira, e.VlrFinanc},
                  {t.codCartaFrete, t.nomeCartaFrete, e.VlrCartaFrete}};
    for (const auto& o : outros)
        if (o.valor > 0 && !pagamento(o.codigo, o.nome, o.valor)) return false;
    // Cash goes last and is the only means whose refusal adds an explanation for the operator, on
    // top of the alert from the check.
    if (e.VlrDinheiro > 0 && !pagamento(t.codDinheiro, t.nomeDinheiro, e.VlrDinheiro)) {
        ExibeMensagem("Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. Verifique as "
                      "configurações.",
                      tmAlerta, btOk);
        return false;
    }
    return true;
}

// The order is fixed: subtotal adjustment, payments, message, close. Each step runs only if the
// one before succeeded, so a failure leaves the coupon unclosed.
bool TDataRegis::fechaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    if (!iniciaFechamento() || !efetuaPagamentos()) return false;
    // Must run before linhasMensagem is read, since it prepares this coupon's message.
    montaMensagemCupom();
    std::string mensagem;
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    // At most seven lines are sent, joined by line breaks inside one single command; of nine lines
    // the last two are dropped.
    for (std::size_t i = 0; i < n && i < 7; ++i) mensagem += (i ? "\r\n" : "") + (*linhasMensagem)[i];
    if (!executa("ImprimeTexto", {{"TextoLivre", plat::AnsiUpperCase(mensagem), g2Texto}})) return false;
    return executa("EncerraDocumento", {{"Operador", Operador(), g2Texto}});
}

bool TDataRegis::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    // The cached number belongs to the coupon being cancelled, so it is dropped and has to be read
    // again.
    numeroCupom.clear();
    return executa("CancelaCupom");
}

// item is the printer's number, counted from 1, and is sent unchanged. A caller holding a list
// index must add 1 first, as vendeItem does.
bool TDataRegis::cancelaItem(int item) {
    return executa("CancelaItemFiscal", {{"NumItem", std::to_string(item), g2Inteiro}});
}

// ---- Day and cash ---------------------------------------------------------------------------------

bool TDataRegis::leituraX() {
    // The limit is raised for the printout and set to 10 afterwards whether or not the command
    // succeeded, which is why the result is held in ok.
    defineTimeout(30);
    const bool ok = executa("EmiteLeituraX", {{"Destino", "I", g2Texto}, {"ImprimeBitmap", "FALSE", g2Flag}});
    defineTimeout(10);
    return ok;
}

bool TDataRegis::reducaoZ() {
    // Same scheme as leituraX, with a longer limit for this slower command.
    defineTimeout(80);
    const bool ok = executa("EmiteReducaoZ");
    defineTimeout(10);
    return ok;
}

// Three steps: the non-fiscal item, its payment, the close. In pagamento, texto1 is the code of
// the non-fiscal item, while texto3 and texto4 are the code and name of the means of payment. Item
// and payment carry the same amount.
bool TDataRegis::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    numeroCupom.clear();
    if (!executa("EmiteItemNaoFiscal", {{"CodNaoFiscal", pagamento.texto1, g2Inteiro}, {"Valor", V2(valor), g2Valor}}))
        return false;
    if (!executa("PagaCupom", {{"CodMeioPagamento", pagamento.texto3, g2Inteiro},
                               {"NomeMeioPagamento", pagamento.texto4, g2Texto},
                               {"Valor", V2(valor), g2Valor}}))
        return false;
    return executa("EncerraDocumento", {{"Operador", Operador(), g2Texto}});
}

bool TDataRegis::abreGaveta() { return executa("AbreGaveta", {{"TempoAcionamentoGaveta", "200", g2Inteiro}}); }

// Succeeds when the printer's clock agrees with the system's after the switch (the switch itself
// going through is not enough).
bool TDataRegis::programaHorarioVerao() {
    // The command toggles: "0" leaves summer time when it is on, "1" enters it otherwise. A failed
    // read yields an error name, which is not "TRUE" and so counts as off.
    const bool ligado = leIndicador("HorarioVerao") == "TRUE";
    if (!executa("AcertaHorarioVerao", {{"EntradaHV", ligado ? "0" : "1", g2Inteiro}})) return false;
    return verificaDataHora();
}

// A withdrawal has no payment step, unlike suprimento: the item is followed directly by the close.
// The description is not printed.
bool TDataRegis::sangria(const std::string&, double valor) {
    if (!executa("EmiteItemNaoFiscal",
                 {{"CodNaoFiscal", P().TotalizadorSangria, g2Inteiro}, {"Valor", V3(valor), g2Valor}}))
        return false;
    return executa("EncerraDocumento", {{"Operador", Operador(), g2Texto}});
}

bool TDataRegis::suprimento(const std::string&, const std::string&, double valor) {
    if (!executa("EmiteItemNaoFiscal",
                 {{"CodNaoFiscal", P().TotalizadorSuprimento, g2Inteiro}, {"Valor", V3(valor), g2Valor}}))
        return false;
    // A supply needs its payment registered before the document can be closed, for the same amount
    // as the item.
    if (!executa("PagaCupom", {{"CodMeioPagamento", "-2", g2Inteiro}, {"Valor", V3(valor), g2Valor}})) return false;
    return executa("EncerraDocumento", {{"Operador", Operador(), g2Texto}});
}

// Opening the day is an ordinary supply. suprimento ignores its texts, so only the amount reaches
// the printer.
bool TDataRegis::aberturaDia(const std::string& texto, double valor) { return suprimento(texto, "", valor); }

// ---- Lines, vouchers, reports -----------------------------------------------------------------------

bool TDataRegis::imprimeLinhas(const TListaTextos& linhas) {
    for (const std::string& l : linhas) {
        std::string linha = plat::TrimRight(l);
        // executa does not send empty parameters, so a blank line would go out without its text. A
        // single space keeps it as a line on paper.
        if (linha.empty()) linha = " ";
        // The pause precedes every line, so its cost grows with the text: 50 lines wait 50 times.
        plat::Sleep(200);
        if (!executa("ImprimeTexto", {{"TextoLivre", linha, g2Texto}})) return false;
    }
    return true;
}

// One linked voucher: open under the payment, the lines `vias` times, close.
bool TDataRegis::comprovante(const std::string& codigo, const std::string& nome, double valor,
                             const TListaTextos& linhas, int vias, int intervalo) {
    // The voucher is tied to its coupon by the number, which is fetched while the parameters are
    // built and so before the new document opens. An empty name is not sent, leaving the code
    // alone to identify the payment.
    if (!executa("AbreCreditoDebito", {{"CodMeioPagamento", codigo, g2Inteiro}, {"COO", getNumeroCupom(), g2COO},
                                       {"NomeMeioPagamento", nome, g2Texto}, {"Valor", V2(valor), g2Valor}}))
        return false;
    // All copies go into the same document, one after another. The pause falls only between them:
    // three copies have two pauses, and one copy has none.
    for (int via = 1; via <= vias; ++via) {
        if (!imprimeLinhas(linhas)) {
            // Closes the voucher so that the next command does not find it still open. The result
            // is ignored, because the operation has failed already.
            executa("EncerraDocumento");
            return false;
        }
        if (via < vias && intervalo > 0) plat::Sleep(intervalo);
    }
    return executa("EncerraDocumento", {{"Operador", Operador(), g2Texto}});
}

bool TDataRegis::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCartao* c = cartoes->GetItem(i);
        // A copy, so the blank lines added next do not pile up in the card's own text when it is
        // printed again.
        TListaTextos linhas = c->Via1;
        Brancos(linhas, P().EspacoEntreLin);
        // One voucher per card, each with that card's own amount. A failure stops the series, and
        // the vouchers already printed stay valid.
        if (!comprovante(totalizadores.codCartao, totalizadores.nomeCartao, c->Valor, linhas, 1, 0)) return false;
    }
    return true;
}

bool TDataRegis::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    // The argument arrives as a general object. Null or another type leaves nothing to print and
    // counts as success.
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        TCheque* cheque = lista->cheques->GetItem(i);
        // Cheques without text are skipped, not treated as errors.
        if (!cheque || cheque->Linhas.empty()) continue;
        TListaTextos linhas = cheque->Linhas;
        Brancos(linhas, p.EspacoEntreLin);
        // A configured number of copies of zero or less still prints one.
        if (!comprovante(totalizadores.codCheque, totalizadores.nomeCheque, cheque->Valor, linhas,
                         p.NumeroVias > 0 ? p.NumeroVias : 1, p.Intervalo))
            return false;
    }
    return true;
}

bool TDataRegis::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    // The items bring their own code, amount and number of copies. No name is passed, so the
    // payment is identified by its code.
    for (const auto& p : lista->itens)
        if (!comprovante(p.codigo, "", p.valor, p.linhas, p.vias, 0)) return false;
    return true;
}

bool TDataRegis::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    TListaTextos quebradas;
    for (const std::string& l : linhas) {
        // Each line is wrapped to the printer's width and then cut at the line breaks, with
        // carriage returns dropped: "AB\r\nCD" gives "AB" and "CD".
        const std::string q = F().QuebraTexto(l, colunas);
        std::string atual;
        for (char ch : q) {
            if (ch == '\n') {
                quebradas.push_back(atual);
                atual.clear();
            } else if (ch != '\r') {
                atual += ch;
            }
        }
        // Adds what follows the last break, even if it is empty, so an empty input line still
        // yields one output line.
        quebradas.push_back(atual);
    }
    const int vias = P().NumeroViasRecibo;
    // The four blank lines end each copy and leave room to separate them; a single copy does
    // without.
    if (vias > 1) Brancos(quebradas, 4);
    return comprovante(pagamento.texto3, pagamento.texto4, 0, quebradas, vias > 0 ? vias : 1, 0);
}

void TDataRegis::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    const double valor = Encerramento ? Encerramento->VlrReceber : 0;
    comprovante(totalizadores.codReceber, totalizadores.nomeReceber, valor, linhas, 1, 0);
}

void TDataRegis::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // The same receipt serves both kinds of cheque: an amount in VlrCheque selects the ordinary
    // totalizer, otherwise the post-dated one is used with its own amount.
    const double cheque = Encerramento ? Encerramento->VlrCheque : 0;
    if (cheque > 0)
        comprovante(totalizadores.codCheque, totalizadores.nomeCheque, cheque, linhas, 1, 0);
    else
        comprovante(totalizadores.codPreDatado, totalizadores.nomePreDatado,
                    Encerramento ? Encerramento->VlrChPreDatado : 0, linhas, 1, 0);
}

void TDataRegis::fechaRelatorio() { executa("EncerraDocumento"); }

// Each call is a complete report, opened and closed here, so the open and close flags and the
// extra texts have no effect. Text cannot be added to a report across two calls.
bool TDataRegis::relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool, bool,
                                    const TListaTextos*, const TListaTextos*, const TListaTextos*) {
    const TParamsEcf& p = P();
    // A type that matches none of the letters below, including an empty one, uses report "0".
    std::string codigo = "0";
    if (tipo == "A") codigo = p.CodGerencialAbastPendente;
    else if (tipo == "D") codigo = p.CodGerencialDavsEmitidos;
    else if (tipo == "E") codigo = p.CodGerencialEncerrantes;
    else if (tipo == "I") codigo = p.CodGerencialIdentPAF;
    else if (tipo == "M") codigo = p.CodGerencialMeiosPGTO;
    else if (tipo == "P") codigo = p.CodGerencialParamConfig;
    if (!executa("AbreGerencial", {{"CodGerencial", codigo, g2Inteiro}, {"NomeGerencial", "", g2Texto}})) return false;
    if (!imprimeLinhas(linhas)) return false;
    executa("EncerraDocumento");
    return true;
}

bool TDataRegis::imprimeTexto(const TListaTextos& texto) {
    const TParamsEcf& p = P();
    TListaTextos linhas;
    const int vias = p.NumeroVias > 1 ? p.NumeroVias : 1;
    for (int via = 1; via <= vias; ++via) {
        linhas.insert(linhas.end(), texto.begin(), texto.end());
        // The feed goes between copies only, not after the last one.
        if (via < vias) linhas.push_back(getAvancoLinhas());
    }
    if (!verificaAntesDeImprimir()) return false;
    // Closes a document that may still be open before the report starts. Its result does not
    // decide whether the report goes on.
    executa("EncerraDocumento");
    TControlePDV* c = ControlePDV();
    // The report goes through the controller and not directly to relatorioGerencial; without a
    // controller nothing is printed and the result is false.
    return c && c->imprimeGerencial(linhas, true, true, true, "");
}

bool TDataRegis::imprimeGerencialDuasVias(const TListaTextos& linhas) {
    // Two complete reports, not two copies in one document. If the first fails, the second is not
    // attempted.
    for (int via = 0; via < 2; ++via)
        if (!relatorioGerencial(linhas, "", true, true)) return false;
    return true;
}

bool TDataRegis::nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) {
    // Sent directly, without the check, so that asking about a report that is not yet defined
    // raises no alert.
    protocolo.comando(canal, "LeGerencial", {{"CodGerencial", indice, g2Inteiro}, {"NomeGerencial", nome, g2Texto}});
    // The name anywhere in the answer means the report already has it, and nothing is redefined.
    // An empty name is found in any answer and therefore never defines anything.
    if (protocolo.resposta.find(nome) != std::string::npos) return true;
    return executa("DefineGerencial", {{"CodGerencial", indice, g2Inteiro}, {"DescricaoGerencial", nome, g2Texto},
                                       {"NomeGerencial", nome, g2Texto}});
}

bool TDataRegis::estornoComprovanteVinculado(const std::string&, const std::string&, const std::string&, TColCartoes*) {
    TJixImp* global = ImpressoraFiscal();
    // The number is taken from the global printer object when there is one, otherwise from this
    // object. The consumer data and the cards are not used: the reversal is identified by this
    // number alone.
    const std::string coo = global ? global->getNumeroCupom() : getNumeroCupom();
    if (!executa("EstornaCreditoDebito", {{"COO", coo, g2COO}})) return false;
    return executa("EncerraDocumento",
                   {{"Operador", Operador(), g2Texto}, {"TextoPromocional", "CANCELADO PELO OPERADOR", g2Texto}});
}
