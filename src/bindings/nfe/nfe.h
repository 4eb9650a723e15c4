#pragma once
// Typed view of an NF-e document: root "NFe" in the NF-e namespace, layout 4.00 in its structure,
// with several groups in the element sets of the earlier layouts (ide keeps indPag, dEmi and
// dSaiEnt; med, comb, the places and the ICMS alternatives are those of 3.10). Every value is the
// element's text as written; nothing converts. Elements without a property (infRespTec,
// infNFeSupl, the FCP fields...) stay in the loaded document and are reached through the generic
// node operations. Views are for reading: a missing element or attribute is created empty in the
// document in memory by the reading, and the file is never written back.
//
// The same classes serve both programs; the synchroniser's readers do not use ide/indIntermed,
// ICMS/ICMS61, ICMSTot/qBCMonoRet and vICMSMonoRet or detPag/xPag.
#include <memory>
#include <string>

#include "bindings/nfe/nfe_additional.h"
#include "bindings/nfe/nfe_parties.h"
#include "bindings/nfe/nfe_products.h"
#include "bindings/nfe/nfe_taxes.h"
#include "bindings/nfe/nfe_totals.h"
#include "bindings/nfe/signature.h"
#include "platform/xml/xml.h"

namespace NFe {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// ---- items

class TXMLDet : public plat::TXMLNode {
public:
    MV_XML_ATTR(nItem)
    MV_XML_NODE(TXMLProd, prod)
    MV_XML_NODE(TXMLImposto, imposto)
    MV_XML_NODE(TXMLImpostoDevol, impostoDevol)
    MV_XML_TEXT(infAdProd)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLProd>("prod");
        RegisterChildNode<TXMLImposto>("imposto");
        RegisterChildNode<TXMLImpostoDevol>("impostoDevol");
    }
};

class TXMLDetList : public plat::TXMLNodeCollectionOf<TXMLDet> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLDet>("det"); }
};

// ---- identification and referenced documents

class TXMLRefNF : public plat::TXMLNode {
public:
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(AAMM)
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(mod)
    MV_XML_TEXT(serie)
    MV_XML_TEXT(nNF)
};

class TXMLRefNFP : public plat::TXMLNode {
public:
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(AAMM)
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(IE)
    MV_XML_TEXT(mod)
    MV_XML_TEXT(serie)
    MV_XML_TEXT(nNF)
};

class TXMLRefECF : public plat::TXMLNode {
public:
    MV_XML_TEXT(mod)
    MV_XML_TEXT(nECF)
    MV_XML_TEXT(nCOO)
};

class TXMLNFref : public plat::TXMLNode {
public:
    MV_XML_TEXT(refNFe)
    MV_XML_NODE(TXMLRefNF, refNF)
    MV_XML_NODE(TXMLRefNFP, refNFP)
    MV_XML_TEXT(refCTe)
    MV_XML_NODE(TXMLRefECF, refECF)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLRefNF>("refNF");
        RegisterChildNode<TXMLRefNFP>("refNFP");
        RegisterChildNode<TXMLRefECF>("refECF");
    }
};

class TXMLNFrefList : public plat::TXMLNodeCollectionOf<TXMLNFref> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLNFref>("NFref"); }
};

// Both date pairs are bound: dEmi/dSaiEnt of layout 2.00, dhEmi/dhSaiEnt of 3.10 and 4.00; the
// reader picks them by infNFe's versao.
class TXMLIde : public plat::TXMLNode {
public:
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(cNF)
    MV_XML_TEXT(natOp)
    MV_XML_TEXT(indPag)
    MV_XML_TEXT(mod)
    MV_XML_TEXT(serie)
    MV_XML_TEXT(nNF)
    MV_XML_TEXT(dEmi)
    MV_XML_TEXT(dSaiEnt)
    MV_XML_TEXT(dhEmi)
    MV_XML_TEXT(dhSaiEnt)
    MV_XML_TEXT(tpNF)
    MV_XML_TEXT(idDest)
    MV_XML_TEXT(cMunFG)
    MV_XML_TEXT(tpImp)
    MV_XML_TEXT(tpEmis)
    MV_XML_TEXT(cDV)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(finNFe)
    MV_XML_TEXT(indFinal)
    MV_XML_TEXT(indPres)
    MV_XML_TEXT(indIntermed)
    MV_XML_TEXT(procEmi)
    MV_XML_TEXT(verProc)
    MV_XML_TEXT(dhCont)
    MV_XML_TEXT(xJust)
    TXMLNFrefList* Get_NFref() { return NFref_; }

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLNFref>("NFref");
        NFref_ = CreateCollection<TXMLNFrefList>();
    }

private:
    TXMLNFrefList* NFref_ = nullptr;
};

// ---- the document

class TXMLInfNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLIde, ide)
    MV_XML_NODE(TXMLEmit, emit)
    MV_XML_NODE(TXMLAvulsa, avulsa)
    MV_XML_NODE(TXMLDest, dest)
    MV_XML_NODE(TXMLTLocal, retirada)
    MV_XML_NODE(TXMLTLocal, entrega)
    MV_XML_NODE(TXMLAutXML, autXML)
    TXMLDetList* Get_det() { return det_; }
    MV_XML_NODE(TXMLTotal, total)
    MV_XML_NODE(TXMLTransp, transp)
    MV_XML_NODE(TXMLCobr, cobr)
    MV_XML_NODE(TXMLPag, pag)
    MV_XML_NODE(TXMLInfAdic, infAdic)
    MV_XML_NODE(TXMLExporta, exporta)
    MV_XML_NODE(TXMLCompra, compra)
    MV_XML_NODE(TXMLCana, cana)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIde>("ide");
        RegisterChildNode<TXMLEmit>("emit");
        RegisterChildNode<TXMLAvulsa>("avulsa");
        RegisterChildNode<TXMLDest>("dest");
        RegisterChildNode<TXMLTLocal>("retirada");
        RegisterChildNode<TXMLTLocal>("entrega");
        RegisterChildNode<TXMLAutXML>("autXML");
        RegisterChildNode<TXMLDet>("det");
        RegisterChildNode<TXMLTotal>("total");
        RegisterChildNode<TXMLTransp>("transp");
        RegisterChildNode<TXMLCobr>("cobr");
        RegisterChildNode<TXMLPag>("pag");
        RegisterChildNode<TXMLInfAdic>("infAdic");
        RegisterChildNode<TXMLExporta>("exporta");
        RegisterChildNode<TXMLCompra>("compra");
        RegisterChildNode<TXMLCana>("cana");
        det_ = CreateCollection<TXMLDetList>();
    }

private:
    TXMLDetList* det_ = nullptr;
};

class TXMLTNFe : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLInfNFe, infNFe)
    MV_XML_NODE_NS(nfeSignature::TXMLSignatureType, Signature, plat::kXmlDSigNamespace)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfNFe>("infNFe");
        RegisterChildNodeNS<nfeSignature::TXMLSignatureType>("Signature", plat::kXmlDSigNamespace);
    }
};

// Loads an NF-e file. A file that is missing or does not parse raises plat::EDOMParseError; a root
// other than NFe in the NF-e namespace (a processed nfeProc, a batch, no namespace)
// plat::EIntfCastError "Interface not supported".
std::shared_ptr<TXMLTNFe> LoadNFe(const std::string& fileName);

} // namespace NFe
