#include "ui/exchanges/unavailable/ui/periodo.h"

#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "ui/customers/rotinascadastro.h"

namespace solprod {

namespace {

constexpr const char* kVazia = "  /  /    ";

bool Completa(plat::qt::MaskedEdit& e, const std::string& nome, TDateTime& data) {
    const std::string texto = CompletaData(e.Texto());
    if (plat::TryStrToDate(texto, data)) {
        e.SetValue(plat::FormatDateTime("dd/mm/yyyy", data));
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Warning, nome + " inválida.", "Alerta");
    e.setFocus();
    return false;
}

} // namespace

bool ConferePeriodo(plat::qt::MaskedEdit& inicio, plat::qt::MaskedEdit& fim, const std::string& fimPadrao,
                    const std::string& nomeFim, bool saindoInicio) {
    if (inicio.Texto() == kVazia) inicio.SetValue("01/01/1950");
    if (!saindoInicio && fim.Texto() == kVazia) fim.SetValue(fimPadrao);
    TDateTime di, df;
    if (!Completa(inicio, "Data inicial", di)) return false;
    if (fim.Texto() == kVazia) return true;
    if (!Completa(fim, nomeFim, df)) return false;
    if (di > df) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          saindoInicio ? "Data inicial não pode ser maior que " + nomeFim
                                       : nomeFim + " não pode ser menor que Data inicial",
                          "Alerta");
        (saindoInicio ? inicio : fim).setFocus();
        return false;
    }
    return true;
}

} // namespace solprod
