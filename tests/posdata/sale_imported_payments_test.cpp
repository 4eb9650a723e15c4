// The payments of an imported order or quotation turned into the closing's, and the removal of
// what an imported order recorded itself before the coupon records it again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Fixture for tests that load an imported order's or quotation's payments into a closing. The
// closing is a member of the fixture and is lent to the till's device by raw pointer, so code
// reached through the device and code given the closing as an argument work on the same object.
// Tests insert their rows first and then load through `Dm()`, and the rows must carry the key set
// here: company 01, type 55, number 00000123.
class PagamentosImportados : public ::testing::Test {
protected:
    void SetUp() override {
        till.SemeiaParametros();
        encerramento.Pedido->CodEmpresa = "01";
        encerramento.Pedido->TipoPedido = "55";
        encerramento.Pedido->CodPedido = "00000123";
        encerramento.Pedido->TotalPedido = 100;
        encerramento.Cliente->CodCliente = "000777";
        till.Dispositivo->Encerramento = &encerramento;
    }
    // `encerramento` is declared after `till`, so it is destroyed first. Clearing the pointer
    // keeps the device from holding the address of a dead closing while the till is torn down.
    void TearDown() override { till.Dispositivo->Encerramento = nullptr; }
    // Creates the data module on the first call and returns the same one afterwards.
    // `EncerramentoRapido` is set to "N" only at that creation, so a test that wants another value
    // must call `Dm()` once before writing to `Params`; a value written earlier would be
    // overwritten.
    TDmFireBird& Dm() {
        if (!till.Dm) {
            till.CriaDm();
            till.Params->EncerramentoRapido = "N";
        }
        return *till.Dm;
    }
    TTillFixture till;
    TEncerramento encerramento;
};

// No ENCEFAT row is inserted, so the amount has to come from the order itself: total 100 less
// credit 10 leaves 90 in cash.
TEST_F(PagamentosImportados, TermZeroWithoutBillingRowPaysTheTotalLessTheCreditInCash) {
    encerramento.Pedido->CodPrazo = "000";
    encerramento.Pedido->DescCredito = 10;
    Dm().CarregaPagamentosPedidoImportado(&encerramento);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 90);
    EXPECT_DOUBLE_EQ(encerramento.VlrReceber, 0);
}

TEST_F(PagamentosImportados, TermZeroMovesTheOnAccountPartIntoCash) {
    encerramento.Pedido->CodPrazo = "000";
    // The row splits the order into 50 on account and 50 in cash. Under term 000 nothing may stay
    // on account, so cash becomes 50 + 50 = 100.
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRRECEBER, VLRDINHEIRO, VLRCARTAO) VALUES "
                 "('01', '55', '00000123', 50, 50, 0)");
    Dm().CarregaPagamentosPedidoImportado(&encerramento);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 100);
    EXPECT_DOUBLE_EQ(encerramento.VlrReceber, 0);
}

