/*
 * Maps the totals, transport, billing and payment groups of an invoice onto C++ classes that
 * mirror the XML elements. Leaf values are declared as text, so nothing here parses a number, adds
 * up a total or checks a field. A class with child elements ties each tag to its class in
 * AfterConstruction, and an element that repeats also gets a collection, created there and handed
 * out by a getter as a plain pointer.
 */
#pragma once
// NF-e view: totals, transport with its volumes, billing and payment (children of infNFe).
// Elements of later layouts that have no property here (vFCP..., vIPIDevol of the totals, indPag
// of detPag, tpIntegra of card) stay untouched in a loaded document.
#include "platform/xml/xml.h"

namespace NFe {

// ---- totals

class TXMLICMSTot : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(vFCPUFDest)
    MV_XML_TEXT(vICMSUFDest)
    MV_XML_TEXT(vICMSUFRemet)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(vST)
    MV_XML_TEXT(qBCMonoRet)
    MV_XML_TEXT(vICMSMonoRet)
    MV_XML_TEXT(vProd)
    MV_XML_TEXT(vFrete)
    MV_XML_TEXT(vSeg)
    MV_XML_TEXT(vDesc)
    MV_XML_TEXT(vII)
    MV_XML_TEXT(vIPI)
    MV_XML_TEXT(vPIS)
    MV_XML_TEXT(vCOFINS)
    MV_XML_TEXT(vOutro)
    MV_XML_TEXT(vNF)
    MV_XML_TEXT(vTotTrib)
};

class TXMLISSQNtot : public plat::TXMLNode {
public:
    MV_XML_TEXT(vServ)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vISS)
    MV_XML_TEXT(vPIS)
    MV_XML_TEXT(vCOFINS)
    MV_XML_TEXT(dCompet)
    MV_XML_TEXT(vDeducao)
    MV_XML_TEXT(vOutro)
    MV_XML_TEXT(vDescIncond)
    MV_XML_TEXT(vDescCond)
    MV_XML_TEXT(vISSRet)
    MV_XML_TEXT(cRegTrib)
};

class TXMLRetTrib : public plat::TXMLNode {
public:
    MV_XML_TEXT(vRetPIS)
    MV_XML_TEXT(vRetCOFINS)
    MV_XML_TEXT(vRetCSLL)
    MV_XML_TEXT(vBCIRRF)
    MV_XML_TEXT(vIRRF)
    MV_XML_TEXT(vBCRetPrev)
    MV_XML_TEXT(vRetPrev)
};

class TXMLTotal : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLICMSTot, ICMSTot)
    MV_XML_NODE(TXMLISSQNtot, ISSQNtot)
    MV_XML_NODE(TXMLRetTrib, retTrib)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLICMSTot>("ICMSTot");
        RegisterChildNode<TXMLISSQNtot>("ISSQNtot");
        RegisterChildNode<TXMLRetTrib>("retTrib");
    }
};

// ---- volumes

class TXMLLacres : public plat::TXMLNode {
public:
    MV_XML_TEXT(nLacre)
};

// The repeated element is lacres itself, and each one wraps its own nLacre, so two numbers mean
// two items, not one item with two values.
class TXMLLacresList : public plat::TXMLNodeCollectionOf<TXMLLacres> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLLacres>("lacres"); }
};

class TXMLVol : public plat::TXMLNode {
public:
    MV_XML_TEXT(qVol)
    MV_XML_TEXT(esp)
    MV_XML_TEXT(marca)
    MV_XML_TEXT(nVol)
    MV_XML_TEXT(pesoL)
    MV_XML_TEXT(pesoB)
    TXMLLacresList* Get_lacres() { return lacres_; }

protected:
    // The tag lacres is given twice, here with the item class and in the list's SetItemTag. The
    // two must name the same tag and class, or the node and its list would disagree about what an
    // item is.
    void AfterConstruction() override {
        RegisterChildNode<TXMLLacres>("lacres");
        lacres_ = CreateCollection<TXMLLacresList>();
    }

private:
    // Null until AfterConstruction has run. CreateCollection supplies the object and this class
    // never deletes it, so callers of Get_lacres only borrow the pointer.
    TXMLLacresList* lacres_ = nullptr;
};

class TXMLVolList : public plat::TXMLNodeCollectionOf<TXMLVol> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLVol>("vol"); }
};

// ---- transport

class TXMLTransporta : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(xNome)
    MV_XML_TEXT(IE)
    MV_XML_TEXT(xEnder)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
};

