/*
 * Drives TDocurecDao against a real database, from working out the key of the sale an item came
 * from to reducing that sale's instalments and undoing it. Item type and number become a key such
 * as OS123, and the rows whose NUMDOCORIG holds that key are abated, oldest first; with no such
 * rows the value is refunded in cash. DuasParcelas must therefore be given the key that the item
 * built by Troca leads to, and AbreCaixa has to run before a refund. Results are mostly read back
 * with SQL, and several tests also check who ends the transaction.
 */
#include <gtest/gtest.h>

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/vendas.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/docurec.h"
#include "backoffice/exchanges/docurecdao.h"
#include "backoffice/exchanges/troca.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// Provides the three ingredients of these tests: an exchange held in memory, the instalments it
// may reduce, and an open till.
class Docurec : public mvtest::AmbienteTroca {
protected:
    // Nothing is stored in the database, so a test that works from the exchange's id must insert
    // TROCA_CAB and TROCA_ITEM itself. The item belongs to the header's list, and the pointer from
    // Add is only borrowed to fill it in.
    std::unique_ptr<TTroca_cab> Troca(const std::string& id, const std::string& tipo, const std::string& numero,
                                      double valor, const std::string& cliente = "00000123") {
        auto cab = std::make_unique<TTroca_cab>();
        cab->Idtroca = id;
        cab->Codempresa = "01";
        cab->Codcliente = cliente;
        TTroca_item* item = cab->GetItens()->Add();
        item->Idtroca = id;
        item->Iditemtroca = 1;
        item->Codprod = "000001";
        item->Valor = valor;
        item->Codempresadoctoorigem = "01";
        item->Tipodoctoorigem = tipo;
        item->Coddoctoorigem = numero;
        item->Codclienteorigem = cliente;
        return cab;
    }
    // Two instalments of 100 under a key, the first due earlier; the second has a slip not yet
    // remitted, which is what makes the order's open total show.
    void DuasParcelas(const std::string& chave, const std::string& cliente = "00000123") {
        Executa(*con, {
            "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_EMISSAO,"
            " DT_VENCIMENTO, VALORVENDA, VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, GEROUREMESSA) VALUES ('01', '" +
                chave + cliente.substr(5) + "A', '" + cliente + "', 'DP', '" + chave +
                "', '1', '2025-02-01', '2025-03-01', 200, 100, 0, 0, 0, 'N')",
            "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_EMISSAO,"
            " DT_VENCIMENTO, VALORVENDA, VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, GEROUREMESSA)"
            " VALUES ('01', '" + chave + cliente.substr(5) + "B', '" + cliente + "', 'DP', '" + chave +
                "', '1', '2025-02-01', '2025-04-01', 200, 100, 0, 0, 0, '000123', 'N')",
        });
    }
    // Called by the tests that expect a cash refund; abatements against instalments run without
    // it.
    void AbreCaixa() {
        Executa(*con, {"INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, CODTURNO) VALUES"
                       " ('01', 'DEMO', '2025-03-05', '001')"});
    }
};

TEST_F(Docurec, SourceDocumentKeys) {
    Executa(*con, {
        "INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE) VALUES (45, '01', '00000123')",
        "INSERT INTO OS_OSENCERRAMENTO (IDOS_OSCABECALHO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES (45, '01', '55', '000777')",
        "INSERT INTO NFSAIDC (CODEMPRESA, CODCLIENTE, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO) VALUES"
        " ('01', '00000123', '000000321', '1', '000888', '56', '2025-02-01')",
        "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, DT_EMISSAO) VALUES ('01', 'X1', '00000999', '2025-02-01')",
    });
    TDocurecDao dao(*con);
    // Type 65 gives OS and the number as typed, though no such order is stored. Type 55 goes
    // through the closing record: 000777 leads to order 45, padded to eight digits, while 000778
    // has none and falls back to type plus number. Type 56 needs its invoice and joins type,
    // series and invoice number.
    struct Caso {
        std::string tipo, numero;
        bool exigeCliente, achou;
        std::string chave;
    } casos[] = {
        {"65", "123", true, true, "OS123"},
        {"55", "000777", true, true, "OS00000045"},
        {"55", "000778", true, true, "55000778"},
        // The invoice's receivable is another customer's: found only when the customer is not asked.
        {"56", "000888", true, false, ""},
        {"56", "000888", false, true, "56" "1" "000000321"},
        {"56", "000999", false, false, ""},
    };
    for (const Caso& c : casos) {
        TTroca_item item;
        item.Tipodoctoorigem = c.tipo;
        item.Coddoctoorigem = c.numero;
        item.Codclienteorigem = "00000123";
        // Starts with junk so that the blank expected after a failed search proves the method
        // clears it.
        std::string chave = "lixo";
        EXPECT_EQ(dao.chaveDocumentoOrigem(item, "01", c.exigeCliente, chave), c.achou) << c.tipo << c.numero;
        EXPECT_EQ(chave, c.chave) << c.tipo << c.numero;
    }
}

