// No reader outside the one XML reader searches a text for tags.
#include "layering/buscatags.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "layering/layering.h"

namespace fs = std::filesystem;

namespace {

// Puts a newline after each entry, so a failed assertion prints the whole error list, one error a
// line.
std::string Juntos(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas) s += l + "\n";
    return s;
}

// A scratch source tree on disk, removed when the object goes out of scope. The name picks the
// folder, so two trees alive at once need different names.
class Arvore {
public:
    explicit Arvore(const std::string& nome) : raiz_(fs::path(::testing::TempDir()) / ("buscatags_" + nome)) {
        // Clears what an aborted run may have left, since a stray source file would be checked
        // along with the test's own.
        fs::remove_all(raiz_);
        fs::create_directories(raiz_);
    }
    ~Arvore() { fs::remove_all(raiz_); }
    void Escreve(const std::string& caminho, const std::string& texto) const {
        fs::create_directories((raiz_ / caminho).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the check reads it. Writing a path again replaces its content.
        std::ofstream(raiz_ / caminho) << texto;
    }
    std::string Raiz() const { return raiz_.string(); }

private:
    fs::path raiz_;
};

// Each way a reader searches a text for tags is found, naming file and line; writers that build
// documents from tag literals, and the one reader itself, pass.
TEST(TagSearchCheck, SearchesForTagsAreFoundAndWritersPass) {
    // busca tells whether the snippet in codigo must be reported as a search.
    struct Caso {
        const char* nome;
        std::string codigo;
        bool busca;
    } casos[] = {
        {"find of a start tag", "auto i = texto.find(\"<retEvento\");", true},
        {"find of an end tag from a position", "auto f = texto.find(\"</retEvento>\", a);", true},
        {"rfind of a prefixed tag", "if (t.rfind(\"<protNFe\", 0) != 0) return;", true},
        {"an envelope cut at its Body", "const size_t fim = envelope.find(\"</SOAP-ENV:Body>\");", true},
        {"a tag taken out by replacing", "ret = plat::ReplaceAll(ret, \"</retEnvEvento>\", \"\");", true},
        {"a regex over tags", "std::regex r(\"<cStat>([0-9]+)</cStat>\");", true},
        {"a stored document searched in SQL", "q.SetSQL(\"SELECT 1 FROM T WHERE X NOT CONTAINING '<protNFe'\");", true},
        {"a tag built, then searched",
         "const std::string abre = \"<\" + tag + \">\";\nconst auto a = texto.find(abre);", true},
        {"a list of tags searched",
         "for (const char* marca : {\"<DigestValue>\", \"<ds:DigestValue>\"}) {\n  auto a = t.find(marca);\n}", true},
        {"a writer of elements", "return std::string(\"<\") + tag + \">\" + v + \"</\" + tag + \">\";", false},
        {"a writer of a document", "t += \"<protNFe versao=\\\"\" + v + \"\\\"><infProt>\";", false},
        {"a search for a declaration", "if (a.rfind(\"<?xml\", 0) == 0) a.erase(0, 5);", false},
        {"a comment naming a tag", "// reads <retEvento> by its local name", false},
        {"a search for a plain word", "if (t.find(\"verAplic\") == std::string::npos) return;", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The reference points into the array, so the subtraction gives the case's index and each
        // case gets its own folder, buscatags_0 to buscatags_13.
        Arvore a(std::to_string(&c - casos));
        a.Escreve("nfe/leitor.cpp", "void F() {\n" + c.codigo + "\n}\n");
        // Present in each case: a search inside the reader's own folder. The cases expecting no
        // error would fail if that folder lost its exemption.
        a.Escreve("platform/xml/leitura.cpp", "auto i = texto.find(\"<retEvento\");\n");
        const auto r = layering::CheckTagSearches(a.Raiz(), "");
        if (c.busca) {
            ASSERT_FALSE(r.errors.empty());
            // rfind from position 0 matches only at the start, so the error must begin with the
            // leaf file's path. The line number after the colon is not compared.
            EXPECT_EQ(r.errors[0].rfind("nfe/leitor.cpp:", 0), 0u) << Juntos(r.errors);
        } else {
            EXPECT_TRUE(r.errors.empty()) << Juntos(r.errors);
        }
    }
}

// A file on the allowed list passes only with its reason and only while it still searches.
TEST(TagSearchCheck, TheAllowedListNamesItsReasonAndGoesStale) {
    Arvore a("lista");
    a.Escreve("mail/html.cpp", "auto i = html.find(\"<table>\");\n");
    EXPECT_TRUE(layering::CheckTagSearches(a.Raiz(), "mail/html.cpp: the mail's HTML, no XML document\n").errors.empty());
    // The same path without a colon and a reason does not excuse the file.
    EXPECT_FALSE(layering::CheckTagSearches(a.Raiz(), "mail/html.cpp\n").errors.empty());
    // Takes the search out while the entry stays, so the one error expected below is about the
    // list and not about the code.
    a.Escreve("mail/html.cpp", "auto i = 0;\n");
    const auto r = layering::CheckTagSearches(a.Raiz(), "mail/html.cpp: the mail's HTML, no XML document\n");
    ASSERT_EQ(r.errors.size(), 1u) << Juntos(r.errors);
    EXPECT_NE(r.errors[0].find("searches no tags"), std::string::npos) << r.errors[0];
}

// The tree itself: every document from outside is read by the one reader.
TEST(TagSearchCheck, NoReaderOfTheTreeSearchesTextForTags) {
    // ReadFile throws when the allowed list cannot be opened, so a wrong path fails the test
    // instead of counting as an empty list.
    const auto r = layering::CheckTagSearches(MV_LAYERING_SRC, layering::ReadFile(MV_TAG_SEARCH_ALLOWED));
    EXPECT_TRUE(r.errors.empty()) << Juntos(r.errors);
}

} // namespace
