#pragma once
// The tax authority's answer to the status query of one invoice: root "retConsSitNFe" in the
// NF-e namespace, with the authorisation protocol, the cancellation and the events registered.
#include <memory>
#include <string>

#include "bindings/orders/answer_signature.h"
#include "bindings/nfe/protnfe.h"
#include "platform/xml/xml.h"

namespace retConsSitNFeXsd {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// The signature classes are known by this namespace too.
using namespace answerSignature;

using nfeProtocol::TXMLInfProt;
using TXMLTProtNFe = nfeProtocol::TXMLTProtNFe<TXMLSignatureType>;

class TXMLInfCanc : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(chNFe)
    MV_XML_TEXT(dhRecbto)
    MV_XML_TEXT(nProt)
};

class TXMLTRetCancNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLInfCanc, infCanc)
    MV_XML_NODE_NS(TXMLSignatureType, Signature, plat::kXmlDSigNamespace)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfCanc>("infCanc");
        RegisterChildNodeNS<TXMLSignatureType>("Signature", plat::kXmlDSigNamespace);
    }
};

// The infEvento of an event and of the answer to it (one class for both).
class TXMLInfEvento : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cOrgao)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(chNFe)
    MV_XML_TEXT(tpEvento)
    MV_XML_TEXT(xEvento)
    MV_XML_TEXT(nSeqEvento)
    MV_XML_TEXT(CNPJDest)
    MV_XML_TEXT(CPFDest)
    MV_XML_TEXT(emailDest)
    MV_XML_TEXT(dhRegEvento)
    MV_XML_TEXT(nProt)
};

// An event and the answer to it are written alike: a version, the infEvento and the signature.
class TXMLEventoAssinado : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLInfEvento, infEvento)
    MV_XML_NODE_NS(TXMLSignatureType, Signature, plat::kXmlDSigNamespace)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfEvento>("infEvento");
        RegisterChildNodeNS<TXMLSignatureType>("Signature", plat::kXmlDSigNamespace);
    }
};

class TXMLTEvento : public TXMLEventoAssinado {};
class TXMLTRetEvento : public TXMLEventoAssinado {};

class TXMLTProcEvento : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLTEvento, evento)
    MV_XML_NODE(TXMLTRetEvento, retEvento)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTEvento>("evento");
        RegisterChildNode<TXMLTRetEvento>("retEvento");
    }
};

// The root's procEventoNFe children.
class TXMLTProcEventoList : public plat::TXMLNodeCollectionOf<TXMLTProcEvento> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTProcEvento>("procEventoNFe"); }
};

class TXMLTRetConsSitNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(dhRecbto)
    MV_XML_TEXT(chNFe)
    MV_XML_NODE(TXMLTProtNFe, protNFe)
    MV_XML_NODE(TXMLTRetCancNFe, retCancNFe)
    TXMLTProcEventoList* Get_procEventoNFe() { return procEventoNFe_; }

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTProtNFe>("protNFe");
        RegisterChildNode<TXMLTRetCancNFe>("retCancNFe");
        RegisterChildNode<TXMLTProcEvento>("procEventoNFe");
        procEventoNFe_ = CreateCollection<TXMLTProcEventoList>();
    }

private:
    TXMLTProcEventoList* procEventoNFe_ = nullptr;
};

// Loads the answer file; a file that does not parse raises plat::EDOMParseError, a root other
// than retConsSitNFe in the NF-e namespace plat::EIntfCastError.
std::shared_ptr<TXMLTRetConsSitNFe> LoadretConsSitNFe(const std::string& fileName);

} // namespace retConsSitNFeXsd
