// The fiscal day in the till's base on embedded databases: reductions Z with their totalisers and
// mirrors, bleeds and supplies, other ECF documents, the PAF-ECF file data, the reduction lookups
// and digests, Sintegra register 60, outbound invoices, payment totals and the fiscal extracts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/aliquota.h"
#include "pos-model/consultas.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/dadossangria.h"
#include "pos-model/demaisdocumentos.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/anexos.h"
#include "statutory/davemitidos.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"
#include "modelofiscal.h"

namespace {

using mvtest::TTillFixture;

// A printer whose identification and counters the tests set.
class TEcfDia : public mvtest::TJixImpTeste {
public:
    // Four digits, equal to NUMEROMAQUINA in the PDVFISC row that SetUp inserts, whose own MAQUINA
    // key has three ("001"). Serie matches that row and the reductions built by Reducao in the
    // same way, so changing one of them alone breaks the joins the tests rely on.
    std::string Caixa = "0001";
    std::string Serie = "SERIE01";
    // Coo and Gnf are plain numbers here; the bleed test expects them stored with six digits, 124
    // as "000124" and 9 as "000009".
    int Coo = 124;
    int Gnf = 9;
    std::string UltimaReducao = "20/05/2026";
    std::string getNumeroCaixa() override { return Caixa; }
    std::string getNumeroSerie() override { return Serie; }
    int getContadorCOO() override { return Coo; }
    int getNumeroOperacoesNaoFiscais() override { return Gnf; }
    std::string getDataUltimaReducao() override { return UltimaReducao; }
};

// Gives each test an embedded base with company 01, a printer whose counters can be set, operator
// 00012 and one ECF row. Tests insert their rows, call the module obtained from Dm(), then read
// the tables back, mostly through Um, which uses a separate connection.
class DiaFiscal : public ::testing::Test {
protected:
    void SetUp() override {
        till.SemeiaParametros();
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        DefineEmpresaPdv(std::move(empresa));
        auto ecf = std::make_unique<TEcfDia>();
        // The raw pointer has to be taken before the move below, because the unique_ptr is empty
        // afterwards. It is borrowed: the printer belongs to whoever received it, and tests use
        // Ecf just to change its counters.
        Ecf = ecf.get();
        Ecf->DataMovimento = "20/05/2026";
        DefineImpressoraFiscal(std::move(ecf));
        till.Dispositivo = nullptr;
        auto operador = std::make_shared<TOperador>();
        operador->CodOper = "00012";
        operador->Nome = "ANA";
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
        // The ECF of this machine, for the additional-memory letter and model of the mirrors.
        till.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, MARCA, MODELO, MFADICIONAL, NUMEROMAQUINA, "
                     "NUMSERIEDESCRIPTOGRAFADO) VALUES ('001', '01', 'BEMATECH', 'MP-4000', 'A', '0001', 'SERIE01')");
    }
    // The company is set through a free function, outside the fixture object, so it has to be
    // cleared here or it would outlive the test that installed it.
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Creates the module and then sets till and company to "01", the company code the inserted
    // rows carry. Rows in ENCERRA use a four-digit PDV such as "0001", which is a different value
    // from Params->Pdv.
    TDmFireBird& Dm() {
        TDmFireBird& dm = till.CriaDm();
        till.Params->Pdv = "01";
        till.Params->CodEmpresa = "01";
        return dm;
    }
    // Returns the first field of the first row as text, over a fresh connection, so it sees
    // committed data and nothing the module still holds in an open transaction. No row and NULL
    // both give an empty string. In SQL a NULL joined with || makes the whole text NULL, which is
    // why queries on optional columns wrap them in COALESCE.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // Through the module's own connection, inside its open transaction.
    std::string UmNaTransacao(TDmFireBird& dm, const std::string& sql) {
        plat::db::Query q(*dm.CnMirvano);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // One insert per row of values ("(...)"): the engine takes one row per INSERT.
    void Insere(const std::string& tabela, std::initializer_list<const char*> linhas) {
        // `tabela` carries the column list as well, for example "TRANSPT (CODTRANSPT, NOME)",
        // since its text is placed directly between INSERT INTO and VALUES.
        for (const char* linha : linhas) till.Executa("INSERT INTO " + tabela + " VALUES " + linha);
    }
    // Collects the texts in the order they were shown. Comparing the whole vector checks the
    // number of messages too, so an extra message fails the test just as a wrong text does.
    std::vector<std::string> Mostradas() {
        std::vector<std::string> textos;
        for (const auto& m : till.Mensagens->shown) textos.push_back(m.text);
        return textos;
    }
    // Builds a reduction for machine 0001 and serial SERIE01, with fixed counters and the given
    // totalisers as code, value and index. Tests change single fields afterwards, such as Crz,
    // when they need several distinct reductions.
    static std::unique_ptr<TDadosReducaoZ> Reducao(plat::TDateTime data,
                                                   std::vector<std::tuple<std::string, double, int>> totais) {
        auto r = std::make_unique<TDadosReducaoZ>();
        r->NumSerie = "SERIE01";
        r->DataMovimento = data;
        r->Maquina = "0001";
        r->Crz = "0042";
        r->Cro = "002";
        r->Coo = "000321";
        r->DataEmissao = data;
        r->HoraEmissao = "23:10:00";
        // Deliberately equal to no sum of totalisers used below, so a stored gross sale of 185 or
        // 19 can come just from adding up the totalisers and not from copying this field.
        r->VendaBrutaDiaria = 99999;
        // Text with a decimal comma, as opposed to the numeric fields around it; the header test
        // expects it back from the base as 1500.5.
        r->GrandeTotal = "1500,50";
        // Cancelamentos and Descontos are separate from the totaliser list. The one-day extract
        // expects them back as rows Can-T with 3 and DT with 4, though no totaliser with those
        // codes is given there.
        r->Cancelamentos = 3;
        r->Descontos = 4;
        // Totalisers are added in the order given. That order matters to the tests where a later
        // one overwrites a mirror or fails after earlier ones were written.
        for (const auto& [codigo, valor, indice] : totais) {
            TAliquota* a = r->Aliquotas.Add();
            a->Codigo = codigo;
            a->Valor = valor;
            a->Indice = indice;
        }
        return r;
    }

    TTillFixture till;
    TEcfDia* Ecf = nullptr;
    // Equals the movement date and the last reduction date of the printer, so records built with
    // it belong to the printer's current day without reading the clock.
    const plat::TDateTime dia = plat::EncodeDate(2026, 5, 20);
};

// ---- Reduction records ---------------------------------------------------------------------

TEST(NomeTotalizador, FollowsTheCodesFirstLetter) {
    const struct {
        std::string codigo;
        int sequencia;
        std::string nome;
    } casos[] = {{"T1800", 1, "01T1800"}, {"S0500", 2, "02S0500"}, {"T0700", 12, "12T0700"}, {"F1", 1, "F11"},
                 {"I1", 2, "I12"},        {"N1", 10, "N110"},       {"Can-T", 0, "Can-T"},     {"DT", 3, "DT"},
                 {"OPNF", 1, "OPNF"},     {"", 1, ""}};
    for (const auto& c : casos) EXPECT_EQ(TDmFireBird::NomeTotalizador(c.codigo, c.sequencia), c.nome) << c.codigo;
}

TEST_F(DiaFiscal, ReductionRecordWithItsTotalisersMirrorsAndGrossSale) {
    TDmFireBird& dm = Dm();
    // The gross sale is 100 + 50 + 30 + 5 = 185: the taxed, service, F1 and Can-T totalisers
    // count, while AT, AS and OPNF (7, 8 and 9) stay out. The values all differ, so the ordering
    // by value below has one possible result.
    auto r = Reducao(dia, {{"T1800", 100, 1}, {"S0500", 50, 2}, {"F1", 30, 1}, {"Can-T", 5, 0}, {"AT", 7, 0},
                           {"AS", 8, 0}, {"OPNF", 9, 0}});
    EXPECT_TRUE(dm.GravaReducaoZ(r.get()));
    // Doubles joined to text come out with sixteen significant digits, so the number of decimals
    // changes with the size of the value: 185 has thirteen and 5 has fifteen. The operator code is
    // the one set in SetUp, not a field of the reduction.
    EXPECT_EQ(Um("SELECT VENDABRUTADIARIA || '|' || SINCRONIZADO || '|' || CODIGOOPERADOR || '|' || CRZ FROM "
                 "REDUCOESZ"),
              "185.0000000000000|N|00012|0042");
    // Sorted by value, from 100 down to 5, so the list does not depend on the order of storage.
    // The sequence is the index of the totaliser, and all seven are stored, including those left
    // out of the gross sale.
    EXPECT_EQ(Um("SELECT LIST(CODIGOALIQUOTA || ':' || SEQUENCIA, ',') FROM (SELECT CODIGOALIQUOTA, SEQUENCIA "
                 "FROM DETALHEREDUCOESZ ORDER BY VALORACUMULADO DESC)"),
              "T1800:1,S0500:2,F1:1,OPNF:0,AS:0,AT:0,Can-T:0");

    // The expected digests are recomputed with the same helper class from known inputs. The letter
    // A and model MP-4000 come from the PDVFISC row, the gross sale is the computed 185 rather
    // than 99999, and the helper is given 12 where the record holds operator 00012.
    const TFuncoesMirvano f;
    EXPECT_EQ(Um("SELECT MD5 FROM ESPELHOREDUCOESZ"),
              f.GeraEspelhoRedZ("SERIE01", "A", "MP-4000", "12", "0042", "000321", "002", dia, dia, "23:10:00", 185,
                                "N"));
    // Totalisers of one sequence share a mirror key: the last written stands.
    EXPECT_EQ(Um("SELECT MD5 FROM ESPELHODETALHEREDUCOESZ WHERE SEQUENCIA = 1"),
              f.GeraEspelhoDetalheRedZ("SERIE01", "A", "MP-4000", "12", "0042", "F11", 30));
    // Sequence 2 belongs to S0500 alone, so nothing overwrites its mirror. The digest is made over
    // the name 02S0500, the form NomeTotalizador gives, and not over the bare code.
    EXPECT_EQ(Um("SELECT MD5 FROM ESPELHODETALHEREDUCOESZ WHERE SEQUENCIA = 2"),
              f.GeraEspelhoDetalheRedZ("SERIE01", "A", "MP-4000", "12", "0042", "02S0500", 50));

    // The same reduction again writes nothing and answers true.
    auto outra = Reducao(dia, {{"T1800", 1, 1}});
    EXPECT_TRUE(dm.GravaReducaoZ(outra.get()));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM REDUCOESZ"), "1");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DETALHEREDUCOESZ"), "7");
}

