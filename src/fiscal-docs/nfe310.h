#pragma once
// NFC-e notes of the 3.10 NF-e layout, as the DANFE NFC-e printout reads them: the subset of the
// layout that the printout uses, root "NFe" in the NF-e namespace. Elements outside the subset
// stay reachable through the generic node interface only.
//
// Several elements the published layout types as text are integers here (cNF, CEP, fone, uTrib,
// NCM, CFOP...): an 11-digit telephone overflows and a unit made of letters does not convert.
// Nothing in the printout reads those.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace NFe310 {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

class TXMLIdeType : public plat::TXMLNode {
public:
    MV_XML_INT(cUF)
    MV_XML_INT(cNF)
    MV_XML_TEXT(natOp)
    MV_XML_INT(indPag)
    MV_XML_INT(mod)
    MV_XML_INT(serie)
    MV_XML_INT(nNF)
    MV_XML_TEXT(dhEmi)
    MV_XML_INT(tpNF)
    MV_XML_INT(idDest)
    MV_XML_INT(cMunFG)
    MV_XML_INT(tpImp)
    MV_XML_INT(tpEmis)
    MV_XML_INT(cDV)
    MV_XML_INT(tpAmb)
    MV_XML_INT(finNFe)
    MV_XML_INT(indFinal)
    MV_XML_INT(indPres)
    MV_XML_INT(procEmi)
    MV_XML_TEXT(verProc)
};

class TXMLEnderEmitType : public plat::TXMLNode {
public:
    MV_XML_TEXT(xLgr)
    MV_XML_TEXT(nro)
    MV_XML_TEXT(xCpl)
    MV_XML_TEXT(xBairro)
    MV_XML_INT(cMun)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
    MV_XML_INT(CEP)
    MV_XML_INT(cPais)
    MV_XML_TEXT(xPais)
    MV_XML_INT(fone)
};

class TXMLEmitType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(xNome)
    MV_XML_NODE(TXMLEnderEmitType, enderEmit)
    MV_XML_TEXT(IE)
    MV_XML_TEXT(IM)
    MV_XML_INT(CRT)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLEnderEmitType>("enderEmit"); }
};

class TXMLEnderDestType : public plat::TXMLNode {
public:
    MV_XML_TEXT(xLgr)
    MV_XML_TEXT(nro)
    MV_XML_TEXT(xCpl)
    MV_XML_TEXT(xBairro)
    MV_XML_INT(cMun)
    MV_XML_TEXT(xMun)
    MV_XML_TEXT(UF)
    MV_XML_INT(cPais)
    MV_XML_TEXT(xPais)
};

class TXMLDestType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CPF)
    MV_XML_TEXT(CNPJ)
    MV_XML_TEXT(xNome)
    MV_XML_NODE(TXMLEnderDestType, enderDest)
    MV_XML_INT(indIEDest)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLEnderDestType>("enderDest"); }
};

class TXMLProdType : public plat::TXMLNode {
public:
    // Read as a value: an empty or absent product code raises instead of reading "".
    MV_XML_VALUE(cProd)
    MV_XML_TEXT(cEAN)
    MV_XML_TEXT(xProd)
    MV_XML_INT(NCM)
    MV_XML_INT(CFOP)
    MV_XML_TEXT(uCom)
    MV_XML_TEXT(qCom)
    MV_XML_TEXT(vUnCom)
    MV_XML_TEXT(vProd)
    MV_XML_TEXT(cEANTrib)
    MV_XML_INT(uTrib)
    MV_XML_TEXT(qTrib)
    MV_XML_TEXT(vUnTrib)
    MV_XML_TEXT(vDesc)
    MV_XML_INT(indTot)
    MV_XML_INT(nItemPed)
};

class TXMLISSQNType : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vAliq)
    MV_XML_TEXT(vISSQN)
    MV_XML_INT(cMunFG)
    MV_XML_TEXT(cListServ)
    MV_XML_INT(indISS)
    MV_XML_INT(indIncentivo)
};

class TXMLICMS40Type : public plat::TXMLNode {
public:
    MV_XML_INT(orig)
    MV_XML_INT(CST)
};

// Only the exempt situation (ICMS40) is bound.
class TXMLICMSType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLICMS40Type, ICMS40)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLICMS40Type>("ICMS40"); }
};

class TXMLImpostoType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLISSQNType, ISSQN)
    MV_XML_NODE(TXMLICMSType, ICMS)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLISSQNType>("ISSQN");
        RegisterChildNode<TXMLICMSType>("ICMS");
    }
};

class TXMLDetType : public plat::TXMLNode {
public:
    MV_XML_ATTR_INT(nItem)
    MV_XML_NODE(TXMLProdType, prod)
    MV_XML_NODE(TXMLImpostoType, imposto)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLProdType>("prod");
        RegisterChildNode<TXMLImpostoType>("imposto");
    }
};

class TXMLDetTypeList : public plat::TXMLNodeCollectionOf<TXMLDetType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLDetType>("det"); }
};

class TXMLICMSTotType : public plat::TXMLNode {
public:
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vICMS)
    MV_XML_TEXT(vICMSDeson)
    MV_XML_TEXT(vBCST)
    MV_XML_TEXT(vST)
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
};

