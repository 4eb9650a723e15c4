// Exchanges of coupon items with the customer credit they give, card and digital payments with
// their bank movements, the shift surcharge, managers list, supervisor log and abandoned-purchase
// audit, on embedded databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav/auditoria.h"
#include "dav/gravalogdao.h"
#include "statutory/registrospafecf.h"
#include "pos-records/documents/gravalog.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata-interface/controles.h"
#include "records/financeiro.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Each test runs on its own seeded till with one sale already closed: coupon 000123 of till 0003,
// two shirts for customer 00000009. Tests reach the code under test through Dm() and check the
// outcome in the tables with Linhas and Um, or in the messages recorded by the till.
class Troca : public ::testing::Test {
protected:
    // The clock is held at 20 May 2026 10:00, the same day as the device's DataMovimento set
    // below, so the two dates agree.
    Troca() : relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0)) {}

    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // Ownership of the company passes to state outside the fixture, so tests change it later
        // through EmpresaPdv() and TearDown has to clear it.
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        operador->Nome = "ANA CAIXA";
        operador->CodVendedor = "000003";
        // The till and the fixture share this operator, so a test that edits operador also changes
        // what the till sees.
        till.Controle->operador = operador;
        till.Dispositivo->DataMovimento = "20/05/2026";
        // This counter supplies the code of an exchange order: till 03 followed by 000456 gives
        // the 03000456 expected below. It does not advance by itself between two exchanges in one
        // test.
        till.Dispositivo->ContadorCoo = 456;
        // The operation type 900 comes back as CODOPER in the header of the exchange order.
        till.Executa("UPDATE PARAFAT SET TPOPTROCA = '900'");
        // The 18 and the '000' reappear as the rate of a loaded item and the tax code of a return
        // line, unless the sale has an invoice.
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, ALIQICMSPDV, "
                     "CODTRIBUT00) VALUES ('000100', 'CAMISA', 'S', 'R', 50, 'UN', 18, '000')");
        till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000009', 'MARIA')");
        // Coupon 000123 of till 0003: 2 shirts at 50.00, apportioned 90.00.
        till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CODCLIENTE, TOTALVENDA, VLRDESCONTO, VLRACRESCIMO, "
                     "CANCELADO) VALUES ('01', '0003', '000123', '00000009', 100, 0, 0, 'N')");
        // TOTALITEM is 100 but TOTALRATEADO is 90, so one unit is worth 50 by price and 45 by
        // apportioned value. The gap lets the tests tell which of the two figures a total was
        // built from.
        till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, "
                     "TOTALITEM, TOTALRATEADO, VLRDESC, VLRACRES, CANCELADO) VALUES ('01', '0003', '000123', '001', 1, "
                     "'000100', '0000', 2, 50, 100, 90, 0, 0, 'N')");
        cliente = std::make_unique<ClassCliente::TCliente>();
        cliente->CodCliente = "00000009";
        cliente->Nome = "MARIA";
    }
    // The company was handed over in SetUp and would otherwise outlive the fixture and reach the
    // next test.
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Runs the query on a connection opened and closed for this call, not through the data module,
    // and returns the rows as text. A null becomes "<null>", so an expected "" means a stored
    // empty string.
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::vector<std::vector<std::string>> linhas;
        {
            // The inner block destroys the query before the connection it refers to is closed.
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                std::vector<std::string> l;
                for (int i = 0; i < q.FieldCount(); ++i)
                    l.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
                linhas.push_back(l);
            }
        }
        c->Close();
        return linhas;
    }
    // Gives the first column of the first row, or "<nada>" when no row came back, so an empty
    // result cannot pass for an empty value.
    std::string Um(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::string("<nada>") : l[0][0];
    }
    // Gives the last message shown to the user, or an empty string when there was none. Tests also
    // stream it into assertions so that a failed save prints its reason.
    std::string UltimaMensagem() {
        auto& m = till.Mensagens->shown;
        return m.empty() ? std::string() : m.back().text;
    }
    // One unit of the coupon's item to return.
    std::unique_ptr<TColProdutos> UmaUnidade() {
        // The list is loaded again on each call, so it reflects what earlier exchanges have
        // already returned.
        auto itens = Dm().CarregaItensTroca("000123");
        // The comma keeps both assignments under the same if. Half of the two units carries half
        // of the apportioned 90, which is 45; after a first return the loaded item already holds
        // these values.
        if (itens) itens->GetItem(0)->Quantidade = 1, itens->GetItem(0)->TotalRateado = 45;
        return itens;
    }

    // Uses the till's data module if there is one and creates it otherwise. A test can therefore
    // alter seeds or devices before its first call here, and change parameters after it.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }

    // Declared first, so it is built before the members below and destroyed after them.
    TTillFixture till;
    plat::ScopedClock relogio;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<ClassCliente::TCliente> cliente;
};

TEST_F(Troca, ReturnedQuantityIsNotOfferedAgainAndCarriesItsShareOfTheApportionedTotal) {
    // Nothing has been returned yet, so the full sale is offered: 2 units worth 90 together.
    auto itens = Dm().CarregaItensTroca("000123");
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 1);
    classProduto::TProduto* p = itens->GetItem(0);
    EXPECT_EQ(p->CstCsosn, "1");
    EXPECT_DOUBLE_EQ(p->Quantidade, 2);
    EXPECT_DOUBLE_EQ(p->TotalRateado, 90);
    // The rate comes from the product's ALIQICMSPDV, as the seeded sale line sets none.
    EXPECT_DOUBLE_EQ(p->Aliquota, 18);

    auto uma = UmaUnidade();
    ASSERT_TRUE(Dm().GravaPedidoTroca(cliente.get(), uma.get(), "000123")) << UltimaMensagem();
    // The item refers to the original sale by till and coupon joined: 03 and 000123.
    EXPECT_EQ(uma->GetItem(0)->RefFabricante, "03000123");
    // The header total is the unit price, 1 x 50, not the apportioned 45. The order has its own
    // code from the device counter and keeps the sale's code as CODPEDIDOORIGINAL.
    EXPECT_EQ(Linhas("SELECT CODPEDIDO, CODPEDIDOORIGINAL, TOTALPEDIDO, CODOPER, FATURADO FROM PEDIDOC WHERE "
                     "TIPOPEDIDO = '51'"),
              (std::vector<std::vector<std::string>>{{"03000456", "03000123", "50", "900", "S"}}));
    // The customer is credited with what was really paid for the unit, 90 / 2 = 45, not with its
    // price of 50.
    EXPECT_EQ(Linhas("SELECT TIPOREGISTRO, VALORMOVIMENTO, CODCLIENTE FROM CREDITOS"),
              (std::vector<std::vector<std::string>>{{"C", "45", "00000009"}}));

    itens = Dm().CarregaItensTroca("000123");
    ASSERT_TRUE(itens);
    // Sold 2 less returned 1 leaves 1 unit, and 90 less 45 leaves 45 to credit.
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->Quantidade, 1);
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->TotalRateado, 45);
    // The lookup takes the code of the original sale, 03000123, and not the exchange's own
    // 03000456.
    EXPECT_TRUE(Dm().ExistePedidoTroca("03000123"));
    EXPECT_FALSE(Dm().ExistePedidoTroca("03000999"));

    // The second exchange with the same code adds to the item and the credit; the header keeps
    // its first total.
    auto outra = UmaUnidade();
    // The device counter is still 456, so this exchange falls on the order code already written
    // and has to merge with it instead of inserting a duplicate.
    ASSERT_TRUE(Dm().GravaPedidoTroca(cliente.get(), outra.get(), "000123"));
    // One unit plus one unit gives quantity 2 and total 100 on a single line. CFOP is an empty
    // string, not null, for a sale without an invoice.
    EXPECT_EQ(Linhas("SELECT QUANTIDADE, TOTALITEM, CODTRIBUT, CFOP FROM PEDIDOI WHERE TIPOPEDIDO = '51'"),
              (std::vector<std::vector<std::string>>{{"2", "100", "000", ""}}));
    EXPECT_EQ(Um("SELECT TOTALPEDIDO FROM PEDIDOC WHERE TIPOPEDIDO = '51'"), "50");
    // The credit grew with the second unit, 45 + 45 = 90, while the header above stayed at 50.
    EXPECT_EQ(Um("SELECT VALORMOVIMENTO FROM CREDITOS"), "90");
    auto nada = Dm().CarregaItensTroca("000123");
    // A coupon with nothing left to return gives an empty list, not a null pointer.
    ASSERT_TRUE(nada);
    EXPECT_EQ(nada->Count(), 0);  // every unit returned
}

