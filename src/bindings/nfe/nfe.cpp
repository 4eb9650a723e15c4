/*
 * Parses an NF-e file and binds its NFe root element.
 */
#include "bindings/nfe/nfe.h"

namespace NFe {
std::shared_ptr<TXMLTNFe> LoadNFe(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTNFe>(plat::LoadXMLDocument(fileName), "NFe", TargetNamespace);
}
} // namespace NFe
