// One name, one class in every program of the build, and the scanner that finds the definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "nomes/nomes.h"

namespace {

std::vector<std::string> Nomes(const std::string& texto) {
    std::vector<std::string> r;
    for (const nomes::Definicao& d : nomes::Definicoes(texto, "x.h")) r.push_back(d.nome + "@" + std::to_string(d.linha));
    return r;
}

TEST(Nomes, DefinitionsOfNamespaceScope) {
    struct Caso {
        const char* texto;
        std::vector<std::string> nomes;
    } casos[] = {
        {"class A {};\nstruct B : public A { int x; };", {"A@1", "B@2"}},
        {"class A;\nstruct B *f();\nstruct C c{};\nenum { X };", {}},
        {"namespace n { namespace m { class A final : B {}; } }\nnamespace a::b { enum class E : int { X }; }",
         {"n::m::A@1", "a::b::E@2"}},
        {"namespace { class Local {}; }\nvoid f() { struct Dentro {}; }\nclass F { struct Aninhada {}; };",
         {"F@3"}},
        {"template <class T> class L { };\ntemplate <> struct L<int> {};\nstruct A::B {};", {"L@1"}},
        {"extern \"C\" { struct S {}; }\n// class Comentario {};\n/* struct Bloco {}; */\nconst char* t = \"class "
         "Texto {\";\n#define X class Macro {\nstruct [[nodiscard]] alignas(8) Depois {};",
         {"S@1", "Depois@6"}},
        {"class A {\npublic:\n    struct B {};\n};\ntypedef struct C { int x; } C_t;", {"A@1", "C@5"}},
        {"auto s = R\"(class Cru { )\";\nunion U { int a; };", {"U@2"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(Nomes(c.texto), c.nomes) << c.texto;
}

TEST(Nomes, IncludesAndTheProgramList) {
    EXPECT_EQ(nomes::Includes("#include \"a/b.h\"\n  #  include <vector>\n// #include \"c.h\"\nint x;"),
              (std::vector<std::string>{"a/b.h", "vector"}));
    const auto p = nomes::LePrograma("programa um\n/a.cpp\nusa lib\nprograma dois\n/c.cpp\nbiblioteca lib\n/b.cpp\n"
                                     "/d.cpp\n");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].nome, "um");
    EXPECT_EQ(p[0].fontes, (std::vector<std::string>{"/a.cpp", "/b.cpp", "/d.cpp"}));
    EXPECT_EQ(p[1].fontes, (std::vector<std::string>{"/c.cpp"}));
}

std::vector<std::string> Raizes() {
    std::vector<std::string> r;
    std::istringstream in(MV_NOMES_RAIZES);
    for (std::string l; std::getline(in, l, '|');) r.push_back(l);
    return r;
}

// Two different classes with one name in one program: the linker keeps one vtable, inline member
// or destructor for both, and an object of one is then used with the other's layout.
TEST(Nomes, EveryProgramHasOneClassPerName) {
    const std::string lista = nomes::LeArquivo(MV_NOMES_PROGRAMAS);
    const auto programas = nomes::LePrograma(lista);
    ASSERT_GT(programas.size(), 10u) << "the build's list of programs is missing: " << MV_NOMES_PROGRAMAS;
    auto conflitos = nomes::Conflitos(programas, Raizes(), MV_NOMES_ARVORE);
    // The libraries of src/ are linked together in ever new combinations (tests, benchmarks,
    // tools): a name is one class across all of them, not only in today's programs.
    nomes::Programa src{"src/", {}};
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(MV_NOMES_ARVORE) + "/src")) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) src.fontes.push_back(e.path().string());
    }
    for (const std::string& c : nomes::Conflitos({src}, Raizes(), MV_NOMES_ARVORE))
        if (std::find(conflitos.begin(), conflitos.end(), c) == conflitos.end()) conflitos.push_back(c);
    std::string texto;
    for (const std::string& c : conflitos) texto += c + "\n";
    EXPECT_TRUE(conflitos.empty()) << texto;
}

} // namespace
