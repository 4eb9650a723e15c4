// The sale road on embedded databases: the scripted front end sells items, the device closes the
// coupon and the closing records it (header, mirror, A2, order, billing, money, cash); grouped
// sales; the undo of a coupon in one transaction; the cancellation of the current document with
// the TEF client; the coupons left unfinished on the machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav-documents/baixa/itembaixarbo.h"
#include "dav/cheque.h"
#include "devices/eletronicos/controlenfce.h"
#include "fiscal-docs/sat.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/clientetef.h"
#include "records/financeiro.h"
#include "records/sessao.h"
#include "support/frentecaixa.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Returns -1 both when the query finds no row and when the first field is NULL, so a missing
// record can't pass for an amount of zero. It reads through a connection opened just for the call,
// so it sees what the sale code has committed, not what is still pending in the module's
// transaction.
double Numero(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    double r = -1;
    {
        // The inner block ends the query's life before the connection it runs on is closed.
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        if (!q.Eof() && !q.Fields(0).IsNull()) r = q.Fields(0).AsFloat();
    }
    c->Close();
    return r;
}

// A TEF client that records what it was asked.
class TTefGravador : public TClienteTef {
public:
    bool ativo = true;
    // Values passed to Modo, in call order, so a test can check both the number of calls and their
    // arguments.
    std::vector<int> modos;
    std::vector<std::string> cancelados;
    bool Ativo() override { return ativo; }
    void Modo(int v) override { modos.push_back(v); }
    void CancelaTransacao(const std::string& id) override { cancelados.push_back(id); }
};

// Base of the sale tests. SetUp seeds a till with company 01, two products and an operator and
// puts a closing on the device. A test then sells through Vende, fills the amounts in encerramento
// and closes through Frente(). Results are mostly checked by SQL on the tables and by the texts
// that Mensagens() collects, not by return values alone.
class EstradaVenda : public ::testing::Test {
protected:
    void SetUp() override {
        // The stock-lowering object and the product list are process-wide, so they outlive a test.
        // They are emptied here and again in TearDown so that no test sells items left by another.
        TItemBaixarBO::ResetInstance();
        ColProdutos().Clear();
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        // The cash-sale customer 000001 differs on purpose from the closing's customer 000777 set
        // in NovoEncerramento: the grouped-sales test expects the first in its order, the plain
        // sale expects the second.
        till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001'");
        Produto("000010", "CANETA");
        Produto("000020", "CADERNO");
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->CodVendedor = "000003";
        operador->Usuario = "CAIXA";
        till.Controle->operador = operador;
        till.Dispositivo->Ccf = 17;
        till.Dispositivo->horaCupom = "10:20:30";
        NovoEncerramento();
    }
    void TearDown() override {
        // A test may have installed a TEF client that is a local of its own body, so the global
        // pointer must not stay set for the next test.
        DefineClienteTef(nullptr);
        // The device holds only a raw pointer to the closing that this fixture owns. The check is
        // needed because the NFC-e tests set Dispositivo to null after they replace the device.
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
        TItemBaixarBO::ResetInstance();
    }

    void Produto(const std::string& cod, const std::string& descricao) {
        // Every product gets price 10 and unit UN. The price of a sale doesn't come from here:
        // Vende overwrites PrecoUnit on the line.
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES ('" +
                     cod + "', '" + descricao + "', 'S', 'R', 10, 'UN', 2)");
    }
    void NovoEncerramento() {
        // Assigning the new closing destroys the old one while the device still points to it, so
        // the last line of this method, which repoints the device, can't be dropped.
        encerramento = std::make_unique<TEncerramento>();
        encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento->TipoOperacao->CodOper = "001";
        // All four switches are on, so that the closing writes stock, cash and receivables; with
        // them off the table counts in the tests would not be reached.
        encerramento->TipoOperacao->AtualEst = true;
        encerramento->TipoOperacao->IntCxa = true;
        encerramento->TipoOperacao->GeraRec = true;
        encerramento->TipoOperacao->Intpredata = true;
        encerramento->Cliente = std::make_unique<ClassCliente::TCliente>();
        encerramento->Cliente->CodCliente = "000777";
        encerramento->Cliente->Nome = "MARIA";
        till.Dispositivo->Encerramento = encerramento.get();
    }
    TDmFireBird& Dm() {
        // The module is built on first use and these parameters are set only then. A test that
        // wants another value, such as EncerramentoRapido "S", must change it after the first Dm()
        // call, or the defaults here would overwrite it. Frente() and Vende also count as such a
        // call.
        if (!till.Dm) {
            till.CriaDm();
            till.Params->EncerramentoRapido = "N";
            till.Params->CtaCxaVdVista = "0001";
            till.Params->UsaAberturaCaixa = "N";
            till.Params->ClienteAv = "000001";
        }
        return *till.Dm;
    }
    mvtest::TFrenteCaixaRoteiro& Frente() {
        // The front end is bound to the device that exists at the first call. It dereferences
        // Dispositivo, so the NFC-e tests, where that pointer is null, can't use this helper and
        // add their items by hand.
        if (!frente) frente = std::make_unique<mvtest::TFrenteCaixaRoteiro>(Dm(), *till.Controle, *till.Dispositivo);
        return *frente;
    }
    // Sells one item at a price with an optional discount.
    void Vende(const std::string& cod, double quantidade, double preco, double desconto = 0) {
        // The lambda fills the line as the front end and the printer would. For Vende("000010", 4,
        // 10, 10) the registered total is 4 * 10 - 10 = 30, so the discount is for the whole line,
        // not per unit.
        Frente().VendeItem(cod, quantidade, [&](classProduto::TProduto& p) {
            p.PrecoUnit = preco;
            p.DescontoVlr = desconto;
            // What the printer registered for the line (its driver sets it as it sells).
            p.TotalItemImpressora = quantidade * preco - desconto;
            p.CodAliquota = "01";
            p.Aliquota = 18;
        });
    }
    // The next coupon on the device: new number and CCF, an empty item list and a new closing.
    void ProximoCupom(const std::string& coo, int ccf) {
        till.Dispositivo->NumeroCupom = coo;
        // This is a different member from NumeroCupom on the line above, told apart only by the
        // case of the first letter. It is emptied so that the previous coupon's number isn't kept.
        till.Dispositivo->numeroCupom.clear();
        till.Dispositivo->Ccf = ccf;
        ColProdutos().Clear();
        // The amounts must be filled in after this call, since it replaces the closing and with it
        // whatever the last coupon had set.
        NovoEncerramento();
    }
    std::string Mensagens() {
        // Joins all texts shown so far, which makes it useful both for searching a message and as
        // the explanation printed when a closing fails.
        std::string todas;
        for (const auto& m : till.Mensagens->shown) todas += m.text + "|";
        return todas;
    }