TEST_F(Troca, SaleWithAnInvoiceGivesUntaxedReturnLines) {
    // This device reports an invoice number, which is the condition that switches the return lines
    // to the untaxed values.
    struct TDispositivoNota : mvtest::TJixImpTeste {
        std::string getNumeroNF() override { return "000777"; }
    };
    auto d = std::make_unique<TDispositivoNota>();
    // The replacement device does not have the values SetUp gave to the first one, so the date and
    // the counter are set again.
    d->DataMovimento = "20/05/2026";
    d->ContadorCoo = 456;
    // The raw pointer is taken before the move on the next line, because d is null afterwards.
    till.Dispositivo = d.get();
    DefineImpressoraFiscal(std::move(d));
    auto uma = UmaUnidade();
    ASSERT_TRUE(Dm().GravaPedidoTroca(cliente.get(), uma.get(), "000123"));
    // The product still says 18 and '000'; the invoice number alone turns the line into rate 0,
    // tax code 041 and CFOP 5929.
    EXPECT_EQ(Linhas("SELECT ALIQICM, CODTRIBUT, CFOP FROM PEDIDOI WHERE TIPOPEDIDO = '51'"),
              (std::vector<std::vector<std::string>>{{"0", "041", "5929"}}));
}

// The CHECK constraint refuses TIPODOCUMENTO '51', the type an exchange credit carries, so the
// save fails at the credit step whatever else it has written.
TEST_F(Troca, FailingCreditLeavesNothingWritten) {
    // A credit row of another customer under the same key makes the insert fail.
    till.Executa("ALTER TABLE CREDITOS ADD CONSTRAINT CREDITOS_SEM_TROCA CHECK (TIPODOCUMENTO <> '51')");
    auto uma = UmaUnidade();
    EXPECT_FALSE(Dm().GravaPedidoTroca(cliente.get(), uma.get(), "000123"));
    // Searching backwards from position 0 tests for a prefix. The text after "Motivo: " comes from
    // the database error and is not compared.
    EXPECT_EQ(UltimaMensagem().rfind("Ocorreu um erro ao tentar inserir o crédito do cliente MARIA.\rMotivo: ", 0), 0u);
    // Header and lines must vanish together with the failed credit; an order without its credit
    // would reduce the returnable quantity and give the customer nothing.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PEDIDOC WHERE TIPOPEDIDO = '51'"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PEDIDOI WHERE TIPOPEDIDO = '51'"), "0");
}

TEST_F(Troca, CustomerOfACouponOrOfItsExchangeCoupon) {
    EXPECT_EQ(Dm().BuscaCodClienteCupom("000123"), "00000009");
    // Exchange coupon 777 points to the sale by till and coupon, and the customer is then found
    // through that sale.
    till.Executa("INSERT INTO CUPOMTROCA (CODEMPRESA, NUMCUPOMTROCA, PDV, CUPOM, DEVOLVIDO, SEQUENCIA, CODPROD, "
                 "CODGRADE, QUANTIDADE) VALUES ('01', '777', '0003', '000123', 0, 1, '000100', '0000', 1)");
    EXPECT_EQ(Dm().BuscaCodClienteCupom("777"), "00000009");
    // A number that is neither a coupon nor an exchange coupon gives an empty code.
    EXPECT_EQ(Dm().BuscaCodClienteCupom("888"), "");
    // Loading by the exchange coupon's number falls back to its lines.
    auto itens = Dm().CarregaItensTroca("777");
    ASSERT_TRUE(itens);
    // The quantity 1 comes from the exchange coupon's line, not the 2 units of the sale.
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->Quantidade, 1);
}

// ---- Cards and digital payments ----------------------------------------------------------------

TEST_F(Troca, CardBrandAndKindNames) {
    // A code that is not known, not a number or empty ends in OUTROS instead of raising an error.
    const std::pair<std::string, std::string> bandeiras[] = {{"7", "HIPERCARD"}, {"1", "VISA"}, {"10", "OUTROS"},
                                                             {"abc", "OUTROS"}, {"", "OUTROS"}};
    for (const auto& [codigo, nome] : bandeiras) EXPECT_EQ(Dm().RetornaBandeiraCartao(codigo), nome) << codigo;
    EXPECT_EQ(Dm().RetornaTipoCartao(1), "CARTÃO DE CRÉDITO");
    // A kind outside the known ones gives a dash, not an empty string.
    EXPECT_EQ(Dm().RetornaTipoCartao(6), "-");
}

