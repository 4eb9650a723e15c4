// TSweda: the device operations, each a short sequence of printer commands.
#include <cmath>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"

#include "devices-interface/controlepdv.h"
#include "devices/sweda/sweda.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "devices/sweda/sweda_util.h"

using sweda::AE;
using sweda::F;
using sweda::P;
using sweda::ZE;

namespace {

// The plain decimal text of v x 100.
std::string Centavos(double v) { return std::to_string(std::llround(v * 100)); }

// "ddmmyy" -> "dd/mm/yy".
std::string ComBarras(const std::string& d) {
    // Anything shorter than six characters comes back unchanged, so an empty reading passes
    // through and the cuts below cannot run past its end.
    if (d.size() < 6) return d;
    return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4);
}

// The controller's index counts from zero: with three items, index 2 gives 3 >= 3 and is the last.
// Without a controller the index is taken as 0, so the answer is true only for a list of at most
// one item.
bool UltimoItem() {
    TControlePDV* c = ControlePDV();
    const int atual = c ? c->getIndiceItemAtual() : 0;
    return atual + 1 >= ColProdutos().Count();
}

} // namespace

// The number is asked once and then kept in numeroCRO. A refused query leaves it empty, so the
// next call tries again.
std::string TSweda::getNumeroIntervencoes() {
    if (numeroCRO.empty() && envia(".27G", true)) numeroCRO = campo(20, 23);
    return numeroCRO;
}

// Answers from numeroCupom until abreCupom, cancelaCupom or recebimentoNaoFiscal empties it.
// Otherwise it asks up to kReleituras times, pausing before each repeat, because an all-zero
// number is taken as a reading that is not ready yet.
std::string TSweda::getNumeroCupom() {
    if (!numeroCupom.empty()) return plat::Trim(numeroCupom);
    numeroCupom = "000000";
    for (int i = 0; i < kReleituras; ++i) {
        if (i > 0) plat::Sleep(kPausaTentativa);
        // A refusal ends the attempts at once; only zero readings are worth repeating.
        if (!envia(".271", true)) break;
        // The field is filled to six places, so "0123" becomes "000123". An empty field turns into
        // "000000" and counts as one more zero reading.
        numeroCupom = ZE(campo(14, 17), 6);
        if (numeroCupom != "000000") return plat::Trim(numeroCupom);
    }
    // A refused or endless zero reading gives nothing, and the next call asks again.
    numeroCupom.clear();
    return "";
}

// Same scheme as getNumeroCupom, with four places and "0000" as the mark of a useless reading.
// None of the coupon operations here clears it, since the number does not change with the coupon.
std::string TSweda::getNumeroCaixa() {
    if (!numeroCaixa.empty()) return plat::Trim(numeroCaixa);
    numeroCaixa = "0000";
    for (int i = 0; i < kReleituras; ++i) {
        if (i > 0) plat::Sleep(kPausaTentativa);
        if (!envia(".28", true)) break;
        numeroCaixa = ZE(campo(93, 95), 4);
        if (numeroCaixa != "0000") return plat::Trim(numeroCaixa);
    }
    numeroCaixa.clear();
    return "";
}

// Asked from the printer on every call and not kept, which lets verificaImpressora notice that
// another printer was plugged in.
std::string TSweda::getNumeroSerie() {
    if (!envia(".273", true)) return "";
    return campo(13, 20);
}

std::string TSweda::getDataReducao() {
    dataReducao.clear();
    return "";
}

// Gives one blank, not an empty text, so a caller that tests empty() without trimming sees a
// value.
std::string TSweda::getDataUltimaReducao() { return " "; }

std::string TSweda::getDataMovimento() {
    if (dataMovimento.empty()) {
        // The result is not tested because the date is checked further down: a refused or
        // unreadable answer ends in today's date.
        envia(".271", true);
        const std::string d = campo(8, 13);
        if (!d.empty()) dataMovimento = ComBarras(d);
    }
    TDateTime data;
    // The substitute is stored like a real reading, so later calls give the same date until
    // dataMovimento is changed.
    if (!plat::TryStrToDate(dataMovimento, data)) dataMovimento = plat::FormatDateTime("dd/mm/yy", plat::Date());
    return dataMovimento;
}

