// The settlement posting against a real database: what each kind of payment writes, and that
// every failure leaves every table as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/rotinasreceber.h"
#include "backoffice/receivables/liquidacaoindividual.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// Amounts compared in cents.
std::string Dinheiro(double v) { return std::to_string(std::llround(v * 100)); }

// Each test starts with one open title, document 55 of 110, and a form in liq->Tela filled to pay
// it in full into cash account 1, so a test only has to state what it changes. The parameter rows
// are read when liq is constructed, so a test that updates PARAREC has to build the object again
// before settling.
class LiquidacaoReceber : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        mvtest::AmbienteTroca::SetUp();
        DataTrabalhoTexto = "05/03/2025";
        Executa(*con, {
            "INSERT INTO PARAREC (USARDTMOV, IMPRIMERECIBO, OPLIQDOCREC) VALUES ('N', '0', '005')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA, GERACTB)"
            " VALUES ('005', 'LIQUIDACAO', '7', '3', '3', '3', 'N')",
            "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
            " SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '55', 110, 0, 0, '1',"
            " '2025-02-01', '2025-03-01')",
            "INSERT INTO SALDOST (CODEMPRESA, CONTACX, DATASALDO, SALDOINICIAL, VALORSALDO)"
            " VALUES ('01', '1', '2025-01-01', 'S', 0)",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('01', 'DEPOSITO', 'REC', 'B')",
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0001', 'BANCO UM')",
        });
        // Built after the inserts because it reads PARAREC on construction. The messages are
        // cleared at the end of SetUp, so a test that counts msgs->shown sees only those of its
        // own settlement.
        liq = std::make_unique<TLiquidacaoIndividual>(*con);
        TTelaLiquidacao& t = liq->Tela;
        t.CodOper = "005";
        t.CodCliente = "00000123";
        t.TipoDocto = "NF";
        t.CodDocto = "55";
        t.ValorDocto = 110;
        t.ValorPago = 110;
        t.Dt_Pagto = "05/03/2025";
        t.Dt_Vencimento = "01/03/2025";
        t.CodMoeda = "01";
        t.ChkCaixaVisivel = t.ChkCaixa = true;
        t.ContaCxa = "1";
        msgs->Clear();
    }

    // Row counts of every table a settlement writes, and the document's stored values.
    std::map<std::string, std::string> Retrato() {
        std::map<std::string, std::string> r;
        for (const char* t : {"MOVIREC", "ENCELIQ", "MOVIMEN", "MOVIBAN", "PRETERC", "MOVLOG", "LANCCTB"})
            r[t] = std::to_string(Conta(*con, std::string("SELECT COUNT(*) FROM ") + t));
        // A settlement updates the title in place, so a row count would not show the change and
        // the stored values are compared instead. The query has no WHERE, so Retrato suits tests
        // that hold a single title.
        r["DOCUREC"] = Valor(*con, "SELECT SITUACAO || '/' || VALORPAGO || '/' || VALORDESC FROM DOCUREC");
        return r;
    }

    // Moves the payment from cash to bank account 0001/00001/123 with payment form 01, which SetUp
    // stored with TIPOLANREC 'REC'. It clears ChkCaixa, so a test that wants both books must set
    // that flag again after this call.
    void Bancos() {
        TTelaLiquidacao& t = liq->Tela;
        t.ChkCaixa = false;
        t.ChkBancosVisivel = t.ChkBancos = true;
        t.CodBanco = "0001";
        t.CodAgen = "00001";
        t.Conta = "123";
        t.CodForma = "01";
    }

    // The parameters are read when the posting is made, as the screen reads them when it opens.
    void Recarrega() {
        // The form lives inside the object being replaced, so it is copied out first and put back
        // afterwards. Nothing else is carried over: callbacks and the Rateio pointer must be set
        // again, and a reference to liq->Tela taken before this call is no longer valid.
        const TTelaLiquidacao t = liq->Tela;
        liq = std::make_unique<TLiquidacaoIndividual>(*con);
        liq->Tela = t;
    }

    std::unique_ptr<TLiquidacaoIndividual> liq;
};