// Follows one card transaction from recorded, to marked pending, to deleted, and then checks the
// fallback of the portal address.
TEST_F(Troca, PendingCardTransactionsAndPortalAddress) {
    auto vazia = Dm().BuscaCartoesPendentes();
    ASSERT_TRUE(vazia);
    EXPECT_EQ(vazia->Count(), 0);
    EXPECT_FALSE(Dm().ExistemCartoesPendentes());
    // The row starts with PENDENTE 0, so the later result depends on the marking call and not on
    // the insert.
    till.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, IDENTIFICACAO, VALOR, PENDENTE) VALUES "
                 "('01', '0003', '000123', '001', 'ID1', 30, 0)");
    // Branch, till, coupon and identification together pick the transaction to mark.
    Dm().MarcaCartaoPendente(true, "01", "0003", "000123", "ID1");
    EXPECT_TRUE(Dm().ExistemCartoesPendentes());
    auto lista = Dm().BuscaCartoesPendentes();
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_DOUBLE_EQ(lista->GetItem(0)->Valor, 30);
    // The call returns false here although the row is gone, so the count on the next line is what
    // shows the deletion.
    EXPECT_FALSE(Dm().ExcluiCartoesPendentes());
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ENCCARTAO"), "0");

    // With no row in PARADIV the built-in default address is used.
    EXPECT_EQ(Dm().BuscaEnderecoPortalTef(), Dm().EnderecoPortalTefPadrao);
    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, CAMPOSTRING) VALUES ('ENDERECOPORTALCAPPTA', '')");
    // A row that exists with an empty value wins over the default, so an empty address can be
    // configured on purpose.
    EXPECT_EQ(Dm().BuscaEnderecoPortalTef(), "");
}

TEST_F(Troca, DigitalPaymentWritesItsCreditAndFeeDebitUnderTheAccountsBranch) {
    // The account has a null branch. Its bank movements are then written under 'ZZ', as the
    // expected rows show, and not under the wallet's branch 01.
    till.Executa("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('001', '1234', '99999', NULL)");
    // Fee type 1 is a percentage: 1.5 on a payment of 200 gives a debit of 3.
    till.Executa("INSERT INTO CONFIGCARTEIRADIGITAL (ID, CODEMPRESA, BANCO, AGENCIA, CONTA, DESCRICAOCARTEIRA, "
                 "TIPOTAXADESCONTOPIX, TAXADESCONTOPIX, TIPOLANCAMENTOTAXAPIX, CONTACAIXATAXAPIX) VALUES (5, '01', "
                 "'001', '1234', '99999', 'PIX BANCO', 1, 1.5, '77', '3010')");
    TPagamentoDigital pagamento;
    pagamento.Id = 11;
    pagamento.TipoPedido = "56";
    // The short code is padded to eight digits in the history text, giving "NFCe 00000123".
    pagamento.CodPedido = "123";
    pagamento.Valor = 200;
    pagamento.IdConfigCarteiraDigital = 5;
    ASSERT_TRUE(Dm().GravaMovimentoBancarioPagamentoDigital(&pagamento));
    // Descending DC puts the fee debit before the credit. Only the length of NUMORD is compared,
    // not its value.
    EXPECT_EQ(Linhas("SELECT CODEMPRESA, DC, VALORMOV, IDPAGAMENTODIGITAL, CHAR_LENGTH(NUMORD), HISTORICO FROM MOVIBAN "
                     "ORDER BY DC DESC"),
              (std::vector<std::vector<std::string>>{
                  {"ZZ", "D", "3", "11", "12", "Desconto da taxa de Pagamento Digital PIX BANCO (NFCe 00000123)"},
                  {"ZZ", "C", "200", "11", "12", "Pagamento Digital PIX BANCO (NFCe 00000123)"}}));
    EXPECT_EQ(Dm().BuscaDescricaoCarteiraDigital(5), "PIX BANCO");
    // An unknown wallet gives an empty description.
    EXPECT_EQ(Dm().BuscaDescricaoCarteiraDigital(6), "");

    // Fixed fee of 0.99, and no fee at rate 0.
    till.Executa("DELETE FROM MOVIBAN");
    // Fee type 2 takes the value as an amount, so the debit is 0.99 whatever the payment is worth.
    till.Executa("UPDATE CONFIGCARTEIRADIGITAL SET TIPOTAXADESCONTOPIX = 2, TAXADESCONTOPIX = 0.99");
    ASSERT_TRUE(Dm().GravaMovimentoBancarioPagamentoDigital(&pagamento));
    // Values read as text have a decimal comma, hence "0,99".
    EXPECT_EQ(Um("SELECT VALORMOV FROM MOVIBAN WHERE DC = 'D'"), "0,99");
    till.Executa("DELETE FROM MOVIBAN");
    till.Executa("UPDATE CONFIGCARTEIRADIGITAL SET TAXADESCONTOPIX = 0");
    ASSERT_TRUE(Dm().GravaMovimentoBancarioPagamentoDigital(&pagamento));
    // With a zero fee the credit is written alone; no debit of zero appears.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIBAN"), "1");
    pagamento.IdConfigCarteiraDigital = 99;
    // A payment whose wallet configuration does not exist cannot be posted, and the call reports
    // that with false.
    EXPECT_FALSE(Dm().GravaMovimentoBancarioPagamentoDigital(&pagamento));
}

