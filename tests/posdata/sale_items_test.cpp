// The items of a sale at the till on embedded databases: the coupon header and item rows with
// their mirrors, the printer's confirmation, the stock movements through the stand-in procedure
// (kits, lots, serials, retries on a held row), the return of a cancelled coupon and the scripted
// front end playing whole sales on the fixture's device.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/base/exception.h"
#include "core/funcoes.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "devices/eletronicos/controlenfce.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "statutory/davemitidos.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/itensvendidos.h"
#include "support/frentecaixa.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Reads over a connection of its own, so it sees only what the tested code has already committed.
// The answer is -1 when the query returns no row, which keeps a missing row apart from a stored
// zero in the comparisons.
double NumeroNuloZero(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    double r = -1;
    {
        // The inner block destroys the query before its connection is closed below.
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        if (!q.Eof()) r = q.Fields(0).AsFloat();
    }
    c->Close();
    return r;
}

// Holds one till with seeded products, an operator and a closing attached to the device. Tests put
// items in the global sale list, call the data module inside a transaction, commit, and then check
// the tables with separate queries. Transactions are opened by the helpers or the test, because
// GravaItemVenda and GravaMvGeral are called with one already running.
class ItensVenda : public ::testing::Test {
protected:
    void SetUp() override {
        // The write-off service keeps the DAO of the connection it first met.
        TItemBaixarBO::ResetInstance();
        // The sale list is global and outlives a test, so it is emptied both here and in TearDown.
        // A leftover item would shift the indices, and with them the item numbers that the tests
        // expect.
        ColProdutos().Clear();
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        // CLIENTEAV is the customer recorded when the closing has none of its own. The header test
        // and the movement test both expect this 000001.
        till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001', CONTROLESERIE = 'S'");
        Produto("000010", "CANETA", "R");
        Produto("000020", "CADERNO", "R");
        Produto("000030", "SERVICO", "S");
        Produto("000040", "KIT ESCOLAR", "R");
        Produto("000041", "LAPIS", "R", 2);
        Produto("000042", "BORRACHA", "R", 3);
        Produto("000043", "REGUA", "R", 4);
        // These rows give the quantities per kit as 1, 2 and 3, so selling two kits has to move 2,
        // 4 and 6 of the components.
        till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000041', 1)");
        till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000042', 2)");
        till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000040', '000043', 3)");
        Produto("000050", "REMEDIO", "R");
        Produto("000060", "CELULAR", "R");
        // Product 000010 is the one product seeded with a stock row. Its 50 units let the tests
        // check the decrease to 49 and give a second connection a row to hold.
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000010', '01', '0000', 50)");
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->CodVendedor = "000003";
        till.Controle->operador = operador;
        encerramento = std::make_unique<TEncerramento>();
        encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
        // With this switch off, GravaMvGeral writes no movement and no serial, so the stock tests
        // need it on from the start.
        encerramento->TipoOperacao->AtualEst = true;
        // The device keeps a plain pointer while the fixture owns the closing. TearDown has to
        // clear it, because the closing is destroyed before the till.
        till.Dispositivo->Encerramento = encerramento.get();
        // The header stores this number padded to six digits, 17 becoming 000017.
        till.Dispositivo->Ccf = 17;
        till.Dispositivo->horaCupom = "10:20:30";
    }
    void TearDown() override {
        // The device pointer is null after the test that installs an NFC-e control in place of the
        // printer, hence the check.
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
        TItemBaixarBO::ResetInstance();
    }

    // The price is cut to a whole number before it goes into the statement, so 2.5 would be stored
    // as 2. Tests that need cents set the price on the list item instead.
    void Produto(const std::string& cod, const std::string& descricao, const std::string& tipo, double preco = 10) {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES ('" +
                     cod + "', '" + descricao + "', 'S', '" + tipo + "', " + std::to_string(static_cast<int>(preco)) +
                     ", 'UN', 2)");
    }

    // Reuses the module the till already holds and asks for a new one only when there is none, so
    // one test works with one module throughout.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }
    // The scripted front end is built on first use and keeps working on the same module, control
    // and device. It dereferences the device, so it can't be first called once that pointer has
    // been cleared.
    mvtest::TFrenteCaixaRoteiro& Frente() {
        if (!frente) frente = std::make_unique<mvtest::TFrenteCaixaRoteiro>(Dm(), *till.Controle, *till.Dispositivo);
        return *frente;
    }

    // A line of the sale list made the current item, without the lookup.
    classProduto::TProduto& Item(const std::string& cod, double quantidade, double preco = 10) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = cod;
        p->Descricao = "ITEM " + cod;
        p->Quantidade = quantidade;
        p->PrecoUnit = preco;
        p->UnidadeSaida = "UN";
        p->CodAliquota = "01";
        p->Aliquota = 18;
        // The type is fixed here whatever PRODUTO holds for the code. A test about services has to
        // overwrite it on the returned item.
        p->TipoProd = "R";
        // The list takes ownership. The returned reference stays usable until the list is cleared.
        classProduto::TProduto* r = ColProdutos().Add(std::move(p));
        // The item number written to the database is the position plus one: the first item has
        // index 0 and becomes '001', the second has index 1 and becomes '002'.
        till.Controle->DefineIndiceItemAtual(ColProdutos().Count() - 1);
        return *r;
    }
    // Returns what GravaItemVenda answers: true when this item also created the coupon header,
    // false for later items. There is no rollback here, so a test that expects an exception calls
    // GravaItemVenda directly and cancels the transaction itself.
    bool Grava() {
        Dm().IniciaTransacao(1);
        const bool r = Dm().GravaItemVenda();
        Dm().ConfirmaTransacao(1);
        return r;
    }
    // Rolls back before passing an exception on, so a failed movement leaves neither partial rows
    // nor an open transaction for the next step.
    void MovimentaItem(int indice) {
        Dm().IniciaTransacao(1);
        try {
            Dm().GravaMvGeral(indice);
        } catch (...) {
            Dm().CancelaTransacao(1);
            throw;
        }
        Dm().ConfirmaTransacao(1);
    }

    // Declared first so that it is destroyed last: the front end below works on objects that
    // belong to the till.
    TTillFixture till;
    plat::ScopedRecordingSleeper pausas;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> encerramento;
    std::unique_ptr<mvtest::TFrenteCaixaRoteiro> frente;
};