TEST_F(DiaFiscal, TheLatestReductionIsNeverOneDatedAfterNow) {
    TDmFireBird& dm = Dm();
    // Day, CRZ and value all carry the same number, so the row that was read can be recognised
    // from any of them: day 19 is stored as CRZ 0019 with a gross sale of 19.
    for (int d : {18, 19, 22}) {
        auto r = Reducao(plat::EncodeDate(2026, 5, d), {{"T1800", d, 1}});
        r->Crz = "00" + std::to_string(d);
        ASSERT_TRUE(dm.GravaReducaoZ(r.get()));
    }
    // With the clock at 20/05 the reduction of the 22nd lies ahead, so the latest one that counts
    // is the 19th. Without a fixed clock the result would change with the day the test runs.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    auto r = dm.BuscaReducaoZ("01", "0001", "SERIE01");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Crz, "0019");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", r->DataMovimento), "19/05/2026");
    EXPECT_DOUBLE_EQ(r->VendaBrutaDiaria, 19);
    EXPECT_EQ(r->HoraEmissao, "23:10:00");
    EXPECT_FALSE(dm.BuscaReducaoZ("01", "0001", "OUTRA"));
}

TEST_F(DiaFiscal, ADetailThatCannotBeWrittenRaisesTheDetailsSentence) {
    TDmFireBird& dm = Dm();
    // The first totaliser is valid and the second has a code of 17 characters, which the detail
    // table refuses, so the failure comes in the details and not in the header.
    auto r = Reducao(dia, {{"T1800", 1, 1}, {"CODIGOLONGODEMAIS", 2, 2}});
    try {
        dm.GravaReducaoZ(r.get());
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        // rfind with start 0 compares just the beginning of the text. What follows "Motivo: " is
        // the engine's own wording, which the test does not pin down.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro durante a gravação dos detalhes da Redução Z !\rMotivo: ",
                                              0),
                  0u);
    }
}

// ---- Reduction Z of the printer and bleeds ---------------------------------------------------

TEST_F(DiaFiscal, ReductionOfADayWithoutCouponsAndOfADayWithCoupons) {
    TDmFireBird& dm = Dm();
    auto vazio = Reducao(dia, {{"T1800", 100, 1}, {"AT", 5, 0}});
    EXPECT_TRUE(dm.FGravaDadosReducaoZ(vazio.get()));
    // Without coupons on the day the first and last COO are empty or NULL, which COALESCE makes
    // equal. The gross sale is 100 because the AT total of 5 is left out, and the grand total is
    // the text "1500,50" turned into a number.
    EXPECT_EQ(Um("SELECT COALESCE(COOINICIAL, '') || '|' || COALESCE(COOFINAL, '') || '|' || VENDABRUTA || '|' || "
                 "TOTALIZADORGERAL || '|' || CONTADORREDUCOES FROM REDUCAOZ_C"),
              "||100.0000000000000|1500.500000000000|0042");
    EXPECT_EQ(Um("SELECT LIST(ICMS || ':' || VALORICMS) FROM REDUCAOZ_I"), "T1800:100.0000000000000,AT:5.000000000000000");

    // Inserted out of order on purpose: the range has to come from the lowest and highest coupon,
    // 000101 and 000130. Taking the first and last row inserted would give 000130 and 000117.
    for (const char* cupom : {"000130", "000101", "000117"})
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO) VALUES ('01', '0001', '") +
                     cupom + "', '21.05.2026')");
    // An empty totaliser list is valid; the header alone is written and the call still answers
    // true.
    auto cheio = Reducao(plat::EncodeDate(2026, 5, 21), {});
    EXPECT_TRUE(dm.FGravaDadosReducaoZ(cheio.get()));
    EXPECT_EQ(Um("SELECT COOINICIAL || '-' || COOFINAL FROM REDUCAOZ_C WHERE DATAREDUCAO = '21.05.2026'"),
              "000101-000130");
    EXPECT_TRUE(dm.ExisteReducaoZ("SERIE01", "21/05/2026"));
    EXPECT_FALSE(dm.ExisteReducaoZ("SERIE01", "22/05/2026"));
}

TEST_F(DiaFiscal, AFailingThirdTotaliserKeepsTheHeaderAndTwoTotalisersInTheTransaction) {
    TDmFireBird& dm = Dm();
    // The third totaliser repeats the code of the first under another index, and the item table
    // refuses it. The header and two items have been written by then.
    auto r = Reducao(dia, {{"T1800", 1, 1}, {"T0700", 2, 2}, {"T1800", 3, 3}});
    // The test opens the transaction itself, so the exception leaves the partial writes pending
    // and the caller decides what happens to them.
    dm.IniciaTransacao(1);
    try {
        dm.FGravaDadosReducaoZ(r.get());
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro durante a gravação dos ítens da Redução Z !\rMotivo: ", 0),
                  0u)
            << e.what();
    }
    // Um would find nothing here, because it reads over another connection and these rows are not
    // committed. The count has to go through the module's own connection.
    EXPECT_EQ(UmNaTransacao(dm, "SELECT COUNT(*) FROM REDUCAOZ_C"), "1");
    EXPECT_EQ(UmNaTransacao(dm, "SELECT COUNT(*) FROM REDUCAOZ_I"), "2");
    dm.CancelaTransacao(1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM REDUCAOZ_C"), "0");
}

