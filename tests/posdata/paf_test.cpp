// The PAF-ECF records of the data module on embedded databases: mirror tables and their count
// checks, registers A2 and R07, the stock at the last reduction Z and the DAV registers D2-D4.
#include <gtest/gtest.h>

#include <cmath>

#include "dav/gravalogdao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "statutory/estoque.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using mvtest::TTillFixture;

// A printer whose counters and last document the tests set.
class TEcfPaf : public mvtest::TJixImpTeste {
public:
    // The defaults line up with the expectations below: Coo 124 is one past the coupon 000123 of
    // the payment test, Ccf 7 goes into that coupon's digest, and the date and hour are those the
    // stock snapshot tests look for. Changing one here means changing those tests too.
    std::string Caixa = "0001";
    std::string Mf = "A";
    int Coo = 124;
    int Ccf = 7;
    plat::TDateTime UltimoDocumento = plat::EncodeDate(2026, 5, 20);
    std::string HoraUltimoDocumento = "18:30:00";
    std::string UltimaReducao;
    std::string getNumeroCaixa() override { return Caixa; }
    std::string getMFAdicional() override { return Mf; }
    int getContadorCOO() override { return Coo; }
    int getContadorCupomFiscal() override { return Ccf; }
    plat::TDateTime getDataUltimoDocumento() override { return UltimoDocumento; }
    std::string getHoraUltimoDocumento() override { return HoraUltimoDocumento; }
    std::string getDataUltimaReducao() override { return UltimaReducao; }
};

// Base fixture: SetUp leaves a till with its parameters, one company and a scripted printer, and
// each test then creates the data module through till.CriaDm(). Triggers and rows that a test
// needs are mostly put in place before that call, so the methods under test meet them from the
// start.
class Paf : public ::testing::Test {
protected:
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST) VALUES ('01', 'LOJA', "
                     "'11222333000181', '123')");
        // The company exists twice, as a row in FILIAIS and as this global object, and both must
        // carry the same code and CGC, because the digests and registers checked below contain
        // them.
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "11222333000181";
        DefineEmpresaPdv(std::move(empresa));
        auto ecf = std::make_unique<TEcfPaf>();
        // The plain pointer has to be taken before the move, which leaves ecf null. Ownership
        // passes to DefineImpressoraFiscal; the fixture keeps Ecf just to change counters during a
        // test.
        Ecf = ecf.get();
        // These names end up as the payment descriptions in the registers: the A2 and R07 tests
        // expect DINHEIRO and CARTAO exactly as set here.
        Ecf->totalizadores.nomeDinheiro = "DINHEIRO";
        Ecf->totalizadores.nomeCartao = "CARTAO";
        Ecf->totalizadores.nomeCheque = "CHEQUE";
        DefineImpressoraFiscal(std::move(ecf));
    }
    // The company is global state, so it is cleared here to keep one test's company from reaching
    // the next.
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Returns the first column of the first row as text. No row and a NULL both come back as an
    // empty string, so a test that must tell them apart uses COALESCE in its SQL. The query runs
    // on a connection obtained here, not on dm.CnMirvano.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // COUNT(*) yields a row even for an empty table, so StrToInt receives "0" and not an empty
    // text. The table name is pasted into the SQL as it stands.
    int Conta(const std::string& tabela) { return plat::StrToInt(Um("SELECT COUNT(*) FROM " + tabela)); }
    // Copies the texts in the order they were shown since the test began, so index 0 is the first
    // alert.
    std::vector<std::string> Mostradas() {
        std::vector<std::string> textos;
        for (const auto& m : till.Mensagens->shown) textos.push_back(m.text);
        return textos;
    }

    TTillFixture till;
    TEcfPaf* Ecf = nullptr;
};

// ---- Mirror tables -------------------------------------------------------------------------

TEST_F(Paf, SavingACouponMirrorTwiceKeepsOneRowWithTheSecondDigest) {
    // The second save uses the same PDV and coupon with other digests: it must replace the row,
    // not add one. The company code 01 in the result is not an argument; it matches the company
    // defined in SetUp.
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.SalvaEspelhoCupom("0003", "000123", "", ""));
    EXPECT_TRUE(dm.SalvaEspelhoCupom("0003", "000123", "AAA", "BBB"));
    EXPECT_EQ(Conta("ESPELHOENCERRA"), 1);
    EXPECT_EQ(Um("SELECT MD5 || '/' || MD5R7 || '/' || CODEMPRESA FROM ESPELHOENCERRA"), "AAA/BBB/01");
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