TEST_F(Troca, CancellingDigitalPaymentsMarksOrDeletesThoseOfTheDocument) {
    // Without an electronic-note device the current document number is empty.
    till.Executa("INSERT INTO PAGAMENTODIGITAL (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VALOR, STATUS) VALUES (1, '01', "
                 "'56', '', 10, 1)");
    till.Executa("INSERT INTO PAGAMENTODIGITAL (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VALOR, STATUS) VALUES (2, '01', "
                 "'56', '00000999', 10, 1)");
    // With false the matching payment is kept and goes from status 1 to 4. Payment 2 belongs to
    // document 00000999, not to the current one, and stays at 1.
    Dm().CancelaPagamentosDigitais(false);
    EXPECT_EQ(Linhas("SELECT ID, STATUS FROM PAGAMENTODIGITAL ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"1", "4"}, {"2", "1"}}));
    // With true the matching payment is deleted, even though it was already cancelled by the call
    // above; payment 2 remains.
    Dm().CancelaPagamentosDigitais(true);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PAGAMENTODIGITAL"), "1");
}

TEST_F(Troca, ClosingDigitalPaymentsAreRecordedUnderTheDocumentWithBankMovementsWhenTheOperationPostsToTheBank) {
    till.Executa("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('001', '1234', '99999', NULL)");
    till.Executa("INSERT INTO CONFIGCARTEIRADIGITAL (ID, CODEMPRESA, BANCO, AGENCIA, CONTA, DESCRICAOCARTEIRA, "
                 "TIPOTAXADESCONTOPIX, TAXADESCONTOPIX, TIPOLANCAMENTOTAXAPIX, CONTACAIXATAXAPIX) VALUES (5, '01', "
                 "'001', '1234', '99999', 'PIX BANCO', 1, 1.5, '77', '3010')");
    TEncerramento encerramento;
    // The device holds a plain pointer to this local object, so it must be detached before the
    // test ends.
    till.Dispositivo->Encerramento = &encerramento;
    Dm().GravaPagamentosDigitais();  // nothing to record
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PAGAMENTODIGITAL"), "0");

    // Two payments of different value show that each gets its own record, its own id and its own
    // fee.
    for (double valor : {200.0, 50.0}) {
        auto pagamento = std::make_unique<TPagamentoDigital>();
        // Type 55 and code X are placeholders that the recording must replace with type 56 and the
        // current document number.
        pagamento->TipoPedido = "55";
        pagamento->CodPedido = "X";
        pagamento->Valor = valor;
        pagamento->IdConfigCarteiraDigital = 5;
        encerramento.PagamentosDigitais.push_back(std::move(pagamento));
    }
    encerramento.TipoOperacao = std::make_unique<TTipoOperacao>();
    // IntBan "2" makes the operation post to the bank; the empty value used further down does not.
    encerramento.TipoOperacao->IntBan = "2";
    Dm().GravaPagamentosDigitais();
    // Without an electronic-note device the current document number is empty.
    EXPECT_EQ(Linhas("SELECT TIPOPEDIDO, CODPEDIDO, VALOR FROM PAGAMENTODIGITAL ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"56", "", "200"}, {"56", "", "50"}}));
    std::vector<std::string> ids;
    // Recording writes the generated id back into each payment object, and the bank movements
    // refer to the payments by it. The list holds a base type, hence the cast.
    for (const auto& o : encerramento.PagamentosDigitais) {
        const int id = static_cast<TPagamentoDigital*>(o.get())->Id;
        EXPECT_GT(id, 0);
        ids.push_back(std::to_string(id));
    }
    // The fee is worked out per payment: 1.5% of 200 is 3 and 1.5% of 50 is 0.75.
    EXPECT_EQ(Linhas("SELECT IDPAGAMENTODIGITAL, DC, VALORMOV FROM MOVIBAN ORDER BY IDPAGAMENTODIGITAL, DC DESC"),
              (std::vector<std::vector<std::string>>{
                  {ids[0], "D", "3"}, {ids[0], "C", "200"}, {ids[1], "D", "0,75"}, {ids[1], "C", "50"}}));

    // An operation that does not post to the bank records the payments only.
    till.Executa("DELETE FROM MOVIBAN");
    encerramento.TipoOperacao->IntBan = "";
    // The ids go back to zero so that the same two objects stand for payments not yet recorded.
    for (const auto& o : encerramento.PagamentosDigitais) static_cast<TPagamentoDigital*>(o.get())->Id = 0;
    Dm().GravaPagamentosDigitais();
    // Two payments from the first run plus two from this one make 4.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PAGAMENTODIGITAL"), "4");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIBAN"), "0");
    // Detaches the closing before the local object is destroyed, which would leave the device with
    // a dangling pointer.
    till.Dispositivo->Encerramento = nullptr;
}

TEST_F(Troca, CardCouponOfACFeSat) {
    // Names SER1 as the branch's device; coupons of another serial number must not be found.
    till.Executa("INSERT INTO PARASAT (CODEMPRESA, NUMEROSERIE) VALUES ('01', 'SER1')");
    // SAT number 555 leads to internal number 03000123, whose last six digits are the card's
    // coupon, 000123.
    till.Executa("INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, NUMCUPOMSAT) VALUES "
                 "('01', 'SER1', '03000123', '555')");
    till.Executa("INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, NUMCUPOMSAT, CANCELADO) VALUES "
                 "('01', 'SER1', '03000124', '556', 'S')");
    till.Executa("INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, NUMCUPOMSAT) VALUES "
                 "('01', 'OUTRO', '03000125', '557')");
    // All three coupons get a card row, so an empty answer below is due to the cancellation or the
    // serial number and not to a missing card.
    for (const char* cupom : {"000123", "000124", "000125"})
        till.Executa(std::string("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, IDENTIFICACAO, VALOR) VALUES "
                                 "('01', '0003', '") + cupom + "', '001', 'ID', 30)");
    EXPECT_EQ(Dm().BuscaCupomCartaoSat("555"), "000123");
    EXPECT_EQ(Dm().BuscaCupomCartaoSat("556"), "");  // cancelled
    EXPECT_EQ(Dm().BuscaCupomCartaoSat("557"), "");  // another device's
    EXPECT_EQ(Dm().BuscaCupomCartaoSat("999"), "");
}

// ---- Payment objects of an earlier document ----------------------------------------------------

TEST_F(Troca, OnAccountInstalmentsOfADocument) {
    // The first three rows belong together. R4 has another customer and R5 another branch, each
    // with the value 99, so a missing filter would show in the total.
    const char* linhas[] = {"('01', 'R1', '00000009', 'D1', '2026-06-20', 10)", "('01', 'R2', '00000009', 'D1', "
                            "'2026-07-20', 20)", "('01', 'R3', '00000009', 'D1', '2026-08-20', 30.5)",
                            "('01', 'R4', '00000008', 'D1', '2026-06-20', 99)", "('02', 'R5', '00000009', 'D1', "
                            "'2026-06-20', 99)"};
    for (const char* l : linhas)
        till.Executa(std::string("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_VENCIMENTO, "
                                 "VALORDOCTO) VALUES ") + l);
    auto receber = Dm().BuscaReceberDocumento("00000009", "001", "D1");
    ASSERT_TRUE(receber && receber->Parcelas);
    EXPECT_EQ(receber->CodCliente, "00000009");
    ASSERT_EQ(receber->Parcelas->Count(), 3);
    std::vector<std::string> parcelas;
    for (int i = 0; i < 3; ++i) {
        // The instalments are numbered from 1 and their due dates become dd/mm/yyyy text.
        const TParc& p = *receber->Parcelas->GetItem(i);
        parcelas.push_back(std::to_string(p.Numero) + " " + p.Vencimento);
    }
    EXPECT_EQ(parcelas, (std::vector<std::string>{"1 20/06/2026", "2 20/07/2026", "3 20/08/2026"}));
    // 10 + 20 + 30.5 = 60.5, without either of the 99s.
    EXPECT_DOUBLE_EQ(receber->ValorTotal, 60.5);
    // Inteiro1 carries the number of instalments.
    EXPECT_EQ(receber->Inteiro1, 3);
    EXPECT_TRUE(receber->GravaParcelas);

    auto vazio = Dm().BuscaReceberDocumento("00000009", "001", "NADA");
    // An unknown document gives an object with nothing filled in, not null, so callers tell the
    // cases apart by its customer code or GravaParcelas.
    ASSERT_TRUE(vazio);
    EXPECT_TRUE(vazio->CodCliente.empty());
    EXPECT_FALSE(vazio->GravaParcelas);
    EXPECT_DOUBLE_EQ(vazio->ValorTotal, 0);
}

TEST_F(Troca, FinancingsOfADocumentWithTheirPlanAndValue) {
    // The finance company has its own customer code, 00000077, different from the 00000009 on the
    // receivables, to show which one ends up in the result.
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO, ENDERECO, CODCLIENTE) VALUES "
                 "('01', 'FINANCEIRA UM', 'RUA A', '00000077')");
    till.Executa("INSERT INTO PLANOSFINANC (CODFINANCEIRA, CODFORMAPGTO, CODPLANO, DESCFORMAPGTO, NUMPARC, "
                 "COEFICIENTE00, TAC, TACLOJA, SEGUROFINANCIAMENTO, ATIVO) VALUES ('01', '01', 'P1', '10 VEZES', 10, "
                 "0.11, 5, 2, 3, 'S')");
    // F1 has an existing plan, F2 names a plan that does not exist, and F3 is of document type CH
    // and must be left out.
    for (const char* l : {"('01', 'F1', '00000009', 'D2', 'FI', 'F', '01', 'P1', 100)",
                          "('01', 'F2', '00000009', 'D2', 'FI', 'F', '01', 'PX', 50)",
                          "('01', 'F3', '00000009', 'D2', 'CH', 'F', '01', 'P1', 70)"})
        till.Executa(std::string("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, TIPODOCTO, "
                                 "TIPOVINCULO, CODVINCULO, CODPLANOVINCULO, VALORVENDA) VALUES ") + l);
    auto lista = Dm().BuscaFinanciamentosDocumento("D2");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    const classFinanciamento::TFinanciamento& com = *lista->GetItem(0);
    EXPECT_EQ(com.Descricao, "FINANCEIRA UM");
    EXPECT_EQ(com.Endereco, "RUA A");
    EXPECT_EQ(com.CodCliente, "00000077");  // the finance company's, not the receivable's
    ASSERT_TRUE(com.Plano);
    EXPECT_EQ(com.Plano->CodPlano, "P1");
    EXPECT_EQ(com.Plano->NumParc, 10);
    // The value stored in COEFICIENTE00 is found at index 3 of the coefficients, not at index 0.
    EXPECT_DOUBLE_EQ(com.Plano->Coeficientes[3], 0.11);
    // The plan raises the financed value from the sale value of 100 to 110; without a plan, as in
    // F2 below, it stays at the sale value.
    EXPECT_DOUBLE_EQ(com.VlrFinanc, 110);
    ASSERT_TRUE(com.Planos);
    EXPECT_EQ(com.Planos->Count(), 1);
    // A plan that is gone leaves an empty plan and the sale value alone.
    const classFinanciamento::TFinanciamento& sem = *lista->GetItem(1);
    ASSERT_TRUE(sem.Plano);
    EXPECT_TRUE(sem.Plano->CodPlano.empty());
    EXPECT_DOUBLE_EQ(sem.VlrFinanc, 50);
    // The plan is looked up by finance company and plan code together: P1 exists for 01 but not
    // for 02. The result is an empty plan, never null here, so it can be dereferenced.
    EXPECT_TRUE(Dm().BuscaPlanoFinanciamento("02", "P1")->CodPlano.empty());
    EXPECT_EQ(Dm().BuscaFinanciamentosDocumento("NADA")->Count(), 0);
}

TEST_F(Troca, AgreementPaymentsAndCreditsUsedByAnOrder) {
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, PERCDESC, DIAVENCIMENTO, CARTAODEBITO, TIPOCONVENIO) VALUES "
                 "('000005', '2', 'CONVENIO X', 5, 10, 'S', '0')");
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR) "
                 "VALUES ('01', '56', 'P1', '000005', 'M1', 'JOAO', 40)");
    // Same order code in another branch; it must not appear in the list for branch 01.
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR) "
                 "VALUES ('02', '56', 'P1', '000005', 'M2', 'OUTRA LOJA', 40)");
    auto convenios = Dm().ListaConveniosPedido("P1");
    ASSERT_TRUE(convenios);
    ASSERT_EQ(convenios->Count(), 1);
    const TConvenio& c = *convenios->GetItem(0);
    EXPECT_EQ(c.Codigo + "|" + c.Nome + "|" + c.Matricula + "|" + c.Conveniado, "000005|CONVENIO X|M1|JOAO");
    EXPECT_DOUBLE_EQ(c.ValorConvenio, 40);
    EXPECT_EQ(c.DiaVencimento, 10);
    // CARTAODEBITO 'S' reads as true, and on the next line TIPOCONVENIO '0' reads as false.
    EXPECT_TRUE(c.CartaoDebito);
    EXPECT_FALSE(c.TipoConvenio);
    // The inserted row gives no payment id, and the missing value reads as 0.
    EXPECT_EQ(c.IdPagamento, 0);
    EXPECT_EQ(c.IdRespostaFiscal, 0);

    // A credit of 100.00 of which 60.00 is used up, 25.00 of it by this order.
    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "VALORMOVIMENTO, VALORAPROVEITADO, NUMVALECOMPRAS) VALUES ('01', '51', 'T1', '00000009', 'C', 100, 60, "
                 "'V1')");
    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, VALORMOVIMENTO, VALORAPROVEITADO, DATAHORAINC) VALUES ('01', '51', "
                 "'T1', '00000009', 'D', '56', 'P1', 25, 25, '20.05.2026 10:30:00')");
    // The flag changes one figure only. With true, ValorAproveitado is the 60 used of the whole
    // credit; with false, it is the 25 taken by this order.
    for (bool valorDocumento : {true, false}) {
        auto creditos = Dm().BuscaCreditosCliente("56", "P1", valorDocumento);
        ASSERT_TRUE(creditos);
        ASSERT_EQ(creditos->Count(), 1);
        const TCredito& cr = (*creditos)[0];
        EXPECT_DOUBLE_EQ(cr.ValorUsado, 25);
        // The used value comes from the order's debit row, and the document value of 100 from the
        // credit row that it draws on.
        EXPECT_DOUBLE_EQ(cr.ValorDocumento, 100);
        EXPECT_DOUBLE_EQ(cr.ValorAproveitado, valorDocumento ? 60 : 25);
        EXPECT_EQ(cr.TipoRegistro, "D");
        EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn", cr.DataHoraInc), "20/05/2026 10:30");
    }
    EXPECT_EQ(Dm().BuscaCreditosCliente("56", "P2", false)->Count(), 0);
}

