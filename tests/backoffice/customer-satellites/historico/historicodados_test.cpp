// The customer history's figures on a real database: what the clerk reads before selling on credit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "core/inicio.h"
#include "core/juros.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "support/testdb.h"
#include "backoffice/customer-satellites/historico/historicodados.h"

// liquidacao_vencimentos.cpp
std::vector<std::pair<std::string, double>> VencimentosDaLiquidacao(int quantos);

namespace {

using plat::EncodeDate;

// Gives a quoted SQL literal in month/day/year order, so 13 April 2025 becomes '04/13/2025'. The
// dates written by hand in the INSERTs below use the same order. DataTrabalhoTexto and the date
// passed to FLocalizaNotasDocumento are day first instead, so '03/13/2025' in a table and
// "13/03/2025" in the program are the same day.
std::string D(TDateTime d) { return "'" + plat::FormatDateTime("mm/dd/yyyy", d) + "'"; }

// A number as SQL writes it (the decimal point, whatever the program's settings).
std::string N(double v) {
    // Keeps up to six decimals and drops trailing zeros, so 300.0005 reaches the database whole;
    // the test on equal largest orders depends on that.
    std::string t = plat::FormatFloat("0.######", v);
    // A decimal comma would split one number into two values of the INSERT: 150,5 has to go out as
    // 150.5.
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

// Google Test builds a new fixture object for each TEST_F, so the members below and the rows of
// SetUp are made again before every test body.
class Historico : public ::testing::Test {
protected:
    // Declaration order matters here: con is opened from db, and dados takes the connection con
    // points to. They are initialised from top to bottom and destroyed in reverse.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // Built before SetUp has written the parameter rows. Tests that depend on parameters therefore
    // call CarregaParametros after their own UPDATEs; a change made to the tables after that call
    // needs another one.
    THistoricoDados dados{*con, "01"};

    void SetUp() override {
        CodEmpresaLogada = "01";
        // Whatever parameter rows the database starts with are removed first, so the single row
        // inserted next is the one read.
        Exec("DELETE FROM PARACAD");
        Exec("INSERT INTO PARACAD (ABRIRCOMBOFILIAIS, HISTMEDIA3MESES) VALUES ('S', 'N')");
        Exec("DELETE FROM PARAREC");
        // Rates, fine and grace start at zero, so a test that is not about interest sees plain
        // balances. 'CT' is the payment form that ResumoAtrasos counts as paid at the notary's
        // office; the delay test uses it in a movement.
        Exec("INSERT INTO PARAREC (TAXAJUROS, JUROSVMDOLAR, CARENCIAJUROS, TIPOJUROS, TIPODIASJUROS, "
             "FORMAPGTOCARTORIO) VALUES (0, 0, 0, 'S', '0', 'CT')");
        // The two operations the tests tell apart: 5102 counts as a sale and 1202 as a return.
        // Pedido uses 5102 unless told otherwise.
        Exec("INSERT INTO CDOPERC (CODOPER, MAPAVENDA, DEVVENDA) VALUES ('5102', 'S', 'N')");
        Exec("INSERT INTO CDOPERC (CODOPER, MAPAVENDA, DEVVENDA) VALUES ('1202', 'N', 'S')");
        // The customer that the helpers below write their rows for. Its registration date is
        // today, and the monthly average test moves it back.
        Cliente("000123", plat::Date());
    }

    // Runs on the connection that dados also holds, so rows written here are there for its next
    // query.
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }

    void Cliente(const std::string& codigo, TDateTime cadastro) {
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, DT_CADASTRO) VALUES ('" + codigo + "', 'CLIENTE " + codigo +
             "', " + D(cadastro) + ")");
    }

    // Writes an order of type '51', already invoiced, with the invoice date equal to the order
    // date. Freight goes to a column of its own and is not part of total. A test that needs an
    // order not yet invoiced changes FATURADO afterwards.
    void Pedido(const std::string& codigo, TDateTime data, double total, double frete = 0,
                const std::string& oper = "5102", const std::string& empresa = "01") {
        Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, DATAFATURA, "
             "TOTALPEDIDO, FRETE, FATURADO, CODOPER) VALUES ('" + empresa + "', '51', '" + codigo + "', '000123', " +
             D(data) + ", " + D(data) + ", " + N(total) + ", " + N(frete) +
             ", 'S', '" + oper + "')");
    }

    // The issue date is set equal to the due date and the discount to zero, so in the local
    // currency the balance comes down to valor less pago and devolvido: 500 with 200 paid leaves
    // 300. Tests that need another issue date, a discount or an origin number update the row
    // afterwards.
    void Documento(const std::string& codigo, TDateTime vencimento, double valor, const std::string& situacao = "1",
                   const std::string& tipo = "DP", const std::string& empresa = "01", double pago = 0,
                   double devolvido = 0, const std::string& moeda = "01") {
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, DT_EMISSAO, DT_VENCIMENTO, SITUACAO, "
             "VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL, CODMOEDA, CODBANCO, CODCART) VALUES ('" + empresa +
             "', '000123', '" + tipo + "', '" + codigo + "', " + D(vencimento) + ", " + D(vencimento) + ", '" +
             situacao + "', " + N(valor) + ", 0, " + N(pago) + ", " +
             N(devolvido) + ", '" + moeda + "', '001', '1')");
    }

    // The branch is fixed at '01'. Movements of the same document are given different numOrd
    // values by the tests, and the delay test also uses that number to pick one movement for an
    // UPDATE.
    void Movimento(const std::string& docto, const std::string& tipo, TDateTime data, double valor,
                   const std::string& forma = "", const std::string& tipoDocto = "DP", const std::string& numOrd = "1") {
        Exec("INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, DT_MOVIMENTO, VALORMOV, "
             "CODFORMAPGTO, NUMORD) VALUES ('01', '000123', '" + tipoDocto + "', '" + docto + "', '" + tipo + "', " +
             D(data) + ", " + N(valor) + ", '" + forma + "', '" + numOrd + "')");
    }
};

// ---------------------------------------------------------------- interest

TEST(Juros, BusinessDaysSkipWeekendsAndYearlyHolidays) {
    // With an empty holiday set only the weekend moves a date: Saturday 1 March runs on to Monday
    // the 3rd, while Tuesday the 4th stays where it is.
    TFeriados feriados;
    EXPECT_EQ(ProximoDiaUtil(feriados, EncodeDate(2025, 3, 1)).value, EncodeDate(2025, 3, 3).value);  // Saturday
    EXPECT_EQ(ProximoDiaUtil(feriados, EncodeDate(2025, 3, 4)).value, EncodeDate(2025, 3, 4).value);
}

// The holiday row holds day and month without a year, so it has no year to match. Passing the
// connection instead of a holiday set is what brings the table into the calculation.
TEST_F(Historico, HolidaysComeFromTheTableEveryYear) {
    Exec("INSERT INTO FERIADOS (DATA, DESCRICAO) VALUES ('21/04', 'TIRADENTES')");
    // Monday 21/04/2025 is a holiday: Saturday 19/04 runs on to Tuesday.
    EXPECT_EQ(ProximoDiaUtil(*con, EncodeDate(2025, 4, 19)).value, EncodeDate(2025, 4, 22).value);
}

// One row of the interest table: the parameters to store, and the text expected in cell 4 (the
// balance) and cell 5 (the balance with interest and fine). The work date is not part of the row;
// the loop chooses it by name.
struct CasoJuros {
    const char* nome;
    TDateTime vencimento;
    // taxa is a percentage per 30 days, multa a percentage charged once, and carencia a number of
    // days.
    double taxa, multa, carencia;
    const char* tipoJuros;
    const char* valor;
    const char* comJuros;
};