// Selects the one coupon that the tests sell, company 01, till 0003, coupon 000123. It starts with
// a space and WHERE, so it can follow a table name directly, and callers narrow it by appending
// AND conditions.
const std::string kChave = " WHERE CODEMPRESA = '01' AND PDV = '0003' AND CUPOM = '000123'";

TEST_F(ItensVenda, FirstItemCreatesTheHeaderAndBothMirrorsLaterItemsDoNotAndARepeatRaises) {
    Item("000010", 1);
    EXPECT_TRUE(Grava());
    EXPECT_EQ(Valor(till, "SELECT FLAG FROM ENCERRA" + kChave), "N");
    EXPECT_EQ(Valor(till, "SELECT CCF FROM ENCERRA" + kChave), "000017");
    EXPECT_EQ(Valor(till, "SELECT HORA FROM ENCERRA" + kChave), "10:20:30");
    // No customer was set on the closing, so the header takes the default from PARAFAT.
    EXPECT_EQ(Valor(till, "SELECT CODCLIENTE FROM ENCERRA" + kChave), "000001");
    EXPECT_EQ(Valor(till, "SELECT CODVENDEDOR FROM ENCERRA" + kChave), "000003");
    EXPECT_EQ(Conta(till, "ESPELHOENCERRA" + kChave), 1);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave + " AND ITEM = '001'"), 1);
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave + " AND ITEM = '001'"), 1);
    EXPECT_EQ(Valor(till, "SELECT CHAR_LENGTH(MD5) FROM ESPELHOVENDPDV" + kChave), "32");

    Item("000020", 2);
    EXPECT_FALSE(Grava());
    EXPECT_EQ(Conta(till, "ENCERRA" + kChave), 1);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave), 2);

    // Points back at the first item without adding another one, so the next recording asks for
    // number 001 again.
    till.Controle->DefineIndiceItemAtual(0);
    Dm().IniciaTransacao(1);
    try {
        Dm().GravaItemVenda();
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Item 001 já existe no banco de dados");
    }
    // The refused recording is rolled back here, so the transaction doesn't stay open after the
    // test.
    Dm().CancelaTransacao(1);
}

// A coupon's items recorded in one transaction, as the closing of a sale whose items the device
// already printed records them: one line and one mirror row per item, and a repeated item raises
// before anything of it is written, whatever the earlier items of the transaction answered.
class ItensNumaTransacao : public ItensVenda {
protected:
    // Records the items at `indices` of the sale list inside one transaction, confirming each; the
    // message of the first failure, empty when none.
    std::string GravaNaTransacao(std::initializer_list<int> indices) {
        std::string erro;
        Dm().IniciaTransacao(1);
        // A failure doesn't stop the loop: the items after it are still recorded in the same
        // transaction, which shows whether one refused item disturbs the others.
        for (int i : indices) {
            till.Controle->DefineIndiceItemAtual(i);
            try {
                Dm().GravaItemVenda();
                // Skipped when the recording raises, so a refused item is not confirmed a second
                // time.
                Dm().ConfirmaImpressaoItem(i);
            } catch (const plat::Exception& e) {
                if (erro.empty()) erro = e.what();
            }
        }
        // Commits even after a failure, so the counts that follow show exactly what a refused item
        // left behind.
        Dm().ConfirmaTransacao(1);
        return erro;
    }
};

TEST_F(ItensNumaTransacao, EachItemOfANewCouponWritesOneLineAndOneMirrorAndARepeatRaises) {
    Item("000010", 1);
    Item("000020", 2);
    Item("000010", 3);
    // Indices 0, 1 and 2 write items 001, 002 and 003. The fourth entry goes back to index 1 and
    // is refused as 002. Product 000010 is on two lines without conflict, because a repeat is
    // judged by item number and not by product.
    EXPECT_EQ(GravaNaTransacao({0, 1, 2, 1}), "Item 002 já existe no banco de dados");
    EXPECT_EQ(Conta(till, "ENCERRA" + kChave), 1);
    EXPECT_EQ(Conta(till, "ESPELHOENCERRA" + kChave), 1);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave), 3);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave + " AND FLAG = 'S'"), 3);
    // The line still has its first quantity of 2, so the refused repeat neither replaced it nor
    // added to it.
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave + " AND ITEM = '002' AND CODPROD = '000020' AND QUANTIDADE = 2"), 1);
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 3);
    for (const char* item : {"001", "002", "003"})
        EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave + " AND ITEM = '" + item + "' AND CHAR_LENGTH(MD5) = 32"), 1)
            << item;
}

