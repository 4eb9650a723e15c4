// TSweda9000 and TSweda9000IE: the IFS-9000 command texts over TSweda's command sender.
#include "devices/sweda/sweda9000.h"

#include <cmath>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "devices/sweda/sweda_util.h"

using sweda::AE;
using sweda::F;
using sweda::P;
using sweda::ZE;

namespace {

// Builds the command texts of this printer family as strings of joined fields, with amounts as
// whole cents, and leaves sending and judging to the inherited envia. An item goes out as one sale
// command, followed by a discount command if it has one; iniciaFechamento then applies the
// coupon's own discount or surcharge. Linked vouchers share vinculado and cash movements share
// movimento, so the public operations mostly choose a totaliser code. Rounding to cents matters
// because 1.15 * 100 is slightly below 115 in binary and truncation would give 114.
long long CentavosInteiros(double v) { return std::llround(v * 100); }

} // namespace

TSweda9000::TSweda9000() {
    // The inherited code closes coupons with these members too, as when verificaRetorno totals
    // one, so changing them here is enough to adapt it.
    fechaSemVinculado = ".12N";
    fechaComVinculado = ".12S";
}

std::string TSweda9000::comandoItem(classProduto::TProduto& item) {
    const int d = item.DecimaisValor;
    const std::string codigo = F().ZerosEsquerda(item.GetCodigoImpressao(), 13);
    // Quantities travel in thousandths, so 1.5 is sent as 1500. The unit price is scaled by the
    // item's own decimals: 2.50 with two decimals is 250, 1.234 with three is 1234.
    const std::string quantidade = ZE(std::llround(item.GetQuantidade() * 1000), 7);
    const std::string unitario = ZE(std::llround(item.GetPrecoUnit() * std::pow(10.0, d)), 9);
    // The discount is added back because vendeItem sends it in a command of its own: a total of
    // 9.00 after a discount of 1.00 goes out as 1000 cents.
    const std::string total = ZE(CentavosInteiros(F().AjustaValorUnitario(item.GetTotalItem() + item.DescontoVlr)), 12);
    // The leading mark tells the two price scales apart: "^" below three decimals, "~" from three
    // up. It takes one of the 24 positions.
    const std::string descricao = AE((d < 3 ? "^" : "~") + item.GetDescricao(), 24);
    std::string aliquota = item.GetCodAliquota();
    // A two-character code such as "05" becomes "S05" or "T05"; codes of another length go out
    // unchanged.
    if (aliquota.size() == 2) aliquota = (item.TipoProd == "S" ? "S" : "T") + aliquota;
    std::string extensao;
    // Each later text replaces the earlier one, so lots win over serials and serials over the
    // grade. The discount message is appended instead of replacing.
    if (item.GetCodGrade() != "0000" && !item.GetDescricaoGrade().empty()) extensao = AE(item.GetDescricaoGrade(), colunas);
    if (item.Seriais && !item.Seriais->getTexto().empty()) extensao = AE(item.Seriais->getTexto(), colunas);
    if (item.Lotes && !item.Lotes->getTexto().empty()) extensao = AE(item.Lotes->getTexto(), colunas);
    if (!item.GetMensagemDesconto().empty()) extensao = AE(extensao + " " + item.GetMensagemDesconto(), colunas);
    extensao = plat::Copy(AE(prefixoDescricaoItem(item) + extensao, colunas), 1, 40);
    return ".01" + codigo + quantidade + unitario + total + descricao + aliquota + extensao;
}

bool TSweda9000::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    if (!envia(comandoItem(*item), true)) return false;
    // When the printer refuses the discount the item stays sold at its full price, so the discount
    // is cleared from the record to match the paper and the sale still counts as done.
    if (item->DescontoVlr > 0 && !envia(".020000" + ZE(CentavosInteiros(item->DescontoVlr), 12), true)) item->DescontoVlr = 0;
    return true;
}

bool TSweda9000::iniciaFechamento() {
    if (!Encerramento || Encerramento->VlrDescAcresc == 0) return true;
    // Dropping both separators leaves the digits in cents under either decimal convention: 1234.5
    // becomes "123450". The sign is dropped as well, since the indicator decides the direction.
    const std::string digitos = plat::ReplaceAll(
        plat::ReplaceAll(plat::FormatFloat("###,###,##0.00", std::fabs(Encerramento->VlrDescAcresc)), ".", ""), ",", "");
    // The surcharge field has 11 digits and the discount field 12, so 123450 is sent as
    // "00000123450" here and as "000000123450" below.
    if (Encerramento->IndicadorDescAcresc == "A")
        return envia(".11510000" + F().ZerosEsquerda(digitos, 11) + "S", true);
    if (Encerramento->IndicadorDescAcresc == "D") return envia(".030000" + F().ZerosEsquerda(digitos, 12) + "S", true);
    return true;
}

