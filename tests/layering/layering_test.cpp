/*
 * Runs layering::Check on small trees written to the temporary folder, then on the project's own
 * sources. Each small test writes files with chosen includes, passes kTable and a known list as
 * text, and compares the errors, tolerated entries and counts. The last two tests read the real
 * table and list through ReadFile, which throws if a file is missing, so a wrong path cannot pass
 * unnoticed.
 */
#include "layering/layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Used in failure messages, so a wrong error count also shows the errors themselves.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// For tests that care that one message is present and leave the number of errors open.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A small source tree written under the test's temporary folder.
class Tree {
public:
    explicit Tree(const std::string& name)
        : root_(fs::path(::testing::TempDir()) / ("layering_" + name)) {
        // The folder name is fixed for each test, so files from an aborted run would otherwise
        // join this one.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Tree() { fs::remove_all(root_); }
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories((root_ / path).parent_path());
        // The stream closes at once, so Check sees the full text. Writing the same path again
        // replaces the file, which the cycle test uses to change an include between two checks.
        std::ofstream(root_ / path) << text;
    }
    std::string Root() const { return root_.string(); }

private:
    fs::path root_;
};

// Three layers, numbered 0 to 2 from the first line. left and right share layer 1 so that cycles
// within a layer can be built, and each folder under mods is an area. The trailing note also
// exercises the removal of comments.
const char* kTable =
    "low   base\n"
    "mid   left right   # two areas of one layer\n"
    "top   mods/*\n";

TEST(LayeringCheck, IncludeRunningUpwardFailsNamingFileLineAndLayers) {
    Tree t("upward");
    t.Write("base/a.h", "#pragma once\n\n#include \"left/b.h\"\n");
    // This include runs downward and closes a loop with the upward one. One error is still
    // expected, because upward includes are kept out of the cycle search.
    t.Write("left/b.h", "#pragma once\n#include \"base/a.h\"\n");
    const auto r = layering::Check(t.Root(), kTable, "");
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    // The 3 counts the blank second line of a.h, so empty lines must advance the line number.
    EXPECT_NE(r.errors[0].find("base/a.h:3 -> left/b.h"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("layer low"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("layer mid"), std::string::npos) << r.errors[0];
}

TEST(LayeringCheck, ListedViolationIsToleratedAndStaleListingFails) {
    Tree t("listed");
    t.Write("base/a.h", "#include \"left/b.h\"\n");
    t.Write("left/b.h", "// nothing\n");
    const auto ok = layering::Check(t.Root(), kTable, "# tolerated for now\nbase/a.h -> left/b.h\n");
    EXPECT_TRUE(ok.errors.empty()) << Joined(ok.errors);
    ASSERT_EQ(ok.tolerated.size(), 1u);
    // The listed include is the only edge, base -> left, and nothing leads back.
    EXPECT_EQ(ok.cyclesWithListed.size(), 0u);

    // The first entry still matches an include and stays tolerated. The second matches none, so it
    // alone makes the error.
    const auto stale = layering::Check(t.Root(), kTable, "base/a.h -> left/b.h\nbase/a.h -> left/c.h\n");
    ASSERT_EQ(stale.errors.size(), 1u) << Joined(stale.errors);
    EXPECT_NE(stale.errors[0].find("no longer occurs"), std::string::npos);
    EXPECT_NE(stale.errors[0].find("base/a.h -> left/c.h"), std::string::npos);
}

TEST(LayeringCheck, CycleBetweenAreasOfOneLayerFailsUnlessAnEdgeIsListed) {
    Tree t("cycle");
    // a.h gives left -> right and b.h gives right -> left, though no single file includes itself
    // in a circle: cycles are judged between areas. c.h adds the harmless left -> base.
    t.Write("left/a.h", "#include \"right/b.h\"\n");
    t.Write("right/b.h", "#include \"left/c.h\"\n");
    t.Write("left/c.h", "#include \"base/d.h\"\n");
    t.Write("base/d.h", "\n");
    const auto r = layering::Check(t.Root(), kTable, "");
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find("include cycle: left right"), std::string::npos) << r.errors[0];

    // Listing right -> left takes it out of the cycle search, but left still reaches right, so the
    // entry is needed and tolerated.
    const auto listed = layering::Check(t.Root(), kTable, "right/b.h -> left/c.h\n");
    EXPECT_TRUE(listed.errors.empty()) << Joined(listed.errors);
    ASSERT_EQ(listed.cyclesWithListed.size(), 1u);
    // Listed includes count here as well: the areas are left, right and base, and the edges left
    // -> right, right -> left and left -> base.
    EXPECT_EQ(listed.areas, 3);
    EXPECT_EQ(listed.edges, 3);

    // Once the other side of the cycle is gone the listing is stale.
    t.Write("left/a.h", "#include \"base/d.h\"\n");
    // left now leads only to base, so the listed right -> left has no way back and its entry must
    // go.
    const auto broken = layering::Check(t.Root(), kTable, "right/b.h -> left/c.h\n");
    ASSERT_EQ(broken.errors.size(), 1u) << Joined(broken.errors);
    EXPECT_NE(broken.errors[0].find("no longer closes a cycle"), std::string::npos) << broken.errors[0];
}

TEST(LayeringCheck, ListedIncludeThatNowRunsDownwardFails) {
    Tree t("downward");
    t.Write("left/a.h", "#include \"base/b.h\"\n");
    t.Write("base/b.h", "\n");
    // The include still exists, so the entry is not reported as missing. It fails because an
    // include from layer 1 to layer 0 needs no exception.
    const auto r = layering::Check(t.Root(), kTable, "left/a.h -> base/b.h\n");
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find("runs downward now"), std::string::npos) << r.errors[0];
}

