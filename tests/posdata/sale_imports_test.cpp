// Imported documents of a sale on embedded databases: the order, DAV and quotation reads, the
// comandas, the write-back after the sale, the delivery release and its undo, and the DAV records
// and file.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "parameters/parametrosbo.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "support/frentecaixa_importacao.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Reads the first column of the first row as text: "<null>" for a NULL, an empty string when no
// row matches. The read goes through a connection of its own, so a test has to commit the module's
// transaction first or it sees the old values. Joining columns with || gives NULL as soon as one
// of them is NULL, so a joined result also proves that each part was filled.
std::string ValorOuNull(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    std::string r;
    {
        // The block ends the query's life before the connection it refers to is closed.
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        if (!q.Eof()) r = q.Fields(0).IsNull() ? std::string("<null>") : q.Fields(0).AsString();
    }
    c->Close();
    return r;
}

// Common ground of the tests: one company, one customer, three products and a till whose coupon is
// 000123 on 20/05/2026. The fixture owns the operator and the closing; the till's device holds a
// bare pointer to the closing.
class Importacao : public ::testing::Test {
protected:
    void SetUp() override {
        // The write-off service keeps the DAO of the connection it first met.
        TItemBaixarBO::ResetInstance();
        // The sale's product collection is shared by the whole program, so it is emptied before
        // and after each test; items left by one test would otherwise count in the next.
        ColProdutos().Clear();
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('000009', 'MARIA', '12345678909')");
        // The three differ on purpose: 000010 is an ordinary product, 000020 is controlled by
        // serial number, and 000030 is of kind "S", a service. The tests on units per serial and
        // on services kept off the coupon depend on these codes.
        Produto("000010", "CANETA", "R");
        Produto("000020", "CELULAR", "R", "S");
        Produto("000030", "INSTALACAO", "S");
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
        // The device gets a raw pointer, so the closing has to stay alive as long as the device
        // may use it; TearDown takes the pointer back.
        encerramento = std::make_unique<TEncerramento>();
        till.Dispositivo->Encerramento = encerramento.get();
        till.Dispositivo->Caixa = "002";
        // Stock rows are made for the two goods; the service 000030 gets none.
        for (const char* cod : {"000010", "000020"})
            till.Executa(std::string("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('") + cod +
                         "', '01', '0000', 50)");
        // The module loads its settings from the base when made; the tests set theirs after.
        Dm();
    }
    // Members die in reverse order of declaration, the closing before the till, so the device must
    // let go of its pointer here. The NFC-e test leaves Dispositivo null, hence the check.
    void TearDown() override {
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
        TItemBaixarBO::ResetInstance();
    }
    // Adds an active product priced 10. The texts are joined straight into the SQL, so a value
    // with a single quote would break the statement.
    void Produto(const std::string& cod, const std::string& descricao, const std::string& tipo,
                 const std::string& serie = "N") {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE, "
                     "CONTROLESERIE) VALUES ('" + cod + "', '" + descricao + "', 'S', '" + tipo + "', 10, 'UN', 2, '" +
                     serie + "')");
    }
    // Writes only the header of a billed order of type 55: total 100, freight 7 of kind "2",
    // surcharge 3, discount 4. The code has to be given in its full eight digits, since the reads
    // pad what they are asked for, "123" to "00000123". Items are added by the tests that need
    // them.
    void Pedido(const std::string& cod, const std::string& status = "01", const std::string& conferido = "S") {
        till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, "
                     "FATURADO, STATUSPEDIDO, CONFERIDO, TIPOFRETE, FRETE, VLRACRESCIMO, DESCONTOVLR) VALUES ('01', "
                     "'55', '" + cod + "', '000009', '2026-05-20', 100, 'S', '" + status + "', '" + conferido +
                     "', '2', 7, 3, 4)");
    }
    // Makes the module at the first call and hands out the same one afterwards, so clocks and keys
    // set on it by a test are still there at the next call.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }
    // Joins the messages shown so far, each closed by "|". Comparing the whole text therefore
    // proves the number of messages too: "" means none, and one "|" at the end means exactly one.
    std::string Mensagens() {
        std::string t;
        for (const auto& m : till.Mensagens->shown) t += m.text + "|";
        return t;
    }

    // Declared first so that it is destroyed last, after the operator and the closing that its
    // parts point to.
    TTillFixture till;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> encerramento;
};

// ---- Orders ----------------------------------------------------------------------------------

TEST_F(Importacao, OrderCodeIsPaddedAndFreightOfTheCustomerBecomesSurcharge) {
    Pedido("00000123");
    till.Params->ReimportaPedido = "S";
    // The lookup gets the short code and has to pad it to find the row; a null result would mean
    // that the order was refused or not found.
    std::unique_ptr<TPedido> p = Dm().BuscaStatusPedido("55", "123", "", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodPedido, "00000123");
    EXPECT_EQ(p->Nome, "MARIA");
    EXPECT_EQ(p->DataPedido, "20/05/2026");
    EXPECT_DOUBLE_EQ(p->Acrescimo, 10);  // freight 7 + surcharge 3, freight kind "2"
    EXPECT_DOUBLE_EQ(p->Frete, 7);
    EXPECT_DOUBLE_EQ(p->DescontoVlr, 4);
    EXPECT_EQ(Mensagens(), "");
}

// With blind checking on, an unchecked order in status 03 is refused. The same order passes once
// its status is 09, although CONFERIDO is still "N", so the status alone can open the way.
TEST_F(Importacao, BlindCheckingRefusesAnUncheckedOrderEvenWithoutValidation) {
    Pedido("00000123", "03", "N");
    // This row is added after the module was made and still takes effect, so the lookup reads this
    // setting from the base and not from the settings loaded at the start.
    till.Executa("INSERT INTO PARAPDV (CODEMPRESA, USACONFCEGAPDV) VALUES ('01', 'S')");
    EXPECT_FALSE(Dm().BuscaStatusPedido("55", "123", "01", true));
    EXPECT_EQ(Mensagens(), "Pedido não pode ser importado pois o mesmo não passou pelo controle de entregas ou não "
                           "foi conferido.|");
    till.Executa("UPDATE PEDIDOC SET STATUSPEDIDO = '09'");
    EXPECT_TRUE(Dm().BuscaStatusPedido("55", "123", "01", true));
}

// Runs one refusal per case: each changes a single thing in a good order, so the message can come
// only from that change. The setting for billed orders is on throughout, which the second case
// needs.
TEST_F(Importacao, OrderChecksRefuseWithTheirMessages) {
    struct Caso {
        std::string preparo, mensagem;
    };
    till.Params->ImportaSomentePedidoFaturado = true;
    till.Params->ReimportaPedido = "S";
    for (const Caso& c : {Caso{"DELETE FROM PEDIDOC", "Não foi possível encontrar o Pedido!|"},
                          Caso{"UPDATE PEDIDOC SET FATURADO = 'N'", "O Pedido não está faturado.|"},
                          Caso{"UPDATE PEDIDOC SET CODPEDIDOVENDA = '00000001'",
                               "O pedido informado é apenas de controle interno do sistema para a troca de "
                               "mercadorias.|"}}) {
        // The change made by the case before is still in the row, so the order is removed and
        // written anew.
        till.Executa("DELETE FROM PEDIDOC");
        Pedido("00000123");
        till.Executa(c.preparo);
        till.Mensagens->Clear();
        EXPECT_FALSE(Dm().BuscaStatusPedido("55", "123", "01", false)) << c.mensagem;
        EXPECT_EQ(Mensagens(), c.mensagem);
    }
}

// One product and one service in the same order. The product becomes an item of the sale, while
// the service goes into the closing's TotalServicos and makes no item.
TEST_F(Importacao, OrderItemsWithDiscountsAndServicesKeptOffTheCoupon) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, ID_ITEM) VALUES ('01', '55', "
                 "'00000123', '000009', '000010', '0000', 4, 10, 10, 0.5, 0, 1, 1)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, ID_ITEM) VALUES ('01', '55', "
                 "'00000123', '000009', '000030', '0000', 1, 50, 50, 0, 0, 2, 2)");
    std::unique_ptr<TColProdutos> itens =
        Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, false, false);
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 1);
    classProduto::TProduto* p = itens->GetItem(0);
    EXPECT_EQ(p->CodProd, "000010");
    EXPECT_DOUBLE_EQ(p->Quantidade, 4);
    // The row holds the discount per unit and the item holds it for the whole quantity: 4 x 0.5 =
    // 2. The net price stays per unit, 10 - 0.5 = 9.5.
    EXPECT_DOUBLE_EQ(p->DescontoVlr, 2);
    EXPECT_DOUBLE_EQ(p->PrecoLiquido, 9.5);
    EXPECT_EQ(p->Item, 1);
    EXPECT_DOUBLE_EQ(encerramento->TotalServicos, 50);

    // Only services, refused with the order named.
    till.Executa("DELETE FROM PEDIDOI WHERE CODPROD = '000010'");
    // With nothing but the service left the result is null, not an empty collection, so callers
    // have to test the pointer before they count.
    EXPECT_FALSE(Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, true, false));
    EXPECT_NE(Mensagens().find("O pedido 00000123 não será importado pois só contém serviços."), std::string::npos);
}