TEST_F(DiaFiscal, BleedCodesFollowTheHighestAndSuppliesAndBleedsBookTheirAccounts) {
    TDmFireBird& dm = Dm();
    TParamsEcf& p = *till.Params;
    // Settings for the account entries checked below: with them a bleed is expected in MOVIMEN
    // under SAN and a supply under SUP.
    p.UsaAberturaCaixa = "S";
    p.Contacxsup = "SUP";
    p.Contacxsan = "SAN";
    TDadosSangria s;
    s.Usuario = "CAIXA1";
    s.DataSangria = dia;
    s.HoraSangria = "10:30";
    s.Valor = 25;
    // D marks a bleed and C a supply, and the account entry carries the opposite letter: the bleed
    // is booked on SAN as C, the supply on SUP as D.
    s.DC = "D";
    s.QLiberou = "GERENTE";
    s.Motivo = "EXCESSO";
    EXPECT_TRUE(dm.GravaSangria(&s));
    EXPECT_EQ(Um("SELECT CODSANGRIA || '|' || COO || '|' || GNF || '|' || MAQUINA || '|' || CODOPER || '|' || "
                 "QLIBEROU || '|' || COALESCE(SERIENFCE, 'nulo') FROM SANGRIA"),
              "00000001|000124|000009|0001|00012|GERENTE|nulo");
    const TFuncoesMirvano f;
    EXPECT_EQ(Um("SELECT MD5 FROM ESPELHOSANGRIA WHERE CODSANGRIA = '00000001'"),
              f.GeraEspelhoDetalheCupomR7("SERIE01", "000000", "000124", 9));
    EXPECT_EQ(dm.BuscaMd5Sangria("00000001", "CAIXA1"), f.GeraEspelhoDetalheCupomR7("SERIE01", "000000", "000124", 9));
    // The number in the history is the till "01" followed by 000123, one below the printer's COO
    // of 124 that the SANGRIA row itself stores.
    EXPECT_EQ(Um("SELECT CONTACX || '|' || DC || '|' || HISTORICO FROM MOVIMEN"),
              "SAN|C|Ref. a sangria 01000123, Op. ANA");

    // Leaves a gap after code 1. The next bleed must become 00000042, the highest code plus one;
    // counting the two rows present would give 3. The user of the highest row does not matter, as
    // it is X here.
    till.Executa("INSERT INTO SANGRIA (CODSANGRIA, USUARIO, CODEMPRESA) VALUES ('00000041', 'X', '01')");
    s.DC = "C";
    s.Valor = 40;
    EXPECT_TRUE(dm.GravaSangria(&s));
    EXPECT_EQ(Um("SELECT MAX(CODSANGRIA) FROM SANGRIA"), "00000042");
    EXPECT_EQ(Um("SELECT CONTACX || '|' || DC FROM MOVIMEN WHERE VALORMOV = 40"), "SUP|D");
}

TEST_F(DiaFiscal, TheBleedsSeriesFollowsTheDocumentInUse) {
    // NFC-e takes its configured series "7"; SAT gives "01" although SerieNFCe still holds "7";
    // with neither in use the column stays NULL, shown as "nulo".
    const struct {
        bool nfce, sat;
        std::string serie;
    } casos[] = {{true, false, "7"}, {false, true, "01"}, {false, false, "nulo"}};
    TDmFireBird& dm = Dm();
    for (const auto& c : casos) {
        // Um returns just the first row, so the bleed of the previous case has to go before the
        // next one is written.
        till.Executa("DELETE FROM SANGRIA");
        till.Params->UsaNFCe = c.nfce;
        till.Params->UsaSatCfe = c.sat;
        till.Params->SerieNFCe = "7";
        TDadosSangria s;
        s.Usuario = "CAIXA1";
        s.DataSangria = dia;
        s.Valor = 1;
        EXPECT_TRUE(dm.GravaSangria(&s));
        EXPECT_EQ(Um("SELECT COALESCE(SERIENFCE, 'nulo') FROM SANGRIA"), c.serie) << c.nfce << c.sat;
    }
}

TEST_F(DiaFiscal, MovementOnASingleDayCountsWholeDates) {
    TDmFireBird& dm = Dm();
    const auto cupom = [&](const char* numero, const char* data) {
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO) VALUES "
                                 "('01', '0001', '") + numero + "', '0001', '" + data + "')");
    };
    // The engine reads dates with dots as day, month, year, so this is 5 March. The coupon added
    // later falls on 5 April: the same day number in another month, which a comparison of the day
    // part alone would take for a single day.
    cupom("000001", "05.03.2026");
    cupom("000002", "05.03.2026");
    const plat::TDateTime antes = plat::EncodeDate(2026, 3, 1);
    EXPECT_TRUE(dm.VerificaMovimentoUnicoDia("01", "0001", antes));
    cupom("000003", "05.04.2026");
    EXPECT_FALSE(dm.VerificaMovimentoUnicoDia("01", "0001", antes));
    // No coupon exists from 1 May on, and a period without movement answers false as well, not
    // just one with several days.
    EXPECT_FALSE(dm.VerificaMovimentoUnicoDia("01", "0001", plat::EncodeDate(2026, 5, 1)));
}

TEST_F(DiaFiscal, ManagerialReportRatesSumTheLiveTaxedItemsOfTheDay) {
    // The two coupons differ in machine. The printer in use is 0001, so the items of coupon
    // 000102, sold on 0002, must not enter its report.
    Insere("ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO)",
           {"('01', '0001', '000101', '0001', '20.05.2026')", "('01', '0001', '000102', '0002', '20.05.2026')"});
    // Two items count: 2 x 50 - 10 = 90 and 1 x 10 = 10, which gives a base of 100 and, at 18%, a
    // tax of 18. A NULL in CANCELADO means the item is live. The cancelled item, the F1 item and
    // the one from the other machine are worth 99 each, so any of them slipping in would show in
    // the sum.
    Insere("VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, VLRDESC, ALIQICMS, "
           "CODALIQICMS, CANCELADO)",
           {"('01', '0001', '000101', '001', '000001', '0000', 2, 50, 10, 18, 'T1800', 'N')",
            "('01', '0001', '000101', '002', '000001', '0000', 1, 10, 0, 18, 'T1800', NULL)",
            "('01', '0001', '000101', '003', '000001', '0000', 1, 99, 0, 18, 'T1800', 'S')",
            "('01', '0001', '000101', '004', '000001', '0000', 1, 99, 0, 0, 'F1', 'N')",
            "('01', '0001', '000102', '001', '000001', '0000', 1, 99, 0, 18, 'T1800', 'N')"});
    TDmFireBird& dm = Dm();
    auto linhas = dm.BuscaAliquotasRelGerencial("20/05/2026");
    ASSERT_TRUE(linhas);
    ASSERT_EQ(linhas->Count(), 1);
    EXPECT_EQ(linhas->GetItem(0)->Codigo, "T1800");
    EXPECT_DOUBLE_EQ(linhas->GetItem(0)->Base, 100);
    EXPECT_DOUBLE_EQ(linhas->GetItem(0)->Valor, 18);
    // A day without taxed items gives a null list rather than an empty one, so callers have to
    // test the pointer before reading it.
    EXPECT_FALSE(dm.BuscaAliquotasRelGerencial("21/05/2026"));
}

// ---- Other ECF documents -------------------------------------------------------------------

TEST_F(DiaFiscal, AnOtherDocumentIsWrittenOncePerCooAndNeverForTheDemonstrationPrinter) {
    TDmFireBird& dm = Dm();
    TDemaisDocumentos d;
    d.COO = 124;
    d.GNF = 3;
    d.GRG = 2;
    d.CDC = 1;
    d.Denominacao = "RG";
    d.DataFinalEmissao = dia;
    d.HoraFinalEmissao = "11:00:00";
    // The brand decides: for this one neither the document nor its mirror is written, and the call
    // raises nothing. The same document is then accepted once the brand changes.
    till.Params->Marca = "DEMONSTRAÇÃO";
    dm.GravaDemaisDocumentos(&d);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DEMAISDOCUMENTOSECF"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHODEMAISDOCUMENTOSECF"), "0");

    till.Params->Marca = "BEMATECH";
    dm.GravaDemaisDocumentos(&d);
    dm.GravaDemaisDocumentos(&d);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DEMAISDOCUMENTOSECF"), "1");
    EXPECT_EQ(Um("SELECT COO || '|' || CODIGOOPERADOR || '|' || DATAMOVIMENTO FROM DEMAISDOCUMENTOSECF"),
              "000124|00012|20-MAY-2026");
    const TFuncoesMirvano f;
    // The look-up accepts machine and COO without padding, "1" and "124", though the document
    // stores 000124. In the digest the counters go in the order COO, GNF, CDC, GRG, here 124, 3,
    // 1, 2, which is not the order in which they are set above.
    EXPECT_EQ(dm.BuscaMd5DemaisDocumentos("1", "SERIE01", "124", dia),
              f.GeraEspelhoDemaisDocEmitECF("SERIE01", "A", "MP-4000", "12", "RG", "11:00:00", 124, 3, 1, 2, dia));
    // The printer's counter and the document's COO move on together, as they would on a real
    // printer. A new COO is enough for a second record, though all other fields are unchanged.
    Ecf->Coo = 125;
    d.COO = 125;
    dm.GravaDemaisDocumentos(&d);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DEMAISDOCUMENTOSECF"), "2");
}

// ---- Lookups, digests, software house and ECFGERAL -----------------------------------------