// Saving a mirror deletes the old row and then inserts the new one. With the delete refused by a
// trigger, the insert still runs, so OLD and NEW stand side by side for the same coupon, and the
// false result reports the failed delete.
TEST_F(Paf, AFailedMirrorDeleteShowsOneAlertStillInsertsAndAnswersFalse) {
    till.Executa("CREATE EXCEPTION E_SEM_EXCLUSAO 'exclusao recusada'");
    till.Executa("CREATE TRIGGER ESPELHOENCERRA_BD FOR ESPELHOENCERRA BEFORE DELETE AS "
                 "BEGIN EXCEPTION E_SEM_EXCLUSAO; END");
    till.Executa("INSERT INTO ESPELHOENCERRA (PDV, CUPOM, CODEMPRESA, MD5) VALUES ('0003', '000123', '01', 'OLD')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_FALSE(dm.SalvaEspelhoCupom("0003", "000123", "NEW", ""));
    const auto textos = Mostradas();
    ASSERT_EQ(textos.size(), 1u);
    // rfind with position 0 tests for a prefix. The reason after "Motivo: " comes from the
    // database, so its wording is left open.
    EXPECT_EQ(textos[0].rfind("Erro ao tentar deletar o registro na tabela EspelhoEncerra.\rMotivo: ", 0), 0u)
        << textos[0];
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHOENCERRA WHERE MD5 = 'NEW'"), "1");
}

// The product's digest: the old one goes, the new one is written, and the detail row keeps the
// columns other areas write. A row the base refuses to change shows the sentence of each step.
TEST_F(Paf, AProductDigestReplacesTheOldOneAndAFailureOfEachStepShowsItsSentence) {
    // 000001 carries a CODIGONBS that must survive the change of digest, 000003 is the row the
    // trigger will protect, and 000002 is deliberately absent so that its save has to create the
    // row.
    till.Executa("INSERT INTO PRODUTODETALHE (CODPROD, CODIGONBS, ESPELHOMERCSERV) VALUES ('000001', '1.01', 'VELHO')");
    till.Executa("INSERT INTO PRODUTODETALHE (CODPROD, ESPELHOMERCSERV) VALUES ('000003', 'FIXO')");
    till.Executa("CREATE EXCEPTION E_SEM_ALTERACAO 'alteracao recusada'");
    // The trigger fires on UPDATE alone. Both steps failing for 000003 therefore shows that
    // removing the old digest is an update of the row too; a real DELETE would pass the trigger
    // and lose the other columns.
    till.Executa("CREATE TRIGGER PRODUTODETALHE_BU FOR PRODUTODETALHE BEFORE UPDATE AS "
                 "BEGIN IF (OLD.CODPROD = '000003') THEN EXCEPTION E_SEM_ALTERACAO; END");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.SalvaMd5ProdutoDetalhe("000001", "NOVO"));
    EXPECT_TRUE(dm.SalvaMd5ProdutoDetalhe("000002", "OUTRO"));
    EXPECT_TRUE(Mostradas().empty());
    EXPECT_FALSE(dm.SalvaMd5ProdutoDetalhe("000003", "TERCEIRO"));
    // COALESCE is needed because joining a NULL with || makes the whole text NULL, and LIST skips
    // NULLs: 000002 would vanish from the result. The ordered subquery gives LIST its order.
    EXPECT_EQ(Um("SELECT LIST(CODPROD || ':' || COALESCE(CODIGONBS, '-') || ':' || ESPELHOMERCSERV, ' ') FROM "
                 "(SELECT * FROM PRODUTODETALHE ORDER BY CODPROD)"),
              "000001:1.01:NOVO 000002:-:OUTRO 000003:-:FIXO");
    const auto textos = Mostradas();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0].rfind("Ocorreu um erro ao tentar deletar o registro da tabela Produtodetalhe.\rMotivo: ", 0),
              0u)
        << textos[0];
    EXPECT_EQ(textos[1].rfind("Ocorreu um erro ao tentar inserir o registro da tabela Produtodetalhe.\rMotivo: ", 0),
              0u)
        << textos[1];
}

