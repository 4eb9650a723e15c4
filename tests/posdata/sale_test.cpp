// The sale-side checks of the data module on embedded databases: the cash against its maximum
// and a bleed, the generic updates, vouchers, the day and NFC-e consistency checks and the
// current reference of a replaced one.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/random/random.h"
#include "pos-model/credito.h"
#include "pos-model/registros.h"
#include "posdata/firebird/catalogo_paf.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Stands in for the fiscal printer with a fixed till number and a clock stopped at noon on 20 May
// 2026 (0.5 is half a day). The rows below use machine 0001 and mostly that date, so changing
// either default shifts what the checks find.
class TEcfCaixa : public mvtest::TJixImpTeste {
public:
    std::string Caixa = "0001";
    plat::TDateTime Relogio = plat::EncodeDate(2026, 5, 20) + plat::TDateTime(0.5).value;
    std::string getNumeroCaixa() override { return Caixa; }
    plat::TDateTime getDataHoraImpressora() override { return Relogio; }
};

class Venda : public ::testing::Test {
protected:
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'LOJA', '11222333000181')");
        auto empresa = std::make_unique<TEmpresa>();
        // The same code 01 is in the FILIAIS row above and in the company rows the tests insert,
        // so these must change together.
        empresa->CodEmpresa = "01";
        DefineEmpresaPdv(std::move(empresa));
        auto ecf = std::make_unique<TEcfCaixa>();
        // The raw pointer is taken before the move, because the local unique_ptr is null
        // afterwards. Ecf doesn't own the printer.
        Ecf = ecf.get();
        DefineImpressoraFiscal(std::move(ecf));
        auto operador = std::make_shared<TOperador>();
        operador->CodOper = "7";
        // CAIXA1 is also the user in the SANGRIA and ABERTURACAIXA rows and the name expected in
        // the MOVLOG entry.
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
    }
    // The company is registered through a free function, outside the fixture, so it would
    // otherwise stay set after the test.
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Gives the first column of the first row as text. No row, NULL and an empty string all come
    // back as an empty string, so a test that must tell them apart does it in the SQL, as with
    // COALESCE further down.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // The amount is pasted into the SQL as a number, so it needs a decimal point, not a comma.
    void Cupom(const std::string& cupom, const std::string& dinheiro) {
        till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO, VLRDINHEIRO) "
                     "VALUES ('01', '0003', '" + cupom + "', '0001', '20.05.2026', 'N', " + dinheiro + ")");
    }

    TTillFixture till;
    TEcfCaixa* Ecf = nullptr;
};

// The cash is coupons minus D bleeds plus C entries: 60 + 50 - 10 = 100, which equals the maximum
// and passes. The C entry of 0.01 makes it 100.01, which exceeds it.
TEST_F(Venda, CashAtTheMaximumPassesAndOneCentMoreBlocks) {
    Cupom("000001", "60");
    Cupom("000002", "50");
    till.Executa("INSERT INTO SANGRIA (CODSANGRIA, USUARIO, CODEMPRESA, MAQUINA, DATASANGRIA, DC, VALOR) VALUES "
                 "('1', 'CAIXA1', '01', '0001', '20.05.2026', 'D', 10)");
    TDmFireBird& dm = till.CriaDm();
    till.Params->VlrMaxCx = 100.0;
    till.Params->BloqVendaVlrMax = "B";
    EXPECT_FALSE(dm.VerificaValorMaximoCaixa());
    EXPECT_TRUE(till.Mensagens->shown.empty());
    till.Executa("INSERT INTO SANGRIA (CODSANGRIA, USUARIO, CODEMPRESA, MAQUINA, DATASANGRIA, DC, VALOR) VALUES "
                 "('2', 'CAIXA1', '01', '0001', '20.05.2026', 'C', 0.01)");
    EXPECT_TRUE(dm.VerificaValorMaximoCaixa());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "Venda não permitida.\rFavor realizar sangria.");
    // The cash stays at 100.01 from here on, so only the mode changes the result: B blocks with
    // true, empty gives false, and A shows the request for a bleed but still gives false.
    till.Params->BloqVendaVlrMax = "";
    EXPECT_FALSE(dm.VerificaValorMaximoCaixa());
    till.Params->BloqVendaVlrMax = "A";
    EXPECT_FALSE(dm.VerificaValorMaximoCaixa());
    EXPECT_EQ(till.Mensagens->shown.back().text, "Favor realizar sangria.");
}

