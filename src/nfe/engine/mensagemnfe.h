#pragma once
// The catalogue of friendly texts for the tax authority's status codes (table MENSAGENSNFE) and
// the user message built from an answer's status and motive.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
}

class TMensagemnfe : public plat::TPersistent {
    MV_CLASS(TMensagemnfe, plat::TPersistent)
public:
    int Id = 0;  // 0: no entry found
    std::string Codigo;
    std::string Tipo;
    std::string Descricao_Regra;
    std::string MensagemAmigavel;
};

class TMensagemnfeDao {
public:
    explicit TMensagemnfeDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    static std::unique_ptr<TMensagemnfeDao> Create(plat::db::Connection& conexao) {
        return std::make_unique<TMensagemnfeDao>(conexao);
    }

    // Always a new entry; Id 0 when the code has none. Database errors pass to the caller.
    std::unique_ptr<TMensagemnfe> buscar(const std::string& codigo);

    // "Status: " + status + " - " + the entry's friendly text (its rule when that is empty; rule
    // and text in the long form), or the motive when the catalogue has no entry for the first 20
    // characters of the status.
    std::string RetornaMensagem(const std::string& cStat, const std::string& xMotivo, bool formaLonga = false,
                                const std::string& numNF = {}, const std::string& codEmpresa = {},
                                const std::string& serie = {});

private:
    plat::db::Connection& conexao_;
};
