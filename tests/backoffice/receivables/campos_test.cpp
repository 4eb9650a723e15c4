// The settlement screen's field checks and searches against a real database.
#include <gtest/gtest.h>

#include <string>

#include "backoffice/receivables/camposliquidacao.h"
#include "backoffice/receivables/chavesliquidacao.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// Adds the rows the checks look up to what AmbienteTroca prepares. Customer 00000123, MARIA, is
// expected by the tests but not inserted here, so it has to come from the base class.
class Campos : public mvtest::AmbienteTroca {
protected:
    // The base SetUp runs first because the inserts need its connection. The rows come in
    // contrasting pairs: operations 005 and 006 differ in TPOPERACAO, accounts 77 and 78 in
    // company, payment forms 01 and 02 in ORIGDEST and TIPOLANREC, so that one of the two is
    // refused.
    void SetUp() override {
        mvtest::AmbienteTroca::SetUp();
        Executa(*con, {
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA) VALUES"
            " ('005', 'LIQUIDACAO', '7', '1', '2', '3')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('006', 'VENDA', '1')",
            "INSERT INTO TIPODOC (TIPODOCTO, DESCTIPO) VALUES ('NF', 'NOTA')",
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0001', 'BANCO UM')",
            "INSERT INTO AGENCIA (CODBANCO, CODAGEN) VALUES ('0001', '00012')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('0001', '00012', '77', 'ZZ')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('0001', '00012', '78', '02')",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('01', 'DEPOSITO', 'DEP', 'B')",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('02', 'DINHEIRO', '', 'C')",
            "INSERT INTO TIPOLAN (CODIGO, REPETIRNUMDOC) VALUES ('DEP', 'N')",
        });
    }
    // VALORDESC is fixed at 0, so what is left to pay is valor less pago. Branch, customer and
    // type are fixed too, which leaves cod to keep the rows apart. The arguments are joined into
    // the SQL as they are, so they must not contain an apostrophe, and the due date is written
    // year first.
    void Documento(const std::string& cod, const std::string& situacao, double valor, double pago,
                   const std::string& vencimento, const std::string& nossoNumero = "") {
        Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC,"
                       " VALORPAGO, SITUACAO, DT_VENCIMENTO, NOSSONUMERO) VALUES ('01', '00000123', 'NF', '" +
                       cod + "', " + std::to_string(valor) + ", 0, " + std::to_string(pago) + ", '" + situacao +
                       "', '" + vencimento + "', '" + nossoNumero + "')"});
    }
};

TEST_F(Campos, KeyFieldsArePaddedAndChecked) {
    struct Caso {
        std::string digitado, final, mensagem;
    } operacoes[] = {
        {"5", "005", ""},
        {"6", "006", "Tipo de operação inválido.\rVerifique o tipo de operação ou as permissões do usuário."},
        {"9", "009", "Tipo de operação não localizado ou inválido.\rVerifique o tipo de operação ou as permissões do usuário."},
        {"", "", "Tipo de operação não pode ficar em branco.\rVerifique o tipo de operação ou as permissões do usuário."},
    };
    for (const Caso& c : operacoes) {
        // CodOperExit2 writes the padded code back into its argument, so it gets a copy. Padding
        // does not depend on the lookup: 9 becomes 009 although no such operation exists, while a
        // blank entry stays blank.
        std::string cod = c.digitado;
        EXPECT_EQ(CodOperExit2(*con, cod).Mensagem, c.mensagem) << c.digitado;
        EXPECT_EQ(cod, c.final);
    }
    std::string cliente = "123", nome, cgc, ativo;
    EXPECT_TRUE(CodClienteExit2(*con, cliente, nome, cgc, ativo).Aceito);
    EXPECT_EQ(cliente + "/" + nome, "00000123/MARIA");
    // A customer that is not found is refused, and Esvazia is set along with the message.
    cliente = "999";
    const TVeredito v = CodClienteExit2(*con, cliente, nome, cgc, ativo);
    EXPECT_EQ(v.Mensagem, "Cliente não encontrado.");
    EXPECT_TRUE(v.Esvazia);
    EXPECT_EQ(TipoDoctoExit2(*con, "XX").Mensagem, "Tipo de documento não encontrado.");
    EXPECT_TRUE(TipoDoctoExit2(*con, "NF").Aceito);
    EXPECT_EQ(SituacaoDocumento("2", 0).Mensagem, "Documento já liquidado.");
    EXPECT_EQ(SituacaoDocumento("4", 0).Mensagem, "Este documento está cancelado e não pode ser liquidado.");
    // Situation 1 with a second argument of 2 is accepted here and refused three lines below, the
    // difference being CompatibilidadeMovimentos alone.
    EXPECT_TRUE(SituacaoDocumento("1", 2).Aceito);
    CompatibilidadeMovimentos = "1";
    EXPECT_EQ(SituacaoDocumento("1", 2).Mensagem, "Movimentos incompatíveis.");
    // SituacaoDocumento reads this setting instead of receiving it, so it is emptied again before
    // other tests call the function.
    CompatibilidadeMovimentos.clear();
}