// ---- Quotations ------------------------------------------------------------------------------

class Orcamentos : public Importacao {
protected:
    void SetUp() override {
        Importacao::SetUp();
        Semeia();
    }
    // Deletes before it inserts, so a test can call it again to undo what a case has changed. The
    // header carries two discounts, 2 and 1, and the feed code F1; the items are three units of
    // the serial product and two of the ordinary one.
    void Semeia() {
        till.Executa("DELETE FROM ORCITEM");
        till.Executa("DELETE FROM ORCCABE");
        till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, NOMECLIENTE, DATAORCAMENTO, TOTALORCAMENTO, "
                     "CANCELADO, CODIGOFEED, DESCONTOVALOR, DESCONTODEVOL, CODPRAZO) VALUES ('01', '00000045', "
                     "'000009', 'MARIA', '2026-05-20', 120, 'N', 'F1', 2, 1, '001')");
        till.Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, DESCONTOVLR) "
                     "VALUES ('01', '00000045', '000020', '0000', 3, 40, 4)");
        till.Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, DESCONTOVLR) "
                     "VALUES ('01', '00000045', '000010', '0000', 2, 10, 1)");
    }
};

TEST_F(Orcamentos, HeaderIsReadByThePaddedCodeAndCarriesItsDiscounts) {
    std::unique_ptr<TOrcamento> o = Dm().BuscaOrcamento("45", "");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Codigo, "00000045");
    EXPECT_EQ(o->NomeCliente, "MARIA");
    // Valor holds the quotation's discounts and not its total of 120: DESCONTOVALOR 2 +
    // DESCONTODEVOL 1 = 3.
    EXPECT_DOUBLE_EQ(o->Valor, 3);
    EXPECT_EQ(o->Data, "20/05/2026");
    EXPECT_EQ(o->CodPrazo, "001");
}

// Four ways to refuse a quotation. With ImpOrcFechado "N", the quotation's code F1 equal to the
// till's CodigoFeed1 counts as already imported. With "S" that is let through, but a CodigoFeedEcf
// of F2 differs from F1 and refuses it. A header without items is reported as not found.
TEST_F(Orcamentos, HeaderRefusals) {
    struct Caso {
        std::string preparo, impOrcFechado, feedEcf, mensagem;
    };
    for (const Caso& c : {Caso{"UPDATE ORCCABE SET CANCELADO = 'S'", "S", "", "Este orçamento está cancelado!|"},
                          Caso{"", "N", "", "Este orçamento já foi importado!|"},
                          Caso{"", "S", "F2", "Orçamento não habilitado para gerar ECF|"},
                          Caso{"DELETE FROM ORCITEM", "S", "", "Não foi possível encontrar o orçamento!|"}}) {
        Semeia();
        if (!c.preparo.empty()) till.Executa(c.preparo);
        // The settings are assigned in each pass, so no case works with those of the one before.
        till.Params->ImpOrcFechado = c.impOrcFechado;
        till.Params->CodigoFeed1 = "F1";
        till.Params->CodigoFeedEcf = c.feedEcf;
        till.Mensagens->Clear();
        EXPECT_FALSE(Dm().BuscaOrcamento("45", "01")) << c.mensagem;
        EXPECT_EQ(Mensagens(), c.mensagem);
    }
}

// A product under serial control needs one item per unit, so that each can carry its own number.
// Quantity 3 gives three items of quantity 1, each with the unit discount 4 and the net price 40 -
// 4 = 36.
TEST_F(Orcamentos, SerialItemGivesOneProductPerUnitWithTheNetPriceOfItsUnitDiscount) {
    std::unique_ptr<TColProdutos> itens = Dm().BuscaItensOrcamento("00000045", "01");
    ASSERT_TRUE(itens);
    // Three single units of 000020 plus one item of 000010, which keeps its quantity of 2.
    ASSERT_EQ(itens->Count(), 4);
    for (int i = 0; i < 3; ++i) {
        classProduto::TProduto* p = itens->GetItem(i);
        EXPECT_EQ(p->CodProd, "000020");
        EXPECT_DOUBLE_EQ(p->Quantidade, 1);
        EXPECT_DOUBLE_EQ(p->DescontoVlr, 4);
        EXPECT_DOUBLE_EQ(p->PrecoLiquido, 36);
    }
    classProduto::TProduto* caneta = itens->GetItem(3);
    EXPECT_DOUBLE_EQ(caneta->Quantidade, 2);
    EXPECT_DOUBLE_EQ(caneta->DescontoVlr, 2);    // 2 units x 1
    EXPECT_DOUBLE_EQ(caneta->PrecoLiquido, 9);   // 10 - 1, whatever the quantity
}

// ---- Comandas --------------------------------------------------------------------------------

TEST_F(Importacao, ComandasCloseByBoundIdsRefuseTextAndReopenOnlyTheTillsCompany) {
    // Three open comandas of company 01 and one of company 02 that is already closed. Company 02
    // uses the number 1 as well, so a statement that left out the company would touch the wrong
    // row.
    for (const char* linha : {"('01', 1, 'MESA 1', 0)", "('01', 2, 'MESA 2', 0)", "('01', 3, 'MESA 3', 0)",
                              "('02', 1, 'OUTRA', 1)"})
        till.Executa(std::string("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ") + linha);
    // The other company's comanda carries the same coupon number, so a reopening that went by the
    // coupon alone would reopen it too.
    till.Executa("UPDATE COMANDAC SET NUMCUPOM = '000123' WHERE CODEMPRESA = '02'");
    // Fixes the clock the module uses, which makes the closing time in DT_HORAFIM a known value.
    Dm().AgoraEntrega = [] { return plat::EncodeDateTime(2026, 5, 20, 14, 30, 0, 0); };
    // The ids come as one text separated by commas, and blanks around them are accepted. Closing
    // writes FECHAMENTO 1, the coupon 000123 and the end time; comanda 2 is not in the list and
    // stays open.
    Dm().FechaComandas(" 1, 3");
    EXPECT_EQ(ValorOuNull(till, "SELECT COUNT(*) FROM COMANDAC WHERE CODEMPRESA = '01' AND FECHAMENTO = 1 AND NUMCUPOM = "
                          "'000123'"),
              "2");
    EXPECT_EQ(ValorOuNull(till, "SELECT FECHAMENTO FROM COMANDAC WHERE CODEMPRESA = '01' AND CODVENDA = 2"), "0");
    EXPECT_EQ(ValorOuNull(till, "SELECT DT_HORAFIM FROM COMANDAC WHERE CODEMPRESA = '01' AND CODVENDA = 1"),
              "20/05/2026 14:30:00");
    try {
        // Put into the statement as it stands, this text would make the condition true for each
        // row. It has to raise instead and close nothing: the count below stays at 3, comandas 1
        // and 3 and the one of company 02.
        Dm().FechaComandas("1) OR (1=1");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // Only the start of the message is compared; what follows it is the detail of the error,
        // which the test leaves open.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar fechamento da comanda.", 0), 0u) << e.what();
    }
    EXPECT_EQ(ValorOuNull(till, "SELECT COUNT(*) FROM COMANDAC WHERE FECHAMENTO = 1"), "3");

    // Reopening undoes what the closing wrote, coupon number and end time included. Company 01 is
    // back to three open comandas, counting number 2, which was never closed.
    Dm().ReabreComandasCupom();
    EXPECT_EQ(ValorOuNull(till, "SELECT COUNT(*) FROM COMANDAC WHERE CODEMPRESA = '01' AND FECHAMENTO = 0 AND NUMCUPOM IS "
                          "NULL AND DT_HORAFIM IS NULL"),
              "3");
    EXPECT_EQ(ValorOuNull(till, "SELECT FECHAMENTO FROM COMANDAC WHERE CODEMPRESA = '02'"), "1");
}