// Each of the two methods rewrites its own column. After M1, R7 and M2 the single row reads M2/R7,
// so the second coupon digest has not wiped the R7 one.
TEST_F(Paf, ResavingACouponDigestKeepsTheOtherOne) {
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.RegravaMd5Cupom("0003", "000200", "M1"));
    // An unset MD5R7 would read "M1/nulo". The expected "M1/" means a row created by the coupon
    // digest gets an empty text there and not NULL.
    EXPECT_EQ(Um("SELECT MD5 || '/' || COALESCE(MD5R7, 'nulo') FROM ESPELHOENCERRA"), "M1/");
    EXPECT_TRUE(dm.RegravaMd5R7Cupom("0003", "000200", "R7"));
    EXPECT_TRUE(dm.RegravaMd5Cupom("0003", "000200", "M2"));
    EXPECT_EQ(Um("SELECT MD5 || '/' || MD5R7 FROM ESPELHOENCERRA"), "M2/R7");
    EXPECT_EQ(Conta("ESPELHOENCERRA"), 1);
}

TEST_F(Paf, OtherMirrorsAreKeyedAsTheirRecords) {
    TDmFireBird& dm = till.CriaDm();
    const plat::TDateTime dia = plat::EncodeDate(2026, 5, 20);
    EXPECT_TRUE(dm.SalvaEspelhoReducaoZ("0001", "SERIE01", "Z1", dia));
    // Machine "1" must reach the row saved as "0001": the number is brought to four digits before
    // it is used as key. Otherwise LIST would return two entries.
    EXPECT_TRUE(dm.RegravaEspelhoReducaoZ("1", "SERIE01", "Z2", dia));
    EXPECT_EQ(Um("SELECT LIST(MAQUINA || ':' || MD5) FROM ESPELHOREDUCOESZ"), "0001:Z2");
    EXPECT_TRUE(dm.SalvaEspelhoDemaisDocumentos("0001", "SERIE01", "D1", dia, 55));
    EXPECT_EQ(Um("SELECT COO FROM ESPELHODEMAISDOCUMENTOSECF"), "55");
    EXPECT_TRUE(dm.SalvaEspelhoItemPedido("55", "00000010", "000001", "0000", "I1"));
    // The same four key values with another digest replace the row, leaving I2 alone.
    EXPECT_TRUE(dm.SalvaEspelhoItemPedido("55", "00000010", "000001", "0000", "I2"));
    EXPECT_EQ(Um("SELECT LIST(MD5) FROM ESPELHOPEDIDOI"), "I2");
    dm.GravaDadosArquivoAnexoX({"L1", "L2"});
    // Each call replaces the whole content: after {L1, L2} and then {L3}, the first two lines are
    // gone.
    dm.GravaDadosArquivoAnexoX({"L3"});
    EXPECT_EQ(Um("SELECT LIST(REGISTRO) FROM DADOSARQELEANEXOX"), "L3");
}

TEST_F(Paf, CountCheckOfARegisterComesFromTheDatabaseRow) {
    TDmFireBird& dm = till.CriaDm();
    for (int i = 1; i <= 3; ++i) {
        const std::string p = "00000" + std::to_string(i);
        // Builds three matching pairs, 000001 to 000003, one in the base table and one in its
        // mirror, so the first check starts from 3 against 3. The fixed "00000" prefix gives six
        // digits just for a single-digit i.
        till.Executa("INSERT INTO ESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, ESTOQUE, CODGRADE) VALUES ('" + p +
                     "', '01', 1, '0000')");
        till.Executa("INSERT INTO ESPELHOESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, CODGRADE, MD5) VALUES ('" + p +
                     "', '01', '0000', 'X')");
    }
    EXPECT_EQ(dm.ContaDivergenciasRegistroPaf("E02", ""), 0);
    till.Executa("DELETE FROM ESTOQUEULTIMAREDZ");
    till.Executa("DELETE FROM ESPELHOESTOQUEULTIMAREDZ WHERE CODPROD = '000001'");
    // Mirrors over an empty base table are a divergence too.
    EXPECT_EQ(dm.ContaDivergenciasRegistroPaf("E02", ""), 2);
    // E01 has no divergence in the same state that gives E02 two. R04 and X94 are compared with
    // each other and must agree, whereas a register the check does not know, such as R09, raises
    // an exception instead of answering 0.
    EXPECT_EQ(dm.ContaDivergenciasRegistroPaf("E01", ""), 0);
    EXPECT_EQ(dm.ContaDivergenciasRegistroPaf("R04", ""), dm.ContaDivergenciasRegistroPaf("X94", ""));
    EXPECT_THROW(dm.ContaDivergenciasRegistroPaf("R09", ""), plat::Exception);
}

