#pragma once
// Order codes (PEDIDOC.CODPEDIDO, eight digits) of new type "55" headers of a branch, drawn from
// the branch's generator "GENPREVENDA" + branch code, which holds the last code given out.
#include <string>

namespace plat::db { class Connection; }

class TGenPDV {
public:
    explicit TGenPDV(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The next free code from the branch's generator when one is wanted and exists (and gives a
    // code above 0); otherwise the highest code of type "55" in use (not the next one), 0 when none.
    int getCodigo(const std::string& codEmpresa, bool usaGenerator);
    // Draws from the branch's generator, skipping codes the branch's headers already hold; the
    // generator is moved past the skipped ones.
    int proximoCodigo(const std::string& codEmpresa);
    // Asks the shared connection's catalogue, whatever the case of the name.
    bool existeGenerator(const std::string& nome);
    // Sets the generator to the value when it is above the current one or the update is forced.
    // Raises "Problemas ao atualizar generator." CR "Motivo: " + the cause.
    void atualizarGenerator(const std::string& nome, int valor, bool forcado);

    // The branch's generator name. A branch code with anything but letters and digits raises
    // "Código de filial inválido para o gerador de códigos: " + the code, before any statement.
    static std::string NomeGenerator(const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
