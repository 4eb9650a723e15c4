#pragma once
// The XML signature of NF-e documents and answers, in the restricted form of the NF-e layout:
// one reference, an X.509 certificate as key information. Every value is text; nothing is
// decoded or checked. Every signed element of the NF-e bindings uses this set.
#include <string>

#include "platform/xml/xml.h"

namespace nfeSignature {

class TXMLCanonicalizationMethod : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLSignatureMethod : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

class TXMLDigestMethod : public plat::TXMLNode {
public:
    MV_XML_ATTR(Algorithm)
};

// One transform; its items are the XPath children (any namespace). An item without text has no
// value: reading it raises plat::EVariantTypeCastError.
class TXMLTransformType : public plat::TXMLNodeCollection {
public:
    MV_XML_ATTR(Algorithm)
    std::string Items(int index) { return ItemValue(index); }
    plat::TXMLNode* Add(const std::string& xpath) { return AddValue(xpath); }
    plat::TXMLNode* Insert(int index, const std::string& xpath) { return InsertValue(index, xpath); }

protected:
    void AfterConstruction() override { SetTextItemTag("XPath"); }
};

class TXMLTransformsType : public plat::TXMLNodeCollectionOf<TXMLTransformType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTransformType>("Transform"); }
};

class TXMLReferenceType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_ATTR(URI)
    MV_XML_ATTR(Type)
    MV_XML_NODE(TXMLTransformsType, Transforms)
    MV_XML_NODE(TXMLDigestMethod, DigestMethod)
    MV_XML_TEXT(DigestValue)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTransformsType>("Transforms");
        RegisterChildNode<TXMLDigestMethod>("DigestMethod");
    }
};

class TXMLSignedInfoType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLCanonicalizationMethod, CanonicalizationMethod)
    MV_XML_NODE(TXMLSignatureMethod, SignatureMethod)
    MV_XML_NODE(TXMLReferenceType, Reference)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLCanonicalizationMethod>("CanonicalizationMethod");
        RegisterChildNode<TXMLSignatureMethod>("SignatureMethod");
        RegisterChildNode<TXMLReferenceType>("Reference");
    }
};

// The signature value itself is this element's text (Text()).
class TXMLSignatureValueType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
};

class TXMLX509DataType : public plat::TXMLNode {
public:
    MV_XML_TEXT(X509Certificate)
};

class TXMLKeyInfoType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLX509DataType, X509Data)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLX509DataType>("X509Data"); }
};

class TXMLSignatureType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLSignedInfoType, SignedInfo)
    MV_XML_NODE(TXMLSignatureValueType, SignatureValue)
    MV_XML_NODE(TXMLKeyInfoType, KeyInfo)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLSignedInfoType>("SignedInfo");
        RegisterChildNode<TXMLSignatureValueType>("SignatureValue");
        RegisterChildNode<TXMLKeyInfoType>("KeyInfo");
    }
};

} // namespace nfeSignature
