// The NFC-e road through the point-of-sale data module on a real database: numbering, the note
// with its lines and J2 registers, cancellation, the emission guards, the ICMS against the
// reduction Z and the closing support.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/aliquota.h"
#include "sale/encerramento.h"
#include "sale/novartis.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "records/sessao.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"

namespace {

// Runs the data module against a database seeded by the fixture and reads the tables back to check
// what was stored. NFCe's constructor inserts the branch, counters and customer, Prepara() creates
// the module, device and closing, Linha() fills the product list, and FechaComDesconto() writes
// the note. The product list, company, device and session are shared by the whole process, so each
// test must leave them clean for the next. TNFCeTeste stands in for the device with a fixed date,
// rounding mode and coupon number, and tests change its date or coupon where the result depends on
// them.
class TNFCeTeste : public TControleNFCe {
public:
    std::string DataMovimento = "20/05/26";
    std::string getDataMovimento() override { return DataMovimento; }
    std::string getModoArredondamento() override { return "A"; }
    std::string Cupom = "000000";
    std::string getNumeroCupom() override { return Cupom; }
};

// Base of the database tests. The branch code 01 and series 10 used in the seeded rows must agree
// with the session and device set up in Prepara() and with the SERIE entry of the settings text,
// or the module finds no counter.
class NFCe : public ::testing::Test {
protected:
    NFCe() : till("", "[NFC-E]\nUSANFCE=1\nSERIE=10\n[SAT-CF-E]\nNUMEROSERIE=900\n") {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        till.Executa("INSERT INTO PARANFCE (CODEMPRESA, CONTINGENCIA, DESCABATEICMS, PERMITECONTINGENCIA) "
                     "VALUES ('01', 'N', 'S', 1)");
        // The two counters start at different values, 0 and 5, so a test can tell from the number
        // alone which of them was used.
        till.Executa("INSERT INTO NUMERNFCE (CODEMPRESA, SERIE, NUMNFCE, NUMNFCECONTINGENCIA) VALUES ('01', '10', 0, 5)");
        till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000001', 'CONSUMIDOR')");
        // The list outlives a single test, so it is emptied before the test as well as after it.
        ColProdutos().Clear();
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // Written with its punctuation on purpose: the fiscal registers must hold the digits
        // alone, as the J2 test checks.
        empresa->CGC = "12.345.678/0001-95";
        DefineEmpresaPdv(std::move(empresa));
    }
    ~NFCe() override {
        // The device was handed over to DefineImpressoraFiscal and may outlive this fixture, while
        // the closing belongs to the fixture. The device's pointer must therefore be cleared
        // before the closing is freed. It is null when a test never called Prepara().
        if (dispositivo) dispositivo->Encerramento = nullptr;
        encerramento.reset();
        ColProdutos().Clear();
        DefineEmpresaPdv(nullptr);
        TSessao::ResetInstance();
    }
    // The module, the NFC-e device with note 1 of series 10, and an empty closing.
    TDmFireBird& Prepara() {
        TDmFireBird& dm = till.CriaDm();
        TSessao::getInstancia().setFilialLogada("01");
        auto d = std::make_unique<TNFCeTeste>();
        // The plain pointer is taken before the move, since d is empty afterwards.
        dispositivo = d.get();
        DefineImpressoraFiscal(std::move(d));
        dispositivo->setSerie("10");
        dispositivo->setNumeroNota("1");
        encerramento = std::make_unique<TEncerramento>();
        encerramento->Cliente->CodCliente = "000001";
        encerramento->Cliente->Nome = "CONSUMIDOR";
        encerramento->Cliente->CGCCPF = "12345678909";
        dispositivo->Encerramento = encerramento.get();
        return dm;
    }
    // Adds a goods line taxed at 18 % with CST 000 to the shared list, which owns it. No discount
    // share is set, so a test that needs one either fills DescRateado itself or calls
    // RateiaDescontoCabecalho().
    classProduto::TProduto& Linha(const std::string& codigo, double quantidade, double preco) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = codigo;
        p->Descricao = "PRODUTO " + codigo;
        p->Quantidade = quantidade;
        p->PrecoUnit = preco;
        p->UnidadeSaida = "UNID";
        p->Aliquota = 18;
        p->CstCsosn = "000";
        p->TotalItemImpressora = quantidade * preco;
        return *ColProdutos().Add(std::move(p));
    }
    // Opens a connection apart from the module's own, so the checks see committed rows and not
    // those of a transaction still open.
    std::unique_ptr<plat::db::Connection> Conexao() { return till.Banco().Connect(); }
    // Returns the first column of the first row. A missing row and a null both come back as
    // "<nada>", while an empty text stays empty, so a test can tell a cleared field from a blank
    // one.
    std::string Valor(const std::string& sql) {
        auto c = Conexao();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // Gives -1 when there is no row, which no count or amount in these tests can equal.
    double Numero(const std::string& sql) {
        auto c = Conexao();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).AsFloat();
    }
    // Closes a sale of the lines with a discount of type "D".
    void FechaComDesconto(TDmFireBird& dm, double desconto) {
        double bruto = 0;
        for (int i = 0; i < ColProdutos().Count(); ++i)
            if (!ColProdutos().GetItem(i)->Cancelado) bruto += ColProdutos().GetItem(i)->GetTotalItem();
        encerramento->SubTotal = bruto;
        encerramento->IndicadorDescAcresc = "D";
        encerramento->VlrDescAcresc = desconto;
        encerramento->VlrDinheiro = bruto - desconto;
        // Header, lines and complement go into one transaction. If GravaNFCe throws, the
        // confirmation is never reached.
        dm.IniciaTransacao(1);
        dm.GravaNFCe();
        dm.GravaComplNFCe();
        dm.ConfirmaTransacao(1);
    }