TEST_F(Historico, DueDatesCarryInterestAndFineAsOfTheWorkDate) {
    // Due 3 March and read on 13 March is ten days late. Simple interest gives 1000 * 3 / 100 * 10
    // / 30 = 10. Compound gives 1000 * 1.03 to the power 10/30, or 1009.90. The 2% fine adds 20
    // whatever the number of days. Ten days of grace cover a delay of exactly ten days, and then
    // neither interest nor fine is added.
    const CasoJuros casos[] = {
        {"simple", EncodeDate(2025, 3, 3), 3, 0, 0, "S", "1.000,00", "1.010,00"},
        {"compound", EncodeDate(2025, 3, 3), 3, 0, 0, "C", "1.000,00", "1.009,90"},
        {"fine", EncodeDate(2025, 3, 3), 0, 2, 0, "S", "1.000,00", "1.020,00"},
        {"within grace", EncodeDate(2025, 3, 3), 3, 2, 10, "S", "1.000,00", "1.000,00"},
        {"saturday due", EncodeDate(2025, 3, 1), 3, 2, 0, "S", "1.000,00", "1.000,00"},
        {"no rates", EncodeDate(2025, 2, 3), 0, 0, 0, "S", "1.000,00", "1.000,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Leaves one document per case; otherwise the size check below would fail from the second
        // case on.
        Exec("DELETE FROM DOCUREC");
        Exec("UPDATE PARAREC SET TAXAJUROS = " + N(c.taxa) + ", JUROSVMDOLAR = " +
             N(c.multa) + ", CARENCIAJUROS = " + N(c.carencia) + ", TIPOJUROS = '" +
             c.tipoJuros + "'");
        Documento("A1", c.vencimento, 1000);
        // The case name selects the date, so renaming "saturday due" would change what is tested.
        // That document falls due on Saturday 1 March, which runs on to Monday the 3rd; read on
        // that Monday it is not late, and both rates stay out. The other cases are read on 13
        // March.
        const TDateTime trabalho = std::string(c.nome) == "saturday due" ? EncodeDate(2025, 3, 3) : EncodeDate(2025, 3, 13);
        // Must follow the UPDATE above, or dados would still calculate with the rates of the case
        // before.
        dados.CarregaParametros();
        auto v = dados.MontaVencimentos("000123", TOrdemVencimentos::Emissao, trabalho);
        ASSERT_EQ(v.linhas.size(), 1u);
        EXPECT_EQ(v.linhas[0].celulas[4], c.valor);
        EXPECT_EQ(v.linhas[0].celulas[5], c.comJuros);
    }
}

// Status 2 is settled and left out, while 1, 3 and 5 are listed. The total takes in what is not
// yet due, 300 + 100 + 50 = 450, and the overdue figure has only the 300 of PARCIAL.
TEST_F(Historico, OnlyOpenDocumentsAreListedWithWhatIsStillOwedAndOverdueTotals) {
    Documento("PAGO", EncodeDate(2025, 3, 3), 500, "2");
    Documento("PARCIAL", EncodeDate(2025, 3, 3), 500, "3", "DP", "01", 200);
    Documento("HOJE", EncodeDate(2025, 3, 13), 100, "1");
    Documento("FUTURO", EncodeDate(2025, 4, 13), 50, "5");
    dados.CarregaParametros();
    auto v = dados.MontaVencimentos("000123", TOrdemVencimentos::Vencimento, EncodeDate(2025, 3, 13));
    ASSERT_EQ(v.linhas.size(), 3u);
    EXPECT_EQ(v.linhas[0].celulas[3], "PARCIAL");
    EXPECT_EQ(v.linhas[0].celulas[4], "300,00");
    EXPECT_TRUE(v.linhas[0].vencido);
    EXPECT_EQ(v.linhas[1].celulas[3], "HOJE");
    EXPECT_FALSE(v.linhas[1].vencido);  // due on the work date: not overdue yet
    EXPECT_DOUBLE_EQ(v.total, 450);
    EXPECT_DOUBLE_EQ(v.vencidos, 300);
    // The right side is rebuilt from the cell itself, so this checks only the first six
    // characters: the bank code and the separator. Whatever name follows is left open.
    EXPECT_EQ(v.linhas[0].celulas[7], "001 - " + v.linhas[0].celulas[7].substr(6));
}

TEST_F(Historico, PartlyPaidDocumentsCountFromTheirLastPaymentWhenAsked) {
    // TIPODIASJUROS '1' makes the delay of a partly paid document start at its last partial
    // payment instead of the due date.
    Exec("UPDATE PARAREC SET TAXAJUROS = 3, TIPODIASJUROS = '1'");
    // VALORPAGO stays 0 although two payments follow as movements. The balance comes from the
    // document's own columns, so interest is still worked out on 1000, and the movements only
    // supply the date.
    Documento("P1", EncodeDate(2025, 3, 3), 1000, "3", "DP", "01", 0);
    Movimento("P1", "05", EncodeDate(2025, 3, 8), 100);
    // The later of the two payments has to win: from 10 March there are three days to the 13th,
    // from 8 March there would be five, and from the due date ten.
    Movimento("P1", "05", EncodeDate(2025, 3, 10), 100, "", "DP", "2");
    dados.CarregaParametros();
    auto v = dados.MontaVencimentos("000123", TOrdemVencimentos::Emissao, EncodeDate(2025, 3, 13));
    // Three days from the last partial payment: 3 / 30 / 100 * 1000 * 3.
    EXPECT_EQ(v.linhas.at(0).celulas[5], "1.003,00");
    TResultadoJuros r;
    // The same rule without the list around it. The due date passed last is 3 March, yet the delay
    // comes back as 3, so the payment date is looked up inside through the connection and the
    // document key.
    CalculaJuros("3", "01", "DP", "000123", "P1", r, *con, 1000, EncodeDate(2025, 3, 13), EncodeDate(2025, 3, 3));
    EXPECT_EQ(r.DiasAtraso, 3);
}

// The three documents carry the same 100 of returned value out of 500 and differ only in their
// movements. Type 06 is an extension and 09 a return: E1 has the extension alone and keeps 500, E2
// has a return after it and shows 400, and E3 has neither and also shows 400.
TEST_F(Historico, ReturnedValueCountsUnlessTheDocumentWasExtendedWithoutALaterReturn) {
    Documento("E1", EncodeDate(2025, 4, 3), 500, "1", "DP", "01", 0, 100);
    Documento("E2", EncodeDate(2025, 4, 3), 500, "1", "DP", "01", 0, 100);
    Documento("E3", EncodeDate(2025, 4, 3), 500, "1", "DP", "01", 0, 100);
    Movimento("E1", "06", EncodeDate(2025, 3, 5), 0);  // extended, never returned: the return is ignored
    Movimento("E2", "06", EncodeDate(2025, 3, 5), 0);
    Movimento("E2", "09", EncodeDate(2025, 3, 6), 100, "", "DP", "2");  // returned after the extension
    dados.CarregaParametros();
    auto v = dados.MontaVencimentos("000123", TOrdemVencimentos::Documento, EncodeDate(2025, 3, 13));
    ASSERT_EQ(v.linhas.size(), 3u);
    EXPECT_EQ(v.linhas[0].celulas[4], "500,00");
    EXPECT_EQ(v.linhas[1].celulas[4], "400,00");
    EXPECT_EQ(v.linhas[2].celulas[4], "400,00");
    EXPECT_TRUE(dados.FProrrogadoSemDevolucao("01", "DP", "000123", "E1"));
    EXPECT_FALSE(dados.FProrrogadoSemDevolucao("01", "DP", "000123", "E2"));
    // A document that was never extended gives false as well, so false means that the returned
    // value counts, not that a return movement exists.
    EXPECT_FALSE(dados.FProrrogadoSemDevolucao("01", "DP", "000123", "E3"));
}

TEST_F(Historico, ForeignCurrencyBalancesAreShownInTheLocalOne) {
    // MULTDIV says how a quotation is applied on the way to the local currency "01": 'M'
    // multiplies and 'D' divides. At 5, ten of "02" make 50; at 4, ten of "03" make 2.5.
    Exec("INSERT INTO IDENMOE (CODMOEDA, DESCRICAO, MULTDIV) VALUES ('02', 'DOLAR', 'M')");
    Exec("INSERT INTO IDENMOE (CODMOEDA, DESCRICAO, MULTDIV) VALUES ('03', 'OUTRA', 'D')");
    Exec("INSERT INTO VLMOEDA (CODMOEDA, DATA, VALOR) VALUES ('02', '03/13/2025', 5)");
    Exec("INSERT INTO VLMOEDA (CODMOEDA, DATA, VALOR) VALUES ('03', '03/13/2025', 4)");
    // ConverteMoeda falls back on this global text, day first, when its date argument is empty. It
    // has to name a day that has quotations, here the 13th of March.
    DataTrabalhoTexto = "13/03/2025";
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "02", "01", "", 10), 50);
    // Leaving the local currency turns the rule around: 50 / 5 = 10. This call names its date and
    // so does not need the global one.
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "01", "02", "13/03/2025", 50), 10);
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "03", "01", "", 10), 2.5);
    // Two steps: 10 * 5 = 50 in "01", then 50 * 4 = 200, since a currency marked 'D' is multiplied
    // when going the other way.
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "02", "03", "", 10), 200);  // through "01"
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "02", "02", "", 10), 10);
    // An empty currency code is taken as needing no conversion, so the value comes back as it went
    // in.
    EXPECT_DOUBLE_EQ(ConverteMoeda(*con, "", "01", "", 10), 10);
    Documento("US", EncodeDate(2025, 3, 20), 100, "1", "DP", "01", 0, 0, "02");
    dados.CarregaParametros();
    auto v = dados.MontaVencimentos("000123", TOrdemVencimentos::Emissao, EncodeDate(2025, 3, 13));
    EXPECT_EQ(v.linhas.at(0).celulas[4], "500,00");
    // The work date is a global of the program and outlives the fixture, so it is emptied here for
    // the tests that run afterwards.
    DataTrabalhoTexto.clear();
}

