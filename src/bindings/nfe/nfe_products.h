/*
 * Describes what an item sells, as a tree rooted at TXMLProd. Single groups are node properties,
 * while elements that may repeat are reached through collections that TXMLProd creates in
 * AfterConstruction and hands out as plain pointers. Each collection names its own item tag, and
 * the parent registers the same tag with the same class, so the two places have to change
 * together. Quantities, prices and dates are plain text here, so a reader does its own conversion
 * and copes with empty strings.
 */
#pragma once
// NF-e view: the product group of an item (prod) with its import declaration, export details,
// traceability batches and the groups only some products carry (vehicle, medicine, weapon,
// fuel). med and comb keep the 3.10 element sets; DI and adi are single nodes (the first one).
#include <string>

#include "platform/xml/xml.h"

namespace NFe {

class TXMLVeicProd : public plat::TXMLNode {
public:
    MV_XML_TEXT(tpOp)
    MV_XML_TEXT(chassi)
    MV_XML_TEXT(cCor)
    MV_XML_TEXT(xCor)
    MV_XML_TEXT(pot)
    MV_XML_TEXT(cilin)
    MV_XML_TEXT(pesoL)
    MV_XML_TEXT(pesoB)
    MV_XML_TEXT(nSerie)
    MV_XML_TEXT(tpComb)
    MV_XML_TEXT(nMotor)
    MV_XML_TEXT(CMT)
    MV_XML_TEXT(dist)
    MV_XML_TEXT(anoMod)
    MV_XML_TEXT(anoFab)
    MV_XML_TEXT(tpPint)
    MV_XML_TEXT(tpVeic)
    MV_XML_TEXT(espVeic)
    MV_XML_TEXT(VIN)
    MV_XML_TEXT(condVeic)
    MV_XML_TEXT(cMod)
    MV_XML_TEXT(cCorDENATRAN)
    MV_XML_TEXT(lota)
    MV_XML_TEXT(tpRest)
};

class TXMLMed : public plat::TXMLNode {
public:
    MV_XML_TEXT(nLote)
    MV_XML_TEXT(qLote)
    MV_XML_TEXT(dFab)
    MV_XML_TEXT(dVal)
    MV_XML_TEXT(vPMC)
};

class TXMLMedList : public plat::TXMLNodeCollectionOf<TXMLMed> {
protected:
    // The tag and class repeat what TXMLProd registers for med; a mismatch would leave the list
    // and its parent disagreeing about the item type.
    void AfterConstruction() override { SetItemTag<TXMLMed>("med"); }
};

class TXMLArma : public plat::TXMLNode {
public:
    MV_XML_TEXT(tpArma)
    MV_XML_TEXT(nSerie)
    MV_XML_TEXT(nCano)
    MV_XML_TEXT(descr)
};

class TXMLArmaList : public plat::TXMLNodeCollectionOf<TXMLArma> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLArma>("arma"); }
};

class TXMLCIDE : public plat::TXMLNode {
public:
    MV_XML_TEXT(qBCProd)
    MV_XML_TEXT(vAliqProd)
    MV_XML_TEXT(vCIDE)
};

// CIDE is a nested group of its own, so its amounts are reached through the CIDE node and not
// beside cProdANP.
class TXMLComb : public plat::TXMLNode {
public:
    MV_XML_TEXT(cProdANP)
    MV_XML_TEXT(pMixGN)
    MV_XML_TEXT(CODIF)
    MV_XML_TEXT(qTemp)
    MV_XML_TEXT(UFCons)
    MV_XML_NODE(TXMLCIDE, CIDE)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLCIDE>("CIDE"); }
};

// The NVE codes of prod. An item without text has no value: reading it raises
// plat::EVariantTypeCastError rather than giving "".
class TXMLNVEList : public plat::TXMLNodeCollection {
public:
    std::string Items(int index) { return ItemValue(index); }
    plat::TXMLNode* Add(const std::string& nve) { return AddValue(nve); }
    plat::TXMLNode* Insert(int index, const std::string& nve) { return InsertValue(index, nve); }

protected:
    // The items are bare text elements with no class of their own, hence a text tag here and no
    // RegisterChildNode for NVE in TXMLProd.
    void AfterConstruction() override { SetTextItemTag("NVE"); }
};

class TXMLAdi : public plat::TXMLNode {
public:
    MV_XML_TEXT(nAdicao)
    MV_XML_TEXT(nSeqAdic)
    MV_XML_TEXT(cFabricante)
    MV_XML_TEXT(vDescDI)
    MV_XML_TEXT(nDraw)
};