TEST_F(Docurec, WithoutReceivablesTheValueIsRefundedInCashWithTheChange) {
    AbreCaixa();
    TDocurecDao dao(*con);
    // Tells whether a run has gone through, not whether there are totals: it is false here and
    // true after the refund, although TotaisPedidos is still empty.
    EXPECT_FALSE(dao.PossuiTotaisPedidos());
    // The key would be OS123, and no instalment carries it, so the whole 30 goes out as cash: one
    // MOVIMEN row and one SANGRIA row.
    auto troca = Troca("2500000001", "65", "123", 30);
    ASSERT_TRUE(dao.abaterDocurecTroca(troca.get()));
    EXPECT_TRUE(dao.PossuiTotaisPedidos());
    EXPECT_TRUE(dao.TotaisPedidos.empty());
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 1);
    EXPECT_EQ(Valor(*con, "SELECT HISTORICO FROM MOVIMEN"),
              "Ref. Devolução de troca nº 2500000001 do Pedido 65 - 123 de MARIA;");
    // The cash movement carries the item's type and number, 65123, and not the key OS123 used to
    // look for instalments.
    EXPECT_EQ(Valor(*con, "SELECT NUMDOCORIG || '/' || DC FROM MOVIMEN"), "65123/D");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM SANGRIA"), 1);
    EXPECT_EQ(Valor(*con, "SELECT VALOR FROM SANGRIA"), "30");

    // A null exchange is answered with false instead of an exception, and it also takes back the
    // true left by the run before.
    EXPECT_FALSE(dao.abaterDocurecTroca(nullptr));
    EXPECT_FALSE(dao.PossuiTotaisPedidos());
}

TEST_F(Docurec, AnInvoiceNotFoundIsRefundedEvenWhenReceivablesWithoutOriginExist) {
    AbreCaixa();
    // These instalments have a blank NUMDOCORIG. An invoice that is not found yields no key
    // either, and the two blanks must not match, or a stranger's instalments would be reduced.
    DuasParcelas("");
    TDocurecDao dao(*con);
    auto troca = Troca("2500000009", "56", "000404", 25);
    ASSERT_TRUE(dao.abaterDocurecTroca(troca.get()));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 1);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM SANGRIA"), 1);
    // Still two times 100: the 25 was refunded and not taken off these rows.
    EXPECT_EQ(Valor(*con, "SELECT SUM(VALORDOCTO) FROM DOCUREC"), "200");
}