// With 110 open, paying 110.00 gives situation 2 and movement type 04, while 109.99 gives 3 and
// 05. A missing cent must therefore survive every comparison and not be rounded away.
TEST_F(LiquidacaoReceber, PaidInFullSettlesAndOneCentLessSettlesPartly) {
    struct Caso {
        double pago;
        std::string situacao, tipoMov;
    } casos[] = {{110.00, "2", "04"}, {109.99, "3", "05"}};
    for (const Caso& c : casos) {
        // Both rounds settle the same title, so the rows of the previous round are removed and the
        // title is reopened. Without this the second round would meet a settled title, and the
        // queries that expect one movement would find two.
        Executa(*con, {"DELETE FROM MOVIREC", "DELETE FROM ENCELIQ", "DELETE FROM MOVIMEN",
                       "UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0"});
        liq->Tela.ValorPago = c.pago;
        ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada)
            << c.pago << " " << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        EXPECT_EQ(Valor(*con, "SELECT SITUACAO FROM DOCUREC"), c.situacao);
        EXPECT_EQ(Valor(*con, "SELECT TIPOMOV || '/' || SIST_MANU || '/' || ESTORNADO || '/' || USUARIO FROM MOVIREC"),
                  c.tipoMov + "/M/N/DEMO");
        // The first six of the twelve characters are day, month and two-digit year, so 05/03/2025
        // gives 050325. The working date and the payment date are equal here, so either would
        // satisfy the check.
        EXPECT_EQ(Conta(*con, "SELECT CHAR_LENGTH(DATAHORA) FROM MOVIREC"), 12);
        EXPECT_EQ(Valor(*con, "SELECT SUBSTRING(DATAHORA FROM 1 FOR 6) FROM MOVIREC"), "050325");
        // The whole payment belongs in the cash column and the deposit column stays at zero:
        // 109.99 gives Receber/1/10999/0. Casting to whole cents keeps the comparison independent
        // of how the database prints decimals.
        EXPECT_EQ(Valor(*con, "SELECT ORIGEM || '/' || TELALIQ || '/' || CAST(VLRDINHEIRO * 100 AS INTEGER) || '/' ||"
                              " CAST(VLRDEPOSITO * 100 AS INTEGER) FROM ENCELIQ"),
                  "Receber/1/" + Dinheiro(c.pago) + "/0");
        // The movement and its header must agree on both the sequence and the number; a mismatch
        // in either makes the join return 0.
        EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIREC M JOIN ENCELIQ E ON E.SEQUENCIA = M.SEQUENCIAENCELIQ"
                              " AND E.NUMORD = M.NUMORD"),
                  1);
        EXPECT_EQ(Conta(*con, "SELECT CHAR_LENGTH(NUMORD) FROM MOVIREC"), 12);
        EXPECT_EQ(Valor(*con, "SELECT CAST(VALORMOV * 100 AS INTEGER) || '/' || HISTORICO FROM MOVIMEN"),
                  Dinheiro(c.pago) + "/Receb. doc. 55 MARIA");
        EXPECT_EQ(Valor(*con, "SELECT CAST(VALORMOV * 100 AS INTEGER) FROM MOVIREC"), Dinheiro(c.pago));
    }
    EXPECT_EQ(msgs->shown.back().text, "Liquidação realizada com sucesso.");
    EXPECT_FALSE(con->InTransaction());
}

