/*
 * Checks which settlements may go on while register opening is in use, when a settlement also
 * posts to the cash book, and which documents count as overdue. Rows are inserted with plain SQL
 * through the fixture's connection, then the controller singleton or a DAO is asked about them.
 * Register parameters have to be written and reloaded before the controller is called, which the
 * fixture's helpers do. The last tests read one settlement row by its full key and rerun a
 * screen's own customer query.
 */
#include <gtest/gtest.h>

#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

class Liquidacoes : public mvtest::AmbienteTroca {
protected:
    // The parameters singleton is reset after the SQL so that the next reader sees the new values;
    // without it a previously loaded set could still answer.
    void RegistrosEmUso() {
        Executa(*con, {"UPDATE PARAFAT SET USAABERTURACAIXA = 'S'",
                       "INSERT INTO PARAREC (VALIDARCXAABERTONALIQ) VALUES (1)"});
        TParametrosBO::ResetInstance();
    }
    // An empty horaFecha stores NULL in HORA_FH, which marks the register as still open; a time
    // marks it closed. The texts are joined into the statement, so pass plain literals without
    // quotes.
    void Abertura(const std::string& data, const std::string& horaFecha = "") {
        Executa(*con, {"INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, ABERTURAECF, HORA_FH)"
                       " VALUES ('01', 'DEMO', '" + data + "', '" + data + "', 0, " +
                       (horaFecha.empty() ? std::string("NULL") : "'" + horaFecha + "'") + ")"});
    }
};

TEST_F(Liquidacoes, WithRegisterOpeningOffEverySettlementMayGoOn) {
    Executa(*con, {"INSERT INTO OPERADOR (CODOPERADOR, USUARIO, ATIVO) VALUES (1, 'DEMO', 'S')"});
    EXPECT_TRUE(TLiquidacoesController::get().validaCaixaAberto("", "", ""));
    EXPECT_TRUE(TLiquidacoesController::get().geraCaixaLiquidacao("DEMO"));
    EXPECT_TRUE(msgs->shown.empty());
}

// An empty date stands for 5 March here: the open row of the 4th is too old and the row of the 5th
// was closed at 18:00, so the check fails with one message. Asking for 04/03/2025 finds the row of
// the 4th.
TEST_F(Liquidacoes, ARegisterOpenedTheDayBeforeOrClosedDoesNotCount) {
    RegistrosEmUso();
    Abertura("2025-03-04");
    Abertura("2025-03-05", "18:00");
    EXPECT_FALSE(TLiquidacoesController::get().validaCaixaAberto("", "", ""));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Caixa não aberto para esse usuário.");
    EXPECT_TRUE(TLiquidacoesController::get().validaCaixaAberto("", "", "04/03/2025"));
    // A second opening on the same day, without a closing time, is enough; the closed row beside
    // it does no harm.
    Abertura("2025-03-05");
    EXPECT_TRUE(TLiquidacoesController::get().validaCaixaAberto("01", "DEMO", ""));
    EXPECT_FALSE(TLiquidacoesController::get().existeCaixaAberto("01", "OUTRO", TDateTime(), 0));
    EXPECT_FALSE(TLiquidacoesController::get().existeCaixaAberto("01", "DEMO", TDateTime(), 1));
}