    // Members are destroyed in reverse order, so the till must stay first: the front end refers to
    // its module, control and device, and the device points to the closing.
    TTillFixture till;
    plat::ScopedRecordingSleeper pausas;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> encerramento;
    std::unique_ptr<mvtest::TFrenteCaixaRoteiro> frente;
};

// Both filters begin with WHERE, so they can follow a table name in Conta or a full SELECT in
// Valor and Numero, and a test can append further AND conditions.
const std::string kCupom = " WHERE CODEMPRESA = '01' AND PDV = '0003' AND CUPOM = '000123'";
// The order code is built from the coupon key: the last two digits of PDV 0003 followed by coupon
// 000123 give 03000123.
const std::string kPedido = " WHERE CODEMPRESA = '01' AND TIPOPEDIDO = '56' AND CODPEDIDO = '03000123'";

// The customer hands over 50 for a sale of 45 and gets 5 back. The header must keep both the 50
// and the 5, while the cash movement and the A2 row must show the net 50 - 5 = 45.
TEST_F(EstradaVenda, CashSaleRecordsHeaderOrderBillingCashStockAndA2) {
    Vende("000010", 1, 45);
    encerramento->SubTotal = 45;
    encerramento->VlrDinheiro = 50;
    encerramento->VlrTroco = 5;
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();

    EXPECT_EQ(Valor(till, "SELECT FLAG FROM ENCERRA" + kCupom), "S");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRDINHEIRO FROM ENCERRA" + kCupom), 50);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRTROCO FROM ENCERRA" + kCupom), 5);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALLIQUIDO FROM ENCERRA" + kCupom), 45);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALVENDA FROM ENCERRA" + kCupom), 45);
    EXPECT_EQ(Valor(till, "SELECT CODCLIENTE FROM ENCERRA" + kCupom), "000777");
    // Without a discount or surcharge the column holds one blank, not NULL or an empty text.
    EXPECT_EQ(Valor(till, "SELECT ORDEMAPLICDESCACRESC FROM ENCERRA" + kCupom), " ");
    // Only the presence of the two digests on the mirror row is checked, not their value.
    EXPECT_FALSE(Valor(till, "SELECT MD5 FROM ESPELHOENCERRA" + kCupom).empty());
    EXPECT_FALSE(Valor(till, "SELECT MD5R7 FROM ESPELHOENCERRA" + kCupom).empty());

    // The original document of a cash movement is the order type followed by the order code: 56
    // and 03000123.
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT SUM(VALORMOV) FROM MOVIMEN WHERE NUMDOCORIG = '5603000123'"), 45);
    EXPECT_EQ(Valor(till, "SELECT TIPODOCTO FROM PEDIDOC" + kPedido), "CF");
    EXPECT_EQ(Valor(till, "SELECT CODPRAZO FROM PEDIDOC" + kPedido), "000");
    EXPECT_EQ(Valor(till, "SELECT FATURADO FROM PEDIDOC" + kPedido), "S");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALPEDIDO FROM PEDIDOC" + kPedido), 45);
    EXPECT_EQ(Valor(till, "SELECT TIPODOCUMENTOPEDIDO FROM PEDIDOC" + kPedido), "1");
    EXPECT_EQ(Conta(till, "PEDIDOI" + kPedido + " AND CODPROD = '000010' AND SEQUENCIA = 1"), 1);
    EXPECT_EQ(Conta(till, "ENCEFAT" + kPedido), 1);
    // The stock movements carry the closing's customer, not the cash-sale customer of the
    // parameters.
    EXPECT_EQ(Valor(till, "SELECT DISTINCT CODIGOAGENTE FROM MVGERAL WHERE DOCUMENTO = '03000123'"), "000777");
    // The cash kind counts what stayed in the drawer.
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VALOR FROM ECF_REGISTROA2 WHERE TIPOPAGAMENTO = 0"), 45);
    EXPECT_EQ(Conta(till, "ECF_REGISTROA2"), 1);
}

