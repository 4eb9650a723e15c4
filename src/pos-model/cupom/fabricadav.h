#pragma once
// What the order conversion uses of the DAV-family writers and of the customer business object.
// Declared here with what the conversion calls; their owners (the DAV writers and the customer
// registry) fill them in.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TCliente;

// A DAV-family writer: adds items, records the sale, numbers the document.
class ITipoVenda {
public:
    virtual ~ITipoVenda() = default;
};

class TFactoryDAV {
public:
    // The writer of a sale type; type 5 (an order made from a coupon) has none.
    static void getTipoVenda(plat::db::Connection& conexao, int tipoVenda, std::unique_ptr<ITipoVenda>& escritor);
};

class TClienteBO {
public:
    static TClienteBO& get();
    // The customer with its complement on the shared connection; nothing when absent.
    std::unique_ptr<TCliente> getCliente(const std::string& codCliente);

private:
    TClienteBO() = default;
};