TEST_F(Troca, CardPaymentsOfTheLatestCouponPaidByCard) {
    // Creates the data module first, so that the parameter changed on the next line is not
    // overwritten when it reads its settings.
    Dm();
    till.Params->UtilizaDavJava = true;  // cards are looked up as agreements
    auto vazia = Dm().BuscaCartoesUltimoCupom();
    ASSERT_TRUE(vazia);
    EXPECT_EQ(vazia->Count(), 0);
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME) VALUES ('0005', '1', 'REDE X')");
    const char* linhas[] = {
        "('01', '0003', '000120', '0005', 'A', 10, '2026-05-19', '10:00', 0, 'N', 'CLIENTE 1\r\nLINHA 2')",
        "('01', '0003', '000121', '0005', 'B', 20, '2026-05-20', '09:00', 0, 'N', 'VIA B')",
        "('01', '0003', '000121', '0005', 'C', 25, '2026-05-20', '09:00', 0, 'S', 'VIA C')",  // cancelled
        "('01', '0003', '000121', '0009', 'D', 5, '2026-05-20', '09:00', 0, 'N', 'VIA D')",   // unknown card
        "('01', '0003', '000122', '0005', 'E', 30, '2026-05-21', '08:00', 1, 'N', 'VIA E')",  // a settlement
        "('02', '0003', '000123', '0005', 'F', 40, '2026-05-22', '08:00', 0, 'N', 'VIA F')"}; // another branch
    for (const char* l : linhas)
        till.Executa(std::string("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, IDENTIFICACAO, VALOR, DATA, "
                                 "HORA, LIQUIDACAO, CANCELADO, VIACLIENTE) VALUES ") + l);
    // Coupons 000122, a settlement, and 000123, of another branch, are later but do not count, so
    // 000121 is the latest. Of its three rows, C is cancelled and D has an unknown card, which
    // leaves B.
    auto cartoes = Dm().BuscaCartoesUltimoCupom();
    ASSERT_EQ(cartoes->Count(), 1);
    TCartao& c = *cartoes->GetItem(0);
    EXPECT_EQ(c.Identificacao, "B");
    EXPECT_EQ(c.GetCupom(), "000121");
    EXPECT_DOUBLE_EQ(c.ValorTotal, 20);
    ASSERT_TRUE(c.ViaCliente);
    // The customer's copy is stored as one text and returned as a list of lines.
    EXPECT_EQ(*c.ViaCliente, std::vector<std::string>{"VIA B"});
    cartoes->Limpa();
    // No message was shown during the lookups, not even for the card code that is not registered.
    EXPECT_TRUE(UltimaMensagem().empty());
}

