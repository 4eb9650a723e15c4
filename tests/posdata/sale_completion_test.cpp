// Completing an electronic-document sale on embedded databases: the stock movements through the
// stand-in stock procedures (kits, imported orders, re-runs, held rows), the CF-e SAT tables with
// their complement and the values the device authorised, the SAT session generator, the
// series-D invoice, the pre-sale payments, the release of a reservation, kits and order marks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/conexao.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "dav/cheque.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "platform/xml/xml.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/products/kitcab.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "records/sessao.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Each test fills the global sale list and the closing, runs steps of the Firebird data module on
// a seeded database, and reads the resulting rows back through a connection of its own. Because
// the reads come from another connection, a step must be committed first, which is what the
// transaction helper does. The list, the current company and several singletons outlive a test, so
// set-up and tear-down put them back to a known state. Two derived fixtures add the SAT session
// settings and a reservation with its blocked stock. Tests that change a stored setting afterwards
// reset the settings singleton so that the new value is read.
class VendaEletronica : public ::testing::Test {
protected:
    // The seed comes before the first call of Dm(), so the module is made with the parameters, the
    // company, the operator and the closing already in place.
    void SetUp() override {
        TItemBaixarBO::ResetInstance();
        ColProdutos().Clear();
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001'");
        till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('000001', 'CONSUMIDOR', '12345678909')");
        Produto("000010", "CANETA", "R", 2);
        Produto("000011", "CAMISA", "R", 2);
        Produto("000012", "CALCA", "R", 1);
        Produto("000030", "SERVICO", "S", 2);
        // Product 000040 is the kit of the stock tests: its two KITPADRAO rows below give 1 of
        // 000041 and 3 of 000042 for one kit.
        Produto("000040", "KIT ESCOLAR", "R", 2);
        Produto("000041", "LAPIS", "R", 2);
        Produto("000042", "BORRACHA", "R", 2);
        till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000041', 1)");
        till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000042', 3)");
        // Of the products, just 000010 starts with a stock row here. Tests that check the balance
        // or the blocked quantity of another product insert its COMPPROD row themselves.
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000010', '01', '0000', 50)");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "12.345.678/0001-95";
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA";
        till.Controle->operador = operador;
        encerramento = std::make_unique<TEncerramento>();
        encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
        encerramento->TipoOperacao->AtualEst = true;
        encerramento->TipoOperacao->CodOper = "001";
        // The device gets a plain pointer while the fixture keeps ownership, so a test may change
        // the closing through its own member and the module sees the change.
        till.Dispositivo->Encerramento = encerramento.get();
        // The module loads the settings when it is made: before a test changes any of them.
        Dm();
    }
    void TearDown() override {
        // The closing is declared after till and so is destroyed before it. Clearing the pointer
        // here keeps the device from holding the address of a destroyed object.
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
        DefineEmpresaPdv(nullptr);
        TItemBaixarBO::ResetInstance();
    }

    // Adds a product at the fixed price of 10. The texts are joined into the statement as they
    // come, so they must hold no single quote.
    void Produto(const std::string& cod, const std::string& descricao, const std::string& tipo, int grade) {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES ('" +
                     cod + "', '" + descricao + "', 'S', '" + tipo + "', 10, 'UN', " + std::to_string(grade) + ")");
    }
    // Gives the fixture's module, making one when till.Dm is empty. That is also the case after a
    // test has moved the module elsewhere, so a call at that point makes a second one.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }

    // Puts a sale line at the end of the global list and returns a reference to it, for the test
    // to adjust. The list owns the object, so the reference must not be used after Clear(). The
    // type is set to R whatever PRODUTO says, and the printer total is quantity times price: 2 at
    // 10 gives 20.
    classProduto::TProduto& Item(const std::string& cod, double quantidade, double preco = 10) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = cod;
        p->Descricao = "ITEM " + cod;
        p->Quantidade = quantidade;
        p->PrecoUnit = preco;
        p->UnidadeSaida = "UN";
        p->CodAliquota = "01";
        p->Aliquota = 18;
        p->TipoProd = "R";
        p->CstCsosn = "000";
        p->TotalItemImpressora = quantidade * preco;
        return *ColProdutos().Add(std::move(p));
    }
    // Runs a step in transaction 1, rolled back when it raises.
    template <class F>
    void NaTransacao(F&& f) {
        Dm().IniciaTransacao(1);
        try {
            f();
        } catch (...) {
            // The rollback comes before the rethrow, so the test gets the original exception with
            // nothing of the step left in the base.
            Dm().CancelaTransacao(1);
            throw;
        }
        // Without the commit, the rows would stay invisible to Valor and Numero, which read
        // through another connection.
        Dm().ConfirmaTransacao(1);
    }

    // Returns the first column of the first row as text. No row gives "<nada>" and a null gives
    // "<nulo>", so a failed comparison tells a missing row from an empty column.
    std::string Valor(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::string r = "<nada>";
        {
            // The inner block ends the query's life before its connection is closed. Numero
            // follows the same order.
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            if (!q.Eof()) r = q.Fields(0).IsNull() ? std::string("<nulo>") : q.Fields(0).AsString();
        }
        c->Close();
        return r;
    }
    // Starts from -1 so that a missing row can't pass for an expected 0.
    double Numero(const std::string& sql) {
        auto c = till.Banco().Connect();
        double r = -1;
        {
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            if (!q.Eof()) r = q.Fields(0).AsFloat();
        }
        c->Close();
        return r;
    }
    // Takes what follows FROM, a WHERE clause included. COUNT yields a row even when nothing
    // matches, so the conversion gets a number and not the "<nada>" mark.
    int Conta(const std::string& sql) { return std::stoi(Valor("SELECT COUNT(*) FROM " + sql)); }

    // Gives the closing a new imported order, number 00000077 of company 01. The reservation and
    // imported-item tests insert their rows under the same number.
    void ImportaPedido(const std::string& tipo = "55") {
        encerramento->Pedido = std::make_unique<TPedido>();
        encerramento->Pedido->CodEmpresa = "01";
        encerramento->Pedido->TipoPedido = tipo;
        encerramento->Pedido->CodPedido = "00000077";
    }

    // Declared first and so destroyed last: the members below are gone before the database fixture
    // is.
    TTillFixture till;
    // Takes the place of the real sleeper and notes the waits asked for, which lets the retry test
    // count them and check their lengths.
    plat::ScopedRecordingSleeper pausas;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> encerramento;
};

// ---- Stock movement -----------------------------------------------------------------------