// Compares the serial number kept in the parameters with the one the printer answers now. A
// refused query gives an empty serial, which differs from any stored one and shows the same
// message.
bool TSweda::verificaImpressora() {
    if (plat::Trim(P().LerSerialGT()) == plat::Trim(getNumeroSerie())) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

// Besides the check, a success leaves the printer's hour in textoDataHora. The field read here
// holds ddmmyyhhmm: "0102241530" becomes "01/02/24 15:30" before it is converted.
bool TSweda::verificaDataHora() {
    if (!envia(".28", true)) return false;
    const std::string dh = plat::Trim(campo(47, 56));
    const std::string data = ComBarras(dh.substr(0, std::min<std::size_t>(6, dh.size())));
    // The lengths are tested before each cut because a trimmed or refused answer may be short, and
    // substr throws when it starts past the end.
    const std::string hhmm = dh.size() > 6 ? dh.substr(6, 4) : std::string();
    const std::string hora = hhmm.size() >= 2 ? hhmm.substr(0, 2) + ":" + hhmm.substr(2) : hhmm;
    TDateTime impressora;
    if (!plat::TryStrToDateTime(data + " " + hora, impressora)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // The difference of two TDateTime values is in days, so 86400 turns it into seconds. Rounding
    // makes the limit exact: 900 seconds pass and 901 do not.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        textoDataHora = hora;
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" +
                       "Sistema: " + plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

// Sends nothing; it judges the answer left in resposta by the last command, so it has to be called
// before another command replaces it. An empty answer counts as having paper.
bool TSweda::verificaPapel() {
    if (resposta.compare(0, 6, ".-P555") != 0) return true;
    mostraStatus(4);
    return false;
}

// There is no opening step of its own here: it makes the same check that vendeItem and
// cancelaCupom make before printing.
bool TSweda::abrePortaSerial() { return verificaAntesDeImprimir(); }

// Builds the item command from fields of fixed width, which the printer tells apart only by
// position. A change in one width or in the order shifts all that follows. The quantity goes in
// thousandths: 1.5 becomes "0001500".
std::string TSweda::montaCamposItem(classProduto::TProduto& item) {
    const int d = item.DecimaisValor;
    const std::string codigo = ZE(item.GetCodigoImpressao(), 13);
    const std::string quantidade = ZE(std::llround(item.GetQuantidade() * 1000), 7);
    // The unit price carries as many decimals as the product has: 2.499 with DecimaisValor 3
    // becomes "000002499".
    const std::string unitario = ZE(std::llround(item.GetPrecoUnit() * std::pow(10.0, d)), 9);
    // The discount is added back because the total sent here is the gross one; vendeItem sends the
    // discount in a command of its own. A net 9.00 with 1.00 off goes as "000000001000".
    const std::string total =
        ZE(std::llround(F().AjustaDecimais(2, item.GetTotalItem() + item.DescontoVlr) * 100), 12);
    // The mark in front goes with the decimals of the unit price, "~" for more than two and "^"
    // otherwise. It uses one of the 24 places, so 23 are left for the description.
    const std::string descricao = AE((d > 2 ? "~" : "^") + item.GetDescricao(), 24);
    std::string aliquota = item.GetCodAliquota();
    // Only two-character codes get a letter, "S" for a service and "T" for the rest, so "01"
    // becomes "S01" or "T01". Longer codes are sent as they are.
    if (aliquota.size() == 2) aliquota = (item.TipoProd == "S" ? "S" : "T") + aliquota;
    std::string complemento;
    // Each later text replaces the earlier one: serial numbers win over the grade, and lots win
    // over both.
    if (item.GetCodGrade() != "0000") complemento = AE(item.GetDescricaoGrade(), 40);
    if (item.Seriais && !item.Seriais->getTexto().empty()) complemento = AE(item.Seriais->getTexto(), 40);
    if (item.Lotes && !item.Lotes->getTexto().empty()) complemento = AE(item.Lotes->getTexto(), 40);
    if (!item.GetMensagemDesconto().empty()) complemento = AE(complemento + " " + item.GetMensagemDesconto(), 40);
    // The prefix goes in front, so whatever no longer fits in 40 places is lost from the end.
    complemento = AE(prefixoDescricaoItem(item) + complemento, 40);
    return ".01" + codigo + quantidade + unitario + total + descricao + aliquota + complemento;
}

// Sells the controller's current item, or the first one when there is no controller. The item goes
// at its gross amount, followed by its discount when it has one.
bool TSweda::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    if (!envia(montaCamposItem(*item), true)) return false;
    // If the printer refuses the discount, the item is already sold at the gross price. The
    // discount is set to zero so that the item's record agrees with the paper, and the sale still
    // counts as done.
    if (item->DescontoVlr > 0 && !envia(".02" + std::string(10, ' ') + ZE(Centavos(item->DescontoVlr), 12), true))
        item->DescontoVlr = 0;
    return true;
}

bool TSweda::abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
    if (!TJixImp::abreCupom(cpfCnpj, nome, endereco)) return false;
    TControlePDV* c = ControlePDV();
    // A coupon the controller already has as open is accepted without a second opening command.
    if (c && c->isCupomAberto()) return true;
    if (!envia(".17", true)) return false;
    // The new coupon has a new number, so the kept one is dropped and getNumeroCupom will ask
    // again.
    numeroCupom.clear();
    mostraStatus(1);
    if (c) c->setCupomAberto(true);
    return true;
}

// Sends the discount or addition on the whole coupon. With no closing data, a zero value or an
// indicator other than "A" or "D", nothing is sent and the closing goes on.
bool TSweda::iniciaFechamento() {
    if (!Encerramento || Encerramento->VlrDescAcresc == 0) return true;
    // Both separators are removed, which leaves the cents: 1234.5 is written "1.234,50" and
    // becomes "123450". The sign is dropped because the choice of command already gives the
    // direction.
    const std::string digitos = plat::StringReplace(
        plat::StringReplace(plat::FormatFloat("###,###,##0.00", std::fabs(Encerramento->VlrDescAcresc)), ".", ""), ",", "");
    if (Encerramento->IndicadorDescAcresc == "A") return envia(".11510000" + ZE(digitos, 11) + "S", true);
    if (Encerramento->IndicadorDescAcresc == "D") return envia(".03" + std::string(10, ' ') + ZE(digitos, 12) + "S", true);
    return true;
}

// Sends one payment command for each form used, with cash last, and stops at the first refusal.
// Payments accepted before that are not undone here.
bool TSweda::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    // The amount goes in cents with twelve places, so 10.50 becomes "000000001050".
    auto paga = [&](const std::string& codigo, double valor) {
        return envia(".10" + codigo + ZE(Centavos(valor), 12), true);
    };
    if (e.VlrCartao > 0 && e.Cartoes)
        for (int i = 0; i < e.Cartoes->Count(); ++i) {
            TCartao* c = e.Cartoes->GetItem(i);
            if (!paga(c->getCodigoTotalizador(), c->Valor)) return false;
        }
    if (e.VlrCheque > 0 && !paga(totalizadores.codCheque, e.VlrCheque)) return false;
    if (e.VlrConvenio > 0 && e.Convenios)
        for (int i = 0; i < e.Convenios->Count(); ++i) {
            TConvenio* c = e.Convenios->GetItem(i);
            if (!paga(c->getCodigoTotalizador(), c->ValorConvenio)) {
                ExibeMensagem("Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. "
                              "Verifique as configurações.",
                              tmAlerta, btOk);
                return false;
            }
        }
    // The order of this table is the order in which the payments reach the printer. It keeps
    // pointers to the codes, so they are not copied.
    const std::pair<const std::string*, double> outros[] = {
        {&totalizadores.codReceber, e.VlrReceber},   {&totalizadores.codPreDatado, e.VlrChPreDatado},
        {&totalizadores.codCredito, e.VlrCredito},   {&totalizadores.codTicket, e.VlrTicket},
        {&totalizadores.codFinanceira, e.VlrFinanc}, {&totalizadores.codCartaFrete, e.VlrCartaFrete},
    };
    for (const auto& [codigo, valor] : outros)
        if (valor > 0 && !paga(*codigo, valor)) return false;
    if (e.VlrDinheiro > 0) return paga(totalizadores.codDinheiro, e.VlrDinheiro);
    return true;
}

