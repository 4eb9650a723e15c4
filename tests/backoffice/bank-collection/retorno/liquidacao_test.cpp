// Settlement of paid titles with their movements, the apportionment check, bank charges, the other
// occurrences, and the all-or-nothing run through the frame.
#include "backoffice/bank-collection/retorno/ambienteexecucao.h"
#include <cstdio>

#include "platform/base/exception.h"

namespace {

using mvtest::ContaRegistros;
using mvtest::LinhaCnab;
using mvtest::Sql;
using mvtest::Um;

// An amount as the database's NUMERIC(9, 2) text gives it.
std::string Dois(double v) {
    // The text is rounded to two decimals, so 95 gives "95.00" and can be compared with what CAST
    // AS NUMERIC(9, 2) returns. The longest amount that type holds fits easily in 32 bytes.
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Fixture for the tests that settle titles. It holds the clock still because settlement stamps the
// movement with the current time.
class Liquidacao : public mvtest::AmbienteExecucao {
protected:
    // This instant is what the first test expects in DATAHORA, as day, month, two-digit year and
    // time: 050325143015. Changing it means changing that expected text as well.
    plat::ScopedClock relogio{plat::EncodeDateTime(2025, 3, 5, 14, 30, 15, 0)};
};

// Each case settles a title of 100 and follows the result through the title, its movement, the
// settlement record and the bank movement. Paying 105 leaves 100 in VALORPAGO and puts 5 in
// JUROSMULTA. Paying 95 with a discount of 5 gives situation 3 and movement type 05: the discount
// is not added to the payment.
TEST_F(Liquidacao, FullPartialAndOverpaidTitles) {
    struct Caso {
        std::string doc;
        double pago, desconto;
        std::string situacao, valorPago, tipoMov, juros;
    } casos[] = {
        {"NFA", 100, 0, "2", "100.00", "04", "0.00"},
        {"NFB", 105, 0, "2", "100.00", "04", "5.00"},
        {"NFC", 95, 5, "3", "95.00", "05", "0.00"},
    };
    // One run serves all the cases, so the lists under Tabelas grow from case to case and the
    // settlement sequence must move on for each title.
    auto p = Execucao();
    for (const auto& c : casos) {
        TituloDe(c.doc, 100, "N" + c.doc);
        Linha(*p, "06", "N" + c.doc, c.doc, c.pago, c.desconto);
        p->PLiquidaTitulo();
        const std::string onde = " WHERE CODDOCTO = '" + c.doc + "'";
        // VALORDESC is expected to stay 0.00 in each case, even for NFC; its discount of 5 is seen
        // in the Liquidados list instead.
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) || '/' || CAST(VALORDESC AS"
                           " NUMERIC(9, 2)) FROM DOCUREC" + onde),
                  c.situacao + "/" + c.valorPago + "/0.00")
            << c.doc;
        // VALORMOV is the whole amount received, interest included: for NFB it is 105.00 with 5.00
        // in JUROSMULTA, while the title itself records 100.00.
        EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || CAST(JUROSMULTA AS"
                           " NUMERIC(9, 2)) || '/' || SIST_MANU || '/' || CODFORMAPGTO || '/' || CODBANCOPGTO || '/' ||"
                           " CODAGENPGTO || '/' || CONTAPGTO || '/' || USUARIO || '/' || DATAHORA || '/' || ESTORNADO"
                           " FROM MOVIREC" + onde),
                  c.tipoMov + "/" + Dois(c.pago) + "/" + c.juros +
                      "/B/05/0341/0400/12345-6/DEMO/050325143015/N")
            << c.doc;
        // Each settlement carries its own sequence, the one of its settlement record.
        EXPECT_EQ(Um(*con, "SELECT M.SEQUENCIAENCELIQ || '/' || E.ORIGEM || '/' || E.TELALIQ || '/' ||"
                           " CAST(E.VLRDEPOSITO AS NUMERIC(9, 2)) FROM MOVIREC M JOIN ENCELIQ E ON E.NUMORD = M.NUMORD"
                           " AND E.SEQUENCIA = M.SEQUENCIAENCELIQ WHERE M.CODDOCTO = '" + c.doc + "'"),
                  plat::IntToStr(p->SequenciaEnceLiq) + "/Receber/6/" + Dois(c.pago));
        // The bank movement is found through NumOrdLiquidacao, which still belongs to this title
        // because it is read before the next one is settled. By default each title gets a bank
        // movement of its own for the full amount paid.
        EXPECT_EQ(Um(*con, "SELECT DC || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || HISTORICO || '/' || NUMORD"
                           " FROM MOVIBAN WHERE NUMORD = '" + p->Registro.NumOrdLiquidacao + "'"),
                  "C/" + Dois(c.pago) + "/Receb. doc. " + c.doc + " MARIA/" +
                      p->Registro.NumOrdLiquidacao);
    }
    // ASSERT stops the test here if the size is wrong, since the lines below index into the
    // vector.
    ASSERT_EQ(p->Tabelas.Liquidados.size(), 3u);
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[1].Acrescimos, 5);
    EXPECT_EQ(p->Tabelas.Liquidados[1].Nome, "MARIA");
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[2].Desconto, 5);
    // Three distinct sequences for three titles prove that no settlement reused the number of an
    // earlier one.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(DISTINCT SEQUENCIAENCELIQ) FROM MOVIREC"), 3);
}