// A branch working with DAVs: the DAV's convention authorisation wins over the billing row's,
// and the credits the DAV used become the closing's credit.
TEST_F(PagamentosImportados, DavConventionsTakeTheDavAuthorisationAndItsCredits) {
    till.Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', "
                 "'I', 1)");
    // The parameter row was inserted straight into the table, so the shared instance is dropped to
    // let the next use start from the new row.
    TParametrosBO::ResetInstance();
    encerramento.Pedido->ID_DAVPV = "D77";
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRCONVENIO, VLRDINHEIRO) VALUES ('01', '55', "
                 "'00000123', 30, 70)");
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME) VALUES ('0001', '2', 'CONV A')");
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR, "
                 "CODAUTORIZACAO, DOCTOAUTORIZACAO) VALUES ('01', '55', '00000123', '0001', 'M1', 'JOSE', 30, 'OLD', "
                 "'OLDDOC')");
    // This row matches the CONVENCEFAT one by convention 0001 and matricula M1. The code AUT9
    // replaces OLD, while the document number stays OLDDOC, so the two fields are settled
    // separately.
    till.Executa("INSERT INTO DAVPV_CONVENIO (CODEMPRESA, ID_DAVPV, CODCONVENIO, MATRICULA, VALOR, CODAUTORIZACAO, "
                 "DOCAUTORIZACAO) VALUES ('01', 'D77', '0001', 'M1', 30, 'AUT9', '')");
    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "VALORMOVIMENTO, VALORAPROVEITADO) VALUES ('01', '51', 'T1', '000777', 'C', 100, 25)");
    // The 'C' row above is the credit itself, worth 100. This 'D' row is its use, tied to the DAV
    // by DOCUMENTOBAIXA D77. The closing must therefore receive the 25 used and not the 100
    // granted.
    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, VALORMOVIMENTO, VALORAPROVEITADO) VALUES ('01', '51', 'T1', "
                 "'000777', 'D', '55', 'D77', 25, 25)");
    Dm().CarregaPagamentosPedidoImportado(&encerramento);
    ASSERT_TRUE(encerramento.Convenios);
    ASSERT_EQ(encerramento.Convenios->Count(), 1);
    EXPECT_EQ(encerramento.Convenios->GetItem(0)->CodAutorizacao, "AUT9");
    EXPECT_EQ(encerramento.Convenios->GetItem(0)->DoctoAutorizacao, "OLDDOC");
    ASSERT_TRUE(encerramento.Creditos);
    EXPECT_EQ(encerramento.Creditos->Count(), 1);
    EXPECT_DOUBLE_EQ(encerramento.VlrCredito, 25);

    // Credits already on the closing are kept.
    TEncerramento outro;
    outro.Pedido->CodEmpresa = "01";
    outro.Pedido->TipoPedido = "55";
    outro.Pedido->CodPedido = "00000123";
    outro.Pedido->ID_DAVPV = "D77";
    // A credit of 5 is already present, and the same DAV still has its 25 recorded. The result
    // must stay 5: neither replaced by 25 nor summed to 30.
    outro.VlrCredito = 5;
    Dm().CarregaPagamentosPedidoImportado(&outro);
    EXPECT_DOUBLE_EQ(outro.VlrCredito, 5);
    // The instance is shared by the whole process, so it is dropped again to keep the DAV setting
    // out of the tests that follow.
    TParametrosBO::ResetInstance();
}

TEST_F(PagamentosImportados, GivenInstalmentsKeepTheirDistanceFromTheOrderDate) {
    encerramento.Pedido->DataPedido = "01/05/2026";
    // The movement date is 19 days after the order date, and each due date moves by the same 19
    // days. The instalment due on 11/05, ten days after the order, goes to 30/05; the one due on
    // the order date goes to 20/05. The device's date has a two-digit year, while the order and
    // the results use four digits.
    till.Dispositivo->DataMovimento = "20/05/26";
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRRECEBER, VLRDINHEIRO) VALUES "
                 "('01', '55', '00000123', 60, 40)");
    till.Executa("INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRPARC01, VENCPARC01, VLRPARC02, "
                 "VENCPARC02) VALUES ('01', '55', '00000123', 30, '2026-05-11', 30, '2026-05-01')");
    Dm().CarregaPagamentosPedidoImportado(&encerramento);
    EXPECT_DOUBLE_EQ(encerramento.VlrReceber, 60);
    ASSERT_EQ(encerramento.Receber->Parcelas->Count(), 2);
    // True here because the instalments come from PARCPEDC with their own values and dates rather
    // than being worked out from a payment term.
    EXPECT_TRUE(encerramento.Receber->GravaParcelas);
    EXPECT_EQ(encerramento.Receber->Parcelas->GetItem(0)->Vencimento, "30/05/2026");
    EXPECT_EQ(encerramento.Receber->Parcelas->GetItem(1)->Vencimento, "20/05/2026");
    EXPECT_DOUBLE_EQ(encerramento.Receber->Parcelas->GetItem(1)->ValorParc, 30);
}

TEST_F(PagamentosImportados, QuickClosingTakesTheQuotationTotalByItsPaymentForm) {
    till.Executa("INSERT INTO FORPGTO (CODFORMA, TIPOPAGTO) VALUES ('07', 4)");
    encerramento.Orcamento->Codigo = "000045";
    encerramento.Orcamento->CodForma = "07";
    encerramento.Orcamento->TotalOrcamento = 80;
    // The module must exist before the next line, because its creation sets `EncerramentoRapido`
    // back to "N".
    Dm();
    till.Params->EncerramentoRapido = "S";
    Dm().CarregaPagamentosOrcamentoImportado(&encerramento);
    // Form 07 has TIPOPAGTO 4, which puts the amount under cheques. The value is the quotation's
    // 80, not the 100 that `SetUp` gave the order.
    EXPECT_DOUBLE_EQ(encerramento.VlrCheque, 80);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 0);
}

