#pragma once
// The small registries' rules that need no window: where a registry child window goes in the main
// window, the carrier's text rules (e-mail, characters refused in XML documents), the probes that
// keep a carrier, an operator or a manufacturer in use from being deleted, and the integration rows.
#include <string>

namespace plat::db { class Connection; }
class TLinhaTabela;

namespace registros {

// The registry child's top-left corner in the main window: centred on the client area below the
// tool bar and the top panel, each halving truncated toward zero.
struct TPosicao {
    int left = 0;
    int top = 0;
};
TPosicao PosicaoFilha(int clienteLarg, int clienteAlt, int barraLarg, int barraAlt, int painelAlt, int larg,
                      int alt);

// The carrier's e-mail rule (the first 255 characters count; an empty text is valid).
bool FEmailValido(const std::string& email);
// The characters of the text refused in XML files (tab, vertical tab, double quote, apostrophe,
// "<", ">"), each once, in the order met; empty when none.
std::string CaracteresInvalidosXml(const std::string& texto);
// The warning naming the field and the refused characters (singular or plural); empty when none.
std::string MensagemCaracteresInvalidosXml(const std::string& texto, const std::string& legenda);
// Typing refused in the name, street, district, contact and area fields: ", ', < and >.
bool CaractereProibido(char c);
extern const char* const kMensagemCaractereProibido;

// A customer uses the carrier (CLIENTE.CODTRANSPT).
bool TransportadoraEmClientes(plat::db::Connection& conexao, const std::string& codigo);
// An order, invoice or quote names the carrier (PEDIDOC, NFENTRC, NFSAIDC, ORCCABE, NFENTRCMAT,
// in this order). A database failure is raised as "Houve um problema ao verificar se existe alguma
// movimentação com a transportadora "<code>".\r<cause>\r<class>".
bool TransportadoraComMovimentacao(plat::db::Connection& conexao, const std::string& codigo);
// A customer uses the mobile operator (CLIENTE.CODOPCEL).
bool OperadoraEmUso(plat::db::Connection& conexao, const std::string& codigo);
// A product names the manufacturer (PRODUTO.CODFABRIC).
bool FabricanteEmUso(plat::db::Connection& conexao, const std::string& codigo);
// The supplier with the taxpayer number (digits), trimmed; empty when none.
std::string FornecedorPorCgcCpf(plat::db::Connection& conexao, const std::string& cgccpf);

// The statements that write a registry row with one bound parameter per column (named as the
// column): the insert of every column, or the update of every column but the key, by the key.
std::string SqlInsercao(const std::string& tabela, const TLinhaTabela& linha);
std::string SqlAlteracao(const std::string& tabela, const TLinhaTabela& linha, const std::string& chave);

// The accounting-integration rows of a registry row (callers run them only while UsaMvInteg is on).
void GeraMvIntegQuery(const std::string& alias, const std::string& chave, const std::string& acao,
                      const TLinhaTabela& registro, plat::db::Connection& conexao);
void GeraMvIntegTable(const std::string& tabela, const std::string& chave, const std::string& acao,
                      const TLinhaTabela& registro, plat::db::Connection& conexao);

} // namespace registros

// The supplier registry's state while it waits for a taxpayer number to locate a supplier: the
// carrier screen then requires the number. Set by the supplier screen.
extern bool FornecedorBuscaPorCgcCpf;