    // Declared first so that it is destroyed last, after the closing; the device pointer is
    // borrowed and never freed here.
    mvtest::TTillFixture till;
    TNFCeTeste* dispositivo = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// ---- Numbering and settings --------------------------------------------------------------------

TEST_F(NFCe, StoredZeroGivesTheFirstNumber) {
    TDmFireBird& dm = Prepara();
    TNFCeTeste d;
    // The counter holds the next number to use, and a stored 0 counts as 1. The number comes back
    // padded to eight digits.
    EXPECT_TRUE(dm.BuscaNumeroNFCe(d));
    EXPECT_EQ(d.getNumeroNota(), "00000001");
    EXPECT_EQ(d.getSerie(), "10");
}

TEST_F(NFCe, ContingencyWithAjusteSiniefTakesTheContingencyCounterAndLetterSeries) {
    // Both this and the AJUSTESINIEF row are needed to change counter; the next test leaves the
    // second out and stays on the normal one.
    till.Executa("UPDATE PARANFCE SET CONTINGENCIA = 'S'");
    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    TDmFireBird& dm = Prepara();
    TNFCeTeste d;
    EXPECT_TRUE(dm.BuscaNumeroNFCe(d));
    // The stored 5 is used as it is, not 5 + 1, and series 10 turns into A0.
    EXPECT_EQ(d.getNumeroNota(), "00000005");
    EXPECT_EQ(d.getSerie(), "A0");
    // The letter series stores into the contingency counter of series 10.
    EXPECT_TRUE(dm.IncrementaNumeroNFCe("A0", 6));
    EXPECT_EQ(Valor("SELECT NUMNFCECONTINGENCIA FROM NUMERNFCE WHERE SERIE = '10'"), "6");
    // The normal counter must not move while notes are numbered in contingency, or its sequence
    // would show a gap later.
    EXPECT_EQ(Valor("SELECT NUMNFCE FROM NUMERNFCE WHERE SERIE = '10'"), "0");
}

TEST_F(NFCe, ContingencyWithoutAjusteSiniefKeepsTheNormalCounter) {
    till.Executa("UPDATE PARANFCE SET CONTINGENCIA = 'S'");
    TDmFireBird& dm = Prepara();
    TNFCeTeste d;
    EXPECT_TRUE(dm.BuscaNumeroNFCe(d));
    EXPECT_EQ(d.getNumeroNota(), "00000001");
    EXPECT_EQ(d.getSerie(), "10");
}

TEST_F(NFCe, ACounterThatStoresNothingAnswersFalseWithTheAlert) {
    TDmFireBird& dm = Prepara();
    EXPECT_TRUE(dm.IncrementaNumeroNFCe("10", 2));
    EXPECT_EQ(Valor("SELECT NUMNFCE FROM NUMERNFCE WHERE SERIE = '10'"), "2");
    till.Executa("UPDATE NUMERNFCE SET NUMNFCE = 999999");
    // Drops earlier messages so that the size check below counts the alert of this call alone.
    till.Mensagens->Clear();
    EXPECT_FALSE(dm.IncrementaNumeroNFCe("10", 1000000));
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    // Searching backwards from position 0 makes this a test that the text begins with the phrase;
    // the rest of the message is free apart from the series.
    EXPECT_EQ(till.Mensagens->shown[0].text.rfind("Não foi possível incrementar no número da nota!\r", 0), 0u);
    EXPECT_NE(till.Mensagens->shown[0].text.find("série 10"), std::string::npos);
    EXPECT_EQ(Valor("SELECT NUMNFCE FROM NUMERNFCE WHERE SERIE = '10'"), "999999");
    // An unknown series stores nothing either.
    EXPECT_FALSE(dm.IncrementaNumeroNFCe("11", 5));
}

TEST_F(NFCe, TheDeviceStoresTheNumberItAdvances) {
    Prepara();
    // The device reaches the process's data module.
    DefineDmPdvFisc(std::move(till.Dm));
    // The device goes from note 1 to note 2, and the new number is in the table without the test
    // calling the module itself.
    EXPECT_EQ(dispositivo->incrementaNumeroNota(), 1);
    EXPECT_EQ(Valor("SELECT NUMNFCE FROM NUMERNFCE WHERE SERIE = '10'"), "2");
    // The document number is the series followed by the note in six digits: 10 and 000002.
    EXPECT_EQ(dispositivo->getNumeroDocumento(), "10000002");
    // Ownership of the module was passed on above, so it has to be released here, while the
    // fixture's database still exists.
    DefineDmPdvFisc(nullptr);
}

TEST_F(NFCe, SatAndMfeMakersAreNumberedFromNone) {
    till.Executa("INSERT INTO PARASAT (CODEMPRESA, NUMEROSERIE, FABRICANTE, CODATIVACAO, DESCINCIDEICMS) "
                 "VALUES ('01', '900', -1, 'ABC', 'S')");
    TDmFireBird& dm = Prepara();
    // Set to false first, so that the true checked below can only come from DESCINCIDEICMS = 'S'.
    till.Params->DescAbateICMS = false;
    dm.CarregaParametrosSAT(*till.Params);
    // The setting is the stored maker plus one: -1 gives "0", and the 2 stored below gives "3".
    EXPECT_EQ(till.Params->FABRICANTE, "0");
    EXPECT_EQ(till.Params->CODATIVACAO, "ABC");
    EXPECT_TRUE(till.Params->DescAbateICMS);
    till.Executa("UPDATE PARASAT SET FABRICANTE = 2");
    dm.CarregaParametrosSAT(*till.Params);
    EXPECT_EQ(till.Params->FABRICANTE, "3");
}

// ---- The note ------------------------------------------------------------------------------------

TEST_F(NFCe, ThreeLineNoteWithDiscountSpreadsItToTheCent) {
    TDmFireBird& dm = Prepara();
    // Confirms that the DESCABATEICMS = 'S' of the seeded row reached the settings before the note
    // relies on it.
    ASSERT_TRUE(till.Params->DescAbateICMS);
    Linha("000001", 1, 10);
    Linha("000002", 1, 10);
    Linha("000003", 1, 10);
    encerramento->SubTotal = 30;
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 10;
    dm.RateiaDescontoCabecalho();
    // 10 / 3 is rounded to 3.33 for the first two lines and the last takes what is left, 10 - 6.66
    // = 3.34, so the shares add up to the discount.
    EXPECT_NEAR(ColProdutos().GetItem(2)->DescRateado, 3.34, 1e-9);
    FechaComDesconto(dm, 10);

    EXPECT_EQ(Valor("SELECT MODELO FROM NFSAIDC"), "65");
    EXPECT_EQ(Valor("SELECT TIPOPEDIDO FROM NFSAIDC"), "56");
    EXPECT_NEAR(Numero("SELECT DESCONTOVLR FROM NFSAIDC"), 10, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTALNF FROM NFSAIDC"), 20, 1e-9);
    EXPECT_NEAR(Numero("SELECT QTDVOLUMES FROM NFSAIDC"), 3, 1e-9);
    // Series 10 followed by the note number in six digits. CarregaItensPedido() is tested below
    // with order lines under this same key.
    EXPECT_EQ(Valor("SELECT CODPEDIDO FROM NFSAIDC"), "10000001");
    EXPECT_EQ(Valor("SELECT SINCEMISSAO FROM COMPLNFCE"), "1");
    EXPECT_EQ(Valor("SELECT CPFCNPJ FROM COMPLNFCE"), "12345678909");
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000001'"), 3.33, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000002'"), 3.33, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000003'"), 3.34, 1e-9);
    // ICMS of each line recomputed from its base, the header holding their sum.
    EXPECT_NEAR(Numero("SELECT SUM(VLRICMS) FROM NFSAIDI"), Numero("SELECT TOTALICM FROM NFSAIDC"), 1e-9);

