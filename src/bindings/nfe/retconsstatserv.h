#pragma once
// The answer of the service-status web service: root "retConsStatServ" in the NF-e namespace.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace retConsStatServ {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

class TXMLTRetConsStatServ : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_TEXT(cUF)
    MV_XML_TEXT(dhRecbto)
    MV_XML_TEXT(tMed)
    MV_XML_TEXT(dhRetorno)
    MV_XML_TEXT(xObs)
};

// Loads the answer file; a file that does not parse raises plat::EDOMParseError, a root other
// than retConsStatServ in the NF-e namespace plat::EIntfCastError.
std::shared_ptr<TXMLTRetConsStatServ> LoadretConsStatServ(const std::string& fileName);

} // namespace retConsStatServ
