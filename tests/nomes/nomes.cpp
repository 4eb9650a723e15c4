/*
 * Finds the names that two or more files of one program define as a class. Source text is cut into
 * tokens; Definicoes walks them with a stack of open braces and asks Abre what each brace opens.
 * Conflitos starts from a program's sources, follows their includes, and gathers the places of
 * each name. All of it works on plain text: macros are not expanded and #if is not evaluated, so
 * the definitions in both branches are seen.
 */
#include "nomes/nomes.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

namespace nomes {
namespace {

struct Token {
    std::string texto;
    // Counted from 1. For a raw string it is the line where the literal ends, since its line
    // breaks are counted before the token is stored.
    int linha = 0;
};

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool Ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Identifiers, "::" and single punctuation; comments, literals and preprocessor lines dropped
// (a literal becomes the token "\"").
std::vector<Token> Tokens(const std::string& t) {
    std::vector<Token> out;
    out.reserve(t.size() / 4);  // about one token in four characters of our sources: one allocation
    int linha = 1;
    // Blanks leave this true, so an indented "#" still starts a directive, while one after other
    // text is ordinary punctuation.
    bool inicioLinha = true;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c == '\n') {
            ++linha;
            inicioLinha = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && inicioLinha) {
            while (i < n && t[i] != '\n') {
                // A backslash at the end of the line carries the directive on: the line break is
                // counted and passed instead of ending the loop.
                if (t[i] == '\\' && i + 1 < n && t[i + 1] == '\n') {
                    ++linha;
                    ++i;
                } else if (t[i] == '/' && i + 1 < n && t[i + 1] == '*') {
                    // A block comment may span lines inside a directive; its line breaks are
                    // counted but do not end the directive.
                    i += 2;
                    while (i + 1 < n && !(t[i] == '*' && t[i + 1] == '/')) {
                        if (t[i] == '\n') ++linha;
                        ++i;
                    }
                    // Moves onto the closing "/"; the shared step below then passes it.
                    ++i;
                }
                ++i;
            }
            continue;
        }
        inicioLinha = false;
        if (c == '/' && i + 1 < n && t[i + 1] == '/') {
            while (i < n && t[i] != '\n') ++i;
            // The line break itself is left for the main loop, which counts it and resets
            // inicioLinha.
            continue;
        }
        if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(t[i] == '*' && t[i + 1] == '/')) {
                if (t[i] == '\n') ++linha;
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == 'R' && i + 1 < n && t[i + 1] == '"' && (i == 0 || !Ident(t[i - 1]) || t[i - 1] == 'u' ||
                                                         t[i - 1] == 'U' || t[i - 1] == 'L' || t[i - 1] == '8')) {
            // Raw string: R"delim( ... )delim"
            const std::size_t abre = t.find('(', i + 2);
            if (abre == std::string::npos) break;
            // The delimiter is part of the end mark: R"x(...)x" ends only at )x", and a plain )"
            // inside it is content.
            const std::string fim = ")" + t.substr(i + 2, abre - i - 2) + "\"";
            const std::size_t f = t.find(fim, abre);
            // Without an end mark, the literal takes the rest of the text.
            const std::size_t ate = f == std::string::npos ? n : f + fim.size();
            for (std::size_t k = i; k < ate; ++k)
                if (t[k] == '\n') ++linha;
            out.push_back({"\"", linha});
            i = ate;
            continue;
        }
        // An apostrophe between two hex digits is a digit separator, not the start of a character
        // literal: 1'000 gives the tokens 1, ' and 000.
        if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1])) && i + 1 < n &&
                                        std::isxdigit(static_cast<unsigned char>(t[i + 1]))))) {
            ++i;
            while (i < n && t[i] != c) {
                // Skips the escaped character, so that \" does not close the literal.
                if (t[i] == '\\') ++i;
                else if (t[i] == '\n') ++linha;
                ++i;
            }
            ++i;
            // The content is dropped, so braces or "class" inside a string cannot look like code;
            // the mark stays because Abre needs it to recognise extern "C".
            out.push_back({"\"", linha});
            continue;
        }
        if (Ident(c)) {
            std::size_t j = i;
            while (j < n && Ident(t[j])) ++j;
            // Numbers come out here too; Palavra later keeps them from being taken as names.
            out.push_back({t.substr(i, j - i), linha});
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < n && t[i + 1] == ':') {
            // Kept as one token so that Abre can tell a qualified name from the single ":" before
            // a base list.
            out.push_back({"::", linha});
            i += 2;
            continue;
        }
        // One character per token, so the ">>" that closes nested templates counts as two closings
        // in Salta.
        out.push_back({std::string(1, c), linha});
        ++i;
    }
    return out;
}