TEST_F(VendaEletronica, KitSoldTwiceMovesEachComponentByItsQuantityWithTheItemAndOnlyOnce) {
    // Two kits should give 2 x 1 = 2 of 000041 and 2 x 3 = 6 of 000042, and no movement of the
    // kit's own code.
    Item("000040", 2);
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    ASSERT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS"), 2);
    EXPECT_DOUBLE_EQ(Numero("SELECT PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000041'"), 2);
    EXPECT_DOUBLE_EQ(Numero("SELECT PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000042'"), 6);
    // No customer was set on the closing, so the agent is the cash-sale customer 000001 of
    // PARAFAT. Both components carry item 1, the number of the kit's line.
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PID_ITEM = 1 AND PCODGRADE = '0000' AND PTIPOMOV = '56' AND "
                    "PCODIGOAGENTE = '000001' AND POPERACAO = 'I' AND PDOCUMENTO = '03000123'"),
              2);
    // The two procedures log to different tables. This one must stay empty, or the sale would have
    // gone through the procedure that takes no item.
    EXPECT_EQ(Conta("DIARIOPGRAVAMVGERAL"), 0);

    // A plain line moves once; the closing run again writes nothing for it.
    Item("000010", 1);
    // The argument is a position counted from 0: 1 is the second sale line, 000010, after the kit.
    // The two calls commit separately, so the second has to find the first one's movement in the
    // base. The stock goes from 50 to 49 and stays there.
    NaTransacao([&] { Dm().GravaMovimentoEstoqueItem(1); });
    NaTransacao([&] { Dm().GravaMovimentoEstoqueItem(1); });
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000010'"), 1);
    EXPECT_DOUBLE_EQ(Numero("SELECT ESTOQUE FROM COMPPROD WHERE CODPROD = '000010'"), 49);
}

TEST_F(VendaEletronica, LongSaleMovesEachLineOnceWithItsItemAndItsKitByComponents) {
    // More products than one check statement takes, the kits among the last: one of KITPADRAO, one
    // of KITCAB; and a product written off as its parts.
    till.Executa("INSERT INTO KITCAB (ID_KIT, CODPROD) VALUES (1, '000043')");
    till.Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE) VALUES (1, '000041', '0000', 5)");
    // Selling 000012 writes off 000011 in its place, at 50 percent, through the write-off service.
    till.Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000012', '000011', 50)");
    TSessao::getInstancia().setFilialLogada("01");  // the write-off service's branch
    for (int i = 1; i <= 54; ++i) Item(std::to_string(500000 + i), 1 + i % 3);
    // After 54 plain lines, this kit becomes item 55 and the next one item 56. The components must
    // carry these numbers.
    Item("000040", 2);
    Item("000043 ", 1);  // the base compares codes without their trailing blanks
    Item("000012", 1);
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    // 54 plain lines, 2 components of 000040 and 1 of 000043 make 57. The part written off for
    // 000012 isn't among them, as it goes to the other procedure's table.
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS"), 57);
    // Component 000041 belongs to both kits and so moves twice, told apart by the item: 2 x 1 = 2
    // under item 55, and 1 x 5 = 5 under item 56.
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000041' AND PID_ITEM = 55 AND PQUANTIDADE = 2"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000041' AND PID_ITEM = 56 AND PQUANTIDADE = 5"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD IN ('000043', '000012')"), 0);
    EXPECT_EQ(Conta("DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000011'"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000042' AND PID_ITEM = 55 AND PQUANTIDADE = 6"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000040'"), 0);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '500001' AND PID_ITEM = 1 AND PQUANTIDADE = 2"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '500054' AND PID_ITEM = 54 AND PQUANTIDADE = 1"), 1);

    // The closing run again moves none of the lines again, the kits' components included.
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    // The prefix picks out the 54 plain products, 500001 to 500054, since the other codes start
    // with 0.
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD STARTING WITH '5'"), 54);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000041'"), 2);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000042'"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS"), 57);
    // The branch was set on a singleton that the base tear-down doesn't touch, so it is reset here
    // to keep it out of the next test.
    TSessao::ResetInstance();
}

TEST_F(VendaEletronica, ClosingRunAgainMovesNoKitComponentTwice) {
    // Only the components get movements: the second run must find them, whatever the kit table,
    // the quantity rule or the procedure.
    till.Executa("INSERT INTO KITCAB (ID_KIT, CODPROD) VALUES (1, '000043')");
    till.Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE) VALUES (1, '000041', '0000', 5)");
    // Component 000041 gets a balance of 100, so a second movement would show in the stock as well
    // as in the call log.
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000041', '01', '0000', 100)");
    // Each case varies one condition of the closing, or two together, while the three sale lines
    // stay the same. What changes is where the calls are logged, who the agent is and how much of
    // 000041 leaves the stock.
    struct Caso {
        const char* nome;
        bool pedido, procedimentoAntigo;
        bool umAUm;  // the write-off service on another attachment: each check a statement of its own
        double estoqueLapis;  // 100 less one run's components of 000041
        const char* cliente = "";  // the closing's; none moves for the cash-sale customer
    };
    // One run takes 2 x 1 + 1 x 5 = 7 of 000041, leaving 93. With the imported order the sold
    // quantity doesn't multiply the components, so 1 + 5 = 6 leave and 94 remain. A repeated
    // movement would take the balance lower.
    const Caso casos[] = {
        {"plain coupon", false, false, false, 100 - 2 * 1 - 1 * 5},
        {"imported order", true, false, false, 100 - 1 - 5},
        {"procedure without the item", false, true, false, 100 - 2 * 1 - 1 * 5},
        {"checked one by one", false, false, true, 100 - 2 * 1 - 1 * 5},
        {"named customer", false, false, false, 100 - 2 * 1 - 1 * 5, "000002"},
        {"named customer, procedure without the item", false, true, false, 100 - 2 * 1 - 1 * 5, "000002"},
        {"named customer, checked one by one", false, false, true, 100 - 2 * 1 - 1 * 5, "000002"},
    };
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('000002', 'MARIA', '52998224725')");
    auto outra = till.Banco().Connect();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ColProdutos().Clear();
        encerramento->Pedido.reset();
        till.Executa("DELETE FROM MVGERAL_COM_ID_CHAMADAS");
        till.Executa("DELETE FROM DIARIOPGRAVAMVGERAL");
        till.Executa("DELETE FROM MVGERAL");
        // The setting that selects the old procedure may remain from the case before. The row goes
        // here, and the settings singleton is reset below so that the case reads its own value.
        till.Executa("DELETE FROM PARADIV WHERE ID_DESCRICAO = 'USA_PGRAVAMVGERAL_NA_NFCE'");
        till.Executa("UPDATE COMPPROD SET ESTOQUE = 100 WHERE CODPROD = '000041'");
        if (c.procedimentoAntigo)
            till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES "
                         "('USA_PGRAVAMVGERAL_NA_NFCE', 'I', 1)");
        TParametrosBO::ResetInstance();
        if (c.pedido) ImportaPedido("56");
        encerramento->Cliente->CodCliente = c.cliente;
        // Fixed item numbers give the second run the same identity for each line as the first.
        Item("000040", 2).SetIdItem(1);
        Item("000043", 1).SetIdItem(2);
        Item("000010", 1).SetIdItem(3);
        if (c.umAUm) {
            TConexao::getInstancia().setConexao(outra.get());  // closes the module's, opened again
            Dm().CnMirvano->Open();
        }
        // Each run has a transaction of its own, so the second meets committed movements, as a
        // closing repeated later would.
        for (int vez = 0; vez < 2; ++vez) NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
        // The service gets the module's connection back before the next case, which expects to
        // start with both on the same attachment.
        if (c.umAUm) TConexao::getInstancia().setConexao(Dm().CnMirvano.get());
        // The case's procedure decides which log holds the calls. The counts below read that log.
        const std::string chamadas = c.procedimentoAntigo ? "DIARIOPGRAVAMVGERAL" : "MVGERAL_COM_ID_CHAMADAS";
        EXPECT_EQ(Conta(chamadas + " WHERE PCODPROD = '000041'"), 2);
        EXPECT_EQ(Conta(chamadas + " WHERE PCODPROD = '000042'"), 1);
        EXPECT_EQ(Conta(chamadas + " WHERE PCODPROD = '000010'"), 1);
        // Two components of 000040, one of 000043 and the plain 000010 make 4 after both runs.
        // With any of them repeated it would be more.
        EXPECT_EQ(Conta(chamadas), 4);
        EXPECT_DOUBLE_EQ(Numero("SELECT ESTOQUE FROM COMPPROD WHERE CODPROD = '000041'"), c.estoqueLapis);
        // An empty customer code on the closing falls back to the cash-sale customer from the
        // settings. The check must find the earlier movements under either agent.
        const std::string agente = *c.cliente ? c.cliente : till.Params->ClienteAv;
        EXPECT_EQ(Conta("MVGERAL WHERE CODIGOAGENTE = '" + agente + "'"), 4);
    }
    encerramento->Cliente->CodCliente.clear();
    // Handing the service another connection may already have closed this one, so it is closed
    // here only if still open.
    if (outra->Connected()) outra->Close();
}

