#pragma once
// The chart of accounts (CONTACT) without a window: the accounting mask and the two switches the
// rules read, the code rules (shape, level, kind, superior prefix, posting pattern), the probes the
// chart screen runs before a save or a deletion, and the record, list and data access of the copy
// between companies. Every outside value reaches SQL as a bound parameter.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The accounting mask ("#" digit positions, "." level separators); the chart of accounts takes the
// program's setting when it opens with none (MascaraContabilConfigurada).
extern std::string MascaraContabil;
// The chart is kept per company instead of under company "00"; off in the core program.
extern bool PlanoContasPorEmpresa;
// Accounting integration (accounts of suppliers and cash accounts); off in the core program.
extern bool IntegraContabil;

// The accounting mask of the program's settings ("Mirvano.ini" [CONTABILIDADE] MASCARACONTABIL):
// "#" and "." only, at most 30 characters, starting with "#"; empty when absent or of any other
// shape.
std::string MascaraContabilConfigurada();

// The company code the chart is read and written under: "00", or the logged company while
// PlanoContasPorEmpresa is on.
std::string EmpresaPlanoContas();

// 1 without "."; else 1 plus the "." met from the character after the first "." up to the first
// character that is neither a digit nor ".".
int GrauConta(const std::string& codigo);
// The LIKE pattern of the code's first n levels under the mask (its first 20 characters count).
std::string PadraoNivelConta(const std::string& codigo, int nivel, const std::string& mascara);
std::string PadraoNivelConta(const std::string& codigo, int nivel);
// The characters "0" to "9" and those with codes 96 to 105, in order.
std::string ExtraiDigitos(const std::string& texto);

namespace planocontas {

// Every blank among the first characters (up to the mask's length) becomes "#".
std::string CompletaCodigo(const std::string& texto, const std::string& mascara);
// Every level filled completely or left empty, and no filled level after an empty one.
bool FormatoValido(const std::string& codigo);
// The text through the "." that ends the superior account's levels; empty for a first level.
std::string PrefixoSuperior(const std::string& codigo);
// "A" when every digit position of the mask is filled, else "S".
std::string AnalSint(const std::string& codigo, const std::string& mascara);

// The typed analytic code checked as on an inclusion, without a window: the message that refuses
// it (empty when accepted) and what the code means.
struct TAnaliseCodigo {
    std::string codigo;     // after the blanks became "#"
    bool vazio = false;     // nothing typed: the screen asks whether to cancel
    std::string recusa;     // the refusal's message
    std::string prefixo;    // superior prefix, empty for a first level
    int grau = 0;
    std::string tipo;       // "A" or "S"
    // The superior account's natures (first row of the prefix), when one was read.
    bool temSuperior = false;
    std::string natLancSuperior, natSaldoSuperior;
};
// Steps 2 to 9 of the analytic-code check (alteration: no duplicate check).
TAnaliseCodigo AnalisaCodigo(plat::db::Connection& con, const std::string& texto, const std::string& mascara,
                             bool alteracao);

// The highest reduced code of every company plus 1 (1 for an empty table).
int ProximoCodigo(plat::db::Connection& con);
// A reduced code already in use, in any company.
bool ContaReduzidaExiste(plat::db::Connection& con, int contaRedu);
// The opening date of the branches the posting count starts from.
TDateTime InicioLancamentos(plat::db::Connection& con);
// True when the account (code cut to its level) has no postings of the logged company since the
// opening date; any failure answers False.
bool ContaSemLancamentos(plat::db::Connection& con, const std::string& codigo, int grau);
// The posting-nature change refused, or empty: stored "C" to "D" (or "D" to "C") with postings.
std::string RecusaNatLancamentos(const std::string& guardada, const std::string& nova, bool semLancamentos);
// Only the account itself under its code ("#" read as any one character), in any company.
bool PodeApagarConta(plat::db::Connection& con, const std::string& codigo);

// What refuses the deletion of an account: its message, the title of the box and whether it is an
// information box (else a warning); empty message when the deletion may go on to the question.
struct TRecusaExclusao {
    std::string mensagem;
    std::string titulo;
    bool informacao = false;
};
TRecusaExclusao VerificaExclusao(plat::db::Connection& con, const std::string& contaAnal, int contaRedu);
void ExcluiConta(plat::db::Connection& con, int contaRedu);

} // namespace planocontas

// One account for the copy between companies.
class TContact {
public:
    int ContaRedu = 0;
    std::string ContaAnal, CodEmpresa, Descricao, NatLancamentos, NatSaldo, AnalSint;
    int Grau = 0;
    std::string ContaRef, CodAlterData;
    TDateTime DataCadastro;
    std::string IdentificadorContaContabil;
    int GrupoConta = 0;
    int PatrimonioLiquido = 0;
};

// A list of accounts with indexed access; it does not own them.
class TColContact {
public:
    void Add(TContact* conta) { itens_.push_back(conta); }
    int Count() const { return static_cast<int>(itens_.size()); }
    TContact* operator[](int i) const { return itens_.at(static_cast<size_t>(i)); }

private:
    std::vector<TContact*> itens_;
};

// Writes accounts on the connection it is given; it opens no transaction of its own.
class TContactDao {
public:
    explicit TContactDao(plat::db::Connection& conexao) : con_(conexao) {}
    static std::string sqlInserir();
    // "Ocorreu um erro ao tentar inserir os dados da TContactDao.\rMotivo: " + cause on failure.
    bool inserir(const TContact& conta);
    bool inserirLista(const TColContact& lista);
    int maiorCodigo();

private:
    plat::db::Connection& con_;
};

namespace planocontas {

// Copies the marked accounts of the origin company (in list order) to every destination (in its
// order) that lacks their analytic code, numbering from TContactDao::maiorCodigo + 1; the origin
// itself is never a destination. One transaction: all the rows or none. True when committed.
bool ClonaContas(plat::db::Connection& con, const std::string& origem, const std::vector<std::string>& destinos,
                 const std::vector<TContact>& marcadas);

} // namespace planocontas