class TXMLDI : public plat::TXMLNode {
public:
    MV_XML_TEXT(nDI)
    MV_XML_TEXT(dDI)
    MV_XML_TEXT(xLocDesemb)
    MV_XML_TEXT(UFDesemb)
    MV_XML_TEXT(dDesemb)
    MV_XML_TEXT(tpViaTransp)
    MV_XML_TEXT(vAFRMM)
    MV_XML_TEXT(tpIntermedio)
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(UFTerceiro)
    MV_XML_TEXT(cExportador)
    MV_XML_NODE(TXMLAdi, adi)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLAdi>("adi"); }
};

class TXMLExportInd : public plat::TXMLNode {
public:
    MV_XML_TEXT(nRE)
    MV_XML_TEXT(chNFe)
    MV_XML_TEXT(qExport)
};

// exportInd is a single node inside a repeated detExport: a document with three detExport elements
// gives three list items, each with its own exportInd.
class TXMLDetExport : public plat::TXMLNode {
public:
    MV_XML_TEXT(nDraw)
    MV_XML_NODE(TXMLExportInd, exportInd)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLExportInd>("exportInd"); }
};

class TXMLDetExportList : public plat::TXMLNodeCollectionOf<TXMLDetExport> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLDetExport>("detExport"); }
};

class TXMLRastro : public plat::TXMLNode {
public:
    MV_XML_TEXT(nLote)
    MV_XML_TEXT(qLote)
    MV_XML_TEXT(dFab)
    MV_XML_TEXT(dVal)
    MV_XML_TEXT(cAgreg)
};

class TXMLRastroList : public plat::TXMLNodeCollectionOf<TXMLRastro> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLRastro>("rastro"); }
};

// Holds the quantity twice, in the commercial unit (uCom, qCom, vUnCom) and in the taxable unit
// (uTrib, qTrib, vUnTrib). For example, 2 boxes at 60.00 may also appear as 24 pieces at 5.00,
// both worth 120.00, so a reader must not mix a quantity from one set with a price from the other.
class TXMLProd : public plat::TXMLNode {
public:
    MV_XML_TEXT(cProd)
    MV_XML_TEXT(cEAN)
    MV_XML_TEXT(xProd)
    MV_XML_TEXT(NCM)
    TXMLNVEList* Get_NVE() { return NVE_; }
    MV_XML_TEXT(EXTIPI)
    MV_XML_TEXT(CFOP)
    MV_XML_TEXT(uCom)
    MV_XML_TEXT(qCom)
    MV_XML_TEXT(vUnCom)
    MV_XML_TEXT(vProd)
    MV_XML_TEXT(cEANTrib)
    MV_XML_TEXT(uTrib)
    MV_XML_TEXT(qTrib)
    MV_XML_TEXT(vUnTrib)
    MV_XML_TEXT(vFrete)
    MV_XML_TEXT(vSeg)
    MV_XML_TEXT(vDesc)
    MV_XML_TEXT(vOutro)
    MV_XML_TEXT(indTot)
    MV_XML_NODE(TXMLDI, DI)
    TXMLDetExportList* Get_detExport() { return detExport_; }
    MV_XML_TEXT(xPed)
    MV_XML_TEXT(nItemPed)
    MV_XML_TEXT(nFCI)
    TXMLRastroList* Get_rastro() { return rastro_; }
    MV_XML_NODE(TXMLVeicProd, veicProd)
    TXMLMedList* Get_med() { return med_; }
    TXMLArmaList* Get_arma() { return arma_; }
    MV_XML_NODE(TXMLComb, comb)
    MV_XML_TEXT(nRECOPI)

protected:
    // Registers the child classes first and creates the lists afterwards, so each typed item tag
    // is known by the time its list exists.
    void AfterConstruction() override {
        // DI is registered but gets no collection, which is why it is exposed as a node and not as
        // a list.
        RegisterChildNode<TXMLDI>("DI");
        RegisterChildNode<TXMLDetExport>("detExport");
        RegisterChildNode<TXMLRastro>("rastro");
        RegisterChildNode<TXMLVeicProd>("veicProd");
        RegisterChildNode<TXMLMed>("med");
        RegisterChildNode<TXMLArma>("arma");
        RegisterChildNode<TXMLComb>("comb");
        NVE_ = CreateCollection<TXMLNVEList>();
        detExport_ = CreateCollection<TXMLDetExportList>();
        med_ = CreateCollection<TXMLMedList>();
        rastro_ = CreateCollection<TXMLRastroList>();
        arma_ = CreateCollection<TXMLArmaList>();
    }

private:
    // These pointers stay null until AfterConstruction fills them, and the class does not delete
    // what they point to.
    TXMLNVEList* NVE_ = nullptr;
    TXMLDetExportList* detExport_ = nullptr;
    TXMLMedList* med_ = nullptr;
    TXMLRastroList* rastro_ = nullptr;
    TXMLArmaList* arma_ = nullptr;
};

} // namespace NFe
