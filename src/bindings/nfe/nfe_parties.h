#pragma once
// NF-e view: the issuer, the loose invoice's tax office, the recipient, the pick-up and delivery
// places and the persons authorised to download the document (children of infNFe).
#include "platform/xml/xml.h"

namespace NFe {

class TXMLTEnderEmi : public plat::TXMLNode {
public:
    MV_XML_TEXT(xLgr)
    MV_XML_TEXT(nro)
    MV_XML_TEXT(xCpl)
    MV_XML_TEXT(xBairro)
    MV_XML_TEXT(cMun)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
    MV_XML_TEXT(CEP)
    MV_XML_TEXT(cPais)
    MV_XML_TEXT(xPais)
    MV_XML_TEXT(fone)
};

class TXMLEmit : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(xNome)
    MV_XML_TEXT(xFant)
    MV_XML_NODE(TXMLTEnderEmi, enderEmit)
    MV_XML_TEXT(IE)
    MV_XML_TEXT(IEST)
    MV_XML_TEXT(IM)
    MV_XML_TEXT(CNAE)
    MV_XML_TEXT(CRT)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLTEnderEmi>("enderEmit"); }
};

class TXMLAvulsa : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(xOrgao)
    MV_XML_TEXT(matr)
    MV_XML_TEXT(xAgente)
    MV_XML_TEXT(fone)
    MV_XML_TEXT(UF)
    MV_XML_TEXT(nDAR)
    MV_XML_TEXT(dEmi)
    MV_XML_TEXT(vDAR)
    MV_XML_TEXT(repEmi)
    MV_XML_TEXT(dPag)
};

// The recipient's address: the same elements as the issuer's, but the layout's other type, so a
// class of its own.
class TXMLTEndereco : public plat::TXMLNode {
public:
    MV_XML_TEXT(xLgr)
    MV_XML_TEXT(nro)
    MV_XML_TEXT(xCpl)
    MV_XML_TEXT(xBairro)
    MV_XML_TEXT(cMun)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
    MV_XML_TEXT(CEP)
    MV_XML_TEXT(cPais)
    MV_XML_TEXT(xPais)
    MV_XML_TEXT(fone)
};

class TXMLDest : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(idEstrangeiro)
    MV_XML_TEXT(xNome)
    MV_XML_NODE(TXMLTEndereco, enderDest)
    MV_XML_TEXT(indIEDest)
    MV_XML_TEXT(IE)
    MV_XML_TEXT(ISUF)
    MV_XML_TEXT(IM)
    MV_XML_TEXT(email)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLTEndereco>("enderDest"); }
};

// retirada and entrega, in the 3.10 form of the place (no name, CEP, country, telephone, e-mail
// or IE: those stay reachable through the generic node operations only).
class TXMLTLocal : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(xLgr)
    MV_XML_TEXT(nro)
    MV_XML_TEXT(xCpl)
    MV_XML_TEXT(xBairro)
    MV_XML_TEXT(cMun)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
};

class TXMLAutXML : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
};

} // namespace NFe
