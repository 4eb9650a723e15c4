#pragma once
// Imported agreement payments "convenios" of an order, as the order web service answers them.
// No namespace. Not the agreements list of the upload document (cupom::TXMLConveniosType).
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace XMLConvenio {

// The payment terms of one agreement payment.
class TXMLCondPagType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CodPrazo)
    MV_XML_TEXT(Descricao)
    MV_XML_INT(PRAZO1)
    MV_XML_INT(PRAZO2)
    MV_XML_INT(PRAZO3)
    MV_XML_INT(PRAZO4)
    MV_XML_INT(PRAZO5)
    MV_XML_INT(PRAZO6)
    MV_XML_INT(PRAZO7)
    MV_XML_INT(PRAZO8)
    MV_XML_INT(PRAZO9)
    MV_XML_INT(PRAZO10)
    MV_XML_INT(PRAZO11)
    MV_XML_INT(PRAZO12)
    MV_XML_INT(PRAZO13)
    MV_XML_TEXT(PERCENT1)
    MV_XML_TEXT(PERCENT2)
    MV_XML_TEXT(PERCENT3)
    MV_XML_TEXT(PERCENT4)
    MV_XML_TEXT(PERCENT5)
    MV_XML_TEXT(PERCENT6)
    MV_XML_TEXT(PERCENT7)
    MV_XML_TEXT(PERCENT8)
    MV_XML_TEXT(PERCENT9)
    MV_XML_TEXT(PERCENT10)
    MV_XML_TEXT(PERCENT11)
    MV_XML_TEXT(PERCENT12)
    MV_XML_TEXT(PERCENT13)
    MV_XML_TEXT(AumentoPreco1)
    MV_XML_TEXT(GeraLancCh)
    MV_XML_INT(VencerNoDia)
    MV_XML_INT(Carencia)
    MV_XML_INT(NumParcs)
};

class TXMLConvenioType : public plat::TXMLNode {
public:
    MV_XML_TEXT(codConvenio)
    MV_XML_TEXT(matricula)
    MV_XML_TEXT(conveniado)
    MV_XML_TEXT(valor)
    MV_XML_TEXT(DescConvenio)
    MV_XML_TEXT(codCliente)
    MV_XML_INT(DiaVencCon)
    MV_XML_TEXT(PercDesc)
    MV_XML_TEXT(CodDocto)
    MV_XML_TEXT(ContaCxaCartCon)
    MV_XML_TEXT(ConvPromoOper)
    MV_XML_TEXT(ConvenioDebito)
    MV_XML_TEXT(Protocolo)
    MV_XML_TEXT(CodigoAutorizacao)
    MV_XML_TEXT(DoctoAutorizacao)
    MV_XML_TEXT(DescTotalizCon)
    MV_XML_TEXT(CodiTotalizCon)
    MV_XML_NODE(TXMLCondPagType, condPag)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLCondPagType>("condPag"); }
};

class TXMLConveniosType : public plat::TXMLNodeCollectionOf<TXMLConvenioType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLConvenioType>("convenio"); }
};

// The root of a parsed document bound as "convenios" (created empty when the document has none);
// another root raises plat::EIntfCastError.
std::shared_ptr<TXMLConveniosType> Getconvenios(const std::shared_ptr<plat::TXMLDocument>& doc);

} // namespace XMLConvenio
