#pragma once
// The authorisation protocol of one invoice (protNFe with its infProt), as every answer of the
// tax authority carries it. The signature set is the answer's own (nfeSignature or
// answerSignature), since they read XPath items differently.
#include "platform/xml/xml.h"

namespace nfeProtocol {

class TXMLInfProt : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(chNFe)
    MV_XML_TEXT(dhRecbto)
    MV_XML_TEXT(nProt)
    MV_XML_TEXT(digVal)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cMsg)
    MV_XML_TEXT(xMsg)
};

template <class TSignature>
class TXMLTProtNFe : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLInfProt, infProt)
    MV_XML_NODE_NS(TSignature, Signature, plat::kXmlDSigNamespace)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfProt>("infProt");
        RegisterChildNodeNS<TSignature>("Signature", plat::kXmlDSigNamespace);
    }
};

} // namespace nfeProtocol