TEST_F(VendaEletronica, LinesSharingTheirItemNumberAreCheckedOneByOne) {
    // The second line of the same product and quantity finds the first one's movement, as a line
    // checked alone always did; a line with its own number moves.
    for (int item : {0, 7}) {
        SCOPED_TRACE(item);
        ColProdutos().Clear();
        till.Executa("DELETE FROM MVGERAL_COM_ID_CHAMADAS");
        // The line of 000012 is the same in both passes. Its movement from the first would make
        // the second take it as already moved, so both records are removed.
        till.Executa("DELETE FROM MVGERAL");
        // The two identical lines get the same number, 0 in the first pass and 7 in the second.
        // Neither value lets the check tell them apart.
        Item("000010", 1).SetIdItem(item);
        Item("000010", 1).SetIdItem(item);
        // This line is given no number by the test and must move as item 3, its place in the list.
        Item("000012", 2);
        NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
        EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000010'"), 1);
        EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000012' AND PID_ITEM = 3"), 1);
    }
}

// The kit's line has quantity 2, yet the components move by 1 and 3 and not by 2 and 6: with an
// imported order of type 56, the sold quantity isn't applied again.
TEST_F(VendaEletronica, KitInsideAnImportedOrderMovesTheComponentsOwnQuantities) {
    ImportaPedido("56");
    Item("000040", 2);
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    EXPECT_DOUBLE_EQ(Numero("SELECT PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000041'"), 1);
    EXPECT_DOUBLE_EQ(Numero("SELECT PQUANTIDADE FROM MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000042'"), 3);
}

