// The money routines of the controller: they must give the same figures as the fiscal printer,
// so they work on the digits of the value's text the way the printer does.
#include "devices-interface/controlepdv.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "devices-interface/jiximp.h"
#include "platform/format/format.h"
#include "sale/encerramento.h"
#include "pos-model/decimais.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/products/kitcab.h"
#include "pos-records/stock/seriaislotescupom.h"

namespace {

// The digits are read from the value written with the Brazilian settings whatever the process
// was configured with: the printer's arithmetic does not follow the desktop's locale.
const plat::FormatSettings& Brasil() {
    static const plat::FormatSettings s{};
    return s;
}

bool Trunca() {
    TJixImp* d = ImpressoraFiscal();
    // Without a printer the answer is false, so values are rounded rather than cut.
    return d && d->getModoArredondamento() == "T";
}

double ArredondaOuTrunca(int n, double v) { return Trunca() ? TruncaDecimais(n, v) : ArredondaDecimais(n, v); }

bool Igual(double a, double b) {
    // The tolerance follows the smaller value and never falls below 1e-12: around 1000 it is 1e-9.
    // Binary noise from adding is ignored, while a difference of one cent at that size still
    // counts.
    const double tolerancia = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerancia;
}

// Cancelled items and items excluded from the totals take no part in the apportionment or the
// savings message.
bool Valido(const classProduto::TProduto& p) { return !p.Cancelado && !p.ExcluidoTotais; }

double LeTexto(const std::string& texto) {
    double v = 0;
    // Text that cannot be read as a number counts as 0.
    return plat::TryStrToFloat(texto, v, Brasil()) ? v : 0;
}

// ABNT NBR 5891 over the decimal digits (more than two of them).
double ArredondaNbr5891(const std::string& inteiro, const std::string& decimais) {
    // The caller must pass at least three decimals, since the first three are read without a
    // length test.
    const int a = decimais[0] - '0';
    int b = decimais[1] - '0';
    const int c = decimais[2] - '0';
    bool soma;
    // The third decimal decides, and a 5 goes to the even cent unless more digits follow: "2,345"
    // gives 2.34, "2,355" gives 2.36 and "2,3451" gives 2.35.
    if (c < 5) soma = false;
    else if (c > 5) soma = true;
    else if (b % 2 == 1) soma = true;
    else soma = decimais.size() > 3;  // b even: only an exact "5" is dropped
    int centesimos = a * 10 + b + (soma ? 1 : 0);
    std::string parteInteira = inteiro;
    // A carry out of the cents must reach the whole part: "2,996" becomes 100 cents and then 3.00.
    // The sign is set aside so that the magnitude grows, and it survives a whole part of "-0":
    // "-0,996" gives -1.00.
    if (centesimos == 100) {
        centesimos = 0;
        const bool negativo = !parteInteira.empty() && parteInteira[0] == '-';
        long long i = 0;
        try {
            i = std::stoll(negativo ? parteInteira.substr(1) : parteInteira);
        } catch (...) {
            // A whole part that is not an integer, or is too large for long long, makes the result
            // 0.
            return 0;
        }
        parteInteira = (negativo ? "-" : "") + std::to_string(i + 1);
    }
    // Both digits are written out so that 5 cents reads "05"; as "5" it would be read as 50.
    const char txt[3] = {static_cast<char>('0' + centesimos / 10), static_cast<char>('0' + centesimos % 10), 0};
    return LeTexto(parteInteira + "," + txt);
}

bool TipoSatComFlag() {
    // The company record's tax flag is kept by the sale front end; without it the flag is not "S".
    return false;
}

bool BaseZerada() {
    const TParamsEcf* p = ParamsEcf();
    // Regime "1" makes every base zero, before the device or the closing data is looked at.
    if (p && p->RegimeTributario == "1") return true;
    return p && (p->UsaSatCfe || p->UsaMFe) && TipoSatComFlag();
}

} // namespace

double TControlePDV::calculaTotalItem() {
    // The result is also stored in TotalItemImpressora, which the apportionment and the tax bases
    // read. This must therefore run for each item before rateiaDescontoAcrescimo or
    // calculaBaseCalculo.
    classProduto::TProduto* item = ColProdutos().GetItem(indiceItemAtual);
    if (!item) return 0;
    const double bruto = item->PrecoUnit * item->Quantidade;
    // The digits are taken from the written value because the binary product may lie slightly
    // beside a tie such as 3.345, which would turn the cent the other way.
    const std::string texto = plat::FloatToStr(bruto, Brasil());
    const std::size_t virgula = texto.find(',');
    const std::string inteiro = texto.substr(0, virgula);
    const std::string decimais = virgula == std::string::npos ? std::string() : texto.substr(virgula + 1);
    double valor;
    if (!Trunca()) {
        // The digit routine needs a third decimal; with two or fewer there is nothing to decide
        // and the numeric function is enough.
        valor = decimais.size() > 2 ? ArredondaNbr5891(inteiro, decimais) : ArredondaValorEcf(2, bruto);
    } else {
        valor = decimais.size() > 2 ? LeTexto(inteiro + "," + decimais.substr(0, 2)) : TruncaValorEcf(2, bruto);
    }
    const double total = valor - item->DescontoVlr + item->AcrescimoVlr;
    item->TotalItemImpressora = total;
    return total;
}