TEST_F(Campos, TheOperationDecidesTheBoxesAndTheBoxesTheForms) {
    // Operation 005 was inserted with INTCXA 1, INTBAN 2 and INTPREDATA 3, which covers the three
    // states: 1 hides the box, 2 shows it ticked and locked, 3 shows it unticked and leaves the
    // choice to the user.
    const TOperacaoLiquidacao o = TOperacaoLiquidacao::Le(*con, "005");
    const TEstadoCaixa bancos = EstadoIntegracao(o.IntBan), caixa = EstadoIntegracao(o.IntCxa),
                       preData = EstadoIntegracao(o.IntPreData);
    EXPECT_TRUE(bancos.Visivel && bancos.Marcado && !bancos.Habilitado);
    EXPECT_FALSE(caixa.Visivel);
    EXPECT_TRUE(preData.Visivel && !preData.Marcado && preData.Habilitado);
    // One box alone narrows the payment forms to its ORIGDEST, B for the first argument and C for
    // the second. With both, the filter is empty.
    EXPECT_EQ(PFiltraForma(true, false), "B");
    EXPECT_EQ(PFiltraForma(false, true), "C");
    EXPECT_EQ(PFiltraForma(true, true), "");
    std::string forma = "1";
    EXPECT_TRUE(CodFormaExit2(*con, forma, "B", true).Aceito);
    EXPECT_EQ(forma, "01");
    // The code is typed again before each call because the check pads it in place. Form 02 has
    // ORIGDEST C, so under the filter B it counts as invalid.
    forma = "2";
    EXPECT_EQ(CodFormaExit2(*con, forma, "B", true).Mensagem, "Forma de pagamento inválida.");
    forma = "2";
    // Without a filter the same form is found, but it does not go with the compulsory bank
    // integration, hence a different message from the one above.
    EXPECT_EQ(CodFormaExit2(*con, forma, "", true).Mensagem,
              "Tipo de operação obriga a integração bancária.\rForma de pagamento incompatível.");
}