// Each case starts from a line that would move and changes one condition that stops it. The logs
// aren't emptied between cases, so a movement written by one makes the later ones fail too.
TEST_F(VendaEletronica, LinesThatMoveNoStock) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    };
    const Caso casos[] = {
        {"stock priority with an imported order",
         [this] {
             // The setting and the order belong together here: the case sets the stock priority
             // and also imports an order of the default type 55.
             till.Params->PrioridadeEstoqueECF = "S";
             ImportaPedido();
         }},
        {"service line", [] { ColProdutos().GetItem(0)->TipoProd = "S"; }},
        {"operation without stock update", [this] { encerramento->TipoOperacao->AtualEst = false; }},
        {"cancelled line", [] { ColProdutos().GetItem(0)->Cancelado = true; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ColProdutos().Clear();
        // These resets undo what the previous case prepared. Without them an order or a
        // switched-off operation would carry over and hide a movement in the next case.
        encerramento->Pedido.reset();
        encerramento->TipoOperacao->AtualEst = true;
        till.Params->PrioridadeEstoqueECF = "N";
        Item("000010", 1);
        // Runs after the line is added, because two of the cases edit the first entry of the list.
        c.prepara();
        NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
        EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS"), 0);
        EXPECT_EQ(Conta("DIARIOPGRAVAMVGERAL"), 0);
    }
}

TEST_F(VendaEletronica, GradeModeTwoMovesTheDefaultGradeAndTheSettingChoosesTheOldProcedure) {
    auto& camisa = Item("000011", 1);
    // The line carries grade 0042, but with grade mode 2 the movement is expected on the default
    // grade 0000.
    camisa.CodGrade = "0042";
    camisa.TipoGrade = 2;
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    EXPECT_EQ(Valor("SELECT PCODGRADE FROM MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000011'"), "0000");

    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('USA_PGRAVAMVGERAL_NA_NFCE', 'I', 1)");
    // The settings were already read in the first half, so the new PARADIV row takes effect only
    // once the instance is dropped.
    TParametrosBO::ResetInstance();
    // The shirt already moved is taken off the list, leaving the new line as the one the second
    // half checks.
    ColProdutos().Clear();
    Item("000012", 2);
    NaTransacao([&] { Dm().GravaMovimentoEstoqueNFCe(); });
    EXPECT_EQ(Conta("DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000012' AND PQUANTIDADE = 2"), 1);
    EXPECT_EQ(Conta("MVGERAL_COM_ID_CHAMADAS WHERE PCODPROD = '000012'"), 0);
}

TEST_F(VendaEletronica, HeldStockRowIsRetriedAskingEveryTenAttemptsWithoutWaiting) {
    // The operator's answers in order: go on after the first question, give up at the second.
    till.Mensagens->script = {plat::MsgButton::Yes, plat::MsgButton::No};
    Item("000010", 1);
    TDmFireBird& dm = Dm();
    auto outra = till.Banco().Connect();
    outra->StartTransaction(1);
    // The update is left uncommitted, so this attachment holds the row and the module's own update
    // of it fails at each attempt.
    outra->ExecuteDirect("UPDATE COMPPROD SET ESTOQUE = 40 WHERE CODPROD = '000010'");
    dm.IniciaTransacao(1);
    std::string erro;
    try {
        dm.GravaMovimentoEstoqueNFCe();
    } catch (const plat::Exception& e) {
        // The error is kept rather than checked here, so that both transactions are ended and the
        // second connection closed before any assertion. An empty text then means that nothing was
        // raised.
        erro = e.what();
    }
    dm.CancelaTransacao(1);
    outra->Rollback(1);
    outra->Close();
    EXPECT_FALSE(erro.empty());
    // The question's wording must not come back in the exception: giving up raises a different
    // text from the one already shown.
    EXPECT_EQ(erro.find("Erro ao Baixar"), std::string::npos) << erro;
    ASSERT_EQ(till.Mensagens->shown.size(), 2u);
    EXPECT_EQ(till.Mensagens->shown[0].text,
              "Erro ao Baixar Estoque:\rDeadlock após 10 tentativas.\rDeseja continuar tentando?");
    EXPECT_EQ(till.Mensagens->shown[1].text,
              "Erro ao Baixar Estoque:\rDeadlock após 20 tentativas.\rDeseja continuar tentando?");
    // Twenty attempts have 19 gaps between them. The pause goes between one attempt and the next,
    // with none after the last, when the operator gives up.
    EXPECT_EQ(pausas->waits.size(), 19u);
    for (int w : pausas->waits) {
        EXPECT_GE(w, 100);
        EXPECT_LE(w, 599);
    }
}

// ---- CF-e SAT ---------------------------------------------------------------------------

const char* const kCFe =
    "<CFe><infCFe Id=\"CFe35260512345678000195590001234560000421234567\" versao=\"0.08\">"
    "<ide><cUF>35</cUF><nserieSAT>900001234</nserieSAT><nCFe>000042</nCFe><dEmi>20260520</dEmi>"
    "<hEmi>103015</hEmi><tpAmb>2</tpAmb><assinaturaQRCODE>QRASSINADO</assinaturaQRCODE></ide>"
    "<emit><CNPJ>12345678000195</CNPJ></emit>"
    "<dest><CPF>12345678909</CPF><xNome>FULANO</xNome></dest>"
    "<det nItem=\"1\"><prod><cProd>000010</cProd><vItem>19.00</vItem><vDesc>0.50</vDesc><vRatDesc>0.25</vRatDesc>"
    "<vOutro></vOutro></prod><imposto><ICMS><ICMS00><vICMS>3.42</vICMS></ICMS00></ICMS>"
    "<PIS><PISAliq><vBC>19.00</vBC><vPIS>0.31</vPIS></PISAliq></PIS>"
    "<COFINS><COFINSAliq><vBC>19.00</vBC><vCOFINS>1.44</vCOFINS></COFINSAliq></COFINS></imposto></det>"
    "<det nItem=\"2\"><prod><cProd>000012</cProd><vItem>71.00</vItem><vDesc>0</vDesc><vRatDesc>9.75</vRatDesc></prod>"
    "<imposto><ICMS><ICMS40><Orig>0</Orig></ICMS40></ICMS><PIS><PISAliq><vBC>0</vBC><vPIS>0.00</vPIS></PISAliq>"
    "<PISOutr><vPIS>0.20</vPIS></PISOutr></PIS><COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS></imposto></det>"
    "<total><ICMSTot><vICMS>3.42</vICMS><vPIS>0.51</vPIS><vCOFINS>1.44</vCOFINS></ICMSTot><vCFe>90.00</vCFe>"
    "<DescAcrEntr><vDescSubtot>10.00</vDescSubtot></DescAcrEntr></total></infCFe></CFe>";

// Adds to the sale fixture what a SAT sale needs: the session's branch, SAT switched on, the
// device serial and a customer. The tests store the sale first, then feed the module a small
// authorised document whose values replace the stored ones.
class CFeSat : public VendaEletronica {
protected:
    void SetUp() override {
        VendaEletronica::SetUp();
        TSessao::getInstancia().setFilialLogada("01");
        till.Params->UsaSatCfe = true;
        // The same serial stands in the sample document and in the cancellation. It is part of the
        // key by which the header is looked up.
        till.Params->NUMEROSERIE = "900001234";
        encerramento->Cliente->CodCliente = "000001";
    }
    void TearDown() override {
        // The base tear-down doesn't reset the session, so the branch set above is dropped here.
        VendaEletronica::TearDown();
        TSessao::ResetInstance();
    }
    // Items 1 to 3, the second cancelled, 10.00 off a subtotal of 100.00.
    void VendaDeTresItens() {
        // The live lines are worth 2 x 10 + 1 x 80 = 100, which is the subtotal set below. The
        // cancelled line's 5 is left out of it.
        Item("000010", 2, 10).IdItem = 1;
        auto& cancelado = Item("000011", 1, 5);
        cancelado.IdItem = 2;
        cancelado.Cancelado = true;
        Item("000012", 1, 80).IdItem = 3;
        encerramento->SubTotal = 100;
        // Indicator D makes the amount a discount, so the 10 lands in VLRDESCONTO, and
        // OUTRASDESPESAS stays 0.
        encerramento->IndicadorDescAcresc = "D";
        encerramento->VlrDescAcresc = 10;
        NaTransacao([&] { Dm().GravaCFeSAT(); });
    }
};

TEST_F(CFeSat, HeaderAndLiveItemsAreWrittenWithTheDiscount) {
    VendaDeTresItens();
    const std::string chave = " FROM CFESATC WHERE NUMCUPOMINTERNO = '03000123' AND NUMEROSERIE = '900001234'";
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRDESCONTO" + chave), 10);
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALCUPOM" + chave), 90);
    EXPECT_DOUBLE_EQ(Numero("SELECT OUTRASDESPESAS" + chave), 0);
    // The stored sale has no emission date yet. It arrives with the authorised values.
    EXPECT_EQ(Valor("SELECT DT_EMISSAO" + chave), "<nulo>");
    // The text joins four columns: N for not synchronised, N for not cancelled, type 56 and
    // document 03000123.
    EXPECT_EQ(Valor("SELECT SINCRONIZADO || CANCELADO || TIPOPEDIDO || CODPEDIDO" + chave), "NN5603000123");
    // The cancelled second line gets no row, and the third keeps its number, so there is a gap and
    // no renumbering.
    EXPECT_EQ(Valor("SELECT LIST(ITEM, ',') FROM (SELECT ITEM FROM CFESATI ORDER BY ITEM)"), "001,003");
    // In SQL a null operand makes the whole joined text null, so the serial is turned into an
    // empty text to keep the CSOSN readable. The line's 000 is stored as 0000.
    EXPECT_EQ(Valor("SELECT CSOSN || '/' || COALESCE(NUMSERIE, '') FROM CFESATI WHERE ITEM = '001'"), "0000/");
}

// The header's ICMS base is the goods' base: a service line adds to the total, never to it.
TEST_F(CFeSat, ServiceLinesStayOutOfTheHeadersIcmsBase) {
    Item("000010", 10, 10).IdItem = 1;
    auto& servico = Item("000030", 1, 50);
    servico.IdItem = 2;
    // Item() types its lines as R even for a product seeded as a service, so the type is set by
    // hand. The header must then show a base of 10 x 10 = 100 and a total of 100 + 50 = 150.
    servico.TipoProd = "S";
    encerramento->SubTotal = 150;
    NaTransacao([&] { Dm().GravaCFeSAT(); });
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRBASEICMS FROM CFESATC"), 100);
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALCUPOM FROM CFESATC"), 150);
}

TEST_F(CFeSat, ComplementAndAuthorisedValuesComeFromTheDocument) {
    // The rows must be there before the document is applied: the module updates them and doesn't
    // create them.
    VendaDeTresItens();
    auto doc = plat::LoadXMLData(kCFe);
    // For a sale the document goes in the first argument and the cancellation stays null. The
    // cancellation further down does the reverse and names the document number.
    NaTransacao([&] { EXPECT_TRUE(Dm().GravaComplementoCFe(doc->DocumentElement(), nullptr, false, "")); });
    EXPECT_EQ(Valor("SELECT STATUS || '|' || CHAVEACESSO || '|' || NUMCUPOMSAT FROM COMPLCFESAT"),
              "A|35260512345678000195590001234560000421234567|000042");
    // The QR text joins five parts with bars: the key without its CFe prefix, date and time run
    // together (20260520 and 103015), the total, the buyer's CPF and the signature.
    EXPECT_EQ(Valor("SELECT QRCODE FROM COMPLCFESAT"),
              "35260512345678000195590001234560000421234567|20260520103015|90.00|12345678909|QRASSINADO");
    // The key is also left on the closing, for the steps that follow in the same sale.
    EXPECT_EQ(encerramento->ChaveAcesso, "35260512345678000195590001234560000421234567");

    NaTransacao([&] { EXPECT_TRUE(Dm().FAtualizaTabelasCFe(doc->DocumentElement())); });
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALITEM FROM CFESATI WHERE ITEM = '001'"), 19);
    // The line's discount is its own plus its share of the subtotal's: 0.50 + 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(Numero("SELECT DESCONTOVLR FROM CFESATI WHERE ITEM = '001'"), 0.75);
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRICMS FROM CFESATI WHERE ITEM = '001'"), 3.42);
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRICMS FROM CFESATI WHERE ITEM = '003'"), 0);
    // PISAliq of 0 falls through to PISOutr; COFINSNT gives nothing.
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRPIS FROM CFESATI WHERE ITEM = '003'"), 0.2);
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRCOFINS FROM CFESATI WHERE ITEM = '003'"), 0);
    EXPECT_EQ(Valor("SELECT NUMCUPOMSAT || '|' || HORAEMISSAO FROM CFESATC"), "000042|10:30:15");
    // The header's PIS base is the sum over the document's lines: 19.00 + 0 = 19.
    EXPECT_DOUBLE_EQ(Numero("SELECT VLRBASEPIS FROM CFESATC"), 19);
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALCUPOM FROM CFESATC"), 90);
    EXPECT_EQ(Valor("SELECT EXTRACT(DAY FROM DT_EMISSAO) || '/' || EXTRACT(MONTH FROM DT_EMISSAO) FROM CFESATC"),
              "20/5");

    // A cancellation keeps its XML on the complement; removing the CF-e takes header and items.
    auto canc = plat::LoadXMLData("<CFeCanc><infCFe><ide><nserieSAT>900001234</nserieSAT></ide></infCFe></CFeCanc>");
    NaTransacao([&] { EXPECT_TRUE(Dm().GravaComplementoCFe(nullptr, canc->DocumentElement(), true, "03000123")); });
    EXPECT_NE(Valor("SELECT CANCELAMENTOXML FROM COMPLCFESAT").find("<CFeCanc>"), std::string::npos);
    // With false, the CF-e is kept and marked cancelled, and goes back to not synchronised. The
    // call with true deletes the header and the items.
    NaTransacao([&] { Dm().CancelaCFeSAT(false); });
    EXPECT_EQ(Valor("SELECT CANCELADO || SINCRONIZADO FROM CFESATC"), "SN");
    NaTransacao([&] { Dm().CancelaCFeSAT(true); });
    EXPECT_EQ(Conta("CFESATC"), 0);
    EXPECT_EQ(Conta("CFESATI"), 0);
}

// Nothing was stored for this sale, so there is no row to update. The module answers false and
// doesn't raise.
TEST_F(CFeSat, WithoutItemRowsTheAuthorisedValuesAreNotWritten) {
    auto doc = plat::LoadXMLData(kCFe);
    EXPECT_FALSE(Dm().FAtualizaTabelasCFe(doc->DocumentElement()));
}

TEST_F(CFeSat, ValuesOfTheDocumentTakeAPointAsDecimalSeparator) {
    // An empty element counts as 0 rather than failing. The sample document has one, the empty
    // vOutro of its first line.
    EXPECT_DOUBLE_EQ(TDmFireBird::ValorXmlParaReal(""), 0);
    EXPECT_DOUBLE_EQ(TDmFireBird::ValorXmlParaReal("1.50"), 1.5);
    EXPECT_DOUBLE_EQ(TDmFireBird::ValorXmlParaReal("1234.5"), 1234.5);
}

TEST_F(CFeSat, SessionRestartMakesTheNextNumberTheOneAsked) {
    till.Params->Pdv = "01";
    Dm().ReiniciaSessaoSat(15);
    // Taking the next number must give exactly 15, so the restart leaves the generator one short
    // of the number asked. Till 01 is padded to four digits in the generator's name.
    EXPECT_EQ(Valor("SELECT GEN_ID(G_SAT_COD_SESSAO_PDV0001, 1) FROM RDB$DATABASE"), "15");
    // Only digits name the generator.
    till.Params->Pdv = "1 RESTART";
    // The till goes into the name of a database object, which can't be passed as a parameter, so a
    // till with other characters is refused before a statement is run.
    EXPECT_THROW(Dm().ReiniciaSessaoSat(3), plat::Exception);
    // An increment of 0 reads the generator without moving it: the refused call left it at 15.
    EXPECT_EQ(Valor("SELECT GEN_ID(G_SAT_COD_SESSAO_PDV0001, 0) FROM RDB$DATABASE"), "15");
}

TEST_F(CFeSat, SerialsOfTheCompanyAndPaymentIdentifiers) {
    // With no serial registered the caller gets an empty list, not a null pointer.
    EXPECT_TRUE(Dm().ListaNumerosSerieSat()->empty());
    till.Executa("INSERT INTO PARASAT (CODEMPRESA, NUMEROSERIE) VALUES ('01', '900001234')");
    till.Executa("INSERT INTO PARASAT (CODEMPRESA, NUMEROSERIE) VALUES ('02', '900009999')");
    // The branch in use is 01, so the serial of company 02 must not appear.
    auto lista = Dm().ListaNumerosSerieSat();
    ASSERT_EQ(lista->size(), 1u);
    EXPECT_EQ((*lista)[0], "900001234");
}

// ---- Series-D invoice ---------------------------------------------------------------------

TEST_F(VendaEletronica, SeriesDOrderAndInvoiceOfASaleAndTheirUndoing) {
    till.Dispositivo->numeroNF = "000321";
    Item("000010", 2, 30).IdItem = 1;
    auto& cancelado = Item("000011", 1, 5);
    cancelado.IdItem = 2;
    cancelado.Cancelado = true;
    Item("000012", 1, 40).IdItem = 3;
    encerramento->Cliente->CodCliente = "000001";
    // The total comes from the closing: 110 less the discount of 10 gives 100. The order, the
    // invoice and the J1 record below must agree on it.
    encerramento->SubTotal = 110;
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 10;
    encerramento->VlrDinheiro = 100;
    // The order is written before the invoice, in one transaction, so a failure in either leaves
    // neither behind.
    NaTransacao([&] {
        Dm().GravaPedidoSerieD();
        Dm().GravaNotaSerieD();
    });
    EXPECT_EQ(Valor("SELECT LIST(CODPROD || ':' || CODTRIBUT || ':' || CFOP, ',') FROM (SELECT * FROM PEDIDOI WHERE "
                    "TIPOPEDIDO = '51' AND CODPEDIDO = '03000123' ORDER BY SEQUENCIA)"),
              "000010:041:5929,000012:041:5929");
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALPEDIDO FROM PEDIDOC WHERE TIPOPEDIDO = '51' AND CODPEDIDO = '03000123'"), 100);
    EXPECT_EQ(Valor("SELECT CODPRAZO FROM PEDIDOC WHERE TIPOPEDIDO = '51'"), "000");
    EXPECT_EQ(Conta("NFSAIDI WHERE SERIE = 'D' AND NUMNF = '000321' AND CODPEDIDO = '03000123'"), 2);
    const std::string nota = " FROM NFSAIDC WHERE SERIE = 'D' AND NUMNF = '000321'";
    // The volumes are the live units: 2 of 000010 and 1 of 000012 make 3, without the cancelled
    // line.
    EXPECT_DOUBLE_EQ(Numero("SELECT QTDVOLUMES" + nota), 3);
    EXPECT_DOUBLE_EQ(Numero("SELECT TOTALNF" + nota), 100);
    EXPECT_DOUBLE_EQ(Numero("SELECT DESCONTOVLR" + nota), 10);
    EXPECT_DOUBLE_EQ(Numero("SELECT OUTRASDESPESAS" + nota), 0);
    // The first line is worth 2 x 30 = 60 against 100, so its share is 60 percent.
    EXPECT_DOUBLE_EQ(Numero("SELECT PERCRATEIOITEM FROM NFSAIDI WHERE CODPROD = '000010'"), 60);
    EXPECT_EQ(Valor("SELECT INDTIPODESC || ORDEMDESCACRESC FROM ECF_REGISTROJ1 WHERE NUMNOTAFISCAL = '000321'"), "VD");
    EXPECT_DOUBLE_EQ(Numero("SELECT VALORTOTLIQ FROM ECF_REGISTROJ1 WHERE NUMNOTAFISCAL = '000321'"), 100);
    // Here the live lines are numbered afresh, 001 and 002, unlike the CF-e items, which keep the
    // sale's own numbers and leave a gap.
    EXPECT_EQ(Valor("SELECT LIST(ITEM, ',') FROM (SELECT ITEM FROM ECF_REGISTROJ2 ORDER BY ITEM)"), "001,002");
    EXPECT_TRUE(Dm().ExisteNotaFiscal("01", "000321", "D"));
    EXPECT_FALSE(Dm().ExisteNotaFiscal("01", "000322", "D"));

    // The two are undone differently: the order is deleted with its items, while the invoice stays
    // as a row marked cancelled and not synchronised.
    NaTransacao([&] {
        Dm().ExcluiPedidoSerieD();
        Dm().CancelaNotaSerieD();
    });
    EXPECT_EQ(Conta("PEDIDOC WHERE TIPOPEDIDO = '51'"), 0);
    EXPECT_EQ(Conta("PEDIDOI WHERE TIPOPEDIDO = '51'"), 0);
    EXPECT_EQ(Valor("SELECT CANCELADO || SINCRONIZADO" + nota), "SN");
}

// ---- Pre-sale payments --------------------------------------------------------------------

TEST_F(VendaEletronica, PreSalePaymentsComeIntoTheClosing) {
    ImportaPedido();
    encerramento->Pedido->ID_DAVPV = "0000005";
    // Both discounts apply to each unit: 10 less 5 percent (0.50) less 1 is 8.50, and 2 of them
    // make 17.
    till.Executa("INSERT INTO DAVPV_TICKET (CODEMPRESA, ID_DAVPV, QUANTIDADE, VALORUNITARIO, DESCONTOPERC, "
                 "DESCONTOVALOR) VALUES ('01', '0000005', 2, 10, 5, 1)");
    // Three cheques, CH100, CH50 and CH25, whose values should add up to 175 in the closing.
    for (const char* v : {"100", "50", "25"})
        till.Executa(std::string("INSERT INTO DAVPV_CHEQUE (ID_DAVPV, CODEMPRESA, CODBANCO, NUMCHEQUE, VLRCHEQUE, "
                                 "DT_EMISSAO) VALUES ('0000005', '01', '001', 'CH") +
                     v + "', " + v + ", '2026-05-20')");
    // Credit and cash start with amounts of their own, so the test can see which loader overwrites
    // when the pre-sale has nothing of its kind.
    encerramento->VlrCredito = 33;
    encerramento->VlrDinheiro = 7;
    Dm().CarregaDinheiroDavPv(*encerramento);
    Dm().CarregaTicketDavPv(*encerramento);
    Dm().CarregaChequesDavPv(*encerramento);
    Dm().CarregaCreditosDavPv(*encerramento);
    EXPECT_DOUBLE_EQ(encerramento->VlrTicket, 17);
    EXPECT_DOUBLE_EQ(encerramento->VlrCheque, 175);
    ASSERT_TRUE(encerramento->Cheques);
    EXPECT_EQ(encerramento->Cheques->Count(), 3);
    EXPECT_EQ(encerramento->Cheques->GetItem(0)->GetDt_emissao(), "20/05/2026");
    // Nothing of cash in the pre-sale: the amount stays; the credit is always reset.
    EXPECT_DOUBLE_EQ(encerramento->VlrDinheiro, 7);
    EXPECT_DOUBLE_EQ(encerramento->VlrCredito, 0);
    EXPECT_EQ(encerramento->Creditos->Count(), 0);
}

TEST_F(VendaEletronica, ReservedQuantityMustMatchExactly) {
    till.Executa("INSERT INTO RESERVASC (CODRESERVA, CODEMPRESA, CODPEDIDO) VALUES (1, '01', '00000077')");
    till.Executa("INSERT INTO RESERVASI (CODRESERVA, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) VALUES (1, '000010', "
                 "'0000', 1, 2)");
    auto& p = Item("000010", 2);
    // The line's Item matches the reservation's SEQUENCIA, so both name the same reserved line.
    p.Item = 1;
    EXPECT_TRUE(Dm().VerificaQuantidadeItemPedido(&p, "00000077"));
    // A thousandth below the reserved 2 is already refused: the comparison allows no tolerance.
    p.Quantidade = 1.999;
    EXPECT_FALSE(Dm().VerificaQuantidadeItemPedido(&p, "00000077"));
    EXPECT_FALSE(Dm().VerificaQuantidadeItemPedido(&p, "00000078"));
}

// ---- Reservation release ------------------------------------------------------------------

class Reserva : public VendaEletronica {
protected:
    void SetUp() override {
        VendaEletronica::SetUp();
        till.Executa("INSERT INTO RESERVASC (CODRESERVA, CODEMPRESA, CODPEDIDO) VALUES (7, '01', '00000077')");
        // Reserved under grade 0042, but the blocked stock inserted below for 000011 is on 0000.
        // The product has grade mode 2, so the release must use the default grade to find it.
        till.Executa("INSERT INTO RESERVASI (CODRESERVA, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) VALUES (7, "
                     "'000011', '0042', 1, 2)");
        // Product 000012 has grade mode 1, so its blocked stock is kept on the reserved grade
        // itself, 0001.
        till.Executa("INSERT INTO RESERVASI (CODRESERVA, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) VALUES (7, "
                     "'000012', '0001', 2, 3)");
        // A service can be in a reservation too. Its blocked quantity must not be touched by the
        // release.
        till.Executa("INSERT INTO RESERVASI (CODRESERVA, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) VALUES (7, "
                     "'000030', '0000', 3, 1)");
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, QUANTBLOQUEADA) VALUES ('000011', '01', "
                     "'0000', 5)");
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, QUANTBLOQUEADA) VALUES ('000012', '01', "
                     "'0001', 3)");
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, QUANTBLOQUEADA) VALUES ('000030', '01', "
                     "'0000', 1)");
        // The lots differ in one thing each: L1 is of type 55 with a reserved quantity, L2 has
        // none reserved and L3 is of type 56. The product code is inserted before each closing
        // bracket, so L1 ends with 'L1', '000011').
        for (const char* l : {"('00000077', '01', '55', 2, 'L1')", "('00000077', '01', '55', 0, 'L2')",
                              "('00000077', '01', '56', 2, 'L3')"})
            till.Executa(std::string("INSERT INTO LOTEMOVBAIXA (DOCUMENTO, CODEMPRESA, TIPOMOV, QUANTRESERVADA, "
                                     "CODLOTE, CODPROD) VALUES ") + std::string(l).insert(std::string(l).size() - 1,
                                                                                          ", '000011'"));
    }
};