TEST_F(EstradaVenda, DiscountAndThreeInstalmentsFillTheHeaderAndParcPedCQuickClosingWritesNoMoney) {
    Vende("000010", 1, 100);
    // The amounts have to agree: subtotal 100 less discount 10 leaves 90 to receive, which the
    // loop below splits into three instalments of 30.
    encerramento->SubTotal = 100;
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 10;
    encerramento->VlrReceber = 90;
    encerramento->Receber = std::make_unique<TReceber>();
    encerramento->Receber->CondPag = std::make_unique<TCondPag>();
    encerramento->Receber->CondPag->CodPrazo = "030";
    for (int i = 1; i <= 3; ++i) {
        auto p = std::make_unique<TParc>();
        // The days run from 11 to 13 June 2026 for i = 1 to 3; the checks on DT_PARC1, VENCPARC02
        // and DT_PARC3 rely on these dates.
        p->Vencimento = plat::IntToStr(10 + i) + "/06/2026";
        p->ValorParc = 30;
        p->Numero = i;
        encerramento->Receber->Parcelas->Add(std::move(p));
    }
    // Vende has already built the module, so this call changes nothing here. It makes sure that
    // the "N" set on first use can't come after the "S" on the next line.
    Dm();
    till.Params->EncerramentoRapido = "S";
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();

    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALVENDA FROM ENCERRA" + kCupom), 90);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRDESCONTO FROM ENCERRA" + kCupom), 10);
    // VlrDescAcresc is one field for both cases, and the indicator "D" decides where it goes: the
    // 10 lands in VLRDESCONTO and VLRACRESCIMO stays at 0.
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRACRESCIMO FROM ENCERRA" + kCupom), 0);
    EXPECT_EQ(Valor(till, "SELECT INDICADORDESCONTO FROM ENCERRA" + kCupom), "V");
    EXPECT_EQ(Valor(till, "SELECT ORDEMAPLICDESCACRESC FROM ENCERRA" + kCupom), "D");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT SUBTOTAL FROM ENCERRA" + kCupom), 100);
    EXPECT_EQ(Valor(till, "SELECT CODPRAZO FROM ENCERRA" + kCupom), "030");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRPARC3 FROM ENCERRA" + kCupom), 30);
    EXPECT_EQ(Conta(till, "ENCERRA" + kCupom + " AND DT_PARC1 = '11.06.2026' AND DT_PARC3 = '13.06.2026'"), 1);
    // Instalment slots that aren't used stay NULL, not zero, so the fourth must be tested with IS
    // NULL.
    EXPECT_EQ(Conta(till, "PARCPEDC" + kPedido + " AND VLRPARC01 = 30 AND VLRPARC03 = 30 AND VENCPARC02 = "
                                             "'12.06.2026' AND VLRPARC04 IS NULL"),
              1);
    EXPECT_EQ(Valor(till, "SELECT CODPRAZO FROM PEDIDOC" + kPedido), "030");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT DESCONTOVLR FROM PEDIDOC" + kPedido), 10);
    // With the quick closing the instalments are kept in the header and in PARCPEDC, but no
    // receivable or cheque rows are written. The A2 row below is still written, with the full 90.
    EXPECT_EQ(Conta(till, "DOCUREC"), 0);
    EXPECT_EQ(Conta(till, "PRETERC"), 0);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VALOR FROM ECF_REGISTROA2 WHERE TIPOPAGAMENTO = 5"), 90);
}

TEST_F(EstradaVenda, AFailingStepShowsTheClosingMessageAndTheFrontEndRollsBack) {
    Vende("000010", 1, 30);
    encerramento->SubTotal = 30;
    encerramento->VlrReceber = 30;
    encerramento->Receber = std::make_unique<TReceber>();
    encerramento->Receber->CondPag = std::make_unique<TCondPag>();
    encerramento->Receber->CondPag->CodPrazo = "030";
    auto p = std::make_unique<TParc>();
    p->Vencimento = "20/06/2026";
    p->ValorParc = 30;
    encerramento->Receber->Parcelas->Add(std::move(p));
    // This row has the same company, type and code as the order about to be closed, so the
    // closing's own insert into PARCPEDC collides with it. That gives a failure late in the
    // closing, after other steps have already run.
    till.Executa("INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '56', '03000123')");
    EXPECT_FALSE(Frente().FechaCupom());
    const std::string m = Mensagens();
    // The text nests three levels: the front end's message, the closing's message and the step
    // that failed. The search stops after "ParcPedC:" because the database's own error text
    // follows.
    EXPECT_NE(m.find("Ocorreu um erro durante a finalização do cupom no banco!\rO Cupom não poderá ser encerrado "
                     "corretamente: Ocorreu um erro ao finalizar a gravação do encerramento do cupom: \rOcorreu um "
                     "erro durante a Gravação da Tabela ParcPedC:"),
              std::string::npos)
        << m;
    // The header row was stored when the item was sold, before the closing began, so it survives
    // the rollback still marked as open. The order belongs to the closing and must be gone.
    EXPECT_EQ(Valor(till, "SELECT FLAG FROM ENCERRA" + kCupom), "N");
    EXPECT_EQ(Conta(till, "PEDIDOC"), 0);
}

