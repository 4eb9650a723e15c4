#pragma once
// Imported order items "ListaItem", as the order web service answers them. No namespace; the
// items are the root's "Item" children.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace XmlPedidoItem {

class TXMLItemType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CodPedido)
    MV_XML_TEXT(CodProd)
    MV_XML_TEXT(CodGrade)
    MV_XML_TEXT(AliqIcm)
    MV_XML_TEXT(BaseIcm)
    MV_XML_TEXT(AliqIss)
    MV_XML_TEXT(DescontoVlr)
    MV_XML_TEXT(AcrescimoVlr)
    MV_XML_TEXT(PrecoUnit)
    MV_XML_TEXT(PrecoTabela)
    MV_XML_TEXT(Quantidade)
    MV_XML_TEXT(UnidadeSaida)
    MV_XML_TEXT(CodTVenda)
    MV_XML_INT(Operacao)
    MV_XML_TEXT(Serie)
    MV_XML_TEXT(Contrato)
    MV_XML_TEXT(Fone)
    MV_XML_INT(CodPromo)
    MV_XML_TEXT(Tabela)
    MV_XML_TEXT(ControleSerie)
    MV_XML_TEXT(AutRefidelizacao)
    MV_XML_TEXT(TotalRateado)
    MV_XML_TEXT(ClaroTeste)
    MV_XML_TEXT(Cancelado)
    MV_XML_TEXT(Estoque)
};

class TXMLListaItemType : public plat::TXMLNodeCollectionOf<TXMLItemType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLItemType>("Item"); }
};

// The root of a parsed document bound as "ListaItem" (created empty when the document has none);
// another root raises plat::EIntfCastError.
std::shared_ptr<TXMLListaItemType> GetListaItem(const std::shared_ptr<plat::TXMLDocument>& doc);

} // namespace XmlPedidoItem