TEST(LayeringCheck, RelativeIncludesResolveAndForeignOnesAreIgnored) {
    Tree t("relative");
    // The first line has blanks around the '#' and resolves from base/x up to left/b.h. The second
    // uses angle brackets and the third names no file of the tree, so just one error remains.
    t.Write("base/x/a.cpp", "  #  include \"../../left/b.h\"\n#include <left/b.h>\n#include \"ui_form.h\"\n");
    t.Write("left/b.h", "\n");
    const auto r = layering::Check(t.Root(), kTable, "");
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find("base/x/a.cpp:1 -> left/b.h"), std::string::npos) << r.errors[0];
}

TEST(LayeringCheck, FileOutsideEveryAreaFails) {
    Tree t("unmapped");
    t.Write("stray/a.h", "\n");
    const auto r = layering::Check(t.Root(), kTable, "");
    EXPECT_TRUE(AnyContains(r.errors, "stray/a.h: in no area")) << Joined(r.errors);
}

TEST(LayeringCheck, ModulesOfAParentFolderAreAreasOfTheirOwn) {
    Tree t("modules");
    // Both files are in layer top, so neither include runs upward. The ui subfolder stays part of
    // mods/two, which is what makes the two includes a cycle.
    t.Write("mods/one/a.h", "#include \"mods/two/ui/b.h\"\n");
    t.Write("mods/two/ui/b.h", "#include \"mods/one/a.h\"\n");
    const auto r = layering::Check(t.Root(), kTable, "");
    EXPECT_TRUE(AnyContains(r.errors, "include cycle: mods/one mods/two")) << Joined(r.errors);
}

// The project's own table: the back-office modules map by module, their screens with them; the data module's Firebird side stays apart from its interface.
TEST(LayerTable, MapsTheProjectsFolders) {
    const std::string table = layering::ReadFile(MV_LAYERING_TABLE);
    // Each path is judged by its text alone and need not exist on disk. Only the area name is
    // compared, not its layer.
    const struct { const char* path; const char* area; } cases[] = {
        {"platform/db/db.h", "platform"},
        {"backoffice/customers/clientes.h", "backoffice/customers"},
        {"backoffice/customers/ui/frmclientes.h", "backoffice/customers"},
        {"backoffice/bank-collection/ui/x.h", "backoffice/bank-collection"},
        {"general/funcoesmirvano.h", "general"},
        {"posdata/firebird/padroes.cpp", "posdata"},
        {"nfe/sending/emissaonfe.cpp", "nfe"},
        {"bindings/nfe/protnfe.h", "bindings"},
        {"pos-model/item.h", "pos-model"},
        {"sale/encerramento.h", "sale"},
        {"dav-documents/escritores/dav.h", "dav-documents"},
        {"bindings/sync/importapedidojava.h", "bindings"},
        {"devices-interface/jiximp.h", "devices-interface"},
    };
    for (const auto& c : cases) EXPECT_EQ(layering::AreaOf(table, c.path), c.area) << c.path;
}

// The tree itself.
TEST(Layering, EveryIncludeFollowsTheLayerOrder) {
    const auto r = layering::Check(MV_LAYERING_SRC, layering::ReadFile(MV_LAYERING_TABLE),
                                   layering::ReadFile(MV_LAYERING_KNOWN));
    std::cout << r.areas << " areas, " << r.edges << " edges between areas; "
              << r.tolerated.size() << " known violations still tolerated\n";
    // Printed for information: these cycles exist because of listed includes and do not fail the
    // test.
    for (const auto& c : r.cyclesWithListed) {
        std::cout << c.size() << " areas in a cycle through known violations:";
        for (const auto& a : c) std::cout << " " << a;
        std::cout << "\n";
    }
    // One failure for each error, so a single run shows them all.
    for (const auto& e : r.errors) ADD_FAILURE() << e;
}

} // namespace