// Goes through the reasons a paid line may not settle a title: one already settled, an our-number
// held by two titles, and no title found. The reversed settlement is the counterexample that does
// post.
TEST_F(Liquidacao, LinesThatPostNothingLeaveTheirRow) {
    TituloDe("NFL", 100, "NNFL");
    // The title keeps situation 1 and only this movement says it was paid, so the refusal has to
    // come from looking at MOVIREC rather than at the title.
    Sql(*con, {"INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV, ESTORNADO) VALUES"
               " ('01', 'FT', 'NFL', '00000123', '04', 'N')"});
    TituloDe("NFE", 100, "NNFE");
    Sql(*con, {"INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV, ESTORNADO) VALUES"
               " ('01', 'FT', 'NFE', '00000123', '04', 'S')"});
    TituloDe("NFD1", 50, "DUP");
    TituloDe("NFD2", 50, "DUP");
    auto p = Execucao();
    // A live settlement: nothing posted, nothing listed.
    Linha(*p, "06", "NNFL", "NFL", 100);
    p->PLiquidaTitulo();
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NFL'"), "1");
    EXPECT_TRUE(p->Tabelas.Liquidados.empty());
    EXPECT_TRUE(p->Tabelas.NaoProcessados.empty());
    // A reversed one does not count; reasons "0008" settle through the notary form.
    Linha(*p, "06", "NNFE", "NFE", 100);
    // Reasons are set after Linha has filled the record and before the settlement reads them. With
    // "0008" the payment form becomes 06, where the first test expects 05.
    p->Registro.Motivos = "0008";
    p->PLiquidaTitulo();
    // The ESTORNADO = 'N' filter leaves out the reversed movement inserted above, so the row read
    // is the one this settlement wrote.
    EXPECT_EQ(Um(*con, "SELECT CODFORMAPGTO FROM MOVIREC WHERE CODDOCTO = 'NFE' AND ESTORNADO = 'N'"), "06");
    // A shared our-number is only listed.
    Linha(*p, "06", "DUP", "", 50);
    p->PLiquidaTitulo();
    EXPECT_EQ(p->Tabelas.kbmNossoNumDupl, std::vector<std::string>{"DUP"});
    // Both titles must still be open: with two candidates, neither is picked.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DOCUREC WHERE NOSSONUMERO = 'DUP' AND SITUACAO = '1'"), 2);
    // No title: the line with the payer's name.
    Linha(*p, "06", "XYZ", "4444", 30, 1);
    p->Registro.InscricaoSacado = "11222333000181";
    p->PLiquidaTitulo();
    ASSERT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
    const TLinhaValores& n = p->Tabelas.NaoProcessados[0];
    // With no title there is no company to show, so CodEmpresa comes out as two blanks, and the
    // date is that of the line's occurrence.
    EXPECT_EQ(n.CodEmpresa + "|" + n.Documento + "|" + n.Nome + "|" + n.Dt_Ocorrencia, "  |4444|JOSE DA SILVA|04/03/2025");
    EXPECT_DOUBLE_EQ(n.Desconto, 1);
}

