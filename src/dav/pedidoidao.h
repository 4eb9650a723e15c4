#pragma once
// Reads and writes the lines of DAV-family documents (PEDIDOI), one statement per operation on
// the connection it was made on; the callers own the transaction.
#include <array>
#include <memory>
#include <string>

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db
class TPedidoc;
class TPedidoi;
class TColPedidoi;

class TPedidoiDaoImpl {
public:
    explicit TPedidoiDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // "Select * From Pedidoi" with the filter (" where " put in front unless it has one).
    std::unique_ptr<TColPedidoi> listar(const std::string& filtro);
    // A line from the current row, with its product, grouped product, earlier branch and free
    // description read; the late columns only when the row has them.
    std::unique_ptr<TPedidoi> montarPedidoi(plat::db::Query& q);
    // The lines of a header. Return mode 0: the ordinary list (active items only: neither
    // cancelled nor priced 0; cancelled lines also dropped when the branch's "UTILIZADAV" is 1),
    // the clause appended. Mode 1 or more: the quantities still open for return.
    std::unique_ptr<TColPedidoi> buscarItensPedido(const TPedidoc& pedido, bool somenteAtivos,
                                                   const std::string& clausula, int modoDevolucao);
    std::unique_ptr<TPedidoi> buscarPorChave(const std::string& codEmpresa, const std::string& tipoPedido,
                                             const std::string& codPedido, const std::string& codProd, int sequencia,
                                             int idItem);
    // "Erro ao retornar item de pedido." + CR + the cause on failure.
    std::unique_ptr<TPedidoi> buscar(const TPedidoi& linha);
    bool inserir(const TPedidoi& linha);
    // Never changes the key columns nor the kit sequence.
    bool alterar(const TPedidoi& linha);
    bool excluirPorChave(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                         const std::string& codProd, const std::string& codGrade, int sequencia, int idItem);
    bool excluir(const TPedidoi& linha);
    // Numbers the document's lines 1, 2, 3... in their sequence order; true when the last
    // update reached a row, false for a document without lines.
    bool ajustarSequencia(const std::string& codPedido, const std::string& codEmpresa, const std::string& tipoPedido);
    // Empty at once without a connection; runs on the given one.
    std::string buscarDescricaoLivre(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido, const std::string& codProd, int idItem,
                                     plat::db::Connection* conexao);
    // LINHA1, LINHA2 and LINHA3 of PRDNCAD ("" each when none).
    std::array<std::string, 3> buscarLinhasDescricao(const std::string& codEmpresa, const std::string& tipoPedido,
                                                     const std::string& codPedido, const std::string& codProd,
                                                     int idItem);

private:
    std::unique_ptr<TPedidoi> MontaLinha(plat::db::Query& q, bool devolucao);
    std::unique_ptr<TColPedidoi> ListaDevolucao(const std::string& sql);
    void AtribuiParametros(plat::db::Query& q, const TPedidoi& linha);

    plat::db::Connection& conexao_;
};