TEST_F(PagamentosImportados, ACashQuotationWithASecondTermTakesItsFirstInstalmentOnAccount) {
    // The first term is 000 (cash) and the second is 030. The first instalment of 40 goes on
    // account and the rest, 100 - 40 = 60, is paid in cash.
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODPRAZO, CODPRAZO2, VLRPARC01, VENCPARC01, VLRPARC01_2) "
                 "VALUES ('01', '000045', '000', '030', 40, '2026-06-20', 40)");
    // Drops the order number given by `SetUp`, so that the closing refers to a quotation alone.
    encerramento.Pedido->CodPedido.clear();
    encerramento.Orcamento->Codigo = "000045";
    encerramento.Orcamento->CodEmpresa = "01";
    encerramento.Orcamento->CodPrazo = "000";
    encerramento.Orcamento->CodPrazo2 = "030";
    encerramento.Orcamento->TotalOrcamento = 100;
    Dm().CarregaPagamentosOrcamentoImportado(&encerramento);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 60);
    EXPECT_DOUBLE_EQ(encerramento.VlrReceber, 40);
    ASSERT_EQ(encerramento.Receber->Parcelas->Count(), 1);
    // The recorded due date is kept as it stands, unlike the order's instalments, which are
    // shifted to the movement date.
    EXPECT_EQ(encerramento.Receber->Parcelas->GetItem(0)->Vencimento, "20/06/2026");
    EXPECT_TRUE(encerramento.Receber->GravaParcelas);
}

TEST_F(PagamentosImportados, RepeatedFinanceCompanyCustomersGetTheNextLabels) {
    // CODCLIENTE is the customer under which the finance company is billed. All three financings
    // below use this company, so they share customer 000900 and need labels to be told apart.
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO, CODCLIENTE) VALUES ('07', 'CRED', '000900')");
    till.Executa("INSERT INTO PLANOSFINANC (CODFINANCEIRA, CODFORMAPGTO, DESCFORMAPGTO, CODPLANO, TAC, NUMPARC) VALUES "
                 "('07', '01', 'CARNE', '01', 2, 10)");
    // Inserts financings of 10, 20 and 30, which explains the expected total of 60.
    for (int i = 1; i <= 3; ++i)
        till.Executa("INSERT INTO FINANCIAMENTO (CODEMPRESA, CODVENDA, TIPOVENDA, CODFINANCEIRA, DESCFORMAPGTO, "
                     "CODPLANO, VALORFINANCIADO, VALORMENSALIDADE) VALUES ('01', '00000123', '55', '07', 'CARNE', "
                     "'01', " + std::to_string(i * 10) + ", 5)");
    TDmFireBird& dm = Dm();
    dm.CarregaFinanciamentosPedidoImportado(encerramento, *encerramento.Pedido);
    ASSERT_EQ(encerramento.Financiamentos->Count(), 3);
    EXPECT_EQ(encerramento.Financiamentos->GetItem(0)->Rotulo, "");
    EXPECT_EQ(encerramento.Financiamentos->GetItem(1)->Rotulo, "A1");
    EXPECT_EQ(encerramento.Financiamentos->GetItem(2)->Rotulo, "B1");
    EXPECT_DOUBLE_EQ(encerramento.VlrFinanc, 60);
    EXPECT_EQ(encerramento.Financiamentos->GetItem(0)->CodCliente, "000900");
    // The financing row carries the payment form's description, CARNE, and not its code. The plan
    // with its 10 instalments is therefore found through company 07, that description and plan 01.
    EXPECT_EQ(encerramento.Financiamentos->GetItem(0)->Plano->NumParc, 10);
}

TEST_F(PagamentosImportados, TheImportedOrdersOwnMovementsAreRemovedStepByStep) {
    // The rows hang on the order in different ways. ENCEFAT and PARCPEDC hold its company, type
    // and number. PRETERC, MOVIMEN and DOCUREC hold NUMDOCORIG, which is type 55 followed by
    // 00000123. MOVIREC has no origin at all and is linked only through the DOCUREC row's document
    // type, number and customer.
    for (const char* sql :
         {"INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO) VALUES ('01', '55', '00000123', 100)",
          "INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '55', '00000123')",
          "INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, NUMDOCORIG, VLRCHEQUE) VALUES ('01', "
          "'001', '1', '1', '1', '5500000123', 10)",
          "INSERT INTO MOVIMEN (CODEMPRESA, NUMDOCORIG, NUMORD, VALORMOV) VALUES ('01', '5500000123', '1', 10)",
          "INSERT INTO DOCUREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, NUMDOCORIG) VALUES ('01', 'DP', "
          "'X-A', '000777', '5500000123')",
          "INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV) VALUES ('01', 'DP', 'X-A', "
          "'000777', '01')"})
        till.Executa(sql);
    // The same customer as in the DOCUREC and MOVIREC rows; `SetUp` fills only the closing's
    // `Cliente`, not this field of the order.
    encerramento.Pedido->CodCliente = "000777";
    TDmFireBird& dm = Dm();
    dm.IniciaTransacao(1);
    // Takes no argument: the order to clear comes from the closing that `SetUp` attached to the
    // device. The call runs inside a transaction opened and confirmed by the caller, and the
    // tables are counted only after the confirmation.
    dm.CancelaMovimentoPedidoImportado();
    dm.ConfirmaTransacao(1);
    for (const char* tabela : {"ENCEFAT", "PARCPEDC", "PRETERC", "MOVIMEN", "DOCUREC", "MOVIREC"})
        EXPECT_EQ(Conta(till, tabela), 0) << tabela;
}

