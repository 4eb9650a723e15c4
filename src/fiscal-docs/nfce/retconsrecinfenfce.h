#pragma once
// The batch-receipt answer (retConsReciNFe) as the NFC-e transmission reads a synchronous answer
// of the state "AM": the batch status and the one protocol it carries (the first protNFe),
// whose infProt knows only the elements of a rejected protocol.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace retConsReciNFeNFCe {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

class TXMLInfProtType : public plat::TXMLNode {
public:
    MV_XML_INT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(chNFe)
    MV_XML_TEXT(dhRecbto)
    MV_XML_INT(cStat)
    MV_XML_TEXT(xMotivo)
};

class TXMLProtNFeType : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLInfProtType, infProt)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLInfProtType>("infProt"); }
};

class TXMLRetConsReciNFeType : public plat::TXMLNode {
public:
    MV_XML_XMLNS
    MV_XML_ATTR(versao)
    MV_XML_INT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(nRec)
    MV_XML_INT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_INT(cUF)
    MV_XML_TEXT(dhRecbto)
    MV_XML_NODE(TXMLProtNFeType, protNFe)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLProtNFeType>("protNFe"); }
};

// A file that does not parse raises plat::EDOMParseError; another root plat::EIntfCastError.
std::shared_ptr<TXMLRetConsReciNFeType> LoadRetConsReciNFeType(const std::string& fileName);

} // namespace retConsReciNFeNFCe
