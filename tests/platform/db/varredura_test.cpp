#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "varredura.h"

namespace {

using namespace mvdb;

// What the upgrade reads in a file decides which rights go where and what it compares: the edges of
// a keyword (a word goes on, a "$" ends it), blanks of any kind, lower case, "OR ALTER" and the
// index's options.
TEST(VarreduraEsquema, ReadsTheTablesAFileWorksOnAndWhatItMakes) {
    struct Caso {
        std::string texto;
        std::set<std::string> tabelas;
        std::set<std::pair<int, std::string>> objetos;
        std::map<std::string, std::string> indices;
    };
    const Caso casos[] = {
        {"rdb$relation_name='abc' and RDB$RELATION_NAME = 'X$Y' RDB$RELATION_NAME= 'A B'", {"ABC", "X$Y"}, {}, {}},
        {"ALTER  TABLE\nX1 alter table y", {"X1", "Y"}, {}, {}},
        {"X$FROM Y FROM(Z) FROM FROM W _FROM Q", {"FROM", "Y"}, {}, {}},
        {"UPDATE OR INSERT INTO T2 MATCHING", {"OR", "T2"}, {}, {}},
        {"UPDATED_AT X", {}, {}, {}},
        {"CREATE OR ALTER PROCEDURE P1 AS", {}, {{Procedimento, "P1"}}, {}},
        {"RECREATE OR ALTER VIEW V", {}, {}, {}},
        {"CREATE TABLESPACE X; CREATE GENERATOR G1; CREATE SEQUENCE S1; CREATE EXCEPTION E1 'x'; XCREATE TABLE Q (A INT)",
         {},
         {{Gerador, "G1"}, {Gerador, "S1"}, {Excecao, "E1"}},
         {}},
        {"CREATE UNIQUE DESCENDING INDEX I1 ON T3 (A); create asc index i2 on t4; CREATE UNIQUE INDEX I3 ON T5; "
         "CREATE INDEX UNIQUE ON T6",
         {"T3", "T4", "T5", "T6"},
         {},
         {{"I1", "T3"}, {"I2", "T4"}, {"I3", "T5"}, {"UNIQUE", "T6"}}},
        {"INDEX I ON T7 TRIGGER TR FOR T8 TRIGGER TR2 ACTIVE", {"T7", "T8"}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TabelasDoArquivo(c.texto), c.tabelas);
        EXPECT_EQ(ObjetosDoArquivo(c.texto), c.objetos);
        EXPECT_EQ(IndicesCriados(c.texto), c.indices);
    }
}

TEST(VarreduraEsquema, ReadsTheColumnsOfTheTablesAFileCreates) {
    using Colunas = std::map<std::string, std::string>;
    const auto t = TabelasCriadas("RECREATE TABLE T (A INTEGER, B VARCHAR(10), C CHAR VARYING ( 3 ), D CHARACTER(2), "
                                  "E NUMERIC(9,2), F DOM, CONSTRAINT PK PRIMARY KEY (A)); create table t9(a varchar(5))");
    const std::map<std::string, Colunas> esperado = {
        {"T",
         {{"A", "inteiro"}, {"B", "VARCHAR(10)"}, {"C", "VARCHAR(3)"}, {"D", "CHAR(2)"}, {"E", "numérico"}, {"F", ""}}},
        {"T9", {{"A", "VARCHAR(5)"}}}};
    EXPECT_EQ(t, esperado);
    EXPECT_EQ(ObjetosDoArquivo("RECREATE TABLE T (A INTEGER)"), (std::set<std::pair<int, std::string>>{{Tabela, "T"}}));
}

// What an index orders by is read one way from a file's statement, a block's quoted one and the
// catalogue's source alike: blanks, case, doubled quotes, "COMPUTED" with or without "BY" and the
// parentheses around the expression do not matter; its kind does.
TEST(VarreduraEsquema, ReadsWhatAnIndexOrdersByAndTheColumnsAFileAdds) {
    const auto d = IndicesDeclarados(
        "CREATE UNIQUE DESC INDEX I1 ON T (A, b);\n"
        "EXECUTE STATEMENT 'CREATE INDEX I2 ON T COMPUTED BY (NULLIF(TRIM(X), ''''))';\n"
        "create index i3 on t computed ( upper( nome ) ); CREATE INDEX I4 ON T");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d.at("I1").chave, "(A,B)");
    EXPECT_TRUE(d.at("I1").unico);
    EXPECT_TRUE(d.at("I1").descendente);
    EXPECT_EQ(d.at("I2").chave, DefinicaoDeIndice("", "(NULLIF(TRIM(X), ''))"));
    EXPECT_FALSE(d.at("I2").unico);
    EXPECT_EQ(d.at("I3").chave, "COMPUTED BY (UPPER(NOME))");
    EXPECT_EQ(d.at("I3").chave, DefinicaoDeIndice("", "COMPUTED BY ((UPPER(NOME)))"));
    EXPECT_EQ(d.at("I4").chave, "");
    EXPECT_EQ(DefinicaoDeIndice("CODCLIENTE", ""), "(CODCLIENTE)");
    EXPECT_NE(DefinicaoDeIndice("", "(UPPER(NOME) || 'A')"), DefinicaoDeIndice("", "(UPPER(NOME) || 'B')"));
    EXPECT_EQ(ColunasAcrescentadas("ALTER TABLE T ADD C1 INTEGER; EXECUTE STATEMENT 'ALTER TABLE U ADD C2 VARCHAR(5)'; "
                                   "ALTER TABLE T ADD CONSTRAINT PK PRIMARY KEY (C1); alter table v add c3 date"),
              (std::set<std::string>{"T.C1", "U.C2", "V.C3"}));
}

