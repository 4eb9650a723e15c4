/*
 * Computes the taxes of a sale from the data handed in as TVenda, with no database access and no
 * state kept between calls. The functions for one item hold the formulas, and most totals add them
 * up over the lines that are not cancelled. A discount or surcharge given at closing is shared
 * among the items in proportion to their totals, and each tax decides whether its base takes that
 * share. ICMS, ISS and FCP are rounded per item before they are summed; PIS and COFINS are left
 * unrounded.
 */
#include "posdata/firebird/nfce_impostos.h"

#include <cmath>

#include "core/funcoes.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/decimais.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/tax/cst.h"

namespace impostosnfce {
namespace {

// Reads the regime from the parameters, where "1" is the mark. TVenda also carries RegimeEmpresa,
// from the company record and marked "S"; the two are separate sources and are not
// interchangeable.
bool Simples(const TVenda& v) { return plat::Trim(v.Params.RegimeTributario) == "1"; }
// Whatever is not "D" is handled as a surcharge, including an empty indicator. VlrDescAcresc is
// the bare amount, and this test decides its sign.
bool Desconto(const TVenda& v) { return v.Encerramento.IndicadorDescAcresc == "D"; }
bool DescAbate(const TVenda& v) { return v.Params.DescAbateICMS; }
// May be null, so callers test it before reading its flags.
const TTipoOperacao* Operacao(const TVenda& v) { return v.Encerramento.TipoOperacao.get(); }

template <class F>
void ParaCadaVivo(const TVenda& v, F f) {
    for (int i = 0; i < v.Produtos.Count(); ++i) {
        const classProduto::TProduto* p = v.Produtos.GetItem(i);
        if (p && !p->Cancelado) f(*p);
    }
}

// The two digits of the tax situation (the last two characters of the trimmed CST).
std::string DigitosCst(const std::string& cst) {
    // "060" gives "60"; a text of fewer than two characters comes back as it is.
    const std::string c = plat::Trim(cst);
    return c.size() >= 2 ? c.substr(c.size() - 2) : c;
}

} // namespace

bool Servico(const classProduto::TProduto& item) { return item.TipoProd == "S"; }

// The item's part of the closing amount, unrounded and without a sign; the caller adds or
// subtracts it. An item of 50.00 in a subtotal of 200.00 takes a quarter of 10.00, that is 2.50. A
// zero subtotal returns 0 to avoid the division.
double ParcelaFechamento(const TVenda& v, const classProduto::TProduto& item) {
    const double subtotal = v.Encerramento.SubTotal;
    if (subtotal == 0) return 0;
    return (item.GetTotalItem() * 100 / subtotal / 100) * v.Encerramento.VlrDescAcresc;
}

// Two units at 50.00 with a line discount of 10.00 and a closing discount share of 5.00, full base
// and 18 %: with DescAbate the base is 85.00 and the tax 15.30, without it 100.00 and 18.00.
double CalculaIcmsItem(const TVenda& v, const classProduto::TProduto& item) {
    if (Simples(v) || Servico(item)) return 0;
    const double parcela = ParcelaFechamento(v, item);
    double c = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr;
    if (DescAbate(v)) c -= item.DescontoVlr;
    // A surcharge raises the base in any case; a discount lowers it only under DescAbate.
    if (!Desconto(v)) c += parcela;
    else if (DescAbate(v)) c -= parcela;
    return ArredondaDecimais(2, item.BaseIcms / 100 * c * item.Aliquota / 100);
}

// Unlike ICMS, discounts reduce the ISS base whatever DescAbate says, and the closing share is
// rounded to cents before it is used.
double CalculaBaseIssItem(const TVenda& v, const classProduto::TProduto& item) {
    if (!Servico(item)) return 0;
    const double parcela = ArredondaDecimais(2, ParcelaFechamento(v, item));
    const double base = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr - item.DescontoVlr;
    return Desconto(v) ? base - parcela : base + parcela;
}

double CalculaIssItem(const TVenda& v, const classProduto::TProduto& item) {
    if (!Servico(item)) return 0;
    return ArredondaDecimais(2, item.Aliquota / 100 * CalculaBaseIssItem(v, item));
}

// Whether discounts count depends on the operation type, not on DescAbate. With no operation type
// discounts leave the base alone, surcharges still raise it, and valorIcms is not taken off.
double CalculaPisCofinsItem(const TVenda& v, const classProduto::TProduto& item, bool pis, double valorIcms) {
    const TTipoOperacao* op = Operacao(v);
    const bool incideDescontos = op && op->PisCofinsIncideDescontos;
    double c = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr;
    if (incideDescontos) c -= item.DescontoVlr;
    const double parcela = ParcelaFechamento(v, item);
    if (!Desconto(v)) c += parcela;
    else if (incideDescontos) c -= parcela;
    if (op && plat::Trim(op->PISCOFINSINCIDEICMS) == "0") c -= valorIcms;
    // Stands last so that the exemption overrides everything added or subtracted before.
    if (op && op->NAOGERAPISCOFINS == "S") c = 0;
    return pis ? c * item.AliqPis / 100 : c * item.AliqCofins / 100;
}

double CalculaTotalPisCofins(const TVenda& v, bool pis) {
    if (Simples(v)) return 0;
    if (v.SatOuMfe && v.RegimeEmpresa == "S") return 0;
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) { total += CalculaPisCofinsItem(v, p, pis, 0); });
    return total;
}

