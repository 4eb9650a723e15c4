/*
 * Opens three kinds of NF-e web-service answer as typed views: each loader parses the XML, then
 * binds the root element, which has to carry the given name in the namespace the loader passes.
 */
#include "bindings/nfe/retconsstatserv.h"
#include "bindings/nfe/retenvevento.h"
#include "bindings/nfe/retenvinfe.h"

namespace retEnviNFe {
std::shared_ptr<TXMLTRetEnviNFe> LoadretEnviNFe(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTRetEnviNFe>(plat::LoadXMLDocument(fileName), "retEnviNFe", TargetNamespace);
}
// Takes the XML text itself, not a path, and binds the same root as the file loader, so readers
// handle both results alike.
std::shared_ptr<TXMLTRetEnviNFe> LoadretEnviNFeFromText(const std::string& xml) {
    return plat::GetDocBinding<TXMLTRetEnviNFe>(plat::LoadXMLData(xml), "retEnviNFe", TargetNamespace);
}
} // namespace retEnviNFe

namespace retConsStatServ {
std::shared_ptr<TXMLTRetConsStatServ> LoadretConsStatServ(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTRetConsStatServ>(plat::LoadXMLDocument(fileName), "retConsStatServ",
                                                     TargetNamespace);
}
} // namespace retConsStatServ

namespace retEnvEvento {
std::shared_ptr<TXMLTRetEnvEvento> LoadretEnvEvento(const std::string& fileName) {
    return plat::GetDocBinding<TXMLTRetEnvEvento>(plat::LoadXMLDocument(fileName), "retEnvEvento",
                                                  TargetNamespace);
}
} // namespace retEnvEvento
