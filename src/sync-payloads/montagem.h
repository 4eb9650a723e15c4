#pragma once
// What the document builders share: the header parts every sale document writes alike.
#include <string>

namespace cupom { class TXMLCupomType; }
namespace plat::db { class Connection; class Query; }
struct TRegTotalizadores;

namespace montagem {

// A column of the engine's row as the database gives it as text (null: "").
std::string C(plat::db::Query& q, const char* nome);
// A text the regional settings wrote, as a number (0 when it is none).
double Numero(const std::string& texto);

// The 26 codes and descriptions of the device's payment totalisers.
void EscreveTotalizadores(cupom::TXMLCupomType& doc, const TRegTotalizadores& t);
// cnpjCpf (when the customer is found), endereco, nome, codigoClie, dataEncerramento,
// geraCredito, faturaTroca.
void EscreveCliente(cupom::TXMLCupomType& doc, plat::db::Connection& conexao, const std::string& codCliente,
                    const std::string& dataHora, const std::string& troca);
// codVendedor, codVendedor2 (the order's second salesperson) and the operator's usuario and
// operador, each only when found.
void EscrevePessoas(cupom::TXMLCupomType& doc, plat::db::Connection& conexao, const std::string& codVendedor,
                    const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                    const std::string& codOperador);

} // namespace montagem
