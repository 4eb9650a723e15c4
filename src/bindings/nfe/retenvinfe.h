#pragma once
// The answer of the batch-reception web service: root "retEnviNFe" in the NF-e namespace, with
// the receipt of a lot to be processed later or the protocol of a lot processed at once.
#include <memory>
#include <string>

#include "bindings/nfe/protnfe.h"
#include "bindings/nfe/signature.h"
#include "platform/xml/xml.h"

namespace retEnviNFe {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

class TXMLInfRec : public plat::TXMLNode {
public:
    MV_XML_TEXT(nRec)
    MV_XML_TEXT(tMed)
};

using nfeProtocol::TXMLInfProt;
using TXMLTProtNFe = nfeProtocol::TXMLTProtNFe<nfeSignature::TXMLSignatureType>;

class TXMLTRetEnviNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(dhRecbto)
    MV_XML_NODE(TXMLInfRec, infRec)
    MV_XML_NODE(TXMLTProtNFe, protNFe)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfRec>("infRec");
        RegisterChildNode<TXMLTProtNFe>("protNFe");
    }
};

// Loads the answer from a file / from text held in the program (the answer document itself,
// without any envelope). Markup that does not parse raises plat::EDOMParseError, a root other
// than retEnviNFe in the NF-e namespace plat::EIntfCastError.
std::shared_ptr<TXMLTRetEnviNFe> LoadretEnviNFe(const std::string& fileName);
std::shared_ptr<TXMLTRetEnviNFe> LoadretEnviNFeFromText(const std::string& xml);

} // namespace retEnviNFe