// With GERAUMMOVIBAN on, consecutive settlements on the same account are added into one bank
// movement, under the order number of the first title. Two titles of 10 give one movement of
// 20.00.
TEST_F(Liquidacao, OneBankMovementPerAccountForTheRun) {
    Sql(*con, {"UPDATE PARAREC SET GERAUMMOVIBAN = 1"});
    for (const char* d : {"T1", "T2", "T3", "T4", "T5"}) TituloDe(d, 10, std::string("N") + d);
    auto p = Execucao();
    // Returns the order number straight after the settlement, because the next call may replace it
    // in the record.
    auto liquida = [&](const std::string& doc) {
        Linha(*p, "06", "N" + doc, doc, 10);
        p->PLiquidaTitulo();
        return p->Registro.NumOrdLiquidacao;
    };
    const std::string primeiro = liquida("T1");
    liquida("T2");
    // The movement being added up is only certain to be stored after this call, so a run has to
    // end with it.
    p->PGravaMoviBanPendente();
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) || '/' || MIN(NUMORD) || '/' || CAST(SUM(VALORMOV) AS NUMERIC(9, 2)) || '/' ||"
                       " MIN(HISTORICO) || '/' || MIN(CONTA) FROM MOVIBAN"),
              "1/" + primeiro + "/20.00/VÁRIOS CLIENTES/12345-6");

    // Another account between two titles of the first: three movements.
    Sql(*con, {"DELETE FROM MOVIBAN"});
    liquida("T3");
    // Set before the call because Linha, which runs inside it, leaves the account as it is. The
    // change ends the first account's group, and returning to that account later opens a new group
    // instead of resuming the old one.
    p->Registro.ContaCorrente = "99999-9";
    liquida("T4");
    p->Registro.ContaCorrente = "12345-6";
    liquida("T5");
    // Writes the last group, T5. T3 shows 10.00 and not 30.00, so the earlier flush also cleared
    // the total. The query sorts NUMORD by length before text so that order numbers compare as
    // numbers: 9 comes before 10.
    p->PGravaMoviBanPendente();
    // In the run's order: rows come back in storage order otherwise, which reused space changes.
    EXPECT_EQ(Um(*con, "SELECT LIST(M, ' ') FROM (SELECT CONTA || ':' || CAST(VALORMOV AS NUMERIC(9, 2)) M"
                       " FROM MOVIBAN ORDER BY CHAR_LENGTH(NUMORD), NUMORD)"),
              "12345-6:10.00 99999-9:10.00 12345-6:10.00");
}

// CONSIDERAREC = 'N' on the wallet suppresses only the bank movement; the title is still settled
// and goes to situation 2.
TEST_F(Liquidacao, AWalletThatIsNotAReceiptMakesNoBankMovement) {
    Sql(*con, {"INSERT INTO CARTEIR (CODCART, DESCRICAO, CONSIDERAREC) VALUES ('001', 'CARTEIRA', 'N')"});
    TituloDe("NFW", 10, "NNFW");
    auto p = Execucao();
    // Found by its document: a line without an our-number leaves the title's in place.
    Linha(*p, "06", "", "NFW", 10);
    p->PLiquidaTitulo();
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'NFW'"), "2/NNFW");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 0);
}

