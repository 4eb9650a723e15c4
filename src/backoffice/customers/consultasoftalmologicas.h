#pragma once
// The ophthalmic consultations of one customer (CLIENTEOFTALMOLOGICO) as the customer screen edits
// them: a cache over the customer's rows, identified by (customer, consultation date, patient).
// Nothing reaches the database until the customer's own save applies the cache inside its
// transaction, so consultations can be entered while a new customer has no code yet ("00000000").
#include <optional>
#include <string>
#include <vector>

#include "backoffice/customers/rotinascadastro.h"

namespace plat::db {
class Connection;
}

class TConsultasOftalmologicas {
public:
    // Reopens the cache with the stored consultations of `codCliente` (pending changes dropped).
    void Abre(plat::db::Connection& conexao, const std::string& codCliente);
    // An empty cache for the code (no reading).
    void AbreVazio(const std::string& codCliente);

    int Quantidade() const { return static_cast<int>(linhas_.size()); }
    const TLinhaTabela& Linha(int i) const { return linhas_.at(i).dados; }
    TLinhaTabela& Linha(int i) { return linhas_.at(i).dados; }
    // The consultation of the key (the date as "dd/mm/yyyy"); -1 when none.
    int Localiza(const std::string& codCliente, const std::string& data, const std::string& paciente) const;
    // A new consultation; answers its index.
    int Acrescenta(const TLinhaTabela& dados);
    void Exclui(int i);

    // Writes the pending deletions, changes and additions on `conexao` (the caller's transaction),
    // every consultation under `codCliente`, the customer's definitive code; a stored one the clerk
    // did not change is not written. The cache is left as it was: a rolled-back save writes it all
    // again. A changed consultation another station deleted since it was read raises
    // plat::db::RegistroAusente.
    void Aplica(plat::db::Connection& conexao, const std::string& codCliente);
    // The caller's transaction was kept: what the last Aplica wrote is now what is stored.
    void Confirma();

    // The date of a row as the key compares it ("dd/mm/yyyy"; empty for none).
    static std::string DataDaLinha(const TLinhaTabela& l);

private:
    struct TConsulta {
        TLinhaTabela dados;
        // The stored key this row was read with; empty for a row added in the cache.
        std::string codOriginal, dataOriginal, pacienteOriginal;
        bool lida = false;
        TLinhaTabela lido;  // the row as stored, for a row read or written
    };
    std::vector<TConsulta> linhas_;
    std::vector<TConsulta> excluidas_;
    std::optional<std::vector<TConsulta>> aplicadas_;  // written by Aplica, not yet kept
};