    // One J2 per line, each mirror the digest of the row as stored.
    auto c = Conexao();
    plat::db::Query q(*c);
    // The left join keeps a J2 row whose mirror is missing; it then fails the digest comparison
    // instead of dropping out of the result.
    q.SetSQL("SELECT J.*, E.MD5 FROM ECF_REGISTROJ2 J LEFT JOIN ESPELHOECF_REGISTROJ2 E ON E.ID = J.ID ORDER BY J.ITEM");
    q.Open();
    int linhas = 0;
    for (; !q.Eof(); q.Next(), ++linhas) {
        // The digest is computed from the values read back and not from those in memory, because
        // storing can change them: UNID, for instance, is kept as UNI. A digest taken before that
        // cut would not match the row.
        const std::string md5 = CriaFuncoesMirvano().GeraEspelhoItemDocumento(
            q.FieldByName("CNPJ").AsString(), q.FieldByName("DATAEMISSAO").AsDateTime(), q.FieldByName("ITEM").AsString(),
            q.FieldByName("CODPROD").AsString(), q.FieldByName("DESCRICAO").AsString(),
            q.FieldByName("QUANTIDADE").AsFloat(), q.FieldByName("UNIDADE").AsString(),
            q.FieldByName("VALORUNIT").AsFloat(), q.FieldByName("DESCITEM").AsFloat(),
            q.FieldByName("ACRESCITEM").AsFloat(), q.FieldByName("VALORTOTLIQ").AsFloat(),
            q.FieldByName("TOTALIZADORPARC").AsString(), q.FieldByName("CASASDECQUANT").AsInteger(),
            q.FieldByName("CASASDECVALOR").AsInteger(), q.FieldByName("NUMNOTAFISCAL").AsString(),
            q.FieldByName("SERIENOTAFISCAL").AsString(), q.FieldByName("CHAVEACESSO").AsString(),
            q.FieldByName("TIPODOC").AsString());
        EXPECT_EQ(q.FieldByName("MD5").AsString(), md5);
        EXPECT_EQ(q.FieldByName("UNIDADE").AsString(), "UNI");
        // The totalizer is built from the rate: 18 % becomes T1800.
        EXPECT_EQ(q.FieldByName("TOTALIZADORPARC").AsString(), "T1800");
        EXPECT_EQ(q.FieldByName("CNPJ").AsString(), "12345678000195");
    }
    // Without this count the loop would pass on an empty table.
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(dm.BuscaMD5EspelhoJ2(987654), "");
}

TEST_F(NFCe, TheLastLiveLineTakesTheRestWhenTheListHoldsACancelledLine) {
    TDmFireBird& dm = Prepara();
    // The shares start unrounded at 3.3333 and RateiaDescontoCabecalho() is not called, so the
    // rounding to 3.33, 3.33 and 3.34 has to happen while the lines are being written.
    for (const char* codigo : {"000001", "000002", "000003"}) Linha(codigo, 1, 10).DescRateado = 10.0 / 3;
    // Placed last in the list on purpose: the remaining cent belongs to the last live line, and
    // giving it to the last entry would lose it, as this line is not stored.
    Linha("000004", 1, 10).Cancelado = true;
    FechaComDesconto(dm, 10);
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000001'"), 3.33, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000002'"), 3.33, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTDESCONTO FROM NFSAIDI WHERE CODPROD = '000003'"), 3.34, 1e-9);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 3);
    // The volume count still includes the cancelled line, 4 against the 3 lines stored.
    EXPECT_NEAR(Numero("SELECT QTDVOLUMES FROM NFSAIDC"), 4, 1e-9);
}