TEST_F(Paf, MirrorCountAddsTheAbsoluteDifferences) {
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.ContaDivergenciasEspelhos(), 0);
    // One coupon and one stock row, both without mirror, give 1 + 1 = 2.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '0003', '000001')");
    till.Executa("INSERT INTO ESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, ESTOQUE, CODGRADE) VALUES ('1', '01', 1, '0000')");
    EXPECT_EQ(dm.ContaDivergenciasEspelhos(), 2);
    // One pair short and one pair over do not cancel.
    till.Executa("INSERT INTO ESPELHOENCERRA (PDV, CUPOM, CODEMPRESA) VALUES ('0003', '000001', '01')");
    till.Executa("INSERT INTO ESPELHOENCERRA (PDV, CUPOM, CODEMPRESA) VALUES ('0003', '000002', '01')");
    // Coupons now stand at 1 against 2 mirrors and stock at 1 against 0. Absolute differences give
    // 1 + 1 = 2, while a signed sum would give -1 + 1 = 0 and hide both.
    EXPECT_EQ(dm.ContaDivergenciasEspelhos(), 2);
}

// ---- Registers A2 and R07 ----------------------------------------------------------------------

TEST_F(Paf, RegisterA2AddsSubtractsAndDeletes) {
    TDmFireBird& dm = till.CriaDm();
    // The boolean chooses the direction: false adds the value to the row of that date and payment
    // type, true subtracts it. Type 0 takes its description from the printer's name for cash.
    dm.GravaRegistroA2("01", "20/05/2026", "CF", 0, false, 50.0);
    EXPECT_EQ(Um("SELECT DESCRICAO FROM ECF_REGISTROA2"), "DINHEIRO");
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROA2"), 1);
    // The same key updates the row: 50 - 30 = 20.
    dm.GravaRegistroA2("01", "20/05/2026", "CF", 0, true, 30.0);
    EXPECT_DOUBLE_EQ(plat::StrToFloat(Um("SELECT VALOR FROM ECF_REGISTROA2")), 20.0);
    dm.GravaRegistroA2("01", "20/05/2026", "CF", 0, false, 30.0);
    // The total went 20 + 30 = 50 and now 50 - 50 = 0. A row that reaches zero is removed together
    // with its mirror, which keeps the two counts equal.
    dm.GravaRegistroA2("01", "20/05/2026", "CF", 0, true, 50.0);
    EXPECT_EQ(Conta("ECF_REGISTROA2"), 0);
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROA2"), 0);
    // Subtracting from a row that does not exist must not create a negative one, and it is not an
    // error to be shown.
    dm.GravaRegistroA2("01", "20/05/2026", "CF", 3, true, 10.0);
    EXPECT_EQ(Conta("ECF_REGISTROA2"), 0);
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

TEST_F(Paf, PaymentsOfACouponWriteR07WithTheirMirrors) {
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, VLRDINHEIRO, VLRCARTAO) VALUES ('01', '0003', "
                 "'000123', 10, 20)");
    TDmFireBird& dm = till.CriaDm();
    // False is the answer here even though both payments and their mirrors get written, as the
    // next checks show, so callers cannot take this result as a sign of success.
    EXPECT_FALSE(dm.GravaPagamentosCupom(0, std::nullopt));
    // Just the payment types with a value on the coupon get a row: 10 in cash as type 0 and 20 by
    // card as type 3.
    EXPECT_EQ(Um("SELECT LIST(TIPOPAGAMENTO || '=' || MEIOPAGTO) FROM (SELECT * FROM ECF_REGISTROR07 ORDER BY "
                 "TIPOPAGAMENTO)"),
              "0=DINHEIRO,3=CARTAO");
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROR07"), 2);
    const std::string esperado = TFuncoesMirvano().GeraEspelhoMeioPagamento("SERIE01", "A", "", "", "000123", 7, 0,
                                                                           "DINHEIRO", 10.0, "N", 0.0);
    // The digest is found under machine 0001, the printer's number, although the coupon row in
    // ENCERRA has PDV 0003. The expected text is computed with CCF 7, "N" and 0.0, the values of a
    // payment not cancelled.
    EXPECT_EQ(dm.BuscaMD5PagamentoCupom("0001", "000123", 0), esperado);
    // Writing the same coupon again must leave two rows in each table, not four.
    EXPECT_FALSE(dm.GravaPagamentosCupom(0, std::nullopt));
    EXPECT_EQ(Conta("ECF_REGISTROR07"), 2);
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROR07"), 2);
    // With 1 as first argument the rows are marked S and the cancelled value equals the full
    // payment, 10 and 20.
    dm.GravaPagamentosCupom(1, std::nullopt);
    EXPECT_EQ(Um("SELECT LIST(CANCELADO || CAST(VALORCANCELADO AS INTEGER)) FROM (SELECT * FROM ECF_REGISTROR07 ORDER BY "
                 "TIPOPAGAMENTO)"),
              "S10,S20");
    // When the optional number is given, it goes to GNF and CCF becomes 0 in place of the
    // printer's 7.
    dm.GravaPagamentosCupom(1, 9);
    EXPECT_EQ(Um("SELECT MIN(CCF) || '/' || MIN(GNF) FROM ECF_REGISTROR07"), "0/9");
}

