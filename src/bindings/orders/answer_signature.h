#pragma once
// The XML signature of the tax authority's answers, in the restricted form of the NF-e layout:
// one reference, an X.509 certificate as key information. Every value is text; nothing is
// decoded or checked. The batch-receipt and the status-query answers both use this set.
// They are the NF-e signature classes, but an XPath item of a transform is read as its text
// (an item without text reads "").
#include "bindings/nfe/signature.h"

namespace answerSignature {
using xmlDSig::TXMLCanonicalizationMethod;
using xmlDSig::TXMLDigestMethod;
using xmlDSig::TXMLKeyInfoType;
using xmlDSig::TXMLSignatureMethod;
using xmlDSig::TXMLSignatureValueType;
using xmlDSig::TXMLX509DataType;
using TXMLTransformType = xmlDSig::TXMLTransformType<xmlDSig::EmptyXPath::AsText>;
using TXMLTransformsType = xmlDSig::TXMLTransformsType<xmlDSig::EmptyXPath::AsText>;
using TXMLReferenceType = xmlDSig::TXMLReferenceType<xmlDSig::EmptyXPath::AsText>;
using TXMLSignedInfoType = xmlDSig::TXMLSignedInfoType<xmlDSig::EmptyXPath::AsText>;
using TXMLSignatureType = xmlDSig::TXMLSignatureType<xmlDSig::EmptyXPath::AsText>;
} // namespace answerSignature