// Adds amounts already rounded, so the total agrees with the lines: three taxes of 0.334 count as
// 0.33 each and give 0.99, where rounding the sum would give 1.00.
double CalculaTotalIcms(const TVenda& v) {
    if (Simples(v)) return 0;
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (!Servico(p)) total += CalculaIcmsItem(v, p);
    });
    return total;
}

double CalculaTotalIss(const TVenda& v) {
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (Servico(p)) total += CalculaIssItem(v, p);
    });
    return total;
}

double CalculaBaseIss(const TVenda& v) {
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (Servico(p)) total += CalculaBaseIssItem(v, p);
    });
    return total;
}

std::string RetornaAliquotasIss(const TVenda& v) {
    std::string texto;
    bool algum = false;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (!Servico(p)) return;
        algum = true;
        const std::string aliquota = plat::FloatToStr(p.Aliquota);
        if (texto.find(aliquota) != std::string::npos) return;
        if (!plat::Trim(texto).empty()) texto += "/";
        texto += aliquota;
    });
    // Tells a sale without live services, which answers "0", from one whose rates were gathered.
    // Services at 5, 2 and 5 give "5/2".
    return algum ? texto : std::string("0");
}

// descontoLinha is an amount for every line, not for the sale: 1.00 over three goods lines with a
// full base lowers the result by 3.00.
double CalculaValorBaseIcms(const TVenda& v, double descontoLinha) {
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (!Servico(p)) total += (p.GetTotalItem() - (descontoLinha + p.DescontoVlr)) * p.BaseIcms / 100;
    });
    return total;
}

// The tax on the part of the value left out of the base. Only partial bases count: 100.00 with
// BaseIcms 60 and a rate of 18 gives 40.00 at 18 %, that is 7.20.
double CalculaIcmsReduzido(const TVenda& v, double descontoLinha) {
    if (Simples(v)) return 0;
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (Servico(p) || p.BaseIcms <= 0 || p.BaseIcms >= 100) return;
        total += (p.GetTotalItem() - (descontoLinha + p.DescontoVlr)) * (100 - p.BaseIcms) / 100 * p.Aliquota / 100;
    });
    return total;
}

// An empty codProd covers the whole sale, a given one just that product, with 0 if it is not in
// the list. A tipo other than "F", "E" or "M" returns the three shares added together.
double CalculaValorTributos(const TVenda& v, const std::string& tipo, const std::string& codProd) {
    if (!v.Params.CalcTributoAprox) return 0;
    double federal = 0, estadual = 0, municipal = 0;
    auto soma = [&](const classProduto::TProduto& p) {
        const double total = p.GetTotalItem();
        const double subtotal = v.Encerramento.SubTotal;
        const double parcela = subtotal == 0 ? 0 : (total / subtotal * 100) / 100;
        const double base = Desconto(v) ? total - parcela * v.Encerramento.VlrDescAcresc
                                        : total + parcela * v.Encerramento.VlrDescAcresc;
        // Cancelled lines are tested here because neither path goes through ParaCadaVivo. A line
        // also needs an NCM or NBS code and its tax table entry.
        if ((plat::Trim(p.CodigoNcm).empty() && plat::Trim(p.CodigoNBS).empty()) || p.Cancelado ||
            !p.CargaTributaria)
            return;
        const std::string cst = p.CstCsosn.empty() ? p.CodTribut00 : p.CstCsosn;
        const char origem = cst.empty() ? ' ' : cst[0];
        // The first character of the tax situation selects the federal rate: 0, 3, 4 and 5 take
        // Aliqnac, all else, a blank one included, takes Aliqimp.
        const bool nacional = origem == '0' || origem == '3' || origem == '4' || origem == '5';
        federal += base * (nacional ? p.CargaTributaria->Aliqnac : p.CargaTributaria->Aliqimp) / 100;
        estadual += base * p.CargaTributaria->Estadual / 100;
        municipal += base * p.CargaTributaria->Municipal / 100;
    };
    if (!codProd.empty()) {
        const classProduto::TProduto* p = v.Produtos.BuscaPorCodigo(codProd);
        if (!p) return 0;
        soma(*p);
    } else {
        for (int i = 0; i < v.Produtos.Count(); ++i) soma(*v.Produtos.GetItem(i));
    }
    if (tipo == "F") return federal;
    if (tipo == "E") return estadual;
    if (tipo == "M") return municipal;
    return federal + estadual + municipal;
}

