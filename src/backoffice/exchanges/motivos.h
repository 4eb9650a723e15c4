#pragma once
// The register of exchange reasons (TROCA_MOTIVOS).
#include <memory>
#include <string>

#include "backoffice/exchanges/troca.h"

namespace plat::db { class Connection; }

class TTroca_motivosDao {
public:
    explicit TTroca_motivosDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Every reason in the database's order, or nothing when there is none. `clausula` is SQL
    // the program writes (no caller passes one).
    std::unique_ptr<TColTroca_motivos> listar(const std::string& clausula = {});
    std::unique_ptr<TTroca_motivos> buscar(int idMotivo);
    // The new reason takes its number from a generator; the record gets it back.
    bool inserir(TTroca_motivos& motivo);
    bool alterar(const TTroca_motivos& motivo);
    bool excluir(int idMotivo);
    // The number of the reason with exactly that text, 0 when none.
    int buscarIdPorMotivo(const std::string& motivo);

private:
    plat::db::Connection& conexao_;
};