// Two stations settle the same title from the open value both screens showed: station B, on an
// attachment of its own, settles it first. While B's posting is open this one meets B's lock; once
// B committed, this one reads the open value again and refuses. The money is posted once.
TEST_F(LiquidacaoReceber, ATitleAnotherStationSettledFirstIsRefusedAndPostedOnce) {
    auto estacaoB = db.Connect();
    TLiquidacaoIndividual liqB(*estacaoB);
    liqB.Tela = liq->Tela;
    // This outer transaction keeps B's posting uncommitted after PGravaLiquidacao returns, so the
    // lock on the DOCUREC row lasts until Commit(1) in the second round below.
    estacaoB->StartTransaction(1);
    ASSERT_EQ(liqB.PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    struct Caso {
        bool bGravou;
        const char* motivo;
    };
    for (const Caso& c : {Caso{false, "Não foi possível gravar: outra estação está alterando o registro de DOCUREC"
                                      " (CODEMPRESA = 01, CODCLIENTE = 00000123, TIPODOCTO = NF, CODDOCTO = 55) neste"
                                      " momento, ou acabou de alterá-lo. Esta estação esperou por ele até 1 segundo e"
                                      " nada foi gravado;"},
                          Caso{true, "O documento 55 foi liquidado ou abatido em outra estação desde que foi lido: o"
                                     " valor em aberto agora é 0,00, e não 110,00. Nada foi gravado"}}) {
        // The order of the cases matters. In the first round B still holds the row, so the wait
        // runs out; B commits only at the start of the second, where the open value read again is
        // 0,00 against the 110,00 still on the form.
        if (c.bGravou) estacaoB->Commit(1);
        con->SetLockTimeout(1);  // a bound of one second: the wait ends, and the clerk is told
        msgs->Clear();
        Recarrega();
        EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Falhou) << c.bGravou;
        ASSERT_FALSE(msgs->shown.empty());
        const std::string texto = msgs->shown.back().text;
        // A result of 0 from rfind with start position 0 means the text begins with the expected
        // words. Whatever follows them is left unchecked and is printed if the test fails.
        EXPECT_EQ(texto.rfind(std::string("Erro ao liquidar o documento.\rMotivo: ") + c.motivo, 0), 0u) << texto;
        EXPECT_FALSE(con->InTransaction());
    }
    // The title was paid once, for 11000 cents. Had the refused station posted as well, there
    // would be two movements and the cash total would be 22000.
    EXPECT_EQ(Valor(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO * 100 AS INTEGER) FROM DOCUREC"), "2/11000");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIREC"), 1);
    EXPECT_EQ(Valor(*con, "SELECT CAST(SUM(VALORMOV) * 100 AS INTEGER) FROM MOVIMEN"), "11000");
    estacaoB.reset();
}

// CONTACXJUROSLIQ names the cash account for interest. With 100 of principal and 10 of interest,
// paying 110 puts 100 on account 1 and 10 on account 9 under two numbers. Paying 8 does not even
// cover the interest, so all of it goes to account 9 and a single number serves as both NUMORD and
// NUMORD2.
TEST_F(LiquidacaoReceber, InterestGoesToItsOwnCashAccountUnderASecondNumber) {
    Executa(*con, {"UPDATE PARAREC SET CONTACXJUROSLIQ = '9'"});
    struct Caso {
        double pago;
        std::string linhas;  // account:value of each cash row, in number order
        bool mesmoNumero;
    } casos[] = {{110.00, "1:10000;9:1000", false}, {8.00, "9:800", true}};
    for (const Caso& c : casos) {
        Executa(*con, {"DELETE FROM MOVIREC", "DELETE FROM ENCELIQ", "DELETE FROM MOVIMEN",
                       "UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0"});
        liq = std::make_unique<TLiquidacaoIndividual>(*con);
        TTelaLiquidacao t = liq->Tela;
        liq->Tela = {};
        liq->Tela.CodOper = "005";
        liq->Tela.CodCliente = "00000123";
        liq->Tela.TipoDocto = "NF";
        liq->Tela.CodDocto = "55";
        liq->Tela.ValorDocto = 100;
        liq->Tela.JurosMulta = 10;
        liq->Tela.ValorPago = c.pago;
        liq->Tela.Dt_Pagto = "05/03/2025";
        liq->Tela.ChkCaixaVisivel = liq->Tela.ChkCaixa = true;
        liq->Tela.ContaCxa = "1";
        ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
        // The inner ORDER BY hands the rows to LIST in number order, so the text also proves that
        // the principal takes the lower number and the interest the next one.
        EXPECT_EQ(Valor(*con, "SELECT LIST(CONTACX || ':' || CAST(VALORMOV * 100 AS INTEGER), ';') FROM (SELECT * FROM MOVIMEN ORDER BY NUMORD)"),
                  c.linhas);
        EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIREC M JOIN ENCELIQ E ON E.NUMORD = M.NUMORD"
                              " AND E.NUMORD2 = M.NUMORD2"),
                  1);
        EXPECT_EQ(Valor(*con, "SELECT IIF(NUMORD = NUMORD2, 'igual', 'outro') FROM MOVIREC"),
                  c.mesmoNumero ? "igual" : "outro");
        // When the payment was split, the interest row must be reachable from the movement through
        // NUMORD2. With equal numbers there is no second row to look for.
        if (!c.mesmoNumero) {
            EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN M JOIN MOVIREC R ON R.NUMORD2 = M.NUMORD"
                                  " WHERE M.CONTACX = '9'"),
                      1);
        }
    }
}

