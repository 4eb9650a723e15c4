#pragma once
// What the supervisor dialogs, the fingerprint enrolment and the customer fingerprint check share
// without a window: the process-wide results of the check, the checks of a user and password,
// the people lists the readers match against and the configured reader model.
#include <memory>
#include <string>

class TColecaoUsuarioBiometrico;
namespace plat::db { class Connection; }

// The customer code the fingerprint check found (emptied by the registry before it opens the
// check) and whether the check was cancelled.
extern std::string CodClienteBiometria;
extern bool SenhaBiometricaCancelada;

// Why a user and password were refused.
enum class TRecusaSenha { Nenhuma, NaoCadastrado, Inativo, SenhaInvalida, NaoGerente };

// The checks of both supervisor dialogs on CADUSUA, in their order: the user exists, is active
// ("S"), the stored password (decoded, trimmed) equals the typed one (trimmed) and, when
// `exigeGerente`, GERENTE is "S". The comparison takes the same time wherever the texts differ;
// the decoded password lives only inside the call and is wiped before it returns. A stored
// password that is empty or does not decode matches nothing. The statement is the dialog's own.
TRecusaSenha ConfereUsuarioSenha(plat::db::Connection& conexao, const std::string& sqlUsuario,
                                 const std::string& usuario, const std::string& senhaDigitada, bool exigeGerente);
// The release dialog's and the authority dialog's lookups of the user (parameter :PUSUARIO).
extern const char* const kSqlUsuarioLiberacao;
extern const char* const kSqlUsuarioAlcada;

// Equal texts, compared in a time that depends only on their lengths.
bool TextosIguaisTempoConstante(const std::string& a, const std::string& b);
// Overwrites a secret's bytes before it is dropped.
void ApagaSegredo(std::string& segredo);

// The users with all three templates (login, stored password still encoded), by login; only
// managers with `somenteGerente`.
std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaUsuariosBiometria(plat::db::Connection& conexao, bool somenteGerente);
// The customers with all three templates (name, code), by name.
std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaClientesBiometria(plat::db::Connection& conexao);
// The people whose fingers may not be enrolled again: customers (tipoCadastro 1) by code, else
// the users other than `codigoPessoa` by login.
std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaPessoasBiometria(plat::db::Connection& conexao, int tipoCadastro,
                                                                    const std::string& codigoPessoa);

// PARACAD.MODELOLEITORDIGITAL trimmed (empty without the column or a row); false when PARACAD
// cannot be opened.
bool LeModeloLeitorDigital(plat::db::Connection& conexao, std::string& modelo);

// True when the calling program is the family's sales program (kSistemaVendas), which the
// authority dialog lets release without a manager.
bool ChamadoPeloProgramaDeVendas();