TEST_F(Reserva, ReleaseGivesBackTheBlockedQuantitiesOnTheRightGrade) {
    NaTransacao([&] { Dm().ExcluiReserva("00000077"); });
    EXPECT_EQ(Conta("RESERVASC"), 0);
    EXPECT_EQ(Conta("RESERVASI"), 0);
    // 5 blocked less the 2 reserved leaves 3. Product 000012 goes from 3 to 0, and the service
    // keeps its 1.
    EXPECT_DOUBLE_EQ(Numero("SELECT QUANTBLOQUEADA FROM COMPPROD WHERE CODPROD = '000011'"), 3);
    EXPECT_DOUBLE_EQ(Numero("SELECT QUANTBLOQUEADA FROM COMPPROD WHERE CODPROD = '000012'"), 0);
    EXPECT_DOUBLE_EQ(Numero("SELECT QUANTBLOQUEADA FROM COMPPROD WHERE CODPROD = '000030'"), 1);
    // L1 alone goes: a lot row needs type 55 and a reserved quantity above 0 to be removed.
    EXPECT_EQ(Valor("SELECT LIST(CODLOTE, ',') FROM (SELECT CODLOTE FROM LOTEMOVBAIXA ORDER BY CODLOTE)"), "L2,L3");
}

TEST_F(Reserva, WithoutHeaderOnlyTheLotReservationsGo) {
    // No reservation exists for order 00000078, so the call must end without an error and leave
    // the other order's lines alone.
    NaTransacao([&] { Dm().ExcluiReserva("00000078"); });
    EXPECT_EQ(Conta("RESERVASI"), 3);
    // L1 is moved to the order without a header, to show that its lot reservation is still removed
    // while the blocked stock stays at 5.
    till.Executa("UPDATE LOTEMOVBAIXA SET DOCUMENTO = '00000078' WHERE CODLOTE = 'L1'");
    NaTransacao([&] { Dm().ExcluiReserva("00000078"); });
    EXPECT_EQ(Conta("LOTEMOVBAIXA WHERE CODLOTE = 'L1'"), 0);
    EXPECT_DOUBLE_EQ(Numero("SELECT QUANTBLOQUEADA FROM COMPPROD WHERE CODPROD = '000011'"), 5);
}