TEST_F(Paf, TaxIndicatorFirstMatchWins) {
    // The tests are ordered: a first argument of 9 or S decides alone, even with "S" in the
    // second. With P the second argument is looked at, giving F for "S", and after it the rate:
    // 1800 gives T.
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("9", "S", "", "1800", 100), "9");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("S", "S", "", "1800", 100), "S");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "S", "", "1800", 100), "F");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "N", "", "1800", 100), "T");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "N", "", "0000", 100), "I");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "N", "", "0000", 0), "N");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "N", "0", "0000", 0), "I");
    EXPECT_EQ(TDmFireBird::RetornaIndicadorTributacao("P", "N", "1", "0000", 100), "N");
}

// ---- Stock at the last reduction Z -----------------------------------------------------------

class EstoqueReducao : public Paf {
protected:
    // Seeds one printer and three products chosen for their edge cases: 000001 has grades, 000002
    // has a reference of 20 characters and a long fraction in stock, and 000003 is of type 07, use
    // and consumption. The serial number is stored encoded, as the module expects to decode it on
    // reading.
    void Produtos() {
        till.Executa("INSERT INTO PDVFISC (MAQUINA, NUMSERIE, CODEMPRESA, MFADICIONAL, TIPOECF, MARCA, MODELO, "
                     "NUMEROMAQUINA) VALUES ('001', '" + TFuncoesMirvano().CriptografaCodigos("SERIE01", 7) +
                     "', '01', 'A', 'ECF-IF', 'MARCA', 'MOD', '0001')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                     "('000001', 'CAMISA', 'REF1', 'UN', '00')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                     "('000002', 'SAPATO', '12345678901234567890', 'PR', '00')");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                     "('000003', 'CLIPS', 'R3', 'CX', '07')");
        till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0101', 'S')");
        // A NULL in ATIVA counts as active; "N" alone of the three grades is left out of the
        // snapshot.
        till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0102', NULL)");
        till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0103', 'N')");
        // The fraction is long enough to separate cutting from rounding: the snapshot must hold
        // 1.234, while rounding to three places would give 1.235.
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES "
                     "('000002', '01', '0000', 1.23456)");
        till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES "
                     "('000001', '01', '0101', -2)");
    }
};

