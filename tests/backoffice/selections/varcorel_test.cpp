/*
 * Checks how a search screen's grid columns are chosen, ordered and formatted from the VARCOREL
 * table, where rows belong to a form name. Loading the default copies ORDPAD into ORDEM and keeps
 * the rows in the global RegVarCorel; selections then rewrite ORDEM and SELECIONADO, and
 * MontaColunasConsulta turns the default or the chosen rows into grid columns. Once the grid is
 * filled, FinalizaColunasConsulta applies the masks. RegVarCorel and PadraoVarCorelAlterado
 * outlive a test, so the fixture resets them along with the table.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "support/testdb.h"
#include "backoffice/selections/varcorel.h"

namespace {

class VarCorel : public ::testing::Test {
protected:
    // Declared before con, so the connection is opened after the database exists and closed before
    // it goes away.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    void SetUp() override {
        PadraoVarCorelAlterado = false;
        for (auto& r : RegVarCorel) r = {};
        con->ExecuteDirect("DELETE FROM VARCOREL");
        // Form "TESTE": three default columns in ORDPAD 0..2 and one outside the default.
        Linha("TESTE", "FORNECE", "CODFORNEC", "Código", 0, "S", 6, "", "N");
        Linha("TESTE", "FORNECE", "NOME", "Nome", 1, "S", 40, "", "N");
        Linha("TESTE", "CLIENTECONTATOS", "NOME", "Contato", 2, "S", 30, "", "N");
        Linha("TESTE", "FORNECE", "LIMITE", "Limite", 999, "N", 12, "###,##0.00", "S");
        Linha("OUTRA", "CIDADES", "CIDADE", "Cidade", 0, "S", 20, "", "N");
    }
    // ORDEM starts at 555 and SELECIONADO at 'N' for every row. As 555 matches no ORDPAD used
    // here, a row that still shows it was not touched.
    void Linha(const char* form, const char* tab, const char* campo, const char* desc, int ordPad, const char* padrao,
               int tam, const char* masc, const char* tot) {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, TAMANHO, "
                 "MASCARA, TOTALCOL) VALUES (:F, :T, :C, :D, :OP, 555, :P, 'N', :TAM, :M, :TOT)");
        q.ParamByName("F").AsString(form);
        q.ParamByName("T").AsString(tab);
        q.ParamByName("C").AsString(campo);
        q.ParamByName("D").AsString(desc);
        q.ParamByName("OP").AsInteger(ordPad);
        q.ParamByName("P").AsString(padrao);
        q.ParamByName("TAM").AsInteger(tam);
        q.ParamByName("M").AsString(masc);
        q.ParamByName("TOT").AsString(tot);
        q.ExecSQL();
    }
    // Gives one "CAMPO=ORDEM+SELECIONADO" piece per row, such as "LIMITE=999N ". Rows come by
    // ORDPAD, so the pieces keep their places while ORDEM changes. The table is not printed: the
    // first NOME is that of FORNECE, the second that of CLIENTECONTATOS.
    std::string Ordens(const std::string& form) {
        plat::db::Query q(*con);
        q.SetSQL("SELECT TABELA, CAMPO, ORDEM, SELECIONADO FROM VARCOREL WHERE NOMEFORM = :F ORDER BY ORDPAD, TABELA, CAMPO");
        q.ParamByName("F").AsString(form);
        std::string s;
        for (q.Open(); !q.Eof(); q.Next())
            s += plat::Trim(q.Fields(1).AsString()) + "=" + q.Fields(2).AsString() + plat::Trim(q.Fields(3).AsString()) + " ";
        return s;
    }
};

TEST_F(VarCorel, TheDatabaseShipsBothSelectionsColumns) {
    // A second database is needed because SetUp has already emptied VARCOREL in the fixture's own.
    mvtest::TestDatabase limpo;
    auto c = limpo.Connect();
    for (const char* form : {"FFILTROFO", "FFILTROCL"}) {
        TTabelaVarCorel t(*c, form);
        EXPECT_FALSE(t.Vazia()) << form;
        int padrao = 0;
        for (const auto& l : t.Linhas()) padrao += l.padrao == "S";
        EXPECT_GT(padrao, 0) << form;
    }
}

TEST_F(VarCorel, LoadingTheDefaultKeepsTheScreensRowsAndLeavesTheOtherScreen) {
    TTabelaVarCorel t(*con, "TESTE");
    CarregaPadraoVarCorel(t);
    EXPECT_EQ(Ordens("TESTE"), "CODFORNEC=0N NOME=1N NOME=2N LIMITE=999N ");
    EXPECT_EQ(Ordens("OUTRA"), "CIDADE=555N ");
    // Kept in VARCORE2 order (ORDEM, then caption).
    EXPECT_EQ(RegVarCorel[0].CAMPO, "CODFORNEC");
    EXPECT_EQ(RegVarCorel[2].TABELA, "CLIENTECONTATOS");
    EXPECT_EQ(RegVarCorel[3].ORDPAD, 999);
    // Four rows were loaded, so the entry after them is still blank.
    EXPECT_EQ(RegVarCorel[4].TABELA, "");
}

TEST_F(VarCorel, ClearingTheSelectionPutsTheDefaultOrderBackUnlessANewDefaultWasStored) {
    TTabelaVarCorel t(*con, "TESTE");
    CarregaPadraoVarCorel(t);
    // Moves rows away from their default, so that clearing has something to undo.
    t.GravaSelecao("FORNECE", "LIMITE", 0, "S");
    t.GravaSelecao("FORNECE", "NOME", 1, "S");
    LimpaSelecaoVarCorel(t);
    EXPECT_EQ(Ordens("TESTE"), "CODFORNEC=0N NOME=1N NOME=2N LIMITE=999N ");
    EXPECT_EQ(RegVarCorel[0].TABELA, "");

    // Clearing has emptied RegVarCorel, so the default is loaded again. With the flag set,
    // clearing then writes 999 to every row of the form instead of the default order, and lowers
    // the flag.
    CarregaPadraoVarCorel(t);
    PadraoVarCorelAlterado = true;
    LimpaSelecaoVarCorel(t);
    EXPECT_EQ(Ordens("TESTE"), "CODFORNEC=999N NOME=999N NOME=999N LIMITE=999N ");
    EXPECT_FALSE(PadraoVarCorelAlterado);
}

TEST_F(VarCorel, ColumnsComeFromTheDefaultOrTheChosenRowsInIndexOrder) {
    TTabelaVarCorel t(*con, "TESTE");
    CarregaPadraoVarCorel(t);
    TGradeConsulta g;
    // A row left from an earlier search: building the columns must throw it away.
    g.linhas = {{"x"}};
    ASSERT_TRUE(MontaColunasConsulta(g, false, t));
    ASSERT_EQ(g.colunas.size(), 3u);
    EXPECT_TRUE(g.linhas.empty());
    EXPECT_EQ(g.colunas[2].descricao, "Contato");
    EXPECT_EQ(g.totais, (std::vector<std::string>{"0", "0", "0"}));
    // The width is eight times the size: 40 gives 320 here, and the 12 of LIMITE gives 96 below.
    EXPECT_EQ(TGradeConsulta::LinhaDescricao(g.colunas[1]),
              (std::vector<std::string>{"FORNECE", "NOME", "1", "320", "", "", "N", "0", "", "Nome", "40"}));

    // Chosen: the limit first, then the contact.
    t.GravaSelecao("FORNECE", "LIMITE", 0, "S");
    t.GravaSelecao("CLIENTECONTATOS", "NOME", 1, "S");
    t.GravaSelecao("FORNECE", "CODFORNEC", 999, "");
    t.GravaSelecao("FORNECE", "NOME", 999, "");
    ASSERT_TRUE(MontaColunasConsulta(g, true, t));
    ASSERT_EQ(g.colunas.size(), 2u);
    EXPECT_EQ(g.colunas[0].campo, "LIMITE");
    EXPECT_EQ(g.colunas[0].largura, 96);
    EXPECT_EQ(g.colunas[1].tabela, "CLIENTECONTATOS");
    EXPECT_EQ(g.colunas[1].coluna, 1);

    // With nothing chosen there are no columns to build, which the function reports by returning
    // false.
    con->ExecuteDirect("UPDATE VARCOREL SET SELECIONADO = 'N'");
    EXPECT_FALSE(MontaColunasConsulta(g, true, t));
}

// Only the column with a mask is reformatted: "1234,5" becomes "1.234,50", while its empty cell
// stays empty rather than turning into zero. The wholly blank last row is dropped, and totals of
// columns without a mask are blanked.
TEST_F(VarCorel, FinishingDropsTheEmptyRowAndFormatsMaskedColumnsAndTotals) {
    TGradeConsulta g;
    g.colunas.resize(3);
    g.colunas[1].mascara = "###,##0.00";
    g.linhas = {{"A", "1234,5", "x"}, {"B", "1.000,25", "y"}, {"C", "", "z"}, {"", "", ""}};
    g.totais = {"0", "2234,75", "0"};
    FinalizaColunasConsulta(g);
    ASSERT_EQ(g.linhas.size(), 3u);
    EXPECT_EQ(g.linhas[0][1], "1.234,50");
    EXPECT_EQ(g.linhas[1][1], "1.000,25");
    EXPECT_EQ(g.linhas[2][1], "");
    EXPECT_EQ(g.linhas[0][2], "x");
    EXPECT_EQ(g.totais, (std::vector<std::string>{"", "2.234,75", ""}));
}

} // namespace