// The items go straight into the shared product collection at the comanda's own price, 3.5, and
// not at the product's 10. A product that is no longer active counts as not found and raises.
TEST_F(Importacao, ComandaItemsJoinTheSaleAndAnUnknownProductRaises) {
    till.Executa("INSERT INTO COMANDAI (CODEMPRESA, CODVENDA, ITEM, CODPROD, QUANTIDADE, PRECOUNIT) VALUES "
                 "('01', 5, 1, '000010', 2, 3.5)");
    Dm().CarregaItensComandas("5");
    ASSERT_EQ(ColProdutos().Count(), 1);
    EXPECT_DOUBLE_EQ(ColProdutos().GetItem(0)->Quantidade, 2);
    EXPECT_DOUBLE_EQ(ColProdutos().GetItem(0)->PrecoUnit, 3.5);
    till.Executa("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODPROD = '000010'");
    try {
        Dm().CarregaItensComandas("5");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // The fixed text and the cause are joined without a blank between them, and the comparison
        // is exact.
        EXPECT_EQ(std::string(e.what()), "Erro ao buscar itens da comanda.Produto 000010 Não Encontrado");
    }
}

// ---- Write-back after the sale ---------------------------------------------------------------

TEST_F(Importacao, NfceNoteIsWrittenIntoTheQuotation) {
    // Starts with a header that has no coupon data, so what is read at the end can only come from
    // the write-back.
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CANCELADO) VALUES ('01', '00000045', 'N')");
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie("001");
    nfce->setNumeroNota("12345");
    nfce->Encerramento = encerramento.get();
    // The NFC-e control becomes the fiscal device in place of the fixture's, and ownership passes
    // with the move. The test reaches it through ImpressoraFiscal() from here on.
    DefineImpressoraFiscal(std::move(nfce));
    // The fixture's pointer no longer stands for the device in use. Left null, it also makes
    // TearDown skip the device, which is why this test clears the closing itself at the end.
    till.Dispositivo = nullptr;
    till.Params->UsaNFCe = true;
    encerramento->Orcamento = std::make_unique<TOrcamento>();
    encerramento->Orcamento->CodEmpresa = "01";
    encerramento->Orcamento->Codigo = "00000045";
    // The write-back works inside a transaction that the caller opens and confirms. Without the
    // confirmation the reads below, on another connection, would not see it.
    Dm().IniciaTransacao(1);
    Dm().AtualizaOrcamentoImportado();
    Dm().ConfirmaTransacao(1);
    // The note 12345 is written in two widths, six digits in NUMCUPOM (012345) and eight in
    // CODPEDIDOEXP (00012345). MAQUINA takes the note's series, 001, where a coupon of the fiscal
    // printer gives the till's number.
    EXPECT_EQ(ValorOuNull(till, "SELECT NUMCUPOM || '|' || MAQUINA || '|' || TIPOPEDIDOEXP || '|' || CODPEDIDOEXP FROM "
                          "ORCCABE"),
              "012345|001|NC|00012345");
    // The device outlives the test's closing, so its pointer has to be dropped before the fixture
    // is destroyed.
    dynamic_cast<TControleNFCe*>(ImpressoraFiscal())->Encerramento = nullptr;
}

// An order billed before the sale learns its coupon, its status 02 and the till's number, but
// keeps its own billing date and user, and FATURADOPELOECF stays 0. The cancellation then sets
// status 04 and FATURADO "X", clears the billing date and puts the till's user in place of the old
// one.
TEST_F(Importacao, BilledOrderKeepsItsBillingAndACancellationGivesItBack) {
    Pedido("00000123");
    // A date and a user that differ from the till's, so an overwritten value would show.
    till.Executa("UPDATE PEDIDOC SET DATAFATURA = '2026-05-01', USUARIO = 'ANTES'");
    till.Params->ReimportaPedido = "N";
    till.Params->UtilizaPAFECF = true;  // no mirror of the order
    till.Controle->DocumentoEletronico = true;
    encerramento->Pedido = std::make_unique<TPedido>();
    encerramento->Pedido->CodEmpresa = "01";
    encerramento->Pedido->TipoPedido = "55";
    encerramento->Pedido->CodPedido = "00000123";
    encerramento->Pedido->Faturado = "S";
    Dm().IniciaTransacao(1);
    Dm().AtualizaPedidoImportado();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT NUMCUPOM || '|' || STATUSPEDIDO || '|' || FATURADO || '|' || FATURADOPELOECF || '|' "
                          "|| USUARIO || '|' || MAQUINA FROM PEDIDOC"),
              "000123|02|S|0|ANTES|002");
    EXPECT_EQ(ValorOuNull(till, "SELECT DATAFATURA FROM PEDIDOC"), "01/05/2026");

    till.Params->UsaSistemaWeb = true;
    // The cancellation works on the order this key names. No import ran here to supply it, so the
    // test fills it by hand.
    Dm().ChavePedidoImportado = {"01", "55", "00000123", "", ""};
    Dm().IniciaTransacao(1);
    Dm().CancelaStatusPedido();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT STATUSPEDIDO || '|' || FATURADO || '|' || USUARIO FROM PEDIDOC"), "04|X|CAIXA1");
    EXPECT_EQ(ValorOuNull(till, "SELECT DATAFATURA FROM PEDIDOC"), "<null>");
}

// ---- Deliveries ------------------------------------------------------------------------------

class Entregas : public Importacao {
protected:
    // Builds on the common fixture: delivery control and cash opening are on, delivery 7 belongs
    // to order 00000123, and the closing holds that order as if it had been imported. The clock
    // stands at 21/05/2026 09:15, a day after the coupon, so that the two dates can be told apart.
    void SetUp() override {
        Importacao::SetUp();
        till.Params->UtilizaControleEntrega = true;
        till.Params->UsaAberturaCaixa = "S";
        till.Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000123', '55')");
        encerramento->Pedido = std::make_unique<TPedido>();
        encerramento->Pedido->CodEmpresa = "01";
        encerramento->Pedido->TipoPedido = "55";
        encerramento->Pedido->CodPedido = "00000123";
        encerramento->Pedido->Nome = "MARIA";
        Dm().AgoraEntrega = [] { return plat::EncodeDateTime(2026, 5, 21, 9, 15, 0, 0); };
    }
    // Adds a row still to be delivered (TIPOENTREGA "E") to delivery 7, with its status begun on
    // 10/05 and delivery planned for 30/05. Both dates are older or later than the release, so a
    // row that was left alone can be recognised.
    void Linha(int id, const std::string& prod, double quantidade, const std::string& status) {
        till.Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, IDENTREGAI, CODPROD, QUANTIDADE, TIPOENTREGA, "
                     "STATUS, DATAINICIOSTATUS, DATAPENTREGA) VALUES (7, '01', " + std::to_string(id) + ", '" + prod +
                     "', " + std::to_string(quantidade) + ", 'E', '" + status + "', '2026-05-10', '2026-05-30')");
    }
    // Puts a sold product into the shared collection, which the release reads. The collection owns
    // it; the reference is good until the collection is cleared.
    classProduto::TProduto& Item(const std::string& cod, double quantidade, const std::string& entrega) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = cod;
        p->Quantidade = quantidade;
        p->TipoEntrega = entrega;
        return *ColProdutos().Add(std::move(p));
    }
    // Releases and commits in one go, because Linhas() and ValorOuNull read through other
    // connections.
    void Libera() {
        Dm().IniciaTransacao(1);
        Dm().LiberaEntregaCupom();
        Dm().ConfirmaTransacao(1);
    }
    // Gives the delivery rows as one text, nine columns separated by commas and a ";" after each
    // row. A NULL comes out empty, and the order by id puts a row made by a split after the one it
    // came from.
    std::string Linhas() {
        auto c = till.Banco().Connect();
        std::string r;
        {
            plat::db::Query q(*c);
            q.SetSQL("SELECT IDENTREGAI, CODPROD, QUANTIDADE, TIPOENTREGA, STATUS, DATAINICIOSTATUS, HORAENTREGA, "
                     "RECEBIDOPOR, USUARIO FROM ENTREGAI ORDER BY IDENTREGAI");
            q.Open();
            for (; !q.Eof(); q.Next()) {
                for (int i = 0; i < 9; ++i) r += (i ? "," : "") + q.Fields(i).AsString();
                r += ";";
            }
        }
        c->Close();
        return r;
    }
};

