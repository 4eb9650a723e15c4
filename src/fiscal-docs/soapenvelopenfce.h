#pragma once
// The SOAP 1.2 envelope in which the authorisation service answers an NFC-e lot sent through the
// MF-e integrator. Children are looked up in their parent's namespace, so a body child that lies
// in the web service's own namespace is not found (an empty one is appended instead).
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace SoapEnvelopeNFCe {

inline constexpr const char* TargetNamespace = "http://www.w3.org/2003/05/soap-envelope";

class TXMLNfeCabecMsgType : public plat::TXMLNode {
public:
    MV_XML_TEXT(versaoDados)
    MV_XML_INT(cUF)
};

class TXMLHeaderType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLNfeCabecMsgType, nfeCabecMsg)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLNfeCabecMsgType>("nfeCabecMsg"); }
};

class TXMLRetEnviNFeType : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_INT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_INT(cStat)
    MV_XML_TEXT(xMotivo)
    MV_XML_INT(cUF)
    MV_XML_TEXT(dhRecbto)
};

class TXMLNfeAutorizacaoLoteResultType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLRetEnviNFeType, retEnviNFe)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLRetEnviNFeType>("retEnviNFe"); }
};

class TXMLBodyType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLNfeAutorizacaoLoteResultType, nfeAutorizacaoLoteResult)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLNfeAutorizacaoLoteResultType>("nfeAutorizacaoLoteResult");
    }
};

class TXMLEnvelopeType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLHeaderType, Header)
    MV_XML_NODE(TXMLBodyType, Body)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLHeaderType>("Header");
        RegisterChildNode<TXMLBodyType>("Body");
    }
};

// Binds an envelope held as text (Windows-1252). Markup that does not parse raises
// plat::EDOMParseError; a root other than Envelope in the SOAP 1.2 namespace plat::EIntfCastError.
std::shared_ptr<TXMLEnvelopeType> GetEnvelope(const std::string& xml);

} // namespace SoapEnvelopeNFCe
