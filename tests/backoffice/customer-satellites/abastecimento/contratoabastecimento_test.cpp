/*
 * Checks the contract's rules and its storage without a screen: the text functions for plates and
 * numbers first, then saving, deleting and reading against the database. Each storage test starts
 * from the contract stored by the fixture and looks at what the call changed and what it left
 * alone. A save replaces the contract and its three lists in one transaction, so the tests also
 * look for a transaction left open.
 */
#include "backoffice/customer-satellites/abastecimento/contratoabastecimento.h"

#include "core/bancotela.h"
#include "backoffice/customer-satellites/abastecimento/comum.h"

namespace {

// FormataPlaca works on its argument in place and fills the message only for a refusal, so each
// case compares one or the other. Blanks around the plate are dropped and both forms pass, three
// letters with four digits and the one with a letter among the digits.
TEST(CelulasContrato, PlatesAreCheckedAndWrittenWithTheirHyphen) {
    struct Caso {
        const char* digitado;
        bool aceita;
        const char* resultado;  // the plate, or the message
    } casos[] = {
        {"abc1234", true, "ABC-1234"},  {"ABC-1234", true, "ABC-1234"},    {" abc1d23 ", true, "ABC-1D23"},
        {"ABC-123", false, "Placa inválida!"}, {"ABC12345", false, "Placa inválida!"},
        {"ABC123", false, "Placa inválida!"},  {"   ", false, "A placa não pode ficar em branco!"},
    };
    for (const auto& c : casos) {
        std::string placa = c.digitado, mensagem;
        EXPECT_EQ(abastecimento::FormataPlaca(placa, mensagem), c.aceita) << c.digitado;
        EXPECT_EQ(c.aceita ? placa : mensagem, c.resultado) << c.digitado;
    }
}

// An accepted number is rewritten in place and rounded, 12,3456 becoming 12,346; a refused text is
// left as typed. The sign is not judged here, so -1 passes.
TEST(CelulasContrato, NumbersTakeThreeDecimalsWithTheComma) {
    struct Caso {
        const char* digitado;
        bool aceita;
        const char* resultado;
    } casos[] = {{"2,5", true, "2,500"}, {"0", true, "0,000"}, {"-1", true, "-1,000"}, {"12,3456", true, "12,346"},
                 {"abc", false, "abc"}};
    for (const auto& c : casos) {
        std::string t = c.digitado;
        EXPECT_EQ(abastecimento::FormataNumero3(t), c.aceita) << c.digitado;
        EXPECT_EQ(t, c.resultado) << c.digitado;
    }
}

class Contratos : public mvtest::Abastecimento {
protected:
    // The smallest contract for customer 1, dated differently from the stored 05/01/2025, so the
    // date tells whether a save took effect.
    TContratoAbastecimento Base() {
        TContratoAbastecimento c;
        c.codCliente = "00000001";
        c.dataAut = "01/02/2025";
        return c;
    }
};

// The lists passed to a save are the complete new state, not additions: three empty ones remove
// the stored vehicle, price and product.
TEST_F(Contratos, SavingWithEmptyListsDeletesTheCustomersChildRows) {
    ContratoGravado();
    auto c = Base();
    c.tipoPagto = 1;
    c.codPrazo = "007";
    GravaContratoAbastecimento(*con, DbMirvano().IdTransacao(), false, c, {}, {}, {});
    for (const char* t : {"CLIENTEPLACA", "CLIENTEPROM", "PRODUTOAUT"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CODCLIENTE = '00000001'"), 0) << t;
    EXPECT_EQ(Valor("SELECT DATAAUT FROM CLIENTEAUT WHERE CODCLIENTE = '00000001'"), "01/02/2025");
    // The save must finish its own transaction and leave none open for the next caller.
    EXPECT_FALSE(con->InTransaction());
}

// The contract, the vehicle and the promotional price are valid; only the authorised product
// fails. Everything written along with it has to be undone, the removal of the old rows included.
TEST_F(Contratos, AFailedChildInsertLeavesTheStoredContractAsItWas) {
    ContratoGravado();
    Exec("CREATE EXCEPTION EX_RECUSA 'recusado'");
    // The trigger makes the database itself refuse product 000012, so the failure comes in the
    // middle of the save and not from a check before it.
    Exec("CREATE TRIGGER TR_RECUSA FOR PRODUTOAUT BEFORE INSERT AS BEGIN IF (NEW.CODPROD = '000012') THEN "
         "EXCEPTION EX_RECUSA; END");
    auto c = Base();
    c.usaVale = true;
    c.tipoPagto = 0;
    c.diaVenc = 9;
    EXPECT_THROW(GravaContratoAbastecimento(*con, DbMirvano().IdTransacao(), false, c, {{"BBB-2222", "VAN"}},
                                            {{"000011", 3, 1, 10}}, {{"000012", 0, 1, 1}}),
                 std::exception);
    EXPECT_FALSE(con->InTransaction());
    // Every value differs from what the failed save carried, so any part that had been kept would
    // show here.
    EXPECT_EQ(Valor("SELECT DATAAUT FROM CLIENTEAUT WHERE CODCLIENTE = '00000001'"), "05/01/2025");
    EXPECT_EQ(Valor("SELECT TIPOPAGTO FROM CLIENTEAUT WHERE CODCLIENTE = '00000001'"), "1");
    EXPECT_EQ(Valor("SELECT PLACA FROM CLIENTEPLACA WHERE CODCLIENTE = '00000001'"), "AAA-1111");
    EXPECT_EQ(Valor("SELECT CODPROD FROM CLIENTEPROM WHERE CODCLIENTE = '00000001'"), "000010");
    EXPECT_EQ(Valor("SELECT CODPROD FROM PRODUTOAUT WHERE CODCLIENTE = '00000001'"), "000011");
}

// Saves the same contract three times, each with another payment type, and each step builds on the
// columns left by the one before.
TEST_F(Contratos, ThePaymentTypeDecidesWhichColumnsAreWritten) {
    ContratoGravado();
    auto c = Base();
    // A term keeps the stored due day and fortnightly flag.
    c.tipoPagto = 1;
    c.codPrazo = "007";
    // The 3 is there to be ignored: the stored due day must stay at 20.
    c.diaVenc = 3;
    GravaContratoAbastecimento(*con, DbMirvano().IdTransacao(), false, c, {}, {}, {});
    EXPECT_EQ(Valor("SELECT DIAVENC FROM CLIENTEAUT"), "20");
    EXPECT_EQ(Valor("SELECT PAGTOQUINZENAL FROM CLIENTEAUT"), "S");
    // A fixed day empties the term.
    c.tipoPagto = 0;
    c.diaVenc = 10;
    GravaContratoAbastecimento(*con, DbMirvano().IdTransacao(), false, c, {}, {}, {});
    EXPECT_EQ(Valor("SELECT COALESCE(CODPRAZO, '') FROM CLIENTEAUT"), "");
    EXPECT_EQ(Valor("SELECT DIAVENC FROM CLIENTEAUT"), "10");
    EXPECT_EQ(Valor("SELECT COALESCE(PAGTOQUINZENAL, '') FROM CLIENTEAUT"), "");
    // A weekday is stored 1 (Sunday) to 7; the other types store 0.
    c.tipoPagto = 2;
    c.diaSemanal = 6;
    GravaContratoAbastecimento(*con, DbMirvano().IdTransacao(), false, c, {}, {}, {});
    EXPECT_EQ(Valor("SELECT DIASEMANAL FROM CLIENTEAUT"), "6");
    // The weekday save leaves the due day at the 10 written by the save before it.
    EXPECT_EQ(Valor("SELECT DIAVENC FROM CLIENTEAUT"), "10");
}

// Only customer 1 has rows, so the tables are counted without a filter and must all be empty.
TEST_F(Contratos, DeletionTakesTheContractAndItsLists) {
    ContratoGravado();
    ExcluiContratoAbastecimento(*con, DbMirvano().IdTransacao(), "00000001");
    for (const char* t : {"CLIENTEAUT", "CLIENTEPLACA", "CLIENTEPROM", "PRODUTOAUT"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
}

// Each read opens the query it is given and returns whether it found a row, so the fields can be
// used at once after a true result.
TEST_F(Contratos, ReadsFilterByCustomerAndPeriod) {
    ContratoGravado();
    Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, DATAAUT, TIPOPAGTO) VALUES ('00000002', '2025-03-01', 1)");
    plat::db::Query q(*con);
    // An empty customer code means no filter by customer; the period of January then leaves out
    // the contract of 1 March.
    EXPECT_TRUE(FMontaSqlClienteAut(q, "", "01/01/2025", "31/01/2025"));
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "POSTO AMIGO");
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_FALSE(FMontaSqlClienteAut(q, "00000003"));
    EXPECT_TRUE(FMontaSqlPrecoProm(q, "00000001", "000010", "0000"));
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "OLEO MOTOR");
    EXPECT_TRUE(FMontaSqlProdutoAut(q, "00000001"));
    // The plate narrows the search within the customer, so an unknown one finds nothing although
    // the customer has a vehicle.
    EXPECT_FALSE(FMontaSqlClientePlaca(q, "00000001", "ZZZ-9999"));
}

} // namespace