// With the apportionment setting on, a title is settled only if its apportioned values add up to
// the amount paid. R1 has 60.1 + 39.9 = 100 and passes; the others stay open and are listed in
// kbmSemRateio.
TEST_F(Liquidacao, AnApportionmentThatDiffersHoldsTheTitleBack) {
    Sql(*con, {"INSERT INTO PARANF (CODEMPRESA, USARATEIOCXACENTROCUSTO) VALUES ('01', 'S')",
               "INSERT INTO RATEIOCXACENTROCUSTO (CODEMPRESA, DOCUMENTO, TIPODOCTO, CODAGENTE, VALOR) VALUES"
               " ('01', 'R1', 'FT', '00000123', 60.1)",
               "INSERT INTO RATEIOCXACENTROCUSTO (CODEMPRESA, DOCUMENTO, TIPODOCTO, CODAGENTE, VALOR) VALUES"
               " ('01', 'R1', 'FT', '00000123', 39.9)",
               "INSERT INTO RATEIOCXACENTROCUSTO (CODEMPRESA, DOCUMENTO, TIPODOCTO, CODAGENTE, VALOR) VALUES"
               " ('01', 'R2', 'FT', '00000123', 100)"});
    TituloDe("R1", 100, "NR1");
    TituloDe("R2", 100, "NR2");
    TituloDe("R3", 100, "NR3");
    auto p = Execucao();
    Linha(*p, "06", "NR1", "R1", 100);
    p->PLiquidaTitulo();
    // The apportionment of R2 equals the title's value, 100, and differs only from the payment, by
    // one cent. This shows that the comparison uses the amount paid and that a cent is enough to
    // hold the title back.
    Linha(*p, "06", "NR2", "R2", 100.01);
    p->PLiquidaTitulo();
    // R3 has no apportionment rows at all, which counts as a difference and not as an exemption.
    Linha(*p, "06", "NR3", "R3", 100);
    p->PLiquidaTitulo();
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ':' || SITUACAO, ' ') FROM DOCUREC WHERE CODDOCTO STARTING WITH 'R'"),
              "R1:2 R2:1 R3:1");
    ASSERT_EQ(p->Tabelas.kbmSemRateio.size(), 2u);
    const TLinhaSemRateio& s = p->Tabelas.kbmSemRateio[0];
    EXPECT_EQ(s.CodEmpresa + "|" + s.Documento + "|" + s.Tipodocto + "|" + s.Cliente + "|" + s.Dt_Vencimento,
              "01|R2|FT|MARIA|10/03/2025");
    // The listed value is 100, not the 100.01 that was paid.
    EXPECT_DOUBLE_EQ(s.Valor, 100);
    EXPECT_EQ(p->Tabelas.kbmSemRateio[1].Documento, "R3");
}

// Fixture for bank charges. Its helper can be called several times in one test against the same
// database, so rows stored by one run are seen by the next.
class Tarifas : public mvtest::AmbienteExecucao {
protected:
    // One run: a charge of 2.50 on a settled line of the title NFT, then the run's charges' posting.
    std::unique_ptr<TProcessaRetorno> Cobra(int gera, const std::string& motivos = "00") {
        // The setting is stored before the run object is created, so the new run finds it already
        // in place.
        Sql(*con, {"UPDATE PARABAN SET GERAMOVIBANDESPBANCARIA = " + std::to_string(gera)});
        auto p = Execucao();
        Linha(*p, "06", "NNFT", "NFT", 0);
        p->Registro.Motivos = motivos;
        p->Registro.ValorTarifa = 2.5;
        // The title lookup has to come before PGravaTarifa, which collects the charge only for a
        // line that matched a title. PLiquidaTitulo is not called, so these tests deal with the
        // charge alone.
        p->FLocalizaTitulo();
        p->PGravaTarifa();
        // A second line with a charge of 1 and no title. If it were collected, KbTarifa would have
        // two entries and the debit would no longer be 2.50.
        Linha(*p, "06", "NADA", "8888", 0);
        p->Registro.ValorTarifa = 1;
        p->FLocalizaTitulo();
        p->PGravaTarifa();  // matched nothing: not collected
        p->PGravaTarifasRetorno();
        return p;
    }
    // The title goes in after the base set-up and only once per test, so repeated runs charge the
    // same title.
    void SetUp() override {
        AmbienteExecucao::SetUp();
        TituloDe("NFT", 100, "NNFT");
    }
};

