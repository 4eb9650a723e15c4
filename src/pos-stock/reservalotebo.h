#pragma once
// The lot operations the stock business object needs: the lot stock of a product, the free
// quantity test of a lot and the replacement and deletion of a document item's lot movements.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }
class TProduto;
class TLotes;
class TLotemovbaixa;
class TEstoqueLote;

class TReservaLoteBO {
public:
    explicit TReservaLoteBO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // On the shared connection, created on first use.
    static TReservaLoteBO& getInstancia();

    // The lot entries with stock left (reservations do not exclude one), earliest expiry first;
    // nothing when none. "Erro ao obter estoque de lotes." + CR + the cause on failure.
    std::unique_ptr<TEstoqueLote> obterEstoqueLote(const TProduto& produto, const std::string& codEmpresa);
    std::unique_ptr<TLotes> buscarLote(const std::string& codEmpresa, TDateTime dtValidade, TDateTime dtFabricacao,
                                       const std::string& codLote, const std::string& codProd);
    // Whether the lot's free quantity (read by its code alone) plus the allowance covers the
    // quantity wanted, within 0.0001.
    bool possuiSaldo(const TLotes& lote, double permitido, double quantidade);
    std::unique_ptr<TLotemovbaixa> buscarMovimento(const std::string& codEmpresa, const std::string& tipoMov,
                                                   int idItem, const std::string& codLote,
                                                   const std::string& codProd, const std::string& documento);
    bool existeMovimento(const TLotemovbaixa& movimento);
    bool inserirMovimento(const TLotemovbaixa& movimento);
    // Deletes the movement's row when present, then inserts it; "Erro ao reservar lote." + CR +
    // the cause on failure.
    void reservar(const TLotemovbaixa& movimento);
    // With the flag, every lot row of the document item; without, the movement's own lot.
    bool excluirReserva(const TLotemovbaixa& movimento, bool itemCompleto);
    bool excluirReservasItem(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                             const std::string& codProd, const std::string& documento);

private:
    plat::db::Connection& conexao_;
};
