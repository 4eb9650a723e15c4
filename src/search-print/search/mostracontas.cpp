/*
 * Builds the account lookup's Select from the caller's choices and narrows the listed rows by
 * typed text. MontaConsultaContas only composes text: the caller runs the statement and shows the
 * caption or the empty-list message returned with it. FiltraContas then works on the row set and
 * leaves the statement alone; its modo is separate from ordem, though both are numbered in the
 * same column order.
 */
#include "search-print/search/mostracontas.h"

#include "platform/data/lookup.h"
#include "platform/text/text.h"

TConsultaContas MontaConsultaContas(const std::string& filtroNat, bool mostraSinteticas, int ordem) {
    TConsultaContas c;
    std::string s = "Select ContaRedu, Contaanal, CodEmpresa, Descricao, NatLancamentos, NatSaldo, AnalSint, Grau, "
                    "ContaRef From ContaCt ";
    // Stays "Where" until a condition is written and then turns to "And", so either condition can
    // come first: "D" without synthetic accounts gives Where (... 'D' Or ... 'I') And (AnalSint =
    // 'A'), and with no nature the Where goes to AnalSint.
    std::string conector = "Where ";
    if (filtroNat == "C") {
        s += conector + "(NatLancamentos = 'C' Or NatLancamentos = 'I') ";
        c.titulo = "Contas Contábeis Crédito";
        conector = "And ";
    } else if (filtroNat == "D") {
        s += conector + "(NatLancamentos = 'D' Or NatLancamentos = 'I') ";
        c.titulo = "Contas Contábeis Débito";
        conector = "And ";
    } else if (filtroNat == "I") {
        s += conector + "(NatLancamentos = 'I') ";
        c.titulo = "Contas Contábeis Indiferentes";
        conector = "And ";
    }
    if (!mostraSinteticas) s += conector + "(AnalSint = 'A') ";
    s += ordem == 0 ? "Order By ContaAnal" : ordem == 1 ? "Order By ContaRedu" : "Order By Descricao, CodEmpresa";
    c.sql = s;
    c.mensagemVazia = filtroNat == "C"   ? "Não localizou nenhuma Conta de Crédito !"
                      : filtroNat == "D" ? "Não localizou nenhuma Conta de Débito !"
                                         : "Não localizou nenhuma Conta !";
    return c;
}

std::string NaturezaPorExtenso(const std::string& n) {
    if (n == "C") return "Crédito";
    if (n == "D") return "Débito";
    if (n == "I") return "Indiferente";
    return {};
}

void FiltraContas(plat::RowSet& contas, int modo, const std::string& texto) {
    std::string t = plat::Trim(texto);
    if (t.empty()) {
        contas.SetFiltered(false);
        return;
    }
    // Accounts that begin with the text; the reduced account must match exactly.
    if (modo == 1) plat::ApplyTextFilter(contas, "CONTAREDU", t);
    else plat::ApplyTextFilter(contas, modo == 0 ? "CONTAANAL" : "DESCRICAO", t + "*");
}

int TamanhoFiltroContas(int modo) { return modo == 0 ? 20 : modo == 1 ? 8 : 30; }
