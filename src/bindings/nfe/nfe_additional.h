/*
 * Gives typed access to optional groups of an invoice by pairing XML tags with classes. A leaf
 * class just lists its texts and attributes; a class with child groups also registers them in
 * AfterConstruction, before its typed children are used. The daily sugar-cane records repeat, so
 * they go through a list class instead of a single node.
 */
#pragma once
// NF-e view: additional information, export, purchase and the monthly sugar-cane record
// (children of infNFe). obsCont, obsFisco, procRef and deduc are single nodes: the first such
// element; the others are reached through the generic child operations.
#include "platform/xml/xml.h"

namespace NFe {

class TXMLObsCont : public plat::TXMLNode {
public:
    MV_XML_ATTR(xCampo)
    MV_XML_TEXT(xTexto)
};

class TXMLObsFisco : public plat::TXMLNode {
public:
    MV_XML_ATTR(xCampo)
    MV_XML_TEXT(xTexto)
};

class TXMLProcRef : public plat::TXMLNode {
public:
    MV_XML_TEXT(nProc)
    MV_XML_TEXT(indProc)
};

class TXMLInfAdic : public plat::TXMLNode {
public:
    MV_XML_TEXT(infAdFisco)
    MV_XML_TEXT(infCpl)
    MV_XML_NODE(TXMLObsCont, obsCont)
    MV_XML_NODE(TXMLObsFisco, obsFisco)
    MV_XML_NODE(TXMLProcRef, procRef)

protected:
    // Each tag here has to match its node property above letter for letter, since XML names are
    // case-sensitive.
    void AfterConstruction() override {
        RegisterChildNode<TXMLObsCont>("obsCont");
        RegisterChildNode<TXMLObsFisco>("obsFisco");
        RegisterChildNode<TXMLProcRef>("procRef");
    }
};

class TXMLExporta : public plat::TXMLNode {
public:
    MV_XML_TEXT(UFSaidaPais)
    MV_XML_TEXT(xLocExporta)
    MV_XML_TEXT(xLocDespacho)
};

class TXMLCompra : public plat::TXMLNode {
public:
    MV_XML_TEXT(xNEmp)
    MV_XML_TEXT(xPed)
    MV_XML_TEXT(xCont)
};

class TXMLForDia : public plat::TXMLNode {
public:
    MV_XML_ATTR(dia)
    MV_XML_TEXT(qtde)
};

class TXMLForDiaList : public plat::TXMLNodeCollectionOf<TXMLForDia> {
protected:
    // Tells the collection which child elements are its items and which class they take.
    void AfterConstruction() override { SetItemTag<TXMLForDia>("forDia"); }
};

class TXMLDeduc : public plat::TXMLNode {
public:
    MV_XML_TEXT(xDed)
    MV_XML_TEXT(vDed)
};

class TXMLCana : public plat::TXMLNode {
public:
    MV_XML_TEXT(safra)
    MV_XML_TEXT(ref)
    TXMLForDiaList* Get_forDia() { return forDia_; }
    MV_XML_TEXT(qTotMes)
    MV_XML_TEXT(qTotAnt)
    MV_XML_TEXT(qTotGer)
    MV_XML_NODE(TXMLDeduc, deduc)
    MV_XML_TEXT(vFor)
    MV_XML_TEXT(vTotDed)
    MV_XML_TEXT(vLiqFor)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLForDia>("forDia");
        RegisterChildNode<TXMLDeduc>("deduc");
        // Comes after forDia is registered, so the tag already has its item class when the list is
        // made.
        forDia_ = CreateCollection<TXMLForDiaList>();
    }

private:
    // Null until AfterConstruction has run; this class does not delete the list.
    TXMLForDiaList* forDia_ = nullptr;
};

} // namespace NFe