// ---- Operators and audit -----------------------------------------------------------------------

TEST_F(Troca, ShiftSurchargeAddsClosingsAndLiveItems) {
    // The closing carries a surcharge of 2, besides the 0.5 put on its item next.
    till.Executa("UPDATE ENCERRA SET DT_MOVIMENTO = '20.05.2026', CODIGOOPERADOR = '00007', CODTURNO = '01', "
                 "VLRACRESCIMO = 2, MAQUINA = '001'");
    till.Executa("UPDATE VENDPDV SET VLRACRES = 0.5, MAQUINA = '001', TOTALITEMIMPRESSORA = 100");
    // The second item is cancelled, so its surcharge of 0.7 must not be counted.
    till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRACRES, "
                 "CANCELADO, MAQUINA, TOTALITEMIMPRESSORA) VALUES ('01', '0003', '000123', '002', 2, '000100', '0000', "
                 "1, 0.7, 'S', '001', 50)");
    // 2 from the closing plus 0.5 from the live item gives 2.5; with the cancelled item it would
    // be 3.2.
    EXPECT_DOUBLE_EQ(Dm().RetornaAcrescimoTurno("01", "00007", plat::EncodeDate(2026, 5, 20)), 2.5);
    till.Controle->DocumentoEletronico = true;
    // The same rows give 0 once the till issues electronic documents.
    EXPECT_DOUBLE_EQ(Dm().RetornaAcrescimoTurno("01", "00007", plat::EncodeDate(2026, 5, 20)), 0);
}

TEST_F(Troca, ManagersListLeavesOutTheBuiltInUserAndNonManagers) {
    // This user is active and a manager, so nothing but the user name keeps it out. CAIO has a
    // null manager flag and DANI is inactive, which leaves BETO.
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO, GERENTE) VALUES ('QUBEX', 'INTERNO', 'S', 'S')");
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO, GERENTE) VALUES ('BETO', 'BETO', 'S', 'S')");
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO, GERENTE) VALUES ('CAIO', 'CAIO', 'S', NULL)");
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO, GERENTE) VALUES ('DANI', 'DANI', 'N', 'S')");
    TDBLookupControl lookup;
    Dm().ConfiguraListaUsuarios(&lookup);
    EXPECT_EQ(lookup.KeyField, "USUARIO");
    EXPECT_EQ(lookup.ListField, "USUARIO");
    // Reads the rows through the control's own list source, so the check covers what the control
    // would offer.
    plat::db::TDataSet* q = lookup.ListSource->DataSet();
    std::vector<std::string> usuarios;
    for (q->First(); !q->Eof(); q->Next()) usuarios.push_back(q->FieldByName("USUARIO").AsString());
    EXPECT_EQ(usuarios, (std::vector<std::string>{"BETO"}));
}

TEST_F(Troca, SupervisorLogNamesTheOperatorAndAbandonedPurchaseNeedsTheAudit) {
    // With no user name, the log falls back to the operator's name, as the expected USUARIO shows.
    operador->Usuario.clear();
    EXPECT_EQ(Dm().GravaLogOperacaoSupervisor("ENCERRA", "000123", "PDV", "", "CANCELOU", "ITEM 1", operador.get()), 1);
    EXPECT_EQ(Linhas("SELECT USUARIO, OBSERVACAO, ACAO FROM MOVLOG"),
              (std::vector<std::vector<std::string>>{{"ANA CAIXA", "Operador ANA CAIXA CANCELOU ITEM 1", "CANCELOU"}}));
    till.Executa("DELETE FROM MOVLOG");
    Dm().GravaLogOperacaoSupervisor("ENCERRA", "1", "PDV", "JOSE", "ABRIU", "GAVETA", nullptr);
    // Without an operator, the user passed in takes the place of the name, and the text keeps the
    // leading space left by the missing first part.
    EXPECT_EQ(Um("SELECT OBSERVACAO FROM MOVLOG"), " JOSE ABRIU GAVETA");

    TAuditoria auditoria;
    auditoria.Acao = taCancelamentoNFCe;
    Dm().GravaDesistenciaCompra(&auditoria);  // the cancellation audit is off
    // Nothing is written while the audit for this action is switched off.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM AUDITORIA"), "0");
    // A null audit must be tolerated; the check is that the call returns.
    Dm().GravaDesistenciaCompra(nullptr);
}

// ---- PAF-ECF register set ---------------------------------------------------------------------