// Rows a coupon left in the base without its header (an earlier run that did not roll back) are
// found item by item: a mirror row is replaced, not doubled, and a line raises.
TEST_F(ItensNumaTransacao, LeftoverRowsOfTheCouponAreFoundEvenWhenItsHeaderIsNew) {
    // The grade is taken from the item itself so that the old mirror row seeded below carries the
    // same grade as the row the recording will write.
    const std::string grade = Item("000010", 1).GetCodGrade();
    Item("000020", 2);
    Item("000010", 3);
    till.Executa("INSERT INTO ESPELHOVENDPDV (PDV, CUPOM, ITEM, CODPROD, CODGRADE, CODEMPRESA, MD5) VALUES ('0003', "
                 "'000123', '002', '000020', '" + grade + "', '01', 'VELHO')");
    EXPECT_EQ(GravaNaTransacao({0, 1, 2}), "");
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 3);
    // Three mirror rows in total with a new digest on 002 means that the old row was replaced. A
    // second insert would have given four.
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave + " AND ITEM = '002' AND MD5 <> 'VELHO'"), 1);

    till.Executa("DELETE FROM ESPELHOVENDPDV");
    till.Executa("DELETE FROM ESPELHOENCERRA");
    till.Executa("DELETE FROM VENDPDV WHERE ITEM <> '003'");
    till.Executa("DELETE FROM ENCERRA");
    EXPECT_EQ(GravaNaTransacao({0, 1, 2}), "Item 003 já existe no banco de dados");
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave), 3);
    // Items 001 and 002 bring their mirrors, while 003 is refused before its mirror is written.
    // That gives three lines but only two mirrors.
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 2);
}

// A line written for the coupon outside the item's recording (the interface's own insert) counts
// for the items recorded after it in the same transaction.
TEST_F(ItensNumaTransacao, ALineInsertedDirectlyInTheTransactionCountsForTheNextItems) {
    Item("000010", 1);
    Item("000020", 2);
    Dm().IniciaTransacao(1);
    till.Controle->DefineIndiceItemAtual(0);
    EXPECT_TRUE(Dm().GravaItemVenda());
    // Inserts the line of the second item without going through GravaItemVenda. Anything that call
    // remembers about the coupon's lines within the transaction has to take this one into account.
    Dm().PAtualizaVendPDV("I", 1);
    till.Controle->DefineIndiceItemAtual(1);
    try {
        Dm().GravaItemVenda();
        // ADD_FAILURE lets the test go on to the commit below, whereas FAIL would leave the
        // function with the transaction open.
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Item 002 já existe no banco de dados");
    }
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave), 2);
    // The second mirror comes from the direct insert, since the refused recording writes nothing.
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 2);
}

// The item's mirror carries the machine's printer row as it is when the item's transaction runs: a
// change of the row between two coupons is in the next one's digest.
TEST_F(ItensVenda, TheItemsMirrorTakesThePrinterRowAsItIsInEachTransaction) {
    const std::string maquina = plat::Copy(till.Dispositivo->getNumeroCaixa(), 2, 3);
    // The machine number is padded on the left to three digits, so "3" would become "003". The
    // std::min keeps the unsigned subtraction from wrapping round when the number is longer than
    // that.
    till.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, MFADICIONAL, MODELO) VALUES ('" +
                 std::string(3 - std::min<size_t>(3, maquina.size()), '0') + maquina + "', '01', 'A', 'MOD1')");
    // Reads the printer row once before any sale. If the recording reused this reading, the change
    // of MODELO further down would not show in the digest.
    ASSERT_NE(Dm().BuscaEcfUtilizado(maquina), nullptr);
    Item("000010", 1);
    // Records the same item again from a clean state and returns its digest. The header stays, so
    // only the first call creates it. Without the deletes the second call would be refused as a
    // repeat of item 001.
    auto grava = [&] {
        till.Executa("DELETE FROM ESPELHOVENDPDV" + kChave);
        till.Executa("DELETE FROM VENDPDV" + kChave);
        Grava();
        return Valor(till, "SELECT MD5 FROM ESPELHOVENDPDV" + kChave);
    };
    const std::string primeiro = grava();
    ASSERT_EQ(primeiro.size(), 32u);
    // An unchanged row must give the same digest twice. Only then does a different digest after
    // the update prove that MODELO is part of it.
    EXPECT_EQ(grava(), primeiro);
    till.Executa("UPDATE PDVFISC SET MODELO = 'MOD2'");
    EXPECT_NE(grava(), primeiro);
    // Restoring the old value brings the first digest back, so the digest depends on the row's
    // content and not on the fact that it was updated.
    till.Executa("UPDATE PDVFISC SET MODELO = 'MOD1'");
    EXPECT_EQ(grava(), primeiro);
}