// Setting 0 lists the charge in section 7 without a debit, 1 debits it under type TAR, and 2 does
// neither. A tariff configured for the bank, occurrence and reason debits under its own type, even
// with the setting at 0.
TEST_F(Tarifas, TheSettingDecidesWhatIsDebitedOrListed) {
    struct Caso {
        int gera;
        bool configurado;
        size_t secao7, debitos;
        std::string tipo;
    } casos[] = {{0, false, 1, 0, ""}, {2, false, 0, 0, "TAR"}, {1, false, 0, 1, "TAR"}, {0, true, 0, 1, "TIP"}};
    for (const auto& c : casos) {
        // Each case starts without stored debits, expenses or tariff configuration; leftovers
        // would make the charge look already posted and change the result.
        Sql(*con, {"DELETE FROM MOVIBAN", "DELETE FROM DESPESASDECOBRANCA", "DELETE FROM CONFRETBANCOMTARIFA",
                   "DELETE FROM TIPOLAN WHERE CODIGO = 'TIP'"});
        if (c.configurado)
            Sql(*con, {"INSERT INTO CONFRETBANCOMTARIFA (CODBANCO, CODRETBAN, CODMOTIVO, CODTIPOLAN, DESCRICAO, DESCMOTIVO)"
                       " VALUES ('0341', '06', '00', 'TIP', 'LIQUIDACAO ', 'NORMAL')",
                       "INSERT INTO TIPOLAN (CODIGO, DESCRICAO, DC) VALUES ('TIP', 'TARIFA LIQUIDACAO', 'D')"});
        // The configured case sends a blank reason although the tariff is stored under '00', so it
        // also proves that blanks find the '00' entry.
        auto p = Cobra(c.gera, c.configurado ? "  " : "00");
        ASSERT_EQ(p->Tabelas.KbTarifa.size(), 1u) << c.gera;
        const TLinhaTarifa& t = p->Tabelas.KbTarifa[0];
        EXPECT_EQ(t.CodTipoLan, c.tipo) << c.gera;
        EXPECT_EQ(t.Historico, c.configurado ? "LIQUIDACAO / NORMAL" : "Debito de tarifas / custas");
        EXPECT_EQ(t.Data, "05/03/2025");  // the file's date, not the line's (04/03/2025)
        EXPECT_EQ(p->Tabelas.GravaOcorrencias.size(), c.secao7) << c.gera;
        // Only the setting 0 case without a configured tariff has an entry here, so the element is
        // read under this condition.
        if (c.secao7) {
            EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].TipoOcorre, "7");
            EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].Motivo, "Retorno: 06 Motivo Cobrança de Tarifa: 00");
            EXPECT_DOUBLE_EQ(p->Tabelas.GravaOcorrencias[0].ValorPago, 2.5);
        }
        // The count is cast to size_t to compare it with debitos without mixing signed and
        // unsigned values.
        EXPECT_EQ(static_cast<size_t>(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN WHERE DC = 'D'")), c.debitos) << c.gera;
        // The configured case takes its history from the description of the TIPOLAN row, not from
        // the tariff's own description.
        if (c.debitos) {
            EXPECT_EQ(Um(*con, "SELECT CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || LANCAVULSO || '/' || NUMDOC || '/' ||"
                               " CONTA || '/' || HISTORICO FROM MOVIBAN"),
                      "2.50/S/RB/12345-6/Debito de tarifas: " +
                          std::string(c.configurado ? "TARIFA LIQUIDACAO" : "TARIFA BANCARIA"));
        }
        // The expense is stored in every case, whether or not the charge is debited. It keeps the
        // reason as received, so the blank one stays blank even though it matched '00'.
        EXPECT_EQ(Um(*con, "SELECT CODRETBAN || '/' || CODMOTIVO || '/' || CAST(VALOR AS NUMERIC(9, 2)) FROM"
                           " DESPESASDECOBRANCA"),
                  std::string(c.configurado ? "06/  /2.50" : "06/00/2.50"));
    }
}