// An order brought by the order web service pays as its own payment record says; the billing
// row of the local base is not read.
TEST_F(PagamentosImportados, AWebServiceOrderPaysByTheRecordItBrought) {
    // One payment record and the closing expected from it. The fields starting with `e` are the
    // expected amounts.
    struct Caso {
        const char* nome;
        const char* prazo;
        double dinheiro, cheques, receber, cartao;
        double eDinheiro, eCheque, eReceber, eCartao;
    };
    const Caso casos[] = {
        {"cash and card", "030", 60, 0, 0, 40, 60, 0, 0, 40},
        {"cheques", "030", 80, 20, 0, 0, 80, 20, 0, 0},
        {"term 000 moves on account to cash", "000", 50, 0, 50, 0, 100, 0, 0, 0},
        {"on account under a term", "030", 30, 0, 70, 0, 30, 0, 70, 0},
    };
    // A decoy with the same key as the orders below. If it were read, the first case would show
    // 100 in cash instead of 60 in cash and 40 on card.
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO) VALUES ('01', '55', '00000123', "
                 "100)");
    // Term 030 is a single instalment of 100 per cent after 30 days, so the last case must yield
    // one instalment of the full 70.
    till.Executa("INSERT INTO CONDPAG (CODPRAZO, PRAZO1, PERCENT1) VALUES ('030', 30, 100)");
    Dm();
    till.Params->ImportaPedidoWS = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new closing for each case, so that amounts loaded by one case cannot reach the next.
        TEncerramento e;
        e.Pedido->CodEmpresa = "01";
        e.Pedido->TipoPedido = "55";
        e.Pedido->CodPedido = "00000123";
        e.Pedido->TotalPedido = 100;
        e.Pedido->CodPrazo = c.prazo;
        e.Pedido->EnceFat->VlrDinheiro = c.dinheiro;
        e.Pedido->EnceFat->VlrCheques = c.cheques;
        e.Pedido->EnceFat->VlrReceber = c.receber;
        e.Pedido->EnceFat->VlrCartao = c.cartao;
        e.Cliente->CodCliente = "000777";
        Dm().CarregaPagamentosPedidoImportado(&e);
        EXPECT_DOUBLE_EQ(e.VlrDinheiro, c.eDinheiro);
        EXPECT_DOUBLE_EQ(e.VlrCheque, c.eCheque);
        EXPECT_DOUBLE_EQ(e.VlrReceber, c.eReceber);
        EXPECT_DOUBLE_EQ(e.VlrCartao, c.eCartao);
        // Only the last case leaves something on account. The third starts with 50 there, but term
        // 000 moves it to cash, so it has no instalments to check.
        if (c.eReceber > 0) {
            ASSERT_TRUE(e.Receber);
            EXPECT_EQ(e.Receber->CodCliente, "000777");
            ASSERT_TRUE(e.Receber->CondPag);
            ASSERT_TRUE(e.Receber->Parcelas);
            ASSERT_EQ(e.Receber->Parcelas->Count(), 1);
            EXPECT_DOUBLE_EQ(e.Receber->Parcelas->GetItem(0)->ValorParc, c.eReceber);
        }
    }
}