TEST_F(EstoqueReducao, FirstSnapshotRecordsEveryProductAndActiveGradeOnce) {
    Produtos();
    TDmFireBird& dm = till.CriaDm();
    // Four rows result: the two active grades of 000001, and grade 0000 for each product without
    // grades. Neither grade 0102 nor product 000003 has a COMPPROD row, yet both are recorded.
    EXPECT_TRUE(dm.GravaEstoqueUltimaReducaoZ());
    EXPECT_EQ(Um("SELECT LIST(CODPROD || '/' || CODGRADE, ' ') FROM (SELECT * FROM ESTOQUEULTIMAREDZ ORDER BY "
                 "CODPROD, CODGRADE)"),
              "000001/0101 000001/0102 000002/0000 000003/0000");
    EXPECT_DOUBLE_EQ(dm.BuscaEstoqueUltimaReducaoZ("000002", "0000"), 1.234);
    // The stored code is the reference cut to 13 characters, whereas the digest below is made from
    // the full 20 characters and the cut quantity 1.234.
    EXPECT_EQ(Um("SELECT CODPRODCOMPLETO FROM ESTOQUEULTIMAREDZ WHERE CODPROD = '000002'"), "1234567890123");
    EXPECT_EQ(Conta("ESPELHOESTOQUEULTIMAREDZ"), 4);
    EXPECT_EQ(Um("SELECT MAQUINA || '/' || HORA FROM ESTOQUEULTIMAREDZ_C"), "0001/18:30:00");
    EXPECT_EQ(Conta("ESPELHOESTOQUEULTIMAREDZ_C"), 1);
    const std::string md5 = TFuncoesMirvano().GeraEspelhoEstoque("11222333000181", "000002", "12345678901234567890",
                                                                "", "", "SAPATO", 1.234, "PR");
    EXPECT_EQ(dm.BuscaMd5EstoqueUltimaReducaoZ("000002", "0000"), md5);
    EXPECT_DOUBLE_EQ(dm.BuscaEstoqueUltimaReducaoZ("000001", "0101"), -2);
    EXPECT_EQ(dm.ContaDivergenciasRegistroPaf("E02", ""), 0);

    // Taken once per run.
    till.Executa("DELETE FROM ESTOQUEULTIMAREDZ");
    // The emptied table stays empty and the call still answers true, so true means that nothing
    // more has to be done, not that rows were written.
    EXPECT_TRUE(dm.GravaEstoqueUltimaReducaoZ());
    EXPECT_EQ(Conta("ESTOQUEULTIMAREDZ"), 0);
}

TEST_F(EstoqueReducao, RegisterE2LeavesUseAndConsumptionOut) {
    Produtos();
    TDmFireBird& dm = till.CriaDm();
    ASSERT_TRUE(dm.GravaEstoqueUltimaReducaoZ());
    // The list reads the snapshot, which has to be taken first. Mensuracao is the sign of the
    // stock: -2 gives "-", while grade 0102, without stock, gives "+". Product 000003 is in the
    // snapshot but left out here because of its type.
    auto e2 = dm.ListaRegistrosE2("01", nullptr);
    ASSERT_TRUE(e2);
    std::string codigos;
    for (int i = 0; i < e2->Count(); ++i) codigos += e2->Items(i)->CodProd + e2->Items(i)->Mensuracao + " ";
    EXPECT_EQ(codigos, "000001- 000001+ 000002+ ");
}

