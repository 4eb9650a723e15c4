// TBematech: the fiscal coupon (opening, items, closing with payments, cancellations).
#include <cmath>

#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"
#include "devices-interface/controlepdv.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"

using bematech::Ajustado;
using bematech::Arg;
using bematech::Numero;
using bematech::Valor;

namespace {

// Padded with blanks to at least n characters, never cut.
std::string NoMinimo(std::string s, std::size_t n) {
    // With n = 29, a text of 12 characters gains 17 blanks, while one of 40 comes back whole.
    if (s.size() < n) s.resize(n, ' ');
    return s;
}

} // namespace

// True means more than an accepted command: the status must also be good and both the coupon
// number and the intervention counter must come back non-empty. A false from that last check can
// therefore arrive after the printer has already accepted the opening.
bool TBematech::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    // Cleared before anything can fail. While this flag is set, imprimeTexto and
    // fechaVinculadoEImprimeGerencial run fechaCupomPendente first, which must not happen on
    // account of an earlier coupon.
    vinculadoPendente = false;
    if (!TJixImp::abreCupom("", "", "")) return false;
    TControlePDV* c = ControlePDV();
    // With a coupon already open no second opening is sent. The return comes before the number is
    // cleared, so the cached number of the open coupon stays valid.
    if (c && c->isCupomAberto()) return true;
    // getNumeroCupom answers from this cache while it holds anything, so it has to be emptied for
    // the check at the end to read the new number from the printer.
    numeroCupom.clear();
    std::string documento = cpfCnpj;
    if (Encerramento) {
        const bool importado = (Encerramento->Orcamento && !Encerramento->Orcamento->Codigo.empty()) ||
                               (Encerramento->Pedido && !Encerramento->Pedido->Codigo.empty());
        const TParamsEcf* p = ParamsEcf();
        // For a sale imported from a budget or an order, the customer's own CGCCPF replaces the
        // document passed in. The caller's document survives only with usacat52 set; missing ECF
        // parameters count as not set.
        if (importado && !(p && p->usacat52)) documento = Encerramento->Cliente ? Encerramento->Cliente->CGCCPF : "";
    }
    // The name is cut to 20 characters and the address to 25; the document goes as it is. The Arg
    // objects must outlive the call, because the printer function receives pointers into them.
    Arg doc(documento), n(nome.substr(0, std::min<std::size_t>(20, nome.size()))),
        e(endereco.substr(0, std::min<std::size_t>(25, endereco.size())));
    if (!analisaRetorno(chama(funcoes.AbreCupomMFD, static_cast<char*>(doc), static_cast<char*>(n),
                              static_cast<char*>(e))) ||
        !verificaStatus())
        return false;
    return !getNumeroCupom().empty() && !getNumeroIntervencoes().empty();
}