// Of the 5 in the row, 3 are taken at the till. Row 1 shrinks to 3 and becomes "R" with status 05,
// the time, the customer and the user; a new row 2 holds the other 5 - 3 = 2 and remains "E" in
// status 01.
TEST_F(Entregas, PartNowSplitsTheRowAndTheRestKeepsItsStatusAndDates) {
    Linha(1, "000010", 5, "01");
    Item("000010", 3, "M");
    Libera();
    EXPECT_EQ(Linhas(), "1,000010,3,R,05,21/05/2026,09:15,MARIA,CAIXA1;2,000010,2,E,01,10/05/2026,,,;");
    // The planned date has to go along to the new row, or the remainder would lose its delivery
    // day.
    EXPECT_EQ(ValorOuNull(till, "SELECT DATAPENTREGA FROM ENTREGAI WHERE IDENTREGAI = 2"), "30/05/2026");
    // The header gets 20/05/2026, not the 21/05 of the clock set above, so the two dates come from
    // different sources.
    EXPECT_EQ(ValorOuNull(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "20/05/2026");
}

// Two neighbouring items of the same product are added up before they are set against the rows: 4
// + 1 = 5 covers rows 2 + 3 exactly, so both are handed over and none is split. Taken one by one,
// the 4 would have split the second row. The item of kind "A" stays "E" and moves to status 02.
TEST_F(Entregas, NeighbouringPartItemsFormOneGroupOverSeveralRows) {
    Linha(1, "000010", 2, "01");
    Linha(2, "000010", 3, "01");
    Linha(3, "000020", 1, "01");
    Item("000010", 4, "M");
    Item("000010", 1, "M");
    Item("000020", 1, "A");
    Libera();
    EXPECT_EQ(Linhas(), "1,000010,2,R,05,21/05/2026,09:15,MARIA,CAIXA1;2,000010,3,R,05,21/05/2026,09:15,MARIA,CAIXA1;"
                        "3,000020,1,E,02,21/05/2026,09:15,MARIA,CAIXA1;");
}

// Takes away one condition at a time: first the cash opening with the order present, then the
// order with the cash opening back on. The item covers the whole row, so a release that went
// through would show in its status.
TEST_F(Entregas, NothingIsReleasedWithoutCashOpeningOrImportedDocument) {
    Linha(1, "000010", 5, "01");
    Item("000010", 5, "R");
    till.Params->UsaAberturaCaixa = "N";
    Libera();
    till.Params->UsaAberturaCaixa = "S";
    encerramento->Pedido.reset();
    Libera();
    EXPECT_EQ(ValorOuNull(till, "SELECT STATUS FROM ENTREGAI"), "01");
    EXPECT_EQ(ValorOuNull(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<null>");
}

// Status 05 alone does not forbid the undo. On a row of kind "R", handed over at the till, it is
// ignored, while on a row of kind "E" it means that the load has gone too far and the call raises.
TEST_F(Entregas, UndoIgnoresRowsHandedOverAtTheTillButNotOnesOnTheirWay) {
    Linha(1, "000010", 3, "05");
    // There is no WHERE, so this has to run before the second row is added; otherwise row 2 would
    // become "R" as well.
    till.Executa("UPDATE ENTREGAI SET TIPOENTREGA = 'R'");
    Linha(2, "000010", 2, "02");
    till.Executa("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = '2026-05-20'");
    // Called without a transaction opened by the test, and yet its result is seen from another
    // connection below, so it commits by itself in that case.
    Dm().CancelaEntregaDocumento("00000123", "55", "01");
    EXPECT_EQ(ValorOuNull(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<null>");
    EXPECT_EQ(ValorOuNull(till, "SELECT COUNT(*) FROM ENTREGAI WHERE STATUS IS NULL AND DATAINICIOSTATUS IS NULL"), "2");

    till.Executa("UPDATE ENTREGAI SET STATUS = '05', TIPOENTREGA = 'E' WHERE IDENTREGAI = 2");
    try {
        Dm().CancelaEntregaDocumento("00000123", "55", "01");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // There is a carriage return, not a blank, between "ou" and "está", and the comparison is
        // exact.
        EXPECT_EQ(std::string(e.what()), "A entrega não poderá ser cancelada pois a carga já foi montada ou\restá em "
                                         "transporte ou já foi finalizada.");
    }
}

// ---- DAV records and file --------------------------------------------------------------------

TEST_F(Importacao, DavTextIsWrittenOnceAndUpdatedAndFormulasTakeItsPlace) {
    // The quotation is built in memory only. Its Valor is a discount, so the DAV's total is 3 x 10
    // - 5 = 25.
    encerramento->Orcamento = std::make_unique<TOrcamento>();
    encerramento->Orcamento->Codigo = "00000045";
    encerramento->Orcamento->Data = "19/05/2026";
    encerramento->Orcamento->Valor = 5;
    auto& p = *ColProdutos().Add(std::make_unique<classProduto::TProduto>());
    p.CodProd = "000010";
    p.Quantidade = 3;
    p.PrecoUnit = 10;
    till.Dispositivo->ContadorCoo = 321;
    Dm().GravaDavTxt();
    EXPECT_EQ(Conta(till, "DAVTXT"), 0);  // not flagged

    encerramento->Orcamento->Flag = "S";
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    // The cast drops the decimals, so that the total can be compared as plain text. The COO is the
    // device's counter at the time of writing, 321.
    EXPECT_EQ(ValorOuNull(till, "SELECT CODDAV || '|' || TITULODAV || '|' || CAST(TOTALDAV AS INTEGER) || '|' || COO FROM DAVTXT"),
              "00000045|ORCAMENTO|25|321");
    // The DAV's row comes with a row in the mirror table, written in the same transaction.
    EXPECT_EQ(Conta(till, "ESPELHODAVTXT"), 1);
    // A second run with another counter shows the difference between update and insert: there is
    // still one row, now with COO 322.
    till.Dispositivo->ContadorCoo = 322;
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT COUNT(*) || '|' || MAX(COO) FROM DAVTXT"), "1|322");

    // Each entry is a code and a total. The code loses its first two characters on the way to the
    // base, XX00000102 to 00000102, and each formula gets a DAV of its own.
    encerramento->DavsFormula = std::make_unique<std::vector<TEncerramento::TDavFormula>>(
        std::vector<TEncerramento::TDavFormula>{{"XX00000101", 1}, {"XX00000102", 2}, {"XX00000103", 3}});
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Conta(till, "DAVTXT WHERE TITULODAV = 'Formula Manipulada'"), 3);
    EXPECT_EQ(ValorOuNull(till, "SELECT CAST(TOTALDAV AS INTEGER) FROM DAVTXT WHERE CODDAV = '00000102'"), "2");
}

// Checks the line by position, counted from 0, because the layout has fixed widths and no
// separators. Numbers are filled with zeros on the left: the 13 digits of the CNPJ become 14 with
// one zero, the 10 of the IE become 14 with four.
TEST_F(Importacao, DavFileHoldsTheR01LineOf310CharactersAndTheSignature) {
    till.Params->RazaoSocialDesenvolvedora = "SOFT CASA";
    till.Params->CnpjDesenvolvedora = "1234567890123";
    till.Params->IEDesenvolvedora = "1234567890";
    till.Params->NomeComercial = "MIRVANO PDV";
    till.Params->Versao = "1.0";
    till.Params->MD5 = "ABC";
    const std::string linha = Dm().LinhaR01DavAnexoVI(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    ASSERT_EQ(linha.size(), 310u);
    EXPECT_EQ(linha.substr(0, 3), "R01");
    EXPECT_EQ(linha.substr(81, 8), "20260520");
    EXPECT_EQ(linha.substr(89, 6), "000000");
    EXPECT_EQ(linha.substr(140, 14), "01234567890123");
    EXPECT_EQ(linha.substr(154, 14), "00001234567890");
    // Nine characters of name and 31 of padding fill the field of 40.
    EXPECT_EQ(linha.substr(168, 40), "SOFT?CASA" + std::string(31, '?'));
    EXPECT_EQ(linha.substr(208, 11), "MIRVANO PDV");
    // The line ends with the day twice, eight digits each, and the four digits "0112": 8 + 8 + 4 =
    // 20.
    EXPECT_EQ(linha.substr(290, 20), "20260520202605200112");
}

// The record's fields as its layout has them, also where they look odd: the installation time is
// the time part of the day's date (000000), the version is cut to its ten places ("10.20.300." of
// "10.20.300.1"), every blank of the software house's name, the padding included, is "?", and the
// layout's own version is "0112".
TEST_F(Importacao, DavFileR01KeepsItsLayoutsTimeVersionAndName) {
    till.Params->RazaoSocialDesenvolvedora = "SOFT CASA LTDA";
    till.Params->CnpjDesenvolvedora = "1234567890123";
    till.Params->IEDesenvolvedora = "1234567890";
    till.Params->NomeComercial = "MIRVANO PDV";
    till.Params->Versao = "10.20.300.1";
    // A time with hour, minute and second all different from zero, so that any part of it slipping
    // into the line would show.
    const std::string linha = Dm().LinhaR01DavAnexoVI(plat::EncodeDateTime(2026, 5, 20, 15, 42, 7, 0));
    ASSERT_EQ(linha.size(), 310u) << linha;
    EXPECT_EQ(linha.substr(81, 14), "20260520000000");
    EXPECT_EQ(linha.substr(168, 40), "SOFT?CASA?LTDA" + std::string(26, '?'));
    // The product's name is padded with real blanks up to 40, 11 + 29, and keeps the blank inside
    // it, unlike the software house's name just before.
    EXPECT_EQ(linha.substr(208, 40), "MIRVANO PDV" + std::string(29, ' '));
    EXPECT_EQ(linha.substr(248, 10), "10.20.300.");
    EXPECT_EQ(linha.substr(306, 4), "0112");
}

// Registration numbers typed with their punctuation keep their digits and the layout's width; a
// number longer than its field refuses the file, naming the setting, and writes nothing.
TEST_F(Importacao, DavFileKeepsTheDigitsOfTheSoftwareHouseNumbersAndRefusesOnesThatDoNotFit) {
    till.Params->RazaoSocialDesenvolvedora = "SOFT CASA";
    till.Params->CnpjDesenvolvedora = "12.345.678/0001-95";
    till.Params->IEDesenvolvedora = "110.042.490.114";
    const std::string linha = Dm().LinhaR01DavAnexoVI(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    ASSERT_EQ(linha.size(), 310u) << linha;
    // Without its punctuation the CNPJ has exactly 14 digits and needs no filling; the IE has 12
    // and gets two zeros in front.
    EXPECT_EQ(linha.substr(140, 14), "12345678000195");
    EXPECT_EQ(linha.substr(154, 14), "00110042490114");
    EXPECT_EQ(linha.substr(168, 9), "SOFT?CASA");

    // Each case has one number of 15 digits, one more than fits, and leaves the other valid, so
    // the error has to name the right setting. It quotes the number as it was typed, punctuation
    // included.
    const struct {
        const char *cnpj, *ie, *erro;
    } recusados[] = {
        {"123.456.789/0001-95", "110.042.490.114",
         "O CNPJ da software house (MirvanoECF.Ini, [DADOSAPLICATIVO] CNPJ = \"123.456.789/0001-95\") tem mais de 14 "
         "dígitos: o arquivo do DAV não foi gerado."},
        {"12.345.678/0001-95", "110.042.490.114.999",
         "A inscrição estadual da software house (MirvanoECF.Ini, [DADOSAPLICATIVO] IE = \"110.042.490.114.999\") tem "
         "mais de 14 dígitos: o arquivo do DAV não foi gerado."},
    };
    // The folder is made beforehand, so that a missing file can only be due to the refusal and not
    // to a missing folder.
    std::filesystem::create_directories(till.Pasta() / "Arquivos Fiscais");
    Dm().AgoraArquivoDav = [] { return plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0); };
    for (const auto& c : recusados) {
        till.Params->CnpjDesenvolvedora = c.cnpj;
        till.Params->IEDesenvolvedora = c.ie;
        try {
            Dm().GeraArquivoDavAnexoVI(plat::TDateTime(), plat::TDateTime());
            // Records the failure and goes on, so the second case is still tried and the checks
            // after the catch still run.
            ADD_FAILURE() << c.cnpj;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.erro);
        }
        EXPECT_FALSE(std::filesystem::exists(till.Pasta() / "Arquivos Fiscais" / "ArqDAVAnexoVI.txt"));
        // The refusal reaches the caller as an exception only; no message is shown on the way.
        EXPECT_EQ(Mensagens(), "");
    }
}

// Orders come back with their items inside them, and the kind decides number and origin. Type 55
// is "DAV" with the company in front of the code, 01 + 00000123. Type 56 is "ECF", its code
// 03000777 without the leading 03 and filled to ten digits.
TEST_F(Importacao, OrdersOfAPeriodAreGroupedWithTheirItems) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO) VALUES "
                 "('01', '56', '03000777', '000009', '2026-05-20', 30)");
    // The items of the two orders are written in turns, 55, 56, 55, so that grouping has to bring
    // both items of 00000123 together wherever they were inserted.
    for (const char* linha : {"'55', '00000123', '000010', 2", "'56', '03000777', '000010', 1",
                              "'55', '00000123', '000020', 1"})
        till.Executa(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, QUANTIDADE, "
                                 "CODCLIENTE, CODGRADE) VALUES ('01', ") + linha + ", '000009', '0000')");
    std::unique_ptr<TColecaoPedidos> c = Dm().BuscaPedidosPeriodo(false, false, plat::EncodeDate(2026, 5, 1),
                                                                  plat::EncodeDate(2026, 5, 31));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->GetItem(0)->Numero, "0100000123");
    EXPECT_EQ(c->GetItem(0)->Origem, "DAV");
    EXPECT_EQ(c->GetItem(0)->Itens->Count(), 2);
    EXPECT_EQ(c->GetItem(1)->Numero, "0000000777");
    EXPECT_EQ(c->GetItem(1)->Origem, "ECF");
    // A period without orders gives null and not an empty collection.
    EXPECT_FALSE(Dm().BuscaPedidosPeriodo(true, false, plat::EncodeDate(2026, 6, 1), plat::EncodeDate(2026, 6, 2)));
}

