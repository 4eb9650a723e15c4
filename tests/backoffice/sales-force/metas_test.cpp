/*
 * Runs the goal, commission-table and monthly-goal routines on a real database and checks them by
 * their return values and by direct queries. The steps inside a test build on each other: a later
 * expectation counts on the rows that earlier calls left, so reordering calls changes the expected
 * numbers. Several tests give a second salesperson similar rows to show that changes stay with the
 * first.
 */
#include "backoffice/sales-force/metas.h"

#include "platform/datetime/datetime.h"
#include "backoffice/sales-force/comum.h"

using namespace metas;

namespace {

class Metas : public mvtest::BaseVendedores {
protected:
    void SetUp() override {
        BaseVendedores::SetUp();
        // The maximum falls as the code rises: goal 1 gets 1000 * 8 = 8000 and goal 8 gets 1000.
        // Sorting by maximum therefore differs visibly from sorting by code.
        for (int i = 1; i <= 8; ++i)
            Exec("INSERT INTO META (CODMETA, VALORMAX) VALUES (" + std::to_string(i) + ", " +
                 std::to_string(1000 * (9 - i)) + ")");
    }
};

TEST_F(Metas, GoalNumbersAndUniqueMaximum) {
    EXPECT_EQ(metas::ProximoCodigo(*con), "9");
    Exec("DELETE FROM META");
    EXPECT_EQ(metas::ProximoCodigo(*con), "1");
    Insere(*con, "1", 500);
    Insere(*con, "2", 700);
    // The goal passed in is left out of the search, so goal 1 does not clash with its own 500. An
    // empty code leaves none out.
    EXPECT_EQ(MetaComMesmoValor(*con, "1", 500), std::nullopt);
    EXPECT_EQ(MetaComMesmoValor(*con, "1", 700), 2);
    EXPECT_EQ(MetaComMesmoValor(*con, "", 700), 2);
    Altera(*con, "1", 600);
    EXPECT_EQ(ValorMax(*con, "1"), 600);
    // In full: the sellers' routines, beside these in the test program, have an Exclui too.
    metas::Exclui(*con, "1");
    EXPECT_EQ(ValorMax(*con, "1"), std::nullopt);
}

TEST_F(Metas, CommissionTablesPerSalesperson) {
    const TDateTime jan = plat::EncodeDate(2025, 1, 1);
    // Table numbers run per salesperson: 0001 gets 1 and 2, then 0002 starts again at 1. A table
    // without a date is stored with true and nullopt, and is found again by nullopt.
    EXPECT_EQ(InsereTabela(*con, "0001", true, std::nullopt, {{3, 1.5, 0}}), 1);
    EXPECT_EQ(InsereTabela(*con, "0001", false, jan, {{1, 2, 0}, {2, 3, 0}}), 2);
    EXPECT_EQ(InsereTabela(*con, "0002", true, std::nullopt, {{3, 9, 0}}), 1);
    EXPECT_EQ(TabelaDaValidade(*con, "0001", std::nullopt), 1);
    EXPECT_EQ(TabelaDaValidade(*con, "0001", jan), 2);
    // The last argument is the table to ignore. Numbers start at 1, so 0 ignores none; ignoring
    // table 1 hides the undated one but still finds January's, which is table 2.
    EXPECT_TRUE(ExisteOutra(*con, "0001", std::nullopt, 0));
    EXPECT_FALSE(ExisteOutra(*con, "0001", std::nullopt, 1));
    EXPECT_TRUE(ExisteOutra(*con, "0001", jan, 1));
    const auto linhas = LinhasDaTabela(*con, "0001", 2);
    ASSERT_EQ(linhas.size(), 2u);
    // Ordered by the goal's maximum: goal 2 (7000) before goal 1 (8000).
    EXPECT_EQ(linhas[0].codMeta, 2);
    ASSERT_EQ(TabelasDoVendedor(*con, "0001").size(), 2u);
}

TEST_F(Metas, ChangeDeletesExactlyTheRemovedGoalsOfThatTable) {
    InsereTabela(*con, "0001", true, std::nullopt, {{3, 1, 0}, {7, 2, 0}, {1, 3, 0}, {4, 4, 0}});
    // Same table number and goals as 0001's, so a delete not limited to the salesperson would
    // lower the count of 2 checked below.
    InsereTabela(*con, "0002", true, std::nullopt, {{3, 1, 0}, {7, 2, 0}});
    EXPECT_EQ(ListaMetasTexto({{1, 0, 0}, {4, 0, 0}}), "_1_4_");
    // Against the stored 3, 7, 1 and 4, this removes 3 and 7, keeps 1, raises goal 4's commission
    // from 4 to 8 and adds 5.
    AlteraTabela(*con, "0001", 1, true, std::nullopt, {{1, 3, 0}, {4, 8, 0}, {5, 1, 0}});
    EXPECT_EQ(Valor("SELECT LIST(CODMETA, ';') FROM (SELECT CODMETA FROM METACOMISSAO WHERE CODVENDEDOR = '0001' "
                    "ORDER BY CODMETA)"),
              "1;4;5");
    EXPECT_EQ(Valor("SELECT COMISSAO FROM METACOMISSAO WHERE CODVENDEDOR = '0001' AND CODMETA = 4"), "8");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METACOMISSAO WHERE CODVENDEDOR = '0002'"), 2);
    // Goal 1 must not be taken for goal 11 by the list text.
    AlteraTabela(*con, "0001", 1, true, std::nullopt, {{11, 1, 0}});
    // The separators on both sides keep the codes apart: "_11_" does not contain "_1_", so goals
    // 1, 4 and 5 go and 11 alone remains.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METACOMISSAO WHERE CODVENDEDOR = '0001'"), 1);
    const TDateTime fev = plat::EncodeDate(2025, 2, 1);
    // The table turns from undated to dated in place and keeps its number 1.
    AlteraTabela(*con, "0001", 1, false, fev, {{11, 1, 0}});
    EXPECT_EQ(TabelaDaValidade(*con, "0001", fev), 1);
    ExcluiTabela(*con, "0001", 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METAVENDEDOR WHERE CODVENDEDOR = '0001'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METAVENDEDOR WHERE CODVENDEDOR = '0002'"), 1);
}

TEST_F(Metas, MonthlyGoalsReplaceAndDelete) {
    TClassCadMetaVendDao dao(*con);
    auto meta = [](const std::string& mes, double valor) {
        TClassCadMetaVend m;
        m.setCodVendedor("0001");
        m.setMesAno(mes);
        m.setMeta(valor);
        m.setBase(100);
        return m;
    };
    dao.executar(meta("02/2024", 10), "I");
    dao.executar(meta("01/2025", 20), "I");
    EXPECT_TRUE(dao.existeMeta("0001", "02/2024"));
    EXPECT_FALSE(dao.existeMeta("0001", "03/2024"));
    auto lidas = dao.listar("0001");
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].getMesAno(), "01/2025");  // text order
    // Salesperson and month pick the row; the value 0 differs from the stored 20 and does not
    // matter.
    dao.excluir(meta("01/2025", 0));
    EXPECT_EQ(dao.listar("0001").size(), 1u);
    // "D" with an empty month clears the salesperson's remaining months, here 02/2024. The unknown
    // option "X" below writes nothing.
    dao.executar(meta("", 0), "D");
    EXPECT_TRUE(dao.listar("0001").empty());
    dao.executar(meta("05/2025", 1), "X");
    EXPECT_TRUE(dao.listar("0001").empty());
}

} // namespace
