/*
 * Drives TConfiguraTrocas against a test database, from loading the exchange settings to refusing
 * or storing them. A test builds the object for branch 01, loads it with carregaParametros, edits
 * its public fields or calls its muda methods and, except in the credit and abatement test, calls
 * confirma. Outcomes are read from the returned flag, the last recorded message, the object's
 * fields after the call and the rows left in PARAMTROCAS and PERMISSAOUSUARIOTROCA.
 */
#include <gtest/gtest.h>

#include "backoffice/exchanges/configuratrocas.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// The four operations cross two columns: DEVVENDA S or N splits them between the identified and
// the unidentified field, and ATUALEST S or N decides under which stock choice they are listed.
// 005 and 006 go with stock choice 0, 007 and 008 with choice 1.
class Configuracao : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        AmbienteTroca::SetUp();
        Executa(*con, {
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('005', 'DEVOLUCAO IDENT', 'A', 'S', 'N', 'S', 'S', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('006', 'DEVOLUCAO NAO IDENT', 'A', 'N', 'N', 'S', 'S', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('007', 'SEM ESTOQUE', 'A', 'S', 'N', 'S', 'N', 'N')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
            " VALUES ('008', 'NAO IDENT SEM ESTOQUE', 'A', 'N', 'N', 'S', 'N', 'N')",
            "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')",
        });
    }
};

TEST_F(Configuracao, AnEmptyTableShowsTheDefaultsAndOkCreatesTheRowWithPaddedCodes) {
    TConfiguraTrocas c(*con, "01");
    c.carregaParametros();
    EXPECT_EQ(c.Qtdepadraodiasconsulta, 20);
    EXPECT_EQ(c.Qtdepadraodocumentos, 10);
    EXPECT_EQ(c.Geracreditofinaltroca, 1);
    EXPECT_EQ(c.Abaterfinanceiro, 0);
    EXPECT_TRUE(c.Consideraacrescimo);
    EXPECT_EQ(c.Usuarios, std::vector<std::string>{"DEMO"});
    c.Codoperdoctoident = "5";
    c.Codoperdoctonaoident = "6";
    ASSERT_TRUE(c.confirma());
    // The typed 5 and 6 come back as 005 and 006, while 20 and 1 are the untouched defaults, so
    // confirming stores the loaded values along with the edited ones.
    EXPECT_EQ(Valor(*con, "SELECT CODOPERDOCTOIDENT || '/' || CODOPERDOCTONAOIDENT || '/' || QTDEPADRAODIASCONSULTA"
                          " || '/' || GERACREDITOFINALTROCA FROM PARAMTROCAS"),
              "005/006/20/1");
    EXPECT_EQ(msgs->shown.back().text, "Parâmetros de troca gravados com sucesso.");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM PERMISSAOUSUARIOTROCA WHERE USUARIO = 'DEMO'"), 1);
}

TEST_F(Configuracao, ABlankOrUnlistedCodeIsRefusedAndCleared) {
    TConfiguraTrocas c(*con, "01");
    c.carregaParametros();
    EXPECT_FALSE(c.confirma());
    // Which field, and that it is blank.
    EXPECT_EQ(msgs->shown.back().text, "Tipo de operação não é válido para troca de mercadorias\r"
                                       "O campo \"Documento de Origem Identificado\" está vazio: informe a operação.");
    c.Codoperdoctoident = "5";
    // Padded to 005 the code exists, but its DEVVENDA is S, so it is listed for the identified
    // field and refused in this one.
    c.Codoperdoctonaoident = "5";
    EXPECT_FALSE(c.confirma());
    EXPECT_EQ(msgs->shown.back().text, "Tipo de operação não é válido para troca de mercadorias.\r"
                                       "A operação \"005\" do campo \"Documento de Origem Não Identificado\" não está "
                                       "na lista das operações permitidas.");
    EXPECT_EQ(c.Codoperdoctonaoident, "");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM PARAMTROCAS"), 0);
    // The stock choice filters the lists: 007 moves no stock.
    c.Movimentacaodeestoque = 1;
    c.Codoperdoctoident = "007";
    EXPECT_TRUE(c.validaTpoIdentificado());
    // Going back to choice 0 drops 007 from the list, because its ATUALEST is N, and
    // filtraTiposOperacao empties a selected code that is no longer listed.
    c.Movimentacaodeestoque = 0;
    c.filtraTiposOperacao();
    EXPECT_EQ(c.Codoperdoctoident, "");
}

