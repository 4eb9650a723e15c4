// The main of every test program: tests run offscreen and find the source and build folders
// even when the runner passes no environment.
//
// A program may hold the test sets of a whole folder (cmake/Mirvano.cmake). With
// MV_TEST_PROGRAMA=<group>/<set> it runs only the cases defined in that set's sources, listed by the
// build in tests/programas/<group>/<set>.txt, so each set runs in processes of its own as when it
// was a program. A case whose file no set of the group lists would then run nowhere: the program
// refuses to run. A filter given on the command line or in GTEST_FILTER is taken as it is.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

std::set<std::string> FontesDaLista(const std::filesystem::path& lista) {
    std::set<std::string> fontes;
    std::ifstream in(lista);
    for (std::string linha; std::getline(in, linha);)
        if (!linha.empty()) fontes.insert(linha);
    return fontes;
}

bool SoOCasosDoConjunto(const std::string& conjunto) {
    const std::filesystem::path lista = std::filesystem::path(MV_TEST_BINARY_DIR) / "tests" / "programas" / (conjunto + ".txt");
    if (!std::filesystem::exists(lista)) {
        std::fprintf(stderr, "MV_TEST_PROGRAMA=%s: the build wrote no list %s\n", conjunto.c_str(), lista.c_str());
        return false;
    }
    const std::set<std::string> fontes = FontesDaLista(lista);
    std::set<std::string> doGrupo;
    for (const auto& outra : std::filesystem::directory_iterator(lista.parent_path()))
        if (outra.path().extension() == ".txt") doGrupo.merge(FontesDaLista(outra.path()));
    std::string filtro;
    bool orfaos = false;
    const testing::UnitTest& todos = *testing::UnitTest::GetInstance();
    for (int i = 0; i < todos.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *todos.GetTestSuite(i);
        std::string casos;
        int nossos = 0;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& caso = *suite.GetTestInfo(j);
            if (!doGrupo.count(caso.file())) {
                std::fprintf(stderr, "%s.%s (%s) is in no test set of this program\n", suite.name(), caso.name(), caso.file());
                orfaos = true;
            }
            if (!fontes.count(caso.file())) continue;
            ++nossos;
            casos += std::string(casos.empty() ? "" : ":") + suite.name() + "." + caso.name();
        }
        if (nossos == 0) continue;
        if (!filtro.empty()) filtro += ':';
        // A suite wholly of this set is named once: the filter stays short.
        filtro += nossos == suite.total_test_count() ? std::string(suite.name()) + ".*" : casos;
    }
    if (orfaos) return false;
    // A set whose sources define no case runs none (a pattern no name has).
    GTEST_FLAG_SET(filter, filtro.empty() ? std::string("-*") : filtro);
    return true;
}

// The sets of one program were programs of their own, each with its one application object and
// what its cases leave in the process: run together they would meet, so a program of several sets
// runs one set at a time (as CTest runs them) or what a filter names.
bool UmConjuntoSo(const char* programa) {
    std::string grupo = std::filesystem::path(programa).filename().string();
    const std::string sufixo = "_tests";
    if (grupo.size() <= sufixo.size() || grupo.compare(grupo.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
        return true;
    grupo.resize(grupo.size() - sufixo.size());
    const std::filesystem::path pasta = std::filesystem::path(MV_TEST_BINARY_DIR) / "tests" / "programas" / grupo;
    if (!std::filesystem::is_directory(pasta)) return true;
    std::fprintf(stderr, "This program holds several test sets; run one as CTest does,\n"
                         "  MV_TEST_PROGRAMA=%s/<set> %s   (the sets: %s/*.txt)\n"
                         "or name cases with --gtest_filter.\n",
                 grupo.c_str(), programa, pasta.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MV_SOURCE_DIR", MV_TEST_SOURCE_DIR, 0);
    setenv("MV_BINARY_DIR", MV_TEST_BINARY_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    const char* conjunto = std::getenv("MV_TEST_PROGRAMA");
    if (GTEST_FLAG_GET(filter) == "*" && !GTEST_FLAG_GET(list_tests)) {
        if (conjunto && *conjunto) {
            if (!SoOCasosDoConjunto(conjunto)) return 1;
        } else if (!UmConjuntoSo(argv[0])) {
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