TEST_F(LiquidacaoReceber, RetentionSplitsTheBankPostingIntoPrincipalAndRetention) {
    // The title of 100 carries a discount of 3 and is linked to W1, whose CONTACXARETENCAO is 8.
    // These rows supply the posting type RET and the account expected on the retention line.
    Executa(*con, {
        "UPDATE PARAREC SET TIPOLANRETENCAO = 'RET'",
        "UPDATE DOCUREC SET VALORDOCTO = 100, VALORDESC = 3, TIPOVINCULO = 'C', CODVINCULO = 'W1'",
        "INSERT INTO CARTCON (CODIGO, NOME, CONTACXA, CONTACXARETENCAO) VALUES ('W1', 'CARTEIRA', '7', '8')",
    });
    // TIPOLANRETENCAO was changed after SetUp built the object, so it has to be rebuilt to see the
    // new value.
    Recarrega();
    Bancos();
    // The form carries the net amount: 100 less the discount of 3.
    liq->Tela.ValorDocto = 97;
    liq->Tela.ValorPago = 97;
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    // The bank book shows the gross amount as a credit of 100 and the retention as a debit of 3,
    // which together leave the 97 received. Only the debit carries account 8, and the document
    // number falls back to S/N because none was typed.
    EXPECT_EQ(Valor(*con, "SELECT LIST(DC || ':' || CAST(VALORMOV * 100 AS INTEGER) || ':' || TIPOLANC || ':' || HISTORICO || ':' ||"
                          " COALESCE(CC, '') || ':' || NUMDOC, ';') FROM (SELECT * FROM MOVIBAN ORDER BY NUMORD)"),
              "C:10000:REC:Receb. Principal MARIA::S/N;D:300:RET:Retencao (descontos) MARIA:8:S/N");
    // The debit is posted under the movement's second number, which is what ties the retention
    // back to the settlement.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIBAN B JOIN MOVIREC R ON R.NUMORD2 = B.NUMORD WHERE B.DC = 'D'"), 1);
    EXPECT_EQ(Valor(*con, "SELECT CAST(VLRDEPOSITO * 100 AS INTEGER) FROM ENCELIQ"), "9700");
    EXPECT_EQ(Valor(*con, "SELECT SITUACAO FROM DOCUREC"), "2");
    // The movement has no payment document number when none was typed.
    EXPECT_EQ(Valor(*con, "SELECT COALESCE(NUMDOCPGTO, 'nulo') FROM MOVIREC"), "nulo");
}