TEST_F(DiaFiscal, ReductionLookupsAndDigestReadsUseTheirKeyForms) {
    TDmFireBird& dm = Dm();
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES ('01', '0001', "
                 "'SERIE01', '31.12.2024', '0077')");
    // The date goes in as text with dots. A day without a reduction gives an empty string, and the
    // reverse look-up by CRZ reports failure as a date of value 0, so neither needs an exception.
    EXPECT_EQ(dm.BuscaCrz("31.12.2024"), "0077");
    EXPECT_EQ(dm.BuscaCrz("30.12.2024"), "");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", dm.BuscaDataReducaoCrz("0077")), "31/12/2024");
    EXPECT_EQ(dm.BuscaDataReducaoCrz("0078").value, 0);

    // Stored under the three-digit key "001" and looked up with the four-digit "0001": the digest
    // read has to bring the printer's number to the key form of PDVFISC.
    till.Executa("INSERT INTO ESPELHOPDVFISC (MAQUINA, CODEMPRESA, MD5) VALUES ('001', '01', 'PF')");
    EXPECT_EQ(dm.BuscaMd5PdvFisc("0001"), "PF");
    // Here the key has four digits, so "3" is padded to 0003. A number already longer, 12345, must
    // be kept whole; cutting it to four digits would miss the row.
    Insere("ESPELHOREDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, MD5)",
           {"('01', '0003', 'S', '20.05.2026', 'Z3')", "('01', '12345', 'S', '20.05.2026', 'Z5')"});
    EXPECT_EQ(dm.BuscaMd5ReducaoZ("3", "S", dia), "Z3");
    EXPECT_EQ(dm.BuscaMd5ReducaoZ("12345", "S", dia), "Z5");
    EXPECT_EQ(dm.BuscaMd5ReducaoZ("4", "S", dia), "");

    // Filled beforehand so that the empty result proves the call clears all five outputs when the
    // table has no row, instead of leaving the caller's old values in place.
    std::string a = "x", b = "x", c = "x", d = "x", e = "x";
    dm.BuscaDadosSoftwareHouse(a, b, c, d, e);
    EXPECT_EQ(a + b + c + d + e, "");
    till.Executa("INSERT INTO SOFTWAREHOUSE (NUMEROSERIE, CNPJUSUARIO, CNPJDESENV, NOMEAPLICATIVO, MD5PAF) VALUES "
                 "('N1', 'U', 'D', 'APP', 'M')");
    dm.BuscaDadosSoftwareHouse(a, b, c, d, e);
    EXPECT_EQ(a + "|" + b + "|" + c + "|" + d + "|" + e, "N1|U|D|APP|M");
}

TEST_F(DiaFiscal, EcfGeralTwiceLeavesOneRowWithTheSecondValues) {
    TDmFireBird& dm = Dm();
    auto r = Reducao(dia, {{"T1800", 100, 1}, {"AT", 5, 0}});
    EXPECT_TRUE(dm.GravaEcfGeral(r.get()));
    // Changes the counter, the cancellations and the first totaliser, so the second call must
    // update the existing row in all three and not just find it and return.
    r->Crz = "43";
    r->Cancelamentos = 8;
    r->Aliquotas.GetItem(0)->Valor = 200;
    EXPECT_TRUE(dm.GravaEcfGeral(r.get()));
    // The CRZ "43" is padded to ten digits. The net sale is 200 and not 205, because the AT
    // totaliser of 5 is left out. The MAX calls are there because COUNT(*) makes the query an
    // aggregate; with one row they return its values.
    EXPECT_EQ(Um("SELECT COUNT(*) || '|' || MAX(NUMULTRED) || '|' || MAX(TOTVENDLIQ) || '|' || MAX(CANCELAMENTO) "
                 "FROM ECFGERAL"),
              "1|0000000043|200.0000000000000|8.000000000000000");
}

TEST_F(DiaFiscal, AnotherTillIsInUseWhenItSoldTodayWithoutAReduction) {
    // The day is the test's own: read here and by the module from the real clock, it could change
    // between the reads.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    const std::string hoje = plat::FormatDateTime("dd.mm.yyyy", plat::Date());
    // Machine 0002 has an ordinary brand and 0003 the demonstration brand, so a sale on 0003 must
    // not count as another till in use.
    Insere("PDVFISC (MAQUINA, CODEMPRESA, MARCA, NUMEROMAQUINA)",
           {"('002', '01', 'EPSON', '0002')", "('003', '01', 'DEMONSTRAÇÃO', '0003')"});
    // The two rows are tied by company, PDV and coupon. The day stands in ENCERRA and the machine
    // in VENDPDV, so the module has to join them to learn who sold today.
    const auto venda = [&](const char* cupom, const char* maquina) {
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO) VALUES ('01', '0009', '") +
                     cupom + "', '" + hoje + "')");
        till.Executa(std::string("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, MAQUINA) VALUES ('01', '0009', '") +
                     cupom + "', '001', '000001', '0000', '" + maquina + "')");
    };
    TDmFireBird& dm = Dm();
    venda("000001", "0003");
    EXPECT_FALSE(dm.VerificaOutroPdvEmUso());
    venda("000002", "0002");
    EXPECT_TRUE(dm.VerificaOutroPdvEmUso());
    // A reduction of the same day for machine 0002 closes it, and its earlier sale no longer makes
    // it a till in use. The row needs the machine in its four-digit form.
    till.Executa("INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, MAQUINA) VALUES ('S2', '" + hoje + "', '0002')");
    EXPECT_FALSE(dm.VerificaOutroPdvEmUso());
}

// ---- PAF-ECF file data ---------------------------------------------------------------------

class AnexoVI : public DiaFiscal {
protected:
    // Overriding SetUp replaces the base version, so it is called explicitly and first: it inserts
    // the PDVFISC row that the tests below update.
    void SetUp() override {
        DiaFiscal::SetUp();
        std::filesystem::create_directories(till.Pasta() / "Arquivos Fiscais");
        std::ofstream(till.Pasta() / "Arquivos Fiscais" / "ArqEleAnexoX.txt") << "X";
    }
};

TEST_F(AnexoVI, OnlyADemonstrationPrinterGivesTheMessageAndNothing) {
    till.Executa("UPDATE PDVFISC SET MARCA = 'DEMONSTRAÇÃO'");
    TDmFireBird& dm = Dm();
    EXPECT_FALSE(dm.BuscaDadosAnexoVI(0, dia, dia));
    EXPECT_EQ(Mostradas(), std::vector<std::string>{"Nenhum registro encontrado."});
}

TEST_F(AnexoVI, FileDataOfAnEcfWithItsRecordsAndAFailingPaymentRead) {
    // Three stored values that come out changed: the order number 0012 is expected as 012, and
    // "ontem" is not a date, so the installation date becomes 0 and the hour is dropped with it,
    // although 10:00 on its own is valid.
    till.Executa("UPDATE PDVFISC SET NUMEROORDEMECF = '0012', DATAINSTALACAOSB = 'ontem', HORAINSTALACAOSB = '10:00'");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CCF, COO, CODIGOOPERADOR) VALUES "
                 "('01', '0001', '000101', '0001', '20.05.2026', '000005', '000101', '00012')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, REFERENCIA) VALUES ('000001', 'ARROZ', 'V', 'R1')");
    // The item has a rate of 7 and no totaliser code. Register R05 is expected to turn that into
    // the four-digit text 0700 with situation T.
    till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, ALIQICMS, COO) VALUES ('01', "
                 "'0001', '000101', '001', '000001', '0000', 7, '000101')");
    // Makes the payment read fail on purpose. The other registers must still come back, with R07
    // null and a single message shown, so one failing register does not cost the whole result.
    till.Executa("ALTER TABLE ECF_REGISTROR07 DROP VALOR");
    TDmFireBird& dm = Dm();
    // R02 and R03 are built from what GravaReducaoZ stores: CRZ "0042" comes back as the number
    // 42, and the totaliser under its name with sequence, 01T0700.
    auto r = Reducao(dia, {{"T0700", 10, 1}});
    ASSERT_TRUE(dm.GravaReducaoZ(r.get()));

    auto anexos = dm.BuscaDadosAnexoVI(1, dia, dia);
    ASSERT_TRUE(anexos);
    ASSERT_EQ(anexos->Count(), 1);
    const TAnexoVI& a = *anexos->GetItem(0);
    EXPECT_EQ(a.NumeroMaquina, 1);
    EXPECT_EQ(a.NumeroSerie, "SERIE01");
    EXPECT_EQ(a.R01->NumeroOrdemECF, "012");
    EXPECT_EQ(a.R01->DataInstalacaoSB.value, 0);
    EXPECT_EQ(a.R01->HoraInstalacaoSB, "");
    ASSERT_TRUE(a.R02);
    EXPECT_EQ(a.R02->GetItem(0)->CRZ, 42);
    ASSERT_TRUE(a.R03);
    EXPECT_EQ(a.R03->Items(0)->TotalizadorParcial, "01T0700");
    ASSERT_TRUE(a.R04);
    EXPECT_EQ(a.R04->GetItem(0)->CCF, 5);
    ASSERT_TRUE(a.R05);
    EXPECT_EQ(a.R05->GetItem(0)->AliqICMS, "0700");
    EXPECT_EQ(a.R05->GetItem(0)->IcmsIssqn, "T");
    // Two different reasons for a null register: no other ECF documents exist for R06, while the
    // read of R07 failed. Just the second one shows a message.
    EXPECT_FALSE(a.R06);
    EXPECT_FALSE(a.R07);
    const auto textos = Mostradas();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0].rfind("Houve um erro ao consultar o registro dos valores \rutilizados nos documentos emitidos.",
                              0),
              0u);
}