// Receivables as the sales, return-file and synchronisation runs leave them: amounts, currency,
// bank and portfolio left null, currencies with and without a quotation, a missing due date,
// documents long past and far ahead, partial payments, extensions and returns, another branch.
// Every one the settlement can take is listed, with the right balance.
TEST_F(Historico, ReceivablesAsTheOtherRunsWriteThemAreAllListed) {
    // Rates, fine and grace are switched on so that the rows below go through the interest
    // calculation too. The checks are on cell 4 and on the total, which must stay free of
    // interest.
    Exec("UPDATE PARAREC SET TAXAJUROS = 3, JUROSVMDOLAR = 2, CARENCIAJUROS = 2, TIPODIASJUROS = '1'");
    Exec("INSERT INTO FERIADOS (DATA, DESCRICAO) VALUES ('25/12', 'NATAL')");
    Exec("INSERT INTO IDENMOE (CODMOEDA, DESCRICAO, MULTDIV) VALUES ('02', 'DOLAR', 'M')");
    Exec("INSERT INTO VLMOEDA (CODMOEDA, DATA, VALOR) VALUES ('02', '03/13/2025', 5)");
    // valores starts with the quoted branch, four characters such as '01' with its quotes, then
    // one blank, then the remaining values from the status on. The two substr calls cut it there
    // so that customer, type and number can go in between. A branch of another length would break
    // the cut.
    auto doc = [this](const std::string& codigo, const std::string& valores) {
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, SITUACAO, DT_EMISSAO, DT_VENCIMENTO, "
             "VALORDOCTO, VALORDESC, VALORPAGO, VALORDEVOL, CODMOEDA, CODBANCO, CODCART) VALUES (" + valores.substr(0, 4) +
             ", '000123', 'DP', '" + codigo + "', " + valores.substr(5) + ")");
    };
    // Null discount, payment and return count as zero, so 100 stays 100,00. With no bank, cell 7
    // keeps only its separator.
    doc("VENDA-01", "'01' '1', '03/01/2025', '03/10/2025', 100, NULL, NULL, NULL, NULL, NULL, NULL");
    doc("VENDA-02", "'01' '1', '03/01/2025', '04/10/2025', 150.5, 0, 0, 0, '', '', ''");
    // More than a year overdue and partly paid: 300 - 100 leaves 200,00. Its payment movement is
    // written further down.
    doc("RET-000001", "'01' '3', '01/02/2024', '02/02/2024', 300, NULL, 100, NULL, '01', '237', '09'");
    // No issue date and a due date years ahead. The null bank and portfolio must not drop the row
    // either.
    doc("SINC-77", "'01' '5', NULL, '12/26/2030', 80, NULL, NULL, NULL, '02', NULL, NULL");
    // No dates at all, a bank and portfolio outside the usual ones, and currency '03', for which
    // this test stores no quotation. The row must still appear, with its 20 unconverted.
    doc("SINC-78", "'01' '1', NULL, NULL, 20, NULL, NULL, NULL, '03', '999', '77'");
    doc("DOLAR-1", "'01' '1', '03/13/2025', '03/13/2025', 10, NULL, NULL, NULL, '02', NULL, NULL");
    doc("PAGO-1", "'01' '2', '03/01/2025', '03/10/2025', 999, NULL, 999, NULL, NULL, NULL, NULL");
    // A null status is not treated as open, so this document is left out just as the settled one
    // above it.
    doc("SEMSIT-1", "'01' NULL, '03/01/2025', '03/10/2025', 999, NULL, NULL, NULL, NULL, NULL, NULL");
    // Another branch than the "01" dados was built with; the due list covers it too.
    doc("FILIAL2-1", "'02' '1', '03/01/2025', '03/10/2025', 40, NULL, NULL, NULL, NULL, NULL, NULL");
    Movimento("RET-000001", "05", EncodeDate(2024, 3, 1), 100);
    // An extension followed by a return, both with value zero. VALORDEVOL is also zero, so the
    // balance remains 150,50.
    Movimento("VENDA-02", "06", EncodeDate(2025, 3, 5), 0, "", "DP", "2");
    Movimento("VENDA-02", "09", EncodeDate(2025, 3, 6), 0, "", "DP", "3");
    // Currencies are converted at the program's work date.
    DataTrabalhoTexto = "13/03/2025";
    dados.CarregaParametros();
    // The order must affect only the sequence. Rows with null dates, bank or portfolio are the
    // ones a sort or a join could lose, so the same checks run for each order.
    for (auto ordem : {TOrdemVencimentos::Emissao, TOrdemVencimentos::Vencimento, TOrdemVencimentos::Documento,
                       TOrdemVencimentos::TipoDocumento, TOrdemVencimentos::Nenhuma}) {
        const TVencimentos v = dados.MontaVencimentos("000123", ordem, EncodeDate(2025, 3, 13));
        // Keyed by document number, which leaves the checks independent of the order. Comparing
        // its size with the number of lines also shows that no document came twice.
        std::map<std::string, std::array<std::string, 9>> porDoc;
        for (const auto& l : v.linhas) porDoc[l.celulas[3]] = l.celulas;
        ASSERT_EQ(v.linhas.size(), 7u);
        ASSERT_EQ(porDoc.size(), 7u);
        EXPECT_EQ(porDoc["VENDA-01"][4], "100,00");
        EXPECT_EQ(porDoc["VENDA-01"][7], " - ");
        EXPECT_EQ(porDoc["VENDA-02"][4], "150,50");
        EXPECT_EQ(porDoc["RET-000001"][4], "200,00");
        EXPECT_EQ(porDoc["SINC-77"][4], "400,00");  // 80 dollars at 5
        EXPECT_EQ(porDoc["SINC-78"][4], "20,00");   // no quotation: as it is
        EXPECT_EQ(porDoc["DOLAR-1"][4], "50,00");
        EXPECT_EQ(porDoc["FILIAL2-1"][0], "02");
        EXPECT_EQ(porDoc["FILIAL2-1"][4], "40,00");
        EXPECT_EQ(porDoc.count("PAGO-1"), 0u);
        EXPECT_EQ(porDoc.count("SEMSIT-1"), 0u);
        // The total adds the balances after conversion, so SINC-77 enters as 400 and not as 80.
        // Interest and fine are not in it.
        EXPECT_DOUBLE_EQ(v.total, 100 + 150.5 + 200 + 400 + 20 + 50 + 40);
        for (const auto& [codigo, celulas] : porDoc)
            for (const auto& c : celulas) EXPECT_LT(c.size(), 200u) << codigo;
    }
    DataTrabalhoTexto.clear();
}

