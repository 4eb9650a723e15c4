#pragma once
// Posting of general stock movements through the stored procedure PGRAVA_MVGERAL.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The stored-procedure class: one instance per process.
class TProceduresBD {
public:
    static TProceduresBD& getInstancia();

    // Runs PGRAVA_MVGERAL once on the shared connection of TConexao, inside whatever transaction
    // the caller has open there; the movement date goes as a date. True, or an error whose first
    // line names the procedure and whose second line is the database's message.
    bool gravaMvGeral(const std::string& codEmpresa, const std::string& codProd,
                      const std::string& codGrade, const std::string& tipoAgente,
                      const std::string& codigoAgente, const std::string& tipoMov,
                      const std::string& documento, TDateTime dtMovimento, double quantidade,
                      double precoCusto, double precoVenda, double precoEntrada,
                      const std::string& turno, const std::string& unidadeSaida,
                      const std::string& converterQuantPreco, const std::string& baixarOutroProduto,
                      const std::string& operacao);

    // Merchandise exchanges: PGRAVA_MVGERAL_COM_ID (the movement tied to a document item) on
    // the given connection, or the shared one, inside the caller's transaction; true, or
    // "Falha ao executar procedure PGrava_MvGeral_com_ID." + CR + the cause.
    bool gravaMvGeralComId(const std::string& codEmpresa, const std::string& codProd,
                           const std::string& codGrade, TDateTime dtMovimento,
                           const std::string& tipoAgente, const std::string& codigoAgente,
                           const std::string& tipoMov, const std::string& documento,
                           double quantidade, double precoCusto, double precoVenda,
                           double precoEntrada, const std::string& turno,
                           const std::string& unidadeSaida, const std::string& converterQuantPreco,
                           const std::string& baixarOutroProduto, const std::string& operacao,
                           int idItem, plat::db::Connection* conexao = nullptr);
    // The next cash-book order number (G_NUMORD) on the shared connection;
    // "Ocorreu o seguinte erro ao tentar obter o numord :" + CR + the cause.
    std::int64_t proximoNumOrd();

private:
    TProceduresBD() = default;
};

// The two database layers the legacy routine was written for; they differ in what they log
// and in the advice given after a failure.
enum class TCamadaBD { BDE, DbExpress };

// The stored-procedure object the caller hands to FGrava_MvGeral: the procedure already named
// on its connection.
struct TStoredProcMvGeral {
    plat::db::Connection& conexao;
    TCamadaBD camada = TCamadaBD::DbExpress;
    std::string StoredProcName = "PGRAVA_MVGERAL";
};

// Posts one movement, retrying while the database reports a deadlock, an update conflict or a
// lock conflict (by error code). Every 32 failed attempts the user is asked whether to go on;
// after kMaxTentativasMvGeral attempts the posting gives up as if the answer were No. Failures
// are shown to the user and give false; only a movement type that is not a number raises.
bool FGrava_MvGeral(TStoredProcMvGeral& proc, const std::string& codEmpresa,
                    const std::string& codProd, const std::string& codGrade,
                    const std::string& dtMovimento, const std::string& tipoAgente,
                    const std::string& codigoAgente, const std::string& tipoMov,
                    const std::string& documento, double quantidade, double precoCusto,
                    double precoVenda, double precoEntrada, const std::string& turno,
                    const std::string& unidadeSaida, const std::string& converterQuantPreco,
                    const std::string& baixarOutroProduto, const std::string& operacao);

constexpr int kMaxTentativasMvGeral = 320;

// The pause between two attempts (100 ms plus a random 0-499 ms). Tests replace it; an empty
// function puts the default back. Returns the one it replaces.
using TPausaMvGeral = std::function<void(int milissegundos)>;
TPausaMvGeral DefinePausaMvGeral(TPausaMvGeral pausa);