TEST_F(NFCe, RepeatedProductsMergeOnlyWhenAsked) {
    TDmFireBird& dm = Prepara();
    for (const bool agrupa : {true, false}) {
        SCOPED_TRACE(agrupa);
        // Both rounds write the same note 1 of series 10, so the first round's rows are removed
        // before the second.
        till.Executa("DELETE FROM NFSAIDI");
        till.Executa("DELETE FROM NFSAIDC");
        till.Executa("DELETE FROM COMPLNFCE");
        till.Executa("DELETE FROM ECF_REGISTROJ2");
        ColProdutos().Clear();
        till.Params->AgruparItensRepetidos = agrupa ? "S" : "N";
        Linha("000001", 1, 10);
        Linha("000001", 3, 20);
        FechaComDesconto(dm, 0);
        if (agrupa) {
            EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 1);
            EXPECT_NEAR(Numero("SELECT QUANTIDADE FROM NFSAIDI"), 4, 1e-9);
            // The merged price is the average weighted by quantity, (1 x 10 + 3 x 20) / 4 = 17.50,
            // so that 4 x 17.50 still gives the total of 70.
            EXPECT_NEAR(Numero("SELECT PRECOUNIT FROM NFSAIDI"), 17.5, 1e-9);
            EXPECT_EQ(Valor("SELECT SEQUENCIA FROM NFSAIDI"), "1");
            EXPECT_NEAR(Numero("SELECT TOTPRODUTO FROM NFSAIDI"), 70, 1e-9);
        } else {
            EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 2);
        }
    }
}

TEST_F(NFCe, ZeroQuantityStopsTheNoteBeforeAnythingIsWritten) {
    TDmFireBird& dm = Prepara();
    Linha("000001", 1, 10);
    // The bad line comes second, so a valid line has been passed before the error arises.
    Linha("000002", 0, 10);
    encerramento->SubTotal = 10;
    try {
        dm.GravaNFCe();
        // Reached only if no exception came; it ends the test at once.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Ocorreu um erro durante a gravação dos Itens do Pedido (NFSaidI). Motivo:\r"
                               " Ocorreu uma inconsistência ao tentar gravar a quantidade do item :\r"
                               "000002 PRODUTO 000002\rA quantidade está zerada! Entre em contato com o suporte.");
    }
    // Read through another connection, so this shows that neither header nor lines were committed,
    // the valid first line included.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDC"), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 0);
}

// ---- Cancellation and J1 -----------------------------------------------------------------------

TEST_F(NFCe, CancellingMarksTheNoteAndDeletingRemovesIt) {
    TDmFireBird& dm = Prepara();
    Linha("000001", 1, 10);
    FechaComDesconto(dm, 0);
    // False keeps the note and marks it cancelled; true, further down, deletes its lines, header
    // and complement.
    dm.CancelaNotaNFCe(false);
    EXPECT_EQ(Valor("SELECT CANCELADO FROM NFSAIDC"), "S");
    // Both synchronisation marks are put back, so the cancellation is pending again for whatever
    // reads them.
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM NFSAIDC"), "N");
    EXPECT_EQ(Valor("SELECT SINCEXTERNO FROM NFSAIDC"), "0");
    // The cancellation date equals the device's movement date, 20/05/26, and the subtraction gives
    // 0 days.
    EXPECT_NEAR(Numero("SELECT DT_CANCELAMENTO - CAST('2026-05-20' AS DATE) FROM NFSAIDC"), 0, 1e-9);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM COMPLNFCE"), 1);
    auto nota = dm.BuscaNotaNFCe("00000001", "10");
    ASSERT_NE(nota, nullptr);
    EXPECT_TRUE(nota->Cancelado);
    EXPECT_EQ(nota->Nome, "CONSUMIDOR");
    dm.CancelaNotaNFCe(true);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDI"), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM NFSAIDC"), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM COMPLNFCE"), 0);
}

TEST_F(NFCe, J1IsRecordedAgainAsCancelledWithANewMirror) {
    TDmFireBird& dm = Prepara();
    // Longer than the 40 characters kept in NOMECLIENTE. The digest must use the name as stored,
    // which is why the expected one below is built from 40 letters.
    const std::string nome45(45, 'N');
    dm.GravaRegistroJ1("12345678000195", "V", plat::EncodeDate(2026, 5, 20).value, 100, 10, 0, "V", 90, "N", 0, "D",
                       nome45, "12345678909", "00000007", "D", "", "2");
    const std::string antes = Valor("SELECT MD5 FROM ESPELHOECF_REGISTROJ1");
    EXPECT_EQ(Valor("SELECT NOMECLIENTE FROM ECF_REGISTROJ1"), std::string(40, 'N'));
    dm.RegravaRegistroJ1Cancelado("00000007", "D");
    // The record is replaced and not added to, so the document still has a single J1 row.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM ECF_REGISTROJ1"), 1);
    EXPECT_EQ(Valor("SELECT INDCANCELAMENTO FROM ECF_REGISTROJ1"), "S");
    const std::string depois = Valor("SELECT MD5 FROM ESPELHOECF_REGISTROJ1");
    EXPECT_NE(antes, depois);
    // All values are those first recorded except the cancellation mark, now "S" instead of "N";
    // that alone changes the digest.
    EXPECT_EQ(depois, CriaFuncoesMirvano().GeraEspelhoDocumento(
                          "12345678000195", plat::EncodeDate(2026, 5, 20), 100, 10, "V", 0, "V", 90, "S", 0, "D",
                          std::string(40, 'N'), "12345678909", "00000007", "D", "", "2"));
    EXPECT_EQ(dm.BuscaMD5EspelhoJ1(static_cast<int>(Numero("SELECT ID FROM ECF_REGISTROJ1"))), depois);
}

// ---- Guards --------------------------------------------------------------------------------------

TEST_F(NFCe, DeniedNoteOrBlockedEmissionGivesTheDenialText) {
    TDmFireBird& dm = Prepara();
    const std::string texto =
        "NFC-E DENEGADA, FAVOR ENTRAR EM CONTATO COM O CONTADOR PARA VERIFICAR A SITUAÇÃO FISCAL DA SUA EMPRESA "
        "JUNTO À SEFAZ ANTES DA EMISSÃO DA PRÓXIMA NFC-E.";
    // An empty text means that emission may go on.
    EXPECT_EQ(dm.VerificaNFCeDenegada("01"), "");
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, MODELO, DT_EMISSAO, HORAEMISSAO) "
                 "VALUES ('01', '00000001', '10', '65', '2026-05-20', '10:00:00')");
    // Status D in the complement is what denies the note; the same row with status A lifts the
    // denial.
    till.Executa("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '00000001', '10', 'D')");
    EXPECT_EQ(dm.VerificaNFCeDenegada("01"), texto);
    till.Executa("UPDATE COMPLNFCE SET STATUS = 'A'");
    EXPECT_EQ(dm.VerificaNFCeDenegada("01"), "");
    // The second way to the same text: the note's status is fine by now, but the branch no longer
    // permits contingency.
    dm.GravaPermiteContingencia(false);
    EXPECT_EQ(dm.VerificaNFCeDenegada("01"), texto);
}