// The history and the settlement list due dates in one program (the core program links both): each
// list keeps its own rows, however many there are.
TEST_F(Historico, TheHistoryAndTheSettlementListTheirOwnRowsInOneProgram) {
    // Numbers D10 to D21 all have two digits, due dates run from 1 to 12 March and values from 100
    // to 111. Each row can thus be recognised by number and value, and the order by due date is
    // also the order of i.
    for (int i = 0; i < 12; ++i)
        Documento("D" + std::to_string(10 + i), EncodeDate(2025, 3, 1 + i), 100 + i);
    dados.CarregaParametros();
    const TVencimentos v = dados.MontaVencimentos("000123", TOrdemVencimentos::Vencimento, EncodeDate(2025, 3, 13));
    // This one takes no connection and builds its list in its own source file, declared at the
    // top. It is called while v is still alive, so the comparison below would show either list
    // disturbing the other.
    const auto s = VencimentosDaLiquidacao(12);
    ASSERT_EQ(v.linhas.size(), 12u);
    ASSERT_EQ(s.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto& h = v.linhas[static_cast<size_t>(i)].celulas;
        EXPECT_EQ(h[3], "D" + std::to_string(10 + i));
        EXPECT_EQ(h[4], plat::FormatFloat("###,###,###,##0.00", 100 + i));
        EXPECT_EQ(s[static_cast<size_t>(i)].first, "D" + std::to_string(10 + i));
        EXPECT_DOUBLE_EQ(s[static_cast<size_t>(i)].second, 100 + i);
    }
}

// ---------------------------------------------------------------- movements and annotations

TEST_F(Historico, MovementsShowTypeNamesLettersAndPaymentForms) {
    // Only the form DI gets a name from the table here. The movement with VC still reads "VÁRIOS
    // CRÉDITOS", with no row added for it by this test.
    Exec("INSERT INTO FORPGTO (CODFORMA, DESCFORMA) VALUES ('DI', 'DINHEIRO')");
    Movimento("A1", "01", EncodeDate(2025, 3, 1), 100);
    Movimento("A1", "05", EncodeDate(2025, 3, 2), 40, "DI", "DP", "2");
    Movimento("A1", "04", EncodeDate(2025, 3, 3), 60, "VC", "DP", "3");
    Movimento("A1", "42", EncodeDate(2025, 3, 4), 1, "", "DP", "4");
    auto m = dados.MontaMovimentos("000123");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0][5], "Entrada Docto.");
    EXPECT_EQ(m[0][6], "D");
    // The type names checked here are padded to 14 characters, so the trailing blanks are part of
    // the expected value.
    EXPECT_EQ(m[1][5], "Liq. Parcial  ");
    EXPECT_EQ(m[1][8], "DINHEIRO");
    EXPECT_EQ(m[2][6], "C");
    EXPECT_EQ(m[2][7], "60,00");
    EXPECT_EQ(m[2][8], "VÁRIOS CRÉDITOS");
    EXPECT_EQ(m[3][5], "Indefinido ???");
    EXPECT_EQ(m[3][6], " ");
}

TEST(MovimentosHistorico, NamesAndLettersOfEveryType) {
    // D is a debit, C a credit, and a single blank stands for types that are neither. The blank is
    // a character and not an empty string.
    const std::pair<const char*, const char*> letras[] = {{"00", "C"}, {"01", "D"}, {"02", " "}, {"03", " "},
                                                          {"04", "C"}, {"05", "C"}, {"06", "D"}, {"07", "C"},
                                                          {"08", "D"}, {"09", " "}, {"10", " "}};
    for (auto [tipo, letra] : letras) EXPECT_EQ(DebitoCreditoTipoMovimento(tipo), letra) << tipo;
    EXPECT_EQ(DescricaoTipoMovimento("09"), "Devolução     ");
    // The code is compared as text with its leading zero: "06" is a known type, "6" is not.
    EXPECT_EQ(DescricaoTipoMovimento("6"), "Indefinido ???");
}

TEST_F(Historico, AnnotationsJoinObservationNotesAndGroupedDocuments) {
    Documento("123-B", EncodeDate(2025, 3, 3), 10);
    // No WHERE is needed because the document inserted just above is the only one.
    Exec("UPDATE DOCUREC SET OBSERVACAO = 'OBS', ANOTACOES = 'NOTA'");
    // The grouped rows are stored under 123-A but are asked for below through 123-B, so the lookup
    // goes by a key made from the number and not by the number itself. A number without a dash,
    // such as 777, gives the key "A" alone.
    Exec("INSERT INTO DOCAGRUPADOS (CODEMPRESA, CODCLIENTE, DOC_GERADO, CODDOCTO) VALUES ('01', '000123', '123-A', "
         "'90-1')");
    Exec("INSERT INTO DOCAGRUPADOS (CODEMPRESA, CODCLIENTE, DOC_GERADO, CODDOCTO) VALUES ('01', '000123', '123-A', "
         "'90-2')");
    // The parts are separated by a ruler line, with a bare carriage return as the line end, and
    // each grouped document is followed by one too, including the last.
    EXPECT_EQ(dados.TextoAnotacoes("01", "000123", "123-B", "DP"),
              "OBS\r---------------------------\rNOTA\r---------------------------\r90-1\r90-2\r");
    // Gives the notes alone, without the observation or the grouped documents. Mind the arguments:
    // type comes before number here, while TextoAnotacoes takes the number first.
    EXPECT_EQ(dados.AnotacoesDocumento("01", "000123", "DP", "123-B"), "NOTA");
    EXPECT_EQ(ChaveAgrupamento("777"), "A");
}

// ---------------------------------------------------------------- summary

TEST_F(Historico, PurchaseFiguresKeepTheEarliestOfEqualLargestOrders) {
    Pedido("P1", EncodeDate(2025, 1, 10), 100, 10);
    Pedido("P2", EncodeDate(2025, 2, 10), 300);
    Pedido("P3", EncodeDate(2025, 3, 10), 300.0005);  // not more than 0.001 above: P2 stays
    Pedido("P4", EncodeDate(2025, 4, 10), 50);
    // This order is both the latest and the largest, so it would show up as last and as largest
    // purchase if the operation were not checked.
    Pedido("X9", EncodeDate(2025, 4, 11), 999, 0, "1202");  // not a sale
    dados.CarregaParametros();
    // Mode 0 reads orders. The two dates are the customer's registration date and the current
    // date.
    auto r = dados.MontaHistorico("000123", 0, EncodeDate(2020, 1, 1), EncodeDate(2025, 6, 1));
    EXPECT_EQ(r.primeira.codigo, "P1");
    EXPECT_DOUBLE_EQ(r.primeira.valor, 110);  // freight included
    EXPECT_EQ(r.ultima.codigo, "P4");
    EXPECT_EQ(r.maior.codigo, "P2");
    EXPECT_EQ(r.quantidade, 4);
    // 110 + 300 + 300.0005 + 50 = 760.0005, and a quarter of that is the average. A tolerance is
    // used because 300.0005 has no exact binary form.
    EXPECT_NEAR(r.total, 760.0005, 1e-9);
    EXPECT_NEAR(r.media, 190.000125, 1e-9);
}

TEST_F(Historico, MonthlyAverageFollowsRegistrationAgeAndMode) {
    const TDateTime hoje = EncodeDate(2025, 6, 30);
    Exec("UPDATE PARACAD SET HISTMEDIA3MESES = 'S'");
    // The first order lies outside the last 90 days and the second inside them, so a sum of 900 or
    // of 300 tells which path was taken.
    Pedido("OLD", TDateTime(hoje.value - 200), 600);
    Pedido("NEW", TDateTime(hoje.value - 10), 300);
    dados.CarregaParametros();
    // Months are whole blocks of 30 days since registration, at least one: 90 days give 3, 150
    // give 5, and 20 give 0, raised to 1. The three-month path needs both the switch and more than
    // 90 days. The case of 20 days still adds up 900, so orders older than the registration are
    // counted.
    struct {
        int idade;
        bool tresMeses;
        double media;
        const char* rotulo;
    } casos[] = {
        {90, true, 900.0 / 3, "Média Mensal"},     // exactly 90 days: months path, 3 months
        {91, true, 300.0 / 3, "Média (3 meses)"},  // last 90 days only
        {20, true, 900.0, "Média Mensal"},         // less than a month divides by 1
        {150, false, 900.0 / 5, "Média Mensal"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idade);
        // TDateTime counts in days, so taking away the age gives the registration date. The same
        // date is also passed to MontaHistorico below.
        Exec("UPDATE CLIENTE SET DT_CADASTRO = " + D(TDateTime(hoje.value - c.idade)));
        // Changes the loaded parameters directly. Calling CarregaParametros inside the loop would
        // bring back the 'S' stored in PARACAD and undo the cases with false.
        dados.Parametros().Media3Meses = c.tresMeses;
        auto r = dados.MontaHistorico("000123", 0, TDateTime(hoje.value - c.idade), hoje);
        EXPECT_DOUBLE_EQ(r.mediaMensal, c.media);
        EXPECT_EQ(r.rotuloMedia, c.rotulo);
    }
}

