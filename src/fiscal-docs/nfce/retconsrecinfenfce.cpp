/*
 * Parses a batch-receipt answer file and binds its root, under the NF-e namespace, to the typed
 * nodes of the header.
 */
#include "fiscal-docs/nfce/retconsrecinfenfce.h"

namespace retConsReciNFeNFCe {

std::shared_ptr<TXMLRetConsReciNFeType> LoadRetConsReciNFeType(const std::string& fileName) {
    return plat::GetDocBinding<TXMLRetConsReciNFeType>(plat::LoadXMLDocument(fileName), "retConsReciNFe",
                                                       TargetNamespace);
}

} // namespace retConsReciNFeNFCe