bool TSweda::fechaCupom() {
    // A card payment's voucher follows the coupon.
    return fechaCupom(Encerramento && Encerramento->Cartoes && Encerramento->Cartoes->Count() > 0);
}

// The tests run from left to right and stop at the first failure, so no discount or payment is
// sent to a wrong printer or one with a wrong clock. The payments have to be registered before the
// closing command that carries the message.
bool TSweda::fechaCupom(bool vinculado) {
    if (!verificaImpressora() || !verificaDataHora() || !iniciaFechamento() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    if (linhasMensagem)
        for (const std::string& l : *linhasMensagem) mensagem += "0" + l;
    // The text is cut at 328 characters, room for eight lines of 40 with the "0" that precedes
    // each one.
    mensagem = mensagem.substr(0, std::min<std::size_t>(mensagem.size(), 328));
    if (!envia((vinculado ? fechaComVinculado : fechaSemVinculado) + mensagem, true)) return false;
    return envia(".273", true);
}

// Does not ask the printer; abreCupom relies on the controller's flag instead.
bool TSweda::isCupomAberto() { return false; }

// Settles what is still owed, then cancels. The kept coupon number is dropped first, whatever the
// outcome.
bool TSweda::cancelaCupom() {
    if (!verificaAntesDeImprimir()) return false;
    numeroCupom.clear();
    const std::string saldo = getSaldoCupom();
    // An open balance is paid in cash before the cancel command, and a refusal of that payment
    // does not stop the cancelling. A balance that does not read as a number counts as 0 and sends
    // nothing.
    if (plat::StrToInt64Def(saldo, 0) > 0) envia(".10" + totalizadores.codDinheiro + saldo, false);
    mostraStatus(2);
    if (envia(".05", true)) {
        plat::Sleep(5000);
        return true;
    }
    // When the cancel is refused, the coupon is closed with a blank message line so that it does
    // not stay open. The answer is still false.
    envia(fechaSemVinculado + "0" + std::string(40, ' '), true);
    return false;
}

// The item number goes with three places, so item 7 is "007". The printer and its clock are
// checked first.
bool TSweda::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    return envia(".04" + ZE(item, 3), true);
}