// The taxed value before the base percentage and the rate are applied. The flag rounds the closing
// share first, which the desoneration uses; FCP works with the exact share.
double ValorTributavel(const TVenda& v, const classProduto::TProduto& item, bool parcelaArredondada) {
    double c = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr;
    if (DescAbate(v)) c -= item.DescontoVlr;
    double parcela = ParcelaFechamento(v, item);
    if (parcelaArredondada) parcela = ArredondaDecimais(2, parcela);
    if (!Desconto(v)) c += parcela;
    else if (DescAbate(v)) c -= parcela;
    return c;
}

bool CstPermiteDesoneracao(const std::string& cst) {
    const std::string d = DigitosCst(cst);
    return d == "30" || d == "40" || d == "41" || d == "50" || d == "90";
}

double CalculaIcmsDesonerado(const TVenda& v, const classProduto::TProduto& item, const TDesoneracao& d) {
    try {
        double base = d.BaseIcmsItem;
        if (std::fabs(base) < 0.0001) base = ArredondaDecimais(2, ValorTributavel(v, item, true));
        if (item.MotivoDesoneracao <= 0) return 0;
        double valor = 0;
        const std::string cst = item.CstCsosn.empty() ? item.CodTribut00 : item.CstCsosn;
        // An item with neither base nor rate has no tax of its own to measure, so a rate is
        // borrowed: the first positive one of the item's, the state's and the default. If none is
        // positive the result is 0.
        if (CstPermiteDesoneracao(cst) && item.BaseIcms == 0 && item.Aliquota == 0) {
            double aliquota = 0;
            if (item.AliqIcmsPdv > 0) aliquota = item.AliqIcmsPdv;
            else if (d.AliquotaEstado > 0) aliquota = d.AliquotaEstado;
            else if (d.AliquotaPadrao > 0) aliquota = d.AliquotaPadrao;
            valor = base * aliquota / 100;
        } else {
            const double bruto = item.Quantidade * item.PrecoUnit + item.AcrescimoVlr;
            const double r = item.Aliquota / 100;
            // A rate of 100 % leaves no net value to gross up.
            if (r >= 1) return 0;
            // Grosses the value up to what it would be under full tax and keeps the difference.
            // With 100.00, base 60 and 18 %: 0.892 × 100 / 0.82 − 100, about 8.78. A full base
            // gives 0.
            valor = (1 - (item.BaseIcms / 100) * r) * bruto / (1 - r) - bruto;
        }
        // "T" cuts the third decimal where the other modes round it: 8.786 becomes 8.78 instead of
        // 8.79.
        return d.ModoArredondamento == "T" ? TruncaValor(2, valor) : ArredondaDecimais(2, valor);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Ocorreu um erro ao realizar o cálculo de ICMS desonerado:\rMotivo: ") +
                                 e.what());
    }
}

double CalculaValorFcpItem(const TVenda& v, const classProduto::TProduto& item) {
    if (Simples(v) || Servico(item)) return 0;
    return ArredondaDecimais(2, item.BaseIcms / 100 * ValorTributavel(v, item, false) * item.AliqFcp / 100);
}

double CalculaTotalFcp(const TVenda& v) {
    if (Simples(v)) return 0;
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (!Servico(p)) total += CalculaValorFcpItem(v, p);
    });
    return total;
}

// Charged on quantity, not on price, and only for situation 61. Ten units of weight 0.75 make a
// base of 7.5; with AliqAdRem 140 the tax is 10.50.
double CalculaMonofasicoItem(const TVenda& v, const classProduto::TProduto& item, bool somenteBase) {
    (void)v;
    if (Servico(item)) return 0;
    const std::string cst = item.CstCsosn.empty() ? item.CodTribut00 : item.CstCsosn;
    if (DigitosCst(cst) != "61") return 0;
    double base = item.Quantidade;
    // A weight of 0.001 or less counts as not given, and the plain quantity stays the base.
    if (item.PesoUnitario > 0.001) base *= item.PesoUnitario;
    if (somenteBase) return ArredondaDecimais(2, base);
    return ArredondaDecimais(2, item.AliqAdRem / 100 * base);
}

// With somenteBase the sum is of quantities, otherwise of money. The simple regime does not switch
// this off.
double CalculaTotalMonofasico(const TVenda& v, bool somenteBase) {
    double total = 0;
    ParaCadaVivo(v, [&](const classProduto::TProduto& p) {
        if (!Servico(p)) total += CalculaMonofasicoItem(v, p, somenteBase);
    });
    return total;
}

// Nothing here tests the regime; the caller decides when the text applies.
std::string RetornaTextoSimplesNacional() {
    return "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.\r\n"
           "ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES  \r\n"
           "NACIONAL, NOS TERMOS DO § 1º DO ART. 20 DA LC 123/2006.";
}

} // namespace impostosnfce