TEST_F(Reserva, AFailedUpdateLeavesReservationAndBlockedStockAsTheyWere) {
    TDmFireBird& dm = Dm();
    auto outra = till.Banco().Connect();
    outra->StartTransaction(1);
    // The second connection holds the stock row of 000012, so the release fails on that product.
    // Whatever was already given back for 000011 has to be undone with it.
    outra->ExecuteDirect("UPDATE COMPPROD SET ESTOQUE = 1 WHERE CODPROD = '000012'");
    std::string erro;
    try {
        NaTransacao([&] { dm.ExcluiReserva("00000077"); });
    } catch (const plat::Exception& e) {
        erro = e.what();
    }
    outra->Rollback(1);
    outra->Close();
    // Just the start of the message is compared, since the reason after it comes from the
    // database.
    EXPECT_EQ(erro.rfind("Ocorreu um erro ao tentar atualizar a quantidade bloqueada na tabela CompProd.\rMotivo: ", 0),
              0u)
        << erro;
    EXPECT_EQ(Conta("RESERVASC"), 1);
    EXPECT_EQ(Conta("RESERVASI"), 3);
    EXPECT_DOUBLE_EQ(Numero("SELECT QUANTBLOQUEADA FROM COMPPROD WHERE CODPROD = '000011'"), 5);
    EXPECT_EQ(Conta("LOTEMOVBAIXA"), 3);
}