TEST_F(NFCe, ClockAgainstTheLastSefazAnswer) {
    till.Executa("INSERT INTO FUSOHORARIO (ID, ULTIMADATA_SEFAZ) VALUES (1, '2026-05-10')");
    TDmFireBird& dm = Prepara();
    struct Caso {
        const char* data;
        bool valida;
    };
    // The last answer is dated 10 May. 9 May lies before it, 9 June is 30 days after it and both
    // fail; 8 June, 29 days after it, is still accepted.
    for (const Caso& c : {Caso{"09/05/26", false}, Caso{"09/06/26", false}, Caso{"08/06/26", true}}) {
        SCOPED_TRACE(c.data);
        dispositivo->DataMovimento = c.data;
        // Without the block setting a failure passes silently.
        EXPECT_TRUE(dm.ValidaDataHoraSefaz());
    }
    // From here on the same failures are returned to the caller instead of being let through.
    till.Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
                 "VALUES ('01', 'VALIDABLOQUEIAULTIMADATAHORASEFAZ', 'I', 2)");
    for (const Caso& c : {Caso{"09/05/26", false}, Caso{"09/06/26", false}, Caso{"08/06/26", true}}) {
        SCOPED_TRACE(c.data);
        dispositivo->DataMovimento = c.data;
        EXPECT_EQ(dm.ValidaDataHoraSefaz(), c.valida);
    }
    // Two of the three dates fail in each round, yet there are two rows in all, so the failures of
    // one round leave no log.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'FUSOHORARIO' AND SISTEMA = 'ECF'"), 2);
}

TEST_F(NFCe, IdentificationThresholdOfTheState) {
    // Works whether or not the state already has a row in the test database.
    till.Executa("UPDATE OR INSERT INTO ESTADOS (ESTADO, VALORSINIEF) VALUES ('SP', 200) MATCHING (ESTADO)");
    TDmFireBird& dm = Prepara();
    // Without the AJUSTESINIEF setting the state's threshold is ignored, even for 500.
    EXPECT_FALSE(dm.ExigeIdentificacaoCliente(500));
    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    // The threshold itself is included: 200.00 asks for the customer and 199.99 does not.
    EXPECT_TRUE(dm.ExigeIdentificacaoCliente(200.00));
    EXPECT_FALSE(dm.ExigeIdentificacaoCliente(199.99));
}

// ---- ICMS against the reduction Z ----------------------------------------------------------------

class ReducaoZ : public NFCe {
protected:
    // The coupon header is updated or inserted, so a second item of the same coupon reuses it,
    // while each item needs its own number. SINCEXTERNO starts as 'S', so a header found with 'N'
    // afterwards was marked by the adjustment.
    void Cupom(const std::string& cupom, const std::string& item, double base, double icms,
               const std::string& maquina = "001", const std::string& cancelado = "N") {
        till.Executa("UPDATE OR INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, MAQUINA, CANCELADO, "
                     "SINCEXTERNO) VALUES ('01', '0003', '" + cupom + "', '2026-05-20', '" + maquina + "', '" +
                     cancelado + "', 'S') MATCHING (CODEMPRESA, PDV, CUPOM)");
        till.Executa("INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, ALIQICMS, TOTALRATEADO, "
                     "VALORICMS, CANCELADO) VALUES ('000001', '01', '0003', '" + cupom + "', '" + item +
                     "', '0000', 18, " + std::to_string(base) + ", " + std::to_string(icms) + ", 'N')");
    }
    // Date and machine must match those of the coupons, or the adjustment has nothing to work on.
    // The totalizer T1800 pairs with the items' rate of 18.
    TDadosReducaoZ Reducao(double base) {
        TDadosReducaoZ r;
        r.DataMovimento = plat::EncodeDate(2026, 5, 20);
        r.Maquina = "001";
        TAliquota* a = r.Aliquotas.Add();
        a->Codigo = "T1800";
        a->Valor = base;
        return r;
    }
};

TEST_F(ReducaoZ, TheLastItemTakesTheCents) {
    Cupom("000001", "001", 333.33, 59.99);
    Cupom("000002", "001", 333.33, 59.99);
    Cupom("000002", "002", 333.34, 59.99);
    TDmFireBird& dm = Prepara();
    TDadosReducaoZ r = Reducao(1000);
    dm.AjustaIcmsVendasReducaoZ(r);
    // The reduction's ICMS is 1000 x 18 % = 180.00 and the items hold 3 x 59.99 = 179.97. The
    // missing 0.03 goes to the last item of the last coupon: 60.02.
    EXPECT_NEAR(Numero("SELECT VALORICMS FROM VENDPDV WHERE CUPOM = '000002' AND ITEM = '002'"), 60.02, 1e-9);
    EXPECT_NEAR(Numero("SELECT VALORICMS FROM VENDPDV WHERE CUPOM = '000001'"), 59.99, 1e-9);
    EXPECT_NEAR(Numero("SELECT SUM(VALORICMS) FROM VENDPDV"), 180.00, 1e-9);
    // Coupon 000001 is marked too, though none of its amounts changed.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM ENCERRA WHERE SINCEXTERNO = 'N'"), 2);
}