TEST_F(EstradaVenda, GroupedSalesShareOneOrderAndUndoingACouponTakesItOut) {
    Dm();
    till.Params->AgruparVendas = "S";
    // A grouped order is keyed by till and day instead of by coupon: 03 followed by 200526 for
    // 20/05/26. Both coupons therefore write to the same order.
    const std::string documento = "03200526";
    const std::string pedido = " WHERE CODEMPRESA = '01' AND TIPOPEDIDO = '56' AND CODPEDIDO = '" + documento + "'";
    // The line is worth 4 * 10 - 10 = 30, which is the subtotal set below; the second coupon adds
    // 10, so the shared order reaches 40.
    Vende("000010", 4, 10, 10);
    encerramento->SubTotal = 30;
    encerramento->VlrDinheiro = 30;
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();
    ProximoCupom("000124", 18);
    Vende("000020", 1, 10);
    encerramento->SubTotal = 10;
    encerramento->VlrDinheiro = 10;
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();

    EXPECT_EQ(Conta(till, "PEDIDOC"), 1);
    // An order shared by several buyers can't carry the customer of one closing, so it goes to the
    // cash-sale customer.
    EXPECT_EQ(Valor(till, "SELECT CODCLIENTE FROM PEDIDOC" + pedido), "000001");
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALPEDIDO FROM PEDIDOC" + pedido), 40);
    EXPECT_EQ(Conta(till, "PEDIDOI" + pedido), 2);
    // The order line stores the discount per unit: 10 over 4 units is 2.5.
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT DESCONTOVLR FROM PEDIDOI" + pedido + " AND CODPROD = '000010'"), 2.5);
    EXPECT_EQ(Conta(till, "ENCEFAT" + pedido), 1);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRDINHEIRO FROM ENCEFAT" + pedido), 40);
    EXPECT_EQ(Conta(till, "PARCPEDC"), 0);

    // The second coupon undone: its total, line and money leave the day's order.
    TDmFireBird& dm = Dm();
    dm.IniciaTransacao(1);
    // The device still stands on coupon 000124, so this loads that coupon's single line and not
    // the two lines of the shared order.
    dm.ListaProdutos = dm.CarregaItensCupom();
    ASSERT_EQ(dm.ListaProdutos->Count(), 1);
    dm.CancelaMovimentosCupom(false, nullptr);
    dm.ConfirmaTransacao(1);
    // The undo subtracts instead of deleting: 40 - 10 = 30 remains for coupon 000123, which must
    // stay uncancelled.
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT TOTALPEDIDO FROM PEDIDOC" + pedido), 30);
    EXPECT_EQ(Conta(till, "PEDIDOI" + pedido), 1);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT VLRDINHEIRO FROM ENCEFAT" + pedido), 30);
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA WHERE CUPOM = '000124'"), "S");
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA WHERE CUPOM = '000123'"), "N");
}

TEST_F(EstradaVenda, UndoingAClosedCouponLeavesNothingOfItAndReturnsStockAndA2) {
    // The two lines add up to 2 * 10 + 30 = 50, paid as 10 in cash, 15 by cheque and 25 to
    // receive. Each kind of payment leaves its own A2 row, hence the count of 3 before the undo.
    Vende("000010", 2, 10);
    Vende("000020", 1, 30);
    encerramento->SubTotal = 50;
    encerramento->VlrDinheiro = 10;
    encerramento->VlrCheque = 15;
    encerramento->VlrReceber = 25;
    encerramento->Receber = std::make_unique<TReceber>();
    encerramento->Receber->CondPag = std::make_unique<TCondPag>();
    encerramento->Receber->CondPag->CodPrazo = "030";
    auto p = std::make_unique<TParc>();
    p->Vencimento = "20/06/2026";
    p->ValorParc = 25;
    encerramento->Receber->Parcelas->Add(std::move(p));
    encerramento->Cheques = std::make_unique<TColCheques>();
    auto c = std::make_unique<TCheque>();
    c->Valor = 15;
    c->Codbanco = "001";
    c->Numcheque = "000001";
    c->SetDt_emissao("20/05/2026");
    c->SetDt_entrada("20/05/2026");
    // The cheque is passed as the unique_ptr itself, without std::move, and the result tells
    // whether the list took it.
    ASSERT_TRUE(encerramento->Cheques->adicionar(c));
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();
    // These counts are asserted before the undo because an empty table afterwards would prove
    // nothing if the closing had never written to it.
    ASSERT_EQ(Conta(till, "DOCUREC"), 1);
    ASSERT_EQ(Conta(till, "MOVIREC"), 1);
    ASSERT_EQ(Conta(till, "PRETERC"), 1);
    ASSERT_GE(Conta(till, "MOVIMEN"), 1);
    ASSERT_EQ(Conta(till, "ECF_REGISTROA2"), 3);

    DefineClienteTef(nullptr);
    ASSERT_TRUE(Frente().CancelaCupom()) << Mensagens();
    for (const char* tabela : {"PEDIDOC", "PEDIDOI", "ENCEFAT", "DOCUREC", "MOVIREC", "PRETERC", "MOVIMEN",
                               "FINANCIAMENTO", "CONVENCEFAT", "LOTEMOVBAIXA", "ECF_REGISTROA2"})
        EXPECT_EQ(Conta(till, tabela), 0) << tabela;
    // The coupon itself isn't erased: its header, its two lines and their mirror rows stay, with
    // header and lines marked as cancelled. Only the order, the money and the A2 rows disappear.
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA" + kCupom), "S");
    EXPECT_EQ(Conta(till, "VENDPDV" + kCupom + " AND CANCELADO = 'S'"), 2);
    // One stock entry is logged for each of the two lines that are given back.
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE POPERACAO = 'E'"), 2);
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kCupom), 2);
}

