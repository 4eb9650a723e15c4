#pragma once
// Reads the include lines of a source tree and checks them against the layer table: an include
// may run down the table or stay inside its own area; one that runs up, or that closes a cycle
// between areas, is a violation unless the known-violations list names it.
#include <string>
#include <vector>

namespace layering {

struct Result {
    // Each a full line of text, ready to print.
    std::vector<std::string> errors;     // fail the check
    std::vector<std::string> tolerated;  // listed violations that still occur
    // Areas inside include cycles counting every include, listed ones too (what is left to untangle).
    std::vector<std::vector<std::string>> cyclesWithListed;
    int areas = 0;
    int edges = 0;
};

// srcRoot: the folder whose files are checked (includes are written relative to it or to the
// including file's folder). tableText / knownText: the contents of the layer table and of the
// known-violations list.
Result Check(const std::string& srcRoot, const std::string& tableText, const std::string& knownText);

// The area a path (relative to the source root) belongs to under the table; empty when none.
std::string AreaOf(const std::string& tableText, const std::string& path);

std::string ReadFile(const std::string& path);

} // namespace layering