TEST_F(AnexoVI, PaymentsComeOutByCooThenCcfThenOperator) {
    // The values are COO, payment type, CCF and operator. The payment type differs in each row and
    // so identifies it: COO 110 comes first, where operator 00012 (type 4) precedes 00099 (type
    // 3); within COO 120, CCF 6 (type 2) precedes CCF 7 (type 1).
    for (const char* linha : {"'000120', 1, 7, '00012'", "'000120', 2, 6, '00012'", "'000110', 3, 7, '00099'",
                              "'000110', 4, 7, '00012'"})
        till.Executa(std::string("INSERT INTO ECF_REGISTROR07 (CODEMPRESA, MAQUINA, DATA, COO, TIPOPAGAMENTO, CCF, "
                                 "CODIGOOPERADOR) VALUES ('01', '0001', '20.05.2026', ") + linha + ")");
    TDmFireBird& dm = Dm();
    auto r07 = dm.MontaRegistrosR07(1, dia, dia);
    ASSERT_TRUE(r07);
    std::string ordem;
    for (int i = 0; i < r07->Count(); ++i)
        ordem += std::to_string(r07->Items(i)->COO) + "/" + std::to_string(r07->Items(i)->TipoPagamento) + " ";
    EXPECT_EQ(ordem, "110/4 110/3 120/2 120/1 ");
    EXPECT_EQ(r07->Items(0)->Maquina, "0001");
}

TEST_F(DiaFiscal, EcfsInUseSkipTheDemonstrationPrinterAndCarryTheirDigest) {
    till.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, MARCA) VALUES ('002', '01', 'DEMONSTRAÇÃO')");
    // Stored under the same three-digit machine and company as the PDVFISC row, which is how the
    // digest finds its ECF in the list.
    till.Executa("INSERT INTO ESPELHOPDVFISC (MAQUINA, CODEMPRESA, MD5) VALUES ('001', '01', 'M1')");
    TDmFireBird& dm = Dm();
    auto lista = dm.ListaEcfsUtilizados("01");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->GetItem(0)->Md5, "M1");
    EXPECT_FALSE(dm.ListaEcfsUtilizados("02"));
}

// ---- Sintegra register 60 and the product list ---------------------------------------------

std::string Linha60(const std::string& tipo, std::initializer_list<std::pair<int, std::string>> campos) {
    // The line starts as 126 blanks, so positions that no field covers stay blank and the record
    // keeps its fixed length.
    std::string l(126, ' ');
    l.replace(0, tipo.size(), tipo);
    // Positions count from 1, as in a record layout, hence the minus one. Replacing as many
    // characters as the text has keeps the length: {4, "20240305"} fills columns 4 to 11 and the
    // next field can start at 12. A text must end within column 126, or the line would grow.
    for (const auto& [pos, texto] : campos) l.replace(static_cast<std::size_t>(pos - 1), texto.size(), texto);
    return l;
}

// Offers two sources for SINTEGRA.TXT in the till's folder: Arquivo writes fixed records by hand,
// VendeEArquiva lets the emulated printer sell and produce them. GravaSintegra60 is then called on
// the module and the tables are compared.
class Sintegra60 : public DiaFiscal {
protected:
    // Writes one record each of 60M, 60A and 60R, in that order. The 60R comes last, which the
    // rollback test depends on, and names product 000001, inserted here.
    void Arquivo() {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000001', 'ARROZ')");
        const std::string serie = "BE091010100011223344";
        std::ofstream f(till.Pasta() / "SINTEGRA.TXT");
        f << Linha60("60M", {{4, "20240305"}, {12, serie}, {32, "001"}, {35, "2D"}, {37, "000120"}, {43, "000185"},
                             {49, "000042"}, {55, "003"}, {58, "0000000000150050"}, {74, "0000000123456789"}})
          << "\n"
          << Linha60("60A", {{4, "20240305"}, {12, serie}, {32, "1800"}, {36, "000000012345"}}) << "\n"
          << Linha60("60R", {{4, "032024"}, {10, "000001"}, {24, "0000000002000"}, {37, "0000000000001050"},
                             {53, "0000000000001000"}, {69, "1700"}})
          << "\n";
    }
    // The emulated printer sells two units of rice at 10.50 and one unit of `segundo` in one
    // coupon, is paid `pago`, closes its day and writes its Sintegra file to the till's folder.
    struct Item {
        const char* codigo;
        const char* descricao;
        const char* aliquota;
        // In cents, like the amount paid: 1050 is 10.50. Quantities go to the printer in
        // thousandths, so 2000 means two units.
        int preco;
    };
    void VendeEArquiva(const Item& segundo, int pago) {
        emu::ModeloFiscal impressora;
        // The counter starts at 119, so the coupon sold below becomes 000120. The clock puts the
        // sale in March 2024, the month later requested from SintegraDoMes.
        impressora.Reinicia({{"serial", "EMU00000001"}, {"clock", "05/03/2024 10:00:00"}, {"coo", 119}});
        ASSERT_EQ(impressora.AbreCupom(), emu::Erro::Nenhum);
        ASSERT_EQ(impressora.VendeItem("000001", "ARROZ", "T01", 2000, 1050, 0), emu::Erro::Nenhum);
        ASSERT_EQ(impressora.VendeItem(segundo.codigo, segundo.descricao, segundo.aliquota, 1000, segundo.preco, 0),
                  emu::Erro::Nenhum);
        // The amount has to match the items, for example 2 x 1050 + 700 = 2800. A failing ASSERT
        // leaves just this helper and not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(impressora.Paga("01", pago), emu::Erro::Nenhum);
        ASSERT_EQ(impressora.FechaCupom({}), emu::Erro::Nenhum);
        ASSERT_EQ(impressora.ReducaoZ(), emu::Erro::Nenhum);
        emu::DadosSintegra loja;
        loja.razao = "LOJA";
        // Binary mode keeps the line ends written below exactly as carriage return and line feed;
        // text mode on Windows would add another carriage return.
        std::ofstream f(till.Pasta() / "SINTEGRA.TXT", std::ios::binary);
        for (const std::string& l : impressora.SintegraDoMes(3, 2024, loja)) f << l << "\r\n";
    }
    int Linhas() {
        return plat::StrToInt(Um("SELECT (SELECT COUNT(*) FROM SINTEGRA60A) + (SELECT COUNT(*) FROM SINTEGRA60M) + "
                                 "(SELECT COUNT(*) FROM SINTEGRA60R) FROM RDB$DATABASE"));
    }
};

TEST_F(Sintegra60, WithoutTheFileNothingIsWritten) {
    TDmFireBird& dm = Dm();
    EXPECT_FALSE(dm.GravaSintegra60());
    EXPECT_EQ(Linhas(), 0);
    // Sintegra must hold nothing once the call is over, both here where it fails and in the test
    // below where it succeeds.
    EXPECT_FALSE(dm.Sintegra);
}

TEST_F(Sintegra60, TheSameFileTwiceLeavesOneRowPerKey) {
    Arquivo();
    TDmFireBird& dm = Dm();
    EXPECT_TRUE(dm.GravaSintegra60());
    EXPECT_TRUE(dm.GravaSintegra60());
    // One 60M, one 60A and one 60R: the second reading must find the keys of the first and not add
    // rows. The company in the 60M row does not stand in the printed record; it is supplied when
    // the row is stored.
    EXPECT_EQ(Linhas(), 3);
    EXPECT_EQ(Um("SELECT CUPOMINICIAL || '-' || CUPOMFINAL || '|' || CODEMPRESA FROM SINTEGRA60M"), "000120-000185|01");
    EXPECT_FALSE(dm.Sintegra);
    EXPECT_TRUE(Mostradas().empty());
}

