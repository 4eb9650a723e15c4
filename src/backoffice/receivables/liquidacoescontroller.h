#pragma once
// What the settlement screens ask before and after a settlement: whether the user's cash register
// is open, whether the settlement moves the user's cash, whether a user is an active cash operator,
// whether a customer has overdue documents; the cash operator of a user; one row of a settlement
// by value; the cash openings.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; class Query; }

class TLiquidacoesController {
public:
    static TLiquidacoesController& getInstancia();
    static TLiquidacoesController& get() { return getInstancia(); }

    // True when registers are not in use for settlements or the register is open; otherwise the
    // warning "Caixa não aberto para esse usuário." and false. Empty branch and user are the
    // logged ones; an empty date text is the work date (another is read as date and time).
    bool validaCaixaAberto(const std::string& codEmpresa, const std::string& usuario, const std::string& data);
    bool existeCaixaAberto(const std::string& codEmpresa, const std::string& usuario, TDateTime data,
                           int aberturaEcf);
    bool geraCaixaLiquidacao(const std::string& usuario);
    bool operadorAtivo(const std::string& usuario);
    // Documents open, partly settled or in protest due before the date (the work date when 0).
    bool possuiDocumentosEmAtraso(const std::string& codCliente, const std::string& codEmpresa, TDateTime data);

private:
    TLiquidacoesController() = default;
};

// The point-of-sale model has an operator class of its own; the settlement's cash operator lives
// in this namespace so that both can be linked into one program.
namespace liquidacoes {

class TOperador {
public:
    int codOperador = 0;
    std::string usuario;
    std::string nome;
    std::string ativo;
    std::string codCliente;
};

class TOperadorDAO {
public:
    explicit TOperadorDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TOperador> buscar(const std::string& usuario);

private:
    plat::db::Connection& conexao_;
};

} // namespace liquidacoes

class TLiqvalori {
public:
    std::string Coddocto, Codempresa, Codcliente;
    int Codliqvalor = 0;
    std::string Tipodocto;
    TDateTime Data_liqvi;
    std::string Depositante, Codforma, Contacx, Codbanco, Codagen, Conta;
    double Vlrpago = 0, Vlrdeposito = 0, Vlrdinheiro = 0, Vlrcheque = 0;
    std::string Estorno, Usuario, Codoper, Codmoeda;
    double Vlrdocto = 0;
};

class TLiqvaloriDao {
public:
    explicit TLiqvaloriDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TLiqvalori> buscar(const std::string& codDocto, const std::string& codEmpresa,
                                       const std::string& codCliente, int codLiqValor, const std::string& tipoDocto);

private:
    plat::db::Connection& conexao_;
};

class TAberturacaixaDao {
public:
    explicit TAberturacaixaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // An opening still open (no closing time) of the user at the branch with that flag; on that
    // date unless it is 0, of that till when the id is above 0.
    bool caixaAberto(const std::string& codEmpresa, const std::string& usuario, int idCaixa, TDateTime data,
                     int aberturaEcf);

private:
    plat::db::Connection& conexao_;
};

// Re-runs a screen's customer query (parameters CodEmpresa and CodCliente) for a branch and a
// customer; true when it stands on a row.
bool LocalizaClienteEmpresa(plat::db::Query& consultaCliente, const std::string& codEmpresa,
                            const std::string& codCliente);

// Integration-log rows (MVINTEG) of the query's current row while the integration-log switch is on:
// the key is each key value followed by ";".
void GeraMvIntegQuery(plat::db::Connection& conexao, const std::string& tabela, const std::vector<std::string>& chaves,
                      const std::string& acao, plat::db::Query& origem);