// The limit is the cash rounded to cents: 100.004 becomes 100.00, so 100.01 is refused without a
// log row and 100.00 is accepted with one. Neither outcome shows a message.
TEST_F(Venda, BleedUpToTheRoundedCashIsLogged) {
    Cupom("000001", "100.004");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_FALSE(dm.ValidaValorSangria(100.01));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVLOG"), "0");
    EXPECT_TRUE(dm.ValidaValorSangria(100.00));
    EXPECT_EQ(Um("SELECT NOMETAB || '/' || ACAO || '/' || SISTEMA || '/' || USUARIO FROM MOVLOG"),
              "Sangria/Inclusão/ECF/CAIXA1");
    const std::string obs = Um("SELECT OBSERVACAO FROM MOVLOG");
    // Position 0 makes this a starts-with check. The log keeps the unrounded cash with a decimal
    // comma, and whatever follows it is left open.
    EXPECT_EQ(obs.rfind("Valor retornado da query em caixa :100,004", 0), 0u) << obs;
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

TEST_F(Venda, GenericUpdateStatementsAndTheirChecks) {
    EXPECT_EQ(catalogo::SqlUpdateTabela({"A", "B"}, "T", {"ID = 5", "C = 1"}),
              "UPDATE T SET \rA = :PParam0,B = :PParam1 WHERE ID = 5\r AND C = 1\r");
    EXPECT_EQ(catalogo::SqlExecutaComValores("CLIENTEAV", "PARAFAT", {"1=1"}),
              "UPDATE PARAFAT\r   SET CLIENTEAV = :PValor \r WHERE 1=1\r");
    till.Executa("CREATE TABLE T (ID INTEGER, A INTEGER, B VARCHAR(5), C INTEGER)");
    // Both rows share ID 5 and differ in C, so an update that dropped its second condition would
    // change both and show up in the LIST result below: the changed row reads 1X1, the untouched
    // one 02.
    till.Executa("INSERT INTO T (ID, A, B, C) VALUES (5, 0, '', 1)");
    till.Executa("INSERT INTO T (ID, A, B, C) VALUES (5, 0, '', 2)");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.FUpdateTabela({"A", "B"}, {plat::Variant(1), plat::Variant("X")}, "T", {"ID = 5", "C = 1"}, true));
    EXPECT_EQ(Um("SELECT LIST(A || B || C) FROM (SELECT * FROM T ORDER BY C)"), "1X1,02");
    try {
        // Two fields against one value must throw. ADD_FAILURE catches the case where the call
        // returns normally, which the try block would otherwise let pass.
        dm.FUpdateTabela({"A", "B"}, {plat::Variant(1)}, "T", {}, true);
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Para usar o método \"FUpdateTabela\" os parâmetros VfCampo e VfValor\r"
                                         "devem possuir a mesma quantidade de informações");
    }
    // The rejected call must leave no transaction open, or later calls on the same connection
    // would inherit it.
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
    EXPECT_THROW(dm.FUpdateTabela({"A"}, {plat::Variant(1)}, "T; DROP TABLE T", {}, false), plat::Exception);
    // A value that doesn't fit the INTEGER column is reported as false, unlike the bad count and
    // the bad table name above, which throw.
    EXPECT_FALSE(dm.FUpdateTabela({"A"}, {plat::Variant("nao numero")}, "T", {"ID = 5"}, true));
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
    EXPECT_EQ(till.Mensagens->shown.size(), 1u);

    // An empty Variant must store NULL. Row C = 2 began with an empty string, so COALESCE proves
    // the column really changed.
    EXPECT_TRUE(dm.ExecutaComValores("B", plat::Variant(), "T", {"C = 2"}, true));
    EXPECT_EQ(Um("SELECT COALESCE(B, 'nulo') FROM T WHERE C = 2"), "nulo");
    // An empty condition list is refused, so this call can't update the whole table. A field that
    // isn't a plain name also gives false here, where RetornaCampo below throws. The count of zero
    // shows neither call wrote.
    EXPECT_FALSE(dm.ExecutaComValores("B", plat::Variant("Y"), "T", {}, true));
    EXPECT_FALSE(dm.ExecutaComValores("B = 'Y' --", plat::Variant("Y"), "T", {"1=1"}, true));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM T WHERE B = 'Y'"), "0");
    std::string campo;
    dm.RetornaCampo("ID = 5 AND C = 1", "T", campo, "B");
    EXPECT_EQ(campo, "X");
    EXPECT_THROW(dm.RetornaCampo("1=1", "T", campo, "B FROM T UNION SELECT SENHA"), plat::Exception);
}

