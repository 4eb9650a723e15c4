#pragma once
// Upload document "cliente": one customer registered at the till. Built only, never loaded;
// element order is the order of first touch (see platform/xml/xml.h).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace cliente {

class TXMLClienteType : public plat::TXMLNode {
public:
    MV_XML_INT(idCliente)
    // The whole 64-bit web id as its decimal text.
    void Set_idCliente(std::int64_t value) { SetChildText("idCliente", std::to_string(value)); }
    MV_XML_TEXT(codigo)
    MV_XML_TEXT(nome)
    MV_XML_TEXT(cpfCnpj)
    MV_XML_TEXT(logradouro)
    MV_XML_TEXT(numero)
    MV_XML_TEXT(bairro)
    MV_XML_TEXT(uf)
    MV_XML_TEXT(cep)
    MV_XML_INT(codigoIbge)
    MV_XML_TEXT(inscricaoEstadual)
    MV_XML_TEXT(email)
    MV_XML_TEXT(dataNascimento)
    MV_XML_TEXT(telefone)
    MV_XML_TEXT(celular)
};

// A new document whose root "cliente" is bound to TXMLClienteType.
std::shared_ptr<TXMLClienteType> Newcliente();

} // namespace cliente
