#pragma once
// One name, one class: two different classes, structs, unions or enums of namespace scope that
// share a qualified name in one program break the one-definition rule (the linker keeps one
// inline member or vtable for both, and objects of one are used with the other's layout). The
// check reads each program's sources (the list the build writes), follows their quoted includes
// inside the source tree, and collects the definitions of namespace scope; the same definition
// reached through many includes is one, two in different places are a conflict.
#include <map>
#include <string>
#include <vector>

namespace nomes {

struct Definicao {
    std::string nome;     // qualified: "ns::TNome"
    std::string arquivo;  // as given
    int linha = 0;
};

// The definitions of namespace scope in a source text. Anonymous namespaces (one per translation
// unit), bodies of functions and classes, specialisations and declarations without a body are
// left out.
std::vector<Definicao> Definicoes(const std::string& texto, const std::string& arquivo);

// The files a text includes, as written ("a/b.h"), quoted and angled.
std::vector<std::string> Includes(const std::string& texto);

struct Programa {
    std::string nome;
    std::vector<std::string> fontes;  // absolute paths
};

// The build's list: "programa NAME" and "biblioteca NAME" lines, each followed by the absolute
// paths of its sources; "usa LIBRARY" lines of a program name the libraries it links, whose
// sources become the program's too.
std::vector<Programa> LePrograma(const std::string& texto);

// One line per conflict: the program, the name and the places of its definitions. `raizes` are
// the folders quoted includes are looked up in (after the including file's folder); files
// outside `arvore` are not read.
std::vector<std::string> Conflitos(const std::vector<Programa>& programas, const std::vector<std::string>& raizes,
                                   const std::string& arvore);

std::string LeArquivo(const std::string& caminho);

} // namespace nomes