// The other payments of the round trip: card, convention and financing are written by the closing
// and taken out again by the undo.
TEST_F(EstradaVenda, UndoingACouponPaidByCardConventionAndFinancingLeavesNoneOfThem) {
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO, GERAREC, GERACXA, CODCLIENTE, DIASCOMPENSACAO) "
                 "VALUES ('05', 'FINANC', 'S', 'N', '000088', 0)");
    till.Executa("INSERT INTO PLANOSFINANC (CODFINANCEIRA, CODFORMAPGTO, CODPLANO, DESCFORMAPGTO, NUMPARC, TAC, "
                 "TACLOJA, TAXARETENCAO, SEGUROFINANCIAMENTO, ENTRADA, ATIVO) VALUES ('05', '01', '000001', '10X', 10, "
                 "0, 0, 0, 0, 'N', 'S')");
    Vende("000010", 2, 10);
    Vende("000020", 1, 30);
    encerramento->SubTotal = 50;
    // The three payments cover the subtotal: 20 by card, 10 by convention and 20 financed.
    encerramento->VlrCartao = 20;
    encerramento->VlrConvenio = 10;
    encerramento->VlrFinanc = encerramento->VlrFinLiq = 20;

    if (!encerramento->Cartoes) encerramento->Cartoes = std::make_unique<TColCartoes>();
    auto cartao = std::make_unique<TCartao>();
    cartao->Codigo = "000003";
    cartao->CodCliente = "000077";
    cartao->Valor = 20;
    cartao->ContaCxa = "CARTAO";
    // The same code as the sale's order, the last two digits of the till followed by the coupon.
    // The convention below uses it too.
    cartao->DocumentoBase = "03000123";
    auto pc = std::make_unique<TParc>();
    pc->Vencimento = "20/06/2026";
    pc->ValorParc = 20;
    cartao->Parcelas->Add(std::move(pc));
    // Unlike the list of conventions, this one takes a raw pointer, so the unique_ptr has to give
    // up the card with release().
    encerramento->Cartoes->Add(cartao.release());

    if (!encerramento->Convenios) encerramento->Convenios = std::make_unique<TColConvenios>();
    auto convenio = std::make_unique<TConvenio>();
    convenio->Codigo = "000005";
    convenio->CodCliente = "000099";
    convenio->ContaCxa = "CONV";
    convenio->Matricula = "M1";
    convenio->ValorConvenio = 10;
    convenio->DocumentoBase = "03000123";
    auto pv = std::make_unique<TParc>();
    pv->Vencimento = "20/06/2026";
    pv->ValorParc = 10;
    convenio->Parcelas->Add(std::move(pv));
    encerramento->Convenios->Add(std::move(convenio));

    TDmFireBird& dm = Dm();
    till.Params->AgruparVendas = "N";  // the payments are then tied to the sale in CONVENCEFAT
    // The row was stored with code '05', so the search must also find it by the unpadded "5".
    auto f = dm.BuscaFinanceira("5");
    ASSERT_TRUE(f && f->Planos && f->Planos->Count() == 1);
    f->Plano = f->Planos->GetItem(0);
    f->VlrFinanc = 20;
    // The plan has 10 instalments, and 10 * 2 gives the financed 20.
    f->VlrParcela = 2;
    f->Rotulo = "A1";
    if (!encerramento->Financiamentos) encerramento->Financiamentos = std::make_unique<TColFinanciamento>();
    encerramento->Financiamentos->Add(std::move(f));

    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();
    // One receivable at least for each of the three payments; the upper limit is left open.
    EXPECT_GE(Conta(till, "DOCUREC"), 3);
    EXPECT_EQ(Conta(till, "FINANCIAMENTO"), 1);
    EXPECT_EQ(Conta(till, "CONVENCEFAT"), 2);

    DefineClienteTef(nullptr);
    ASSERT_TRUE(Frente().CancelaCupom()) << Mensagens();
    for (const char* tabela : {"PEDIDOC", "PEDIDOI", "ENCEFAT", "DOCUREC", "MOVIREC", "MOVIMEN", "FINANCIAMENTO",
                               "CONVENCEFAT", "ECF_REGISTROA2"})
        EXPECT_EQ(Conta(till, tabela), 0) << tabela;
    encerramento->Cartoes->Limpa();
}

TEST_F(EstradaVenda, CancelaCupomRefusesAnExchangedCouponAndWithTefButNoCardStillCancels) {
    Vende("000010", 1, 10);
    encerramento->SubTotal = 10;
    encerramento->VlrDinheiro = 10;
    ASSERT_TRUE(Frente().FechaCupom()) << Mensagens();
    till.Dispositivo->NumeroCupom = "999999";  // the held number comes from the CCF
    // The exchange mark alone blocks the cancellation. No filter is needed because this is the
    // only coupon in the table.
    till.Executa("UPDATE ENCERRA SET IMPRIMIUTROCA = 1");
    EXPECT_FALSE(Frente().CancelaCupom());
    EXPECT_EQ(till.Mensagens->shown.back().text,
              "Erro ao Cancelar o Cupom.\rMotivo: Cancelamento não permitido.\rJá foi emitido cupom de troca para o "
              "cupom 000123");
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA" + kCupom), "N");

    // The refused attempt left the coupon untouched, so lifting the mark is enough to try the same
    // cancellation again.
    till.Executa("UPDATE ENCERRA SET IMPRIMIUTROCA = 0");
    TTefGravador tef;
    DefineClienteTef(&tef);
    Dm();
    till.Params->TipoTef = 2;
    EXPECT_TRUE(Frente().CancelaCupom());
    // Modo must have been called exactly once, with 0. As the sale was paid in cash there is no
    // card transaction to reverse, so no id is passed on, but the coupon must still be cancelled.
    EXPECT_EQ(tef.modos, std::vector<int>{0});
    EXPECT_TRUE(tef.cancelados.empty());
    EXPECT_NE(Mensagens().find("O cupom será cancelado. Não foram encontrados \rdados para o cancelamento do TEF."),
              std::string::npos);
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA" + kCupom), "S");
    EXPECT_EQ(Conta(till, "PEDIDOC"), 0);
}

