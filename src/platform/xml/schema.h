#pragma once
// XML schema validation (libxml2 underneath, kept out of this header). A set of schema files of
// one target namespace is compiled as one schema through a generated wrapper that includes each
// file of that namespace and imports the others, in the order given; a compiled set is kept per
// namespace, file list and file times, so a folder of newer schema files is picked up without a
// restart. No network is read and no entity is expanded, neither in schemas nor in documents.
// Link mv_platform_xml.
#include <memory>
#include <string>
#include <vector>

namespace plat::xml {

struct SchemaCheck {
    bool valid = true;
    // The first error in one of the validator shapes the NF-e messages understand (Windows-1252):
    //   "Element '{ns}x' is unexpected according to content model of parent element '{ns}p'."
    //   CR LF "Expecting: {ns}y."
    //   "The value 'v' violates the pattern constraint of 'p'." CR LF "Fail to parse '{ns}x'
    //   whith value 'v'."
    // and otherwise libxml2's own text.
    std::string reason;
    int line = 0;  // line of the document where the error lies, 0 when unknown
};

class SchemaSet {
public:
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;

    // Compiles (or takes from the cache) the files as one schema of namespace `targetNamespace`.
    // Raises plat::Exception with the reason when a file is missing or does not compile. An empty
    // list gives a set that accepts any well-formed document.
    static std::shared_ptr<const SchemaSet> Load(const std::string& targetNamespace,
                                                 const std::vector<std::string>& files);
    // Tests: forgets every compiled set.
    static void ClearCache();

    SchemaCheck ValidateFile(const std::string& path) const;
    SchemaCheck ValidateText(const std::string& utf8OrDeclaredText) const;

    struct Impl;

private:
    explicit SchemaSet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace plat::xml