TEST_F(EstoqueReducao, ASnapshotOfThatDateStandsAndWritesNothing) {
    Produtos();
    // The control row has the date of the printer's last document. Its serial X is not the till's
    // SERIE01 and it still counts as that day's snapshot; its hour 08:00:00 must not turn into
    // 18:30:00.
    till.Executa("INSERT INTO ESTOQUEULTIMAREDZ_C (CODEMPRESA, NUMSERIE, DATA, HORA, MAQUINA) VALUES "
                 "('01', 'X', '20.05.2026', '08:00:00', '0001')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_TRUE(dm.GravaEstoqueUltimaReducaoZ());
    EXPECT_EQ(Conta("ESTOQUEULTIMAREDZ"), 0);
    EXPECT_EQ(Um("SELECT HORA FROM ESTOQUEULTIMAREDZ_C"), "08:00:00");
}

TEST_F(EstoqueReducao, AFailureOnTheLastProductLeavesNoStockOrControlRow) {
    Produtos();
    till.Executa("CREATE EXCEPTION E_SEM_ESTOQUE 'estoque recusado'");
    // 000003 comes last, so three rows have already been accepted when the trigger refuses it. The
    // empty tables afterwards prove that stock, mirrors and control row share one transaction.
    till.Executa("CREATE TRIGGER ESTOQUEULTIMAREDZ_BI FOR ESTOQUEULTIMAREDZ BEFORE INSERT AS "
                 "BEGIN IF (NEW.CODPROD = '000003') THEN EXCEPTION E_SEM_ESTOQUE; END");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_FALSE(dm.GravaEstoqueUltimaReducaoZ());
    EXPECT_EQ(Conta("ESTOQUEULTIMAREDZ"), 0);
    EXPECT_EQ(Conta("ESPELHOESTOQUEULTIMAREDZ"), 0);
    EXPECT_EQ(Conta("ESTOQUEULTIMAREDZ_C"), 0);
    const auto textos = Mostradas();
    // Stops the test before textos[0] is read from an empty vector.
    ASSERT_FALSE(textos.empty());
    EXPECT_EQ(textos[0].rfind("Não foi possível salvar o estoque atual do produto 000003.\rMotivo: ", 0), 0u);
    // Not marked as taken: the next run takes it again.
    EXPECT_FALSE(till.Controle->estoqueUltimaReducaoGravado);
    // A transaction left open here would carry over into the module's next operation.
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
}

// ---- DAV registers D2-D4 -------------------------------------------------------------------

std::unique_ptr<logDav> Linha(const std::string& dav, const std::string& prod, int ordem, const std::string& tipo) {
    // Builds one log line. The order's data repeat on every line, so two lines of 15 agree with
    // the order total of 30. The two dates differ in format on purpose of the record: day first
    // for the order, year first for the change.
    auto r = std::make_unique<logDav>();
    r->codDav = dav;
    r->codProd = prod;
    r->numOrdem = ordem;
    r->tipoAlteracao = tipo;
    r->dataPedido = "20/05/2026";
    r->dataAlteracao = "2026-05-20";
    r->nomeCliente = "CLIENTE";
    r->totalLiquidoPedido = 30;
    r->quantidade = 1;
    r->vlrUnitario = 15;
    r->totalLiquido = 15;
    // Discount and rate travel as text with a decimal point; the D3 test reads this one back as
    // the number 1.5.
    r->vlrDesconto.text = "1.50";
    r->aliqIcmsIssqn.text = "18.00";
    return r;
}

TEST_F(Paf, DavLogOfTwoNewItemsWritesD2AndTwoD3) {
    TDmFireBird& dm = till.CriaDm();
    std::vector<std::unique_ptr<logDav>> log;
    log.push_back(Linha("0000000000077", "000001", 1, "I"));
    log.push_back(Linha("0000000000077", "000002", 2, "I"));
    // Lines that share a DAV number yield one D2 header and one D3 per item. Both have type "I",
    // an inclusion, and leave D4 empty.
    EXPECT_TRUE(dm.GravaLogDav(log));
    EXPECT_EQ(Conta("ECF_REGISTROD2"), 1);
    EXPECT_EQ(Um("SELECT TITULODAV FROM ECF_REGISTROD2"), "PEDIDO");
    EXPECT_EQ(Conta("ECF_REGISTROD3"), 2);
    EXPECT_EQ(Conta("ECF_REGISTROD4"), 0);
    EXPECT_DOUBLE_EQ(plat::StrToFloat(Um("SELECT MAX(VLRDESC) FROM ECF_REGISTROD3")), 1.5);
    // An empty log has no header to write and answers false.
    EXPECT_FALSE(dm.GravaLogDav({}));
}

TEST_F(Paf, AFailedD3WriteLeavesNothing) {
    till.Executa("CREATE EXCEPTION E_SEM_D3 'd3 recusado'");
    // Item 2 is refused after the header and item 1 were accepted, so the empty tables show that
    // all of it is undone, the D2 mirror included.
    till.Executa("CREATE TRIGGER ECF_REGISTROD3_BI FOR ECF_REGISTROD3 BEFORE INSERT AS "
                 "BEGIN IF (NEW.NUMITEM = 2) THEN EXCEPTION E_SEM_D3; END");
    TDmFireBird& dm = till.CriaDm();
    std::vector<std::unique_ptr<logDav>> log;
    log.push_back(Linha("0000000000078", "000001", 1, "I"));
    log.push_back(Linha("0000000000078", "000002", 2, "I"));
    EXPECT_FALSE(dm.GravaLogDav(log));
    EXPECT_EQ(Conta("ECF_REGISTROD2"), 0);
    EXPECT_EQ(Conta("ECF_REGISTROD3"), 0);
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROD2"), 0);
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
}

} // namespace