TEST_F(LiquidacaoReceber, AChequeAlreadyRegisteredWritesNothing) {
    Executa(*con, {"UPDATE CDOPERC SET INTPREDATA = '2'",
                   "INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE) VALUES ('01', '0001', '1', '2', '3')"});
    TTelaLiquidacao& t = liq->Tela;
    t.ChkCaixa = false;
    t.ChkPreDataVisivel = t.ChkPreData = true;
    t.CodBancoPD = "0001";
    // The stored agency is '1' and the typed one has a trailing blank. The cheque must still be
    // recognised as the same one, so the comparison cannot depend on padding.
    t.CodAgenPD = "1 ";
    t.ContaPD = "2";
    t.NumDocPD = "3";
    t.DtEntrada = "10/03/2025";
    // Taken after the existing cheque was inserted, so PRETERC already counts one row and a
    // refused settlement must leave it at one.
    const auto antes = Retrato();
    EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Recusada);
    EXPECT_EQ(Retrato(), antes);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Cheque já cadastrado.\rO sistema não irá gerar esta liquidação.");

    // A new cheque is registered once, with the settlement's number.
    t.NumDocPD = "4";
    // The refusal left the title open and the form intact, so a new cheque number is all that is
    // needed for the same object to settle.
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    // The bank name was never typed on the form: it is looked up in BANCOS by the code 0001.
    EXPECT_EQ(Valor(*con, "SELECT CODBANCO || '/' || NOMEBANCO || '/' || CAST(VLRCHEQUE * 100 AS INTEGER) || '/' || HISTORICO || '/' ||"
                          " CODBANCOCUSTODIA FROM PRETERC WHERE NUMCHEQUE = '4'"),
              "0001/BANCO UM/11000/Receb. doc. 55 MARIA/9999");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM PRETERC P JOIN MOVIREC R ON R.NUMORD = P.NUMORDMOVIREC"), 1);
    EXPECT_EQ(Valor(*con, "SELECT CAST(VLRCHEQUE * 100 AS INTEGER) FROM ENCELIQ"), "11000");
}

TEST_F(LiquidacaoReceber, IncompletePreDatedDataFocusesTheFirstBlankField) {
    TTelaLiquidacao& t = liq->Tela;
    t.ChkPreDataVisivel = t.ChkPreData = true;
    t.CodBancoPD = "1";
    // An agency made only of blanks counts as not filled in. The test leaves the account and
    // cheque number unset too, so Foco has to name the earliest gap and not a later one.
    t.CodAgenPD = "  ";
    const auto antes = Retrato();
    EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Recusada);
    EXPECT_EQ(liq->Foco, "CodAgenPD");
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(LiquidacaoReceber, EveryFailureInsideRollsEverythingBack) {
    // The trigger makes the database itself reject the movement, so the failure arises in the
    // middle of the posting and not in a check made before it.
    Executa(*con, {"CREATE EXCEPTION E_FALHA_TESTE 'falha no movimento'",
                   "CREATE TRIGGER T_FALHA_TESTE FOR MOVIREC BEFORE INSERT AS BEGIN"
                   " IF (NEW.CODDOCTO = '55') THEN EXCEPTION E_FALHA_TESTE; END"});
    Bancos();
    // Bancos cleared this flag. Setting it again has the payment go to the cash and bank books
    // together, so the rollback is tested with both paths active.
    liq->Tela.ChkCaixa = true;
    const auto antes = Retrato();
    bool limpou = false;
    // The callback has to run on the failure path as well, so that the integration fields are not
    // left filled after a rollback.
    liq->PLimpaCamposIntegracao = [&] { limpou = true; };
    EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Falhou);
    EXPECT_EQ(Retrato(), antes);
    EXPECT_TRUE(limpou);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs->shown[0].text.rfind("Erro ao liquidar o documento.\rMotivo: ", 0), 0u);
    // The database wraps the exception text in its own wording, so the message is searched for the
    // trigger's words and not compared whole.
    EXPECT_NE(msgs->shown[0].text.find("falha no movimento"), std::string::npos) << msgs->shown[0].text;
    EXPECT_FALSE(con->InTransaction());

    // Money that cannot reach its book stops the settlement instead of being skipped.
    Executa(*con, {"DROP TRIGGER T_FALHA_TESTE"});
    struct Caso {
        std::string preparo, motivo;
    } casos[] = {
        {"DELETE FROM FORPGTO",
         "Esta liquidação não integrará com o bancos porque o \"Tipo de lançamento dos recebimentos\" não foi "
         "informado na \"Forma de pagamento\" escolhida."},
        {"DELETE FROM SALDOST", "Saldo desta empresa não foi inicializado!\rEste movimento não será realizado!"},
    };
    // The deletions add up: FORPGTO is still empty when SALDOST is emptied, yet the second case
    // expects the balance message. The cash balance is therefore checked before the payment form.
    // Neither table is part of Retrato, so the snapshot taken earlier stays valid.
    for (const Caso& c : casos) {
        Executa(*con, {c.preparo});
        msgs->Clear();
        EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Falhou);
        EXPECT_EQ(Retrato(), antes);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, "Erro ao liquidar o documento.\rMotivo: " + c.motivo);
    }
}