bool Palavra(const std::string& s) { return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'); }

// Skips a balanced group opened at `i` ("(", "[" or "<"); returns the index after it.
std::size_t Salta(const std::vector<Token>& d, std::size_t i) {
    const std::string abre = d[i].texto;
    const std::string fecha = abre == "(" ? ")" : abre == "[" ? "]" : ">";
    // Only brackets of the opening kind are counted: "[[nodiscard]]" goes up to 2 and back to 0. A
    // group that never closes yields d.size(), so callers check the bound before reading on.
    int nivel = 0;
    for (; i < d.size(); ++i) {
        if (d[i].texto == abre) ++nivel;
        else if (d[i].texto == fecha && --nivel == 0) return i + 1;
    }
    return i;
}

// Only Namespace and Transparente (an extern "C" block, which adds nothing to the name) let the
// classes inside them count. Anonimo, Classe and Outro hide whatever they contain.
enum class Escopo { Namespace, Anonimo, Transparente, Classe, Outro };

struct Nivel {
    Escopo tipo;
    std::string nome;  // of a namespace
};

// What the declaration before a "{" opens; for a class of namespace scope, its name and line.
Nivel Abre(const std::vector<Token>& d, std::string& classe, int& linha) {
    classe.clear();
    if (d.empty()) return {Escopo::Outro, {}};
    std::size_t i = 0;
    // An inline namespace is handled like a named one: its name stays in the qualified name.
    if (d[0].texto == "inline" && d.size() > 1 && d[1].texto == "namespace") i = 1;
    if (d[i].texto == "namespace") {
        std::string nome;
        for (std::size_t k = i + 1; k < d.size(); ++k) {
            if (d[k].texto == "[") {
                // One less than the index after the attribute, because the loop's own ++k follows.
                k = Salta(d, k) - 1;
                continue;
            }
            // Joining the tokens turns a, :: and b into "a::b", so a nested namespace takes one
            // level, just as it has one brace.
            nome += d[k].texto;
        }
        return nome.empty() ? Nivel{Escopo::Anonimo, {}} : Nivel{Escopo::Namespace, nome};
    }
    if (d[0].texto == "extern" && d.size() == 2 && d[1].texto == "\"") return {Escopo::Transparente, {}};
    // Passes the parameter list, whose own "class T" must not be read as the declaration.
    if (d[i].texto == "template" && i + 1 < d.size() && d[i + 1].texto == "<") i = Salta(d, i + 1);
    if (i < d.size() && d[i].texto == "typedef") ++i;
    if (i >= d.size()) return {Escopo::Outro, {}};
    const std::string chave = d[i].texto;
    // Function bodies, initialisers and other braces end here, and still get a level so that their
    // closing brace matches.
    if (chave != "class" && chave != "struct" && chave != "union" && chave != "enum") return {Escopo::Outro, {}};
    ++i;
    // In "enum class E" the second keyword is not the name.
    if (chave == "enum" && i < d.size() && (d[i].texto == "class" || d[i].texto == "struct")) ++i;
    // Attributes and alignment.
    while (i < d.size()) {
        if (d[i].texto == "[") i = Salta(d, i);
        else if ((d[i].texto == "alignas" || d[i].texto == "__attribute__" || d[i].texto == "__declspec") &&
                 i + 1 < d.size() && d[i + 1].texto == "(")
            i = Salta(d, i + 1);
        else break;
    }
    if (i >= d.size() || !Palavra(d[i].texto)) return {Escopo::Classe, {}};  // anonymous
    const std::string nome = d[i].texto;
    const int l = d[i].linha;
    ++i;
    if (i < d.size() && (d[i].texto == "::" || d[i].texto == "<")) return {Escopo::Classe, {}};  // nested or specialised
    if (i < d.size() && d[i].texto == "final") ++i;
    // Only a name followed by the brace, or by ":" for bases or an enum's underlying type, is a
    // definition. In "struct C c{}" the next token is c, so the brace belongs to a variable.
    if (i == d.size() || d[i].texto == ":") {
        classe = nome;
        linha = l;
        return {Escopo::Classe, {}};
    }
    return {Escopo::Outro, {}};  // a function returning the type, a variable...
}

} // namespace