// A printed reference is stored as the product it names (the month's product list carries that
// code); a code the base does not know (and one that fills the printer's 14 characters) keeps the
// printed code, and the month is stored.
TEST_F(Sintegra60, PrintedCodesNameTheirProductAndAnUnknownOneKeepsItsCode) {
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000002', 'FEIJAO', 'REF-FEIJAO')");
    const std::string serie = "BE091010100011223344";
    {
        // The inner block closes the stream, which flushes the file to disk before GravaSintegra60
        // opens it.
        std::ofstream f(till.Pasta() / "SINTEGRA.TXT");
        f << Linha60("60D", {{4, "20240305"}, {12, serie}, {32, "ZZ999"}, {46, "0000000001000"},
                             {59, "0000000000001050"}, {75, "0000000000001050"}, {91, "1800"}, {95, "0000000000189"}})
          << "\r\n"
          << Linha60("60I", {{4, "20240305"}, {12, serie}, {32, "2D"}, {34, "000120"}, {40, "001"},
                             {43, "REF-FEIJAO"}, {57, "0000000001000"}, {70, "0000000000500"}, {83, "000000000500"},
                             {95, "1800"}, {99, "000000000090"}})
          << "\r\n"
          << Linha60("60R", {{4, "032024"}, {10, "12345678901234"}, {24, "0000000002000"},
                             {37, "0000000000001050"}, {53, "0000000000001000"}, {69, "1700"}})
          << "\r\n";
    }
    TDmFireBird& dm = Dm();
    EXPECT_TRUE(dm.GravaSintegra60());
    EXPECT_TRUE(Mostradas().empty());
    EXPECT_EQ(Um("SELECT CODPROD FROM SINTEGRA60D"), "ZZ999");
    EXPECT_EQ(Um("SELECT CODPROD FROM SINTEGRA60I"), "000002");
    // Fourteen characters fill columns 10 to 23 right up to the quantity at 24, so there is no
    // trailing blank to end the code and it must be cut by position.
    EXPECT_EQ(Um("SELECT CODPROD FROM SINTEGRA60R"), "12345678901234");
}

// The road from the printer to the base: the emulators' printer sells, closes its day and writes
// its Sintegra file; the till stores every register 60 of it.
TEST_F(Sintegra60, ThePrintersFileReachesTheBase) {
    // No product is registered, so the codes stay as printed. The payment is 2 x 1050 + 700 = 2800
    // cents, which is also the gross sale expected below.
    ASSERT_NO_FATAL_FAILURE(VendeEArquiva({"REF-FEIJAO", "FEIJAO", "F", 700}, 2800));
    TDmFireBird& dm = Dm();
    ASSERT_TRUE(dm.GravaSintegra60());
    EXPECT_TRUE(Mostradas().empty());
    // With the counter starting at 119, the coupon takes 120 and the closing of the day 121, which
    // gives the range. Multiplying by 100 and casting to integer compares cents and avoids the
    // long decimals of a double.
    EXPECT_EQ(Um("SELECT CUPOMINICIAL || '-' || CUPOMFINAL || '|' || REDUCAOZ || '|' || CAST(VENDABRUTA * 100 AS "
                 "INTEGER) FROM SINTEGRA60M"),
              "000120-000121|000001|2800");
    EXPECT_EQ(Um("SELECT LIST(TRIM(ALIQICM) || ':' || CAST(VALORTOTAL * 100 AS INTEGER), ' ') FROM "
                 "(SELECT * FROM SINTEGRA60A ORDER BY ALIQICM)"),
              "1800:2100 F:700");
    // The tax on the rice is 18% of 21.00 = 3.78, or 378 cents. The second product was sold under
    // F, so it carries quantity and no tax.
    EXPECT_EQ(Um("SELECT LIST(CODPROD || ':' || CAST(QUANTIDADE * 1000 AS INTEGER) || ':' || "
                 "CAST(VALORICM * 100 AS INTEGER), ' ') FROM (SELECT * FROM SINTEGRA60D ORDER BY CODPROD)"),
              "000001:2000:378 REF-FEIJAO:1000:0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM SINTEGRA60I WHERE CUPOM = '000120'"), "2");
    EXPECT_EQ(Um("SELECT LIST(MES_ANO || ':' || CODPROD, ' ') FROM (SELECT * FROM SINTEGRA60R ORDER BY CODPROD)"),
              "032024:000001 032024:REF-FEIJAO");
}

// One product sold once typed by its code and once by its reference: the printer files two lines
// per register, the look-up brings both to one key, and the day and month carry the whole sale,
// once however many times the file is read.
TEST_F(Sintegra60, AProductSoldUnderTwoPrintedCodesKeepsTheWholeSale) {
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000001', 'ARROZ', 'REF-ARROZ')");
    // Two units and one unit of the same product at 10.50 make 3150 cents, though the printer sees
    // two different codes.
    ASSERT_NO_FATAL_FAILURE(VendeEArquiva({"REF-ARROZ", "ARROZ", "T01", 1050}, 3150));
    TDmFireBird& dm = Dm();
    // The second pass tells adding within a file from adding to stored rows. Lines of one reading
    // must be summed, but a repeated reading has to replace the result; otherwise the quantity
    // would go from 3000 to 6000.
    for (int leitura = 1; leitura <= 2; ++leitura) {
        SCOPED_TRACE("reading " + std::to_string(leitura));
        ASSERT_TRUE(dm.GravaSintegra60());
        EXPECT_TRUE(Mostradas().empty());
        EXPECT_EQ(Um("SELECT LIST(TRIM(ALIQICM) || ':' || CAST(VALORTOTAL * 100 AS INTEGER), ' ') FROM SINTEGRA60A"),
                  "1800:3150");
        // The quantity is 2000 + 1000 thousandths and the value 2100 + 1050 cents. The tax of 567
        // is 18% of 3150, the same as 378 + 189 from the two printed lines.
        EXPECT_EQ(Um("SELECT LIST(CODPROD || ':' || CAST(QUANTIDADE * 1000 AS INTEGER) || ':' || "
                     "CAST(VALORTOTAL * 100 AS INTEGER) || ':' || CAST(BASECALC * 100 AS INTEGER) || ':' || "
                     "CAST(VALORICM * 100 AS INTEGER), ' ') FROM SINTEGRA60D"),
                  "000001:3000:3150:3150:567");
        EXPECT_EQ(Um("SELECT LIST(CODPROD || ':' || CAST(QUANTIDADE * 1000 AS INTEGER) || ':' || "
                     "CAST(VALORPROD * 100 AS INTEGER) || ':' || CAST(BASECALC * 100 AS INTEGER), ' ') "
                     "FROM SINTEGRA60R"),
                  "000001:3000:3150:3150");
        // Register 60I is kept per coupon item, so the two lines stay apart by item number even
        // though both now name product 000001.
        EXPECT_EQ(Um("SELECT LIST(ITEM || ':' || CODPROD || ':' || CAST(QUANTIDADE * 1000 AS INTEGER), ' ') FROM "
                     "(SELECT * FROM SINTEGRA60I ORDER BY ITEM)"),
                  "001:000001:2000 002:000001:1000");
        EXPECT_EQ(Um("SELECT COUNT(*) FROM SINTEGRA60M"), "1");
    }
}

TEST_F(Sintegra60, AFailing60RUndoesTheRegistersBeforeIt) {
    Arquivo();
    // Without this column the 60R cannot be stored. It is the last record of the file, so 60M and
    // 60A have been handled before the failure and must be undone.
    till.Executa("ALTER TABLE SINTEGRA60R DROP VALORPROD");
    TDmFireBird& dm = Dm();
    EXPECT_FALSE(dm.GravaSintegra60());
    // Read over a new connection, so zero means that nothing was committed, not merely that the
    // module reported failure.
    EXPECT_EQ(Um("SELECT (SELECT COUNT(*) FROM SINTEGRA60A) + (SELECT COUNT(*) FROM SINTEGRA60M) FROM RDB$DATABASE"),
              "0");
    const auto textos = Mostradas();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0].rfind("Erro na gravação do banco de dados\rMotivo: ", 0), 0u);
}

