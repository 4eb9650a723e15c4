/*
 * Turns a source tree, a layer table and a list of known violations into errors and tolerated
 * violations. Check gathers the source files, resolves their quoted includes to files of the tree,
 * maps both ends to areas and sorts each cross-area include by direction and by whether it is
 * listed. Includes that are not listed and do not run upward form the graph searched for cycles.
 * Listed includes within one layer wait until that graph is complete, because their verdict
 * depends on it. Unreadable files and a malformed table throw, while other findings are collected
 * as text.
 */
#include "layering/layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace layering {
namespace {

// One folder entry of the table. With perModule set, each direct subfolder is an area of its own.
// A higher layer number is nearer the top.
struct Pattern {
    std::string folder;  // "pos-model", or "ui" for "ui/*"
    bool perModule = false;
    int layer = 0;
};

// Pattern::layer is an index into layerNames, so both are filled together by ParseTable.
struct Table {
    std::vector<Pattern> patterns;
    std::vector<std::string> layerNames;
};

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // The word is empty only when trailing blanks end the line, so a blank line gives no words
        // at all.
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Splits a table or list into lines without carriage returns and without anything from '#' on.
// Comment lines stay as empty or blank strings, which callers skip because Words finds nothing in
// them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        out.push_back(line);
    }
    return out;
}

// One layer a line, bottom first: "<layer> <folder> [<folder>/* ...]".
Table ParseTable(const std::string& text) {
    Table t;
    for (const auto& line : Lines(text)) {
        auto w = Words(line);
        if (w.empty()) continue;
        if (w.size() < 2) throw std::runtime_error("layer without areas: " + line);
        // Taken before the name is added, so the first layer gets 0. Comment and blank lines use
        // up no number.
        const int layer = static_cast<int>(t.layerNames.size());
        t.layerNames.push_back(w[0]);
        for (std::size_t i = 1; i < w.size(); ++i) {
            Pattern p;
            p.layer = layer;
            p.folder = w[i];
            if (p.folder.size() > 2 && p.folder.compare(p.folder.size() - 2, 2, "/*") == 0) {
                p.folder.resize(p.folder.size() - 2);
                p.perModule = true;
            }
            t.patterns.push_back(p);
        }
    }
    return t;
}

struct Area {
    std::string name;
    int layer = -1;
};

// Asks for a slash right after the folder name, so "posdata/x.h" is not under "pos". The size test
// comes first and keeps the index in range.
bool Under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The deepest folder of the table that holds the path.
Area Map(const Table& t, const std::string& path) {
    // Points into t.patterns. The comparison is strict, so of two entries with the same folder the
    // first one listed wins.
    const Pattern* best = nullptr;
    for (const auto& p : t.patterns)
        if (Under(path, p.folder) && (!best || p.folder.size() > best->folder.size())) best = &p;
    // No match gives an empty name and layer -1, which Check uses to recognise an unmapped file.
    if (!best) return {};
    Area a{best->folder, best->layer};
    if (best->perModule) {
        const auto rest = path.substr(best->folder.size() + 1);
        const auto slash = rest.find('/');
        if (slash != std::string::npos) a.name += "/" + rest.substr(0, slash);
    }
    return a;
}

// The quoted name of an include line, or empty.
std::string_view IncludeOf(std::string_view line) {
    // The result is a view into the caller's text and must not outlive it. Blanks are accepted
    // before and after the '#'.
    std::size_t i = 0;
    auto blanks = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i; };
    blanks();
    if (i >= line.size() || line[i] != '#') return {};
    ++i;
    blanks();
    if (line.substr(i, 7) != "include") return {};
    i += 7;
    blanks();
    // An include in angle brackets ends here, so it takes no part in the check.
    if (i >= line.size() || line[i] != '"') return {};
    const auto end = line.find('"', i + 1);
    if (end == std::string_view::npos) return {};
    return line.substr(i + 1, end - i - 1);
}

// Files with other extensions are not scanned, and an include of one finds no entry in the file
// set and is dropped.
bool IsSource(const fs::path& p) {
    const auto e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".cpp";
}

