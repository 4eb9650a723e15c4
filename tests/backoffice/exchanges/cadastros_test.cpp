/*
 * Runs the storage and price lookups behind exchanges against real tables: reasons, user rights,
 * settings, the authorisation log, product prices and cached parameters. Most tests write rows
 * through a data class or plain SQL, then read them back through the same class or a direct query.
 * They pin down what a lookup answers when nothing is found, which is null, 0 or a zeroed object
 * depending on the method. Price lookups must follow each change to the tables, while the cached
 * parameters must not.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/logsistema.h"
#include "backoffice/exchanges/motivos.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/trocadao.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// Adds nothing to the shared environment, which supplies con and msgs; it only gives these tests
// their suite name.
class Cadastros : public mvtest::AmbienteTroca {};

TEST_F(Cadastros, ReasonsTakeTheirNumberFromTheGeneratorAndAreFoundByText) {
    TTroca_motivosDao dao(*con);
    // With no rows the list is a null pointer, not an empty list, so callers must check it before
    // Count().
    EXPECT_EQ(dao.listar(), nullptr);
    TTroca_motivos a, b;
    a.Motivo = "DEFEITO";
    b.Motivo = "TAMANHO ERRADO";
    ASSERT_TRUE(dao.inserir(a));
    ASSERT_TRUE(dao.inserir(b));
    // inserir writes the generated number back into the object; alterar(b) below relies on it to
    // find its row.
    EXPECT_EQ(a.Idmotivo, 1);
    EXPECT_EQ(b.Idmotivo, 2);
    EXPECT_EQ(dao.buscarIdPorMotivo("TAMANHO ERRADO"), 2);
    // The apostrophe would end an SQL literal if the text were pasted in unescaped. Unknown text
    // answers 0, which cannot clash with the numbers generated here, as they start at 1.
    EXPECT_EQ(dao.buscarIdPorMotivo("O'HARA"), 0);
    b.Motivo = "ARREPENDIMENTO";
    EXPECT_TRUE(dao.alterar(b));
    EXPECT_EQ(dao.buscar(2)->Motivo, "ARREPENDIMENTO");
    EXPECT_EQ(dao.listar()->Count(), 2);
    EXPECT_TRUE(dao.excluir(1));
    EXPECT_FALSE(dao.excluir(1));
    EXPECT_EQ(dao.buscar(1), nullptr);
}

TEST_F(Cadastros, RightsOfAUserWithoutARowAreAllZeroAndListsOfNoRowsAreNothing) {
    TPermissaousuariotrocaDAO dao(*con);
    // Unlike the reason lookup, a missing row gives a filled-in object rather than null, so the
    // result is used without a check.
    auto p = dao.buscarPorUsuario("JOAO");
    EXPECT_EQ(p->Usuario, "JOAO");
    EXPECT_EQ(p->Semdocumentodeorigem + p->Trocaprecopromocional + p->Alterarcreditodoitem +
                  p->Reimprimircomprovante + p->Alterardatadatroca,
              0);
    EXPECT_EQ(dao.listar("01"), nullptr);

    TPermissaousuariotroca demo;
    demo.Usuario = "DEMO";
    demo.Reimprimircomprovante = 1;
    demo.Alterardatadatroca = 1;
    ASSERT_TRUE(dao.gravar(demo));
    demo.Trocaprecopromocional = 1;
    ASSERT_TRUE(dao.gravar(demo));  // update-or-insert by user
    auto lista = dao.listar("01");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->GetItem(0)->Trocaprecopromocional, 1);
    EXPECT_EQ(lista->GetItem(0)->Alterardatadatroca, 1);
    EXPECT_GT(lista->GetItem(0)->Id, 0);
    // An inactive user is not listed.
    con->ExecuteDirect("UPDATE CADUSUA SET ATIVO = 'N'");
    EXPECT_EQ(dao.listar("01"), nullptr);
}

TEST_F(Cadastros, MigrationSplitsTheOldListsOnBackslashesAndRunsOnce) {
    // NA is also the tail of ANA, so a plain substring search would grant NA the first right by
    // mistake. OUTRA belongs to branch 02 and must be left out when branch 01 is migrated.
    Executa(*con, {"INSERT INTO CADUSUA (USUARIO, ATIVO) VALUES ('ANA', 'S')",
                   "INSERT INTO CADUSUA (USUARIO, ATIVO) VALUES ('NA', 'S')",
                   "INSERT INTO CADUSUA (USUARIO, ATIVO, CODEMPRESA) VALUES ('ZUZOZ', 'S', '01')",
                   "INSERT INTO CADUSUA (USUARIO, ATIVO, CODEMPRESA) VALUES ('OUTRA', 'S', '02')",
                   "INSERT INTO PARAMTROCAS (CODEMPRESA, USUARIOSPERMISSAOSEMDOCORIG, USUARIOSPERMISSAOPRECOPROMO)"
                   " VALUES ('01', 'ANA\\ZUZOZ\\', 'NA\\')"});
    TPermissaousuariotrocaDAO dao(*con);
    dao.migrarPermissoes("01");
    EXPECT_EQ(dao.buscarPorUsuario("ANA")->Semdocumentodeorigem, 1);
    EXPECT_EQ(dao.buscarPorUsuario("ZUZOZ")->Semdocumentodeorigem, 1);
    EXPECT_EQ(dao.buscarPorUsuario("NA")->Semdocumentodeorigem, 0);
    EXPECT_EQ(dao.buscarPorUsuario("NA")->Trocaprecopromocional, 1);
    // Counts rows directly because buscarPorUsuario returns zeroed rights for a missing row too,
    // and so could not show that none was written.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM PERMISSAOUSUARIOTROCA WHERE USUARIO = 'OUTRA'"), 0);
    // COALESCE lets a cleared list be either NULL or empty; without it, one NULL would make the
    // whole concatenation NULL.
    EXPECT_EQ(Valor(*con, "SELECT COALESCE(USUARIOSPERMISSAOSEMDOCORIG, '') || COALESCE(USUARIOSPERMISSAOPRECOPROMO,"
                          " '') FROM PARAMTROCAS"),
              "");
    // A change made after the migration survives a second run.
    con->ExecuteDirect("UPDATE PERMISSAOUSUARIOTROCA SET REIMPRIMIRCOMPROVANTE = 1 WHERE USUARIO = 'ANA'");
    dao.migrarPermissoes("01");
    EXPECT_EQ(dao.buscarPorUsuario("ANA")->Reimprimircomprovante, 1);
}

TEST_F(Cadastros, SettingsRowReadsBackWhatWasWritten) {
    TParamtrocasDao dao(*con);
    EXPECT_EQ(dao.buscar(), nullptr);
    TParamtrocas p;
    p.Codoperdoctoident = "005";
    p.Qtdepadraodiasconsulta = 20;
    p.Abaterfinanceiro = 2;
    p.Abaterfinanceirocontacxexc = "1101";
    ASSERT_TRUE(dao.atualizar(p));
    // The second save must update the first row, not add another; the count of 1 at the end checks
    // this.
    p.Qtdepadraodocumentos = 10;
    ASSERT_TRUE(dao.atualizar(p));
    auto lido = dao.buscar();
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Codoperdoctoident, "005");
    EXPECT_EQ(lido->Qtdepadraodocumentos, 10);
    EXPECT_EQ(lido->Abaterfinanceiro, 2);
    EXPECT_EQ(lido->Abaterfinanceirocontacxexc, "1101");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM PARAMTROCAS"), 1);
}

TEST_F(Cadastros, AuthorisationLogCutsShortTextsAndKeepsTheHistoryWhole) {
    TLogSistema l;
    // Each short text is longer than what is kept: the branch is cut from 3 characters to 2, the
    // user from 19 to 10 and the description from 60 to 50.
    l.Codempresa = "012";
    l.Rotina = "CHECKOUT";
    l.Descricao = std::string(60, 'D');
    l.Historico = "REALIZADO DEVOLUCAO;\r\nPRODUTO(S): " + std::string(300, 'P') + ".";
    l.Usuario = "USUARIOCOMNOMELONGO";
    l.Data = plat::EncodeDateTime(2025, 3, 5, 14, 3, 0, 0);
    ASSERT_TRUE(TLogSistemaDao(*con).inserir(l));
    EXPECT_EQ(Valor(*con, "SELECT DESCRICAO FROM LOGSISTEMA"), std::string(50, 'D'));
    EXPECT_EQ(Valor(*con, "SELECT CODEMPRESA || USUARIO FROM LOGSISTEMA"), "01USUARIOCOM");
    // The history is 335 characters, counting the line break, and must be stored uncut.
    EXPECT_EQ(Conta(*con, "SELECT CHAR_LENGTH(HISTORICO) FROM LOGSISTEMA"), static_cast<int>(l.Historico.size()));
    EXPECT_EQ(Valor(*con, "SELECT ID_CAIXA FROM LOGSISTEMA"), "0");
    // A failed insert answers false and shows nothing.
    con->ExecuteDirect("DROP TABLE LOGSISTEMA");
    EXPECT_FALSE(TLogSistemaDao(*con).inserir(l));
    EXPECT_TRUE(msgs->shown.empty());
}

// One promotion period and the price expected today: 30 while the promotion applies, otherwise the
// normal 50.
struct CasoPreco {
    const char* nome;
    int inicio;  // days from today
    int fim;
    double esperado;
};

class Precos : public mvtest::AmbienteTroca, public ::testing::WithParamInterface<CasoPreco> {};

TEST_P(Precos, APromotionAppliesOnlyWithinItsPeriod) {
    const CasoPreco& c = GetParam();
    // The parentheses keep negative offsets valid: -1 becomes "+ (-1)". The dates are relative to
    // the database's current day, so the cases do not age.
    const std::string sql = "UPDATE PRODUTO SET PRECOPROMO = 30, DATAINIPROMO = CAST('TODAY' AS DATE) + (" +
                            std::to_string(c.inicio) + "), DATAFIMPROMO = CAST('TODAY' AS DATE) + (" + std::to_string(c.fim) +
                            ") WHERE CODPROD = '000001'";
    con->ExecuteDirect(sql);
    EXPECT_DOUBLE_EQ(TPrecoBO::getInstancia("01", 9).precoAtual(0, "000001", "0000", false, false), c.esperado)
        << c.nome;
}

// The cases sit on the edges of the period: the last day still counts, the day after does not, nor
// does the day before the start. The names hold spaces, so they serve only as failure text, not as
// test names.
INSTANTIATE_TEST_SUITE_P(Periodos, Precos,
                         ::testing::Values(CasoPreco{"de ontem a hoje", -1, 0, 30},
                                           CasoPreco{"terminou ontem", -5, -1, 50},
                                           CasoPreco{"comeca amanha", 1, 5, 50}));

TEST_F(Cadastros, BranchPricesGradePricesAndUnitPrices) {
    // The same instance is kept while the tables change below, so every lookup has to reflect the
    // current rows.
    TPrecoBO& bo = TPrecoBO::getInstancia("01", 9);
    EXPECT_DOUBLE_EQ(bo.precoAtual(1, "000001", "0000", false, false), 45);
    EXPECT_DOUBLE_EQ(bo.precoAtual(7, "000001", "0000", false, false), 0);
    EXPECT_DOUBLE_EQ(bo.precoAtual(0, "999999", "0000", false, false), 0);
    EXPECT_EQ(bo.buscarPrecos("999999", "0000", false), nullptr);

    Executa(*con, {"INSERT INTO PRODGRADE (CODPROD, CODGRADE, PRECOGRADE) VALUES ('000001', '0001', 61)",
                   "UPDATE PRODUTO SET PRECOPROMO = 30, DATAINIPROMO = 'TODAY', DATAFIMPROMO = 'TODAY'"
                   " WHERE CODPROD = '000001'"});
    // The last argument decides whether the grade's own price counts: true gives 61 even during
    // the promotion, false ignores it and gives the promotional 30.
    EXPECT_DOUBLE_EQ(bo.precoAtual(0, "000001", "0001", false, true), 61);
    EXPECT_DOUBLE_EQ(bo.precoAtual(0, "000001", "0001", false, false), 30);

    Executa(*con, {"INSERT INTO PRODUNID (CODPROD, UNIDADE, PRECO) VALUES ('000001', 'PC', 0.0005)",
                   "INSERT INTO PRODUNID (CODPROD, UNIDADE, PRECO) VALUES ('000001', 'CX', 0.002)"});
    // A unit price of 0.0005 is treated as no price and falls back to the product's current 30, as
    // does KG, which has no row. 0.002 is already large enough to be used.
    EXPECT_DOUBLE_EQ(bo.precoUnidade(0, "000001", "PC"), 30);
    EXPECT_DOUBLE_EQ(bo.precoUnidade(0, "000001", "CX"), 0.002);
    EXPECT_DOUBLE_EQ(bo.precoUnidade(0, "000001", "KG"), 30);

    con->ExecuteDirect("UPDATE PARAFAT SET PRECOPORFILIAL = 'S'");
    // With prices per branch switched on, a product without a branch row costs 0; neither the
    // normal price nor the running promotion fills in. Once the row exists, its 52 wins over the
    // promotional 30.
    EXPECT_DOUBLE_EQ(bo.precoAtual(0, "000001", "0000", false, false), 0);
    con->ExecuteDirect("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO) VALUES ('01', '000001', 52)");
    EXPECT_DOUBLE_EQ(bo.precoAtual(0, "000001", "0000", false, false), 52);
}

TEST_F(Cadastros, PointOfSaleDeliveryAndBankSettingsAreReadOnceAndEmptyTablesGiveNothing) {
    auto& bo = TParametrosBO::get();
    EXPECT_EQ(bo.getParapdv(), nullptr);
    EXPECT_EQ(bo.getParamentrega(), nullptr);
    EXPECT_EQ(bo.getParabanco(), nullptr);

    // Starts a new instance so the earlier empty reads do not carry over; bo is not used past this
    // point and lido is fetched afresh.
    TParametrosBO::ResetInstance();
    Executa(*con, {"INSERT INTO PARAPDV (CODEMPRESA, TRUNCARVALORES) VALUES ('02', 'N')",
                   "INSERT INTO PARAPDV (CODEMPRESA, TRUNCARVALORES) VALUES ('01', 'S')",
                   "INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                   " VALUES ('S', 'N', 2)",
                   "INSERT INTO PARABAN (BAIXACHEQUEFACTORING) VALUES (1)"});
    auto& lido = TParametrosBO::get();
    ASSERT_NE(lido.getParapdv(), nullptr);
    // The row for branch 02 was inserted first with N, so S shows the row is chosen by branch and
    // not by position.
    EXPECT_EQ(lido.getParapdv()->Truncarvalores, "S");
    ASSERT_NE(lido.getParamentrega(), nullptr);
    EXPECT_EQ(lido.getParamentrega()->Incluiitemdetroca, "S");
    EXPECT_EQ(lido.getParamentrega()->Regraqtdinformadamenortrocada, 2);
    ASSERT_NE(lido.getParabanco(), nullptr);
    EXPECT_EQ(lido.getParabanco()->BaixaChequeFactoring, 1);

    // Cached: a later change is not seen; the branch's PARAPDV follows the session's branch.
    Executa(*con, {"UPDATE PARAMENTREGA SET INCLUIITEMDETROCA = 'N'"});
    EXPECT_EQ(lido.getParamentrega()->Incluiitemdetroca, "S");
    auto filial = std::make_unique<TFiliais>();
    filial->Codempresa = "02";
    // The session takes ownership, leaving filial empty. No reset follows, so the switch to branch
    // 02 alone must bring up its N.
    TSessao::get().setFilialLogada(std::move(filial));
    EXPECT_EQ(lido.getParapdv()->Truncarvalores, "N");
}

} // namespace