bool TSweda::leituraX() { return envia(".13N", true); }

// The date sent is the computer's, not the printer's.
bool TSweda::reducaoZ() { return envia(".14N" + plat::FormatDateTime("ddmmyy", plat::Date()), true); }

// The first authentication of a document sends the full command and the later ones the short
// repeat. The counter moves only on success, so a failed first attempt is tried again in full;
// recebimentoNaoFiscal sets it back to 1.
bool TSweda::autenticacao(const std::string&) {
    const bool primeira = contadorAutenticacao <= 1;
    if (envia(primeira ? ".200N" + std::string(15, ' ') + "0N" + std::string(20, ' ') : std::string(".26"), true)) {
        ++contadorAutenticacao;
        return true;
    }
    envia(fechaSemVinculado, true);
    return false;
}

bool TSweda::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    contadorAutenticacao = 1;
    numeroCupom.clear();
    if (!envia(".1901" + std::string(20, ' '), true)) {
        mostraMensagem("Nao Conseguiu Abrir Comprovante Não Fiscal não Vinculado!", tmAlerta, btOk);
        return false;
    }
    // Written with two decimals and without the comma: 12.5 becomes "12,50", then "1250", then
    // "000000001250".
    const std::string valorTexto = ZE(plat::StringReplace(plat::FormatFloat("0.00", valor), ",", ""), 12);
    // A refusal here does not return at once. The payment and the closing are still sent so that
    // the document can be finished, and r1 carries the failure to the final result.
    const bool r1 = envia(".07" + pagamento.texto1 + valorTexto + plat::DateToStr(plat::Date()), true);
    if (!envia(".10" + pagamento.texto3 + valorTexto, true)) return r1;
    const bool r2 = envia(fechaSemVinculado + "0" + std::string(40, ' '), true);
    return r1 && r2;
}