TEST_F(Importacao, DavFileIsTheR01LineAndItsSignature) {
    // The key is made anew in each run and written as priv_key.pem into the till's folder, which
    // lets the file be signed without a key kept with the tests.
    EVP_PKEY* chave = EVP_RSA_gen(1024);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
    char* dados = nullptr;
    // The pointer leads into the BIO's own buffer, which is not closed by a zero. The text
    // therefore has to be copied with its length, and before BIO_free.
    const long n = BIO_get_mem_data(bio, &dados);
    const std::string pem = (till.Pasta() / "priv_key.pem").string();
    plat::RestrictToOwner(pem);
    plat::WriteFileBytes(pem, std::string(dados, static_cast<std::size_t>(n)));
    BIO_free(bio);
    EVP_PKEY_free(chave);
    std::filesystem::create_directories(till.Pasta() / "Arquivos Fiscais");
    Dm().AgoraArquivoDav = [] { return plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0); };
    Dm().GeraArquivoDavAnexoVI(plat::TDateTime(), plat::TDateTime());
    const std::string texto = plat::ReadFileBytes((till.Pasta() / "Arquivos Fiscais" / "ArqDAVAnexoVI.txt").string());
    // The first line end has to stand right after the 310 characters of R01. With the two
    // characters of "\r\n" the second line, the signature "EAD", starts at 312.
    const std::size_t fim = texto.find("\r\n");
    ASSERT_EQ(fim, 310u) << texto;
    EXPECT_EQ(texto.substr(0, 3), "R01");
    EXPECT_EQ(texto.substr(312, 3), "EAD") << texto;
    EXPECT_EQ(Mensagens(), "Arquivo gerado com sucesso em " + till.Pasta().string() + "/Arquivos Fiscais|");
}