// Sends the item in up to three calls: the extended description when needed, then the unit, then
// the sale itself. Only the return of VendeItem is analysed, so a refused extension or unit does
// not stop the sale. The current index must point at an item in ColProdutos, as it is used at
// once.
bool TBematech::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    const std::string descricao = item->GetDescricao();
    const std::string d37 = Ajustado(descricao, 37);
    std::string texto = descricao;
    // The first match wins. A description over 37 characters is followed by the grid text even if
    // that is empty; a shorter one takes the grid, else the serials, else the lots with their
    // manufacture and expiry texts. An item with both serials and lots therefore shows only the
    // serials.
    if (descricao.size() > 37) {
        texto = NoMinimo(d37 + " " + item->GetDescricaoGrade(), 29);
    } else if (!item->GetDescricaoGrade().empty()) {
        texto = NoMinimo(d37 + " " + item->GetDescricaoGrade(), 29);
    } else if (item->Seriais && !item->Seriais->getTexto().empty()) {
        texto = NoMinimo(d37 + " " + item->Seriais->getTexto(), 29);
    } else if (item->Lotes && !item->Lotes->getTexto().empty()) {
        texto = NoMinimo(d37 + " " + item->Lotes->getTexto() + " " + item->Lotes->getTextoFabricacao() + " " +
                             item->Lotes->getTextoValidade(),
                         29);
    }
    const std::string desconto = item->GetMensagemDesconto();
    // The discount message is added after the choice above, so it shows whichever suffix was
    // taken.
    if (!desconto.empty()) texto = NoMinimo(texto + " " + desconto, 29);
    // A plain description with nothing to add (not even the item codes) needs no extension.
    const std::string prefixo = prefixoDescricaoItem(*item);
    if (!prefixo.empty()) texto = NoMinimo(prefixo + texto, 29);
    // VendeItem gets the description adjusted to 29, so longer or enriched texts need the
    // extension. A plain description of 20 characters gives 20 > 20 and 20 > 29, both false, and
    // nothing is sent; one of 33 passes the second test; one of 10 with a grid text is padded to
    // at least 29 and passes the first.
    if (texto.size() > descricao.size() || texto.size() > 29) {
        Arg t(texto);
        chama(funcoes.AumentaDescricaoItem, static_cast<char*>(t));
    }
    Arg unidade(plat::Copy(item->GetUnidadeSaida(), 1, 2));
    chama(funcoes.UsaUnidadeMedida, static_cast<char*>(unidade));
    // The same number of decimals scales the unit price and is passed to VendeItem, so the two
    // must stay together: with 3 decimals, 4.599 is sent as 4599. The quantity goes in thousandths
    // (1.5 becomes 1500) and the discount in hundredths (2.50 becomes 250).
    const int casas = item->DecimaisValor;
    Arg codigo(item->GetCodigoImpressao()), desc(Ajustado(descricao, 29)),
        aliquota(plat::Copy(item->GetCodAliquota(), 1, 2)), tipoQuantidade(plat::Copy(item->TipoQuant, 1, 1)),
        quantidade(Numero(item->GetQuantidade() * 1000)),
        unitario(Numero(item->GetPrecoUnit() * std::pow(10.0, casas))),
        tipoDesconto(plat::Copy(item->GetTipoDesconto(), 1, 1)), valorDesconto(Numero(item->DescontoVlr * 100));
    const bool ok = analisaRetorno(chama(funcoes.VendeItem, static_cast<char*>(codigo), static_cast<char*>(desc),
                                         static_cast<char*>(aliquota), static_cast<char*>(tipoQuantidade),
                                         static_cast<char*>(quantidade), casas, static_cast<char*>(unitario),
                                         static_cast<char*>(tipoDesconto), static_cast<char*>(valorDesconto)));
    // Kept in its own variable so that the status is checked even when the sale was refused; a
    // direct && would skip it.
    const bool status = verificaStatus();
    return ok && status;
}

// First step of the closing: the payments come next and TerminaFechamentoCupom ends it. Without an
// Encerramento it starts with type "A" and a zero amount.
bool TBematech::iniciaFechamento() {
    // The closing keeps amounts, never percentages: the value type is always "$".
    std::string tipo = "A", tipoValor = "$";
    double valor = 0;
    if (Encerramento) {
        tipo = Encerramento->IndicadorDescAcresc;
        valor = Encerramento->VlrDescAcresc;
    }
    // The amount goes in cents without a comma: 12.50 becomes 1250, and any comma Numero puts in
    // is taken out.
    Arg a(tipo), t(tipoValor), v(plat::StringReplace(Numero(valor * 100), ",", ""));
    const bool ok = analisaRetorno(chama(funcoes.IniciaFechamentoCupom, static_cast<char*>(a), static_cast<char*>(t),
                                         static_cast<char*>(v)));
    const bool status = verificaStatus();
    return ok && status;
}