TEST_F(Troca, RegisterSetOfAStateWithoutPaymentRegistersMarksAlteredDavs) {
    // For this state the sets A2, P2, Estoque and J are expected to be null, while D2, D3 and B2
    // are still filled.
    EmpresaPdv()->Estado = "MG";
    // Longer than the register's field, to show that the name is cut to 50 characters.
    EmpresaPdv()->Razaosocial = std::string(60, 'R');
    EmpresaPdv()->CGC = "11.222.333/0001-44";
    {
        // The DAO works on the data module's connection, so its inserts belong to the transaction
        // started and confirmed around them.
        TGravaLogDao dao(*Dm().CnMirvano);
        Dm().IniciaTransacao(1);
        // Two DAVs with the same content but for number and model: 123 stays as written and 124 is
        // altered afterwards.
        for (const auto& [numero, modelo] : {std::make_pair("123", "ABC"), std::make_pair("124", "XYZ")}) {
            TGravaLog g;
            g.SetCodempresa("01");
            g.SetNumdav(numero);
            g.SetData(plat::EncodeDate(2026, 5, 10));
            g.SetModeloecf(modelo);
            g.SetValordav(1234.5);
            g.SetCnpjemitente("11.222.333/0001-44");
            dao.inserirRegistroD2(g);
            TGravaLog item;
            item.SetCodempresa("01");
            item.SetNumdav(numero);
            item.SetNumitem(1);
            item.SetData(g.GetData());
            item.SetCodprod("000100");
            item.SetDescricao(std::string(100, 'D'));
            item.SetQuantidade(1);
            item.SetCancelado("N");
            dao.inserirRegistroD3(item);
        }
        Dm().ConfirmaTransacao(1);
    }
    till.Executa("UPDATE ECF_REGISTROD2 SET TITULODAV = 'ALTERADO' WHERE NUMDAV LIKE '%124'");
    // A direct SQL update changes the row without going through the DAO, so the row no longer
    // matches the mirror stored with it.
    till.Executa("UPDATE ECF_REGISTROD3 SET QUANTIDADE = 5 WHERE NUMDAV LIKE '%124'");
    till.Executa("INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO) VALUES "
                 "(1, '01', '01', '20.05.2026')");
    auto r = Dm().BuscaRegistrosPAFECF(nullptr, "1", plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 31), false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->U1->RazaoSocial, std::string(50, 'R'));
    EXPECT_EQ(r->A2, nullptr);
    EXPECT_EQ(r->P2, nullptr);
    EXPECT_EQ(r->Estoque, nullptr);
    EXPECT_EQ(r->RegistroJ, nullptr);
    EXPECT_EQ(r->AnexoIX, nullptr);  // not a fuel station
    ASSERT_EQ(r->D2->Count(), 2);
    TD2* d = r->D2->GetItem(0);
    // Values are written in cents without a separator over eight digits: 1234.50 becomes 00123450.
    EXPECT_EQ(d->ValorTotal, "00123450");
    // The number is filled with zeros on the left to 13 digits.
    EXPECT_EQ(d->NumeroDAV, "0000000000123");
    EXPECT_EQ(d->CNPJ, "11222333/0001-44");  // only the dots go
    EXPECT_EQ(d->Modelo, "ABC" + std::string(17, ' '));
    // The mark of an altered D2 shows in the model: the 17 padding positions hold question marks,
    // where the untouched record above has spaces.
    EXPECT_EQ(r->D2->GetItem(1)->Modelo, "XYZ" + std::string(17, '?'));
    ASSERT_EQ(r->D3->Count(), 2);
    EXPECT_EQ(r->D3->GetItem(0)->Descricao, std::string(100, 'D'));
    EXPECT_EQ(r->D3->GetItem(1)->Descricao, std::string(100, '?'));  // its quantity was changed
    EXPECT_EQ(r->D3->GetItem(0)->NumeroDAV, "0000000000123");
    ASSERT_EQ(r->B2->Count(), 1);
    EXPECT_EQ(r->B2->GetItem(0)->Bomba, "01");
    // The ECF number is the one passed in the call.
    EXPECT_EQ(r->NumeroECF, "1");
}

// A service order's DAV number is longer than 13 digits; the registers hold it and its mirrors
// still match, and the register set carries its last 10 digits.
TEST_F(Troca, RegisterSetHoldsTheLongDavNumbersOfServiceOrders) {
    EmpresaPdv()->Estado = "MG";
    // One number of 14 digits, just over the register's 13, and the largest signed 64-bit integer,
    // with 19.
    const std::string numeros[] = {"12345678901234", "9223372036854775807"};
    {
        TGravaLogDao dao(*Dm().CnMirvano);
        Dm().IniciaTransacao(1);
        for (const std::string& numero : numeros) {
            TGravaLog g;
            g.SetCodempresa("01");
            g.SetNumdav(numero);
            g.SetData(plat::EncodeDate(2026, 5, 10));
            g.SetModeloecf("ABC");
            ASSERT_TRUE(dao.inserirRegistroD2(g)) << numero;
            // The item starts as a copy of the header, so branch, DAV number and date are the same
            // in all three registers.
            TGravaLog item = g;
            item.SetNumitem(1);
            item.SetCodprod("000100");
            item.SetDescricao("CAMISA");
            ASSERT_TRUE(dao.inserirRegistroD3(item)) << numero;
            // The same item, with an alteration type added, serves as the D4 record.
            item.SetTipoalteracao("I");
            ASSERT_TRUE(dao.inserirRegistroD4(item)) << numero;
        }
        Dm().ConfirmaTransacao(1);
    }
    EXPECT_EQ(Linhas("SELECT NUMDAV FROM ECF_REGISTROD2 ORDER BY NUMDAV"),
              (std::vector<std::vector<std::string>>{{"12345678901234"}, {"9223372036854775807"}}));
    till.Params->ImportaOSQuelmoSeguro = true;  // after the data module read its settings
    auto r = Dm().BuscaRegistrosPAFECF(nullptr, "1", plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 31), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->D2->Count(), 2);
    ASSERT_EQ(r->D3->Count(), 2);
    ASSERT_EQ(r->D4->Count(), 2);
    // The last ten digits of 12345678901234 are 5678901234; three spaces on the right fill the 13
    // positions.
    EXPECT_EQ(r->D2->GetItem(0)->NumeroDAV, "5678901234   ");
    EXPECT_EQ(r->D2->GetItem(0)->Modelo, "ABC" + std::string(17, ' '));  // the mirror matches
    // 9223372036854775807 ends in 6854775807, and again three spaces follow.
    EXPECT_EQ(r->D2->GetItem(1)->NumeroDAV, "6854775807   ");
    EXPECT_EQ(r->D3->GetItem(0)->NumeroDAV, "5678901234   ");
    EXPECT_EQ(plat::Trim(r->D3->GetItem(0)->Descricao), "CAMISA");
    EXPECT_EQ(r->D4->GetItem(1)->NumeroDAV, "6854775807   ");
}