TEST_F(ItensVenda, ItemRowDescriptionTotaliserReferenceAndPrinterConfirmation) {
    struct Caso {
        std::string referencia, esperado;
    };
    // Both references have 13 characters and differ only in the letter A. The all-digit one is
    // stored and the other is left blank, so length alone doesn't decide.
    for (const Caso& c : {Caso{"7891000315507", "7891000315507"}, Caso{"78910A0315507", ""}}) {
        ColProdutos().Clear();
        // Each case records item 001 again, which would raise while the previous line exists.
        till.Executa("DELETE FROM VENDPDV");
        auto& p = Item("000010", 3, 2.5);
        p.CodigoNcm = "12345678";
        p.Referencia = c.referencia;
        Grava();
        EXPECT_EQ(Valor(till, "SELECT REFERENCIA FROM VENDPDV" + kChave), c.esperado) << c.referencia;
    }
    // The NCM code goes in front of the description between the marks: 12345678 and "ITEM 000010"
    // become "##12345678#ITEM 000010".
    EXPECT_EQ(Valor(till, "SELECT DESCRICAO FROM VENDPDV" + kChave), "##12345678#ITEM 000010");
    // Joins the rate code 01, the letter T and the rate with two decimals and no separator, 18
    // becoming 1800.
    EXPECT_EQ(Valor(till, "SELECT TOTALIZADORICMS FROM VENDPDV" + kChave), "01T1800");
    EXPECT_EQ(Valor(till, "SELECT FLAG FROM VENDPDV" + kChave), "N");

    Dm().IniciaTransacao(1);
    Dm().ConfirmaImpressaoItem(0);
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT FLAG FROM VENDPDV" + kChave), "S");
    // The confirmation also records the item's total, 3 units at 2.5 giving 7.5.
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT TOTALITEMIMPRESSORA FROM VENDPDV" + kChave), 7.5);

    // An electronic document writes only the items-sold row.
    till.Executa("UPDATE VENDPDV SET FLAG = 'N'");
    till.Controle->DocumentoEletronico = true;
    // The count is taken just before the call because the earlier recordings and confirmation may
    // already have added rows. Only the increase of one matters.
    const int antes = Dm().KbmItensVendidos->RecordCount();
    Dm().ConfirmaImpressaoItem(0);
    EXPECT_EQ(Dm().KbmItensVendidos->RecordCount(), antes + 1);
    EXPECT_EQ(Valor(till, "SELECT FLAG FROM VENDPDV" + kChave), "N");
}

TEST_F(ItensVenda, CancelledItemMarksTheRowAndRewritesItsMirror) {
    Item("000010", 1);
    Grava();
    const std::string antes = Valor(till, "SELECT MD5 FROM ESPELHOVENDPDV" + kChave);
    Dm().IniciaTransacao(1);
    // Both updates address the item by its index in the sale list and run in one transaction. The
    // checks look at their joint result: the line marked as cancelled and a single mirror with a
    // different digest.
    Dm().PAtualizaVendPDV("E", 0);
    Dm().PAtualizaVendPDV("X", 0);
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM VENDPDV" + kChave), "S");
    EXPECT_NE(Valor(till, "SELECT MD5 FROM ESPELHOVENDPDV" + kChave), antes);
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 1);
}

// The log table DIARIOPGRAVAMVGERAL gets one row for each movement, so its row count shows how
// many times stock was moved.
TEST_F(ItensVenda, KitMovesEachComponentOnceAndASecondCallWritesNothing) {
    Item("000040", 2);
    MovimentaItem(0);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL"), 3);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE PCODGRADE = '0000' AND POPERACAO = 'I' AND PTIPOMOV = '56'"), 3);
    // Two kits with 2 of this component each give 4, and the next component gives 2 times 3, which
    // is 6.
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT PQUANTIDADE FROM DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000042'"), 4);
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT PQUANTIDADE FROM DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000043'"), 6);
    // The kit's own code is not moved. A check for earlier movements that looked only for the kit
    // would find none and move the components twice.
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000040'"), 0);
    // Only the components were moved: the second call finds them.
    MovimentaItem(0);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL"), 3);

    Item("000010", 1);
    MovimentaItem(1);
    MovimentaItem(1);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000010'"), 1);
    // Starting from 50, two calls for one unit leave 49 and not 48: the second call finds the
    // movement of the first.
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT ESTOQUE FROM COMPPROD WHERE CODPROD = '000010'"), 49);
}

TEST_F(ItensVenda, ServicesAndOperationsThatDoNotMoveStockWriteNothingSerialsIncluded) {
    auto& servico = Item("000030", 1);
    // Item marks every product as "R", so the service type has to be set on the list item too.
    servico.TipoProd = "S";
    MovimentaItem(0);
    auto& celular = Item("000060", 1);
    celular.ControleSerie = "S";
    celular.Seriais = std::make_unique<TColSerial>();
    auto s = std::make_unique<TSerial>();
    s->SetNumero("IMEI1");
    celular.Seriais->adicionar(std::move(s));
    // Turned off only after the serial is attached, so an empty CONTSER shows that the switch also
    // holds back serials, not just quantities.
    encerramento->TipoOperacao->AtualEst = false;
    MovimentaItem(1);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL"), 0);
    EXPECT_EQ(Conta(till, "CONTSER"), 0);

    // The same item is moved again with the switch on. Now the serial is written, so the zeros
    // above came from the switch and not from incomplete data. Its ID_ITEM is 2 because the item
    // stands at index 1.
    encerramento->TipoOperacao->AtualEst = true;
    MovimentaItem(1);
    EXPECT_EQ(Conta(till, "CONTSER WHERE TIPOMOV = '56' AND NUMSERIE = 'IMEI1' AND MOVATUAL = 'S' AND ID_ITEM = 2"),
              1);
}

