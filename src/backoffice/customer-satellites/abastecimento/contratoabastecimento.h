#pragma once
// The data side of the fuel-supply contracts: the reads behind the contract screen (contracts,
// vehicles, promotional prices, authorised products), the save that rewrites a contract with its
// three child tables and the deletion, each in one transaction that any failure rolls back, and the
// cell rules of the three grids that need no window.
#include <string>
#include <vector>

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

struct TContratoAbastecimento {
    std::string codCliente;
    std::string dataAut;  // "dd/mm/yyyy"
    bool exigeAut = false, imprimeNotinha = false, placaObrigatoria = false, exigeKm = false;
    bool usaCartaFrete = false, usaNotinhas = false, usaVale = false, usaCtf = false, somenteCheque = false;
    double limiteVale = 0;
    int tipoPagto = 1;  // 0 fixed day of the month, 1 payment term, 2 fixed weekday
    int diaVenc = 1;
    bool pagtoQuinzenal = false;
    std::string codPrazo;
    int diaSemanal = 1;  // 1 Sunday .. 7 Saturday
    int carencia = 0;
};

struct TPlacaContrato {
    std::string placa, veiculo;
};

struct TProdutoContrato {
    std::string codProd;
    double preco = 0;  // promotional price (promotional-price rows only)
    double quantMax = 0, valorMax = 0;
};

// The reads, each opened on the query; true when a row was found. Values are bound; an empty
// argument adds no condition.
bool FMontaSqlClienteAut(plat::db::Query& q, const std::string& codCliente, const std::string& dataIni = {},
                         const std::string& dataFim = {});
bool FMontaSqlClientePlaca(plat::db::Query& q, const std::string& codCliente, const std::string& placa = {});
bool FMontaSqlPrecoProm(plat::db::Query& q, const std::string& codCliente, const std::string& codProd = {},
                        const std::string& codGrade = {});
bool FMontaSqlProdutoAut(plat::db::Query& q, const std::string& codCliente, const std::string& codProd = {},
                         const std::string& codGrade = {});

// Writes the contract row (inserted or updated) and rewrites the customer's vehicles, promotional
// prices and authorised products, in transaction `idTransacao` of the connection (started here
// unless one is active, committed here when started here); any failure rolls back what this
// save did and is raised again.
void GravaContratoAbastecimento(plat::db::Connection& con, int idTransacao, bool inclusao,
                                const TContratoAbastecimento& contrato, const std::vector<TPlacaContrato>& placas,
                                const std::vector<TProdutoContrato>& precos,
                                const std::vector<TProdutoContrato>& produtos);
// Deletes the contract and its three child lists, likewise in one transaction.
void ExcluiContratoAbastecimento(plat::db::Connection& con, int idTransacao, const std::string& codCliente);

namespace abastecimento {

// A plate cell: "abc1234" -> "ABC-1234". Empty: "A placa não pode ficar em branco!"; a wrong length
// "Placa inválida!". False with the message.
bool FormataPlaca(std::string& placa, std::string& mensagem);

// A number cell written "0.000" with the decimal comma; false when the text is not a number.
bool FormataNumero3(std::string& texto);

} // namespace abastecimento

// The fuel product group: authorised products may not belong to it. Nothing in this program loads
// it, so only products without a group are refused.
extern std::string CodGrupoCombustivel;