namespace {

TEST_F(Paf, TextFileDavKeepsItsLastEightCharactersAndThePrinterCoo) {
    TDmFireBird& dm = till.CriaDm();
    // "0012345678" is cut to its last eight characters, and the printer's counter 124 is padded to
    // "000124".
    EXPECT_TRUE(dm.GravaCooDavTxt("0012345678"));
    EXPECT_EQ(Um("SELECT CODDAV || '/' || COODAVIMPFISCAL FROM DAVTXT"), "12345678/000124");
    EXPECT_TRUE(dm.ExisteDavTxt("12345678"));
    // With the counter moved on, saving the same DAV must update its row, so the count stays 1 and
    // the number becomes 000125.
    Ecf->Coo = 125;
    EXPECT_TRUE(dm.GravaCooDavTxt("12345678"));
    EXPECT_EQ(Um("SELECT COUNT(*) || '/' || MAX(COODAVIMPFISCAL) FROM DAVTXT"), "1/000125");
}

TEST_F(Paf, DavIsPendingForPrintingOnlyTodayWithoutFiscalCoo) {
    TDmFireBird& dm = till.CriaDm();
    // A DAV without a D2 row counts as pending; the steps below then change one condition at a
    // time.
    EXPECT_TRUE(dm.VerificaDavPendenteImpressao("0000000000001"));
    // YESTERDAY and TODAY are date words that Firebird resolves itself, so the test does not
    // depend on the day it runs.
    till.Executa("INSERT INTO ECF_REGISTROD2 (CODEMPRESA, NUMDAV, DATADAV) VALUES ('01', '0000000000001', "
                 "'YESTERDAY')");
    EXPECT_FALSE(dm.VerificaDavPendenteImpressao("0000000000001"));
    till.Executa("UPDATE ECF_REGISTROD2 SET DATADAV = 'TODAY'");
    EXPECT_TRUE(dm.VerificaDavPendenteImpressao("0000000000001"));
    till.Executa("UPDATE ECF_REGISTROD2 SET COOECFFISCAL = '000010'");
    EXPECT_FALSE(dm.VerificaDavPendenteImpressao("0000000000001"));
}

} // namespace

namespace {

TEST_F(EstoqueReducao, StockFileHasItsFourRegisters) {
    Produtos();
    TDmFireBird& dm = till.CriaDm();
    // The file is built from the snapshot, so it must exist before BuscaArquivoEstoque is called.
    ASSERT_TRUE(dm.GravaEstoqueUltimaReducaoZ());
    auto arquivo = dm.BuscaArquivoEstoque(false, nullptr, plat::TDateTime());
    ASSERT_TRUE(arquivo);
    ASSERT_TRUE(arquivo->GetE1());
    EXPECT_EQ(arquivo->GetE1()->CNPJ, "11222333000181");
    EXPECT_EQ(arquivo->GetE1()->TipoECF, "ECF-IF");
    ASSERT_TRUE(arquivo->GetE2());
    // Three and not four, since 000003 is for use and consumption.
    EXPECT_EQ(arquivo->GetE2()->Count(), 3);
    ASSERT_TRUE(arquivo->GetE3());
    EXPECT_EQ(arquivo->GetE3()->Maquina, "0001");
    ASSERT_TRUE(arquivo->GetE9());
    EXPECT_EQ(arquivo->GetE9()->InscricaoEstadual, "123");
    // One reduction of the date from another printer: no E2 list.
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES "
                 "('01', '0002', 'OUTRA', '20.05.2026', '1')");
    EXPECT_FALSE(dm.BuscaArquivoEstoque(true, nullptr, plat::TDateTime())->GetE2());
    // The single lookup goes by product and grade and applies the same sign rule: stock -2 gives
    // "-".
    auto e2 = dm.BuscaRegistroE2Produto("01", "000001", "0101");
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->Mensuracao, "-");
}

TEST_F(EstoqueReducao, UsedPrinterHasItsSerialDecoded) {
    Produtos();
    TDmFireBird& dm = till.CriaDm();
    // The short number "1" finds the printer that Produtos stored with leading zeros, and the
    // serial comes back readable although the table holds it encoded. An unknown number gives a
    // null result.
    auto ecf = dm.BuscaEcfUtilizado("1");
    ASSERT_TRUE(ecf);
    EXPECT_EQ(ecf->NumSerie, "SERIE01");
    EXPECT_EQ(ecf->Modelo, "MOD");
    EXPECT_FALSE(dm.BuscaEcfUtilizado("2"));
    // True means the product may be sold. 000003, of type 07, answers false and shows the sentence
    // checked below, which is the last message at that point.
    EXPECT_TRUE(dm.VerificaProdutoUsoConsumo("1"));
    EXPECT_FALSE(dm.VerificaProdutoUsoConsumo("3"));
    EXPECT_EQ(till.Mensagens->shown.back().text,
              "Este produto é somente para uso e consumo não podendo ser comercializado.");
}

} // namespace
