#pragma once
// The XML signature of NF-e documents and answers, in the restricted form of the NF-e layout:
// one reference, an X.509 certificate as key information. Every value is text; nothing is
// decoded or checked. Every signed element of the NF-e bindings uses this set (nfeSignature);
// the order module's answers use the same classes with their own reading of XPath items
// (answerSignature, bindings/orders/answer_signature.h).
#include <string>

#include "platform/xml/xml.h"

namespace xmlDSig {

// How an XPath item of a transform without text reads: as the empty text, or as a value that is
// not there (plat::EVariantTypeCastError).
enum class EmptyXPath { AsText, Raises };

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

// One transform; its items are the XPath children (any namespace).
template <EmptyXPath Empty>
class TXMLTransformType : public plat::TXMLNodeCollection {
public:
    MV_XML_ATTR(Algorithm)
    std::string Items(int index) {
        if constexpr (Empty == EmptyXPath::AsText)
            return ItemNode(index)->Text();
        else
            return ItemValue(index);
    }
    plat::TXMLNode* Add(const std::string& xpath) { return AddValue(xpath); }
    plat::TXMLNode* Insert(int index, const std::string& xpath) { return InsertValue(index, xpath); }

protected:
    void AfterConstruction() override { SetTextItemTag("XPath"); }
};

template <EmptyXPath Empty>
class TXMLTransformsType : public plat::TXMLNodeCollectionOf<TXMLTransformType<Empty>> {
protected:
    void AfterConstruction() override { this->template SetItemTag<TXMLTransformType<Empty>>("Transform"); }
};

template <EmptyXPath Empty>
class TXMLReferenceType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_ATTR(URI)
    MV_XML_ATTR(Type)
    MV_XML_NODE(TXMLTransformsType<Empty>, Transforms)
    MV_XML_NODE(TXMLDigestMethod, DigestMethod)
    MV_XML_TEXT(DigestValue)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTransformsType<Empty>>("Transforms");
        RegisterChildNode<TXMLDigestMethod>("DigestMethod");
    }
};

template <EmptyXPath Empty>
class TXMLSignedInfoType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLCanonicalizationMethod, CanonicalizationMethod)
    MV_XML_NODE(TXMLSignatureMethod, SignatureMethod)
    MV_XML_NODE(TXMLReferenceType<Empty>, Reference)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLCanonicalizationMethod>("CanonicalizationMethod");
        RegisterChildNode<TXMLSignatureMethod>("SignatureMethod");
        RegisterChildNode<TXMLReferenceType<Empty>>("Reference");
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

template <EmptyXPath Empty>
class TXMLSignatureType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Id)
    MV_XML_NODE(TXMLSignedInfoType<Empty>, SignedInfo)
    MV_XML_NODE(TXMLSignatureValueType, SignatureValue)
    MV_XML_NODE(TXMLKeyInfoType, KeyInfo)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLSignedInfoType<Empty>>("SignedInfo");
        RegisterChildNode<TXMLSignatureValueType>("SignatureValue");
        RegisterChildNode<TXMLKeyInfoType>("KeyInfo");
    }
};

} // namespace xmlDSig

// An item without text has no value: reading it raises plat::EVariantTypeCastError.
namespace nfeSignature {
using xmlDSig::TXMLCanonicalizationMethod;
using xmlDSig::TXMLDigestMethod;
using xmlDSig::TXMLKeyInfoType;
using xmlDSig::TXMLSignatureMethod;
using xmlDSig::TXMLSignatureValueType;
using xmlDSig::TXMLX509DataType;
using TXMLTransformType = xmlDSig::TXMLTransformType<xmlDSig::EmptyXPath::Raises>;
using TXMLTransformsType = xmlDSig::TXMLTransformsType<xmlDSig::EmptyXPath::Raises>;
using TXMLReferenceType = xmlDSig::TXMLReferenceType<xmlDSig::EmptyXPath::Raises>;
using TXMLSignedInfoType = xmlDSig::TXMLSignedInfoType<xmlDSig::EmptyXPath::Raises>;
using TXMLSignatureType = xmlDSig::TXMLSignatureType<xmlDSig::EmptyXPath::Raises>;
} // namespace nfeSignature
