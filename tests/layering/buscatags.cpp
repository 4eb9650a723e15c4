/*
 * Scans the C++ sources under a folder for code that looks for XML tags by text search instead of
 * leaving that to the reader in platform/xml. It first loads the allowed list, then tests each
 * file's lines against patterns for tag literals and for names that hold one. Hits become errors
 * unless the file is on the list, and a listed file without hits becomes an error itself, so the
 * list can't outgrow its use.
 */
#include "layering/buscatags.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "layering/layering.h"

namespace fs = std::filesystem;

namespace layering {

namespace {

// A literal that opens or closes a tag: "<a", "</a", or the bare "<" and "</" a tag is built from.
const std::string kTag = R"("</?(?:[A-Za-z_][^"]*)?")";
// The leading word boundary keeps find from matching inside a longer name, which is why rfind and
// the others are listed by themselves. The pattern ends at the call's opening parenthesis.
const std::string kCalls =
    R"(\b(?:find|rfind|find_first_of|find_last_of|Pos|AnsiPos|contains|indexOf|starts_with|ends_with|strstr|search|ReplaceAll|StringReplace|regex_search|regex_match|regex)\s*\()";

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

TagSearchResult CheckTagSearches(const std::string& srcRoot, const std::string& allowedText) {
    TagSearchResult r;
    std::map<std::string, bool> allowed;  // path -> used
    {
        std::istringstream in(allowedText);
        std::string line;
        while (std::getline(in, line)) {
            line = Trim(line);
            if (line.empty() || line[0] == '#') continue;
            const auto colon = line.find(':');
            // Without a colon substr takes the whole line, so the path still counts as allowed and
            // the missing reason is reported on its own.
            const std::string path = Trim(line.substr(0, colon));
            if (colon == std::string::npos || Trim(line.substr(colon + 1)).empty())
                r.errors.push_back("allowed list: \"" + line + "\" gives no reason");
            allowed[path] = false;
        }
    }
    // A call given a tag literal among its first arguments (no parenthesis between).
    const std::regex literal(kCalls + R"(\s*(?:[^;(),]*,\s*)?)" + kTag);
    // A regular expression over tags.
    const std::regex expressao(R"(\bregex\b[^;]*"[^"]*</?[A-Za-z_])");
    // A SQL text search of a stored document.
    const std::regex sql(R"(CONTAINING\s+'</?[A-Za-z_]|"'</?[A-Za-z_])", std::regex::icase);
    // Names built from a tag literal: "x = "<a" ...", and the range-for over a list of them.
    const std::regex nome(R"(\b(\w+)\s*=\s*(?:std::string\s*\(\s*)?)" + kTag);
    const std::regex laco(R"(for\s*\([^:;]*\b(\w+)\s*:\s*\{[^}]*)" + kTag);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(srcRoot)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".cpp" || ext == ".h") files.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the errors in the same order from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string rel = fs::relative(f, srcRoot).generic_string();
        if (rel.rfind("platform/xml/", 0) == 0) continue;  // the one reader
        const std::string texto = ReadFile(f.string());
        // Only a file that holds a tag literal can search for one (a cheap look before the patterns).
        if (texto.find("\"<") == std::string::npos && texto.find("'<") == std::string::npos) {
            if (allowed.count(rel)) allowed[rel] = false;
            continue;
        }
        std::vector<std::string> lines;
        {
            std::istringstream in(texto);
            std::string l;
            while (std::getline(in, l)) lines.push_back(l);
        }
        // Gathered over the whole file before any line is tested, so a use counts wherever in the
        // file its name is assigned.
        std::set<std::string> nomes;
        for (const std::string& l : lines) {
            if (Trim(l).rfind("//", 0) == 0 || l.find('<') == std::string::npos) continue;
            for (std::sregex_iterator i(l.begin(), l.end(), nome), fim; i != fim; ++i) nomes.insert((*i)[1]);
            for (std::sregex_iterator i(l.begin(), l.end(), laco), fim; i != fim; ++i) nomes.insert((*i)[1]);
        }
        std::string porNome;
        for (const std::string& n : nomes) porNome += (porNome.empty() ? "" : "|") + n;
        // An empty group would let a call match without any name, so with no names it becomes $^,
        // which can't match after the text of a call.
        const std::regex usoDeNome(kCalls + R"(\s*(?:[^;(),]*,\s*)?(?:)" + (porNome.empty() ? "$^" : porNome) + R"()\b)");
        std::vector<std::string> achados;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (Trim(l).rfind("//", 0) == 0) continue;
            const bool temTag = l.find('<') != std::string::npos;
            bool temNome = false;
            // A plain substring test comes first because the regular expression costs far more.
            for (const std::string& n : nomes) temNome = temNome || l.find(n) != std::string::npos;
            if ((temTag && (std::regex_search(l, literal) || std::regex_search(l, sql) || std::regex_search(l, expressao))) ||
                (temNome && std::regex_search(l, usoDeNome)))
                achados.push_back(rel + ":" + std::to_string(i + 1) + ": " + Trim(l));
        }
        auto a = allowed.find(rel);
        if (a != allowed.end()) {
            // Hits in an allowed file are not reported; they only prove that the entry is still
            // needed.
            a->second = !achados.empty();
            continue;
        }
        r.errors.insert(r.errors.end(), achados.begin(), achados.end());
    }
    // Entries start as unused, so a path that no scanned file matches is reported here too.
    for (const auto& [path, used] : allowed)
        if (!used) r.errors.push_back("allowed list: " + path + " searches no tags (take it off the list)");
    return r;
}

} // namespace layering