TEST_F(ReducaoZ, DarumaRoundsTheFirstPassOntoEveryItem) {
    Cupom("000001", "001", 333.33, 59.99);
    Cupom("000002", "001", 333.33, 59.99);
    Cupom("000002", "002", 333.34, 59.99);
    TDmFireBird& dm = Prepara();
    till.Params->Marca = "DARUMA";
    TDadosReducaoZ r = Reducao(1000);
    dm.AjustaIcmsVendasReducaoZ(r);
    // A lowest value of 60.00 together with a sum of 180.00 means that each of the three items
    // holds exactly 60.00, unlike the 60.02 on the last one in the test above.
    EXPECT_NEAR(Numero("SELECT MIN(VALORICMS) FROM VENDPDV"), 60.00, 1e-9);
    EXPECT_NEAR(Numero("SELECT SUM(VALORICMS) FROM VENDPDV"), 180.00, 1e-9);
}

TEST_F(ReducaoZ, ThousandsOfCouponsAreMarkedByOneStatement) {
    // The server creates the 2000 coupons in one loop. Each has a base of 1 and ICMS of 0.18,
    // except the first with 0.17, so the sum is 359.99 against the 360.00 of the reduction.
    till.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                 "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, MAQUINA, CANCELADO, SINCEXTERNO) VALUES "
                 "('01', '0003', LPAD(:I, 6, '0'), '2026-05-20', '001', 'N', 'S'); "
                 "INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, ALIQICMS, TOTALRATEADO, "
                 "VALORICMS, CANCELADO) VALUES ('000001', '01', '0003', LPAD(:I, 6, '0'), '001', '0000', 18, 1, "
                 "IIF(:I = 1, 0.17, 0.18), 'N'); I = I + 1; END END");
    Cupom("009998", "001", 1, 0.18, "002");       // another machine
    Cupom("009999", "001", 1, 0.18, "001", "S");  // a cancelled coupon
    TDmFireBird& dm = Prepara();
    TDadosReducaoZ r = Reducao(2000);
    dm.AjustaIcmsVendasReducaoZ(r);
    // The missing cent goes to the last coupon, 0.18 + 0.01, and not to the first one, which is
    // where it was short.
    EXPECT_NEAR(Numero("SELECT VALORICMS FROM VENDPDV WHERE CUPOM = '002000'"), 0.19, 1e-9);
    // Exactly the 2000: the coupon of the other machine and the cancelled one keep their 'S', and
    // their ICMS is not in the sum either.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM ENCERRA WHERE SINCEXTERNO = 'N'"), 2000);
    EXPECT_EQ(Valor("SELECT SINCEXTERNO FROM ENCERRA WHERE CUPOM = '009998'"), "S");
    EXPECT_EQ(Valor("SELECT SINCEXTERNO FROM ENCERRA WHERE CUPOM = '009999'"), "S");
}

// ---- Closing support -----------------------------------------------------------------------------

TEST_F(NFCe, FreightAndPaymentDifference) {
    TDmFireBird& dm = Prepara();
    for (const char* codigo : {"000001", "000002", "000003"}) Linha(codigo, 1, 10);
    encerramento->RateiaFrete = true;
    encerramento->Pedido->Frete = 10;
    dm.RateiaFreteItens();
    // Freight closes the same way as the discount: 3.33 twice, then 10 - 6.66 = 3.34 on the last
    // line.
    EXPECT_NEAR(ColProdutos().GetItem(0)->FreteRateado, 3.33, 1e-9);
    EXPECT_NEAR(ColProdutos().GetItem(1)->FreteRateado, 3.33, 1e-9);
    EXPECT_NEAR(ColProdutos().GetItem(2)->FreteRateado, 3.34, 1e-9);

    encerramento->VlrDinheiro = 50;
    encerramento->VlrTroco = 0.50;
    // A negative difference is settled by raising the change from 0.50 to 0.51; the cash received
    // stays as it was.
    dm.AjustaDiferencaPagamentos(-0.01);
    EXPECT_NEAR(encerramento->VlrTroco, 0.51, 1e-9);
    EXPECT_NEAR(encerramento->VlrDinheiro, 50, 1e-9);
}

TEST_F(NFCe, HeaderDiscountSpreadClosesOnTheLastLiveLine) {
    TDmFireBird& dm = Prepara();
    // Shows that the spread closes to the cent with the NFC-e setting off as well.
    till.Params->UsaNFCe = false;
    for (const char* codigo : {"000001", "000002", "000003"}) Linha(codigo, 1, 10);
    Linha("000004", 1, 10).Cancelado = true;
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 1;
    dm.RateiaDescontoCabecalho();
    EXPECT_NEAR(ColProdutos().GetItem(0)->DescRateado, 0.33, 1e-9);
    EXPECT_NEAR(ColProdutos().GetItem(1)->DescRateado, 0.33, 1e-9);
    // 1 / 3 gives 0.33 twice and the last live line takes 0.34; the cancelled one behind it stays
    // at 0.
    EXPECT_NEAR(ColProdutos().GetItem(2)->DescRateado, 0.34, 1e-9);
    EXPECT_EQ(ColProdutos().GetItem(3)->DescRateado, 0);
    // A surcharge spreads nothing.
    encerramento->IndicadorDescAcresc = "A";
    // Clears the 0.33 of the first call, so a value found afterwards would have come from the
    // surcharge.
    ColProdutos().GetItem(0)->DescRateado = 0;
    dm.RateiaDescontoCabecalho();
    EXPECT_EQ(ColProdutos().GetItem(0)->DescRateado, 0);
}