class TXMLISSQNtotType : public plat::TXMLNode {
public:
    MV_XML_TEXT(vServ)
    MV_XML_TEXT(vBC)
    MV_XML_TEXT(vISS)
    MV_XML_TEXT(dCompet)
};

class TXMLTotalType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLICMSTotType, ICMSTot)
    MV_XML_NODE(TXMLISSQNtotType, ISSQNtot)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLICMSTotType>("ICMSTot");
        RegisterChildNode<TXMLISSQNtotType>("ISSQNtot");
    }
};

class TXMLVolType : public plat::TXMLNode {
public:
    MV_XML_INT(qVol)
};

class TXMLTranspType : public plat::TXMLNode {
public:
    MV_XML_INT(modFrete)
    // The first vol only.
    MV_XML_NODE(TXMLVolType, vol)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLVolType>("vol"); }
};

// One payment; the 3.10 layout repeats pag directly under infNFe.
class TXMLPagType : public plat::TXMLNode {
public:
    MV_XML_TEXT(tPag)
    MV_XML_TEXT(vPag)
};

class TXMLPagTypeList : public plat::TXMLNodeCollectionOf<TXMLPagType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLPagType>("pag"); }
};

class TXMLInfAdicType : public plat::TXMLNode {
public:
    MV_XML_TEXT(infCpl)
};

class TXMLInfNFeType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLIdeType, ide)
    MV_XML_NODE(TXMLEmitType, emit)
    MV_XML_NODE(TXMLDestType, dest)
    TXMLDetTypeList* Get_det() { return det_; }
    MV_XML_NODE(TXMLTotalType, total)
    MV_XML_NODE(TXMLTranspType, transp)
    TXMLPagTypeList* Get_pag() { return pag_; }
    MV_XML_NODE(TXMLInfAdicType, infAdic)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIdeType>("ide");
        RegisterChildNode<TXMLEmitType>("emit");
        RegisterChildNode<TXMLDestType>("dest");
        RegisterChildNode<TXMLDetType>("det");
        RegisterChildNode<TXMLTotalType>("total");
        RegisterChildNode<TXMLTranspType>("transp");
        RegisterChildNode<TXMLPagType>("pag");
        RegisterChildNode<TXMLInfAdicType>("infAdic");
        det_ = CreateCollection<TXMLDetTypeList>();
        pag_ = CreateCollection<TXMLPagTypeList>();
    }

private:
    TXMLDetTypeList* det_ = nullptr;
    TXMLPagTypeList* pag_ = nullptr;
};

// The signature group as the 3.10 printout declared it. Its children are looked up in the
// namespace of the Signature element itself.
class TXMLCanonicalizationMethodType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLSignatureMethodType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLTransformType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLTransformsType : public plat::TXMLNodeCollectionOf<TXMLTransformType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTransformType>("Transform"); }
};

class TXMLDigestMethodType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLReferenceType : public plat::TXMLNode {
public:
    MV_XML_ATTR(URI)
    MV_XML_NODE(TXMLTransformsType, Transforms)
    MV_XML_NODE(TXMLDigestMethodType, DigestMethod)
    MV_XML_TEXT(DigestValue)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTransformsType>("Transforms");
        RegisterChildNode<TXMLDigestMethodType>("DigestMethod");
    }
};

class TXMLSignedInfoType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLCanonicalizationMethodType, CanonicalizationMethod)
    MV_XML_NODE(TXMLSignatureMethodType, SignatureMethod)
    MV_XML_NODE(TXMLReferenceType, Reference)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLCanonicalizationMethodType>("CanonicalizationMethod");
        RegisterChildNode<TXMLSignatureMethodType>("SignatureMethod");
        RegisterChildNode<TXMLReferenceType>("Reference");
    }
};

class TXMLX509DataType : public plat::TXMLNode {
public:
    MV_XML_TEXT(X509Certificate)
};

class TXMLKeyInfoType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLX509DataType, X509Data)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLX509DataType>("X509Data"); }
};

class TXMLSignatureType : public plat::TXMLNode {
public:
    MV_XML_XMLNS
    MV_XML_NODE(TXMLSignedInfoType, SignedInfo)
    MV_XML_TEXT(SignatureValue)
    MV_XML_NODE(TXMLKeyInfoType, KeyInfo)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLSignedInfoType>("SignedInfo");
        RegisterChildNode<TXMLKeyInfoType>("KeyInfo");
    }
};

class TXMLNFeType : public plat::TXMLNode {
public:
    MV_XML_XMLNS
    MV_XML_NODE(TXMLInfNFeType, infNFe)
    // Looked up in the NF-e namespace like every child: a signed note's own Signature lies in
    // the XML-signature namespace, so this answers a new empty group (nothing reads it here).
    MV_XML_NODE(TXMLSignatureType, Signature)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfNFeType>("infNFe");
        RegisterChildNode<TXMLSignatureType>("Signature");
    }
};

// Parses the file and binds its root. A file that does not parse raises plat::EDOMParseError; a
// root other than NFe in the NF-e namespace plat::EIntfCastError. The document is never saved.
std::shared_ptr<TXMLNFeType> LoadNFe310(const std::string& fileName);

} // namespace NFe310