TEST_F(ItensVenda, HeldStockRowIsRetriedAskingEveryTenAttemptsAndNoGivesUp) {
    // The answers are used in order: Yes to the question after ten attempts, so the retries go on,
    // and No after twenty, which ends them with the exception.
    till.Mensagens->script = {plat::MsgButton::Yes, plat::MsgButton::No};
    Item("000010", 1);
    TDmFireBird& dm = Dm();
    auto outra = till.Banco().Connect();
    // The second connection changes the stock row and doesn't commit, so the row stays held during
    // all the till's attempts.
    outra->StartTransaction(1);
    outra->ExecuteDirect("UPDATE COMPPROD SET ESTOQUE = 40 WHERE CODPROD = '000010'");
    dm.IniciaTransacao(1);
    try {
        dm.GravaMvGeral(0);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // Searching from position 0 for a match at 0 is a starts-with test. Only the prefix is
        // checked, as what follows it comes from the failure itself.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao baixar estoque:\r", 0), 0u) << e.what();
    }
    dm.CancelaTransacao(1);
    // The holder rolls back, so its stock value of 40 is never stored.
    outra->Rollback(1);
    outra->Close();
    // Has to stop the test when the count is wrong, because the two messages are read by index
    // next.
    ASSERT_EQ(till.Mensagens->shown.size(), 2u);
    EXPECT_EQ(till.Mensagens->shown[0].text,
              "Erro ao Baixar Estoque:\rDeadlock após 10 tentativas.\rDeseja continuar tentando?");
    EXPECT_EQ(till.Mensagens->shown[1].text,
              "Erro ao Baixar Estoque:\rDeadlock após 20 tentativas.\rDeseja continuar tentando?");
    // Nineteen pauses between twenty attempts (none after the last), each 100 to 599 ms.
    EXPECT_EQ(pausas->waits.size(), 19u);
    for (int w : pausas->waits) {
        EXPECT_GE(w, 100);
        EXPECT_LE(w, 599);
    }
}

// The closing moves each line once, marked with its item, whatever moved before it: a product
// sold on two lines moves twice, and a second run of the closing (the document has movements
// then) moves nothing again.
TEST_F(ItensVenda, TheClosingMovesEachLineOnceMarkedWithItsItemAndARerunMovesNothing) {
    Item("000010", 1);
    Item("000020", 2);
    Item("000010", 1);
    // Both passes have the same expectations: the first must write three movements and the second
    // must leave them at three.
    for (int vez = 0; vez < 2; ++vez) {
        Dm().IniciaTransacao(1);
        Dm().GravaMvGeralItens();
        Dm().ConfirmaTransacao(1);
        EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE POPERACAO = 'I'"), 3) << vez;
        // The document number joins the last two digits of the till with the coupon, 0003 and
        // 000123 giving 03000123. The inner query sorts by item so that LIST builds its text in a
        // fixed order.
        EXPECT_EQ(Valor(till, "SELECT LIST(ID_ITEM || ':' || TRIM(CODPROD), ' ') FROM (SELECT ID_ITEM, CODPROD FROM "
                              "MVGERAL WHERE DOCUMENTO = '03000123' ORDER BY ID_ITEM)"),
                  "1:000010 2:000020 3:000010")
            << vez;
    }
}

TEST_F(ItensVenda, LotsOfOneProductAndLotAddUpAndTheCancelledCouponReturnsItsStock) {
    // Two lines sell the same product from the same lot, 2 units and then 3, each lot taking
    // exactly the quantity of its line.
    for (double q : {2.0, 3.0}) {
        auto& p = Item("000050", q);
        p.Lotes = std::make_unique<TColLotes>();
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = "01";
        l->CodProd = "000050";
        l->CodLote = "L1";
        l->QtdBaixada = q;
        p.Lotes->adicionar(std::move(l));
    }
    Dm().IniciaTransacao(1);
    Dm().GravaMvGeralItens();
    Dm().ConfirmaTransacao(1);
    // The lot is kept as one row per document with the sum of 5, not as one row per line.
    EXPECT_EQ(Conta(till, "LOTEMOVBAIXA"), 1);
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT QUANTIDADE FROM LOTEMOVBAIXA WHERE DOCUMENTO = '03000123' AND TIPOMOV = '56'"), 5);

    Dm().IniciaTransacao(1);
    Dm().EstornaEstoqueItens();
    Dm().ConfirmaTransacao(1);
    // The return is booked per line. The two sale lines give two "E" movements even though their
    // lot shares a single row.
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE POPERACAO = 'E' AND PCODPROD = '000050'"), 2);
}