TEST_F(Historico, QuoteModeCountsOnlyConvertedQuotesOfTheBranchRule) {
    // With 'N' the quotes are limited to the branch of dados, which leaves out O3 of branch 02
    // although it is the largest. O2 is left out for its null CODIGOFEED.
    Exec("UPDATE PARACAD SET ABRIRCOMBOFILIAIS = 'N'");
    Exec("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, DATAORCAMENTO, TOTALORCAMENTO, CODIGOFEED) VALUES "
         "('01', 'O1', '000123', '01/10/2025', 80, 'F1')");
    Exec("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, DATAORCAMENTO, TOTALORCAMENTO, CODIGOFEED) VALUES "
         "('01', 'O2', '000123', '02/10/2025', 20, NULL)");
    Exec("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, DATAORCAMENTO, TOTALORCAMENTO, CODIGOFEED) VALUES "
         "('02', 'O3', '000123', '03/10/2025', 500, 'F3')");
    dados.CarregaParametros();
    // Mode 1 reads quotes. Twenty days since registration are less than a month, so the average is
    // 80 / 1; in this mode the label comes back empty.
    auto r = dados.MontaHistorico("000123", 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 21));
    EXPECT_EQ(r.quantidade, 1);
    EXPECT_EQ(r.maior.codigo, "O1");
    EXPECT_DOUBLE_EQ(r.mediaMensal, 80);
    EXPECT_TRUE(r.rotuloMedia.empty());
}

TEST_F(Historico, DelaySummaryAveragesLateDocumentsAndNamesTheLongest) {
    // ResumoAtrasos takes no date and measures open documents up to the current day, so the rows
    // are placed relative to today. The expected delays hold on whatever weekday the test runs,
    // because they are plain calendar days without the business day rule.
    const TDateTime hoje = plat::Date();
    Documento("000123456789012345", TDateTime(hoje.value - 10), 100);  // open, 10 days late
    Documento("L2", TDateTime(hoje.value - 30), 100, "2");  // settled 4 days late
    // The settlement ends the delay: due 30 days ago and settled 26 days ago makes 4. With the 10
    // days of the open document the average is (10 + 4) / 2 = 7.
    Movimento("L2", "04", TDateTime(hoje.value - 26), 100);
    // Not yet due, so it stays out of the average; it is here for the protest figures, which come
    // from movement type 03 below.
    Documento("PR", TDateTime(hoje.value + 5), 80, "1");
    Exec("UPDATE DOCUREC SET VALORDESC = 5, VALORDEVOL = 1 WHERE CODDOCTO = 'PR'");
    Movimento("PR", "03", hoje, 0, "", "DP", "7");
    // Paid with the form named in FORMAPGTOCARTORIO, which puts it in the notary figures. With the
    // discount and the interest set next, the value is 20 - 1 + 3 = 22.
    Movimento("L2", "05", TDateTime(hoje.value - 27), 20, "CT", "DP", "8");
    Exec("UPDATE MOVIREC SET VALORDESC = 1, JUROSMULTA = 3 WHERE NUMORD = '8'");
    dados.CarregaParametros();
    auto a = dados.ResumoAtrasos("000123");
    EXPECT_DOUBLE_EQ(a.maiorAtraso, 10);
    EXPECT_DOUBLE_EQ(a.mediaAtrasos, 7);
    // The long number is cut to its first 15 digits, which makes 18 characters with the type and
    // slash. Without a type there is no slash either, as the last check shows.
    EXPECT_EQ(a.docMaiorAtraso, "DP/000123456789012");
    EXPECT_EQ(a.protestoQtde, 1);
    EXPECT_DOUBLE_EQ(a.protestoVlr, 76);
    EXPECT_EQ(a.cartorioQtde, 1);
    EXPECT_DOUBLE_EQ(a.cartorioVlr, 22);
    EXPECT_EQ(TextoDocMaiorAtraso("DP", "000123456789012345"), "DP/000123456789012");
    EXPECT_EQ(TextoDocMaiorAtraso("", "X1"), "X1");
}

TEST_F(Historico, ChequeRowsFollowTheFactoringSwitch) {
    // Bank, branch office and account are the same for each cheque, so the number alone tells them
    // apart. The cases combine three things: posted or not, with or without a discount bank, and
    // returned or not.
    auto cheque = [&](const char* num, const char* lancado, const char* desconto, const char* devolvido,
                      TDateTime entrada, double valor) {
        Exec(std::string("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CODCLIENTE, LANCADO, "
                         "CODBANCODESCONTO, CHDEVOLVIDO, DT_ENTRADA, VLRCHEQUE) VALUES ('01', '001', '1', '1', '") +
             num + "', '000123', '" + lancado + "', '" + desconto + "', '" + devolvido + "', " + D(entrada) + ", " +
             N(valor) + ")");
    };
    const TDateTime trabalho = EncodeDate(2025, 3, 13);
    cheque("1", "N", "", "S", trabalho, 10);
    cheque("2", "N", "", "N", trabalho, 20);
    cheque("3", "N", "237", "N", trabalho, 30);
    cheque("4", "S", "237", "N", EncodeDate(2025, 3, 20), 40);
    cheque("5", "S", "237", "N", EncodeDate(2025, 3, 1), 50);
    cheque("6", "S", "", "N", trabalho, 60);
    Exec("UPDATE PARAPDV SET DIASSEGURANCABLOQCHEQUE = 2");
    Exec("DELETE FROM PARABAN");
    Exec("INSERT INTO PARABAN (BAIXACHEQUEFACTORING) VALUES (0)");
    dados.CarregaParametros();
    auto r = dados.ResumoCheques("000123", trabalho);
    // With the switch off the slots are, in order: returned; not posted without a discount bank;
    // not posted with one; posted with one; posted without one. Cheques 4 and 5 share the fourth
    // slot, 40 + 50 = 90, whatever their entry dates.
    EXPECT_EQ(r.quantidade, (std::array<int, 5>{1, 1, 1, 2, 1}));
    EXPECT_EQ(r.valor, (std::array<double, 5>{10, 20, 30, 90, 60}));
    Exec("UPDATE PARABAN SET BAIXACHEQUEFACTORING = 1");
    // The switch is read with the parameters, so without this second load the summary would still
    // follow the old value.
    dados.CarregaParametros();
    r = dados.ResumoCheques("000123", trabalho);
    // The reference date is the work date plus the two safety days (15/03): cheque 4 enters after it.
    EXPECT_EQ(r.quantidade[2], 1);
    // With the switch on, the third slot holds posted and discounted cheques whose entry date is
    // still ahead, and the fourth those already past it. Cheque 3, which was never posted, no
    // longer counts in the third slot: the value is 40 and not 70.
    EXPECT_DOUBLE_EQ(r.valor[2], 40);
    EXPECT_EQ(r.quantidade[3], 1);
    EXPECT_DOUBLE_EQ(r.valor[3], 50);
}

// ---------------------------------------------------------------- sales, quotes, invoices

