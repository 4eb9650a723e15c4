#pragma once
// What the electronic documents' controls share.
#include <cstddef>
#include <string>

#include "platform/format/format.h"

namespace eletronicos {

// A document's number with zeros on its left, to the given width.
inline std::string Zeros(int valor, std::size_t largura) {
    std::string s = plat::IntToStr(valor);
    return s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

} // namespace eletronicos