// The goods table (P2) of a state with the payment registers, from the company's products.
TEST_F(Troca, GoodsTableListsTheCompanysProductsInCodeOrder) {
    // The date of the last reduction decides which sales count when the product list is limited to
    // goods sold, near the end of this test.
    struct TDispositivoReducao : mvtest::TJixImpTeste {
        std::string getDataUltimaReducao() override { return "19/05/2026"; }
    };
    auto d = std::make_unique<TDispositivoReducao>();
    d->DataMovimento = "20/05/2026";
    till.Dispositivo = d.get();
    DefineImpressoraFiscal(std::move(d));
    EmpresaPdv()->Estado = "SP";
    EmpresaPdv()->CGC = "11.222.333/0001-44";
    // The product reaches its NCM code through this classification row.
    till.Executa("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('001', '61091000')");
    struct Produto {
        const char* codigo;
        const char* tipo;
        const char* substrib;
        const char* referencia;
        const char* sql;  // the rest of the row
    } produtos[] = {
        {"000300", "V", "N", "000150", "'KG', 12.345, 18, 'A', '001', '2804000'"},
        {"000200", "R", "S", "", "'LT', 7.5, 18, 'T', NULL, NULL"},
        {"000250", "S", "N", "A-250", "'UN', 30, 0, NULL, NULL, NULL"},
        {"000260", "R", "9", "", "'UN', 1, 0, NULL, NULL, NULL"},
    };
    // The products are inserted out of code order, so the sorted result must come from the query.
    // The description repeats the fifth character of the code 60 times: '0' for 000200, '5' for
    // 000250.
    for (const auto& p : produtos) {
        till.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, SUBSTRIB, REFERENCIA, "
                                 "UNIDADESAIDA, PRECO, ALIQICMSPDV, IAT, CODCLASFIS, CODCEST, ALIQISS) VALUES ('") +
                     p.codigo + "', '" + std::string(60, p.codigo[4]) + "', '" + p.tipo + "', '" + p.substrib +
                     "', '" + p.referencia + "', " + p.sql + ", 5)");
        // This row ties the product to branch 01; a product without one is not part of the
        // company's goods.
        till.Executa(std::string("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '") + p.codigo +
                     "', '0000')");
    }
    // Goods for use and consumption and another company's products stay out.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODTIPOPRODUTO) VALUES ('000010', 'USO', '07')");
    till.Executa("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '000010', '0000')");
    // Product 000100 exists from SetUp but is tied to branch 02 alone, so it must be missing from
    // the table.
    till.Executa("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('02', '000100', '0000')");

    auto codigos = [](const TColP2& p2) {
        std::vector<std::string> c;
        for (int i = 0; i < p2.Count(); ++i) c.push_back(plat::Trim(p2.Items(i)->Codigo));
        return c;
    };
    const plat::TDateTime ini = plat::EncodeDate(2026, 5, 1), fim = plat::EncodeDate(2026, 5, 31);
    auto r = Dm().BuscaRegistrosPAFECF(nullptr, "1", ini, fim, false);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->P2);
    EXPECT_EQ(codigos(*r->P2), (std::vector<std::string>{"000200", "000250", "000260", "000300"}));
    const TP2& oleo = *r->P2->Items(0);
    EXPECT_EQ(oleo.CNPJ, "11222333/0001-44");
    // Codes are padded with spaces to 14 positions, which is why the codigos helper trims them.
    EXPECT_EQ(oleo.Codigo, "000200" + std::string(8, ' '));
    EXPECT_EQ(oleo.Descricao, std::string(50, '0'));  // cut from 60
    EXPECT_EQ(oleo.Unidade, "LT    ");
    EXPECT_EQ(oleo.IAT, "T");
    // Type R gives "T", while the products of types V and S below give "P".
    EXPECT_EQ(oleo.IPPT, "T");
    EXPECT_EQ(oleo.SituacaoTributaria, "F");
    // SUBSTRIB 'S' gives situation F and a zero rate, even though the product itself has 18.
    EXPECT_EQ(oleo.Aliquota, "0000");
    // 7.50 becomes 750 in cents, filled to 12 digits.
    EXPECT_EQ(oleo.ValorUnitario, "000000000750");
    const TP2& servico = *r->P2->Items(1);
    EXPECT_EQ(servico.IPPT, "P");
    EXPECT_EQ(servico.SituacaoTributaria, "S");
    // A service takes its rate from ALIQISS: 5% is written as 0500, with two decimals.
    EXPECT_EQ(servico.Aliquota, "0500");
    // A SUBSTRIB of '9' passes through unchanged as the situation.
    EXPECT_EQ(r->P2->Items(2)->SituacaoTributaria, "9");
    const TP2& proprio = *r->P2->Items(3);
    EXPECT_EQ(proprio.IPPT, "P");
    EXPECT_EQ(proprio.SituacaoTributaria, "T");
    EXPECT_EQ(proprio.Aliquota, "1800");
    // 12.345 is rounded to 12.35 and not cut to 12.34, giving 1235 cents.
    EXPECT_EQ(proprio.ValorUnitario, "000000001235");
    EXPECT_EQ(proprio.NCMSH, "61091000");
    EXPECT_EQ(proprio.CEST, "2804000");
    EXPECT_EQ(proprio.IAT, "A");

    // Printed code "R": the reference where there is one, and the order follows it.
    till.Params->ImprimeReferencia = "R";
    r = Dm().BuscaRegistrosPAFECF(nullptr, "1", ini, fim, false);
    ASSERT_TRUE(r && r->P2);
    // Product 000300 is now listed as 000150 and moves to the front, while 000250 becomes A-250
    // and goes last. The two products without a reference keep their codes.
    EXPECT_EQ(codigos(*r->P2), (std::vector<std::string>{"000150", "000200", "000260", "A-250"}));

    // The switch off gives the products sold on the last reduction date only.
    till.Executa("UPDATE ENCERRA SET DT_MOVIMENTO = '19.05.2026'");
    auto vendidos = Dm().BuscaProdutosSubstTrib(false);
    ASSERT_TRUE(vendidos);
    ASSERT_EQ(vendidos->Count(), 1);
    // The seeded coupon, moved to the device's last reduction date, sold 000100. It is listed
    // although it is not tied to branch 01, because this path goes by sales.
    EXPECT_EQ(vendidos->GetItem(0)->CodProd, "000100");
    ASSERT_TRUE(Dm().BuscaProdutosSubstTrib(true));
    // The switch on gives the four products of branch 01, the same ones as in the goods table.
    EXPECT_EQ(Dm().BuscaProdutosSubstTrib(true)->Count(), 4);

    // A reduction of another printer on the reference date: no goods table.
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES ('01', '2', "
                 "'OUTRA', '20.05.2026', '000001')");
    r = Dm().BuscaRegistrosPAFECF(nullptr, "1", ini, fim, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->P2, nullptr);
    // The missing goods table does not affect the other registers of this state: A2 is still
    // built.
    ASSERT_TRUE(r->A2);

    // A goods table set by the owner replaces the product list.
    Dm().ProdutosTabelaMercadorias = [] {
        // Builds a new list on each call and hands its ownership to the caller.
        auto c = std::make_unique<TColProdutos>();
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "999";
        c->Add(std::move(p));
        return c;
    };
    // The last argument goes back to false, since the call with true above gave no goods table.
    r = Dm().BuscaRegistrosPAFECF(nullptr, "1", ini, fim, false);
    ASSERT_TRUE(r && r->P2);
    // None of the branch's own products is mixed into the supplied list.
    EXPECT_EQ(codigos(*r->P2), std::vector<std::string>{"999"});
}

} // namespace
