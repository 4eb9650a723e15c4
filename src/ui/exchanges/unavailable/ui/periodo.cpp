/*
 * Lets an edit left blank be filled with its default without reaching the shared check; otherwise
 * wraps both edits and lets ValidaPeriodo decide.
 */
#include "ui/exchanges/unavailable/ui/periodo.h"

#include "core/ui/campomascarado.h"
#include "platform/qt/edits.h"
#include "ui/customers/rotinascadastro.h"

namespace solprod {

namespace {
// What a date edit with nothing typed reads as: the slashes stay, so an empty-string test would
// miss it.
constexpr const char* kVazia = "  /  /    ";
} // namespace

bool ConferePeriodo(plat::qt::MaskedEdit& inicio, plat::qt::MaskedEdit& fim, const std::string& fimPadrao,
                    const std::string& nomeFim, bool saindoInicio) {
    if (saindoInicio && inicio.Texto() == kVazia) {
        inicio.SetValue("01/01/1950");
        return true;
    }
    if (!saindoInicio && fim.Texto() == kVazia) {
        fim.SetValue(fimPadrao);
        return true;
    }
    CampoMascarado ini(inicio), fin(fim);
    return ValidaPeriodo(ini, fin, "Data inicial", false, saindoInicio ? "Ini" : "Fim", nomeFim);
}

} // namespace solprod
