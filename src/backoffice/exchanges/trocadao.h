#pragma once
// Stores of the exchange tables. Each keeps the connection it is given and never opens or ends a
// transaction: the exchange business object runs them inside the caller's transaction. Every
// value is a bound parameter; conditions handed in are SQL the program writes.
#include <memory>
#include <string>

#include "backoffice/exchanges/troca.h"

namespace plat::db { class Connection; }

class TTroca_itemDao {
public:
    explicit TTroca_itemDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The exchange items the condition selects (e.g. "Where Idtroca = :IDTROCA" with the value
    // in `idtroca`), with the product's description, the origin customer's name and the
    // reason's text; nothing when none.
    std::unique_ptr<TColTroca_item> listar(const std::string& idtroca);
    // Every item with its batch and serial complements; false at the first failure.
    bool inserirItens(const TColTroca_item& itens);
    // The exchange's items and complements; true only when items were deleted.
    bool excluirItens(const std::string& idtroca);
    // The exchange's general stock movements of that customer; true only when rows went.
    bool excluirMovimentoEstoque(const std::string& codEmpresa, const std::string& documento,
                                 const std::string& codCliente);
    // The first (or with `todos` every, joined by ",") exchange that took items of the document.
    void buscarTrocasDoItem(const std::string& codEmpresa, const std::string& codProd,
                            const std::string& codGrade, const std::string& codDocto,
                            const std::string& tipoDocto, bool todos, std::string& idTrocas);
    bool existeEstoqueNaoProcessado();
    bool existeItemSemPedido();

private:
    plat::db::Connection& conexao_;
};

class TTroca_item_complemento_loteDao {
public:
    explicit TTroca_item_complemento_loteDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The batch complements of one item of an exchange; nothing when none.
    std::unique_ptr<TColTroca_item_complemento_lote> listarDoItem(const std::string& idtroca,
                                                                  const std::string& codProd, int idItemTroca);
    // Every batch complement of an exchange; nothing when none.
    std::unique_ptr<TColTroca_item_complemento_lote> listar(const std::string& idtroca);

private:
    plat::db::Connection& conexao_;
};

class TParamtrocasDao {
public:
    explicit TParamtrocasDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The single row, or nothing when the table is empty. Optional columns read 0 / empty
    // where the table lacks them.
    std::unique_ptr<TParamtrocas> buscar();
    // Writes the row back (inserts it when the table is empty); optional columns only where
    // the table has them, and only the columns whose value differs from the stored one.
    bool atualizar(const TParamtrocas& param);

private:
    plat::db::Connection& conexao_;
};

class TTroca_cabDao {
public:
    explicit TTroca_cabDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The header, with its items when `comItens`; nothing when there is no row.
    std::unique_ptr<TTroca_cab> buscar(const std::string& idtroca, bool comItens = true);
    bool inserir(const TTroca_cab& troca);
    bool alterar(const TTroca_cab& troca);
    // Undoes the money side of the exchange, then deletes header, items and complements.
    bool excluir(const std::string& idtroca);

private:
    plat::db::Connection& conexao_;
};
