#pragma once
// The factory of DAV-family writers, and what the order conversion uses of the customer
// business object.
#include <memory>
#include <string>

#include "dav/tipovenda.h"

namespace plat::db { class Connection; }
class TCliente;

class TParamdav;

class TFactoryDAV {
public:
    // The writer of a sale type on the connection, or nothing (types 3, 4, 5, 7, 8, 9 and above
    // 10). The DAV parameters decide between a plain and an on-line writer; a billed DAV with a
    // marker outside PAF-ECF is billed, otherwise recorded as a DAV.
    static std::shared_ptr<ITipoVenda> getTipoVenda(plat::db::Connection& conexao, int tipoVenda,
                                                    const TParamdav* parametros, const std::string& marcador);
};

// The sale's own reader of a customer; the back office's customer business object is another
// class, with another name (programs link both).
class TClienteBOVenda {
public:
    static TClienteBOVenda& get();
    // The customer with its complement on the shared connection; nothing when absent.
    std::unique_ptr<TCliente> getCliente(const std::string& codCliente);

private:
    TClienteBOVenda() = default;
};