TEST_F(Campos, BankAgencyAccountAndDocumentNumber) {
    std::string banco = "1", agencia = "12", empresaConta;
    // The bank goes first: the call turns 1 into 0001, and the agency check then looks up 00012
    // under that padded bank.
    EXPECT_TRUE(CodBancoExit2(*con, banco, true).Aceito);
    EXPECT_TRUE(CodAgenExit2(*con, banco, agencia, true).Aceito);
    EXPECT_EQ(banco + "/" + agencia, "0001/00012");
    struct Caso {
        std::string conta, mensagem;
    } contas[] = {{"77", ""},
                  {"78", "A empresa desta conta é diferente da empresa atual."},
                  {"79", "Conta inválida."},
                  {"", "Este tipo de operação obriga a integração bancária.\rConta não pode ficar em branco."}};
    // Account 77 belongs to company ZZ and passes, whereas 78 of company 02 is refused as another
    // company's. A blank account is refused because the integration is compulsory in this call.
    for (const Caso& c : contas) EXPECT_EQ(ContaExit2(*con, banco, agencia, c.conta, true, empresaConta).Mensagem, c.mensagem);
    std::string semBanco = "", ag = "12";
    EXPECT_EQ(CodAgenExit2(*con, semBanco, ag, true).Mensagem,
              "A agência só poderá ser escolhida caso seja escolhido anteriormente\rum banco válido.");

    // This posting uses up number 500 for account 77 and type DEP, whose TIPOLAN row has
    // REPETIRNUMDOC set to N.
    Executa(*con, {"INSERT INTO MOVIBAN (CODEMPRESA, CODBANCO, CODAGEN, CONTA, TIPOLANC, NUMDOC, NUMORD)"
                   " VALUES ('01', '0001', '00012', '77', 'DEP', '500', '1')"});
    struct Doc {
        std::string numero, conta, mensagem;
    } docs[] = {{" 500 ", "77", "Este número de documento já foi cadastrado."},
                {"500", "78", ""},
                {"501", "77", ""},
                {"", "77", "Este tipo de operação obriga a integração bancária.\rNúmero do documento não pode ficar em branco."}};
    // The blanks around 500 do not hide the duplicate. The account is part of the comparison, so
    // the same number is free for account 78.
    for (const Doc& d : docs) {
        std::string n = d.numero;
        EXPECT_EQ(NumDocPgtoExit2(*con, n, "01", "0001", "00012", d.conta).Mensagem, d.mensagem) << d.numero;
    }
    // Once the type allows repeated numbers, the number refused above is accepted for the same
    // account.
    Executa(*con, {"UPDATE TIPOLAN SET REPETIRNUMDOC = 'S'"});
    std::string n = "500";
    EXPECT_TRUE(NumDocPgtoExit2(*con, n, "01", "0001", "00012", "77").Aceito);
}

TEST_F(Campos, OpenDocumentsAreCountedAndListedOldestFirst) {
    Documento("A", "1", 100, 0, "2025-03-10");
    Documento("B", "3", 100, 40, "2025-02-10");
    Documento("C", "3", 100, 100, "2025-01-10");  // nothing left to pay
    Documento("D", "2", 100, 100, "2025-01-11");
    // A has 100 open and B has 60. C is left out because its balance is zero, even though its
    // situation is 3 like B's, and D because it is settled, so the count is 2.
    EXPECT_EQ(FVerificaCountDocuRec(*con, "S", "00000123", "", "", ""), 2);
    // Naming C outright does not bring it back: the balance rule holds for a search by type and
    // number as well.
    EXPECT_EQ(FVerificaCountDocuRec(*con, "S", "00000123", "NF", "C", ""), 0);
    const auto linhas = PProcessaDados(*con, "00000123", "", "", "", false, "", "N");
    ASSERT_EQ(linhas.size(), 2u);
    // B is due on 10 February and A on 10 March, so B comes first although it was inserted second.
    EXPECT_EQ(linhas[0].CodDocto + "/" + linhas[1].CodDocto, "B/A");
    // The row shows what is still owed, 100 less the 40 paid, and not the document's face value.
    EXPECT_DOUBLE_EQ(linhas[0].Valor, 60.0);
    EXPECT_EQ(linhas[0].Vencimento, "10/02/2025");
}

