/*
 * Starts each customer upload from its own new XML 1.0 document, so calls share no fields.
 */
#include "sync-payloads/bindings/cliente.h"

namespace cliente {

std::shared_ptr<TXMLClienteType> Newcliente() {
    return plat::GetDocBinding<TXMLClienteType>(plat::NewXMLDocument("1.0"), "cliente", "");
}

} // namespace cliente
