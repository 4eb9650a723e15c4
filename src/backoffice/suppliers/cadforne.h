#pragma once
// The supplier register's rules that need no window: the supplier's code (automatic, manual or per
// branch with NFORNECE), the search statement by code, number or fantasy name, the customer and
// carrier links, the probes that turn a deletion into a deactivation, the neighbouring supplier,
// contacts, product lines, accounts per branch, and the figures of the history page. Every value
// that comes from outside is a bound parameter.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::db { class Connection; class Query; }

namespace cadforne {

// A column of the row read: its text, number or short date (dd/mm/yyyy); empty (zero) when null
// or absent.
std::string Texto(plat::db::Query& q, const char* campo);
double Numero(plat::db::Query& q, const char* campo);
std::string Data(plat::db::Query& q, const char* campo);

// A parameter column read afresh (first row), trimmed; empty without a row or a column.
std::string Parametro(plat::db::Connection& con, const std::string& tabela, const std::string& coluna);

// PARADIV's integer for a key, 0 without a row.
int ParaDivInteiro(plat::db::Connection& con, const std::string& chave);

// The highest code not beginning with "F" (per branch: beginning with the branch code); empty
// when none.
std::string MaiorCodigo(plat::db::Connection& con, const std::string& filial = {});
// The next supplier code by PARACAD.CodFornecEmp: "M" gives empty (the typed code is used); "S"
// the branch code followed by the branch's sequence in four digits, keeping NFORNECE (run it inside
// the save's transaction); any other value the highest code + 1 in six digits ("000001" when there
// is none or it is not a number).
std::string ProximoCodigo(plat::db::Connection& con, const std::string& codFornecEmp, const std::string& filial);

// "SELECT * FROM FORNECE" with one condition per given value (code, number, fantasy name), in
// that order; the parameters are PCODFORNEC, PCGCCPF and PNOMEFANTASIA.
std::string SqlFornece(const std::string& codigo, const std::string& cgccpf, const std::string& nomeFantasia);

// The customers linked to the supplier, up to ten by code, "CODIGO-NOME" each.
std::vector<std::string> ClientesVinculados(plat::db::Connection& con, const std::string& codigo);
// The refusal naming them, one per line.
std::string MensagemClientesVinculados(const std::vector<std::string>& clientes);

// Payables movements of the supplier (MOVIPAG).
bool TemMovimentoPagar(plat::db::Connection& con, const std::string& codigo);
// Inbound invoices (NFENTRC or NFENTRCMAT).
bool TemNotaEntrada(plat::db::Connection& con, const std::string& codigo);
// A carrier points at the supplier (TRANSPT.CODEMFORNECE).
bool TemTransportadora(plat::db::Connection& con, const std::string& codigo);

// The neighbouring supplier's code: by code ("C"), the highest below / lowest above; otherwise by
// name, the first supplier with the highest name below / lowest name above. Codes beginning with
// "F" never take part. Empty when there is none.
std::string Vizinho(plat::db::Connection& con, bool porCodigo, bool anterior, const std::string& codigo,
                    const std::string& nome);

// The customer with the number (digits); empty when none.
std::string ClientePorCgcCpf(plat::db::Connection& con, const std::string& digitos);
// The customer has exactly that number.
bool ClienteTemCgcCpf(plat::db::Connection& con, const std::string& codCliente, const std::string& digitos);
// The customer's name; false when there is no such customer.
bool NomeCliente(plat::db::Connection& con, const std::string& codCliente, std::string& nome);

// The link between a supplier and a customer, written inside the caller's transaction: every
// other supplier pointing at the customer lets go, the supplier points at the customer and the
// customer at the supplier.
void AmarraClienteFornecedor(plat::db::Connection& con, const std::string& codFornec, const std::string& codCliente);
// CLIENTE.CODFORNEC of one customer (empty clears it).
void AmarraFornecedorCliente(plat::db::Connection& con, const std::string& codFornec, const std::string& codCliente);
// Clears CODFORNEC of the customers with the number that point at this supplier.
void DesamarraClientePorCgcCpf(plat::db::Connection& con, const std::string& codFornec, const std::string& digitos);

// Contacts: name (at most 30), phone, e-mail, department, fax.
struct TContato {
    std::string nome, telefone, email, departamento, fax;
};
std::vector<TContato> LeContatos(plat::db::Connection& con, const std::string& codigo);
// Replaces the supplier's contacts by those with a name (phones and fax as digits).
void GravaContatos(plat::db::Connection& con, const std::string& codigo, const std::vector<TContato>& contatos);
// The first name that occurs twice (upper-cased, non-empty); -1 when none. `outra` gets the other row.
int ContatoDuplicado(const std::vector<TContato>& contatos, int* outra = nullptr);

// Product lines: code and description, ordered by description.
std::vector<std::pair<int, std::string>> Linhas(plat::db::Connection& con);
// The list item of a line: code in three digits, " - ", description.
std::string ItemLinha(int codigo, const std::string& descricao);
std::set<int> LinhasDoFornecedor(plat::db::Connection& con, const std::string& codigo);
void GravaLinhas(plat::db::Connection& con, const std::string& codigo, const std::set<int>& linhas);

// Accounts per branch.
struct TContaFilial {
    std::string filial;  // two characters
    std::string conta;   // reduced code; empty: none
};
// Branch codes in FILIAIS order with their display "CC - first ten of the name".
std::vector<std::pair<std::string, std::string>> Filiais(plat::db::Connection& con);
std::vector<TContaFilial> LeContasFiliais(plat::db::Connection& con, const std::string& codigo);
// The account's description; false when the reduced code is not an analytic account of the list.
bool DescricaoConta(plat::db::Connection& con, const std::string& contaRedu, std::string& descricao);
// Rewrites COMPFORNECE: "N" one row per branch with the field's account; otherwise the grid's rows
// with a code, or the logged branch with the field's account when none has one.
void GravaContasFiliais(plat::db::Connection& con, const std::string& codigo, const std::string& contasPorFilial,
                        const std::vector<TContaFilial>& grade, const std::string& contaCampo,
                        const std::string& filialLogada);

// Removes what hangs on a deleted supplier, so a code used again starts clean.
void ApagaDependentes(plat::db::Connection& con, const std::string& codigo);

// History figures of purchase orders or invoices, in their date order.
struct TDocumentoHistorico {
    std::string data;    // dd/mm/yyyy
    std::string numero;
    double valor = 0;
};
struct TResumoHistorico {
    bool vazio = true;
    TDocumentoHistorico primeiro, ultimo, maior;
    double total = 0;
    int quantidade = 0;
    double media = 0;
};
// First, last, the first of the highest values, total, count and average.
TResumoHistorico Resume(const std::vector<TDocumentoHistorico>& documentos);
std::vector<TDocumentoHistorico> OrdensDeCompra(plat::db::Connection& con, const std::string& codigo);
// The supplier's purchase orders as the history grid shows them, with the buyer's name and the
// payment term's description; the value sums the items and the order's charges.
struct TOrdemCompraHistorico {
    std::string numero, codComprador, comprador, data, codPrazo, prazo, fechado, autorizado;
    double valor = 0;
};
std::vector<TOrdemCompraHistorico> ListaOrdensDeCompra(plat::db::Connection& con, const std::string& codigo);
std::vector<TDocumentoHistorico> NotasDeEntrada(plat::db::Connection& con, const std::string& codigo);

// The texts of the history grids: a document's situation ("1" to "7") and a payables movement
// type ("0" to "9", "Indefinido ???" otherwise).
std::string DescricaoSituacao(const std::string& situacao);
std::string DescricaoTipoMovimentoPagar(const std::string& tipo);

// Credit rows of the supplier (all branches, or one).
struct TCredito {
    std::string filial, data, tipo, documento, tipoDocto, tipoDocBaixa, docBaixa;
    bool temGerado = false, temAproveitado = false;
    double gerado = 0, aproveitado = 0;
};
std::vector<TCredito> Creditos(plat::db::Connection& con, const std::string& codigo, const std::string& filial);
struct TTotaisCredito {
    double gerado = 0, aproveitado = 0, disponivel = 0;
};
TTotaisCredito TotalizaCreditos(const std::vector<TCredito>& creditos);

} // namespace cadforne