// True only for the exact answer ".+G000}", and only at the last item with AbrirGaveta on.
// GavetaAcoplada chooses between the two queries, and abreGaveta makes the same choice for its
// command.
bool TSweda::verificaGaveta() {
    const TParamsEcf& p = P();
    if (p.AbrirGaveta != "S" || !UltimoItem()) return false;
    if (p.GavetaAcoplada == "N" && !envia(".22", true)) return false;
    if (p.GavetaAcoplada == "S" && !envia(".43", true)) return false;
    return resposta == ".+G000}";
}

bool TSweda::abreGaveta() {
    if (verificaGaveta()) return false;
    return envia(P().GavetaAcoplada == "S" ? ".42" : ".21", true);
}

bool TSweda::programaHorarioVerao() {
    const int r = mostraMensagem(
        " COMENTÁRIOS:\rAo entrar no horário de verão o relógio da impressora é adiantado em uma hora; ao sair, "
        "atrasado em uma hora. A mudança só é aceita fora de um cupom e uma vez em cada sentido.\r\rVocê Deseja "
        "Adiantar o Relógio? Responda \"Não\" para Atrasar!",
        tmConfirmacao, btSimNao);
    // Leaving the question without a yes or no changes nothing in the printer.
    if (r != mrSim && r != mrNao) return false;
    // After an accepted change the clocks are compared again. If they now differ too much, the
    // application is asked to end, and this is the one case that answers true.
    if (envia(r == mrSim ? ".36S" : ".36N", true) && !verificaDataHora()) {
        SolicitaTerminoAplicacao();
        return true;
    }
    return false;
}

// Takes the last four of the six digits, counting from 1: "001234" gives "1234", the length the
// voucher command uses.
std::string TSweda::coo4() {
    const std::string coo = ZE(getNumeroCupom(), 6);
    return plat::Copy(coo, 3, 4);
}

// Opens a voucher tied to the coupon number and to the payment code. Each caller must close it,
// with ".12N" or with the closing command.
bool TSweda::abreVinculado(const std::string& codigo, bool brancos) {
    return envia(".1900" + coo4() + codigo + (brancos ? std::string(20, ' ') : std::string()), true);
}

// Every line is cut or filled to 40 places. It stops at the first refusal and leaves the closing
// to the caller; an empty list prints nothing and succeeds.
bool TSweda::imprimeLinhasVinculado(const TListaTextos& linhas) {
    for (const std::string& l : linhas)
        if (!envia(".080" + AE(l, 40), true)) return false;
    return true;
}

bool TSweda::imprimeComprovantesTEF(TColCartoes* cartoes) {
    if (!abreVinculado(totalizadores.codCartao, true)) return false;
    const TParamsEcf& p = P();
    const int n = cartoes ? cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        // Works on a copy, so the spacing lines are not added to the card's own text.
        TListaTextos linhas = cartoes->GetItem(i)->Via1;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        if (!imprimeLinhasVinculado(linhas)) {
            // The voucher is closed even after a failed line, or it would stay open and block what
            // follows. The result is ignored because the failure is already being reported.
            envia(".12N", false);
            return false;
        }
        // The pinpad's next transaction waits as the cheque copies do.
        if (i + 1 < n && p.Intervalo > 0) plat::Sleep(p.Intervalo);
    }
    return envia(".12N", true);
}