class TXMLRetTransp : public plat::TXMLNode {
public:
    MV_XML_TEXT(vServ)
    MV_XML_TEXT(vBCRet)
    MV_XML_TEXT(pICMSRet)
    MV_XML_TEXT(vICMSRet)
    MV_XML_TEXT(CFOP)
    MV_XML_TEXT(cMunFG)
};

// The road vehicle (veicTransp) and every trailer (reboque): one class for both places.
class TXMLTVeiculo : public plat::TXMLNode {
public:
    MV_XML_TEXT(placa)
    MV_XML_TEXT(UF)
    MV_XML_TEXT(RNTC)
};

// Bound to the tag reboque alone, though the item class also serves veicTransp, so the single
// vehicle is not one of the items.
class TXMLTVeiculoList : public plat::TXMLNodeCollectionOf<TXMLTVeiculo> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTVeiculo>("reboque"); }
};

class TXMLTransp : public plat::TXMLNode {
public:
    MV_XML_TEXT(modFrete)
    MV_XML_NODE(TXMLTransporta, transporta)
    MV_XML_NODE(TXMLRetTransp, retTransp)
    MV_XML_NODE(TXMLTVeiculo, veicTransp)
    TXMLTVeiculoList* Get_reboque() { return reboque_; }
    MV_XML_TEXT(vagao)
    MV_XML_TEXT(balsa)
    TXMLVolList* Get_vol() { return vol_; }

protected:
    // Three single groups and two repeated ones. veicTransp and reboque are registered with the
    // same class under different tags, so the tag, not the type, tells which place a node came
    // from.
    void AfterConstruction() override {
        RegisterChildNode<TXMLTransporta>("transporta");
        RegisterChildNode<TXMLRetTransp>("retTransp");
        RegisterChildNode<TXMLTVeiculo>("veicTransp");
        RegisterChildNode<TXMLTVeiculo>("reboque");
        RegisterChildNode<TXMLVol>("vol");
        reboque_ = CreateCollection<TXMLTVeiculoList>();
        vol_ = CreateCollection<TXMLVolList>();
    }

private:
    TXMLTVeiculoList* reboque_ = nullptr;
    TXMLVolList* vol_ = nullptr;
};

// ---- billing

class TXMLFat : public plat::TXMLNode {
public:
    MV_XML_TEXT(nFat)
    MV_XML_TEXT(vOrig)
    MV_XML_TEXT(vDesc)
    MV_XML_TEXT(vLiq)
};

class TXMLDup : public plat::TXMLNode {
public:
    MV_XML_TEXT(nDup)
    MV_XML_TEXT(dVenc)
    MV_XML_TEXT(vDup)
};

class TXMLDupList : public plat::TXMLNodeCollectionOf<TXMLDup> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLDup>("dup"); }
};

class TXMLCobr : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLFat, fat)
    TXMLDupList* Get_dup() { return dup_; }

protected:
    // fat is a single node reached through its property, while dup may repeat and so gets a list
    // besides its registration.
    void AfterConstruction() override {
        RegisterChildNode<TXMLFat>("fat");
        RegisterChildNode<TXMLDup>("dup");
        dup_ = CreateCollection<TXMLDupList>();
    }

private:
    TXMLDupList* dup_ = nullptr;
};

// ---- payment

class TXMLCard : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(tBand)
    MV_XML_TEXT(cAut)
};

class TXMLDetPag : public plat::TXMLNode {
public:
    MV_XML_TEXT(tPag)
    MV_XML_TEXT(xPag)
    MV_XML_TEXT(vPag)
    MV_XML_NODE(TXMLCard, card)

protected:
    // card is a single child of each detPag, so registering its class is enough and no collection
    // is created.
    void AfterConstruction() override { RegisterChildNode<TXMLCard>("card"); }
};

class TXMLDetPagList : public plat::TXMLNodeCollectionOf<TXMLDetPag> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLDetPag>("detPag"); }
};

// vTroco belongs to the payment group as a whole and stands beside the detPag items, not inside
// one of them.
class TXMLPag : public plat::TXMLNode {
public:
    TXMLDetPagList* Get_detPag() { return detPag_; }
    MV_XML_TEXT(vTroco)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLDetPag>("detPag");
        detPag_ = CreateCollection<TXMLDetPagList>();
    }

private:
    TXMLDetPagList* detPag_ = nullptr;
};

} // namespace NFe
