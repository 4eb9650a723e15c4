#pragma once
// What the file and path routines share: names compared without regard to ASCII case.

namespace plat::os_ascii {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace plat::os_ascii
