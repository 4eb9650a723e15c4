#pragma once
// Orvalen's point-of-sale start: the controller, the settings and the connection when missing;
// then, only with an open connection, the point-of-sale data module and the fiscal device of the
// settings, bound to its library, with its payment totalisers read.
#include <memory>

namespace plat::db { class Connection; }

// Registers what this program links: the Firebird data module (the device classes of the
// drivers register themselves through their own libraries' registration routines).
void RegistraModulosOrvalen();

// True when the connection is open and the data module exists. Once the module exists it holds the
// process's attachment (the TConexao one) and the start's closed connection is released. A device the settings do not
// name, or whose library cannot be bound (the cause is shown), leaves the global device empty.
bool CarregaConfiguracaoPdv(std::unique_ptr<plat::db::Connection>& conexao);