void TControlePDV::rateiaDescontoAcrescimo() {
    try {
        // Works in two passes: the first totals the valid items by tax code and fixes each group's
        // new total, the second divides that total among its items. No item is changed before the
        // second pass, so a missing closing or a zero total leaves the list as it was.
        TColProdutos& lista = ColProdutos();
        TJixImp* dispositivo = ImpressoraFiscal();
        TEncerramento* enc = dispositivo ? dispositivo->Encerramento : nullptr;
        if (!enc) throw std::runtime_error("Nenhum dispositivo fiscal foi configurado para este PDV.");
        const bool trunca = Trunca();
        const bool desconto = enc->IndicadorDescAcresc == "D";
        const double ajuste = enc->VlrDescAcresc;

        struct Grupo {
            std::string codigo;
            double soma = 0, novo = 0;
            int ultimo = -1;
        };
        std::vector<Grupo> grupos;
        double total = 0;
        const int n = lista.Count();
        // -1 marks an item that belongs to no group; the second pass skips it and its TotalRateado
        // stays untouched.
        std::vector<int> grupoDoItem(static_cast<std::size_t>(n), -1);
        for (int i = 0; i < n; ++i) {
            const classProduto::TProduto& p = *lista.GetItem(i);
            if (!Valido(p)) continue;
            total += p.TotalItemImpressora;
            std::size_t g = 0;
            while (g < grupos.size() && grupos[g].codigo != p.CodAliquota) ++g;
            if (g == grupos.size()) grupos.push_back(Grupo{p.CodAliquota});
            grupos[g].soma += p.TotalItemImpressora;
            // Overwritten at each valid item, so it ends as the group's last index, the one that
            // receives the remainder.
            grupos[g].ultimo = i;
            grupoDoItem[static_cast<std::size_t>(i)] = static_cast<int>(g);
        }
        // Floating-point division by zero gives infinity here; the printer's run time failed.
        if (total == 0) throw std::runtime_error("Divisão por zero");
        const double perc = TruncaValorEcf(16, ajuste / total * 100);

        double somaNovos = 0;
        for (Grupo& g : grupos) {
            double parte = g.soma * perc / 100;
            if (trunca) parte = TruncaDecimais(2, parte);
            g.novo = ArredondaOuTrunca(2, desconto ? g.soma - parte : g.soma + parte);
            somaNovos += g.novo;
        }
        const double alvo = desconto ? total - ajuste : total + ajuste;
        // Rounding each group can miss the coupon's total, and the difference goes to the largest
        // group, the first one on a tie. Three groups of 10.00 with a surcharge of 1.00 become
        // 10.33 each, 30.99 in all; the target is 31.00, so the first group ends at 10.34.
        if (!grupos.empty() && !Igual(alvo, somaNovos)) {
            std::size_t maior = 0;
            for (std::size_t g = 1; g < grupos.size(); ++g)
                if (grupos[g].novo > grupos[maior].novo) maior = g;
            grupos[maior].novo += alvo - somaNovos;
        }

        const TParamsEcf* params = ParamsEcf();
        const bool gravaIcms = params && params->UsaIntegVidivazur == "S";
        const bool daruma = params && params->Marca == "DARUMA";
        std::vector<double> resto(grupos.size());
        for (std::size_t g = 0; g < grupos.size(); ++g) resto[g] = grupos[g].novo;
        for (int i = 0; i < n; ++i) {
            const int g = grupoDoItem[static_cast<std::size_t>(i)];
            if (g < 0) continue;
            classProduto::TProduto& p = *lista.GetItem(i);
            Grupo& grupo = grupos[static_cast<std::size_t>(g)];
            // The last item takes what is left, so the shares add up to the group's total. With
            // rounding, three items of 10.00 and a discount of 1.00 give a group total of 29.00:
            // two items get 9.66 and the last 9.68.
            if (i == grupo.ultimo) {
                p.TotalRateado = resto[static_cast<std::size_t>(g)];
            } else {
                p.TotalRateado = TruncaValorEcf(2, p.TotalItemImpressora / grupo.soma * grupo.novo);
                resto[static_cast<std::size_t>(g)] -= p.TotalRateado;
            }
            // Items of type "S" keep their ICMS value. DARUMA rounds where the other brands cut:
            // 18% of 9.66 is 1.7388, stored as 1.74 or 1.73.
            if (gravaIcms && p.TipoProd != "S") {
                const double icms = p.Aliquota / 100 * p.TotalRateado;
                p.ValorIcms = daruma ? ArredondaValorEcf(2, icms) : TruncaValorEcf(2, icms);
            }
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro ao calcular total rateado dos itens:") + e.what());
    }
}

double TControlePDV::calculaBaseCalculo(const classProduto::TProduto& item, bool pisCofins, double valorIcms) {
    if (BaseZerada()) return 0;
    TJixImp* dispositivo = ImpressoraFiscal();
    TEncerramento* enc = dispositivo ? dispositivo->Encerramento : nullptr;
    if (!enc) throw std::runtime_error("Nenhum dispositivo fiscal foi configurado para este PDV.");
    // The subtotal divides the item's share below, so zero is refused explicitly instead of
    // letting infinity into the base.
    if (enc->SubTotal == 0) throw std::runtime_error("Divisão por zero");
    const TParamsEcf* params = ParamsEcf();
    const bool descIncide = params && params->DESCINCIDEICMS == "S";
    const bool desconto = enc->IndicadorDescAcresc == "D";
    // The item's share of the coupon's adjustment by weight: an item of 20.00 in a subtotal of
    // 100.00 with an adjustment of 5.00 carries 1.00. It is used only for a surcharge.
    const double d = ArredondaDecimais(2, (item.TotalItemImpressora * 100 / enc->SubTotal / 100) * enc->VlrDescAcresc);
    double e = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr;
    // The item's own discount always lowers the PIS/COFINS base, but the ICMS base only when
    // DESCINCIDEICMS is "S".
    if (pisCofins || descIncide) e -= item.DescontoVlr;
    // An indicator other than "D" counts as a surcharge. The discount branch depends on
    // TotalRateado, so rateiaDescontoAcrescimo must have run first.
    if (!desconto) {
        e += d;
    } else if (pisCofins || descIncide) {
        // The item's share of the coupon discount, as the apportionment left it.
        e -= item.TotalItemImpressora - item.TotalRateado;
    }
    if (pisCofins) {
        if (enc->TipoOperacao) {
            if (enc->TipoOperacao->PISCOFINSINCIDEICMS == "0") e -= valorIcms;
            // Tested last so that an operation exempt from PIS/COFINS ends at 0 even after ICMS
            // was subtracted.
            if (enc->TipoOperacao->NAOGERAPISCOFINS == "1") e = 0;
        }
        return ArredondaDecimais(2, e);
    }
    // BaseIcms is a percentage of the value: 60 on 50.00 gives a base of 30.00.
    return ArredondaDecimais(2, item.BaseIcms / 100 * e);
}

double TControlePDV::somaBaseCalculo(bool pisCofins) {
    TColProdutos& lista = ColProdutos();
    double soma = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto& p = *lista.GetItem(i);
        // Each base is already rounded to cents, so this is a sum of rounded values. ICMS is
        // passed as 0, so nothing is subtracted for it here.
        if (!p.Cancelado) soma += calculaBaseCalculo(p, pisCofins, 0);
    }
    return soma;
}

