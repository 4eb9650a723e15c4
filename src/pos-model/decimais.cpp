/*
 * Rounds or cuts amounts to a number of decimals, with the settings choosing between the two ways.
 */
#include "pos-model/decimais.h"

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"

double ArredondaDecimais(int n, double valor) { return ArredondaValorEcf(n, valor); }

double TruncaDecimais(int n, double valor) {
    double lido = 0;
    if (!plat::TryStrToFloat(plat::FloatToStr(valor), lido)) lido = 0;
    std::string texto = plat::FormatFloat("0.00000000000", lido);
    const int p = plat::Pos(std::string(1, plat::DefaultFormatSettings().decimalSeparator), texto);
    // Cutting characters keeps the sign and moves towards zero: with n = 2, "-1.23900000000"
    // becomes "-1.23". A negative n counts as 0.
    if (p > 0) texto = plat::Copy(texto, 1, p + (n > 0 ? n : 0));
    return plat::StrToFloat(texto);
}

double AjustaDecimaisPdv(int n, double valor) {
    const TParamsEcf* p = ParamsEcf();
    return p && p->TruncaArred == "T" ? TruncaDecimais(n, valor) : ArredondaDecimais(n, valor);
}