TEST_F(Campos, NossoNumeroSearchesByItsLength) {
    const std::string vinte = "12345678901234567890";
    Documento("A", "1", 10, 0, "2025-03-10", vinte);
    Documento("B", "1", 10, 0, "2025-03-10", "99923456789");
    Documento("C", "2", 10, 10, "2025-03-10", "12345678");
    // The full twenty digits are matched exactly. Nineteen are taken as the beginning of a number
    // and get a trailing wildcard, and eight may stand anywhere in it, so they get one on both
    // sides.
    EXPECT_EQ(PadraoNossoNumero(vinte.substr(0, 19)), vinte.substr(0, 19) + "%");
    EXPECT_EQ(PadraoNossoNumero("23456789"), "%23456789%");
    EXPECT_EQ(PadraoNossoNumero(vinte), vinte);
    // Joins the document codes in the order returned, so an expected AB checks the order as well
    // as the content.
    auto docs = [&](const std::string& t) {
        std::string r;
        for (const auto& l : FPesquisaNossoNumero(*con, t)) r += l.CodDocto;
        return r;
    };
    EXPECT_EQ(docs(vinte.substr(0, 19)), "A");
    // Both stored numbers contain these eight digits: A's from its second digit on, B's after the
    // leading 999.
    EXPECT_EQ(docs("23456789"), "AB");
    EXPECT_EQ(docs("12345678"), "A");  // the settled one is not offered
}

TEST_F(Campos, EarlierOpenDocumentsByTheParameter) {
    Documento("A", "1", 100, 0, "2025-02-10");
    struct Caso {
        int modo;
        plat::MsgButton resposta;
        bool senha, resultado;
        size_t mensagens;
    } casos[] = {
        {0, plat::MsgButton::OK, false, true, 0},     {1, plat::MsgButton::OK, false, true, 1},
        {1, plat::MsgButton::Cancel, false, false, 1}, {2, plat::MsgButton::OK, true, false, 1},
        {3, plat::MsgButton::OK, true, true, 1},      {3, plat::MsgButton::OK, false, false, 1},
        {7, plat::MsgButton::OK, false, true, 0},
    };
    // A is due on 10 February, before the date passed in. Mode 0 lets it through silently, 1
    // leaves it to the answer, 2 refuses even with a good password, and 3 depends on the password.
    // The unknown mode 7 behaves like 0.
    for (const Caso& c : casos) {
        // The messages are cleared per case because the count below is for one call.
        msgs->Clear();
        msgs->script = {c.resposta};
        const bool r = FValidaDocAnterior(*con, c.modo, "01", "00000123", "01/03/2025", [&] { return c.senha; });
        EXPECT_EQ(r, c.resultado) << c.modo;
        EXPECT_EQ(msgs->shown.size(), c.mensagens) << c.modo;
    }
    msgs->Clear();
    // Mode 2 would refuse if it found anything, so acceptance shows that a document due on the
    // very date given is not an earlier one. No password callback is needed.
    EXPECT_TRUE(FValidaDocAnterior(*con, 2, "01", "00000123", "10/02/2025", {}));  // nothing earlier
}

TEST_F(Campos, QRTextNamesTheDocument) {
    struct Caso {
        std::string texto, tipoDigitado;
        bool aceito;
    } casos[] = {
        {R"({"codcliente":"00000123","tipodocto":"NF","coddocto":"55"})", "", true},
        {R"({"codcliente":"00000123","tipodocto":"NF","coddocto":"55"})", "NF", true},
        {R"({"codcliente":"00000123","tipodocto":"NF","coddocto":"55"})", "DP", false},
        {R"({"codcliente":"NF","tipodocto":"NF","coddocto":"55"})", "", false},
        {R"({"codcliente":"00000123","tipodocto":" ","coddocto":"55"})", "", false},
        {"texto solto", "", false},
    };
    // The typed type may be blank or equal to the one in the text, but DP against NF is refused. A
    // type made of a blank counts as missing, and text that is not JSON gives the same refusal
    // instead of an exception.
    for (const Caso& c : casos) {
        TDocumentoQR d;
        std::string m;
        EXPECT_EQ(LeQRCode(c.texto, c.tipoDigitado, d, m), c.aceito) << c.texto;
        EXPECT_EQ(m, c.aceito ? "" : "Não foi possível realizar a pesquisa, os dados são inválidos.");
        // The fields are compared only after acceptance; nothing is expected of d when the text is
        // refused.
        if (c.aceito) {
            EXPECT_EQ(d.CodCliente + "/" + d.TipoDocto + "/" + d.CodDocto, "00000123/NF/55");
        }
    }
}