TEST_F(Historico, SalesListReturnsNegativeAndTotalsTheInvoicedPart) {
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('000001', 'CAMISA', 'UN')");
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('000002', 'AVULSO', 'UN')");
    // The unit price is fixed at 10 while the line total is given separately. For V3 they differ,
    // 1 * 10 against 5, and the list's totals follow the 5 of TOTALRATEADO.
    auto item = [&](const char* pedido, const char* prod, double qtde, double total) {
        Exec(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, CODCLIENTE, "
                         "QUANTIDADE, PRECOUNIT, TOTALRATEADO, CANCELADO) VALUES ('01', '51', '") +
             pedido + "', '" + prod + "', '0000', 1, '000123', " + N(qtde) + ", 10, " +
             N(total) + ", 'N')");
    };
    Pedido("V1", EncodeDate(2025, 1, 10), 30);
    item("V1", "000001", 3, 30);
    Pedido("V2", EncodeDate(2025, 1, 11), 10, 0, "1202");
    // Pedido writes orders as invoiced, so the flag is taken back here. That keeps this return out
    // of the invoiced total while it still lowers the overall one.
    Exec("UPDATE PEDIDOC SET FATURADO = 'N' WHERE CODPEDIDO = 'V2'");
    item("V2", "000001", 1, 10);
    Pedido("V3", EncodeDate(2025, 1, 12), 5);
    item("V3", "000002", 1, 5);
    Exec("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, LINHA1) VALUES ('01', '51', 'V3', "
         "'000002', 'FEITO SOB MEDIDA')");
    // A return entry of the customer's supplier code.
    Exec("UPDATE CLIENTE SET CODFORNEC = 'F01' WHERE CODCLIENTE = '000123'");
    Exec("INSERT INTO NFENTRC (CODEMPRESA, NUMERONF, CODFORNEC, DT_ENTRADA, CODOPER, NUMNFSAIDA, FINALIZADO) "
         "VALUES ('01', '777', 'F01', '01/13/2025', '1202', '000123', 'S')");
    Exec("INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, CODPROD, CODGRADE, ID_ITEM, QUANTIDADE, PRECONF) "
         "VALUES ('01', '777', 'F01', '000001', '0000', 1, 2, 10)");
    dados.CarregaParametros();
    plat::RowSet linhas;
    dados.MontaVendas(linhas, "000123");
    ASSERT_EQ(linhas.RecordCount(), 4);
    linhas.First();
    EXPECT_EQ(plat::Trim(linhas.FieldByName("CODPEDIDO").AsString()), "V1");
    linhas.Next();
    EXPECT_DOUBLE_EQ(linhas.FieldByName("QUANTIDADE").AsFloat(), -1);
    EXPECT_DOUBLE_EQ(linhas.FieldByName("TOTALVENDA").AsFloat(), -10);
    linhas.Next();
    // The text in PRDNCAD for this order and product takes the place of the name in the product
    // table, 'AVULSO'.
    EXPECT_EQ(plat::Trim(linhas.FieldByName("DESCRICAO").AsString()), "FEITO SOB MEDIDA");
    linhas.Next();
    EXPECT_EQ(linhas.FieldByName("OBSERVACAO1").AsString(), "Entrada De Devolução - 777");
    // A return entry is not an order. It appears as a row of type "01", with the invoice number in
    // the remark and its value negative: 2 * 10 gives -20.
    EXPECT_EQ(plat::Trim(linhas.FieldByName("TIPOPEDIDO").AsString()), "01");
    EXPECT_DOUBLE_EQ(linhas.FieldByName("TOTALVENDA").AsFloat(), -20);
    double total = 0, faturado = 0;
    // The cursor stands on the last row at this point, yet the totals cover the whole list: 30 -
    // 10 + 5 - 20 = 5. Without the uninvoiced V2 it is 30 + 5 - 20 = 15.
    THistoricoDados::TotaisVendas(linhas, total, faturado);
    EXPECT_DOUBLE_EQ(total, 5);
    EXPECT_DOUBLE_EQ(faturado, 15);
}

TEST_F(Historico, PreSaleQuotesJoinOldQuotesWhenTheBranchUsesThem) {
    Exec("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, DATAORCAMENTO, TOTALORCAMENTO) VALUES "
         "('01', 'O1', '000123', '01/10/2025', 80)");
    // Written by hand because Pedido only makes orders of type '51'; a quote kept as a pre-sale
    // has type '55' and TIPODAV 'O'.
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, ID_DAVPV, "
         "TIPODAV) VALUES ('01', '55', 'PV1', '000123', '01/12/2025', 40, '9', 'O')");
    dados.CarregaParametros();
    plat::RowSet linhas;
    // Without the UTILIZADAV parameter only the old quote table is read, so PV1 is missing
    // although it is already stored.
    dados.MontaOrcamentos(linhas, "000123", false);
    EXPECT_EQ(linhas.RecordCount(), 1);
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', 'I', 1)");
    // The parameter takes effect at the next load. The same row set is then filled again and holds
    // two rows and not three, so the earlier content is replaced.
    dados.CarregaParametros();
    dados.MontaOrcamentos(linhas, "000123", false);
    ASSERT_EQ(linhas.RecordCount(), 2);
    linhas.First();
    // The newest comes first, 12 January before 10 January. ORCPREVENDA tells the two sources
    // apart: 1 for the pre-sale, 0 for the old quote.
    EXPECT_EQ(plat::Trim(linhas.FieldByName("CODORC").AsString()), "PV1");
    EXPECT_EQ(linhas.FieldByName("ORCPREVENDA").AsInteger(), 1);
    linhas.Next();
    EXPECT_EQ(linhas.FieldByName("ORCPREVENDA").AsInteger(), 0);
}

TEST_F(Historico, CancelledInvoicesAloneWhenAsked) {
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, CANCELADO, TOTALNF) VALUES "
         "('01', '10', '1', '000123', '01/10/2025', 'N', 100)");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, CANCELADO, TOTALNF) VALUES "
         "('01', '11', '1', '000123', '01/11/2025', 'S', 100)");
    plat::RowSet linhas;
    // With false the cancelled invoice is listed along with the valid one; the flag narrows the
    // list and does not switch between two halves.
    dados.MontaNotasFiscais(linhas, "000123", false);
    EXPECT_EQ(linhas.RecordCount(), 2);
    dados.MontaNotasFiscais(linhas, "000123", true);
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(plat::Trim(linhas.FieldByName("NUMNF").AsString()), "11");
}

// ---------------------------------------------------------------- the other tabs

TEST(Cheques, AverageTermRoundsHalvesToEven) {
    // The sum of the terms is divided by the number of cheques, and a half goes to the even
    // neighbour: 21 / 2 = 10.5 gives 10, and 23 / 2 = 11.5 gives 12. With no cheques the result is
    // 0 and nothing is divided.
    EXPECT_EQ(PrazoMedioCheques(10 + 11 + 12, 3), 11);
    EXPECT_EQ(PrazoMedioCheques(10 + 11, 2), 10);
    EXPECT_EQ(PrazoMedioCheques(11 + 12, 2), 12);
    EXPECT_EQ(PrazoMedioCheques(0, 0), 0);
}

TEST_F(Historico, ChequeTabsListTheirKindAndTotalTheTerms) {
    // prazo is the number of days from the issue date, 1 March for each cheque, to the entry date.
    auto cheque = [&](const char* num, const char* lancado, const char* devolvido, int prazo, double valor) {
        Exec(std::string("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CODCLIENTE, LANCADO, "
                         "CHDEVOLVIDO, DT_EMISSAO, DT_ENTRADA, VLRCHEQUE) VALUES ('01', '001', '1', '1', '") +
             num + "', '000123', '" + lancado + "', '" + devolvido + "', '03/01/2025', " +
             D(TDateTime(EncodeDate(2025, 3, 1).value + prazo)) + ", " + N(valor) + ")");
    };
    // Inserted out of number order on purpose of the sort: asking for NUMCHEQUE must put cheque 1
    // first.
    cheque("3", "S", "N", 10, 100);
    cheque("1", "N", "N", 11, 50);
    cheque("2", "N", "S", 12, 25);
    ASSERT_TRUE(dados.ColunasChequeCompletas());
    plat::RowSet linhas;
    dados.MontaCheques(linhas, "000123", 0, true, "NUMCHEQUE");
    ASSERT_EQ(linhas.RecordCount(), 3);
    linhas.First();
    EXPECT_EQ(plat::Trim(linhas.FieldByName("NUMCHEQUE").AsString()), "1");
    EXPECT_DOUBLE_EQ(linhas.FieldByName("PRAZOMEDIO").AsFloat(), 11);
    dados.MontaCheques(linhas, "000123", 1, true, "");
    EXPECT_EQ(linhas.RecordCount(), 1);
    dados.MontaCheques(linhas, "000123", 3, true, "");
    EXPECT_EQ(linhas.RecordCount(), 1);
    auto t = dados.TotaisCheques("000123", 0);
    EXPECT_EQ(t.quantidade, 3);
    EXPECT_DOUBLE_EQ(t.total, 175);
    EXPECT_EQ(PrazoMedioCheques(t.somaPrazos, t.quantidade), 11);
    // Kind 2 takes the cheques not posted, including the returned one: terms 11 and 12. Kind 0
    // takes all three, and 33 / 3 = 11.
    t = dados.TotaisCheques("000123", 2);
    EXPECT_EQ(t.quantidade, 2);
    EXPECT_EQ(PrazoMedioCheques(t.somaPrazos, t.quantidade), 12);  // 11.5 to the even 12
}