TEST_F(EstradaVenda, UnfinishedCouponsAreCancelledTogetherOrNotAtAll) {
    Vende("000010", 1, 10);
    ProximoCupom("000124", 18);
    Vende("000020", 1, 10);
    // The device moves on to a third number that has no sale, so the test can tell later whether
    // the original number was put back.
    till.Dispositivo->NumeroCupom = "000125";
    ASSERT_EQ(Conta(till, "ENCERRA WHERE FLAG = 'N' AND MAQUINA = '0001'"), 2);
    TDmFireBird& dm = Dm();
    const std::string pdv = till.Params->Pdv;

    // A failure on the second coupon rolls the first back too.
    dm.GanchosVenda.CancelaEntregaDav = [&] {
        // The hook fails only when the device stands on the second coupon. This works because the
        // routine points the device at each unfinished coupon in turn, so the first has already
        // been cancelled when the error comes.
        if (till.Dispositivo->getNumeroCupom() == "000124") throw plat::Exception("falha simulada");
    };
    dm.VerificaCupomNaoFinalizado();
    EXPECT_EQ(Conta(till, "ENCERRA WHERE CANCELADO = 'S'"), 0);
    EXPECT_EQ(till.Mensagens->shown.back().text, "Erro ao cancelar os cupons no banco de dados\rMotivo: Ocorreu um "
                                                 "erro ao tentar cancelar a entrega do DAV:\rfalha simulada");
    // The till number and the open-coupon state must be restored on the failure path as well as on
    // success, or the next sale would run under the wrong state.
    EXPECT_EQ(till.Params->Pdv, pdv);
    EXPECT_FALSE(till.Controle->isCupomAberto());

    till.Mensagens->shown.clear();
    // With the hook removed, the second run finds both coupons still open, which also shows that
    // the rollback was complete. It reports them in number order, one message each.
    dm.GanchosVenda.CancelaEntregaDav = nullptr;
    dm.VerificaCupomNaoFinalizado();
    ASSERT_EQ(till.Mensagens->shown.size(), 2u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "O Cupom 000123 não foi finalizado corretamente e será cancelado!");
    EXPECT_EQ(till.Mensagens->shown[1].text, "O Cupom 000124 não foi finalizado corretamente e será cancelado!");
    EXPECT_EQ(Conta(till, "ENCERRA WHERE CANCELADO = 'S'"), 2);
    EXPECT_EQ(till.Params->Pdv, pdv);
    EXPECT_EQ(till.Dispositivo->getNumeroCupom(), "000125");
    EXPECT_FALSE(till.Controle->isCupomAberto());
}

// A finished coupon whose row carries no open mark (written before the mark existed, or by
// another writer) is not one left open: start-up leaves it alone.
TEST_F(EstradaVenda, AFinishedCouponWithoutTheOpenMarkIsNotCancelledAtStart) {
    Vende("000010", 1, 10);
    // In SQL a NULL equals neither 'N' nor 'S', so the search for open coupons must not treat it
    // as open. The update has no filter and so has to run before the second coupon is sold.
    till.Executa("UPDATE ENCERRA SET FLAG = NULL");
    ProximoCupom("000124", 18);
    Vende("000020", 1, 10);
    till.Dispositivo->NumeroCupom = "000125";
    till.Mensagens->shown.clear();
    Dm().VerificaCupomNaoFinalizado();
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "O Cupom 000124 não foi finalizado corretamente e será cancelado!");
    EXPECT_EQ(Valor(till, "SELECT COALESCE(CANCELADO, '') FROM ENCERRA WHERE CUPOM = '000123'"), "N");
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCERRA WHERE CUPOM = '000124'"), "S");
}

} // namespace

