/*
 * Holds the column-configuration state shared by the sales screens: the current table, the form
 * name, a changed flag and the column records. A TTabelaVarCorel ties a connection to a form name
 * and a row filter.
 */
#include "ui/selections/varcorel.h"

// Not set here: TFConfigVendas dereferences it when constructed, so it must be assigned first.
TTabelaVarCorel* TabVarCorel = nullptr;
std::string NomeFormVarCorel;
bool PadraoVarCorelAlterado = false;
// Fixed size: valid indexes are 0 to 99.
std::array<TRegVarCorel, 100> RegVarCorel;

TTabelaVarCorel::TTabelaVarCorel(plat::db::Connection& con, std::string nomeForm, std::string filtro)
    : con_(&con), nomeForm_(std::move(nomeForm)), filtro_(std::move(filtro)) {
    // An empty filter selects the form's own rows: for form X it becomes NOMEFORM = 'X'. It reads
    // the member because the parameter has been moved from.
    if (filtro_.empty()) filtro_ = "NOMEFORM = '" + nomeForm_ + "'";
}
void TTabelaVarCorel::Refresh() {}
void TTabelaVarCorel::GravaSelecao(const std::string&, const std::string&, int, const std::string&) {}
void TTabelaVarCorel::GravaSelecaoPorDescricao(const std::string&, int, const std::string&) {}
void TTabelaVarCorel::GravaPadraoPorDescricao(const std::string&, int, int, const std::string&, const std::string&) {}
void TTabelaVarCorel::GravaOrdem(const std::string&, const std::string&, int) {}
void TTabelaVarCorel::GravaTodas(int, const std::string&) {}
void TTabelaVarCorel::GravaTodasPadrao(int, int, const std::string&, const std::string&) {}
void TTabelaVarCorel::OrdemPadrao() {}
void CarregaPadraoVarCorel(TTabelaVarCorel&) {}
void LimpaSelecaoVarCorel(TTabelaVarCorel&) {}
std::vector<std::string> TGradeConsulta::LinhaDescricao(const TColunaConsulta&) { return {}; }
bool MontaColunasConsulta(TGradeConsulta&, bool, TTabelaVarCorel&) { return false; }
void FinalizaColunasConsulta(TGradeConsulta&) {}