TEST_F(Campos, AnnotationsBelongToOneDocumentType) {
    Documento("55", "1", 10, 0, "2025-03-10");
    GravaAnotacoes(*con, "00000123", "NF", "55", "ligar amanhã");
    // Document 55 exists only as NF, so this save finds no row to write to. It must neither raise
    // an error nor touch the NF notes.
    GravaAnotacoes(*con, "00000123", "DP", "55", "de outro tipo");  // another type's notes stay apart
    bool achou = false;
    EXPECT_EQ(LeAnotacoes(*con, "00000123", "NF", "55", achou), "ligar amanhã");
    EXPECT_TRUE(achou);
    // achou is still true from the read before, so the false below shows that the function resets
    // it itself.
    LeAnotacoes(*con, "00000123", "DP", "55", achou);
    EXPECT_FALSE(achou);
}

TEST_F(Campos, LastCollectionOccurrenceAndBarredWallets) {
    Executa(*con, {"INSERT INTO CADOCORRENCIA (CODOCORRENCIA, DESCRICAO) VALUES ('01', 'LIGOU')",
                   "INSERT INTO CADOCORRENCIA (CODOCORRENCIA, DESCRICAO) VALUES ('02', 'PROMETEU')",
                   "INSERT INTO OCORRENCIADECOBRANCA VALUES ('00000123', '01', '2025-03-01', '10:00:00')",
                   "INSERT INTO OCORRENCIADECOBRANCA VALUES ('00000123', '02', '2025-03-01', '11:00:00')",
                   "INSERT INTO CARTEIRABLOQLIQUIDACAO (CODCART) VALUES ('003')"});
    // Both occurrences fall on the same day, so the time decides: 11:00 beats 10:00 and code 02 is
    // returned, joined to its description.
    EXPECT_EQ(FUltimaOcorrencia(*con, "00000123"), "02-PROMETEU");
    EXPECT_EQ(FUltimaOcorrencia(*con, "00000999"), "");
    // The table lists the barred wallets, so a wallet that is absent from it, such as 004, is
    // free.
    EXPECT_FALSE(FCarteiraLiberada(*con, "003"));
    EXPECT_TRUE(FCarteiraLiberada(*con, "004"));
    EXPECT_EQ(DataPorExtenso("05/03/2025"), "05 de Março de 2025");
}

TEST_F(Campos, CashPostingsKeepToTheBranchsCashPeriod) {
    Executa(*con, {"INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('01', '2025-03-01', '2025-03-31')"});
    // The first date is the last day of the period, which still belongs to it; the second is the
    // day after.
    const TDateTime dentro = plat::EncodeDate(2025, 3, 31), fora = plat::EncodeDate(2025, 4, 1);
    EXPECT_TRUE(FVerificaPeriodoCaixa(*con, "2", false, fora));  // switch off: no check
    UsaIntegracaoCaixa = true;
    struct Caso {
        std::string intCxa;
        bool chkCaixa;
        TDateTime data;
        bool aceito;
    } casos[] = {{"2", false, dentro, true}, {"2", false, fora, false}, {"3", true, fora, false},
                 {"3", false, fora, true},   {"1", true, fora, true}};
    // With the switch on, INTCXA 2 is checked even with the box unticked, 3 only when it is
    // ticked, and 1 not at all, although its box is ticked in the last case.
    for (const Caso& c : casos) {
        msgs->Clear();
        EXPECT_EQ(FVerificaPeriodoCaixa(*con, c.intCxa, c.chkCaixa, c.data), c.aceito) << c.intCxa;
        // This has to stop the test on a mismatch, because the first message is read right below.
        // An accepted date must show no message.
        ASSERT_EQ(msgs->shown.size(), c.aceito ? 0u : 1u);
        if (!c.aceito) {
            EXPECT_EQ(msgs->shown[0].text.rfind("O movimento atual não pode ser gerado porque sua data está fora", 0), 0u);
        }
    }
    // The function reads this switch from outside its arguments, so it is turned off again for the
    // tests that follow.
    UsaIntegracaoCaixa = false;
}

}  // namespace