// Cancelling a coupon of any document kind returns a serial sold to the coupon's customer: the
// serial is available again and the stock return is booked to that customer. Each kind finds the
// customer where it records it: the fiscal printer in ENCERRA by coupon, the CF-e (SAT or MF-e)
// in its order "56", the NFC-e in its note (by the note's number, not the 6-digit coupon).
TEST_F(ItensVenda, CancelledCouponReturnsItsSerialToItsCustomerOnEveryDocumentKind) {
    enum class Tipo { Impressora, Sat, MFe, NFCe };
    struct Caso {
        const char* nome;
        Tipo tipo;
    };
    // The NFC-e replaces the fixture's printer, so it comes last.
    for (const Caso& c : {Caso{"fiscal printer", Tipo::Impressora}, Caso{"SAT", Tipo::Sat}, Caso{"MF-e", Tipo::MFe},
                          Caso{"NFC-e", Tipo::NFCe}}) {
        SCOPED_TRACE(c.nome);
        ColProdutos().Clear();
        // All kinds share one database, so the rows of the previous kind have to go. An old return
        // in the log could otherwise pass for the one being tested.
        for (const char* t : {"CONTSER", "PEDIDOC", "DIARIOPGRAVAMVGERAL", "ENCERRA", "NFSAIDC"})
            till.Executa(std::string("DELETE FROM ") + t);
        // At most one of the three switches is on. With all of them off the sale belongs to the
        // fiscal printer.
        till.Params->UsaSatCfe = c.tipo == Tipo::Sat;
        till.Params->UsaMFe = c.tipo == Tipo::MFe;
        till.Params->UsaNFCe = c.tipo == Tipo::NFCe;
        till.Params->SerieNFCe = c.tipo == Tipo::NFCe ? "10" : "";
        // The sale's document: till and coupon, or the NFC-e's series and note.
        const std::string documento = c.tipo == Tipo::NFCe ? "10000123" : "03000123";
        // The customer is recorded only where this kind looks for it; the others hold a decoy.
        const auto cliente = [&](Tipo t) { return c.tipo == t ? std::string("000777") : std::string("000888"); };
        till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CODCLIENTE) VALUES ('01', '0003', '000123', '" +
                     cliente(Tipo::Impressora) + "')");
        // SAT and MF-e look in the same order, so both need the real customer here. The helper
        // above compares with a single kind and can't express that.
        till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '56', "
                     "'03000123', '" +
                     (c.tipo == Tipo::Sat || c.tipo == Tipo::MFe ? std::string("000777") : std::string("000888")) +
                     "')");
        // The note number is stored with eight digits, while the control below is given "123". The
        // series is stored in the form that converteSerie produces, so the lookup has to convert
        // both before it can match.
        till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '00000123', '" +
                     TFuncoes::converteSerie("10", true, false) + "', '" + cliente(Tipo::NFCe) + "')");
        if (c.tipo == Tipo::NFCe) {
            auto nfce = std::make_unique<TControleNFCe>();
            nfce->setSerie("10");
            nfce->setNumeroNota("123");
            DefineImpressoraFiscal(std::move(nfce));
            // The fixture's printer has been replaced, so the pointer to it is cleared rather than
            // left for TearDown to use.
            till.Dispositivo = nullptr;
        }
        // Puts the serial in the state a finished sale leaves: sold under type 56, in this
        // document, to the real customer.
        till.Executa("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, MOVATUAL) "
                     "VALUES ('SN-1', '000060', '01', '56', '" + documento + "', '000777', 'S')");
        auto& p = Item("000060", 1);
        p.ControleSerie = "S";
        auto serial = std::make_unique<TSerial>();
        serial->SetNumero("SN-1");
        p.Seriais->adicionar(std::move(serial));
        Dm().IniciaTransacao(1);
        Dm().EstornaEstoqueItens();
        Dm().ConfirmaTransacao(1);
        EXPECT_EQ(Conta(till, "CONTSER WHERE NUMSERIE = 'SN-1' AND TIPOMOV = '56'"), 0);
        // A lookup in the wrong table would find the decoy and book the return to 000888.
        EXPECT_EQ(Valor(till, "SELECT PCODIGOAGENTE FROM DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000060'"), "000777");
    }
    till.Params->UsaSatCfe = false;
    till.Params->UsaMFe = false;
    till.Params->UsaNFCe = false;
    till.Params->SerieNFCe.clear();
}

TEST_F(ItensVenda, MovementsGoToTheCustomerUnlessSalesAreGrouped) {
    Item("000010", 1);
    // Moved before the closing has a customer, so the movement is first booked to the default
    // 000001.
    MovimentaItem(0);
    encerramento->Cliente = std::make_unique<ClassCliente::TCliente>();
    encerramento->Cliente->CodCliente = "000777";
    till.Params->AgruparVendas = "S";
    // With grouping on, the call leaves the movement as it was, even though the closing now has a
    // customer.
    Dm().GravaMovimentoAgente();
    EXPECT_EQ(Valor(till, "SELECT CODIGOAGENTE FROM MVGERAL WHERE CODPROD = '000010'"), "000001");
    // With grouping off, the same call changes the movement already written to the closing's
    // customer, 000777.
    till.Params->AgruparVendas = "N";
    Dm().IniciaTransacao(1);
    Dm().GravaMovimentoAgente();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT CODIGOAGENTE FROM MVGERAL WHERE CODPROD = '000010'"), "000777");
}