std::vector<Definicao> Definicoes(const std::string& texto, const std::string& arquivo) {
    std::vector<Definicao> out;
    const std::vector<Token> tokens = Tokens(texto);
    std::vector<Nivel> pilha;
    // The tokens since the last ";", "{" or "}", which is what Abre needs to judge the next brace.
    std::vector<Token> declaracao;
    for (const Token& t : tokens) {
        if (t.texto == ";") {
            declaracao.clear();
        } else if (t.texto == "{") {
            std::string classe;
            int linha = 0;
            Nivel n = Abre(declaracao, classe, linha);
            bool global = true;
            std::string prefixo;
            // Builds the prefix from the outermost level inwards: n, then m, gives "n::m::". One
            // hiding level anywhere is enough to exclude the class.
            for (const Nivel& p : pilha) {
                if (p.tipo == Escopo::Namespace) prefixo += p.nome + "::";
                else if (p.tipo != Escopo::Transparente) global = false;
            }
            if (global && !classe.empty()) out.push_back({prefixo + classe, arquivo, linha});
            // Pushed only after the check above, or a class would count as being inside itself.
            pilha.push_back(n);
            declaracao.clear();
        } else if (t.texto == "}") {
            // A closing brace with nothing open is ignored, since pop_back on an empty vector is
            // undefined.
            if (!pilha.empty()) pilha.pop_back();
            declaracao.clear();
        } else {
            // A label or access specifier ends what came before ("public:" inside a class).
            declaracao.push_back(t);
        }
    }
    return out;
}

std::vector<std::string> Includes(const std::string& texto) {
    std::vector<std::string> out;
    std::istringstream in(texto);
    std::string l;
    while (std::getline(in, l)) {
        std::size_t i = l.find_first_not_of(" \t");
        // A commented-out include begins with "/", so it is dropped here.
        if (i == std::string::npos || l[i] != '#') continue;
        i = l.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || l.compare(i, 7, "include") != 0) continue;
        i = l.find_first_of("\"<", i + 7);
        if (i == std::string::npos) continue;
        const std::size_t f = l.find(l[i] == '"' ? '"' : '>', i + 1);
        // For #include "a/b.h" the quotes are at 9 and 15, so 5 characters from position 10 are
        // taken.
        if (f != std::string::npos) out.push_back(l.substr(i + 1, f - i - 1));
    }
    return out;
}

std::vector<Programa> LePrograma(const std::string& texto) {
    std::vector<Programa> programas;
    std::vector<std::vector<std::string>> usa;  // per program
    std::map<std::string, std::vector<std::string>> bibliotecas;
    // The list that receives the path lines; while it is null, before the first heading, they are
    // dropped.
    std::vector<std::string>* atual = nullptr;
    std::istringstream in(texto);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty()) continue;
        if (l.rfind("programa ", 0) == 0) {
            programas.push_back({l.substr(9), {}});
            usa.emplace_back();
            // push_back may move the programs, so this pointer is taken anew after each one.
            // Entries of a std::map stay in place, so the library pointer below keeps its target.
            atual = &programas.back().fontes;
        } else if (l.rfind("biblioteca ", 0) == 0) {
            atual = &bibliotecas[l.substr(11)];
        } else if (l.rfind("usa ", 0) == 0) {
            // Goes to the latest program and not to atual; before the first program it is dropped.
            if (!usa.empty()) usa.back().push_back(l.substr(4));
        } else if (atual) {
            atual->push_back(l);
        }
    }
    // Done after reading because a library may be listed after the program that uses it. Unknown
    // libraries add nothing, and a source listed twice does no harm, as Conflitos visits a file
    // once per program.
    for (std::size_t i = 0; i < programas.size(); ++i)
        for (const std::string& b : usa[i])
            if (auto it = bibliotecas.find(b); it != bibliotecas.end())
                programas[i].fontes.insert(programas[i].fontes.end(), it->second.begin(), it->second.end());
    return programas;
}