namespace {

// NFC-e series 1 and 91 (contingency, kept in letter form): the closing writes the note's order and
// money, and the undo finds them all again by the keys their writers used.
class EstradaVendaNfce : public EstradaVenda, public ::testing::WithParamInterface<const char*> {};

// Runs the order and money writers directly and checks that the undo finds every row again by its
// key. Item list, customer and payments are set by hand because the fixture's front end needs the
// fiscal printer.
TEST_P(EstradaVendaNfce, UndoingAnNfceSaleLeavesNothingOfItsOrderAndMoney) {
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie(GetParam());
    nfce->setNumeroNota("456");
    DefineImpressoraFiscal(std::move(nfce));
    // The new device has taken the place of the one this pointer referred to, so it is cleared.
    // TearDown then skips its own cleanup of the device.
    till.Dispositivo = nullptr;
    till.Controle->DocumentoEletronico = true;
    TDmFireBird& dm = Dm();
    till.Params->UsaNFCe = true;
    till.Params->SerieNFCe = GetParam();
    // SetUp attached the closing to the previous device, so it has to be attached again to the new
    // one.
    ImpressoraFiscal()->Encerramento = encerramento.get();
    // A walk-in customer: the note's customer the undo reads back is then the cash-sale one.
    encerramento->Cliente->CodCliente.clear();

    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = "000010";
    p->Descricao = "CANETA";
    p->Quantidade = 2;
    p->PrecoUnit = 10;
    p->UnidadeSaida = "UN";
    p->TipoProd = "R";
    p->TotalItemImpressora = 20;
    ColProdutos().Add(std::move(p));
    // The sale of 2 * 10 = 20 is split into 5 in cash, 5 by cheque and 10 to receive, so that each
    // money writer below has one row to leave.
    encerramento->SubTotal = 20;
    encerramento->VlrDinheiro = 5;
    encerramento->VlrCheque = 5;
    encerramento->VlrReceber = 10;
    encerramento->Receber = std::make_unique<TReceber>();
    encerramento->Receber->CondPag = std::make_unique<TCondPag>();
    encerramento->Receber->CondPag->CodPrazo = "030";
    auto parcela = std::make_unique<TParc>();
    parcela->Vencimento = "20/06/2026";
    parcela->ValorParc = 10;
    encerramento->Receber->Parcelas->Add(std::move(parcela));
    encerramento->Cheques = std::make_unique<TColCheques>();
    auto c = std::make_unique<TCheque>();
    c->Valor = 5;
    c->Codbanco = "001";
    c->Numcheque = "000002";
    c->SetDt_emissao("20/05/2026");
    c->SetDt_entrada("20/05/2026");
    ASSERT_TRUE(encerramento->Cheques->adicionar(c));

    // The note's writers are other parts of the module: the money and order writers run here
    // one by one, in the closing's order, inside one transaction.
    dm.IniciaTransacao(1);
    dm.NumOrdAtual = dm.GeraNumOrd(12);
    dm.GravaPedidoCupom();
    dm.GeraReceberEncerramento();
    dm.GravaChequesEncerramento();
    dm.GravaMovimentoCaixaAVista("0001", 5);
    dm.ConfirmaTransacao(1);
    ASSERT_EQ(Conta(till, "PEDIDOC WHERE TIPODOCTO = 'NC'"), 1);
    ASSERT_EQ(Conta(till, "ENCEFAT"), 1);
    ASSERT_EQ(Conta(till, "DOCUREC"), 1);
    ASSERT_EQ(Conta(till, "PRETERC"), 1);
    ASSERT_EQ(Conta(till, "MOVIMEN"), 1);

    // The undo gets a transaction of its own, after the writers have been committed, as it would
    // for a sale closed earlier.
    dm.IniciaTransacao(1);
    dm.CancelaMovimentosCupom(false, nullptr);
    dm.ConfirmaTransacao(1);
    for (const char* tabela : {"PEDIDOC", "PEDIDOI", "ENCEFAT", "DOCUREC", "MOVIREC", "PRETERC", "MOVIMEN"})
        EXPECT_EQ(Conta(till, tabela), 0) << tabela;
    // TearDown reaches the device only through till.Dispositivo, which is null here, so the raw
    // pointer to the closing must be cleared by the test itself.
    ImpressoraFiscal()->Encerramento = nullptr;
}

// The whole closing of an NFC-e through the scripted front end: the note, its order and money
// are written without the fiscal-printer rows, and the undo leaves nothing of them.
TEST_P(EstradaVendaNfce, ClosingAnNfceThroughTheFrontEndAndUndoingIt) {
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie(GetParam());
    nfce->setNumeroNota("456");
    // The reference is taken before the unique_ptr is moved away, because the front end needs the
    // concrete device later on.
    TControleNFCe& nota = *nfce;
    DefineImpressoraFiscal(std::move(nfce));
    till.Dispositivo = nullptr;
    till.Controle->DocumentoEletronico = true;
    TDmFireBird& dm = Dm();
    // The session is process-wide, so the company set here is dropped again by ResetInstance at
    // the end of the test.
    TSessao::getInstancia().setFilialLogada("01");
    till.Params->UsaNFCe = true;
    till.Params->SerieNFCe = GetParam();
    ImpressoraFiscal()->Encerramento = encerramento.get();
    encerramento->Cliente->CodCliente.clear();

    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = "000010";
    p->Descricao = "CANETA";
    p->Quantidade = 2;
    p->PrecoUnit = 10;
    p->UnidadeSaida = "UN";
    p->TipoProd = "R";
    p->TotalItemImpressora = 20;
    ColProdutos().Add(std::move(p));
    encerramento->SubTotal = 20;
    // Cash 15 and digital payment 5 make up the 20. Only the 15 may reach the cash movements
    // checked below.
    encerramento->VlrDinheiro = 15;
    encerramento->VlrPagamentoDigital = 5;
    auto digital = std::make_unique<TPagamentoDigital>();
    digital->CodEmpresa = "01";  // the front end creates the payment under the till's company
    digital->Valor = 5;
    digital->IdConfigCarteiraDigital = 5;
    encerramento->PagamentosDigitais.push_back(std::move(digital));

    // This local front end hides the fixture's member of the same name and is bound to the NFC-e
    // device.
    mvtest::TFrenteCaixaRoteiro frente(dm, *till.Controle, nota);
    ASSERT_TRUE(frente.FechaCupom()) << Mensagens();
    // An NFC-e is recorded as a note in NFSAIDC, so no coupon header may appear.
    EXPECT_EQ(Conta(till, "ENCERRA"), 0);
    EXPECT_EQ(Conta(till, "NFSAIDC WHERE TIPOPEDIDO = '56'"), 1);
    EXPECT_EQ(Conta(till, "PEDIDOC WHERE TIPOPEDIDO = '56' AND TIPODOCTO = 'NC'"), 1);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT SUM(VALORMOV) FROM MOVIMEN"), 15);
    // The digital payment is recorded once, under the note's document.
    EXPECT_EQ(Valor(till, "SELECT TIPOPEDIDO || '|' || CODPEDIDO FROM PAGAMENTODIGITAL"), "56|" + nota.getNumeroDocumento());

    dm.IniciaTransacao(1);
    dm.CancelaMovimentosCupom(false, nullptr);
    dm.ConfirmaTransacao(1);
    for (const char* tabela : {"PEDIDOC", "PEDIDOI", "ENCEFAT", "DOCUREC", "MOVIREC", "PRETERC", "MOVIMEN"})
        EXPECT_EQ(Conta(till, tabela), 0) << tabela;
    // Unlike the order and the cash rows, the digital payment isn't deleted by the undo; its row
    // stays and changes status.
    EXPECT_EQ(Valor(till, "SELECT STATUS FROM PAGAMENTODIGITAL"), "4");
    ImpressoraFiscal()->Encerramento = nullptr;
    TSessao::ResetInstance();
}

// Both NFC-e tests run once for each series, and the text is used unchanged as the device's series
// and as the parameter SerieNFCe.
INSTANTIATE_TEST_SUITE_P(Series, EstradaVendaNfce, ::testing::Values("1", "91"));

} // namespace