// ---- Sequences, kits and imported orders ---------------------------------------------------

TEST_F(VendaEletronica, LiquidationOrderSkipsNumbersUsedInEitherTable) {
    // The generator's next number is 100. That is taken in the first table and 101 in the second,
    // both by company 01. Number 102 is used by company 02 only, so it is free here.
    till.Executa("SET GENERATOR G_ORDEMLIQRECEBER TO 99");
    till.Executa("INSERT INTO LIQRECEBERCHEQUEPRE (CODEMPRESA, ORDEMLIQRECEBER) VALUES ('01', 100)");
    till.Executa("INSERT INTO LIQRECEBERCHEQUEPRECABEC (CODEMPRESA, ORDEMLIQRECEBER) VALUES ('01', 101)");
    till.Executa("INSERT INTO LIQRECEBERCHEQUEPRE (CODEMPRESA, ORDEMLIQRECEBER) VALUES ('02', 102)");
    EXPECT_EQ(Dm().ProximaOrdemLiqReceber(), 102);
    EXPECT_EQ(Dm().ProximaSequenciaEnceliq(), 1);
}

TEST_F(VendaEletronica, KitOfACouponIsDeletedAndTheOthersRenumbered) {
    for (const char* k : {"('01', '56', '03000123', 1, 10)", "('01', '56', '03000123', 2, 11)",
                          "('01', '56', '03000123', 3, 12)", "('02', '56', '03000123', 3, 13)"})
        till.Executa(std::string("INSERT INTO DOCUMENTOKIT (CODEMPRESA, TIPODOCTO, CODDOCTO, IDSEQKIT, ID_KIT) VALUES ") +
                     k);
    NaTransacao([&] {
        // The deletion comes first and frees number 2, which the third kit then takes: 1, 2, 3
        // becomes 1, 2. The third kit of company 02 has the same document and must keep its
        // number.
        Dm().ExcluiKitsDocumento("03000123", 2);
        Dm().RenumeraKitsDocumento("03000123", 2);
    });
    EXPECT_EQ(Valor("SELECT LIST(IDSEQKIT || ':' || ID_KIT, ',') FROM (SELECT * FROM DOCUMENTOKIT WHERE CODEMPRESA = "
                    "'01' ORDER BY IDSEQKIT)"),
              "1:10,2:12");
    EXPECT_EQ(Valor("SELECT IDSEQKIT FROM DOCUMENTOKIT WHERE CODEMPRESA = '02'"), "3");
}