// Runs the same charge twice on one database. The second run still collects the line in KbTarifa
// but clears GravaDespesa, so neither the expense nor the debit is repeated.
TEST_F(Tarifas, AnExpenseAlreadyStoredIsNotWrittenTwice) {
    Cobra(1);
    auto p = Cobra(1);
    EXPECT_FALSE(p->Tabelas.KbTarifa[0].GravaDespesa);
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DESPESASDECOBRANCA"), 1);
    // The fees' movement of the same day and amount is listed in section 8 instead of written again.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN WHERE DC = 'D'"), 1);
    ASSERT_EQ(p->Tabelas.GravaOcorrencias.size(), 1u);
    EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].TipoOcorre, "8");
}

class Ocorrencias : public mvtest::AmbienteExecucao {};

// Covers the occurrences that report or update a title without settling it, each with a line whose
// title is missing and, for the first two kinds, one whose title exists.
TEST_F(Ocorrencias, RejectionsConfirmationsAndEmailCollection) {
    TituloDe("C1", 10, "OLD");
    auto p = Execucao();
    Linha(*p, "03", "", "98765");
    p->Registro.Motivos = "03";
    p->PRegistraRejeicao();
    Linha(*p, "03", "", "C1");
    p->Registro.Motivos = "03";
    p->PRegistraRejeicao();
    ASSERT_EQ(p->Tabelas.Rejeitados.size(), 2u);
    // The references are taken after both rejections are in, because a push into the vector could
    // move its elements and leave them dangling.
    const auto& r0 = p->Tabelas.Rejeitados[0];
    const auto& r1 = p->Tabelas.Rejeitados[1];
    // Without a title the document number is rebuilt from the line: a 5 in front and a hyphen
    // before the last digit, so 98765 becomes 59876-5. With a title, as for C1, the title's own
    // keys are listed.
    EXPECT_EQ(r0.CodEmpresa + "|" + r0.Documento, "|59876-5");
    EXPECT_EQ(r0.Motivo.substr(0, 6), "03 -- ");
    EXPECT_EQ(r1.CodEmpresa + "|" + r1.CodCliente + "|" + r1.TipoDocto + "|" + r1.Documento, "01|00000123|FT|C1");

    // The title is found by its document, since it still holds the our-number OLD; the
    // confirmation then replaces that number and stores the wallet passed in.
    Linha(*p, "02", "NEW123", "C1");
    p->PConfirmaEntrada("077");
    EXPECT_EQ(Um(*con, "SELECT NOSSONUMERO || '/' || CODCART FROM DOCUREC WHERE CODDOCTO = 'C1'"), "NEW123/077");
    Linha(*p, "02", "ZZ9", "555");
    p->PConfirmaEntrada("");
    ASSERT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
    // The warning travels in the Nome field, where a payer's name would otherwise be.
    EXPECT_EQ(p->Tabelas.NaoProcessados[0].Nome, "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO");

    Linha(*p, "99", "", "12");
    p->PRegistraCobrancaEmail();
    ASSERT_EQ(p->Tabelas.RetEmail.size(), 1u);
    // Same rule as for rejections: 12 becomes 51-2.
    EXPECT_EQ(p->Tabelas.RetEmail[0].Documento, "51-2");
    EXPECT_EQ(p->Tabelas.RetEmail[0].Motivo, "Título em cobrança por email não baixado pelo cliente em até 5 dias");
}

