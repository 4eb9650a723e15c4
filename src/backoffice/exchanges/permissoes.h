#pragma once
// Exchange rights per user (PERMISSAOUSUARIOTROCA), and the one-time move of the older user
// lists of the exchange settings into it.
#include <memory>
#include <string>

#include "search-print/search/permissaousuariotroca.h"

namespace plat::db { class Connection; }

// A list that owns its rights records.
class TColPermissoesProprias : public TColPermissaousuariotroca {
public:
    TPermissaousuariotroca* Adiciona(std::unique_ptr<TPermissaousuariotroca> p) {
        proprios_.push_back(std::move(p));
        Add(proprios_.back().get());
        return proprios_.back().get();
    }

private:
    std::vector<std::unique_ptr<TPermissaousuariotroca>> proprios_;
};

class TPermissaousuariotrocaDAO {
public:
    explicit TPermissaousuariotrocaDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The user's row; a user without one gets a record of that name without any right.
    std::unique_ptr<TPermissaousuariotroca> buscarPorUsuario(const std::string& usuario);
    // Rows of the active users of the company (or of none), by user; nothing when none.
    std::unique_ptr<TColPermissoesProprias> listar(const std::string& codEmpresa);
    // Update-or-insert by user; "Ocorreu um erro ao tentar inserir os dados da
    // TPermissaousuariotrocaDAO." + CR + "Motivo: " + cause.
    bool gravar(const TPermissaousuariotroca& permissao);
    // In list order, stopping at the first that is not written.
    bool gravarLista(const TColPermissaousuariotroca& lista);
    // Moves the older settings lists into rows (names split on "\" and compared whole), then
    // empties them; "Não foi possível atualizar as permissões da Troca!" + CR + "Motivo: " + cause.
    void migrarPermissoes(const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
