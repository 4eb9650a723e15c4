/*
 * Cuts an isql-style script into statements in one pass over its bytes. Text gathers in a buffer,
 * with quoted strings and comments copied whole, and each terminator found outside them flushes
 * the buffer as one statement with its starting line. Matching against keywords works on a
 * normalised copy, so the text handed back keeps its own case, spacing and comments. No state
 * outlives a call.
 */
#include "script.h"

#include <cctype>

namespace mvdb {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The unsigned cast matters: accented Windows-1252 bytes would be negative as signed chars and be
// cut off as blanks.
std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// The words of a statement with comments removed, upper case, single-spaced.
std::string Words(const std::string& s) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            space = true;
            continue;
        }
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            // Stops on the closing slash, which the loop's increment then passes; an unclosed
            // comment ends the scan.
            i = (e == std::string::npos) ? s.size() : e + 1;
            space = true;
            continue;
        }
        if (static_cast<unsigned char>(s[i]) <= ' ') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))));
    }
    return out;
}

} // namespace

std::vector<ScriptStatement> SplitScript(const std::string& script) {
    std::vector<ScriptStatement> out;
    std::string term = ";";
    std::string current;
    int line = 1;
    int startLine = 1;
    bool empty = true;
    const std::size_t n = script.size();
    auto flush = [&] {
        std::string text = Trimmed(current);
        current.clear();
        empty = true;
        if (text.empty()) return;
        std::string words = Words(text);
        // Text made only of comments is dropped, such as a closing remark after the last
        // terminator.
        if (words.empty()) return;
        if (words.rfind("SET TERM ", 0) == 0) {
            // "SET TERM ^" ended by the old terminator: the rest of the words is the new one.
            std::string rest = Trimmed(text.substr(Upper(text).find("TERM") + 4));
            term = rest.empty() ? ";" : rest;
            return;
        }
        out.push_back({text, startLine});
    };
    std::size_t i = 0;
    while (i < n) {
        char c = script[i];
        // The first non-blank character sets the line, even when it opens a comment ahead of the
        // statement.
        if (empty && static_cast<unsigned char>(c) > ' ') {
            empty = false;
            startLine = line;
        }
        // A doubled quote needs no special case: 'it''s' is copied as two adjacent strings.
        if (c == '\'' || c == '"') {
            std::size_t j = script.find(c, i + 1);
            j = (j == std::string::npos) ? n : j + 1;
            for (std::size_t k = i; k < j; ++k)
                if (script[k] == '\n') ++line;
            current.append(script, i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // Stops before the newline, which the last branch then copies and counts.
            std::size_t j = script.find('\n', i);
            if (j == std::string::npos) j = n;
            current.append(script, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            std::size_t j = script.find("*/", i + 2);
            j = (j == std::string::npos) ? n : j + 2;
            for (std::size_t k = i; k < j; ++k)
                if (script[k] == '\n') ++line;
            current.append(script, i, j - i);
            i = j;
        } else if (script.compare(i, term.size(), term) == 0) {
            flush();
            i += term.size();
        } else {
            if (c == '\n') ++line;
            current.push_back(c);
            ++i;
        }
    }
    // A last statement without a terminator still counts.
    flush();
    return out;
}

std::string StatementWords(const std::string& statement) { return Words(statement); }

bool IsClientCommand(const std::string& statement) {
    std::string w = Words(statement);
    return w == "COMMIT" || w == "COMMIT WORK" || w.rfind("SET SQL DIALECT", 0) == 0 ||
           w.rfind("SET NAMES", 0) == 0 || w.rfind("SET AUTODDL", 0) == 0 ||
           w.rfind("CREATE DATABASE", 0) == 0 || w.rfind("CONNECT ", 0) == 0;
}

} // namespace mvdb
