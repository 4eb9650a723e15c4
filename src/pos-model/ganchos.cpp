/*
 * Holds one process-wide set of hooks, created on first use, which the movement date consults.
 */
#include "pos-model/ganchos.h"

TGanchosPdv& GanchosPdv() {
    static TGanchosPdv ganchos;
    return ganchos;
}

TDateTime DataMovimentoPdv() {
    const TDateTime hoje = plat::Date();
    const auto& f = GanchosPdv().DataMovimento;
    if (!f) return hoje;
    TDateTime data;
    return plat::TryStrToDate(f(), data) ? data : hoje;
}