std::string LeArquivo(const std::string& caminho) {
    // A file that cannot be opened gives an empty string, in which the scan finds nothing.
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Conflitos(const std::vector<Programa>& programas, const std::vector<std::string>& raizes,
                                   const std::string& arvore) {
    struct Arquivo {
        std::vector<Definicao> definicoes;
        std::vector<std::string> inclui;  // resolved paths
    };
    // Shared by all programs, so a common header is read and scanned once. References to its
    // elements survive later insertions, which le relies on when it returns one.
    std::unordered_map<std::string, Arquivo> lidos;
    // The final slash keeps a sibling such as "/tree2" from passing as inside "/tree", and makes
    // the cut in le leave a relative path.
    const std::string base = fs::weakly_canonical(arvore).string() + "/";
    auto dentro = [&](const std::string& p) { return p.rfind(base, 0) == 0; };

    std::function<const Arquivo&(const std::string&)> le = [&](const std::string& caminho) -> const Arquivo& {
        if (auto it = lidos.find(caminho); it != lidos.end()) return it->second;
        Arquivo& a = lidos[caminho];
        const std::string texto = LeArquivo(caminho);
        a.definicoes = Definicoes(texto, caminho.substr(base.size()));
        const fs::path pasta = fs::path(caminho).parent_path();
        for (const std::string& inc : Includes(texto)) {
            // The including file's folder comes first, then raizes in order.
            std::vector<fs::path> candidatos{pasta / inc};
            for (const std::string& r : raizes) candidatos.push_back(fs::path(r) / inc);
            for (const fs::path& c : candidatos) {
                // With an error_code, a path that cannot be examined counts as not a file instead
                // of throwing.
                std::error_code erro;
                if (!fs::is_regular_file(c, erro)) continue;
                // One spelling per file: "a/../b.h" and "b.h" must share a cache entry, or one
                // definition would be read as two files.
                const std::string p = fs::weakly_canonical(c).string();
                if (dentro(p)) a.inclui.push_back(p);
                // The first existing file settles the include, even if it lies outside the tree
                // and is not followed.
                break;
            }
        }
        return a;
    };

    std::vector<std::string> out;
    for (const Programa& prog : programas) {
        // New for each program: a header may belong to several and has to count in each.
        std::set<std::string> visitados;
        std::vector<std::string> pendentes;
        for (const std::string& f : prog.fontes) {
            std::error_code erro;
            if (!fs::is_regular_file(f, erro)) continue;
            const std::string p = fs::weakly_canonical(f).string();
            if (dentro(p)) pendentes.push_back(p);
        }
        // The set folds repeated places into one, and the ordered containers give the report a
        // stable order.
        std::map<std::string, std::set<std::pair<std::string, int>>> porNome;
        while (!pendentes.empty()) {
            const std::string p = pendentes.back();
            pendentes.pop_back();
            // Also what ends the walk when headers include each other.
            if (!visitados.insert(p).second) continue;
            const Arquivo& a = le(p);
            for (const Definicao& d : a.definicoes) porNome[d.nome].insert({d.arquivo, d.linha});
            for (const std::string& i : a.inclui) pendentes.push_back(i);
        }
        for (const auto& [nome, lugares] : porNome) {
            // Counts files and not places, so two lines of one file make no conflict.
            std::set<std::string> arquivos;
            for (const auto& l : lugares) arquivos.insert(l.first);
            if (arquivos.size() < 2) continue;  // one file: one definition (or its #if branches)
            std::string linha = prog.nome + ": " + nome + " defined in";
            // Lists every place, for example "um: n::A defined in a.h:3 b.h:7".
            for (const auto& [arquivo, n] : lugares) linha += " " + arquivo + ":" + std::to_string(n);
            out.push_back(linha);
        }
    }
    return out;
}

} // namespace nomes