bool TSweda9000::vinculado(const std::string& codigo, const std::vector<TListaTextos>& listas, int vias,
                           bool pausaUnica) {
    if (!envia(".1900" + coo4() + codigo + std::string(20, ' ') + "00", true)) return false;
    const TParamsEcf& p = P();
    // Taken by copy, because the spacing lines are appended to it and the caller's lists must not
    // grow.
    for (TListaTextos linhas : listas) {
        for (int k = 0; k < p.EspacoEntreLin; ++k) linhas.push_back("");
        for (int via = 1; via <= vias; ++via) {
            for (const std::string& l : linhas)
                if (!envia(".080" + AE(l, colunas), true)) {
                    // The voucher is closed before giving up so that it does not stay open in the
                    // printer. The answer is not judged, which avoids a second message after the
                    // refusal.
                    envia(".12", false);
                    return false;
                }
            // The pause falls between copies and not after the last one: two copies give one
            // pause. With pausaUnica there is a single pause after each list instead.
            if (!pausaUnica && via < vias) plat::Sleep(p.Intervalo);
        }
        if (pausaUnica && p.NumeroVias > 0) plat::Sleep(p.Intervalo);
    }
    envia(".12", true);
    return true;
}

bool TSweda9000::imprimeComprovantesTEF(TColCartoes* cartoes) {
    std::vector<TListaTextos> listas;
    for (int i = 0; cartoes && i < cartoes->Count(); ++i) listas.push_back(cartoes->GetItem(i)->Via1);
    return vinculado(totalizadores.codCartao, listas, 1, true);
}

bool TSweda9000::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    // An object of another type gives a null pointer here and is handled as a list without
    // cheques.
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    std::vector<TListaTextos> listas;
    if (lista && lista->cheques)
        for (int i = 0; i < lista->cheques->Count(); ++i) {
            const TCheque* c = lista->cheques->GetItem(i);
            if (c && !c->Linhas.empty()) listas.push_back(c->Linhas);
        }
    return vinculado(totalizadores.codCheque, listas, P().NumeroVias, false);
}

bool TSweda9000::movimento(const std::string& codigo, double valor, bool dinheiro) {
    const std::string quantia = ZE(CentavosInteiros(valor), 12);
    const std::string fecha = fechaSemVinculado + "0" + AE(" ", colunas);
    if (!envia(".1901", true)) return false;
    if (!envia(".07" + codigo + quantia + plat::DateToStr(plat::Date()), true)) {
        // The receipt opened by ".1901" is closed even though its movement was refused; otherwise
        // it would stay open and stand in the way of the next document.
        envia(fecha, true);
        return false;
    }
    if (dinheiro && !envia(".10" + totalizadores.codDinheiro + quantia, true)) return false;
    return envia(fecha, true);
}

bool TSweda9000::sangria(const std::string&, double valor) { return movimento(P().TotalizadorSangria, valor, true); }

bool TSweda9000::suprimento(const std::string&, const std::string&, double valor) {
    return movimento(P().TotalizadorSuprimento, valor, true);
}

void TSweda9000::imprimeComprovanteCrediario(const TListaTextos& linhas) {
    // Any missing link in the chain counts as zero instalments.
    const int parcelas = Encerramento && Encerramento->Receber && Encerramento->Receber->Parcelas ? Encerramento->Receber->Parcelas->Count() : 0;
    if (!envia(".1900" + coo4() + totalizadores.codReceber + std::string(20, ' ') + ZE(parcelas, 2), true)) return;
    imprimeLinhasVinculado(linhas);
    envia(".08", false);
}

// Differs from the parent in leaving out the ".10" cash payment between the movement and the
// closing.
bool TSweda9000IE::sangria(const std::string&, double valor) { return movimento(P().TotalizadorSangria, valor, false); }

void RegistraSweda9000() {
    RegistraClasseDispositivo("TSweda9000", [](const TArgumentosDispositivo&) { return std::make_unique<TSweda9000>(); });
    RegistraClasseDispositivo("TSweda9000IE",
                              [](const TArgumentosDispositivo&) { return std::make_unique<TSweda9000IE>(); });
}