// The list joins two sources, the orders and the DAVTXT records. With the import of comandas alone
// switched on there is nothing to list and the result is null.
TEST_F(Importacao, IssuedDavListsAndTheirCount) {
    till.Params->ImportaComanda = "S";
    EXPECT_FALSE(Dm().BuscaDavsEmitidos("01/05/2026", "31/05/2026"));

    till.Params->ImpDocAuxVenda = "S";
    till.Params->ImportaPedido = "S";
    Pedido("00000123");
    // Short numbers, so that the filling to six digits can be seen: 456 becomes 000456 and 77
    // becomes 000077.
    till.Executa("UPDATE PEDIDOC SET NUMCUPOM = '456', COODAVIMPFISCAL = '77'");
    till.Executa("INSERT INTO DAVTXT (CODEMPRESA, CODDAV, DATADAV, TITULODAV, TOTALDAV, COO, CODCLIENTE) VALUES "
                 "('01', '00000045', '2026-05-19', 'ORCAMENTO', 25, 321, '000009')");
    std::unique_ptr<TColDAVEmitidos> davs = Dm().BuscaDavsEmitidos("01/05/2026", "31/05/2026");
    ASSERT_TRUE(davs);
    ASSERT_EQ(davs->Count(), 2);
    std::vector<std::string> linhas;
    for (int i = 0; i < davs->Count(); ++i) {
        TDAVEmitidos* d = davs->GetItem(i);
        linhas.push_back(d->GetNumeroDAV() + "|" + d->GetTitulo() + "|" + d->GetCOO() + "|" + d->GetCooDavImpFiscal() +
                         "|" + d->GetTipoPedidoImportado() + "|" + d->GetNomeCliente());
    }
    // Sorted here so that the test does not depend on the order in which the two sources are
    // joined.
    std::sort(linhas.begin(), linhas.end());
    EXPECT_EQ(linhas, (std::vector<std::string>{"00000045|ORCAMENTO|000321|000000|56|MARIA",
                                                "00000123|PEDIDO|000456|000077|55|MARIA"}));
    // The total is a count of its own and not the length of the list: 1, while the list holds two.
    EXPECT_EQ(Dm().RetornaTotalDavsCupom("01/05/2026", "31/05/2026"), 1);
}

TEST_F(Importacao, ImportListsOfOrdersAndDavs) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, "
                 "FATURADO, TIPOFRETE, FRETE) VALUES ('01', '55', '00000124', '000009', '2026-05-20', 50, 'S', '1', 9)");
    till.Params->ImportaSomentePedidoFaturado = false;
    till.Params->ReimportaPedido = "S";
    auto pedidos = Dm().ListaPedidosImportacao("20/05/2026", "20/05/2026", true, "55", "", "");
    std::vector<std::string> linhas;
    for (; !pedidos->Eof(); pedidos->Next())
        linhas.push_back(pedidos->FieldByName("CODPEDIDO").AsString() + "|" +
                         std::to_string(static_cast<int>(pedidos->FieldByName("TOTALPEDIDO").AsFloat())));
    // The order of the rows counts here, 00000124 before 00000123. Freight of kind "2" is added to
    // the total, 100 + 7 = 107, without the surcharge of 3; freight 9 of kind "1" leaves the other
    // order at 50.
    EXPECT_EQ(linhas, (std::vector<std::string>{"00000124|50", "00000123|107"}));

    till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('000003', 'JOSE')");
    // Turns both orders into DAVs with a seller and a validity. Their id gets a "1" in front of
    // the code, 100000124 for the second, so it is longer than the numbers searched for below.
    till.Executa("UPDATE PEDIDOC SET CODVENDEDOR = '000003', TIPODAV = 'D', DTVALIDADEDOCTO = '2026-05-30', "
                 "ID_DAVPV = '1' || CODPEDIDO");
    struct Caso {
        std::string id;
        int linhas;
    };
    for (const Caso& c : {Caso{"12345678", 0}, Caso{"00000124", 1}, Caso{"0000124", 1}, Caso{"", 2}}) {
        auto davs = Dm().ListaDavsImportacao(c.id, "/  /", "", "", "", "", "/  /");
        EXPECT_EQ(davs->RecordCount(), c.linhas) << c.id;
    }
    // A DAV already turned into an order of the till is not offered again.
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, "
                 "CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO) VALUES ('01', '56', '03000001', '000009', '01', "
                 "'00000124', '55')");
    // The link is made of company, code and type together. It takes 00000124 off the list and
    // leaves 00000123; the new order of type 56 is not listed either.
    EXPECT_EQ(Dm().ListaDavsImportacao("", "/  /", "", "", "", "", "/  /")->RecordCount(), 1);
}

TEST_F(Importacao, ImportedOrderKeyOfTheCouponAndQuotationConventionsOfItsTerms) {
    // This is the order the coupon 000123 produced, type 56, and its three "IMPORTADO" columns
    // point back to the order it came from. It is the only order in the base, so the status and
    // the checking mark in the key are its own.
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, "
                 "CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO, STATUSPEDIDO, CONFERIDO) VALUES ('01', '56', '03000123', "
                 "'000009', '01', '00000123', '55', '02', 'S')");
    TDmFireBird::TChavePedidoImportado chave;
    Dm().BuscaChavePedidoImportado(chave);
    EXPECT_EQ(chave.CodEmpresa + "|" + chave.TipoPedido + "|" + chave.CodPedido + "|" + chave.StatusPedido + "|" +
                  chave.Conferido,
              "01|55|00000123|02|S");

    for (const char* c : {"('0001', '2', 'CONV A')", "('0002', '2', 'CONV B')", "('0003', '2', 'CONV C')"})
        till.Executa(std::string("INSERT INTO CARTCON (CODIGO, TIPO, NOME) VALUES ") + c);
    // Cuts the fixed-width texts apart: six characters from 1 are the quoted code, '0001', and
    // from 9 on come the term, the value and the closing bracket, '001', 10). A code of another
    // length would shift both cuts.
    for (const char* c : {"('0001', '001', 10)", "('0002', '002', 20)", "('0003', '003', 40)"})
        till.Executa(std::string("INSERT INTO ORCCONVENIO (CODEMPRESA, CODORC, CODCONVENIO, CODPRAZO, VALOR) VALUES "
                                 "('01', '00000045', ") + std::string(c).substr(1, 6) + ", " + std::string(c).substr(9));
    TOrcamento orc;
    orc.CodEmpresa = "01";
    orc.Codigo = "00000045";
    orc.CodCliente = "000009";
    orc.CodPrazo = "001";
    orc.CodPrazo2 = "002";
    Dm().CarregaConveniosOrcamento(*encerramento, orc);
    ASSERT_TRUE(encerramento->Convenios);
    // The quotation has the terms 001 and 002, so only their conventions are taken: 10 + 20 = 30.
    // The 40 of term 003 stays out.
    EXPECT_EQ(encerramento->Convenios->Count(), 2);
    EXPECT_DOUBLE_EQ(encerramento->VlrConvenio, 30);
}

TEST_F(Importacao, DavOfKindQuotationIsReadFromOrdersAndLearnsItsCoupon) {
    till.Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', "
                 "'I', 1)");
    // Dropped after the row is in the base, so that the next instance reads the parameter with its
    // new value.
    TParametrosBO::ResetInstance();
    till.Params->ImpOrcFechado = "N";
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, TIPODAV, "
                 "ID_DAVPV, DTVALIDADEDOCTO, DESCONTOVLR) VALUES ('01', '55', '00000077', '000009', '2026-05-20', 80, "
                 "'O', '00000077', '2026-05-30', 5)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA) VALUES ('01', '55', '00000077', '000009', '000010', "
                 "'0000', 2, 40, 0, 0.5, 1)");
    // No row was written to ORCCABE: the header comes from PEDIDOC, where the kind "O" marks the
    // quotation. Valor is again the discount, 5, and not the total of 80.
    std::unique_ptr<TOrcamento> o = Dm().BuscaOrcamento("77", "01");
    ASSERT_TRUE(o) << Mensagens();
    EXPECT_EQ(o->Inteiro, 2);
    EXPECT_EQ(o->IdDavPv, "00000077");
    EXPECT_DOUBLE_EQ(o->Valor, 5);
    std::unique_ptr<TColProdutos> itens = Dm().BuscaItensOrcamento("00000077", "01");
    ASSERT_TRUE(itens);
    // The surcharge is kept per unit in the row and for the whole quantity in the item: 2 x 0.5 =
    // 1.
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->AcrescimoVlr, 1);

    // The pointer is given away here, so nothing may use o after this line.
    encerramento->Orcamento = std::move(o);
    Dm().IniciaTransacao(1);
    Dm().AtualizaOrcamentoImportado();
    Dm().ConfirmaTransacao(1);
    // The coupon goes into the order's row, since that is where the quotation was read from. The
    // date was turned into text by the database, which is why it does not look like the 20/05/2026
    // of a date column read alone.
    EXPECT_EQ(ValorOuNull(till, "SELECT NUMCUPOM || '|' || MAQUINA || '|' || DATACUPOM FROM PEDIDOC"), "000123|002|20-MAY-2026");

    // Once an order was made from it, the DAV is not found and the message names that order.
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAORC, CODORC) VALUES "
                 "('01', '56', '03000123', '000009', '01', '00000077')");
    EXPECT_FALSE(Dm().BuscaOrcamento("77", "01"));
    EXPECT_EQ(Mensagens(), "O orçamento já foi importado anteriormente pelo pedido 03000123, tipo 56, filial 01.|");
}