// Gathers name and amount pairs first, then registers them in that order, with cash last. It stops
// at the first one refused, and the payments already sent are not undone here.
bool TBematech::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TParamsEcf* p = ParamsEcf();
    const bool rapido = p && p->EncerramentoRapido == "S";
    const bool pedidoWS = p && p->ImportaPedidoWS;
    std::vector<std::pair<std::string, double>> pagamentos;
    if (e.VlrCartao > 0) {
        // Normally each card is registered under its own totalizer, so cards of 30 and 20 give two
        // payments. With the quick closing, or without a card list, one payment of 50 goes under
        // the general card name.
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i) {
                TCartao* c = e.Cartoes->GetItem(i);
                pagamentos.emplace_back(c->getNomeTotalizador(), c->Valor);
            }
        } else {
            pagamentos.emplace_back(totalizadores.nomeCartao, e.VlrCartao);
        }
    }
    pagamentos.emplace_back(totalizadores.nomeCheque, e.VlrCheque);
    pagamentos.emplace_back(totalizadores.nomeReceber, e.VlrReceber);
    if (e.VlrConvenio > 0) {
        // Agreements follow the same rule as cards, except that orders imported by web service
        // also force the single total.
        if (rapido || pedidoWS || !e.Convenios) {
            pagamentos.emplace_back(totalizadores.nomeConvenio, e.VlrConvenio);
        } else {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                TConvenio* c = e.Convenios->GetItem(i);
                pagamentos.emplace_back(getNomeTotalizadorPorCodigo(c->getCodigoTotalizador()), c->ValorConvenio);
            }
        }
    }
    pagamentos.emplace_back(totalizadores.nomeTicket, e.VlrTicket);
    pagamentos.emplace_back(totalizadores.nomePreDatado, e.VlrChPreDatado);
    pagamentos.emplace_back(totalizadores.nomeCredito, e.VlrCredito);
    pagamentos.emplace_back(totalizadores.nomeFinanceira, e.VlrFinanc);
    pagamentos.emplace_back(totalizadores.nomeCartaFrete, e.VlrCartaFrete);
    pagamentos.emplace_back(totalizadores.nomeDinheiro, e.VlrDinheiro);
    for (const auto& [nome, valor] : pagamentos) {
        // Forms added above without a test on their amount are dropped here when they are zero.
        if (valor == 0) continue;
        Arg n(nome), v(Valor(valor)), d(" ");
        if (!analisaRetorno(chama(funcoes.EfetuaFormaPagamentoDescricaoForma, static_cast<char*>(n),
                                  static_cast<char*>(v), static_cast<char*>(d)))) {
            ExibeMensagem("Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. "
                          "Verifique as configurações.",
                          tmAlerta, btOk);
            return false;
        }
    }
    return true;
}

// The && chain fixes the order and stops at the first failure, so no payment is sent after a
// refused start and the coupon is not finished after a refused payment.
bool TBematech::fechaCupom() {
    if (!verificaAntesDeImprimir() || !iniciaFechamento() || !efetuaPagamentos()) return false;
    plat::Sleep(kPausaFechamento);
    montaMensagemCupom();
    TListaTextos linhas;
    // The message has at most 8 lines. With 7 base lines the wholesale discount becomes the
    // eighth; with 8 or more there is no room and it is left out.
    const bool baseCheia = linhasMensagem && linhasMensagem->size() >= 8;
    if (linhasMensagem)
        for (std::size_t i = 0; i < linhasMensagem->size() && i < 8; ++i)
            linhas.push_back(plat::Trim((*linhasMensagem)[i]));
    TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    if (atacado > 0 && !baseCheia)
        linhas.push_back("Total de descontos por atacado R$ " + plat::FormatFloat("0.00", atacado));
    Arg mensagem(plat::JoinLines(linhas));
    return analisaRetorno(chama(funcoes.TerminaFechamentoCupom, static_cast<char*>(mensagem)));
}

// Used when a linked receipt was left pending. Unlike fechaCupom it makes no prior check, carries
// on whatever the first two steps answer, and neither trims the lines nor adds the wholesale
// discount. Its result is that of the last call alone.
bool TBematech::fechaCupomPendente() {
    iniciaFechamento();
    efetuaPagamentos();
    montaMensagemCupom();
    TListaTextos linhas;
    if (linhasMensagem)
        for (std::size_t i = 0; i < linhasMensagem->size() && i < 8; ++i) linhas.push_back((*linhasMensagem)[i]);
    Arg mensagem(plat::JoinLines(linhas));
    return analisaRetorno(chama(funcoes.TerminaFechamentoCupom, static_cast<char*>(mensagem)));
}

// The cancellation is sent whatever the check before printing answers; the result depends on the
// command and on the status read after it.
bool TBematech::cancelaCupom() {
    verificaAntesDeImprimir();
    numeroCupom.clear();
    const bool ok = analisaRetorno(chama(funcoes.CancelaCupom));
    const bool status = verificaStatus();
    return ok && status;
}

// Needs the configured printer and matching clocks, but not the fuller check that the sale of an
// item makes.
bool TBematech::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    std::string numero = std::to_string(item);
    // The item number goes with at least three digits: 7 becomes "007", and 1234 stays as it is.
    if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
    Arg n(numero);
    const bool ok = analisaRetorno(chama(funcoes.CancelaItemGenerico, static_cast<char*>(n)));
    const bool status = verificaStatus();
    return ok && status;
}