// A shop's column against the files' declaration: what holds every value the programs write and
// reads it back as they wrote it passes (wider, a null taken where the file refuses one); what is
// narrower, of another kind or scale, computed or refusing a null is named. The declarations are
// read as a plain statement, a block's quoted one (a comment's apostrophe between them) and
// "ADD A ..., ADD B ..." write them.
TEST(VarreduraEsquema, AColumnIsTheFilesWhenItHoldsWhatTheProgramsWrite) {
    const auto colunas = ColunasDeclaradas(
        "ALTER TABLE T ADD A VARCHAR(20), ADD B NUMERIC(5,2) NOT NULL, ADD C CHAR(3) DEFAULT 'x,y' NOT NULL;\n"
        "EXECUTE BLOCK AS BEGIN -- the shop's\n EXECUTE STATEMENT 'ALTER TABLE U ADD D NUMERIC(15,2) DEFAULT ''N''';\n"
        "EXECUTE STATEMENT 'ALTER TABLE U ADD E BLOB SUB_TYPE TEXT'; END");
    ASSERT_EQ(colunas.size(), 5u);
    const auto arquivo = [&](const char* c) { return colunas.at(c); };
    EXPECT_TRUE(arquivo("T.B").naoNulo);
    EXPECT_TRUE(arquivo("T.C").naoNulo);
    EXPECT_FALSE(arquivo("U.D").naoNulo);
    struct Caso {
        const char* coluna;
        const char* loja;    // the shop's declaration
        const char* difere;  // empty: passes
    };
    const Caso casos[] = {
        {"T.A", "VARCHAR(20)", ""},
        {"T.A", "VARCHAR(40)", ""},
        {"T.A", "VARCHAR(8)", "é VARCHAR(8) e o arquivo a faz VARCHAR(20)"},
        {"T.A", "CHAR(20)", "é CHAR(20) e o arquivo a faz VARCHAR(20)"},
        {"T.A", "INTEGER", "é inteiro e o arquivo a faz VARCHAR(20)"},
        {"T.A", "VARCHAR(20) NOT NULL", "não aceita nulo (NOT NULL) e o arquivo a deixa aceitar"},
        {"T.A", "COMPUTED BY (CAST(NULL AS VARCHAR(20)))",
         "é calculada (COMPUTED BY) e o arquivo a faz gravada: nada se grava nela"},
        {"T.B", "NUMERIC(5,2)", ""},
        {"T.B", "NUMERIC(9,2)", ""},
        {"T.B", "NUMERIC(4,2)", "é NUMERIC(4,2) e o arquivo a faz NUMERIC(5,2)"},
        {"T.B", "NUMERIC(9,3)", "é NUMERIC(9,3) e o arquivo a faz NUMERIC(5,2)"},
        {"T.B", "DOUBLE PRECISION", "é real e o arquivo a faz NUMERIC(5,2)"},
        {"T.C", "CHAR(3)", ""},
        {"U.D", "NUMERIC(18,2)", ""},
        {"U.D", "DOUBLE PRECISION", "é real e o arquivo a faz numérico de 2 casas (DOUBLE PRECISION)"},
        {"U.D", "FLOAT", "é real de precisão simples (FLOAT) e o arquivo a faz numérico de 2 casas (DOUBLE PRECISION)"},
        {"U.E", "BLOB SUB_TYPE 1", ""},
        {"U.E", "BLOB SUB_TYPE 0", "é blob e o arquivo a faz blob de texto"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.loja);
        const auto d = DiferencasDeColuna(arquivo(c.coluna), DeclaracaoDeColuna(c.loja));
        EXPECT_EQ(d.empty() ? std::string() : d.front(), c.difere);
    }
    EXPECT_EQ(DiferencasDeColuna(DeclaracaoDeColuna("COMPUTED BY (A || 'x')"), DeclaracaoDeColuna("computed by ( a||'x' )")),
              std::vector<std::string>{});
    const auto tabelas = TabelasDeclaradas("CREATE GLOBAL TEMPORARY TABLE G (A INTEGER, PRIMARY KEY (A)) ON COMMIT "
                                           "PRESERVE ROWS; EXECUTE STATEMENT 'CREATE TABLE H (B DATE NOT NULL)'");
    ASSERT_EQ(tabelas.size(), 2u);
    EXPECT_TRUE(tabelas.at("G").temporaria);
    ASSERT_EQ(tabelas.at("G").colunas.size(), 1u);
    EXPECT_FALSE(tabelas.at("H").temporaria);
    EXPECT_EQ(DescricaoDoTipo(tabelas.at("H").colunas.at(0).second), "data");
}

} // namespace