bool TSweda::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    const auto* lista = dynamic_cast<const TConsultasCheque*>(consultas);
    const TColCheques* cheques = lista ? lista->cheques : nullptr;
    if (!abreVinculado(totalizadores.codCheque, true)) return false;
    const TParamsEcf& p = P();
    for (int i = 0; cheques && i < cheques->Count(); ++i) {
        const TCheque* c = cheques->GetItem(i);
        // A cheque without text is skipped whole, with no copies, spacing or pause.
        if (!c || c->Linhas.empty()) continue;
        TListaTextos linhas = c->Linhas;
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        for (int via = 0; via < p.NumeroVias; ++via) {
            if (via > 0 && p.Intervalo > 0) plat::Sleep(p.Intervalo);
            if (!imprimeLinhasVinculado(linhas)) {
                envia(".12N", false);
                return false;
            }
        }
    }
    return envia(".12N", true);
}

// Each payment gets a voucher of its own, opened under its own code and closed before the next
// one. An object of another type has nothing to print and counts as success.
bool TSweda::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    const auto* lista = dynamic_cast<const TComprovantesPagamentos*>(pagamentos);
    if (!lista) return true;
    for (const TComprovantePagamento& pagamento : lista->itens) {
        if (!abreVinculado(pagamento.codigo, true)) return false;
        for (int via = 0; via < pagamento.vias; ++via)
            if (!imprimeLinhasVinculado(pagamento.linhas)) {
                envia(".12N", true);
                return false;
            }
        // A voucher the printer would not close is not printed either.
        if (!envia(".12N", true)) return false;
    }
    return true;
}

// Opens a non-fiscal document, registers the amount under the withdrawal totalizer and closes it.
// The closing is sent on both paths, so a refused movement does not leave the document open.
bool TSweda::sangria(const std::string&, double valor) {
    const std::string fecha = fechaSemVinculado + "0" + std::string(40, ' ');
    if (!envia(".1901" + std::string(20, ' '), true)) return false;
    if (envia(".07" + P().TotalizadorSangria + ZE(Centavos(valor), 12) + plat::DateToStr(plat::Date()), true))
        return envia(fecha, true);
    envia(fecha, true);
    return false;
}

bool TSweda::suprimento(const std::string&, const std::string&, double valor) {
    const std::string fecha = fechaSemVinculado + "0" + std::string(40, ' ');
    if (!envia(".1901" + std::string(20, ' '), true)) return false;
    if (!envia(".07" + P().TotalizadorSuprimento + ZE(Centavos(valor), 12) + plat::DateToStr(plat::Date()), true)) {
        envia(fecha, true);
        return false;
    }
    // A supply also registers the amount as cash received, a step that sangria does not have.
    if (!envia(".10" + totalizadores.codDinheiro + ZE(Centavos(valor), 12), true)) return false;
    return envia(fecha, true);
}

bool TSweda::aberturaDia(const std::string&, double valor) { return suprimento("", "", valor); }

bool TSweda::relatorioGerencial(const TListaTextos& linhas, const std::string&, bool, bool, const TListaTextos* texto1,
                                const TListaTextos* texto2, const TListaTextos* texto3) {
    ProcessaMensagens();
    // This first attempt is judged by the raw answer: ".+" and ".]" both count as accepted.
    // Anything else gets one more try after a wait.
    envia(".13S", false);
    if (resposta.rfind(".+", 0) != 0 && resposta.rfind(".]", 0) != 0) {
        plat::Sleep(4000);
        if (!envia(".13S", true)) return false;
    }
    // The result of the lines is not tested, so that the closing command below goes out even when
    // a line failed.
    imprimeLinhasVinculado(texto1 || texto2 || texto3 ? linhasRelatorioGerencial(linhas, texto1, texto2, texto3)
                                                       : linhas);
    return envia(".08", true);
}

