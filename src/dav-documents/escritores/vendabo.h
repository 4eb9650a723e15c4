#pragma once
// The DAV business object: the writers record a sale's parts through it (numbers, header,
// payments) inside the transaction they opened on the same connection. It never starts,
// commits or rolls back.
#include <cstdint>
#include <memory>
#include <string>

#include "dav/davpv.h"

namespace plat::db { class Connection; }
class TComppedidoc;
class TGravaLog;
class TItem;
class TPedidoc;
class TPedidoi;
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
    // The sale's complement filled from its header, or nothing without one.
    TComppedidoc* prepararComplemento(TVenda& venda);
    void inserirPagamentos(TVenda& venda);
    // Inserts or updates the document's PAF-ECF D2 register (with its mirror row).
    void gravarRegistroD2(TVenda& venda);
    // The D3 register of an item as the renumbering writes it again.
    std::unique_ptr<TGravaLog> prepararRegistroD3(TItem& item);
    // Inserts, updates or (for a cancelled item) deletes the item's D3 register.
    void gravarRegistroD3(TItem& item);
    // One D4 register: kind 1 insertion (the item's values), 2 change, 4 deletion (the values of
    // the register before the change, when given).
    void gravarRegistroD4(TItem& item, std::uint8_t tipo, const TGravaLog* anterior);
    // The first D3 register of the product in the DAV, or nothing.
    static std::unique_ptr<TGravaLog> buscarRegistroD3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                       const std::string& numDav, const std::string& codProd);
    // Header mirror: mode 1 insert, 2 update, any other delete.
    void gravarEspelhoPedidoC(TVenda& venda, int modo);
    // Item mirror: mode 1 insert or update, 2 update, 4 delete.
    void gravarEspelhoPedidoI(const TPedidoi& linha, TItem& item, int modo);
    // Replaces the document's tabled freights with the list.
    void gravarFretesTabelados(TColPedidocfretes* fretes, bool gravado, TPedidoc& cabecalho);
    // A row of the delivery check when the DAV parameters use it; true when written.
    bool gravarLogPedidoEntrega(TVenda& venda, const std::string& usuario);
    // Renumbers the document's lines after a cancellation and writes the D3 registers again.
    bool ajustarSequencialItens(TVenda& venda);
    // DAV number when missing, validity date, removal of the old quote the document came from.
    void prepararDocumentoDAV(TVenda& venda, const std::string& tabela, const std::string& chave);
    void atualizarReserva(TVenda& venda);
    int getVezesImpresso(TVenda& venda);
    bool setVezesImpresso(TVenda& venda, int vezes);
    void prepararDocumentosAmbiente(TItem& item);
    // Mode 1 insert, 2 replace, 4 delete; true without environments.
    bool gravarDocumentoAmbiente(TItem& item, int modo);
    // The closing row of the DAV when it generated credit or change, else none.
    void inserirEncerramento(TVenda& venda);

    plat::db::Connection& Conexao() const { return conexao_; }

private:
    plat::db::Connection& conexao_;
};

// "Alter Sequence <name> Restart With 0": the next value drawn is 1.
void ReiniciaGenerator(const std::string& nome, plat::db::Connection& conexao);