TEST_F(Ocorrencias, ProtestsAndWriteOffsChangeOpenTitlesOnly) {
    // The defaults are spelled out only to reach the last argument, situation 2, which makes P1 a
    // title that is already settled.
    TituloDe("P1", 10, "NP1", "0341", "01", "00000123", "2025-03-10", "2");
    TituloDe("P2", 10, "NP2");
    TituloDe("W1", 10, "NW1");
    TituloDe("W2", 10, "NW2");
    Sql(*con, {"UPDATE DOCUREC SET STATUS_BOLETO = 2 WHERE CODDOCTO = 'W1'",
               "UPDATE DOCUREC SET STATUS_BOLETO = 1 WHERE CODDOCTO = 'W2'"});
    auto p = Execucao();
    Linha(*p, "19", "NP1", "P1");
    p->PRegistraProtesto();
    // Checked before P2 is handled, so that the zero speaks for P1 alone: its protest is listed
    // but posts no movement.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
    Linha(*p, "19", "NP2", "P2");
    p->PRegistraProtesto();
    ASSERT_EQ(p->Tabelas.Protestos.size(), 2u);
    EXPECT_EQ(p->Tabelas.Protestos[0].Motivo, "CLIENTE NAO IDENTIFICADO");
    EXPECT_EQ(p->Tabelas.Protestos[1].CodEmpresa + "|" + p->Tabelas.Protestos[1].Documento + "|" +
                  p->Tabelas.Protestos[1].Motivo,
              "01|P2|MARIA");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'P2'"), "5");
    // A protest moves no money: the movement has type 03 and amount 0.00, and shares the order
    // number left in the record.
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || SIST_MANU || '/' || NUMORD"
                       " FROM MOVIREC WHERE CODDOCTO = 'P2'"),
              "03/0.00/B/" + p->Registro.NumOrdLiquidacao);

    // A write-off by the bank moves the title to bank 9999 and wallet 999 and clears its
    // our-number. Slip status 2 is kept, while status 1 goes back to 0.
    Linha(*p, "09", "NW1", "W1");
    p->PRegistraBaixaBanco();
    Linha(*p, "09", "NW2", "W2");
    p->PRegistraBaixaBanco();
    // Repeats the our-number of W1 with no document. The first write-off erased that number from
    // the title, so nothing is found and the entry is listed with Tipo 0.
    Linha(*p, "09", "NW1", "");
    p->PRegistraBaixaBanco();
    // COALESCE is needed because concatenating a NULL our-number would make the whole text NULL,
    // and LIST would then drop the title.
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ':' || CODBANCO || ':' || CODCART || ':' || STATUS_BOLETO || ':' ||"
                       " COALESCE(NOSSONUMERO, ''), ' ') FROM DOCUREC WHERE CODDOCTO STARTING WITH 'W'"),
              "W1:9999:999:2: W2:9999:999:0:");
    ASSERT_EQ(p->Tabelas.kbmTransferidos.size(), 3u);
    EXPECT_EQ(p->Tabelas.kbmTransferidos[0].Tipo, 1);
    EXPECT_EQ(p->Tabelas.kbmTransferidos[0].Motivo, "Títulos transferido de carteira, documento baixado pelo banco.");
    EXPECT_EQ(p->Tabelas.kbmTransferidos[2].Tipo, 0);
    EXPECT_EQ(p->Tabelas.kbmTransferidos[2].Documento, "");
    EXPECT_EQ(p->Tabelas.kbmTransferidos[2].Motivo, "Título não localizado ou já baixado na base");
}