TEST_F(ItensVenda, ScriptedFrontEndPlaysAWholeSaleThatAgreesWithTheDevice) {
    mvtest::TFrenteCaixaRoteiro& f = Frente();
    // Completes each item with its rate, since the seeded products carry none.
    auto tributa = [](classProduto::TProduto& p) {
        p.CodAliquota = "01";
        p.Aliquota = 18;
    };
    EXPECT_TRUE(f.VendeItem("000010", 1, tributa));
    EXPECT_FALSE(f.VendeItem("000020", 1, tributa));
    f.VendeItem("000040", 2, tributa);
    f.VendeItem("000050", 2, [&](classProduto::TProduto& p) {
        tributa(p);
        p.Lotes = std::make_unique<TColLotes>();
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = "01";
        l->CodProd = "000050";
        l->CodLote = "L9";
        l->QtdBaixada = 2;
        p.Lotes->adicionar(std::move(l));
    });
    f.VendeItem("000060", 1, [&](classProduto::TProduto& p) {
        tributa(p);
        p.ControleSerie = "S";
        p.Seriais = std::make_unique<TColSerial>();
        auto s = std::make_unique<TSerial>();
        s->SetNumero("IMEI9");
        p.Seriais->adicionar(std::move(s));
    });
    // The argument is a zero-based index, so this cancels item 002, product 000020. It comes
    // before the stock movement, which then has to leave that product out.
    f.CancelaItem(1);
    f.MovimentaEstoque();

    mvtest::TJixImpTeste& d = *till.Dispositivo;
    // A cancelled item still counts as sold: five sold and one cancelled leave the four valid
    // lines checked below.
    EXPECT_EQ(d.ItensVendidos, 5);
    EXPECT_EQ(d.ItensCancelados, 1);
    EXPECT_EQ(Valor(till, "SELECT COO FROM ENCERRA" + kChave), d.getNumeroCupom());
    EXPECT_EQ(Valor(till, "SELECT CCF FROM ENCERRA" + kChave), "000017");
    // The number of rows is compared with the device's own counter, so database and printer have
    // to agree on the sale.
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave), d.ItensVendidos);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave + " AND FLAG = 'S' AND CANCELADO = 'N'"), 4);
    EXPECT_EQ(Conta(till, "VENDPDV" + kChave + " AND CANCELADO = 'S'"), d.ItensCancelados);
    EXPECT_EQ(Conta(till, "ESPELHOVENDPDV" + kChave), 5);
    EXPECT_EQ(Valor(till, "SELECT NUMSERIE FROM VENDPDV" + kChave + " AND ITEM = '005'"), "IMEI9");
    // Kit components, the plain item, the lot item and the serial item; not the cancelled one.
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE POPERACAO = 'I'"), 6);
    EXPECT_EQ(Conta(till, "DIARIOPGRAVAMVGERAL WHERE PCODPROD = '000020'"), 0);
    EXPECT_EQ(Conta(till, "LOTEMOVBAIXA WHERE CODLOTE = 'L9' AND QUANTIDADE = 2"), 1);
    EXPECT_EQ(Conta(till, "CONTSER WHERE NUMSERIE = 'IMEI9' AND ID_ITEM = 5"), 1);
}

TEST(FechamentoInstrucoes, EncefatFormsAndTermsWithoutInstalments) {
    TTillFixture till;
    till.SemeiaParametros();
    till.Executa("UPDATE PARAFAT SET PRAZOSSEMPARCELAS = '010;020'");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.PrazoSemParcelas("010"));
    EXPECT_TRUE(dm.PrazoSemParcelas("020"));
    // "01" and "10" both occur inside the text 010;020, but neither is an entry of it. The list
    // has to be compared entry by entry, as a plain text search would accept them.
    EXPECT_FALSE(dm.PrazoSemParcelas("01"));
    EXPECT_FALSE(dm.PrazoSemParcelas("10"));
    std::string r;
    // When the second argument equals the last one, the first is returned alone. Otherwise it is
    // put in front with a slash, as in 02/123. The result variable is overwritten each time, not
    // extended.
    TDmFireBird::ConcatenaComBarra("123", "01", r, "01");
    EXPECT_EQ(r, "123");
    TDmFireBird::ConcatenaComBarra("123", "02", r, "01");
    EXPECT_EQ(r, "02/123");

    TEncerramento enc;
    // The closing is a local that dies before the till, so the device's pointer to it is cleared
    // at the end of the test.
    till.Dispositivo->Encerramento = &enc;
    till.Params->UsaFechamentoCaixaporEcf = 1;
    const std::string simples = dm.SqlGravaEncefat();
    EXPECT_NE(simples.find("TURNO"), std::string::npos);
    EXPECT_EQ(simples.find("CONTROLE"), std::string::npos);
    // The commas around the name make sure that a whole column is matched and not part of a longer
    // name.
    EXPECT_EQ(simples.find(", CONVENIO,"), std::string::npos);
    // This builder leaves its statement in the SqlPedidoC member, whereas SqlGravaEncefat returns
    // its own.
    dm.SqlGravaPedidoC();
    EXPECT_NE(dm.SqlPedidoC.find("TURNO, CONTROLE"), std::string::npos);
    enc.Cartoes = std::make_unique<TColCartoes>();
    // One card without any values is enough to bring the CONVENIO column into the statement.
    // MATRICULA still stays out.
    enc.Cartoes->Add(new TCartao());
    const std::string longa = dm.SqlGravaEncefat();
    EXPECT_NE(longa.find(", CONVENIO,"), std::string::npos);
    EXPECT_EQ(longa.find("MATRICULA"), std::string::npos);
    enc.Cartoes->Limpa();
    till.Dispositivo->Encerramento = nullptr;
}

TEST_F(ItensVenda, BillingHeaderOfACashCouponWritesTermZeroAndTheSurcharge) {
    encerramento->VlrDinheiro = 30;
    // The indicator decides which column receives the amount. With "A" the 2 goes to VLRACRESCIMO
    // and VLRDESCONTO stays at 0.
    encerramento->IndicadorDescAcresc = "A";
    encerramento->VlrDescAcresc = 2;
    Dm().IniciaTransacao(1);
    Dm().GravaEncefat();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT CODPRAZO FROM ENCEFAT WHERE CODPEDIDO = '03000123' AND TIPOPEDIDO = '56'"), "000");
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT VLRDESCONTO FROM ENCEFAT"), 0);
    EXPECT_DOUBLE_EQ(NumeroNuloZero(till, "SELECT VLRACRESCIMO FROM ENCEFAT"), 2);
}