TEST_F(Configuracao, CreditAndAbatementChoicesExcludeEachOther) {
    TConfiguraTrocas c(*con, "01");
    c.carregaParametros();
    // The default pair, credit 1 and abatement 0, becomes 0 and 1. Credit 2 then moves abatement
    // to 2, credit 1 moves it to 0, and abatement 2 lifts credit to 2: a 1 on one side forces 0 on
    // the other, and 2 pairs with 2.
    c.mudaAbatimento(1);
    EXPECT_EQ(c.Geracreditofinaltroca, 0);
    c.mudaGeraCredito(2);
    EXPECT_EQ(c.Abaterfinanceiro, 2);
    c.mudaGeraCredito(1);
    EXPECT_EQ(c.Abaterfinanceiro, 0);
    c.mudaAbatimento(2);
    EXPECT_EQ(c.Geracreditofinaltroca, 2);
}

TEST_F(Configuracao, AChangedStockChoiceWithUnprocessedStockIsRestored) {
    Executa(*con, {"INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, ESTOQUEPROCESSADO) VALUES ('2500000001', 1, 0)"});
    TConfiguraTrocas c(*con, "01");
    c.carregaParametros();
    // 007 and 008 fit stock choice 1, so the codes pass and it is the item with ESTOQUEPROCESSADO
    // 0 that causes the refusal.
    c.Codoperdoctoident = "007";
    c.Codoperdoctonaoident = "008";
    c.Movimentacaodeestoque = 1;
    EXPECT_FALSE(c.confirma());
    EXPECT_EQ(c.Movimentacaodeestoque, 0);
    EXPECT_EQ(msgs->shown.back().text,
              "Existem trocas com processamento de estoque pendente.\rNão é permitido alterar esse parâmetro nessa"
              " situação.");
}

TEST_F(Configuracao, ACheckedRightNeedsAUserAndAbatementNeedsBothAccounts) {
    TConfiguraTrocas c(*con, "01");
    c.carregaParametros();
    c.Codoperdoctoident = "5";
    c.Codoperdoctonaoident = "6";
    c.mudaPermissao(TConfiguraTrocas::AlterarCredito, true);
    EXPECT_FALSE(c.confirma());
    EXPECT_EQ(c.AbaRecusa(), TAbaConfiguracao::Permissoes);
    EXPECT_EQ(msgs->shown.back().text, "Informe um ou mais usuários que possam fazer alteração no crédito gerado.");
    // Index 0 is DEMO, the first entry of Usuarios; the marks of a right run parallel to that
    // list.
    c.UsuariosMarcados[TConfiguraTrocas::AlterarCredito][0] = true;
    c.mudaAbatimento(1);
    c.Contacxdev = "11.01.001";
    EXPECT_FALSE(c.confirma());
    EXPECT_EQ(msgs->shown.back().text,
              "Conta caixa de exclusão para abatimento financeiro ao final da troca não pode ficar em branco.");
    c.Contacxexc = "11.01.002";
    ASSERT_TRUE(c.confirma());
    // The account is stored without its dots: 11.01.001 becomes 1101001.
    EXPECT_EQ(Valor(*con, "SELECT ABATERFINANCEIROCONTACXDEV || '/' || ABATERFINANCEIRO FROM PARAMTROCAS"), "1101001/1");
    EXPECT_EQ(Valor(*con, "SELECT ALTERARCREDITODOITEM FROM PERMISSAOUSUARIOTROCA WHERE USUARIO = 'DEMO'"), "1");

    // Loading again shows what was stored.
    TConfiguraTrocas d(*con, "01");
    d.carregaParametros();
    EXPECT_TRUE(d.Permissoes[TConfiguraTrocas::AlterarCredito]);
    EXPECT_TRUE(d.UsuariosMarcados[TConfiguraTrocas::AlterarCredito][0]);
    EXPECT_EQ(d.Abaterfinanceiro, 1);
}

} // namespace