TEST_F(LiquidacaoReceber, AQuoteSettledOnItsOwnDateRecordsTheUser) {
    Executa(*con, {"INSERT INTO ORCCABE (CODEMPRESA, CODORC, DATAORCAMENTO) VALUES ('01', '00000077', '2025-03-05')",
                   "INSERT INTO ORCCABE (CODEMPRESA, CODORC, DATAORCAMENTO) VALUES ('01', '00000078', '2025-03-04')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " SITUACAO) VALUES ('01', '00000123', 'RL', '0000007701', 10, 0, 0, '1')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " SITUACAO) VALUES ('01', '00000123', 'RL', '0000007801', 10, 0, 0, '1')"});
    // The first eight digits of the document are the quote's code: 0000007701 belongs to quote
    // 00000077. Both titles are paid on 05/03/2025, but only that quote bears the same date;
    // 00000078 is dated one day earlier.
    for (const char* d : {"0000007701", "0000007801"}) {
        liq->Tela.TipoDocto = "RL";
        liq->Tela.CodDocto = d;
        liq->Tela.ValorDocto = liq->Tela.ValorPago = 10;
        ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    }
    // COALESCE turns a missing user into a dash, so the quote of another date is shown to be left
    // without one instead of dropping out of the list.
    EXPECT_EQ(Valor(*con, "SELECT LIST(CODORC || ':' || COALESCE(USUARIO, '-'), ';') FROM"
                          " (SELECT * FROM ORCCABE ORDER BY CODORC)"),
              "00000077:DEMO;00000078:-");
}

// Stands in for the apportionment dialog and answers as if the user had confirmed it. It gives the
// first document one account line with the chosen amount, or none when valor is 0, and returns the
// chosen sequence through seq. The list must already hold a document, since element 0 is used
// without a check.
struct RateioGravado : TfrmRateio {
    int sequencia = 0;
    double valor = 0;
    bool executaRateio(TListaDocsRateio& lista, int& seq) override {
        if (valor > 0) lista.Documentos()[0].Contas.push_back({"CC1", "1", valor});
        seq = sequencia;
        return true;
    }
};

