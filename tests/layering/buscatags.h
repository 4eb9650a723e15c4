#pragma once
// The way the layering is kept, for reading documents: no code outside the one XML reader
// (src/platform/xml) searches a text for tags. A search call given a tag literal ("<retEvento",
// "</SOAP-ENV:Body>", a SQL CONTAINING '<...'), or given a name built from one, is a reader that
// depends on how its sender wrote the document. Writers that build documents from tag literals
// are not searches and pass; a file that must search (a text that is no XML document) is named
// with its reason in the allowed list, one "path: reason" a line.
#include <string>
#include <vector>

namespace layering {

struct TagSearchResult {
    std::vector<std::string> errors;  // "path:line: text" of each search, and stale allowed entries
};

TagSearchResult CheckTagSearches(const std::string& srcRoot, const std::string& allowedText);

} // namespace layering
