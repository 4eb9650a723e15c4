#pragma once
// Imported order header "Pedido", as the order web service answers it. No namespace; every value
// is text, converted by the reader.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace XmlPedidoCabecalho {

// The payment totals of the order's closing.
class TXMLEnceFatType : public plat::TXMLNode {
public:
    MV_XML_TEXT(Vlrcartao)
    MV_XML_TEXT(Vlrreceber)
    MV_XML_TEXT(Vlrcheques)
    MV_XML_TEXT(Vlrconvenio)
    MV_XML_TEXT(Vlrdinheiro)
    MV_XML_TEXT(Vlrfinanc)
};

class TXMLPedidoType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CodEmpresa)
    MV_XML_TEXT(CodPedido)
    MV_XML_TEXT(TipoPedido)
    MV_XML_TEXT(CodCliente)
    MV_XML_TEXT(NomeCliente)
    MV_XML_TEXT(CPFCNPJCli)
    MV_XML_TEXT(CodVendedor)
    MV_XML_TEXT(CodVendedor2)
    MV_XML_TEXT(DescontoValor)
    MV_XML_TEXT(DescontoPerc)
    MV_XML_TEXT(Acrescimo)
    MV_XML_TEXT(TotalPedido)
    MV_XML_TEXT(DataPedido)
    MV_XML_TEXT(CodPrazo)
    MV_XML_TEXT(Observacao)
    MV_XML_TEXT(CodigoMidia)
    MV_XML_TEXT(DescCredito)
    MV_XML_TEXT(CreditoTroca)
    MV_XML_TEXT(Faturado)
    MV_XML_NODE(TXMLEnceFatType, EnceFat)
    MV_XML_TEXT(COO)
    MV_XML_TEXT(COOImpFiscal)
    MV_XML_TEXT(NumECF)
    MV_XML_TEXT(CodPedidoVenda)
    MV_XML_TEXT(StatusPedido)
    MV_XML_TEXT(Conferido)
    MV_XML_TEXT(TipoFrete)
    MV_XML_TEXT(Frete)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLEnceFatType>("EnceFat"); }
};

// The root of a parsed document bound as "Pedido" (created empty when the document has none);
// another root raises plat::EIntfCastError.
std::shared_ptr<TXMLPedidoType> GetPedido(const std::shared_ptr<plat::TXMLDocument>& doc);

} // namespace XmlPedidoCabecalho