double TControlePDV::somaBaseIcmsProdutos() {
    // Leaves before the loop, so a zeroed base needs no device or closing data even with items in
    // the list.
    if (BaseZerada()) return 0;
    TColProdutos& lista = ColProdutos();
    double soma = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto& p = *lista.GetItem(i);
        if (!p.Cancelado && p.TipoProd != "S") soma += calculaBaseCalculo(p, false, 0);
    }
    return soma;
}

bool TControlePDV::possuiMensagemEconomia() {
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto& p = *lista.GetItem(i);
        if (Valido(p) && !p.GetMensagemDesconto().empty()) return true;
    }
    return false;
}

double TControlePDV::somaItensKit(TColProdutos& lista, int limite, const std::string& codProd) {
    double soma = 0;
    // The item at limite itself is not counted, and a limit beyond the end stops at the list's
    // last item.
    for (int i = 0; i < limite && i < lista.Count(); ++i) {
        const classProduto::TProduto& p = *lista.GetItem(i);
        if (p.KitCab && p.KitCab->Id_kit != 0 && p.CodProd == codProd) soma += p.Quantidade;
    }
    return soma;
}

bool TControlePDV::itemPendente() { return indiceItemAtual < ColProdutos().Count(); }

void TControlePDV::retomaThreadVenda() {
    // Calling an empty std::function would throw, so without a hook the method simply returns.
    if (!RetomaThread) return;
    // Repeats while the hook reports the thread still suspended, and stops once it answers false
    // or the current index reaches the end of the list.
    while (itemPendente() && RetomaThread()) {
    }
}
