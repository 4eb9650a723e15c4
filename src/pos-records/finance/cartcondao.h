#pragma once
// Data access of the card administrators and agreements (CARTCON) over the record of the core
// layer. The DAV payments read a card by its code; the synchroniser finds, inserts and updates
// cards by their web-edition id.
#include <memory>
#include <string>

#include "records/financeiro.h"

namespace plat::db { class Connection; }

class TCartconDao {
public:
    // Keeps the connection; does not own it.
    explicit TCartconDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The card of that code with its operator id and its complements, or nothing.
    std::unique_ptr<TCartcon> buscar(const std::string& codigo);
    // The first card whose COD_CONV_JAVA is exactly the id, or nothing. IDOperadora is not read:
    // it keeps the record's default.
    std::unique_ptr<TCartcon> buscarPorCodConvJava(const std::string& idWeb);
    // Every column but IDOPERADORA. A database error raises "Ocorreu um erro ao tentar inserir
    // os dados da TCartconDao." CR "Motivo: " + the database's message.
    bool inserir(const TCartcon& cartcon);
    // Every column but the code and IDOPERADORA, by code; false when no card has that code.
    bool alterar(const TCartcon& cartcon);
    // The complements of the code on the same connection; an empty list when there are none.
    std::unique_ptr<TColCartconcompl> buscarComplementos(const std::string& codigo);

private:
    std::unique_ptr<TCartcon> Busca(const std::string& condicao, const std::string& parametro,
                                    const std::string& valor, bool comOperadora);
    plat::db::Connection& conexao_;
};
