#pragma once
// The account lookup's statement and local filter over CONTACT.
#include <string>

namespace plat { class RowSet; }

struct TConsultaContas {
    std::string sql;
    std::string titulo;          // the caption for the nature filter, empty for none
    std::string mensagemVazia;   // shown when nothing is listed
};
// FiltroNatLancamentos "C", "D", "I" or empty; `mostraSinteticas` false lists analytic accounts
// only; `ordem` 0 analytic, 1 reduced, 2 description.
TConsultaContas MontaConsultaContas(const std::string& filtroNat, bool mostraSinteticas, int ordem);
// "Crédito", "Débito", "Indiferente" or "".
std::string NaturezaPorExtenso(const std::string& natureza);
// The local filter of the typed text by mode (0 analytic account prefix, 1 reduced account
// exact, 2 description prefix); a blank text switches the filter off.
void FiltraContas(plat::RowSet& contas, int modo, const std::string& texto);
// Most characters the text box takes in each mode: 20, 8, 30.
int TamanhoFiltroContas(int modo);
