/*
 * Applies the length, hierarchy and nature rules to cash account codes, probes the tables that use
 * an account, and stores its chart account marks. The refusal functions return a message, empty
 * meaning accepted; the probes and marks run on the caller's connection. Marks are stored in
 * reverse: SqlCarregaContas reports "S" where no row exists, and GravaMarcas writes rows for the
 * unmarked accounts.
 */
#include "backoffice/accounts/contascaixa.h"

#include "core/bancotela.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace contascaixa {

std::string RecusaTamanho(const std::string& digitos) {
    const size_t n = digitos.size();
    if (n == 0) return "Conta não pode ficar em branco.";
    if (n == 2 || n == 4 || n == 7) return {};
    return "A conta caixa deve ter 2, 4 ou 7 dígitos.";
}

// Keys are padded to 7 characters: "0101" gives "01" and 5 spaces, "0101001" gives "0101" and 3
// spaces. A first-level code has no superior and gives an empty key.
std::string ChaveSuperior(const std::string& digitos) {
    if (digitos.size() == 4) return digitos.substr(0, 2) + "     ";
    if (digitos.size() == 7) return digitos.substr(0, 4) + "   ";
    return {};
}

// Unlike ChaveSuperior this accepts lengths between the levels, and a 2-digit code yields its own
// padded key.
std::string ChaveNaturezaSuperior(const std::string& digitos) {
    const size_t n = digitos.size();
    if (n >= 2 && n <= 4) return digitos.substr(0, 2) + "     ";
    if (n >= 5 && n <= 10) return digitos.substr(0, 4) + "   ";
    return {};
}

std::string CodigoListagem(const std::string& conta) {
    // The bound check matters for short codes: substr throws when the start lies past the end, as
    // position 4 does in "01".
    auto parte = [&](size_t de, size_t n) { return de < conta.size() ? plat::Trim(conta.substr(de, n)) : std::string(); };
    return parte(0, 2) + "." + parte(2, 2) + "." + parte(4, 3);
}

std::string RecusaNatureza(const std::string& naturezaSuperior, const std::string& escolhida) {
    // Only a direct clash of "D" and "C" is refused; an empty or other nature on either side
    // passes.
    if ((naturezaSuperior == "D" && escolhida == "C") || (naturezaSuperior == "C" && escolhida == "D"))
        return std::string("A conta de nível superior foi cadastrada com a natureza ") +
               (naturezaSuperior == "D" ? "débito" : "crédito") + ", a subconta não pode ser diferente.";
    return {};
}

// The accounting program keeps the cash accounts it posts to; it only looks at them here.
const char* const kSistemaSomenteConsulta = "CTB";

bool FPermiteAlterar(const std::string& sistema) {
    return plat::UpperCase(plat::Trim(sistema)) != kSistemaSomenteConsulta;
}

// Stops at the first table with a matching row. A failing query throws to the caller, unlike in
// FContaCaixaEmFornecedor.
bool FContaCaixaMovimentada(plat::db::Connection& con, const std::string& conta) {
    for (const char* sql : {" Select DOCUPAG.CONTACXA From DOCUPAG   Where CONTACXA = :PContaCxa         ",
                            " Select DOCUREC.CONTACXA From DOCUREC   Where CONTACXA = :PContaCxa         ",
                            " Select MOVIMEN.CONTACX From MOVIMEN   Where CONTACX = :PContaCxa         "}) {
        plat::db::Query q(con);
        q.SetSQL(sql);
        q.ParamByName("PContaCxa").AsString(conta);
        q.Open();
        if (!q.Eof()) return true;
    }
    return false;
}

bool FContaCaixaEmFornecedor(plat::db::Connection& con, const std::string& conta) {
    try {
        plat::db::Query q(con);
        q.SetSQL("SELECT FIRST 1\n1\nFROM\nFORNECE\nWHERE\nFORNECE.CONTACX = :pCONTACX");
        q.ParamByName("pCONTACX").AsString(conta);
        q.Open();
        return !q.Eof();
    } catch (...) {
        // A failure counts as "in use", so an unanswered probe cannot clear the account for
        // deletion.
        return true;
    }
}

const char* SqlCarregaContas() {
    // The cash account is tested in the join, not in a Where, so chart accounts without a row
    // still appear, with marker "S".
    return "Select IIf(PContas_ContaCt.ContaRedu is Null,\"S\",\"N\" ) As Marcador,     "
           "ContaCt.ContaRedu As Reduzida,     ContaCt.Descricao As Descricao,     PContas_ContaCt.ContaCxa     "
           "From ContaCt     Left Join PContas_ContaCt     on (PContas_ContaCt.ContaRedu = ContaCt.ContaRedu)     "
           "and (PContas_ContaCt.ContaCxa = :PContaCxa     ) Order by Reduzida";
}

void ApagaMarcas(plat::db::Connection& con, const std::string& contaCx) {
    plat::db::Query q(con);
    q.SetSQL("Delete from PContas_ContaCt \nwhere PContas_ContaCt.ContaCxa = :PContaCxa");
    q.ParamByName("PContaCxa").AsString(contaCx);
    q.ExecSQL();
}

// Replaces the whole set: an empty list leaves no rows, which SqlCarregaContas reads as every
// account marked.
void GravaMarcas(plat::db::Connection& con, const std::string& contaCx, const std::vector<int>& desmarcadas) {
    const int id = cnMirvano().IdTransacao();
    // A transaction already open belongs to the caller, who then also has to commit it or roll it
    // back.
    const bool iniciou = !con.InTransaction(id);
    try {
        if (iniciou) con.StartTransaction(id);
        ApagaMarcas(con, contaCx);
        plat::db::Query q(con);
        q.SetSQL("Insert into PContas_ContaCt (ContaCxa, ContaRedu) \nValues (:PContaCxa, :PContaRedu)");
        for (int redu : desmarcadas) {
            q.ParamByName("PContaCxa").AsString(contaCx);
            q.ParamByName("PContaRedu").AsString(std::to_string(redu));
            q.ExecSQL();
        }
        if (iniciou) con.Commit(id);
    } catch (...) {
        if (iniciou) con.Rollback(id);
        throw;
    }
}

} // namespace contascaixa