TEST_F(VendaEletronica, OneKitRecordPerKitSoldInTheCoupon) {
    auto kit = [&](const std::string& cod, int idKit, int seq, bool cancelado = false) {
        classProduto::TProduto& p = Item(cod, 1);
        p.KitCab->Id_kit = idKit;
        // The header's figures differ from the line's quantity of 1, so the sum checked later
        // shows where they came from: 2 x 1000000 + 15.5 x 100 + 1 = 2001551 for each record.
        p.KitCab->Quantidade = 2;
        p.KitCab->Pcounitario = 15.5;
        p.KitCab->Vlrdesconto = 1;
        p.IdSeqKit = seq;
        p.Cancelado = cancelado;
    };
    kit("000041", 10, 1);
    kit("000042", 10, 1);        // the same kit sold once: one record
    kit("000041", 10, 2);        // sold a second time
    kit("000042", 11, 3, true);  // a cancelled line names no kit
    kit("000010", 0, 4);         // a sequence without a kit header id
    kit("000011", 12, 0);        // a kit header without a sequence
    // The controller writes through the program's data module.
    struct TDevolve {
        // Runs however the test ends, a failed assertion included, so the global module is gone
        // before the fixture and its database are.
        ~TDevolve() { DefineDmPdvFisc(nullptr); }
    } devolve;
    // Drops the global module, then hands the fixture's one over, making it if needed. The
    // reference stays good, as the object itself doesn't move. From here on till.Dm is empty, so
    // Dm() must not be used: it would make a second module.
    auto instala = [&]() -> TDmFireBird& {
        DefineDmPdvFisc(nullptr);
        TDmFireBird& dm = till.Dm ? *till.Dm : till.CriaDm();
        DefineDmPdvFisc(std::move(till.Dm));
        return dm;
    };
    // Does what NaTransacao does, but on the global module. The fixture's helper would start the
    // transaction on another one.
    auto grava = [&] {
        TDmFireBird& dm = *static_cast<TDmFireBird*>(DmPdvFisc());
        dm.IniciaTransacao(1);
        try {
            dm.GravaDocumentosKitCupom();
        } catch (...) {
            dm.CancelaTransacao(1);
            throw;
        }
        dm.ConfirmaTransacao(1);
    };
    instala();
    grava();
    EXPECT_EQ(Valor("SELECT LIST(IDSEQKIT || ':' || ID_KIT, ',') FROM (SELECT * FROM DOCUMENTOKIT WHERE CODEMPRESA = "
                    "'01' AND TIPODOCTO = '56' AND CODDOCTO = '" + till.Controle->getNumeroDocumento() +
                    "' ORDER BY IDSEQKIT)"),
              "1:10,2:10");
    // The kit's sale figures come from its header.
    EXPECT_DOUBLE_EQ(Numero("SELECT SUM(QUANTIDADE * 1000000 + PCOUNITARIO * 100 + VLRDESCONTO) FROM DOCUMENTOKIT"),
                     2 * (2000000 + 1550 + 1));

    // A record the base refuses stops the whole list, with the reason.
    till.Executa("DELETE FROM DOCUMENTOKIT");
    DefineDmPdvFisc(nullptr);  // the base's new rule reaches a module attached after it
    // Sequence 1 is accepted and sequence 2 refused, so the failure comes after a record was
    // already written. The count of 0 at the end shows that the rollback took that one as well.
    till.Executa("ALTER TABLE DOCUMENTOKIT ADD CONSTRAINT CK_DOCUMENTOKIT_TESTE CHECK (IDSEQKIT <> 2)");
    instala();
    try {
        grava();
        FAIL() << "the refused record did not raise";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar documento do kit: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(Conta("DOCUMENTOKIT"), 0);
}

TEST_F(VendaEletronica, DavIdIsSearchedByItsLastSevenDigits) {
    // The last seven digits are kept, and shorter numbers are filled with zeros on the left. The
    // leading % lets anything stand before them, so 12345678 also finds the stored 92345678.
    EXPECT_EQ(TDmFireBird::PadraoIdDav("12345678"), "%2345678");
    EXPECT_EQ(TDmFireBird::PadraoIdDav("123"), "%0000123");
    till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('000001', 'VENDEDOR')");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, ID_DAVPV, CODCLIENTE, CODVENDEDOR, TIPODAV, "
                 "TOTALPEDIDO, FATURADO) VALUES ('01', '55', '00000077', '92345678', '000001', '000001', 'P', 40, 'S')");
    plat::db::TDataSet lista;
    // The blank date masks and empty texts stand for filters not filled in, which must not narrow
    // the search.
    Dm().BuscaDavsParaImportacao("12345678", "/  /", "/  /", "", "", "", "01", lista);
    ASSERT_EQ(lista.RecordCount(), 1);
    EXPECT_EQ(lista.FieldByName("CODPEDIDO").AsString(), "00000077");
}

TEST_F(VendaEletronica, ImportedItemsCheckFollowsTheBranchSetting) {
    ImportaPedido();
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) "
                 "VALUES ('01', '55', '00000077', '000010', '0000', 1, 1)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE) "
                 "VALUES ('01', '55', '00000077', '000012', '0000', 2, 1)");
    // One of the order's two items is in the sale, so the check finds 000012 missing.
    Item("000010", 1);
    till.Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', "
                 "'VALIDAITENSIMPORTADOSECF', 'I', 1)");
    // The settings are cached, so each change of the branch's value below is followed by a reset,
    // or the check would go on with the previous one.
    TParametrosBO::ResetInstance();
    EXPECT_FALSE(Dm().ValidaItensImportados());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "Não foram importados todos os itens do PDV.");

    // For the same missing item the value decides the reaction: 1 shows the message and answers
    // false, 2 raises, and 3 accepts the sale.
    till.Executa("UPDATE PARADIVEMP SET CAMPOINTEGER = 2");
    TParametrosBO::ResetInstance();
    EXPECT_THROW(Dm().ValidaItensImportados(), plat::Exception);
    till.Executa("UPDATE PARADIVEMP SET CAMPOINTEGER = 3");
    TParametrosBO::ResetInstance();
    EXPECT_TRUE(Dm().ValidaItensImportados());
    // With the second item sold as well, nothing is missing, and even the strict value 2 lets the
    // sale through.
    Item("000012", 1);
    till.Executa("UPDATE PARADIVEMP SET CAMPOINTEGER = 2");
    TParametrosBO::ResetInstance();
    EXPECT_TRUE(Dm().ValidaItensImportados());
}

TEST_F(VendaEletronica, ExchangeCouponValidity) {
    // The day is the test's own: read here and by the module from the real clock, it could change
    // between the reads.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    // The coupons are stored under till 0003, so the setting 03 has to be padded to four digits to
    // find them.
    till.Params->Pdv = "03";
    const std::string hoje = plat::FormatDateTime("yyyy-mm-dd", plat::Date());
    const std::string ontem = plat::FormatDateTime("yyyy-mm-dd", plat::IncDay(plat::Date(), -1));
    till.Executa("INSERT INTO CUPOMTROCA (CODEMPRESA, NUMCUPOMTROCA, PDV, VALIDADE) VALUES ('01', 'T1', '0003', '" +
                 ontem + "')");
    till.Executa("INSERT INTO CUPOMTROCA (CODEMPRESA, NUMCUPOMTROCA, PDV, VALIDADE) VALUES ('01', 'T2', '0003', '" +
                 hoje + "')");
    // This coupon has no expiry date, and that counts as valid.
    till.Executa("INSERT INTO CUPOMTROCA (CODEMPRESA, NUMCUPOMTROCA, PDV, CUPOM) VALUES ('01', 'T3', '0003', '000123')");
    EXPECT_FALSE(Dm().VerificaValidadeCupomTroca("T1"));
    // The expiry day itself still counts: a coupon valid until today is accepted, and one valid
    // until yesterday is refused.
    EXPECT_TRUE(Dm().VerificaValidadeCupomTroca("T2"));
    EXPECT_TRUE(Dm().VerificaValidadeCupomTroca("T3"));
    // No coupon T9 exists, and the check still answers true: it refuses a coupon found to be
    // expired, not an unknown one.
    EXPECT_TRUE(Dm().VerificaValidadeCupomTroca("T9"));
    EXPECT_EQ(Dm().BuscaCupomFiscalTroca("", "T3"), "000123");
}

} // namespace
