#pragma once
// Where the NF-e binding tests' sample files are (shared by the program's files).
#include <cstdlib>
#include <string>

namespace nfebindtest {

inline std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("MV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/bindings/nfe/fixtures/" + name;
}

} // namespace nfebindtest
