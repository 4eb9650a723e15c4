#pragma once
// The DANFE of one invoice printed or e-mailed again, as the customer history does it from its
// context menus; the reprint window of the main menu runs the same steps.
#include <string>

class THistoricoDados;

namespace danfehistorico {

// What FVerificaNotaEletronica does for the history: the folder, the warnings, and an NFS-e sent or
// printed on the spot. True only for an authorised goods invoice, which the caller hands on.
bool VerificaNota(THistoricoDados& dados, const std::string& codEmpresa, const std::string& numero,
                  const std::string& serie, bool email);
// The NF-e sending screen prints (or e-mails) the invoice's DANFE.
void Danfe(const std::string& numero, const std::string& serie, bool email);
// Frees the process's sending screen.
void LiberaTela();

} // namespace danfehistorico
