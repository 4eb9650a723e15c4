/*
 * Checks how a SAT answer is split into fields at each bar: a final bar opens no extra field, so
 * "1|2||" gives three, and line feeds and asterisks are dropped.
 */
#include "fiscal-docs/sat.h"

#include <gtest/gtest.h>

namespace {

using Campos = std::vector<std::string>;

TEST(SeparaCamposRetorno, SplitsAtEveryBarKeepingEmptyFields) {
    struct Caso { const char* resposta; Campos campos; };
    const Caso casos[] = {
        {"123|06000|0000|Emitido com sucesso|", {"123", "06000", "0000", "Emitido com sucesso"}},
        {"1|2||4", {"1", "2", "", "4"}},
        {"1|2||", {"1", "2", ""}},
        {"|a", {"", "a"}},
        {"linha1\nparte|x\n", {"linha1parte", "x"}},
        {"a*b|*|c", {"ab", "", "c"}},
        {"só", {"só"}},
        {"", {}},
        {"a\r|b", {"a\r", "b"}},  // only line feeds go
    };
    for (const Caso& c : casos) EXPECT_EQ(TSAT::separaCamposRetorno(c.resposta), c.campos) << c.resposta;
}

TEST(SeparaCamposRetorno, ClearsTheListItIsGiven) {
    Campos lista{"antigo", "outro"};
    // Comparing addresses proves the caller's own list is returned, not a copy.
    EXPECT_EQ(&TSAT::separaCamposRetorno("x|y", lista), &lista);
    EXPECT_EQ(lista, (Campos{"x", "y"}));
}

} // namespace