// A card of administrator "0001" settled by the TEF client.
std::unique_ptr<TCartao> CartaoComVias(const std::string& identificacao, double valor, bool comVias) {
    auto c = std::make_unique<TCartao>();
    c->Codigo = "0001";
    // The added spaces check that the identification is trimmed when stored, as the tests look for
    // it without them.
    c->Identificacao = " " + identificacao + " ";
    c->ValorTotal = valor;
    c->NomeRede = "REDE";
    c->Documento = "DOC" + identificacao;
    c->Data = "20/05/2026";
    c->Hora = "10:11:12";
    c->Dados = {"000-000 = CRT", "001-000 = 1"};
    // Without receipts both pointers stay null, and the receipt columns are then expected to be
    // NULL rather than empty text.
    if (comVias) {
        c->ViaCliente = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"VIA CLIENTE"});
        c->ViaLojista = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"VIA LOJA"});
    }
    return c;
}

TEST(TransacoesCartao, RecordCancelReadByCouponAndDocument) {
    TTillFixture till("", "[TEF]\nUSAAPICAPPTA=1\n");
    till.SemeiaParametros();
    // Its code is the one that the cards built by CartaoComVias carry.
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, BANDEIRA) VALUES ('0001', '1', 'VISA', 9)");
    TDmFireBird& dm = till.CriaDm();
    ASSERT_TRUE(till.Params->UsaApiCappta);
    EXPECT_EQ(dm.RetornaRedeTefConfigurada(), "Cappta");
    auto a = CartaoComVias("A1", 10, true);
    auto b = CartaoComVias("B2", 20, false);
    // The last argument comes back from the reading as Liquidacao, false for this card and true
    // for the next one.
    dm.GravaTransacaoCartao(a.get(), "000123", false);
    dm.GravaTransacaoCartao(b.get(), "000123", true);
    EXPECT_EQ(Valor(till, "SELECT PENDENTE FROM ENCCARTAO WHERE IDENTIFICACAO = 'A1'"), "1");
    EXPECT_EQ(Valor(till, "SELECT PDV FROM ENCCARTAO WHERE IDENTIFICACAO = 'A1'"), "0003");
    EXPECT_EQ(Conta(till, "ENCCARTAO WHERE IDENTIFICACAO = 'B2' AND VIACLIENTE IS NULL AND VIALOJISTA IS NULL AND "
                          "VIARESUMIDA IS NULL"),
              1);
    // A1 was stored first but gets the lower number. Reading B2 first therefore shows that the
    // list is ordered by COO from high to low, not by order of insertion.
    till.Executa("UPDATE ENCCARTAO SET COO = '000050' WHERE IDENTIFICACAO = 'A1'");
    till.Executa("UPDATE ENCCARTAO SET COO = '000060' WHERE IDENTIFICACAO = 'B2'");

    auto lidos = dm.BuscaCartoesCupom("000123", false, "", false);
    ASSERT_EQ(lidos->Count(), 2);
    EXPECT_EQ(lidos->GetItem(0)->Identificacao, "B2");
    EXPECT_TRUE(lidos->GetItem(0)->Liquidacao);
    EXPECT_EQ(lidos->GetItem(1)->Identificacao, "A1");
    EXPECT_DOUBLE_EQ(lidos->GetItem(1)->ValorTotal, 10);
    lidos->Limpa();

    // "DC" and a document read by document in the current till.
    auto porDocumento = dm.ListaCartoesCupom("DCDOCA1");
    ASSERT_EQ(porDocumento->Count(), 1);
    ASSERT_NE(porDocumento->GetItem(0)->ViaCliente, nullptr);
    EXPECT_EQ(porDocumento->GetItem(0)->ViaCliente->at(0), "VIA CLIENTE");
    porDocumento->Limpa();
    // Under another till the document is still found by the second reading; an empty document
    // finds nothing.
    till.Executa("UPDATE ENCCARTAO SET PDV = '0009' WHERE IDENTIFICACAO = 'A1'");
    auto outroPdv = dm.BuscaCartoesCupom("DCDOCA1", false, "", false);
    EXPECT_EQ(outroPdv->Count(), 1);
    outroPdv->Limpa();
    auto venda = dm.BuscaCartoesVenda("", "", "", "");
    EXPECT_EQ(venda->Count(), 0);
    venda->Limpa();

    // The identification is passed with spaces and still matches the trimmed value in the table.
    // Both cards belong to coupon 000123, so A1 has to stay as it was for the cancellation to be
    // limited to one card.
    dm.CancelaTransacaoCartao("000123", " B2 ", "");
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCCARTAO WHERE IDENTIFICACAO = 'B2'"), "S");
    EXPECT_EQ(Valor(till, "SELECT PENDENTE FROM ENCCARTAO WHERE IDENTIFICACAO = 'B2'"), "0");
    EXPECT_EQ(Valor(till, "SELECT CANCELADO FROM ENCCARTAO WHERE IDENTIFICACAO = 'A1'"), "N");
}

} // namespace