// Three reads that bring back items: those of a coupon from VENDPDV, those of the coupon's order
// of type 56, where the discount is 2 x 0.5 = 1, and the comandas with their total.
TEST_F(Importacao, ItemsOfAnEarlierCouponAndOfTheCouponsOrderOrInvoice) {
    till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, VLRDESC, "
                 "TOTALITEM, CANCELADO, NUMSERIE) VALUES ('01', '0003', '000123', '001', '000010', '0000', 2, 10, 1, "
                 "19, 'N', '')");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, NUMSERIE) VALUES ('01', '56', '03000123', '000009', "
                 "'000010', '0000', 2, 10, 0.5, 0, 1, '')");
    std::unique_ptr<TColProdutos> cupom = Dm().BuscaItensCupom("01", "0003", "000123");
    ASSERT_TRUE(cupom);
    ASSERT_EQ(cupom->Count(), 1);
    EXPECT_DOUBLE_EQ(cupom->GetItem(0)->Quantidade, 2);
    std::unique_ptr<TColProdutos> pedido = Dm().BuscaItensPedidoCupom("01", "03000123", false);
    ASSERT_TRUE(pedido);
    EXPECT_DOUBLE_EQ(pedido->GetItem(0)->DescontoVlr, 1);
    // With the last argument true the order's items are not taken, and nothing else was seeded, so
    // the result is null.
    EXPECT_FALSE(Dm().BuscaItensPedidoCupom("01", "03000123", true));

    till.Executa("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ('01', 1, 'MESA 1', 0)");
    till.Executa("INSERT INTO COMANDAI (CODEMPRESA, CODVENDA, ITEM, CODPROD, QUANTIDADE, PRECOUNIT) VALUES "
                 "('01', 1, 1, '000010', 2, 3.5)");
    auto comandas = Dm().ListaComandas("01", 0);
    ASSERT_EQ(comandas->RecordCount(), 1);
    // The header has no total; it is worked out from the items, 2 x 3.5 = 7.
    EXPECT_DOUBLE_EQ(comandas->FieldByName("TOTALCOMANDA").AsFloat(), 7);
}

// The counterpart of the order that was billed beforehand. This one is not billed yet, so the till
// bills it: FATURADO "S", FATURADOPELOECF 1, its own user, the operation 501 from the settings and
// the sale's date as billing date.
TEST_F(Importacao, FiscalPrinterOrderIsBilledByTheEcfWithItsMirror) {
    Pedido("00000123");
    till.Executa("UPDATE PEDIDOC SET FATURADO = 'N', STATUSPEDIDO = '01', ID_DAVPV = '000000000123'");
    till.Params->ReimportaPedido = "S";  // the pre-sale id asks the status all the same
    till.Params->PrioridadeEstoqueECF = "S";
    till.Params->TipoOperPedOriginal = "501";
    encerramento->Pedido = std::make_unique<TPedido>();
    encerramento->Pedido->CodEmpresa = "01";
    encerramento->Pedido->TipoPedido = "55";
    encerramento->Pedido->CodPedido = "00000123";
    encerramento->Pedido->CodCliente = "000009";
    encerramento->Pedido->Faturado = "N";
    encerramento->Pedido->ID_DAVPV = "000000000123";
    Dm().IniciaTransacao(1);
    Dm().AtualizaPedidoImportado();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT STATUSPEDIDO || '|' || FATURADO || '|' || FATURADOPELOECF || '|' || USUARIO || '|' || "
                          "CODOPER || '|' || MAQUINA FROM PEDIDOC"),
              "02|S|1|CAIXA1|501|002");
    EXPECT_EQ(ValorOuNull(till, "SELECT DATAFATURA FROM PEDIDOC"), "20/05/2026");
    // UtilizaPAFECF is not set here, so the mirror is written. An MD5 in hexadecimal has 32
    // characters.
    EXPECT_EQ(ValorOuNull(till, "SELECT CHAR_LENGTH(MD5) FROM ESPELHOPEDIDOC"), "32");
}

// The same row, 2 units at 9 with a table price of 10, is read under three settings. A web sale
// starts from the table price and shows the difference as discount, (10 - 9) x 2 = 2. With net
// values on, the row with TOTALRATEADO 0 comes out at 0.01 and not at 0. Otherwise the price is
// the 9 of the row.
TEST_F(Importacao, ItemPricesOfWebSalesAndOfNetValues) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, TOTALRATEADO, SEQUENCIA) VALUES ('01', '55', "
                 "'00000123', '000009', '000010', '0000', 2, 9, 10, 0, 0, 0, 1)");
    struct Caso {
        bool web, liquido;
        double unitario, liquidoUnit, desconto;
    };
    for (const Caso& c : {Caso{true, false, 10, 9, 2}, Caso{false, true, 0.01, 0.01, 0}, Caso{false, false, 9, 9, 0}}) {
        // Both settings are assigned in each pass, so just one of them is on at a time, or none in
        // the last.
        till.Params->UsaSistemaWeb = c.web;
        till.Params->ImportaPedVlrLiquido = c.liquido;
        std::unique_ptr<TColProdutos> itens =
            Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, false, false);
        ASSERT_TRUE(itens);
        classProduto::TProduto* p = itens->GetItem(0);
        EXPECT_DOUBLE_EQ(p->PrecoUnit, c.unitario) << c.web << c.liquido;
        EXPECT_DOUBLE_EQ(p->PrecoLiquido, c.liquidoUnit) << c.web << c.liquido;
        EXPECT_DOUBLE_EQ(p->DescontoVlr, c.desconto) << c.web << c.liquido;
    }
}

// The order behind the coupon is found only for the customer of the current document. What comes
// back is the key of the imported order, 55 and 00000123, not that of the coupon's order 03000123.
TEST_F(Importacao, OrderImportedIntoTheCurrentCouponAndTheDavType) {
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, "
                 "CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO) VALUES ('01', '56', '03000123', '000009', '01', '00000123', "
                 "'55')");
    Dm().ClienteDocumentoAtual = "000009";
    std::unique_ptr<TPedido> p = Dm().BuscaPedidoImportado();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodEmpresa + "|" + p->TipoPedido + "|" + p->CodPedido, "01|55|00000123");
    Dm().ClienteDocumentoAtual = "000001";
    EXPECT_FALSE(Dm().BuscaPedidoImportado());

    EXPECT_EQ(Dm().BuscaTipoDav(), 0);
    // No row gives 0. The value changes as soon as there is one, so it is read from the base at
    // each call.
    till.Executa("INSERT INTO PARATLM (TIPODAV) VALUES (2)");
    EXPECT_EQ(Dm().BuscaTipoDav(), 2);
}