namespace {

TEST(CancelamentoCfe, TheDeviceIsPointedAtTheLastSixDigitsOfTheNumber) {
    TTillFixture till;
    till.SemeiaParametros();
    auto sat = std::make_unique<TSAT>();
    // Kept because the unique_ptr is moved into the global device on the next line, while the test
    // still has to read the number from it.
    TSAT* dispositivo = sat.get();
    DefineImpressoraFiscal(std::move(sat));
    till.Dispositivo = nullptr;
    TDmFireBird& dm = till.CriaDm();
    till.Params->UsaSatCfe = true;
    // Longer numbers lose their leading digits, so 1234567 becomes 234567. The next calls show
    // shorter ones padded with zeros to six places, and surrounding blanks ignored.
    dm.CancelaCFe("1234567", false);
    EXPECT_EQ(dispositivo->getNumeroCupom(), "234567");
    dm.CancelaCFe("123", false);
    EXPECT_EQ(dispositivo->getNumeroCupom(), "000123");
    dm.CancelaCFe(" 42 ", false);
    EXPECT_EQ(dispositivo->getNumeroCupom(), "000042");
    // A text that isn't a number is answered with a message instead of an exception.
    dm.CancelaCFe("12a", false);
    EXPECT_EQ(till.Mensagens->shown.back().text, "Não conseguiu pegar o número do cupom");
}

} // namespace

namespace {

TEST_F(EstradaVenda, GroupedUndoReducesALineByTheCouponsItemOrRemovesItWithinTolerance) {
    TDmFireBird& dm = Dm();
    till.Params->AgruparVendas = "S";
    // The shared key of both lines: company, order type, the day's grouped order and the cash-sale
    // customer.
    const std::string chave = "'01', '56', '03200526', '000001'";
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, UNIDADESAIDA, "
                 "QUANTIDADE, QTDEUNIDPADRAO, PRECOUNIT, NUMSERIE) VALUES (" + chave + ", '000010', '0000', 'UN', 5, 5, 12, '')");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, UNIDADESAIDA, "
                 "QUANTIDADE, QTDEUNIDPADRAO, PRECOUNIT, NUMSERIE) VALUES (" + chave + ", '000020', '0000', 'UN', 2, 2, 10, '')");
    auto lista = std::make_shared<TColProdutos>();
    auto item = [&](const std::string& cod, double q, double preco) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = cod;
        p->Quantidade = q;
        p->PrecoUnit = preco;
        p->UnidadeSaida = "UN";
        lista->Add(std::move(p));
    };
    // The stored line is worth 5 * 12 = 60. Taking out 2 * 15 = 30 leaves 30 for 3 units, so the
    // unit price must be worked out again as 10, not kept at 12.
    item("000010", 2, 15);
    // The coupon's quantity exceeds the stored 2 by 0.00005. Such a small difference must count as
    // zero and remove the line, not leave a tiny negative quantity.
    item("000020", 2.00005, 10);
    dm.ListaProdutos = lista;
    dm.IniciaTransacao(1);
    // The argument is an index into ListaProdutos, which is why the list is assigned first.
    dm.EstornaItemPedidoCupom(0);
    dm.EstornaItemPedidoCupom(1);
    dm.ConfirmaTransacao(1);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT QUANTIDADE FROM PEDIDOI WHERE CODPROD = '000010'"), 3);
    EXPECT_DOUBLE_EQ(Numero(till, "SELECT PRECOUNIT FROM PEDIDOI WHERE CODPROD = '000010'"), 10);
    EXPECT_EQ(Conta(till, "PEDIDOI WHERE CODPROD = '000020'"), 0);
    dm.ListaProdutos.reset();
}

} // namespace

namespace {

TEST_F(EstradaVenda, OperatorPromotionRowsAreWrittenOncePerSale) {
    Vende("000010", 1, 10);
    Vende("000020", 1, 10);
    TDmFireBird& dm = Dm();
    till.Params->UsaSistemaWeb = true;
    till.Dispositivo->ContadorCoo = 123;
    encerramento->SubTotal = 20;
    encerramento->VlrConvenio = 20;
    encerramento->Convenios = std::make_unique<TColConvenios>();
    // Two conventions of 10 cover the subtotal of 20. Each protocol contains its own code, so the
    // last check can tell that the rows weren't mixed up.
    for (const char* codigo : {"000101", "000102"}) {
        auto c = std::make_unique<TConvenio>();
        c->Codigo = codigo;
        c->ValorConvenio = 10;
        c->ChaveRequisicao = std::string("PROT") + codigo;
        encerramento->Convenios->Add(std::move(c));
    }
    dm.IniciaTransacao(1);
    dm.GravaPedidoCupom();
    dm.ConfirmaTransacao(1);
    // With two order lines and two conventions, writing the promotion rows once per line would
    // give 4; the sale must leave 2.
    EXPECT_EQ(Conta(till, "PEDIDOI"), 2);
    EXPECT_EQ(Conta(till, "CONV_PROM_OPERADORA WHERE TIPOPEDIDO = '56' AND CODPEDIDO = '03000123'"), 2);
    EXPECT_EQ(Conta(till, "CONV_PROM_OPERADORA WHERE CONVENIO = '000102' AND VALOR = 10 AND PROTOCOLO = 'PROT000102'"),
              1);
}

} // namespace