// A reader of the test: a header with the account at 33, details "1" + occurrence (2) + our-number (10)
// + document (10) + paid amount in cents (13); occurrence "99" fails the line.
bool LeitorDeTeste(TProcessaRetorno& p) {
    // A false return here, or from the account lookup below, ends the reader before any line is
    // handled.
    if (!p.FVerificaArquivo(400)) return false;
    // Reading starts again from the top, wherever the check left the position.
    p.Texto.Rewind();
    const std::string cab = p.Texto.ReadLn();
    // Campo takes a position counted from 1 and a length. Bank and account must both be set before
    // FLocalizaContaCobranca looks the account up.
    p.Registro.BancoArquivo = Campo(cab, 1, 4);
    p.Registro.ContaArquivo = plat::Trim(Campo(cab, 33, 8));
    if (!p.FLocalizaContaCobranca()) return false;
    while (!p.Texto.Eof()) {
        const std::string l = p.Texto.ReadLn();
        if (Campo(l, 1, 1) != "1") continue;
        // The record and the current title are both reset for each line, so that a line without a
        // title cannot act on the one found before it.
        p.PLimpaRegistro();
        p.PDefineTitulo("", "", "");
        p.Registro.CodOcorrencia = Campo(l, 2, 2);
        p.Registro.NossoNumero = plat::Trim(Campo(l, 4, 10));
        p.Registro.SeuNumero = plat::Trim(Campo(l, 14, 10));
        // The 13 digits are cents: 1000 padded to that width becomes 10.00.
        p.Registro.ValorPago = TProcessaRetorno::FValorRetorno(Campo(l, 24, 13));
        p.Registro.DataOcorrencia = p.Registro.DataMovimento = "04/03/2025";
        // The exception is not caught here, so it leaves the reader and reaches Executa, which
        // reports it.
        if (p.Registro.CodOcorrencia == "99") throw plat::Exception("falha na linha");
        if (p.Registro.CodOcorrencia == "19") p.PRegistraProtesto();
        if (p.Registro.CodOcorrencia == "06") p.PLiquidaTitulo();
    }
    // Needed once the lines are done, or a bank movement still being added up would be lost.
    p.PGravaMoviBanPendente();
    return true;
}

// Runs the same protest and settlement twice through Executa, first with a failing line and then
// without. The first run must leave the database as it was; the second must post everything.
TEST_F(Liquidacao, TheRunKeepsAllOrNothing) {
    // Puts the test reader in place of the one for bank 0341; the object stays alive until the end
    // of the test, so both runs use it.
    mvtest::LeitorTrocado troca("0341", LeitorDeTeste);
    TituloDe("P9", 10, "NP9");
    TituloDe("L9", 10, "NL9");
    auto arquivo = [&](bool falha) {
        // Positions follow the test reader: "119NP9" is detail 1, occurrence 19, our-number NP9.
        // Columns 14 to 23 stay blank, so the titles are found by our-number alone.
        std::vector<std::string> linhas = {LinhaCnab(400).Poe(1, "0341").Poe(33, "00012345").str(),
                                           LinhaCnab(400).Poe(1, "119NP9").str(),
                                           LinhaCnab(400).Poe(1, "106NL9").Valor(24, 13, 1000).str()};
        // The failing line comes last on purpose: the protest and the settlement have already been
        // carried out when it throws, so there is work to undo.
        if (falha) linhas.push_back(LinhaCnab(400).Poe(1, "199").str());
        return Arquivo(falha ? "F.RET" : "OK.RET", linhas);
    };
    const std::string comFalha = arquivo(true);
    auto p = Tela("0341", comFalha);
    EXPECT_FALSE(p->Executa());
    EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\rfalha na linha");
    // In LIKE the underscore stands for exactly one character, so the pattern picks P9 and L9.
    // Both are back to open.
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ':' || SITUACAO, ' ') FROM DOCUREC WHERE CODDOCTO LIKE '_9'"), "P9:1 L9:1");
    for (const char* t : {"MOVIREC", "ENCELIQ", "MOVIBAN"})
        EXPECT_EQ(ContaRegistros(*con, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // The input file must still be there with its contents after a failure, so that it can be
    // processed again.
    EXPECT_EQ(Le(comFalha).substr(0, 4), "0341");

    // A new run over the same titles succeeds, which also shows that the failed one left nothing
    // behind to block them.
    auto q = Tela("0341", arquivo(false));
    ASSERT_TRUE(q->Executa());
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ':' || SITUACAO, ' ') FROM DOCUREC WHERE CODDOCTO LIKE '_9'"), "P9:5 L9:2");
    // 03 is the protest of P9 and 04 the full settlement of L9; no movement from the failed run
    // appears beside them.
    EXPECT_EQ(Um(*con, "SELECT LIST(TIPOMOV, ' ') FROM MOVIREC"), "03 04");
}

} // namespace
