#pragma once
// The cash accounts (PCONTAS) without a window: the code rules of the three-level tree (2, 4 and 7
// digits, shown 99.99.999), the probes that keep an account in use from being deleted, the
// read-only calling program, the listing's code text, and the marks of the chart accounts offered
// for manual cash postings (PCONTAS_CONTACT: one row per account left unmarked).
#include <string>
#include <vector>

namespace plat::db { class Connection; }

namespace contascaixa {

// The refusal of a typed code's length (empty for 2, 4 or 7 digits).
std::string RecusaTamanho(const std::string& digitos);
// The superior account's key, 7 wide: a 4-digit code's first 2 digits and 5 spaces, a 7-digit
// code's first 4 and 3 spaces; empty for any other length.
std::string ChaveSuperior(const std::string& digitos);
// The key of the nature check: 2 to 4 digits look at the first level, 5 to 10 at the second.
std::string ChaveNaturezaSuperior(const std::string& digitos);
// "01..", "01.01.", "01.01.001": characters 1-2, ".", 3-4, ".", 5-7.
std::string CodigoListagem(const std::string& conta);
// The superior-nature message for a sub-account of another nature, or empty.
std::string RecusaNatureza(const std::string& naturezaSuperior, const std::string& escolhida);

// The calling program that may only consult the cash accounts (three letters of the family's table).
extern const char* const kSistemaSomenteConsulta;
// False when the calling program is the one that may only consult.
bool FPermiteAlterar(const std::string& sistema);

// A payable, a receivable or a cash movement uses the account.
bool FContaCaixaMovimentada(plat::db::Connection& con, const std::string& conta);
// A supplier uses the account (a failing query answers true).
bool FContaCaixaEmFornecedor(plat::db::Connection& con, const std::string& conta);

// The marks of the accounts for manual cash postings.
const char* SqlCarregaContas();
// Removes every row of the cash account (in the caller's transaction, or committed on its own).
void ApagaMarcas(plat::db::Connection& con, const std::string& contaCx);
// Stores the unmarked accounts of the cash account: the delete and every insert in one
// transaction, rolled back on any failure (the stored marks stay as they were).
void GravaMarcas(plat::db::Connection& con, const std::string& contaCx, const std::vector<int>& desmarcadas);

} // namespace contascaixa