TEST_F(Venda, VoucherNumbersAreShuffledDigitsStoredBeforeUse) {
    TDmFireBird& dm = till.CriaDm();
    std::string numero;
    dm.GeraNumeroValeCompras(numero);
    ASSERT_EQ(numero.size(), 16u);
    EXPECT_EQ(numero.find('0'), std::string::npos);
    // The order is random, so only digit counts can be checked. The numbers 1 to 16 give one digit
    // each, starting again at 1 after 9: 10 gives 1 and 16 gives 7. Hence 1 to 7 occur twice, 8
    // and 9 once, and 0 not at all.
    std::multiset<char> digitos(numero.begin(), numero.end());
    EXPECT_EQ(digitos.count('8'), 1u);
    EXPECT_EQ(digitos.count('9'), 1u);
    EXPECT_EQ(digitos.count('1'), 2u);  // 1 and 10
    EXPECT_EQ(digitos.count('7'), 2u);  // 7 and 16

    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, "
                 "VALORMOVIMENTO, VALORAPROVEITADO) VALUES ('01', '00000001', '56', '03000123', 'C', 50, 20)");
    TCredito credito;
    credito.CodEmpresa = "01";
    credito.CodCliente = "00000001";
    credito.Documento = "03000123";
    credito.ValorDocumento = 50;
    credito.ValorAproveitado = 20;
    credito.ValorUsado = 10;
    // Success returns the pointer passed in and changes the object: ValorDocumento becomes what is
    // left, 50 - 20 - 10 = 20, and NumValeCompras matches the number stored in the row.
    ASSERT_EQ(dm.GeraValeCompras(&credito), &credito);
    EXPECT_DOUBLE_EQ(credito.ValorDocumento, 20);
    EXPECT_EQ(Um("SELECT NUMVALECOMPRAS FROM CREDITOS"), credito.NumValeCompras);
    // A credit whose row cannot take the number gives no voucher.
    TCredito outro = credito;
    outro.Documento = "SEMLINHA";
    // The first call left 20 in the copied ValorDocumento. Restoring 50 makes the unmatched
    // document, not a spent amount, the reason for the null result.
    outro.ValorDocumento = 50;
    EXPECT_EQ(dm.GeraValeCompras(&outro), nullptr);
    credito.ValorUsado = 0;
    EXPECT_EQ(dm.GeraValeCompras(&credito), nullptr);
}

TEST_F(Venda, LastNFCeOfTheSeriesMustBeComplete) {
    till.Executa("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES "
                 "('01', '000000009', '001', 'A', 'K9', 'x')");
    till.Executa("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES "
                 "('01', '000000010', '001', 'A', 'K10', 'x')");
    // The counter stands one past the highest stored number, 10, which passes. Set back to 10 it
    // equals a number already stored, and the check fails naming that number.
    till.Executa("INSERT INTO NUMERNFCE (CODEMPRESA, SERIE, NUMNFCE) VALUES ('01', '001', '000000011')");
    TDmFireBird& dm = till.CriaDm();
    till.Params->SerieNFCe = "001";
    EXPECT_TRUE(dm.VerificaConsistenciaNFCe());
    till.Executa("UPDATE NUMERNFCE SET NUMNFCE = '000000010'");
    EXPECT_FALSE(dm.VerificaConsistenciaNFCe());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text,
              "A NFC-e de número 000000010 e série 001 não foi emitida corretamente e possui inconsistências em seus "
              "dados.\r\n Por favor entre em contato com o suporte.");
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
    // The failed check also requests the end of the application. That request is held outside the
    // fixture, so it is cleared for the tests that follow.
    LimpaTerminoAplicacao();
}

TEST_F(Venda, OpenCashOfAnEarlierDayBlocksTheStart) {
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA) VALUES ('01', 'CAIXA1', "
                 "'19.05.2026', '19.05.2026')");
    TDmFireBird& dm = till.CriaDm();
    till.Params->UsaFechamentoCaixaporEcf = 1;
    dm.DataAberturaCaixaAberta = [] { return plat::EncodeDate(2026, 5, 19); };
    EXPECT_TRUE(dm.VerificaCaixaDiaAnterior());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text,
              "Feche o caixa do dia 19/05/2026 antes de iniciar um novo movimento!");
    // The ABERTURACAIXA row still says the 19th. Only the date given by the callback moves to the
    // printer's day, and that alone lifts the block.
    dm.DataAberturaCaixaAberta = [] { return plat::EncodeDate(2026, 5, 20); };
    EXPECT_FALSE(dm.VerificaCaixaDiaAnterior());
}

// A leads to B and then to C, the reference PRODUTO holds. X, Y and Z lead back to X, so the
// search must end by itself and give an empty string, as it does for Q, which has no replacement.
TEST_F(Venda, CurrentReferenceFollowsReplacementsAndStopsOnACycle) {
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000001', 'P', 'C')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('A', 'B')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('B', 'C')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('X', 'Y')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('Y', 'Z')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('Z', 'X')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaReferenciaAtual("A", "R"), "C");
    EXPECT_EQ(dm.BuscaReferenciaAtual("X", "R"), "");
    EXPECT_EQ(dm.BuscaReferenciaAtual("Q", "R"), "");
}

TEST_F(Venda, ReductionsOfADateFromThisPrinterOnly) {
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES "
                 "('01', '0001', 'SERIE01', '20.05.2026', '1')");
    TDmFireBird& dm = till.CriaDm();
    const plat::TDateTime dia = plat::EncodeDate(2026, 5, 20);
    EXPECT_TRUE(dm.ReducaoZDataSomenteDesteEcf(true, dia));
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES "
                 "('01', '0002', 'OUTRA', '20.05.2026', '1')");
    // A second reduction on the same day from another machine and serial number turns the answer
    // to false. With the first argument false the same rows give true.
    EXPECT_FALSE(dm.ReducaoZDataSomenteDesteEcf(true, dia));
    EXPECT_TRUE(dm.ReducaoZDataSomenteDesteEcf(false, dia));
    // The expected date has no time part, although the printer's clock stands at noon.
    EXPECT_EQ(dm.BuscaDataMovimentoEcf(), dia);
}

} // namespace