// Without an operator, or with an inactive one, the answer is true. An active operator turns it to
// false, until the branch's own setting of 1 turns it back.
TEST_F(Liquidacoes, TheCashMovementOfASettlementFollowsTheActiveOperatorAndTheBranchSetting) {
    RegistrosEmUso();
    EXPECT_TRUE(TLiquidacoesController::get().geraCaixaLiquidacao("DEMO"));  // no operator
    Executa(*con, {"INSERT INTO OPERADOR (CODOPERADOR, USUARIO, NOME, ATIVO) VALUES (7, 'DEMO', 'CAIXA', 'N')"});
    EXPECT_FALSE(TLiquidacoesController::get().operadorAtivo("DEMO"));
    EXPECT_TRUE(TLiquidacoesController::get().geraCaixaLiquidacao("DEMO"));
    Executa(*con, {"UPDATE OPERADOR SET ATIVO = 'S'"});
    EXPECT_TRUE(TLiquidacoesController::get().operadorAtivo("DEMO"));
    EXPECT_FALSE(TLiquidacoesController::get().geraCaixaLiquidacao("DEMO"));
    Executa(*con, {"INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES"
                   " ('01', 'GERACAIXALIQUIDACAORECEBER', 'I', 1)"});
    EXPECT_TRUE(TLiquidacoesController::get().geraCaixaLiquidacao("DEMO"));
    auto operador = liquidacoes::TOperadorDAO(*con).buscar("DEMO");
    ASSERT_TRUE(operador);
    EXPECT_EQ(operador->codOperador, 7);
    EXPECT_EQ(operador->nome, "CAIXA");
}

// HOJE falls due on the 5th, so it is not late on the 5th but is on the 6th. PAGO is long past due
// yet settled. PROTESTO is late but in branch 02, so it is found when the branch is left blank.
TEST_F(Liquidacoes, OverdueDocumentsAreOpenPartlySettledOrProtestedAndDueBeforeTheDate) {
    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) VALUES"
                   " ('01', 'HOJE', '00000123', '1', '2025-03-05')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) VALUES"
                   " ('01', 'PAGO', '00000123', '2', '2025-01-05')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) VALUES"
                   " ('02', 'PROTESTO', '00000123', '5', '2025-03-04')"});
    auto& c = TLiquidacoesController::get();
    const TDateTime hoje = plat::EncodeDate(2025, 3, 5);
    EXPECT_FALSE(c.possuiDocumentosEmAtraso("00000123", "01", hoje));
    EXPECT_TRUE(c.possuiDocumentosEmAtraso("00000123", "", hoje));
    EXPECT_TRUE(c.possuiDocumentosEmAtraso("00000123", "01", plat::EncodeDate(2025, 3, 6)));
    // The apostrophe must reach the database as part of the value: no row and no SQL error.
    EXPECT_FALSE(c.possuiDocumentosEmAtraso("O'NEIL", "", hoje));
}

TEST_F(Liquidacoes, ASettlementByValueRowIsReadWhole) {
    Executa(*con, {"INSERT INTO LIQVALORI (CODDOCTO, CODEMPRESA, CODCLIENTE, CODLIQVALOR, TIPODOCTO, DATA_LIQVI,"
                   " DEPOSITANTE, VLRPAGO, VLRDINHEIRO, VLRDOCTO, USUARIO) VALUES ('D1', '01', '00000123', 12, 'DP',"
                   " '2025-03-05', 'JOAO', 80.5, 80.5, 100, 'DEMO')"});
    TLiqvaloriDao dao(*con);
    auto r = dao.buscar("D1", "01", "00000123", 12, "DP");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Depositante, "JOAO");
    EXPECT_DOUBLE_EQ(r->Vlrpago, 80.5);
    EXPECT_DOUBLE_EQ(r->Vlrdocto, 100);
    EXPECT_EQ(r->Data_liqvi, plat::EncodeDate(2025, 3, 5));
    EXPECT_FALSE(dao.buscar("D1", "01", "00000123", 13, "DP"));
}

TEST_F(Liquidacoes, TheCustomerQueryOfAScreenIsRunAgainForABranchAndACustomer) {
    plat::db::Query q(*con);
    // The branch parameter is compared with a literal, so branch 02 gives no row even though the
    // customer exists.
    q.SetSQL("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = :CodCliente AND :CodEmpresa = '01'");
    EXPECT_TRUE(LocalizaClienteEmpresa(q, "01", "00000123"));
    EXPECT_EQ(q.Fields(0).AsString(), "MARIA");
    EXPECT_FALSE(LocalizaClienteEmpresa(q, "02", "00000123"));
}

} // namespace