TEST_F(DiaFiscal, StatutoryProductListGivesRateTextsAndSituationCodes) {
    till.Executa("INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('040', '0')");
    // The cases pair tax settings with the expected text and situation. A service uses its ISS
    // rate (5 gives 0500) and S, or 9 when SUBSTRIB is 9. SUBSTRIB S on goods gives F and 0000
    // even with a rate of 18. With no rate, a base of 100 or an exempt CST gives I, and neither of
    // them gives N.
    const struct {
        const char* codigo;
        const char* tipo;
        const char* substrib;
        // When both rates are set the till's own rate wins: product 000008 has pdv 12 and reg00 7
        // and is expected as 1200. With pdv at 0 the rate falls back to reg00, as in product
        // 000001, where 7 becomes 0700.
        double pdv, reg00, base, iss;
        const char* cst;
        std::string texto, situacao;
    } casos[] = {
        {"000001", "V", "N", 0, 7, 100, 0, nullptr, "0700", "T"},
        {"000002", "S", "9", 0, 0, 0, 5, nullptr, "0500", "9"},
        {"000003", "S", "N", 0, 0, 0, 5, nullptr, "0500", "S"},
        {"000004", "V", "S", 18, 18, 100, 0, nullptr, "0000", "F"},
        {"000005", "V", "N", 0, 0, 0, 0, "040", "0000", "I"},
        {"000006", "V", "N", 0, 0, 0, 0, nullptr, "0000", "N"},
        {"000007", "V", "N", 0, 0, 100, 0, nullptr, "0000", "I"},
        {"000008", "V", "N", 12, 7, 100, 0, nullptr, "1200", "T"},
    };
    for (const auto& c : casos) {
        till.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, SUBSTRIB, ALIQICMSPDV, "
                                 "ALIQICMSREG00, BASEICMSREG00, ALIQISS, CODTRIBUT00) VALUES ('") +
                     c.codigo + "', 'P', '" + c.tipo + "', '" + c.substrib + "', " + plat::FloatToStr(c.pdv) + ", " +
                     plat::FloatToStr(c.reg00) + ", " + plat::FloatToStr(c.base) + ", " + plat::FloatToStr(c.iss) +
                     ", " + (c.cst ? std::string("'") + c.cst + "'" : std::string("NULL")) + ")");
        till.Executa(std::string("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '") + c.codigo +
                     "', '0000')");
    }
    // A ninth product with type 07, present for the company like the others, which the list must
    // leave out; hence the count of eight.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODTIPOPRODUTO) VALUES ('000009', 'USO', '07')");
    till.Executa("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '000009', '0000')");
    TDmFireBird& dm = Dm();
    auto lista = dm.ListaProdutosTributacao(0, true);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 8);
    for (int i = 0; i < lista->Count(); ++i) {
        const classProduto::TProduto& p = *lista->GetItem(i);
        for (const auto& c : casos)
            if (p.CodProd == c.codigo) {
                EXPECT_EQ(p.CodAliquota, c.texto) << c.codigo;
                EXPECT_EQ(p.TipoAliquota, c.situacao) << c.codigo;
            }
    }
    EXPECT_FALSE(dm.ListaProdutosTributacao(0, false));
}

// ---- Outbound invoices ---------------------------------------------------------------------

TEST_F(DiaFiscal, InvoicesKeepTheLetterSeriesFreightKindAndNaturesOfOperation) {
    TDmFireBird& dm = Dm();
    TNotaFiscal n;
    n.NumNf = "000010";
    // The series as typed. Header and items store the letter A for it, while callers keep using 91
    // to read and delete the invoice.
    n.Serie = "91";
    n.DtEmissao = dia;
    n.CodCliente = "00000001";
    n.CodOper = "001";
    n.Cfop1 = "5102";
    n.Cfop2 = "5405";
    n.TotalNF = 90;
    auto item = std::make_unique<TItemNota>();
    item->CodProd = "000001";
    item->Quantidade = 2;
    item->PrecoUnit = 45;
    item->AliqISS = 3;
    item->CFOP = "5102";
    // The invoice takes ownership, so `item` is empty from here on. Grade 0000 and order type 51,
    // expected below, are not set on it and are filled in when it is written.
    n.Itens->Add(std::move(item));
    dm.GravaNotaSaida(&n);
    EXPECT_EQ(Um("SELECT SERIE || '|' || TIPOFRETE || '|' || NOP FROM NFSAIDC"), "A|C|5102/5405");
    EXPECT_EQ(Um("SELECT SERIE || '|' || TIPOPEDIDO || '|' || CODGRADE || '|' || QTDEUNIDPADRAO FROM NFSAIDI"),
              "A|51|0000|2.000000000000000");
    // This table is expected to receive the series as typed, 91, unlike NFSAIDC and NFSAIDI, which
    // hold the converted letter.
    EXPECT_EQ(Um("SELECT CODEMPRESA || '|' || NUMNF || '|' || SERIE FROM PRATEIA_DESC_NFSAIDI_CHAMADAS"),
              "01|000010|91");

    // One cent is enough to turn the freight kind from C to F. Writing the same number and series
    // again must replace the invoice: one header with the new total, and one item instead of two.
    n.Frete = 0.01;
    n.TotalNF = 95;
    dm.GravaNotaSaida(&n);
    EXPECT_EQ(Um("SELECT COUNT(*) || '|' || MAX(TIPOFRETE) || '|' || MAX(TOTALNF) FROM NFSAIDC"),
              "1|F|95.00000000000000");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM NFSAIDI"), "1");

    // Reading reverses the conversions: 91 finds the row stored under A, and the joined
    // "5102/5405" is split back into the two natures of operation.
    auto lida = dm.BuscaNotaSaida("000010", "91");
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->Cfop1 + "/" + lida->Cfop2, "5102/5405");
    ASSERT_EQ(lida->Itens->Count(), 1);
    EXPECT_DOUBLE_EQ(lida->Itens->GetItem(0)->AliqISS, 3);

    dm.ExcluiNotaSaida("000010", "91");
    EXPECT_EQ(Um("SELECT (SELECT COUNT(*) FROM NFSAIDC) + (SELECT COUNT(*) FROM NFSAIDI) FROM RDB$DATABASE"), "0");
    EXPECT_FALSE(dm.BuscaNotaSaida("000010", "91"));
    // A single message, from the last search. The earlier successful read and the delete must have
    // shown none.
    EXPECT_EQ(Mostradas(), std::vector<std::string>{"Nota Fiscal não encontrada!"});
}

TEST_F(DiaFiscal, CarriersAndOperationTypesForTheInvoiceScreen) {
    // Inserted in reverse order, so reading ALFA first shows that the list is sorted and not
    // returned as stored.
    Insere("TRANSPT (CODTRANSPT, NOME)", {"('000002', 'BETA')", "('000001', 'ALFA')"});
    // The operation of type 1 belongs in the list and the one of type E does not, so a single row
    // is expected.
    Insere("CDOPERC (CODOPER, DESCRICAO, TPOPERACAO)", {"('001', 'VENDA', '1')", "('002', 'COMPRA', 'E')"});
    TDmFireBird& dm = Dm();
    auto transportadoras = dm.ListaTransportadoras();
    ASSERT_FALSE(transportadoras->Eof());
    EXPECT_EQ(transportadoras->FieldByName("NOME").AsString(), "ALFA");
    auto tipos = dm.ListaTiposOperacao();
    ASSERT_FALSE(tipos->Eof());
    EXPECT_EQ(tipos->FieldByName("CODOPER").AsString(), "001");
    tipos->Next();
    EXPECT_TRUE(tipos->Eof());
    EXPECT_TRUE(dm.DsTransportadoras());
}

TEST(SerieNotaSaida, NinetyOneToNinetySevenAreLetters) {
    // From 91 to 97 the series becomes A to G. A single digit is padded to two, a single letter is
    // not. 910 becomes A0, so the exchange applies to the text 91 inside a longer series and not
    // just to the whole value.
    const std::pair<std::string, std::string> casos[] = {{"91", "A"}, {"97", "G"}, {"1", "01"}, {"90", "90"},
                                                         {"98", "98"}, {"D", "D"}, {"910", "A0"}};
    for (const auto& [serie, esperada] : casos) EXPECT_EQ(TDmFireBird::SerieNotaSaida(serie), esperada) << serie;
}

// ---- Totals by payment means ---------------------------------------------------------------

TEST_F(DiaFiscal, PaymentTotalsOfADayWithChangeAndCard) {
    Insere("PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, FATURADO)", {"('01', '56', '1', 'S')", "('01', '55', '2', 'S')"});
    // The change is taken from the cash: 50 - 5 = 45, and with 20 on card the day makes 65. The
    // 999 belongs to the order of type 55, which must not enter the totals although it is invoiced
    // on the same day.
    Insere("ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, DT_MOVIMENTO, VLRDINHEIRO, VLRTROCO, VLRCARTAO)",
           {"('01', '56', '1', '20.05.2026', 50, 5, 20)", "('01', '55', '2', '20.05.2026', 999, 0, 0)"});
    TDmFireBird& dm = Dm();
    EXPECT_FALSE(dm.ListaTotaisMeiosPagamento(plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 19)));
    auto linhas = dm.ListaTotaisMeiosPagamento(dia, dia);
    ASSERT_TRUE(linhas);
    // The report is 40 columns wide. In the day lines the value is right-aligned in eight
    // characters after R$, while the totals are written without padding. A single day still gets
    // both its own sum and the period total.
    const std::vector<std::string> esperadas = {
        "PERÍODO SOLICITADO: 20/05/2026 a 20/05/2026",
        std::string(40, '='),
        "    ACUMULADO POR MEIOS DE PAGAMENTO    ",
        std::string(40, '='),
        "",
        "Dinheiro Cupom Fiscal R$   45,00 20/05/2026",
        "Cartao   Cupom Fiscal R$   20,00 20/05/2026",
        "SOMA DO DIA 20/05/2026 = R$65,00",
        std::string(40, '.'),
        std::string(40, '='),
        "            TOTAL DO PERÍODO            ",
        std::string(40, '='),
        "Dinheiro R$45,00",
        "Cartao   R$20,00",
        std::string(40, '='),
        "SOMA TOTAL - R$65,00",
        std::string(40, '='),
    };
    EXPECT_EQ(*linhas, esperadas);
}