// Both paths are relative to the source root with forward slashes, the form used by the table and
// the known list.
struct Include {
    std::string from;
    int line = 0;
    std::string to;
};

} // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string AreaOf(const std::string& tableText, const std::string& path) {
    return Map(ParseTable(tableText), path).name;
}

Result Check(const std::string& srcRoot, const std::string& tableText, const std::string& knownText) {
    Result r;
    const Table table = ParseTable(tableText);

    // The set gives quick lookup when includes are resolved, and its sorted order keeps the report
    // the same whatever order the directory is walked in.
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(srcRoot))
        if (e.is_regular_file() && IsSource(e.path()))
            files.insert(e.path().lexically_relative(srcRoot).generic_string());

    std::vector<Include> includes;
    for (const auto& f : files) {
        const std::string text = ReadFile((fs::path(srcRoot) / f).string());
        const std::string dir = fs::path(f).parent_path().generic_string();
        std::size_t pos = 0;
        int number = 0;
        // The bound includes text.size() so that a last line without a newline is read too.
        // Setting pos to nl + 1 then passes the size and ends the loop.
        while (pos <= text.size()) {
            auto nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            ++number;
            const auto name = IncludeOf(std::string_view(text).substr(pos, nl - pos));
            if (!name.empty()) {
                std::string target(name);
                // The name is tried from the root first, then from the including file's folder. In
                // base/x/a.cpp, "../../left/b.h" becomes "base/x/../../left/b.h" and normalises to
                // "left/b.h".
                if (!files.count(target)) {
                    target = (fs::path(dir) / target).lexically_normal().generic_string();
                    if (!files.count(target)) target.clear();  // not ours: a library's or a generated file
                }
                if (!target.empty()) includes.push_back({f, number, target});
            }
            pos = nl + 1;
        }
    }

    std::set<std::string> known;
    for (const auto& line : Lines(knownText)) {
        const auto w = Words(line);
        if (w.empty()) continue;
        if (w.size() != 3 || w[1] != "->") {
            r.errors.push_back("known violations: malformed line \"" + line + "\"");
            continue;
        }
        // Rebuilt with single spaces, so it equals the key made from an include below however the
        // list was spaced.
        known.insert(w[0] + " -> " + w[2]);
    }

    std::map<std::string, Area> areaOf;
    std::set<std::string> unmapped;
    for (const auto& f : files) {
        const Area a = Map(table, f);
        areaOf[f] = a;
        if (a.layer < 0 && unmapped.insert(f).second)
            r.errors.push_back(f + ": in no area of the layer table");
    }

    // Cross-area edges: every include, and the includes not listed as known.
    std::map<std::pair<std::string, std::string>, std::string> edgeAll, edgeOwn;
    std::set<std::string> seenKnown, areas;
    struct Listed {
        std::string from, to, where, key;
    };
    std::vector<Listed> sameLayerListed;
    for (const auto& inc : includes) {
        const Area& a = areaOf[inc.from];
        const Area& b = areaOf[inc.to];
        // Unmapped files have already been reported, and an include inside one area is free. A
        // listed include skipped here is not marked as seen and so is reported as no longer
        // occurring.
        if (a.layer < 0 || b.layer < 0 || a.name == b.name) continue;
        // The key carries no line number, so a listing still holds when the include moves within
        // its file.
        const std::string key = inc.from + " -> " + inc.to;
        const std::string where = inc.from + ":" + std::to_string(inc.line) + " -> " + inc.to;
        const bool listed = known.count(key) > 0;
        // Marked before the direction is judged, so an entry reported below as running downward is
        // not reported again as missing.
        if (listed) seenKnown.insert(key);
        // emplace keeps the first include found for a pair of areas, so edges counts pairs of
        // areas and not include lines.
        edgeAll.emplace(std::make_pair(a.name, b.name), where);
        areas.insert(a.name);
        areas.insert(b.name);
        // An upward include stays out of edgeOwn, listed or not. Otherwise it would be reported a
        // second time as part of a cycle with the normal downward includes.
        if (b.layer > a.layer) {
            const std::string text = where + " (" + a.name + " in layer " + table.layerNames[a.layer] +
                                     " includes " + b.name + " in layer " + table.layerNames[b.layer] + ")";
            (listed ? r.tolerated : r.errors).push_back((listed ? "" : "runs upward: ") + text);
        } else if (listed && b.layer < a.layer) {
            r.errors.push_back("known violation runs downward now, strike it from the list: " + key);
        } else if (listed) {
            // Cannot be judged yet: whether it closes a cycle depends on edgeOwn, which is
            // complete only after this loop.
            sameLayerListed.push_back({a.name, b.name, where, key});
        } else {
            edgeOwn.emplace(std::make_pair(a.name, b.name), where);
        }
    }
    for (const auto& k : known)
        if (!seenKnown.count(k))
            r.errors.push_back("known violation no longer occurs, strike it from the list: " + k);
    r.areas = static_cast<int>(areas.size());
    r.edges = static_cast<int>(edgeAll.size());

    // Strongly connected components (Tarjan) of an edge set.
    auto cycles = [](const std::map<std::pair<std::string, std::string>, std::string>& edges) {
        std::map<std::string, std::vector<std::string>> g;
        for (const auto& [e, _] : edges) {
            g[e.first].push_back(e.second);
            // Gives a target without includes of its own an entry too, so each area in the edges
            // is a node of the graph.
            g[e.second];
        }
        // index is the order of first visit. low is the smallest index found reachable through
        // areas still on the stack.
        std::map<std::string, int> index, low;
        std::set<std::string> on;
        std::vector<std::string> stack;
        std::vector<std::vector<std::string>> out;
        int counter = 0;
        std::function<void(const std::string&)> visit = [&](const std::string& v) {
            index[v] = low[v] = counter++;
            stack.push_back(v);
            on.insert(v);
            for (const auto& w : g[v]) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (on.count(w)) {
                    // Areas already popped belong to a finished component and must not lower
                    // low[v], or separate components would run together.
                    low[v] = std::min(low[v], index[w]);
                }
            }
            // v was the first area reached in its component, and the rest of it lies above v on
            // the stack. With left and right including each other, left gets index 0 and right 1,
            // low[right] drops to 0, and both are popped when the visit returns to left.
            if (low[v] == index[v]) {
                std::vector<std::string> c;
                std::string w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on.erase(w);
                    c.push_back(w);
                } while (w != v);
                // A single area is no cycle, since includes within an area never became edges.
                if (c.size() > 1) {
                    std::sort(c.begin(), c.end());
                    out.push_back(c);
                }
            }
        };
        for (const auto& [v, _] : g)
            if (!index.count(v)) visit(v);
        return out;
    };

    // One error for each group of areas, followed by the includes inside it, any of which may be
    // the one to remove.
    for (const auto& c : cycles(edgeOwn)) {
        std::string text = "areas in an include cycle:";
        const std::set<std::string> in(c.begin(), c.end());
        for (const auto& a : c) text += " " + a;
        for (const auto& [e, where] : edgeOwn)
            if (in.count(e.first) && in.count(e.second)) text += "\n    " + where;
        r.errors.push_back(text);
    }
    r.cyclesWithListed = cycles(edgeAll);

    // A listed include between areas of one layer is tolerated only while it would close a cycle:
    // while its target area still reaches its own area through includes not listed.
    std::map<std::string, std::vector<std::string>> own;
    for (const auto& [e, _] : edgeOwn) own[e.first].push_back(e.second);
    for (const auto& l : sameLayerListed) {
        // Walks from the target area looking for the way back. For a listed right -> left with
        // left -> right in own, the walk starts at left, meets right and the listing is still
        // needed. The seen set ends the walk when other cycles lie on the way.
        std::set<std::string> seen{l.to};
        std::vector<std::string> todo{l.to};
        bool closes = false;
        while (!todo.empty() && !closes) {
            const auto v = todo.back();
            todo.pop_back();
            for (const auto& w : own[v]) {
                if (w == l.from) closes = true;
                if (seen.insert(w).second) todo.push_back(w);
            }
        }
        if (closes)
            r.tolerated.push_back(l.where + " (" + l.from + " -> " + l.to + ", closes a cycle)");
        else
            r.errors.push_back("known violation no longer closes a cycle, strike it from the list: " + l.key);
    }
    return r;
}

} // namespace layering
