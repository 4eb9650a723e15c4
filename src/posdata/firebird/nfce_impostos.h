#pragma once
// Tax values of the open coupon for the electronic notes: ICMS, ISS, PIS/COFINS, FCP, relieved
// and monophasic ICMS of a line and their coupon totals, the ISS rates text and the approximate
// taxes. Pure computations over the sale in memory (the lines, the closing and the settings):
// they read no table, so they run on a list and a closing built by hand. The data module's
// operations of the same names call them with the process's sale.
#include <string>

class TColProdutos;
class TEncerramento;
class TParamsEcf;
namespace classProduto {
class TProduto;
}

namespace impostosnfce {

// The sale the routines read. regimeEmpresa is the company record's regimetributario ("S" for
// the simple regime); satOuMfe tells whether CF-e SAT or MF-e issues the sale.
struct TVenda {
    const TColProdutos& Produtos;
    const TEncerramento& Encerramento;
    const TParamsEcf& Params;
    std::string RegimeEmpresa;
    bool SatOuMfe = false;
};

bool Servico(const classProduto::TProduto& item);
// The line's part of the closing's discount or surcharge, not rounded (0 without a subtotal).
double ParcelaFechamento(const TVenda& v, const classProduto::TProduto& item);

double CalculaIcmsItem(const TVenda& v, const classProduto::TProduto& item);
double CalculaBaseIssItem(const TVenda& v, const classProduto::TProduto& item);
double CalculaIssItem(const TVenda& v, const classProduto::TProduto& item);
double CalculaPisCofinsItem(const TVenda& v, const classProduto::TProduto& item, bool pis, double valorIcms);
double CalculaTotalPisCofins(const TVenda& v, bool pis);
double CalculaTotalIcms(const TVenda& v);
double CalculaTotalIss(const TVenda& v);
double CalculaBaseIss(const TVenda& v);
std::string RetornaAliquotasIss(const TVenda& v);
double CalculaValorBaseIcms(const TVenda& v, double descontoLinha);
// The lines with a reduced base: base percentage above 0 and below 100.
double CalculaIcmsReduzido(const TVenda& v, double descontoLinha);

// "F" federal, "E" state, "M" municipal, anything else their sum; an empty product code takes
// the whole coupon, a code the first live line with it. Not rounded.
double CalculaValorTributos(const TVenda& v, const std::string& tipo, const std::string& codProd);

// The taxable amount of a line (FCP and relieved ICMS); the closing share rounded to 2
// decimals when asked.
double ValorTributavel(const TVenda& v, const classProduto::TProduto& item, bool parcelaArredondada);
bool CstPermiteDesoneracao(const std::string& cst);
// What the relieved ICMS needs beyond the sale: the line's ICMS base value as the controller
// computes it, the state's internal rate, the default rate of the parameters and the device's
// rounding mode ("T" cuts).
struct TDesoneracao {
    double BaseIcmsItem = 0;
    double AliquotaEstado = 0;
    double AliquotaPadrao = 0;
    std::string ModoArredondamento;
};
double CalculaIcmsDesonerado(const TVenda& v, const classProduto::TProduto& item, const TDesoneracao& d);
double CalculaValorFcpItem(const TVenda& v, const classProduto::TProduto& item);
double CalculaTotalFcp(const TVenda& v);
double CalculaMonofasicoItem(const TVenda& v, const classProduto::TProduto& item, bool somenteBase);
double CalculaTotalMonofasico(const TVenda& v, bool somenteBase);
std::string RetornaTextoSimplesNacional();

} // namespace impostosnfce