TEST_F(DiaFiscal, ASupplyAloneHasNoDayTotalAndAWideValueIsWrittenWhole) {
    // A supply (DC is C) with a value of nine characters, one more than the eight the column
    // reserves, and no sale on that day.
    till.Executa("INSERT INTO SANGRIA (CODSANGRIA, USUARIO, CODEMPRESA, DC, VALOR, DATASANGRIA) VALUES ('1', 'U', "
                 "'01', 'C', 123456.78, '20.05.2026')");
    TDmFireBird& dm = Dm();
    auto linhas = dm.ListaTotaisMeiosPagamento(dia, dia);
    ASSERT_TRUE(linhas);
    ASSERT_GE(linhas->size(), 7u);
    // Index 5 is the first line after the five heading lines. The value is written whole, pushing
    // the line wider instead of losing digits. The dotted line follows at once, so no day sum is
    // printed when a supply is the only entry.
    EXPECT_EQ((*linhas)[5], "Dinheiro Não Fiscal   R$123456,78 20/05/2026");
    EXPECT_EQ((*linhas)[6], std::string(40, '.'));
}

// ---- Fiscal extracts -----------------------------------------------------------------------

TEST_F(DiaFiscal, ItemTotalsOfAnEcfAreQuantityTimesPriceAndLeaveServicesOut) {
    // The product has a 12% rate and the service 5%. The item totals list just the product, 2 x 50
    // = 100 with a tax of 12, while the service is left for the other extracts.
    Insere("PRODUTO (CODPROD, DESCRICAO, TIPOPROD, ALIQICMSREG00, SUBSTRIB)",
           {"('000001', 'A', 'V', 12, 'N')", "('000002', 'SERVICO', 'S', 5, 'N')"});
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO) VALUES "
                 "('01', '0001', '000101', '0001', '20.05.2026')");
    Insere("VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, UNIDADESAIDA)",
           {"('01', '0001', '000101', '001', '000001', '0000', 2, 50, 'UN')",
            "('01', '0001', '000101', '002', '000002', '0000', 1, 30, 'UN')"});
    TDmFireBird& dm = Dm();
    auto q = dm.ListaTotaisItensEcf("01", "20/05/2026", "20/05/2026", "0001");
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("CODPROD").AsString(), "000001");
    EXPECT_DOUBLE_EQ(q->FieldByName("VL_ITEM").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(q->FieldByName("VL_ICMS").AsFloat(), 12);
    q->Next();
    EXPECT_TRUE(q->Eof());

    // Takes the date with dots, whereas the totals above take it with slashes. It lists each item
    // of the coupon, the service included, and gives the service CFOP 5933.
    auto itens = dm.ListaItensCupom("01", "000101", "20.05.2026", "0001");
    ASSERT_FALSE(itens->Eof());
    EXPECT_DOUBLE_EQ(itens->FieldByName("VALORICMS").AsFloat(), 12);
    itens->Next();
    EXPECT_EQ(itens->FieldByName("CFOP").AsString(), "5933");

    // The day's total includes the service: 100 + 30 = 130, unlike the item totals of the ECF.
    auto dias = dm.ListaTotalVendasDia("01", "20/05/2026", "20/05/2026");
    ASSERT_FALSE(dias->Eof());
    EXPECT_DOUBLE_EQ(dias->FieldByName("VL_INV").AsFloat(), 130);

    // The period has no data. The query still returns one row with a total of 0, so the caller
    // need not handle an empty result.
    auto debitos = dm.BuscaTotalDebitosIcms("01", "01/01/2020", "31/12/2020");
    ASSERT_FALSE(debitos->Eof());
    EXPECT_DOUBLE_EQ(debitos->FieldByName("VL_TOT_DEBITOS").AsFloat(), 0);

    // Also one row for an empty period, but here the fields are NULL instead of 0, so callers have
    // to check for that before using them.
    auto serieD = dm.ListaResumoNotasSerieD("01", "01/01/2020", "31/12/2020");
    ASSERT_FALSE(serieD->Eof());
    EXPECT_TRUE(serieD->FieldByName("VL_DOC").IsNull());
    EXPECT_TRUE(serieD->FieldByName("NUM_DOC_INI").IsNull());
}

TEST_F(DiaFiscal, InvoiceExtractsKeepEachInvoiceWithItsOwnItems) {
    // The two invoices share company, number and date and differ in series alone. A join with the
    // items that left the series out would pair each header with both items and give four rows
    // instead of two.
    Insere("NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, TOTALNF)",
           {"('01', '000010', 'A', '20.05.2026', 10)", "('01', '000010', 'B', '20.05.2026', 20)"});
    Insere("NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, ALIQICM, BASEICM, CFOP)",
           {"('01', '000010', 'A', '000001', '0000', 1, 10, 18, 10, '5102')",
            "('01', '000010', 'B', '000002', '0000', 2, 10, 18, 0, '5102')"});
    TDmFireBird& dm = Dm();
    auto itens = dm.ListaItensNotaSaida("01", "20/05/2026", "000010");
    int linhas = 0;
    for (; !itens->Eof(); itens->Next(), ++linhas) {
        const std::string serie = itens->FieldByName("SERIE").AsString();
        EXPECT_EQ(itens->FieldByName("COD_ITEM").AsString(), serie == "A" ? "000001" : "000002");
    }
    EXPECT_EQ(linhas, 2);
    auto resumo = dm.ListaResumoIcmsNotaSaida("01", "20/05/2026", "000010");
    ASSERT_FALSE(resumo->Eof());
    // The operations are 1 x 10 + 2 x 10 = 30. The tax base is just the 10 of the first item, so
    // the reduction of the base is 20 and the tax 18% of 10 = 1.8.
    EXPECT_DOUBLE_EQ(resumo->FieldByName("VL_OPR").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(resumo->FieldByName("VL_RED_BC").AsFloat(), 20);
    EXPECT_DOUBLE_EQ(resumo->FieldByName("VL_ICMS").AsFloat(), 1.8);
}

TEST_F(DiaFiscal, OneDayExtractsBindTheDateAsBothEnds) {
    TDmFireBird& dm = Dm();
    auto r = Reducao(dia, {{"T1800", 100, 1}});
    ASSERT_TRUE(dm.GravaReducaoZ(r.get()));
    ASSERT_TRUE(dm.FGravaDadosReducaoZ(r.get()));
    // A reduction on the next day, stored in both sets of tables, so an extract that does not
    // close its period on the 20th would return too much.
    auto outra = Reducao(plat::EncodeDate(2026, 5, 21), {{"T1800", 50, 1}});
    ASSERT_TRUE(dm.GravaReducaoZ(outra.get()));
    ASSERT_TRUE(dm.FGravaDadosReducaoZ(outra.get()));

    auto reducoes = dm.ListaReducoesZData("01", "0001", "20.05.2026");
    ASSERT_FALSE(reducoes->Eof());
    // 0.65% of the 100 sold on the 20th. A value of 0.975 would mean the 50 of the next day had
    // been added.
    EXPECT_DOUBLE_EQ(reducoes->FieldByName("VALORPIS").AsFloat(), 0.65);
    reducoes->Next();
    EXPECT_TRUE(reducoes->Eof());

    auto totais = dm.ListaTotalizadoresReducaoZData("01", "20.05.2026", "0001");
    // Collected by code, so the comparison does not depend on the order of rows. Trim removes
    // padding around the code that would otherwise make the keys differ.
    std::map<std::string, double> porCodigo;
    for (; !totais->Eof(); totais->Next())
        porCodigo[plat::Trim(totais->FieldByName("COD_TOT").AsString())] = totais->FieldByName("VL_TOT").AsFloat();
    EXPECT_EQ(porCodigo, (std::map<std::string, double>{{"T1800", 100}, {"Can-T", 3}, {"DT", 4}}));
}

} // namespace