TEST_F(LiquidacaoReceber, ApportionmentHandsBackTheSequenceAndMustAddUp) {
    Executa(*con, {"UPDATE PARANF SET USARATEIOCXACENTROCUSTO = 'S'"});
    // An UPDATE on an empty table changes nothing and reports no error, so the row is inserted
    // when there is none.
    if (Conta(*con, "SELECT COUNT(*) FROM PARANF") == 0)
        Executa(*con, {"INSERT INTO PARANF (CODEMPRESA, USARATEIOCXACENTROCUSTO) VALUES ('01', 'S')"});
    RateioGravado rateio;
    rateio.sequencia = 4242;
    // liq is given the address of a local object, which must stay alive for every settlement made
    // in this test.
    liq->Rateio = &rateio;
    // The first case leaves the document without any apportionment and the second falls one cent
    // short of 110. Confirming the dialog is not enough: both must be refused, with the focus on
    // the button that opens it again.
    struct Caso {
        double valor;
        std::string mensagem;
    } recusas[] = {
        {0, "Existem documentos onde o rateio não foi feito ou os  \n\rvalores do rateio não fecham com o valor do "
            "documento.\n\rVerificar na tela de rateio."},
        {109.99, "Existem documentos onde o rateio não foi feito ou os  \n\rvalores do rateio não fecham com o valor do "
                 "documento.\n\rVerificar na tela de rateio."},
    };
    const auto antes = Retrato();
    for (const Caso& c : recusas) {
        msgs->Clear();
        rateio.valor = c.valor;
        EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Recusada);
        EXPECT_EQ(liq->Foco, "BtRateio");
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, c.mensagem);
        EXPECT_EQ(Retrato(), antes);
    }
    rateio.valor = 110;
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    // The sequence chosen by the dialog must be used for both the movement and the header instead
    // of a newly drawn one; otherwise the apportionment would point at no settlement.
    EXPECT_EQ(Valor(*con, "SELECT SEQUENCIAENCELIQ FROM MOVIREC"), "4242");
    EXPECT_EQ(Valor(*con, "SELECT SEQUENCIA FROM ENCELIQ"), "4242");
}

TEST_F(LiquidacaoReceber, AfterTheCommitReceiptAuthenticationAndResetFollowTheParameters) {
    Executa(*con, {"UPDATE PARAREC SET IMPRIMERECIBO = '2', TIPORECIBOLIQUIDACAO = 2, AUTENTICARDOCLIQIND = 'S',"
                   " LIQMANTERULTDATA = 'S'"});
    liq = std::make_unique<TLiquidacaoIndividual>(*con);
    TTelaLiquidacao t;
    t.CodOper = "005";
    t.CodCliente = "00000123";
    t.TipoDocto = "NF";
    t.CodDocto = "55";
    t.ValorDocto = t.ValorPago = 110;
    // Differs from the working date of 05/03/2025, so the date handed to PReiniciaTela below shows
    // that the last payment date was kept.
    t.Dt_Pagto = "04/03/2025";
    liq->Tela = t;
    std::vector<std::string> feito;
    liq->PImprime = [&] { feito.push_back("texto"); };
    // Printing runs after the commit, so this exception can no longer undo anything. The result
    // must still be Liquidada, authentication and reset must still run, and the error may only
    // appear as a message. The text callback must stay out of feito, as receipt type 2 selects the
    // graphic one.
    liq->PImprimeReciboGrafico = [&] { throw plat::Exception("sem impressora"); };
    liq->PAutentica = [&] { feito.push_back("autentica"); };
    liq->PReiniciaTela = [&](const std::string& data) { feito.push_back("reinicia " + data); };
    // One answer for each of the first three messages; the receipt question is the second of them,
    // so its Yes leads to the failing printer.
    msgs->script = {plat::MsgButton::OK, plat::MsgButton::Yes, plat::MsgButton::Yes};
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    EXPECT_EQ(feito, (std::vector<std::string>{"autentica", "reinicia 04/03/2025"}));
    ASSERT_EQ(msgs->shown.size(), 4u);
    EXPECT_EQ(msgs->shown[1].text, "Emitir recibo de liquidação?");
    EXPECT_EQ(msgs->shown[3].text, "Ocorreu um erro durante a impressão:\rsem impressora");
}

