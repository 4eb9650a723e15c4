#pragma once
// What the demos print: a line of the program's text on the terminal, in UTF-8.
#include <iostream>
#include <string>

#include "platform/text/text.h"

namespace corecheck {

inline void Linha(const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; }

} // namespace corecheck