// Payments the cashier chose at the till are kept: the quotation's own records are not read, the
// chosen convention payments are numbered by till and coupon, and the on-account part follows the
// quotation's term.
TEST_F(PagamentosImportados, PaymentsChosenAtTheTillAreOnlyCompleted) {
    // These records would put the whole 100 on account. That differs from the amounts chosen
    // below, so reading them by mistake would show.
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODPRAZO, CODPRAZO2, VLRPARC01, VENCPARC01, VLRPARC01_2) "
                 "VALUES ('01', '000045', '030', '030', 100, '2026-06-20', 100)");
    till.Executa("INSERT INTO CONDPAG (CODPRAZO, PRAZO1, PERCENT1) VALUES ('030', 30, 100)");
    TOrcamento& orc = *encerramento.Orcamento;
    orc.Codigo = "000045";
    orc.CodEmpresa = "01";
    orc.CodPrazo = "030";
    orc.CodPrazo2 = "030";
    orc.TotalOrcamento = 100;
    orc.PagamentosEscolhidosCaixa = true;
    encerramento.Pedido->CodPedido.clear();
    // The chosen amounts add up to the quotation's total: 30 + 20 + 50 = 100. The 20 of
    // conventions is covered by the two payments of 10 built below.
    encerramento.VlrDinheiro = 30;
    encerramento.VlrConvenio = 20;
    encerramento.VlrReceber = 50;
    encerramento.Convenios = std::make_unique<TColConvenios>();
    for (const char* matricula : {"M9", ""}) {
        auto c = std::make_unique<TConvenio>();
        c->Matricula = matricula;
        c->ValorTotal = 10;
        c->CondPag = std::make_unique<TCondPag>();
        // Each payment brings its own condition, one instalment of 100 per cent after 30 days,
        // from which its `Parcelas` are made.
        c->CondPag->SetPrazo(1, 30);
        c->CondPag->SetPercent(1, 100);
        encerramento.Convenios->Add(std::move(c));
    }
    Dm();
    // Set after the module exists; this till number begins the document base checked below.
    till.Params->Pdv = "01";
    Dm().CarregaPagamentosOrcamentoImportado(&encerramento);
    EXPECT_TRUE(orc.Carregado);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 30);
    EXPECT_DOUBLE_EQ(encerramento.VlrConvenio, 20);
    EXPECT_DOUBLE_EQ(encerramento.VlrReceber, 50);
    ASSERT_EQ(encerramento.Convenios->Count(), 2);
    EXPECT_EQ(encerramento.Convenios->GetItem(0)->DocumentoBase, "01000123");
    EXPECT_EQ(encerramento.Convenios->GetItem(0)->Matricula, "M9");
    // The first base is till 01 followed by 000123. The second has an extra 1 in front, which
    // keeps the two payments of one coupon distinct.
    EXPECT_EQ(encerramento.Convenios->GetItem(1)->DocumentoBase, "101000123");
    // The matricula M9 given at the till is kept, while the second payment receives its position
    // in the list, 2.
    EXPECT_EQ(encerramento.Convenios->GetItem(1)->Matricula, "2");
    ASSERT_TRUE(encerramento.Convenios->GetItem(1)->Parcelas);
    EXPECT_EQ(encerramento.Convenios->GetItem(1)->Parcelas->Count(), 1);
    ASSERT_TRUE(encerramento.Receber);
    ASSERT_TRUE(encerramento.Receber->CondPag);
    EXPECT_EQ(encerramento.Receber->CondPag->CodPrazo, "030");
    // False because the instalment was worked out from term 030 over the chosen 50, and not taken
    // from the 100 recorded in ORCCABE.
    EXPECT_FALSE(encerramento.Receber->GravaParcelas);
    ASSERT_EQ(encerramento.Receber->Parcelas->Count(), 1);
    EXPECT_DOUBLE_EQ(encerramento.Receber->Parcelas->GetItem(0)->ValorParc, 50);

    // Without the mark the same quotation's records decide.
    TEncerramento outro;
    // The same quotation without `PagamentosEscolhidosCaixa`: ORCCABE now applies, so all 100 goes
    // on account, no cash is left and `GravaParcelas` turns true for the recorded instalment.
    outro.Orcamento->Codigo = "000045";
    outro.Orcamento->CodEmpresa = "01";
    outro.Orcamento->CodPrazo = "030";
    outro.Orcamento->CodPrazo2 = "030";
    outro.Orcamento->TotalOrcamento = 100;
    outro.Pedido->CodPedido.clear();
    Dm().CarregaPagamentosOrcamentoImportado(&outro);
    EXPECT_TRUE(outro.Orcamento->Carregado);
    EXPECT_DOUBLE_EQ(outro.VlrReceber, 100);
    EXPECT_DOUBLE_EQ(outro.VlrDinheiro, 0);
    EXPECT_TRUE(outro.Receber->GravaParcelas);
}

} // namespace