TEST_F(LiquidacaoReceber, AccountingAndIntegrationRowsShareTheSettlementsTransaction) {
    Executa(*con, {
        "UPDATE CDOPERC SET GERACTB = 'S', INTPREDATA = '2'",
        "INSERT INTO INTCONTABILC (CODEMPRESA, CODOPER, TPCONTABPOSTERIOR) VALUES ('01', '005', '1')",
        "INSERT INTO INTCONTACTI (CODCONTA, CODEMPRESA, TIPOCODCONTA, CONTAREDU) VALUES ('CX', '01', 'CR', '11')",
        "INSERT INTO INTCONTACTI (CODCONTA, CODEMPRESA, TIPOCODCONTA, CONTAREDU) VALUES ('CLI', '01', 'CR', '22')",
        "INSERT INTO INTCONTABILI (CODEMPRESA, CODOPER, DEBITO, CREDITO, FORMULA) VALUES"
        " ('01', '005', 'CLI', 'CX', 'TAB_MOVIREC.VALORMOV')",
        "INSERT INTO PARAINT (IMPRECEBER) VALUES ('S')",
    });
    UsaIntegracaoContabil = true;
    UsaMvInteg = true;
    TTelaLiquidacao& t = liq->Tela;
    t.ChkPreDataVisivel = t.ChkPreData = true;
    t.CodBancoPD = "0001";
    t.CodAgenPD = "1";
    t.ContaPD = "2";
    t.NumDocPD = "3";
    t.DtEntrada = "10/03/2025";
    // The cheque is the last row written: its failure must take the accounting entries with it.
    Executa(*con, {"CREATE EXCEPTION E_CHEQUE_TESTE 'cheque recusado'",
                   "CREATE TRIGGER T_CHEQUE_TESTE FOR PRETERC BEFORE INSERT AS BEGIN EXCEPTION E_CHEQUE_TESTE; END"});
    const auto antes = Retrato();
    // MVINTEG is not among the tables Retrato counts, so its rows are compared separately.
    const int integracoes = Conta(*con, "SELECT COUNT(*) FROM MVINTEG");
    EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Falhou);
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MVINTEG"), integracoes);

    Executa(*con, {"DROP TRIGGER T_CHEQUE_TESTE"});
    const auto r = liq->PGravaLiquidacao();
    // The switches are globals that outlive this fixture. They are reset before the ASSERT, which
    // leaves the function on failure and would otherwise keep them on for later tests.
    UsaIntegracaoContabil = false;
    UsaMvInteg = false;
    ASSERT_EQ(r, TLiquidacaoIndividual::Resultado::Liquidada) << msgs->shown.back().text;
    // The single INTCONTABILI line names a debit and a credit account, and each side becomes one
    // entry.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM LANCCTB"), 2);
    EXPECT_EQ(Valor(*con, "SELECT LIST(DISTINCT TABELA, ';') FROM MVINTEG"), "DOCUREC;MOVIREC;PRETERC");
}

TEST_F(LiquidacaoReceber, SettlingTheLastOverdueDocumentReleasesTheCustomer) {
    // Document 55 fell due on 01/03/2025 and the added document 56 on 01/02/2025, so both are
    // overdue on 05/03/2025. Paying 55 must keep the customer blocked because 56 is still open;
    // paying 56 then releases him.
    Executa(*con, {"UPDATE PARAREC SET LIBERACLIENTELIQUIDACAO = 2", "UPDATE CLIENTE SET CLIBLOQUEADO = 'S'",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " SITUACAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '56', 10, 0, 0, '1', '2025-02-01')"});
    Recarrega();
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    EXPECT_EQ(Valor(*con, "SELECT CLIBLOQUEADO FROM CLIENTE WHERE CODCLIENTE = '00000123'"), "S");
    liq->Tela.CodDocto = "56";
    liq->Tela.ValorDocto = liq->Tela.ValorPago = 10;
    ASSERT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    EXPECT_EQ(Valor(*con, "SELECT CLIBLOQUEADO FROM CLIENTE WHERE CODCLIENTE = '00000123'"), "N");
}

}  // namespace
