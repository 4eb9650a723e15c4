#pragma once
// The tax authority's answer to the query on the result of a lot of NF-e: root
// "retConsReciNFe" in the NF-e namespace, with one protocol per invoice of the lot.
#include <memory>
#include <string>

#include "bindings/orders/answer_signature.h"
#include "bindings/nfe/protnfe.h"
#include "platform/xml/xml.h"

namespace retConsReciNFeXsd {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// The signature classes are known by this namespace too.
using namespace answerSignature;

using nfeProtocol::TXMLInfProt;
using TXMLTProtNFe = nfeProtocol::TXMLTProtNFe<TXMLSignatureType>;

// The root's protNFe children.
class TXMLTProtNFeList : public plat::TXMLNodeCollectionOf<TXMLTProtNFe> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTProtNFe>("protNFe"); }
};

class TXMLTRetConsReciNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(nRec)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(dhRecbto)
    MV_XML_TEXT(cMsg)
    MV_XML_TEXT(xMsg)
    TXMLTProtNFeList* Get_protNFe() { return protNFe_; }

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTProtNFe>("protNFe");
        protNFe_ = CreateCollection<TXMLTProtNFeList>();
    }

private:
    TXMLTProtNFeList* protNFe_ = nullptr;
};

// Loads the answer file; a file that does not parse raises plat::EDOMParseError, a root other
// than retConsReciNFe in the NF-e namespace plat::EIntfCastError.
std::shared_ptr<TXMLTRetConsReciNFe> LoadretConsReciNFe(const std::string& fileName);

} // namespace retConsReciNFeXsd
