/*
 * Checks the reading of bank accounts with their related records, the writing of bank movements
 * and the lookup of cheques. Rows are mostly seeded by direct SQL on a new connection and read
 * through the DAOs; the movement test goes the other way, inserting through the DAO and inspecting
 * the columns with a query. Dates are compared as formatted text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/finance/contas.h"
#include "pos-records/finance/moviban.h"
#include "pos-records/finance/preterc.h"
#include "support/testdb.h"

namespace {

class ContasTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
                // Branch 01 is the only one seeded here, so an account pointing at another code
                // has no branch row to find.
                Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA UM')");
    }
    void Executa(const std::string& sql) { con_->ExecuteDirect(sql); }

    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

} // namespace

TEST_F(ContasTest, AccountReadsItsBankAgencyAndBranchByTrimmedCodes) {
    Executa("INSERT INTO BANCOS (CODBANCO, NOME) VALUES ('01', 'BANCO UM')");
    Executa("INSERT INTO AGENCIA (CODBANCO, CODAGEN, NOMEAGEN) VALUES ('01', '0123', 'CENTRO')");
    // The account's codes carry a leading space while the bank, agency and branch rows have none,
    // so the related records are found only if the codes are trimmed first.
    Executa("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, LIMITE_ESP, CODMOEDA, CONTAREDU, CODEMPRESA, "
            "ENVIAMOVIMENTOREG1601) VALUES (' 01', ' 0123', ' 55-1', 1500.5, 'R$', 42, ' 01', 0)");
    TContasDao dao(*con_);
    // The account itself is searched with the spaces, exactly as its key is stored.
    auto conta = dao.buscar(" 01", " 0123", " 55-1");
    ASSERT_NE(conta, nullptr);
    ASSERT_NE(conta->GetBancos(), nullptr);
    EXPECT_EQ(conta->GetBancos()->Nome, "BANCO UM");
    ASSERT_NE(conta->GetAgencia(), nullptr);
    EXPECT_EQ(conta->GetAgencia()->Nomeagen, "CENTRO");
    ASSERT_NE(conta->GetFiliais(), nullptr);
    EXPECT_EQ(conta->GetFiliais()->Nomeempresa, "LOJA UM");
    EXPECT_EQ(conta->Conta, " 55-1");  // as stored
    EXPECT_DOUBLE_EQ(conta->Limite_esp, 1500.5);
    EXPECT_EQ(conta->Codmoeda, "R$");
    EXPECT_EQ(conta->Contaredu, 42);
    EXPECT_EQ(conta->EnviaMovimentoReg1601, 0);
}

TEST_F(ContasTest, SharedBranchIsMadeWithoutReadingBranches) {
    // The code 'zz ' has to come out as "ZZ", trimmed and in upper case, without a row in FILIAIS
    // to supply it.
    Executa("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('001', '0123', '777', 'zz ')");
    Executa("DROP TABLE FILIAIS");  // any read of it would now fail
    TContasDao dao(*con_);
    auto conta = dao.buscar("001", "0123", "777");
    ASSERT_NE(conta, nullptr);
    ASSERT_NE(conta->GetFiliais(), nullptr);
    EXPECT_EQ(conta->GetFiliais()->Codempresa, "ZZ");
    EXPECT_EQ(conta->EnviaMovimentoReg1601, 1);  // the column's default
}

TEST_F(ContasTest, CodesCompareExactlyAndMissingRecordsStayEmpty) {
    Executa("INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('999', '0123', '777', '09')");
    TContasDao dao(*con_);
    // "123" must not match the stored "0123": the codes are text, and leading zeros count.
    EXPECT_EQ(dao.buscar("999", "123", "777"), nullptr);
    auto conta = dao.buscar("999", "0123", "777");
    ASSERT_NE(conta, nullptr);
    // The account loads even though its bank, agency and branch have no rows; each getter then
    // returns null, so callers must check before using it.
    EXPECT_EQ(conta->GetBancos(), nullptr);
    EXPECT_EQ(conta->GetAgencia(), nullptr);
    EXPECT_EQ(conta->GetFiliais(), nullptr);
}

namespace {

// Formats down to the millisecond, so comparisons ignore tiny floating-point differences in the
// date value and a failure prints a readable date.
std::string T(TDateTime dt) { return plat::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", dt); }

// The table name is joined into the SQL, because a name cannot be bound as a parameter.
int ContaLinhas(plat::db::Connection& con, const std::string& tabela) {
    plat::db::Query q(con);
    q.SetSQL("SELECT COUNT(*) AS QTDE FROM " + tabela);
    q.Open();
    return q.FieldByName("QTDE").AsInteger();
}

} // namespace

TEST_F(ContasTest, MovementKeepsTheTimeOnlyInDatahoraAndAnUnsetDateIsTheZeroDate) {
    TMoviban mov;
    mov.Codempresa = "01";
    mov.Codbanco = "001";
    mov.Codagen = "0123";
    mov.Conta = "777";
    // The time of 14:05 is set on purpose: DATAMOV must come back as midnight of 5 March, while
    // DATAHORA, given the same value, keeps the time.
    mov.Datamov = plat::EncodeDateTime(2025, 3, 5, 14, 5, 0, 0);
    mov.Numord = "000123";
    mov.Tipolanc = "PIX";
    mov.Numdoc = "DOC1";
    mov.Dc = "C";
    mov.Valormov = 150.75;
    mov.Conciliado = "N";
    mov.Lancavulso = "N";
    mov.Codmoeda = "R$";
    mov.Cc = "1.1.01";
    mov.Ctcontab = 11;
    mov.Historico = "RECEBIMENTO PIX";
    mov.Datahora = plat::EncodeDateTime(2025, 3, 5, 14, 5, 0, 0);
    mov.CodEmpresaOrigem = "01";
    mov.IdPagamentoDigital = 991;
    TMovibanDao dao(*con_);
    ASSERT_TRUE(dao.inserir(mov));

    plat::db::Query q(*con_);
    q.SetSQL("SELECT * FROM MOVIBAN");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(T(q.FieldByName("DATAMOV").AsDateTime()), T(plat::EncodeDate(2025, 3, 5)));
    EXPECT_EQ(T(q.FieldByName("DATAHORA").AsDateTime()), T(plat::EncodeDateTime(2025, 3, 5, 14, 5, 0, 0)));
    // Dataoriginal was never set on the record, and it is stored as the zero date instead of null.
    // SQL that looks for unset dates with IS NULL would therefore miss such rows.
    ASSERT_FALSE(q.FieldByName("DATAORIGINAL").IsNull());
    EXPECT_EQ(T(q.FieldByName("DATAORIGINAL").AsDateTime()), T(TDateTime(0)));
    EXPECT_DOUBLE_EQ(q.FieldByName("VALORMOV").AsFloat(), 150.75);
    // The balance was not set either and is stored as 0.
    EXPECT_DOUBLE_EQ(q.FieldByName("VLRSALDO").AsFloat(), 0);
    EXPECT_EQ(q.FieldByName("IDPAGAMENTODIGITAL").AsInteger(), 991);
    EXPECT_EQ(q.FieldByName("CTCONTAB").AsInteger(), 11);
    EXPECT_EQ(q.FieldByName("HISTORICO").AsString(), "RECEBIMENTO PIX");
    EXPECT_EQ(q.FieldByName("ROTINADEORIGEM").AsString(), "");
    q.Close();

    mov.Dc = "CD";  // wider than its column
    try {
        dao.inserir(mov);
        FAIL() << "oversized text accepted";
    } catch (const plat::Exception& e) {
        // Only the start of the message is fixed; the reason after "Motivo: " may vary.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TMovibanDao.\rMotivo: ", 0), 0u)
            << e.what();
    }
    // Still the one row from the first insert, so the rejected movement left nothing behind.
    EXPECT_EQ(ContaLinhas(*con_, "MOVIBAN"), 1);
}

TEST_F(ContasTest, ChequesOfADocumentAndByTaxpayerNumber) {
    TPretercDaoImpl dao(*con_);
    // With no match both lookups return null, even the one that otherwise gives a list, so callers
    // must test the pointer before calling Count.
    EXPECT_EQ(dao.buscarPorDocumento("01", "CUPOM1"), nullptr);
    EXPECT_EQ(dao.buscarPorCgccpf("12345678909"), nullptr);

    Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, DT_EMISSAO, DT_ENTRADA, VLRCHEQUE, "
            "CGCCPF, NUMDOCORIG, ORDEMLIQPAGAR, NUMCUSTODIAANT, JUROS, NUMORDLANCCTB, DATACUSTODIAANT) VALUES "
            "('01', '001', '0123', '777', '000001', '05.03.2025 10:30:00', '05.04.2025', 100.5, '12345678909', "
            "'CUPOM1', 3, 4, 1.25, 'L9', '06.03.2025')");
    Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, VLRCHEQUE, CGCCPF, NUMDOCORIG) "
            "VALUES ('01', '001', '0123', '777', '000002', 200, '98765432100', 'CUPOM1')");
    // Same document number but another branch. It must stay out of the list, whose total would
    // otherwise be 600.5 instead of 300.5.
    Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, VLRCHEQUE, NUMDOCORIG) "
            "VALUES ('02', '001', '0123', '777', '000003', 300, 'CUPOM1')");

    auto lista = dao.buscarPorDocumento("01", "CUPOM1");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    // Adding the two values avoids depending on the order in which the rows come back: 100.5 + 200
    // = 300.5.
    double total = lista->GetItem(0)->Vlrcheque + lista->GetItem(1)->Vlrcheque;
    EXPECT_DOUBLE_EQ(total, 300.5);

    auto cheque = dao.buscarPorCgccpf("12345678909");
    ASSERT_NE(cheque, nullptr);
    EXPECT_EQ(cheque->GetNumcheque(), "000001");
    // The seeded text is day first, so 05.03.2025 is 5 March and, below, 05.04.2025 is 5 April.
    EXPECT_EQ(T(cheque->GetDt_emissao()), T(plat::EncodeDateTime(2025, 3, 5, 10, 30, 0, 0)));
    EXPECT_EQ(T(cheque->GetDt_entrada()), T(plat::EncodeDate(2025, 4, 5)));
    EXPECT_EQ(T(cheque->GetDatacustodiaant()), T(plat::EncodeDate(2025, 3, 6)));
    // DT_BAIXA was left out of the insert, and the record gives the zero date for it.
    EXPECT_EQ(T(cheque->GetDt_baixa()), T(TDateTime(0)));
    EXPECT_EQ(cheque->GetOrdemliqpagar(), 3);
    EXPECT_EQ(cheque->GetNumcustodiaant(), 4);
    EXPECT_DOUBLE_EQ(cheque->GetJuros(), 1.25);
    EXPECT_EQ(cheque->GetNumordlancctb(), "L9");
}