TEST_F(Historico, CreditsTotalAllBranchesOrOne) {
    auto credito = [&](const char* emp, const char* doc, const char* tipo, double valor) {
        Exec(std::string("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, "
                         "VALORMOVIMENTO, DATAMOVIMENTO) VALUES ('") + emp + "', '000123', '99', '" + doc + "', '" +
             tipo + "', " + N(valor) + ", '03/01/2025')");
    };
    // Type C is credit generated and M is credit used.
    credito("01", "A", "C", 100);
    credito("02", "B", "C", 50);
    credito("01", "C", "M", 30);
    credito("02", "D", "C", 0);  // a zero row is not listed
    double gerado = 0, usado = 0;
    // An empty branch means all of them: 100 + 50 generated and 30 used.
    dados.TotaisCredito("000123", "", gerado, usado);
    EXPECT_DOUBLE_EQ(gerado, 150);
    EXPECT_DOUBLE_EQ(usado, 30);
    // The variables still hold the figures of the call above. Branch 02 has used nothing, so usado
    // must be set back to 0 and not left at 30.
    dados.TotaisCredito("000123", "02", gerado, usado);
    EXPECT_DOUBLE_EQ(gerado, 50);
    EXPECT_DOUBLE_EQ(usado, 0);
    plat::RowSet linhas;
    dados.MontaCreditos(linhas, "000123");
    EXPECT_EQ(linhas.RecordCount(), 3);
}

TEST_F(Historico, ExchangeItemsOfOneOriginAreOneRowWithTheirSum) {
    Pedido("V1", EncodeDate(2025, 1, 10), 300);
    Exec("INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2500000001', '01', '02/01/2025', "
         "'000123')");
    // Three items of 10, 20 and 30 point to the same order. They fold into one row of 60, and the
    // order's own value stays 300 instead of being added once per item.
    for (int i = 1; i <= 3; ++i)
        Exec("INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODEMPRESADOCTOORIGEM, TIPODOCTOORIGEM, CODDOCTOORIGEM, "
             "CODCLIENTEORIGEM, VALOR) VALUES ('2500000001', " + std::to_string(i) + ", '01', '51', 'V1', '000123', " +
             N(10 * i) + ")");
    plat::RowSet linhas;
    dados.MontaTrocas(linhas, "000123");
    ASSERT_EQ(linhas.RecordCount(), 1);
    linhas.First();
    EXPECT_DOUBLE_EQ(linhas.FieldByName("VALORTROCA").AsFloat(), 60);
    EXPECT_DOUBLE_EQ(linhas.FieldByName("VALORORIGINAL").AsFloat(), 300);
}

TEST_F(Historico, LoansFilterByKindAndPeriod) {
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000001', 'FURADEIRA')");
    // Each loan gets a header and one item of 2 * 15 = 30, so the number of rows equals the number
    // of loans.
    auto emprestimo = [&](const char* cod, const char* tipo, const char* data) {
        Exec(std::string("INSERT INTO EMPRESTIMOC (CODEMPRESA, CODEMPRESTIMO, TIPOEMPRESTIMO, DT_EMPRESTIMO, CODCLIENTE) "
                         "VALUES ('01', '") + cod + "', '" + tipo + "', '" + data + "', '000123')");
        Exec(std::string("INSERT INTO EMPRESTIMOI (CODEMPRESA, CODEMPRESTIMO, TIPOEMPRESTIMO, SEQUENCIA, CODPROD, "
                         "QUANTIDADE, PRECOUNIT) VALUES ('01', '") + cod + "', '" + tipo + "', 1, '000001', 2, 15)");
    };
    emprestimo("E1", "E", "01/05/2025");
    emprestimo("D1", "D", "02/05/2025");
    plat::RowSet linhas;
    // Default dates leave the period open, and kind 2 takes both types. The last call keeps kind 2
    // but asks for 10 to 31 January, between the two loans, and finds none.
    dados.MontaEmprestimos(linhas, "000123", TDateTime(), TDateTime(), 2);
    EXPECT_EQ(linhas.RecordCount(), 2);
    dados.MontaEmprestimos(linhas, "000123", TDateTime(), TDateTime(), 1);
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(linhas.FieldByName("TOTAL").AsFloat(), 30);
    dados.MontaEmprestimos(linhas, "000123", EncodeDate(2025, 1, 10), EncodeDate(2025, 1, 31), 2);
    EXPECT_EQ(linhas.RecordCount(), 0);
}

TEST_F(Historico, ServiceOrdersFollowTheirStatusBoxesAndBillByTime) {
    // FATURARSERVICOSPOR 1 bills the services of this order by time, which matters for
    // MontaServicosOS below. Its value is 100 + 50 - 10 = 140.
    Exec("INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE, STATUSOS, FATURARSERVICOSPOR, "
         "VALORSERVICOPROPRIO, VALORPECAS, VALORDESCONTO) VALUES (1, '01', '000123', 4, 1, 100, 50, 10)");
    Exec("INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE, STATUSOS) VALUES (2, '01', '000123', 11)");
    Exec("INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE, STATUSOS) VALUES (3, '01', '000123', 7)");
    plat::RowSet linhas;
    // Status 4 is listed with both boxes off. The orders with status 11 and 7 each need one of the
    // boxes, so either box alone gives two rows and both give three.
    dados.MontaOrdensServico(linhas, "000123", false, false);
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(linhas.FieldByName("STATUSOS").AsString(), "Em execução");
    EXPECT_DOUBLE_EQ(linhas.FieldByName("VALOROS").AsFloat(), 140);
    dados.MontaOrdensServico(linhas, "000123", true, false);
    EXPECT_EQ(linhas.RecordCount(), 2);
    dados.MontaOrdensServico(linhas, "000123", false, true);
    EXPECT_EQ(linhas.RecordCount(), 2);
    dados.MontaOrdensServico(linhas, "000123", true, true);
    EXPECT_EQ(linhas.RecordCount(), 3);
    // Billed by time, 2 units of 30 minutes at 120 an hour make 120, and the discount of 20 leaves
    // 100. By quantity alone it would be 240.
    Exec("INSERT INTO OS_OSSERVICO (IDOS_OSSERVICO, IDOS_OSCABECALHO, CODPROD, DESCRICAO, QUANTIDADE, TEMPOPADRAO, "
         "PRECOALTERADO, VALORDESCONTO) VALUES (1, 1, '000009', 'MAO DE OBRA', 2, 30, 120, 20)");
    dados.MontaServicosOS(linhas, 1);
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(linhas.FieldByName("PRECOTOTAL").AsFloat(), 120);
    EXPECT_DOUBLE_EQ(linhas.FieldByName("TOTALLIQUIDO").AsFloat(), 100);
    Exec("INSERT INTO OS_REQUISICAO (IDOS_REQUISICAO, IDOS_OSCABECALHO, CODEMPRESA, TIPOREQUISICAO, STATUS) VALUES "
         "(1, 1, '01', 0, 1)");
    // Parts count net of what came back: 3 - 1 = 2 at 10 makes 20. The second part has 2 - 2 = 0
    // and disappears from the list.
    Exec("INSERT INTO OS_REQUISICAOPECA (IDOS_REQUISICAOPECA, IDOS_REQUISICAO, CODPROD, DESCRICAO, QTDEREQUISITADA, "
         "QTDEDEVOLVIDA, PRECOALTERADO, VALORDESCONTO) VALUES (1, 1, '000001', 'PECA A', 3, 1, 10, 0)");
    Exec("INSERT INTO OS_REQUISICAOPECA (IDOS_REQUISICAOPECA, IDOS_REQUISICAO, CODPROD, DESCRICAO, QTDEREQUISITADA, "
         "QTDEDEVOLVIDA, PRECOALTERADO, VALORDESCONTO) VALUES (2, 1, '000002', 'PECA B', 2, 2, 10, 0)");
    dados.MontaPecasOS(linhas, 1, false);
    ASSERT_EQ(linhas.RecordCount(), 1);  // the fully returned part is not listed
    EXPECT_DOUBLE_EQ(linhas.FieldByName("PRECOTOTAL").AsFloat(), 20);
    EXPECT_EQ(THistoricoDados::StatusOS(10), "O.S. Fechada (Aguardando faturamento)");
}