TEST_F(NFCe, IssRateOfAServiceComesFromTheCityList) {
    // The rate is found in steps: the branch's city gives the municipality, SERVICO_CODATIVIDADE
    // gives the product's activity there, and LISTASERVICOSNFSE gives that activity's rate. Only
    // S00001 is linked to an activity.
    till.Executa("UPDATE FILIAIS SET CODCIDADE = '3550308'");
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CODMUNICIPIO) VALUES ('3550308', '3550308')");
    till.Executa("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, CODIGOATIVIDADE, ALIQUOTAISS) "
                 "VALUES ('3550308', '0107', '0107', 2)");
    till.Executa("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODIGOATIVIDADE) VALUES ('S00001', '3550308', '0107')");
    TDmFireBird& dm = Prepara();
    till.Params->IssPadrao = 3;
    classProduto::TProduto servico;
    servico.CodProd = "S00001";
    servico.TipoProd = "S";
    // The city's 2 comes before the 5 passed in. Without a linked activity the 5 is used, and if
    // that is 0 the IssPadrao of 3.
    EXPECT_NEAR(dm.RetornaAliquotaIss(&servico, 5), 2, 1e-9);
    servico.CodProd = "S00002";
    EXPECT_NEAR(dm.RetornaAliquotaIss(&servico, 5), 5, 1e-9);
    EXPECT_NEAR(dm.RetornaAliquotaIss(&servico, 0), 3, 1e-9);
    encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
    encerramento->TipoOperacao->IsencaoIss = "S";
    // The exemption of the operation type overrides every other source of the rate.
    EXPECT_EQ(dm.RetornaAliquotaIss(&servico, 5), 0);
    classProduto::TProduto mercadoria;
    mercadoria.CodProd = "S00001";
    encerramento->TipoOperacao->IsencaoIss = "N";
    encerramento->TipoOperacao->TpOperacao = "4";
    // Goods with an activity count as a service only where the invoice parameters allow it.
    EXPECT_EQ(dm.RetornaAliquotaIss(&mercadoria, 5), 0);
}

TEST_F(NFCe, CatalogueStatementsPrepare) {
    TDmFireBird& dm = Prepara();
    for (const std::string& sql : {dm.SqlProdutoPorCodigoBarras(), dm.SqlLotesProduto()}) {
        plat::db::Query q(*dm.CnMirvano);
        q.SetSQL(sql);
        // Preparing makes the server check the statement against the real tables and columns
        // without running it, so no parameter values are needed. The SQL is printed if it fails.
        EXPECT_NO_THROW(q.Prepare()) << sql;
    }
}

TEST_F(NFCe, DeliveryOfABilledOrderGoesBackUnlessItsLoadWasBuilt) {
    till.Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO, LIBERADOPARAENTREGA) "
                 "VALUES (1, '01', '000123', '55', '2026-05-20')");
    till.Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, SEQUENCIA, TIPOENTREGA, STATUS, DATAENTREGA) "
                 "VALUES (1, '01', 1, 'R', '02', '2026-05-21')");
    // Status 03 on this second item holds back the whole delivery: the first call leaves the items
    // and the release date as they are.
    till.Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, SEQUENCIA, TIPOENTREGA, STATUS) VALUES (1, '01', 2, 'E', '03')");
    TDmFireBird& dm = Prepara();
    dm.AtualizaStatusEntrega("000123", "55", "01");
    EXPECT_EQ(Valor("SELECT STATUS FROM ENTREGAI WHERE SEQUENCIA = 2"), "03");
    EXPECT_NE(Valor("SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<nada>");
    till.Executa("UPDATE ENTREGAI SET STATUS = '01' WHERE SEQUENCIA = 2");
    dm.AtualizaStatusEntrega("000123", "55", "01");
    // With no item at 03 any more, the item of type R goes back to 01 and loses its date, the one
    // of type E ends at 02, and the header's release is cleared.
    EXPECT_EQ(Valor("SELECT STATUS FROM ENTREGAI WHERE SEQUENCIA = 1"), "01");
    EXPECT_EQ(Valor("SELECT DATAENTREGA FROM ENTREGAI WHERE SEQUENCIA = 1"), "<nada>");
    EXPECT_EQ(Valor("SELECT STATUS FROM ENTREGAI WHERE SEQUENCIA = 2"), "02");
    EXPECT_EQ(Valor("SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<nada>");
}

TEST(SerieContingencia, LettersAndNumbersAboveNineHundredAndNine) {
    struct Caso {
        const char* serie;
        bool contingencia;
    };
    // 909 is the last ordinary number and 910 already counts as contingency. Of the letters, A and
    // G count and H does not; an empty series does not count, and blanks around the number are
    // ignored.
    for (const Caso& c : {Caso{"1", false}, Caso{"909", false}, Caso{"910", true}, Caso{"A0", true}, Caso{"G9", true},
                          Caso{"H1", false}, Caso{"", false}, Caso{" 999 ", true}}) {
        SCOPED_TRACE(c.serie);
        EXPECT_EQ(TFuncoes::serieContingencia(c.serie), c.contingencia);
    }
}

} // namespace

// ---- Closing support -----------------------------------------------------------------------------

TEST_F(NFCe, TheNoteTakesTheCashRegisterOfTheOperatorsOpenSession) {
    TDmFireBird& dm = Prepara();
    // With this setting on, the note looks for the operator's session in ABERTURACAIXA. Three
    // sessions are set up, and only ANA's second one is both hers and still open.
    till.Params->UsaFechamentoCaixaporEcf = 1;
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, DT_FECHA, IDCAIXA) "
                 "VALUES ('01', 'ANA', '2026-05-19', '2026-05-19', '2026-05-19', 3)");
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, IDCAIXA) "
                 "VALUES ('01', 'ANA', '2026-05-20', '2026-05-20', 7)");
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, IDCAIXA) "
                 "VALUES ('01', 'BIA', '2026-05-20', '2026-05-20', 9)");
    auto controle = std::make_unique<TControlePDV>();
    controle->operador = std::make_shared<TOperador>();
    controle->operador->Usuario = "ANA";
    // The operator is reached through the process-wide control, which the fixture's destructor
    // does not reset; the last line of this test has to do it.
    DefineControlePDV(std::move(controle));
    Linha("000001", 1, 10);
    FechaComDesconto(dm, 0);
    // The closed session and another user's open one are not this note's register.
    EXPECT_EQ(Valor("SELECT CAIXA FROM NFSAIDC"), "7");

    // A checkout identifier of the till wins over the session.
    till.Executa("DELETE FROM NFSAIDI");
    // The second closing writes the same note number again, so the first one's rows must go.
    till.Executa("DELETE FROM NFSAIDC");
    till.Executa("DELETE FROM COMPLNFCE");
    till.Executa("DELETE FROM ECF_REGISTROJ2");
    till.Params->UsaIdentificadorCheckout = true;
    till.Params->CheckoutId = 4;
    FechaComDesconto(dm, 0);
    EXPECT_EQ(Valor("SELECT CAIXA FROM NFSAIDC"), "4");
    DefineControlePDV(nullptr);
}

