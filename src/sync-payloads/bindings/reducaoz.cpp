/*
 * Creates a new XML 1.0 document with its reducaoZ root bound.
 */
#include "sync-payloads/bindings/reducaoz.h"

namespace reducaoZ {

std::shared_ptr<TXMLReducaoZType> NewreducaoZ() {
    return plat::GetDocBinding<TXMLReducaoZType>(plat::NewXMLDocument("1.0"), "reducaoZ", "");
}

} // namespace reducaoZ
