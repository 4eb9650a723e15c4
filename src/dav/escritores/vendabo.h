#pragma once
// The DAV business object: the writers record a sale's parts through it (numbers, header,
// payments) inside the transaction they opened on the same connection. It never starts,
// commits or rolls back.
#include <cstdint>
#include <string>

namespace plat::db { class Connection; }
class TVenda;

class TVendaBO {
public:
    explicit TVendaBO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The process-wide object on the shared connection.
    static TVendaBO& getInstancia();
    static TVendaBO& get() { return getInstancia(); }

    // The next DAV (9 digits) or pre-sale (10 digits) number of the branch, zero-filled. The
    // generator restarts once it hands out its last value (never for a billed DAV's draw).
    std::string getNumeroGenerator(const std::string& codEmpresa, std::uint8_t tipoVenda);
    // Inserts the header with a free order code of the branch, and the complement when there is one.
    bool inserirCabecalho(TVenda& venda);
    void alterarCabecalho(TVenda& venda);
    void inserirPagamentos(TVenda& venda);
    // Inserts or updates the document's PAF-ECF D2 register (with its mirror row).
    void gravarRegistroD2(TVenda& venda);

    plat::db::Connection& Conexao() const { return conexao_; }

private:
    plat::db::Connection& conexao_;
};

// "Alter Sequence <name> Restart With 0": the next value drawn is 1.
void ReiniciaGenerator(const std::string& nome, plat::db::Connection& conexao);