TEST_F(Historico, DepositAndCashFailuresNameWhatFailed) {
    plat::RowSet linhas;
    // The call first runs on the complete table, so the failure after the DROP can only come from
    // the missing column.
    dados.MontaDepositos(linhas, "000123");
    EXPECT_EQ(linhas.RecordCount(), 0);
    Exec("ALTER TABLE ENCELIQ DROP VLRDEPOSITO");
    try {
        dados.MontaDepositos(linhas, "000123");
        // FAIL returns from the test function and throws nothing by default, so the handler below
        // does not mistake it for the expected error.
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the fixed text. The next check looks for the column name in the database's
        // own reason, which must be passed on.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao buscar movimentações de depósitos. Motivo: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("VLRDEPOSITO"), std::string::npos);
    }
    // The cash list also reads this table, so dropping its cash column makes that query fail in
    // the same way, with its own opening text.
    Exec("ALTER TABLE ENCELIQ DROP VLRDINHEIRO");
    try {
        dados.MontaDinheiro(linhas, "000123");
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao buscar movimentações de dinheiro. Motivo: ", 0), 0u) << e.what();
    }
}

TEST_F(Historico, CashPaymentsOfOrdersAndCouponsWithChangeAndCredit) {
    Pedido("V1", EncodeDate(2025, 1, 10), 80);
    // This payment row has no customer of its own; it is found through order V1, which carries
    // 000123.
    Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO, DT_MOVIMENTO) VALUES "
         "('01', '51', 'V1', 100, 20, '01/10/2025')");
    // The coupon names its customer directly. 50 was paid for a sale of 30 with no change given;
    // the 20 left over is the credit inserted next, linked by the coupon number.
    Exec("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, TOTALVENDA, VLRDINHEIRO, VLRTROCO, CODCLIENTE) "
         "VALUES ('01', '001', '000777', '01/11/2025', 30, 50, 0, '000123')");
    Exec("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, VALORMOVIMENTO) VALUES "
         "('01', '000123', '56', '000777', 'C', 20)");
    plat::RowSet linhas;
    dados.MontaDinheiro(linhas, "000123");
    ASSERT_EQ(linhas.RecordCount(), 2);
    linhas.First();
    // Amounts and dates in this list are ready-made text, so they are compared as strings: the
    // decimal comma, and the date with the day first.
    EXPECT_EQ(linhas.FieldByName("VlrTroco").AsString(), "20,00");
    linhas.Next();
    EXPECT_EQ(linhas.FieldByName("Credito").AsString(), "20,00");
    EXPECT_EQ(linhas.FieldByName("Data").AsString(), "11/01/2025");
}

// ---------------------------------------------------------------- invoices behind receivables

TEST(Notas, SeriesRuleNamesTheKind) {
    // Order type 56 makes series 1 an NFCe. A capital A is a service invoice, while D, U and an
    // empty series remain NFe. Case counts: a small a is not a service series.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"1", "51", "NFe"}, {"1", "56", "NFCe"}, {"D", "51", "NFe"}, {"U", "51", "NFe"},
        {"A", "51", "NFSe"}, {"", "51", "NFe"}, {"a", "51", "NFe"}};
    for (auto [serie, tipo, esperado] : casos) EXPECT_EQ(TipoNotaSerie(serie, tipo), esperado) << serie;
}

TEST_F(Historico, ReceivableGroupingAGoodsAndAServiceInvoiceFindsBoth) {
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CANCELADO) VALUES "
         "('01', '100', '1', '51', 'P1', '000123', 'N')");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CANCELADO) VALUES "
         "('01', '200', 'A', '51', 'P2', '000123', 'N')");
    // Links each invoice to its order by copying the keys from the invoice row, so the two tables
    // cannot disagree.
    for (const char* p : {"P1", "P2"})
        Exec(std::string("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODEMPRESAPEDIDO) "
                         "SELECT CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODEMPRESA FROM NFSAIDC WHERE CODPEDIDO = '") +
             p + "'");
    Documento("DOC-A", EncodeDate(2025, 3, 3), 100, "1", "NF");
    // NUMDOCORIG ties the receivable to its origin: here the order type 51 followed by the order
    // number P1. The issue date is changed because Documento set it to the due date, while the
    // search below asks for 1 March.
    Exec("UPDATE DOCUREC SET NUMDOCORIG = '51P1', DT_EMISSAO = '03/01/2025'");
    std::vector<THistoricoDados::TNotaEncontrada> notas;
    // Starts at a value that is no kind, so the 0 expected later must have been set by the call.
    int codigo = -1;
    std::string serie, numero;
    ASSERT_TRUE(dados.FLocalizaNotasDocumento("000123", "01", notas, codigo, serie, numero, "", true, "01/03/2025",
                                              "DOC-A"));
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(notas[0].tipo, "NFe");
    EXPECT_EQ(notas[0].numero, "100");
    // Nothing behind another document: the code comes back as the number, kind 0.
    serie = "X";
    EXPECT_FALSE(dados.FLocalizaNotasDocumento("000123", "01", notas, codigo, serie, numero, "NFe", true, "01/03/2025",
                                               "OUTRO"));
    EXPECT_EQ(numero, "OUTRO");
    EXPECT_EQ(serie, "");
    EXPECT_EQ(codigo, 0);
    // The same document grouping both invoices (third kind of link: "VP" + number + series).
    Exec("UPDATE DOCUREC SET NUMDOCORIG = 'VP1001'");
    // Inserted by hand since Documento does not fill NUMDOCORIG. VP200A is read as invoice 200 of
    // series A, which is the service invoice of order P2.
    Exec("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, DT_EMISSAO, SITUACAO, NUMDOCORIG) VALUES "
         "('01', '000123', 'NF', 'DOC-B', '03/01/2025', '1', 'VP200A')");
    // Emptied so that the size checked below counts what this call found and nothing from before.
    notas.clear();
    ASSERT_TRUE(dados.FLocalizaNotasDocumento("000123", "01", notas, codigo, serie, numero, "", true, "01/03/2025",
                                              "DOC-B"));
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(notas[0].tipo, "NFSe");
    // Naming the kind makes the call return the invoice itself through codigo, serie and numero;
    // codigo 1 goes with NFSe and 0 with NFe.
    ASSERT_TRUE(dados.FLocalizaNotasDocumento("000123", "01", notas, codigo, serie, numero, "NFSe", true, "01/03/2025",
                                              "DOC-B"));
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(numero, "200");
}

TEST_F(Historico, ElectronicInvoiceStatusDecidesTheReprint) {
    std::string nfse;
    // With no COMPLNFE row for the invoice it is not an electronic one at all, which is a
    // different answer from one that exists but is not authorised.
    EXPECT_EQ(dados.SituacaoNotaEletronica("01", "100", "1", nfse), THistoricoDados::TSituacaoNota::NaoEletronica);
    // The series is stored as '01' and asked for as "1", so the match must not depend on the
    // leading zero.
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '100', '01', 'E')");
    EXPECT_EQ(dados.SituacaoNotaEletronica("01", "100", "1", nfse), THistoricoDados::TSituacaoNota::NaoAutorizada);
    Exec("UPDATE COMPLNFE SET STATUS = 'A'");
    EXPECT_EQ(dados.SituacaoNotaEletronica("01", "100", "1", nfse), THistoricoDados::TSituacaoNota::NFeAutorizada);
    // A service invoice takes another path: its number comes from NUMERONFSE, and its state from
    // the batch row, joined to its protocol by batch 5. COMPLNFE has no row for it, and the result
    // is still authorised.
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, NUMERONFSE) VALUES ('01', '200', 'A', '000123', '77')");
    Exec("INSERT INTO LOTENFSE (CODEMPRESA, LOTE, NUMNF, SERIENF, STATUS) VALUES ('01', '5', '200', 'A', '4')");
    Exec("INSERT INTO COMPLNFSE (CODEMPRESA, LOTE, PROTOCOLO) VALUES ('01', '5', 'P')");
    EXPECT_EQ(dados.SituacaoNotaEletronica("01", "200", "A", nfse), THistoricoDados::TSituacaoNota::NFSeAutorizada);
    EXPECT_EQ(nfse, "77");
}

} // namespace