// The road of an imported order through a sale: the front end imports it and records its items,
// the closing writes the order back and releases its delivery, the cancellation gives both back.
TEST_F(Importacao, ImportedOrderThroughTheSaleAndItsCancellation) {
    // Prepares the surroundings of a real sale, seller, operation and coupon data, because the
    // front end does more than read the order: it also records the items in VENDPDV.
    till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001'");
    operador->CodVendedor = "000003";
    encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
    till.Dispositivo->Ccf = 17;
    till.Dispositivo->horaCupom = "10:20:30";
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, ID_ITEM) VALUES ('01', '55', "
                 "'00000123', '000009', '000010', '0000', 3, 10, 10, 0, 0, 1, 1)");
    till.Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000123', '55')");
    // The delivery holds 5 while the order sells 3, so the release has to split the row.
    till.Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, IDENTREGAI, CODPROD, QUANTIDADE, TIPOENTREGA, STATUS) "
                 "VALUES (7, '01', 1, '000010', 5, 'E', '01')");
    till.Params->ReimportaPedido = "N";
    till.Params->UtilizaControleEntrega = true;
    till.Params->UsaAberturaCaixa = "S";
    till.Controle->DocumentoEletronico = true;

    mvtest::TImportacaoRoteiro frente(Dm(), *till.Controle, *till.Dispositivo);
    // The import also leaves the order in the closing, where the write-back and the release look
    // for it; this test never sets it itself.
    ASSERT_TRUE(frente.ImportaPedido("55", "123")) << Mensagens();
    ASSERT_EQ(ColProdutos().Count(), 1);
    EXPECT_EQ(Conta(till, "VENDPDV WHERE CUPOM = '000123' AND CODPROD = '000010'"), 1);
    // Has to be set after the import, which makes the item, and before the release, which reads
    // it.
    ColProdutos().GetItem(0)->TipoEntrega = "M";

    Dm().IniciaTransacao(1);
    Dm().AtualizaPedidoImportado();
    Dm().LiberaEntregaCupom();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT NUMCUPOM || '|' || STATUSPEDIDO FROM PEDIDOC"), "000123|02");
    // Each row reads quantity, kind, status: 3 handed over at the till in status 05, 2 still to be
    // delivered in status 01.
    EXPECT_EQ(ValorOuNull(till, "SELECT LIST(CAST(QUANTIDADE AS INTEGER) || TIPOENTREGA || STATUS, ';') FROM (SELECT * FROM ENTREGAI ORDER "
                          "BY IDENTREGAI)"),
              "3R05;2E01");

    // Filled by hand, because the coupon's order of type 56, from which the key could be read, is
    // not written in this test.
    Dm().ChavePedidoImportado = {"01", "55", "00000123", "", ""};
    Dm().IniciaTransacao(1);
    Dm().CancelaStatusPedido();
    Dm().CancelaEntregaDocumento("00000123", "55", "01");
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT STATUSPEDIDO FROM PEDIDOC"), "04");
    EXPECT_EQ(ValorOuNull(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<null>");
    // The undo clears the status of both rows but does not join them again, so the delivery keeps
    // the two rows of the split.
    EXPECT_EQ(Conta(till, "ENTREGAI WHERE STATUS IS NULL"), 2);
}

// Undoing the coupon's order gives the imported order back the reservation of each item the
// coupon took with it, and its lots.
TEST_F(Importacao, UndoingTheCouponsOrderRestoresTheImportedOrdersReservations) {
    // Sets up both ends of the link: the imported order of type 55 and the coupon's order of type
    // 56 with two items. Only the first was imported with a reservation (IMPORTADOCOMRESERVA 1),
    // and the lot movement is booked under the coupon's order.
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '56', '03000123', "
                 "'000009')");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, SEQUENCIA, ID_ITEM, IMPORTADOCOMRESERVA) VALUES ('01', '56', '03000123', '000009', "
                 "'000010', '0000', 3, 10, 1, 1, 1)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, SEQUENCIA, ID_ITEM, IMPORTADOCOMRESERVA) VALUES ('01', '56', '03000123', '000009', "
                 "'000020', '0000', 1, 5, 2, 2, 0)");
    till.Executa("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTRESERVADA) "
                 "VALUES ('01', '56', '03000123', '000010', 'L1', 1, 3)");
    TDmFireBird& dm = Dm();
    // Set after the module is made, since making it loads the settings from the base and would
    // replace this one.
    till.Params->ControleLote = "S";
    // The key names the order that gets the reservations back, so it has to be in place before the
    // cancellation runs.
    dm.ChavePedidoImportado = {"01", "55", "00000123", "", ""};
    dm.IniciaTransacao(1);
    dm.CancelaPedidoCupom();
    dm.ConfirmaTransacao(1);
    EXPECT_EQ(Conta(till, "PEDIDOC WHERE TIPOPEDIDO = '56'"), 0);
    EXPECT_EQ(ValorOuNull(till, "SELECT CODPEDIDO || '|' || TIPOPEDIDO || '|' || CODCLIENTE FROM RESERVASC"),
              "00000123|55|000009");
    EXPECT_EQ(ValorOuNull(till, "SELECT CODPROD || '|' || CAST(QUANTIDADE AS INTEGER) || '|' || SEQUENCIA FROM RESERVASI"),
              "000010|3|1");
    // The lot movement is not deleted with the coupon's order but moved to the imported one, from
    // 56 / 03000123 to 55 / 00000123, with its quantity unchanged.
    EXPECT_EQ(ValorOuNull(till, "SELECT TIPOMOV || '|' || DOCUMENTO || '|' || CODLOTE || '|' || CAST(QUANTRESERVADA AS "
                          "INTEGER) FROM LOTEMOVBAIXA"),
              "55|00000123|L1|3");
}

TEST_F(Importacao, QuotationThroughTheFrontEndTakesTheTillsFeedCode) {
    till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001'");
    operador->CodVendedor = "000003";
    encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
    till.Dispositivo->horaCupom = "10:20:30";
    // Written without a feed code, so it can be imported although ImpOrcFechado is "N"; the till's
    // code F9 gets there only with the write-back.
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, NOMECLIENTE, DATAORCAMENTO, CANCELADO) VALUES "
                 "('01', '00000045', '000009', 'MARIA', '2026-05-20', 'N')");
    till.Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, DESCONTOVLR) "
                 "VALUES ('01', '00000045', '000010', '0000', 2, 10, 1)");
    till.Params->ImpOrcFechado = "N";
    till.Params->CodigoFeed1 = "F9";
    mvtest::TImportacaoRoteiro frente(Dm(), *till.Controle, *till.Dispositivo);
    ASSERT_TRUE(frente.ImportaOrcamento("45")) << Mensagens();
    EXPECT_EQ(Conta(till, "VENDPDV WHERE CUPOM = '000123'"), 1);
    // Coupon data and feed code are written in one transaction, so the quotation never shows one
    // without the other.
    Dm().IniciaTransacao(1);
    Dm().AtualizaOrcamentoImportado();
    Dm().GravaCodigoFeedOrcamento();
    Dm().ConfirmaTransacao(1);
    // A coupon of the fiscal printer is written as "CF" with its six digits in both columns and
    // the till's number 002, where an NFC-e gives "NC", eight digits and its series.
    EXPECT_EQ(ValorOuNull(till, "SELECT TIPOPEDIDOEXP || '|' || CODPEDIDOEXP || '|' || NUMCUPOM || '|' || MAQUINA || '|' || "
                          "CODIGOFEED FROM ORCCABE"),
              "CF|000123|000123|002|F9");
    // Marked with the till's feed code, it is not imported again.
    EXPECT_FALSE(Dm().BuscaOrcamento("45", "01"));
    EXPECT_EQ(Mensagens(), "Este orçamento já foi importado!|");

    // With the document printed by the till the quotation is left alone.
    till.Executa("UPDATE ORCCABE SET NUMCUPOM = NULL");
    // The coupon number was emptied just before, so a write in spite of this setting would show.
    till.Params->ImpAutDocAuxVenda = true;
    Dm().IniciaTransacao(1);
    Dm().AtualizaOrcamentoImportado();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(ValorOuNull(till, "SELECT NUMCUPOM FROM ORCCABE"), "<null>");
}

// The order asks for 2 units of the serial product but only the serial S1 is reserved for it. That
// item is left out with a message and the rest of the order still comes in; the order as a whole
// is not refused.
TEST_F(Importacao, SerialCountDifferentFromTheQuantitySkipsTheItemAndAReimportIsRefused) {
    till.Executa("UPDATE PARAFAT SET CONTROLESERIE = 'S'");
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, SEQUENCIA, ID_ITEM) VALUES ('01', '55', '00000123', '000009', '000020', '0000', 2, 900, 1, "
                 "1)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, SEQUENCIA, ID_ITEM) VALUES ('01', '55', '00000123', '000009', '000010', '0000', 1, 10, 2, "
                 "2)");
    till.Executa("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, TIPODOCRESERVA, "
                 "DOCTORESERVA, ID_ITEM) VALUES ('S1', '000020', '01', '01', 'NF1', '000001', '55', '00000123', 1)");
    till.Params->ControleSerie = "S";
    std::unique_ptr<TColProdutos> itens =
        Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, false, false);
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 1);
    EXPECT_EQ(itens->GetItem(0)->CodProd, "000010");
    EXPECT_EQ(Mensagens(), "A quantidade do total do produto é diferente da quantidade de seriais.|");

    // With reimporting off, the order of type 56 that points back to 00000123 is enough for the
    // refusal, whatever the state of the original row.
    till.Params->ReimportaPedido = "N";
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, "
                 "CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO) VALUES ('01', '56', '03000001', '000009', '01', '00000123', "
                 "'55')");
    till.Mensagens->Clear();
    EXPECT_FALSE(Dm().BuscaStatusPedido("55", "123", "01", false));
    EXPECT_EQ(Mensagens(), "Pedido já importado!|");
}

} // namespace