TEST_F(NFCe, ALinesIcmsIsItsRateOverItsBaseToTheCent) {
    TDmFireBird& dm = Prepara();
    // 3 x 3.33 = 9.99, and 17 % of it is 1.6983: a value that has to be rounded, unlike the 1.20
    // of the second line.
    Linha("000001", 3, 3.33).Aliquota = 17;
    Linha("000002", 1, 10).Aliquota = 12;
    FechaComDesconto(dm, 0);
    for (const char* codigo : {"000001", "000002"}) {
        SCOPED_TRACE(codigo);
        const std::string onde = std::string(" FROM NFSAIDI WHERE CODPROD = '") + codigo + "'";
        const double base = Numero("SELECT VLRBASEICMS" + onde), aliquota = Numero("SELECT ALIQICM" + onde);
        // The rate is a percentage, so rate x base is already in cents: 17 x 9.99 = 169.83,
        // rounded to 170, is 1.70. Base and rate are read from the row, so the check holds for
        // what was stored.
        EXPECT_NEAR(Numero("SELECT VLRICMS" + onde), std::round(aliquota * base) / 100, 1e-9);
    }
    EXPECT_NEAR(Numero("SELECT SUM(VLRICMS) FROM NFSAIDI"), Numero("SELECT TOTALICM FROM NFSAIDC"), 1e-9);
}

// The note's ICMS base (read back as the NFC-e's vBC) is the goods' base: a service line adds to
// the total, never to it, so the header matches the sum of its lines.
TEST_F(NFCe, ServiceLinesStayOutOfTheHeadersIcmsBase) {
    TDmFireBird& dm = Prepara();
    // The fixture leaves TotalRateado unset, so both lines are given their net amounts by hand.
    Linha("000001", 10, 10).TotalRateado = 100;
    auto& servico = Linha("000002", 1, 50);
    servico.TipoProd = "S";
    servico.TotalRateado = 50;
    FechaComDesconto(dm, 0);
    EXPECT_NEAR(Numero("SELECT BASEICM FROM NFSAIDC"), 100, 1e-9);
    EXPECT_NEAR(Numero("SELECT TOTALNF FROM NFSAIDC"), 150, 1e-9);
}

TEST_F(NFCe, TheNotesOrderLinesComeBackLiveWithTheirAmounts) {
    TDmFireBird& dm = Prepara();
    // Only the first product is in the catalogue; the second must still come back, so a missing
    // PRODUTO row may not drop an order line.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000001', 'CANETA', 'REF1')");
    // Two live lines of order 10000001, the one that belongs to note 1 of series 10, then a
    // cancelled line of it and a line of another order. The last two must be left out.
    for (const char* linha :
         {"('01', '56', '10000001', '000001', '0000', 2, 5, 1, 0, 'N', 'UN', 1, '')",
          "('01', '56', '10000001', '000002', '0000', 1, 8, 0, 0.5, 'N', 'UN', 2, 'SER9')",
          "('01', '56', '10000001', '000003', '0000', 1, 3, 0, 0, 'S', 'UN', 3, '')",
          "('01', '56', '10000002', '000004', '0000', 1, 3, 0, 0, 'N', 'UN', 1, '')"})
        till.Executa(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, "
                                 "QUANTIDADE, PRECOUNIT, DESCONTOVLR, ACRESCIMOVLR, CANCELADO, UNIDADESAIDA, "
                                 "SEQUENCIA, NUMSERIE) VALUES ") + linha);
    auto itens = dm.CarregaItensPedido();
    // Stops the test here on a wrong count, since the references below would otherwise point to
    // lines that do not exist.
    ASSERT_EQ(itens->Count(), 2);
    const classProduto::TProduto& a = *itens->GetItem(0);
    const classProduto::TProduto& b = *itens->GetItem(1);
    EXPECT_EQ(a.CodProd + b.CodProd, "000001000002");
    EXPECT_EQ(a.Referencia, "REF1");
    // Quantity times price, less the discount, plus the surcharge: 2 x 5 - 1 = 9 here and 8 + 0.50
    // = 8.50 for the second line.
    EXPECT_NEAR(a.TotalItemImpressora, 9, 1e-9);
    EXPECT_NEAR(b.TotalItemImpressora, 8.5, 1e-9);
    // Serial control follows from the stored serial number: empty gives "N", and SER9 gives "S".
    EXPECT_EQ(a.ControleSerie, "N");
    EXPECT_EQ(b.ControleSerie, "S");
    EXPECT_FALSE(a.Cancelado);
}

TEST_F(NFCe, AnItemOfTheSatCouponIsFoundByCouponItemProductAndGrade) {
    TDmFireBird& dm = Prepara();
    // The coupon number is not passed to the module; it comes from the device and has to equal
    // NUMCUPOMINTERNO.
    dispositivo->Cupom = "000123";
    till.Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM) "
                 "VALUES ('01', '000123', '000001', '0000', '002')");
    struct Caso {
        int item;
        const char* produto;
        const char* grade;
        bool existe;
    };
    // Item 2 matches the stored '002', and an empty grade matches '0000'. Each of the other three
    // cases changes a single part of the key, so each part is shown to count.
    for (const Caso& c : {Caso{2, "000001", "", true}, Caso{1, "000001", "", false}, Caso{2, "000009", "", false},
                          Caso{2, "000001", "0001", false}}) {
        classProduto::TProduto p;
        p.IdItem = c.item;
        p.CodProd = c.produto;
        p.CodGrade = c.grade;
        EXPECT_EQ(dm.ExisteItemCFeSAT(&p), c.existe) << c.item << " " << c.produto << " " << c.grade;
    }
}
