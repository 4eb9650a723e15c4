#pragma once
// Payment terms without a window: the usage probes that protect a term, the customers and card
// probes, the deactivation check's message, the schedule rules of the twelve terms and shares,
// and the cash term "000".
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace plat::db { class Connection; class Query; }

namespace prazos {

// The materials and service-order modules: off in this program (nothing sets them); probes 4, 16
// and 17 run only while they are on.
extern bool ModuloMateriaisAtivo;
extern bool ModuloOSAtivo;

// One probe: a table referring to a term, the column asked for, the extra condition, and when it runs.
struct TSonda {
    const char* tabela;
    const char* coluna;
    const char* condicao;  // appended after one blank; empty: none
    enum Quando { Sempre, ModuloMateriais, ModuloOS, ModuloOSComColuna } quando;
};
// The probes in their order (29).
const std::vector<TSonda>& Sondas();
// The statement of a probe.
std::string TextoSonda(const TSonda& s);

// The probes prepared once on a connection and run in order; the first row found ends the search.
class TSondaPrazo {
public:
    explicit TSondaPrazo(plat::db::Connection& conexao);
    ~TSondaPrazo();
    // True when a movement or register refers to the term.
    bool EmUso(const std::string& codPrazo);
    // The table of the probe that found the term last (empty when none did).
    const std::string& UltimaTabela() const { return ultima_; }

private:
    plat::db::Connection& con_;
    std::vector<std::unique_ptr<plat::db::Query>> consultas_;
    std::vector<std::string> tabelas_;
    std::string ultima_;
};

// FPrazoEmUso on its own (probes prepared for this call).
bool FPrazoEmUso(plat::db::Connection& conexao, const std::string& codPrazo);
// A customer has the term; a failing probe answers true.
bool FPrazoComClientes(plat::db::Connection& conexao, const std::string& codPrazo);
// No card administrator or agreement has the term (the deletion may go on).
bool FPrazoEmCartao(plat::db::Connection& conexao, const std::string& codPrazo);
// The deactivation check's message for a term linked to cards, agreements, finance companies or
// customers; empty when nothing refers to it.
std::string MensagemDesativacao(plat::db::Connection& conexao, const std::string& codPrazo);

// The cash term "000" "À VISTA" with zero terms and shares, written when missing (true when written).
bool GaranteAVista(plat::db::Connection& conexao);
// The next code after the highest one, three digits ("999" gives "000").
std::string ProximoCodigo(plat::db::Connection& conexao);

// Schedule rules. Values of the twelve terms and shares (index 0 is term 1); `habilitado` tells
// whether the edits take part.
struct TCronograma {
    std::array<double, 12> prazo{};
    std::array<double, 12> percentual{};
};
// The outcome of one check: empty message passes; `focoPrazo1` sends the focus to term 1, else it
// stays on the checked edit; `limpa` empties term N and share N (terms) or share N (shares).
struct TResultado {
    std::string mensagem;
    bool focoPrazo1 = false;
    bool limpaPrazo = false;
    bool limpaPercentual = false;
    bool Passou() const { return mensagem.empty(); }
};
// The caption followed by " não pode ser menor que zero." when the value is below 0.
std::string NaoNegativo(double valor, const std::string& legenda);
// The caption followed by " não pode ser maior que 31." when the value is above 31.
std::string AteDia31(double valor, const std::string& legenda);
// Term N (2 to 12), with the non-negative check first.
TResultado ChecaPrazo(const TCronograma& c, int n, bool habilitado);
// Share N (2 to 12).
TResultado ChecaPercentual(const TCronograma& c, int n, bool habilitado);
// "Número de parcelas não pode ser menor que 1 ou maior que 120." and the interval messages.
std::string ChecaParcelas(double valor);
std::string ChecaIntervalo(double valor);
// The twelve shares added in double precision must make 100; no share at all passes only a
// schedule without terms.
bool TotalPercentuaisValido(const TCronograma& c);
// FVerificaPrazoVazio: every term 0 and "Vencer Dia" 0.
bool PrazoVazio(const TCronograma& c, double vencerDia);
// The empty-schedule question, with its spaces and carriage returns.
extern const char* const kPerguntaPrazoVazio;

} // namespace prazos
