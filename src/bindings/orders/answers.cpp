/*
 * Parses an answer file from disk and hands back its root as the typed class, once for a lot's
 * result and once for a status query; the binding checks the root's namespace along with its tag.
 */
#include "bindings/orders/retconsrecinfe.h"
#include "bindings/orders/retconssitnfe.h"

namespace retConsReciNFeXsd {
std::shared_ptr<TXMLTRetConsReciNFe> LoadretConsReciNFe(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTRetConsReciNFe>(plat::LoadXMLDocument(fileName), "retConsReciNFe",
                                                    TargetNamespace);
}
} // namespace retConsReciNFeXsd

namespace retConsSitNFeXsd {
std::shared_ptr<TXMLTRetConsSitNFe> LoadretConsSitNFe(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTRetConsSitNFe>(plat::LoadXMLDocument(fileName), "retConsSitNFe",
                                                   TargetNamespace);
}
} // namespace retConsSitNFeXsd
