#pragma once
// The answer of the event-reception web service to an EPEC event: root "retEnvEvento" in the
// NF-e namespace, one retEvento per event. Its TXMLTRetEvento and TXMLInfEvento are not those of
// the status-query answer (retConsSitNFeXsd).
#include <memory>
#include <string>

#include "bindings/nfe/signature.h"
#include "platform/xml/xml.h"

namespace retEnvEvento {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// The access keys of chNFePend. An item without text has no value: reading it raises
// plat::EVariantTypeCastError.
class TXMLTChNFeList : public plat::TXMLNodeCollection {
public:
    std::string Items(int index) { return ItemValue(index); }
    plat::TXMLNode* Add(const std::string& key) { return AddValue(key); }
    plat::TXMLNode* Insert(int index, const std::string& key) { return InsertValue(index, key); }

protected:
    void AfterConstruction() override { SetTextItemTag("chNFePend"); }
};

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
    MV_XML_TEXT(cOrgaoAutor)
    MV_XML_TEXT(dhRegEvento)
    MV_XML_TEXT(nProt)
    TXMLTChNFeList* Get_chNFePend() { return chNFePend_; }

protected:
    void AfterConstruction() override { chNFePend_ = CreateCollection<TXMLTChNFeList>(); }

private:
    TXMLTChNFeList* chNFePend_ = nullptr;
};

class TXMLTRetEvento : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_NODE(TXMLInfEvento, infEvento)
    MV_XML_NODE_NS(nfeSignature::TXMLSignatureType, Signature, plat::kXmlDSigNamespace)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLInfEvento>("infEvento");
        RegisterChildNodeNS<nfeSignature::TXMLSignatureType>("Signature", plat::kXmlDSigNamespace);
    }
};

// The root's retEvento children.
class TXMLTRetEventoList : public plat::TXMLNodeCollectionOf<TXMLTRetEvento> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTRetEvento>("retEvento"); }
};

class TXMLTRetEnvEvento : public plat::TXMLNode {
public:
    MV_XML_ATTR(versao)
    MV_XML_TEXT(idLote)
    MV_XML_TEXT(tpAmb)
    MV_XML_TEXT(verAplic)
    MV_XML_TEXT(cOrgao)
    MV_XML_TEXT(cStat)
    MV_XML_TEXT(xMotivo)
    TXMLTRetEventoList* Get_retEvento() { return retEvento_; }

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTRetEvento>("retEvento");
        retEvento_ = CreateCollection<TXMLTRetEventoList>();
    }

private:
    TXMLTRetEventoList* retEvento_ = nullptr;
};

// Loads the answer file; a file that does not parse raises plat::EDOMParseError, a root other
// than retEnvEvento in the NF-e namespace plat::EIntfCastError.
std::shared_ptr<TXMLTRetEnvEvento> LoadretEnvEvento(const std::string& fileName);

} // namespace retEnvEvento