bool TSweda::imprimeTexto(const TListaTextos& texto) {
    TListaTextos linhas = texto;
    const TParamsEcf& p = P();
    // The list already holds the first copy, so the loop adds the others: with NumeroVias 3 it
    // runs twice. Zero or one gives a single copy.
    for (int via = 1; via < p.NumeroVias; ++via) {
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        linhas.insert(linhas.end(), texto.begin(), texto.end());
    }
    // Closes a document that may still be open, before the report begins. It goes straight through
    // enviaComando and its outcome is ignored, since usually there may be nothing to close.
    enviaComando("\x1b" + fechaSemVinculado + "}", resposta, false);
    return relatorioGerencial(linhas, "", true, true);
}

std::unique_ptr<TListaTextos> TSweda::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                  const std::string& final_, bool arquivo) {
    auto lista = std::make_unique<TListaTextos>();
    // Both limits are brought to four digits and joined: "1" and "20" give "00010020".
    const std::string faixa = ZE(inicial, 4).substr(0, 4) + ZE(final_, 4).substr(0, 4);
    if (!arquivo) {
        envia(".15" + faixa, true);
        return lista;
    }
    plat::ScopedWaitCursor espera;
    // Drops the six characters in front and the one at the end; an answer of ten characters leaves
    // the seventh to the ninth. Up to seven characters give an empty line.
    auto linhaDaResposta = [&] { return resposta.size() > 7 ? resposta.substr(6, resposta.size() - 7) : std::string(); };
    if (!envia(".15" + faixa + "#", true)) return lista;
    lista->push_back(linhaDaResposta());
    // Ends at the printer's end-of-reading answer, a silent port, or the bound.
    for (int i = 0; i < kLinhasLeituraMF; ++i) {
        envia(".41S", false);
        if (resposta == ".-0001ERRO-COMANDO NAO PERMITIDO}" || resposta.empty()) break;
        const std::string linha = linhaDaResposta();
        bool existe = false;
        // A line that ContemTexto matches with one already kept is not added, so an answer the
        // printer repeats appears once.
        for (const std::string& l : *lista) existe = existe || F().ContemTexto(linha, l);
        if (!existe) lista->push_back(linha);
    }
    return lista;
}

void TSweda::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    if (!abreVinculado(totalizadores.codReceber, false)) return;
    imprimeLinhasVinculado(linhas);
    envia(fechaSemVinculado + "0" + "     GRATOS PELA PREFERENCIA ! ", false);
}

void TSweda::imprimeComprovanteCheque(const TListaTextos& linhas) {
    // The voucher goes under the cheque code when the sale has a cheque amount, and under the
    // post-dated one otherwise.
    const bool cheque = Encerramento && Encerramento->VlrCheque > 0;
    if (!abreVinculado(cheque ? totalizadores.codCheque : totalizadores.codPreDatado, false)) return;
    imprimeLinhasVinculado(linhas);
    envia(fechaSemVinculado + "0" + "     GRATOS PELA PREFERENCIA ! ", false);
}

bool TSweda::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    if (!abreVinculado(pagamento.texto3, true)) return false;
    TListaTextos quebradas;
    // Lines are broken at 40 places first, because imprimeLinhasVinculado would cut off whatever
    // goes beyond.
    for (const std::string& l : linhas)
        for (const std::string& q : plat::SplitLines(F().QuebraTexto(l, 40))) quebradas.push_back(q);
    const int vias = P().NumeroViasRecibo;
    if (vias > 1)
        for (int k = 0; k < 4; ++k) quebradas.push_back("");
    for (int via = 0; via < vias; ++via)
        if (!imprimeLinhasVinculado(quebradas)) {
            envia(".12N", false);
            return false;
        }
    return envia(".12N", true);
}

bool TSweda::verificaTotalizadoresParciais(double valor) {
    if (!envia(".271", true)) return false;
    // The integer part and the cents come from neighbouring fields and are joined with a comma:
    // "0000001234" and "50" give 1234.50. An unreadable total counts as 0.
    const double total = F().Arredonda(2, plat::StrToFloatDef(campo(105, 114) + "," + campo(115, 116), 0));
    return total >= valor;
}