TEST_F(Docurec, WithReceivablesTheValueIsAbatedOldestFirstAndTheOrdersOpenTotalListed) {
    DuasParcelas("OS123");
    Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV) VALUES"
                   " ('01', 'DP', 'OS123123A', '00000123', '04')"});
    TDocurecDao dao(*con);
    // The 150 first uses up instalment A, 100 to 0, which becomes situation 2. The remaining 50
    // brings B from 100 to 50, and B stays open in situation 1.
    auto troca = Troca("2500000002", "65", "123", 150);
    ASSERT_TRUE(dao.abaterDocurecTroca(*troca, true));
    ASSERT_EQ(dao.TotaisPedidos.size(), 1u);
    EXPECT_EQ(dao.TotaisPedidos[0], "OS123/01/00000123/65/150/200");
    // Compares addresses, not contents: both names must refer to one and the same list, so that a
    // reader of either sees the totals.
    EXPECT_EQ(&dao.ListaPedidosSemAbatimento, &dao.TotaisPedidos);
    // VALORORIGABATIMENTO keeps the amount from before the abatement, which the undo needs. The
    // long decimals are how the database writes these numbers when joining them to text; a column
    // selected alone comes back as plain 40 below.
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO || '/' || VALORORIGABATIMENTO || '/' || SITUACAO FROM DOCUREC"
                          " WHERE CODDOCTO = 'OS123123A'"),
              "0.000000000000000/100.0000000000000/2");
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO || '/' || VALORORIGABATIMENTO || '/' || SITUACAO FROM DOCUREC"
                          " WHERE CODDOCTO = 'OS123123B'"),
              "50.00000000000000/100.0000000000000/1");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 0);
    // No transaction was open before the call, so the method had to begin and end its own.
    EXPECT_FALSE(con->InTransaction());
    // The movements of an instalment brought to nothing are marked by the next abatement.
    auto outra = Troca("2500000003", "65", "123", 10);
    ASSERT_TRUE(dao.abaterDocurecTroca(outra.get()));
    EXPECT_EQ(Valor(*con, "SELECT TIPOMOV FROM MOVIREC"), "09");
    // A is already at 0, so the whole 10 falls on B: 50 becomes 40.
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO FROM DOCUREC WHERE CODDOCTO = 'OS123123B'"), "40");
}

TEST_F(Docurec, AFailingProcedureLeavesTheItemAsItWasInsideOrOutsideTheCallersTransaction) {
    DuasParcelas("OS123");
    // Instalment A is set to 0 so that its movement is due to be marked 09 before the procedure
    // runs. The procedure is then replaced by one that always divides by zero, so there is earlier
    // work to undo when it fails.
    Executa(*con, {"UPDATE DOCUREC SET VALORDOCTO = 0 WHERE CODDOCTO = 'OS123123A'",
                   "INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV) VALUES"
                   " ('01', 'DP', 'OS123123A', '00000123', '04')",
                   "CREATE OR ALTER PROCEDURE SP_ABATER_DOCUREC_PROPORCIONAL (PNUMDOCORIG VARCHAR(20),"
                   " PCODEMPRESA VARCHAR(3), PCODCLIENTE VARCHAR(20), PVALORASERABATIDO DOUBLE PRECISION) AS"
                   " DECLARE VARIABLE X INTEGER; BEGIN X = 1 / 0; END"});
    TDocurecDao dao(*con);
    auto troca = Troca("2500000004", "65", "123", 50);
    try {
        dao.abaterDocurecTroca(troca.get());
        FAIL() << "the abatement went through";
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        // The text raised must still carry the class and message of the database error, set apart
        // by carriage returns.
        EXPECT_NE(texto.find("\rEDatabaseError\rException"), std::string::npos) << texto;
    }
    EXPECT_FALSE(con->InTransaction());
    // Still 04 and not 09: the marking done before the failure was undone with it.
    EXPECT_EQ(Valor(*con, "SELECT TIPOMOV FROM MOVIREC"), "04");

    // In the caller's transaction: only the item is undone, the caller's work stays and is his to end.
    con->StartTransaction(1);
    Executa(*con, {"INSERT INTO MOVIMEN (CODEMPRESA, HISTORICO) VALUES ('01', 'DO CHAMADOR')"});
    EXPECT_THROW(dao.abaterDocurecTroca(troca.get()), plat::Exception);
    ASSERT_TRUE(con->InTransaction());
    EXPECT_EQ(Valor(*con, "SELECT TIPOMOV FROM MOVIREC"), "04");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 1);
    con->Commit(1);
    // The caller's row survives its own commit, so the failed item did not spoil the transaction.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN"), 1);
}

TEST_F(Docurec, AnAbatementInTheCallersTransactionCommitsNothing) {
    DuasParcelas("OS123");
    TDocurecDao dao(*con);
    auto troca = Troca("2500000005", "65", "123", 30);
    con->StartTransaction(1);
    ASSERT_TRUE(dao.abaterDocurecTroca(troca.get()));
    ASSERT_TRUE(con->InTransaction());
    // Had the abatement committed by itself, this rollback would come too late and the sum below
    // would be 170 instead of 200.
    con->Rollback(1);
    EXPECT_EQ(Valor(*con, "SELECT SUM(VALORDOCTO) FROM DOCUREC"), "200");
}

TEST_F(Docurec, TheUndoRestoresOnlyUnremittedRowsOfTheExchangesBranchAndCustomer) {
    Executa(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000456', 'JOSE', 'S')"});
    DuasParcelas("OS123");
    DuasParcelas("OS123", "00000456");
    TDocurecDao dao(*con);
    auto troca = Troca("2500000006", "65", "123", 150);
    // After this, A stands at 0 and B at 50 for customer 00000123. The next exchange takes 40 from
    // the other customer's A, leaving 60 under the same key.
    ASSERT_TRUE(dao.abaterDocurecTroca(troca.get()));
    auto deOutro = Troca("2500000007", "65", "123", 40, "00000456");
    ASSERT_TRUE(dao.abaterDocurecTroca(deOutro.get()));
    // B is flagged as remitted, which must keep it out of the undo. The exchange is stored now
    // because the undo receives just its id and has to find branch, customer and source document
    // from there.
    Executa(*con, {"UPDATE DOCUREC SET GEROUREMESSA = 'S' WHERE CODDOCTO = 'OS123123B'",
                   "INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA) VALUES ('2500000006', '01')",
                   "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, TIPODOCTOORIGEM, CODDOCTOORIGEM,"
                   " CODCLIENTEORIGEM) VALUES ('2500000006', 1, '000001', '65', '123', '00000123')"});

    EXPECT_FALSE(dao.existeDocurecOrigemTroca("2599999999"));
    // More than a query, whatever the name suggests: the call itself gives the instalments their
    // amounts back, so it must not be used as a mere check.
    ASSERT_TRUE(dao.existeDocurecOrigemTroca("2500000006"));
    // A gets back its 100, its open situation, and a zero in VALORORIGABATIMENTO.
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO || '/' || SITUACAO || '/' || VALORORIGABATIMENTO FROM DOCUREC"
                          " WHERE CODDOCTO = 'OS123123A'"),
              "100.0000000000000/1/0.000000000000000");
    // The remitted B keeps its reduced 50, and the other customer's A keeps its 60.
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO FROM DOCUREC WHERE CODDOCTO = 'OS123123B'"), "50");
    EXPECT_EQ(Valor(*con, "SELECT VALORDOCTO FROM DOCUREC WHERE CODDOCTO = 'OS123456A'"), "60");
}

TEST_F(Docurec, ReadersFillTheRecordWithItsCustomerAndReportNoChange) {
    DuasParcelas("OS123");
    TDocurecDao dao(*con);
    auto d = dao.buscar("01", "00000123", "DP", "OS123123B");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetNossonumero(), "000123");
    EXPECT_DOUBLE_EQ(d->GetValordocto(), 100);
    EXPECT_EQ(d->GetDt_vencimento(), plat::EncodeDate(2025, 4, 1));
    EXPECT_EQ(d->GetCliente()->Codcliente, "00000123");
    // Filling the record from the database must not count as a change, or a record just read would
    // look edited.
    EXPECT_TRUE(d->CamposAlterados().empty());
    d->SetSituacao("2");
    // Setting the same value again must not list the field twice.
    d->SetSituacao("2");
    EXPECT_EQ(d->CamposAlterados(), std::vector<std::string>{"Situacao"});
    EXPECT_FALSE(dao.buscar("01", "00000123", "DP", "NADA"));

    // A blank condition is accepted and still returns a record, so a caller cannot take a result
    // as proof that a filter was applied.
    EXPECT_TRUE(dao.buscarPorCondicao(""));
    auto w = dao.buscarPorCondicao("where coddocto = " + plat::QuotedStr("OS123123A"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetCoddocto(), "OS123123A");
    // The word WHERE may be left out; the method copes with both forms.
    auto semWhere = dao.buscarPorCondicao(" CODDOCTO = " + plat::QuotedStr("OS123123B"));
    ASSERT_TRUE(semWhere);
    EXPECT_EQ(semWhere->GetCoddocto(), "OS123123B");
    // QuotedStr doubles the apostrophe, so the condition remains valid SQL and simply finds no
    // row, which gives an empty result and not an exception.
    EXPECT_FALSE(dao.buscarPorCondicao(" CODDOCTO = " + plat::QuotedStr("O'BRIEN")));
}

} // namespace
