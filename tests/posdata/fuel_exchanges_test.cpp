// A fuel station's installation and integrity records on embedded databases: fuellings recorded
// from the pumps, nozzle failures, encerrante continuity and recorded gaps, fuelling mirrors,
// electronic-board substitutions with their mirror and search screen, and the missing-fuelling
// check of the shift.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dav-documents/baixa/itembaixarbo.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "pos-model/consultas.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/substplaca.h"
#include "posdata-interface/controles.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Sets up a till database with one company, one tank and three nozzles under a fixed clock, and
// runs the data module behind Dm() against it. The tests seed rows with SQL or the small builders,
// call the module, then check the return value, the messages collected by the till and the stored
// rows. All of this hangs on the shared fixture: SetUp must have filled the parameters, company
// and operator before the module is used. Expected numbers depend on the seeded readings, prices
// and clock, so changing a seed changes results in several tests.
class Instalacao : public ::testing::Test {
protected:
    Instalacao() : relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0)) {}

    void SetUp() override {
        till.SemeiaParametros();
        // An UPDATE touches only existing rows, so the parameter row has to be seeded first; in
        // the other order this would change nothing and raise no error.
        till.Executa("UPDATE PARAMECF SET USAPOSTO = 'S'");
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'POSTO', 'SP')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // Ownership of the company passes to the function here and the local pointer is empty
        // afterwards. The company is not a member of the fixture, which is why TearDown has to
        // clear it.
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "FRENTISTA";
        operador->CodVendedor = "000003";
        till.Controle->operador = operador;
        till.Dispositivo->DataMovimento = "20/05/2026";
        till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('000003', 'JOAO FRENTISTA')");
        till.Executa("INSERT INTO TURNOS (CODTURNO, DESCRICAO) VALUES ('01', 'MANHA')");
        // The product price is 6 while the nozzles below sell at 6.5. The two differ on purpose
        // for the tests: a result shows which of the prices was read.
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES "
                     "('000100', 'GASOLINA COMUM', 'S', 'R', 6, 'LT', 2)");
        till.Executa("INSERT INTO TANQUES (CODEMPRESA, CODTANQUE, DESCRICAO, CODPROD) VALUES ('01', '01', 'TANQUE 1', "
                     "'000100')");
        Bico("01-01", "'S'");
        // The nozzles cover the three states of ATIVO: 'S', NULL and 'N'. The failure test relies
        // on NULL counting as active, as only 'N' is left out there.
        Bico("01-02", "NULL");
        Bico("02-01", "'N'");
    }
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // The code holds the pump before the dash and the nozzle after it. The second argument is
    // pasted into the SQL as it stands, so a text value must bring its own quotes and NULL can be
    // passed bare.
    void Bico(const std::string& cod, const std::string& ativo) {
        till.Executa("INSERT INTO BOMBAS (CODBICO, CODEMPRESA, CODTANQUE, DESCRICAO, ATIVO, ENCERRANTEINI, PRECOVENDA) "
                     "VALUES ('" + cod + "', '01', '01', 'BICO " + cod + "', " + ativo + ", 1000, 6.5)");
    }
    // A fuelling of 20/05/2026 with its id, sequence and readings.
    void Abastecimento(int id, const std::string& bico, const std::string& hora, double litros, double inicial,
                       double final_, const std::string& emitido = "'S'", const std::string& remanescente = "'N'") {
        // The two flags are pasted in as SQL, quotes included. VALOR, VERIFICADO and
        // DIVERGENCIA_ENCERRANTE are not written, so a test that needs them sets them with an
        // UPDATE afterwards. The sequence is fixed at 1, which puts the fuellings of a nozzle into
        // one series of readings.
        till.Executa("INSERT INTO MVABAST (ID, DATA, HORA, CODBICO, LITRAGEM, CODPROD, CODGRADE, EMITIDO, REMANESCENTE, "
                     "SEQUENCIA, ENCERRANTEINICIAL, ENCERRANTEFINAL) VALUES (" + std::to_string(id) + ", '20.05.2026', '" +
                     hora + "', '" + bico + "', " + plat::FormatFloat("0.000", litros, Ponto()) + ", '000100', '012', " +
                     emitido + ", " + remanescente + ", 1, " + plat::FormatFloat("0.000", inicial, Ponto()) + ", " +
                     plat::FormatFloat("0.000", final_, Ponto()) + ")");
    }
    // Numbers placed in SQL text need a point as decimal mark, while the messages under test show
    // 1.000,000. Explicit settings keep the literals independent of the regional format. The
    // static is built once, on the first call.
    static const plat::FormatSettings& Ponto() {
        static plat::FormatSettings f = [] {
            plat::FormatSettings s;
            s.decimalSeparator = '.';
            s.thousandSeparator = ',';
            return s;
        }();
        return f;
    }

    // Reads back every row as text, with NULL shown as "<null>" so that it differs from an empty
    // string. The query runs on the connection opened here and not through the module under test.
    // The inner block destroys the query before its connection is closed.
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::vector<std::vector<std::string>> linhas;
        {
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                std::vector<std::string> l;
                for (int i = 0; i < q.FieldCount(); ++i)
                    l.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
                linhas.push_back(l);
            }
        }
        c->Close();
        return linhas;
    }
    // Gives the first column of the first row. "<nada>" means that no row was found, which keeps a
    // missing row apart from a NULL or empty value.
    std::string Um(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::string("<nada>") : l[0][0];
    }
    // Messages pile up over a test, so a repeated check must clear the list first, or an older
    // message with the same text would satisfy it.
    std::string UltimaMensagem() {
        auto& m = till.Mensagens->shown;
        return m.empty() ? std::string() : m.back().text;
    }

    // The module is created on the first call and reused after that, so rows seeded before that
    // call are already in place when it is built, and state set on it, such as a callback, lasts
    // for the rest of the test.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }

    TTillFixture till;
    // Members are built in declaration order, so the till exists before the clock is fixed and
    // outlives it on the way out. SetUp and the test bodies run after both.
    plat::ScopedClock relogio;
    std::shared_ptr<TOperador> operador;
};

// ---- Fuellings and nozzle state ----------------------------------------------------------------

TEST_F(Instalacao, RecordedFuellingTakesItsValueFromLitresAndPriceAndItsGradeFromTheTank) {
    TColAbastecimento lista;
    auto a = std::make_unique<TAbastecimento>();
    a->Data = plat::EncodeDate(2026, 5, 20);
    a->Hora = "09:15:00";
    a->CodBico = "01-01";
    a->CodProd = "000100";
    a->Litragem = 2.5;
    a->PrecoUnit = 6.0;
    a->Valor = 99;  // not used
    lista.Add(std::move(a));
    // A tank code with a slot gives the grade without its "/".
    till.Executa("UPDATE BOMBAS SET CODTANQUE = '01/2' WHERE CODBICO = '01-01'");
    ASSERT_TRUE(Dm().GravaAbastecimentos(&lista));
    // The value is 2.5 x 6.0 = 15 and not the 99 carried by the object, and tank code "01/2"
    // becomes grade "012". The fuel name was never set on the object; it matches the product's
    // description.
    EXPECT_EQ(Linhas("SELECT VALOR, CODGRADE, EMITIDO, REMANESCENTE, COMBUSTIVEL FROM MVABAST"),
              (std::vector<std::vector<std::string>>{{"15", "012", "N", "S", "GASOLINA COMUM"}}));
    EXPECT_FALSE(Dm().GravaAbastecimentos(nullptr));

    // An unknown nozzle stops the recording without a message.
    TColAbastecimento outra;
    auto b = std::make_unique<TAbastecimento>();
    // The product is a known one, so the nozzle is the only reason for the refusal.
    b->CodBico = "99-99";
    b->CodProd = "000100";
    outra.Add(std::move(b));
    EXPECT_FALSE(Dm().GravaAbastecimentos(&outra));
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

TEST_F(Instalacao, NozzleFailuresAreRecordedAndOnlyActiveOnesAreAlerted) {
    // With an empty alert and the flag false the call still reports success, yet no nozzle gets an
    // alert.
    EXPECT_TRUE(Dm().RegistraFalhaBico("01-01", "", false, plat::TDateTime()));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM BOMBAS WHERE IMPRIMIRALERTA IS NOT NULL"), "0");

    till.Executa("UPDATE BOMBAS SET DATAHORAFALHA = '19.05.2026 08:00:00'");
    // The empty date-time passed here must end up as NULL, replacing the failure time stored just
    // before, and not as a zero date.
    EXPECT_TRUE(Dm().RegistraFalhaBico("01-01", "S", true, plat::TDateTime()));
    EXPECT_EQ(Linhas("SELECT DATAHORAFALHA, IMPRIMIRALERTA FROM BOMBAS WHERE CODBICO = '01-01'"),
              (std::vector<std::vector<std::string>>{{"<null>", "S"}}));

    // All three nozzles get the same failure and alert, which leaves ATIVO as the only thing that
    // can keep one out of the list.
    till.Executa("UPDATE BOMBAS SET STATUSBICO = 'F', IMPRIMIRALERTA = 'S'");
    Abastecimento(1, "01-02", "08:00:00", 10, 1000, 1010);
    auto bicos = Dm().BuscaBicosComFalha(plat::EncodeDate(2026, 5, 20));
    ASSERT_TRUE(bicos);
    std::vector<std::string> codigos;
    for (const auto& b : *bicos) codigos.push_back(b->CodBico);
    EXPECT_EQ(codigos, (std::vector<std::string>{"01-01", "01-02"}));  // "02-01" is inactive
    // The reading comes from the fuelling's final value, 1010, not from the nozzle's starting
    // value of 1000.
    EXPECT_DOUBLE_EQ(bicos->GetItem(1)->EncerranteFinal, 1010);
    EXPECT_DOUBLE_EQ(Dm().BuscaUltimoEncerranteBico("01-02"), 1010);
    // A nozzle without fuellings gives 0; there is no fallback to its starting reading of 1000.
    EXPECT_DOUBLE_EQ(Dm().BuscaUltimoEncerranteBico("01-01"), 0);
    EXPECT_EQ(Dm().BuscaStatusBico("01-01"), "F");
    EXPECT_EQ(Dm().BuscaStatusBico("77-77"), "");
}

TEST_F(Instalacao, InstallationListsTanksWithTheirPumpsNozzlesAndSeals) {
    till.Executa("INSERT INTO BOMBAS_C (CODEMPRESA, CODBOMBA, NUMSERIE, NOMEFABRICANTE, MODELO) VALUES ('01', '01', "
                 "'SN1', 'FAB', 'M1')");
    till.Executa("INSERT INTO BOMBAS_LACRE (CODEMPRESA, CODBOMBA, NUMERO_LACRE, DATA) VALUES ('01', '01', 'L1', "
                 "'01.05.2026')");
    auto tanques = Dm().BuscaTanques("01");
    ASSERT_TRUE(tanques);
    ASSERT_EQ(tanques->Count(), 1);
    TTanque* t = tanques->GetItem(0);
    ASSERT_TRUE(t->Bombas);
    // Pump 02 is not listed: its only nozzle is inactive and it has no BOMBAS_C row.
    ASSERT_EQ(t->Bombas->Count(), 1);  // two nozzles of pump 01, one pump
    TBomba* b = t->Bombas->GetItem(0);
    EXPECT_EQ(b->NumSerie, "SN1");
    ASSERT_TRUE(b->Bicos);
    EXPECT_EQ(b->Bicos->Count(), 2);
    ASSERT_TRUE(b->Lacres);
    ASSERT_EQ(b->Lacres->Count(), 1);
    EXPECT_EQ(b->Lacres->GetItem(0)->NumeroLacre, "L1");
    // An unknown company gives an empty list, not a null one, unlike BuscaAbastecimentosFaltantes,
    // which returns null when there is nothing to report.
    auto vazio = Dm().BuscaTanques("99");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Count(), 0);
}

// ---- Encerrante continuity -------------------------------------------------------------------

TEST_F(Instalacao, InitialReadingIsCheckedAgainstThePreviousFinalOfTheSequence) {
    struct Caso {
        double inicial;
        bool inconsistente, salto;
    };
    // Each start is compared with the previous final, 1000. A step forward of 0.4 passes and a
    // step back of 0.6 is inconsistent but no jump. Forward, exactly 2000 is still accepted, while
    // 2000.001 is both inconsistent and a jump.
    const Caso casos[] = {{1000.400, false, false}, {999.400, true, false}, {3000.001, true, true}, {3000.000, false, false}};
    Abastecimento(1, "01-01", "08:00:00", 10, 990, 1000);
    int id = 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicial);
        // The id doubles as the last digit of the time, so each row is later than the 08:00
        // fuelling. This holds for ids of one digit; the four cases use 2 to 5.
        Abastecimento(id, "01-01", "09:00:0" + std::to_string(id), 1, c.inicial, c.inicial + 1);
        TAbastecimento a;
        a.Id = id++;
        a.Sequencia = 1;
        a.CodBico = "01-01";
        a.Data = plat::EncodeDate(2026, 5, 20);
        a.EncerranteInicial = c.inicial;
        // The flag goes in as true for every case, so a false result shows that the readings were
        // compared and the flag was not simply handed back.
        a.Divergencia_Encerrante = true;
        bool salto = false;
        // Starting at -1, a value no reading here has, proves that the call itself filled in the
        // 1000.
        double anterior = -1;
        EXPECT_EQ(Dm().VerificaEncerranteAbastecimento(&a, salto, anterior), c.inconsistente);
        EXPECT_EQ(salto, c.salto);
        EXPECT_DOUBLE_EQ(anterior, 1000);
        // Without this the next case would have a later fuelling before it: the first case ends at
        // 1001.400, and the previous final would no longer be 1000.
        till.Executa("DELETE FROM MVABAST WHERE ID > 1");
    }
    // No earlier fuelling in the sequence: never reported.
    TAbastecimento primeiro;
    primeiro.Id = 1;
    primeiro.Sequencia = 1;
    primeiro.CodBico = "01-01";
    primeiro.Data = plat::EncodeDate(2026, 5, 20);
    primeiro.Hora = "08:00:00";
    // A start of 5000 lies more than 2000 above the nozzle's starting reading of 1000, so it would
    // count as a jump if that reading were used as the previous final.
    primeiro.EncerranteInicial = 5000;
    primeiro.Divergencia_Encerrante = true;
    bool salto = false;
    double anterior = 0;
    EXPECT_FALSE(Dm().VerificaEncerranteAbastecimento(&primeiro, salto, anterior));
    // Finding nothing to compare with still leaves the fuelling marked as checked.
    EXPECT_EQ(Um("SELECT VERIFICADO FROM MVABAST WHERE ID = 1"), "S");
}

TEST_F(Instalacao, RecordedGapsMayNotOverlapAndReleaseTheNozzle) {
    Abastecimento(1, "01-01", "08:00:00", 10, 990, 1000);
    // The nozzle starts out blocked with a reason so that its release by the first recorded gap
    // can be seen.
    till.Executa("UPDATE BOMBAS SET STATUSBICO = 'B', MOTIVOBLOQUEIO = 'X' WHERE CODBICO = '01-01'");
    // Returns the outcome together with the number the call wrote into the record. The sequence is
    // not set on the record, yet the stored row has 1.
    auto gap = [&](double ini, double fim) {
        TDescontinuidadeEncerrante d;
        d.CodBico = "01-01";
        d.EncerranteInicial = ini;
        d.EncerranteFinal = fim;
        d.Data = plat::EncodeDate(2026, 5, 20);
        d.Hora = "10:00:00";
        d.Motivo = "troca de placa";
        const bool ok = Dm().InsereDescontinuidadeEncerrante(&d);
        return std::make_pair(ok, d.CodDescontinuidade);
    };
    EXPECT_EQ(gap(1050, 1200), std::make_pair(true, 1));
    EXPECT_EQ(Linhas("SELECT STATUSBICO, MOTIVOBLOQUEIO FROM BOMBAS WHERE CODBICO = '01-01'"),
              (std::vector<std::vector<std::string>>{{"L", ""}}));
    EXPECT_EQ(Linhas("SELECT CODBOMBA, CODBICO, SEQUENCIA, CODEMPRESA FROM DESCONTINUIDADE_ENCERRANTE"),
              (std::vector<std::vector<std::string>>{{"01", "01", "1", "01"}}));
    // The first range runs into the recorded 1050 to 1200. The second shares only the point 1200,
    // which shows that both ends belong to a gap.
    for (auto faixa : {std::make_pair(1000.0, 1100.0), std::make_pair(1200.0, 1300.0)}) {
        till.Mensagens->shown.clear();
        EXPECT_FALSE(gap(faixa.first, faixa.second).first);
        EXPECT_EQ(UltimaMensagem(), "Este encerrante encontra-se em uma faixa de encerrante já informada!");
    }
    // One thousandth past the end is free again. The number is 2, so the two refused gaps used
    // none up.
    EXPECT_EQ(gap(1200.001, 1300), std::make_pair(true, 2));

    // The exact gap of a divergent fuelling is recognised; an overlapping one is not.
    TAbastecimento a;
    a.CodBico = "01-01";
    a.Sequencia = 1;
    // A gap explains a fuelling when it runs exactly from the previous final to this start: 1050
    // to 1200 matches, 1060 to 1200 does not, though it lies inside the recorded range.
    a.EncerranteInicial = 1200;
    EXPECT_TRUE(Dm().VerificaDescontinuidadeEncerrante(&a, 1050));
    EXPECT_FALSE(Dm().VerificaDescontinuidadeEncerrante(&a, 1060));
    // Gap 2, from 1200.001, stays recorded but does not fit the fuelling, so removing gap 1 is
    // enough to make the divergence unexplained again.
    EXPECT_TRUE(Dm().ExcluiDescontinuidadeEncerrante(1));
    EXPECT_FALSE(Dm().VerificaDescontinuidadeEncerrante(&a, 1050));
}

TEST_F(Instalacao, BlockedNozzleShowsTheDivergentFuellingOrTheStoredReason) {
    EXPECT_FALSE(Dm().VerificaBicoBloqueado("01-01", "01"));  // released
    EXPECT_FALSE(Dm().VerificaBicoBloqueado("77-77", "01"));  // unknown
    EXPECT_TRUE(till.Mensagens->shown.empty());

    till.Executa("UPDATE BOMBAS SET STATUSBICO = 'B', MOTIVOBLOQUEIO = 'MANUTENCAO' WHERE CODBICO = '01-01'");
    EXPECT_TRUE(Dm().VerificaBicoBloqueado("01-01", "01"));
    // No fuelling exists yet, so the message falls back on the reason stored with the nozzle.
    EXPECT_EQ(UltimaMensagem(), "Bico bloqueado!\rMANUTENCAO");

    Abastecimento(1, "01-01", "08:00:00", 10, 990, 1000);
    // The start of 998 lies below the final of 1000 left by the first fuelling, which gives the
    // divergence that the message describes.
    Abastecimento(2, "01-01", "09:00:00", 2, 998, 1000, "'N'");
    till.Executa("UPDATE MVABAST SET VERIFICADO = 'S', DIVERGENCIA_ENCERRANTE = 'S', VALOR = 12 WHERE ID = 2");
    EXPECT_TRUE(Dm().VerificaBicoBloqueado("01-01", "01"));
    // The previous final is taken from fuelling 1 and the other figures from fuelling 2. Numbers
    // are in Brazilian form, and \r separates the lines.
    const std::string esperado =
        "Este bico está bloqueado para venda devido à inconsistência do valor dos encerrantes, referente ao seguinte "
        "abastecimento:\r\rEncerrante Final Anterior: 1.000,000\rEncerrante Inicial: 998,000\rLitragem: 2,000\r"
        "Valor: 12,000\rData: 20/05/2026\rHora: 09:00:00";
    EXPECT_EQ(UltimaMensagem(), esperado);
    // The check also writes: the text shown replaces the earlier reason MANUTENCAO on the nozzle.
    EXPECT_EQ(Um("SELECT MOTIVOBLOQUEIO FROM BOMBAS WHERE CODBICO = '01-01'"), esperado);
}

TEST_F(Instalacao, FuellingMirrorsAreWrittenAHundredAtATime) {
    // One block inserts the 250 rows in a single statement. The padded counter fills HORA, so row
    // 7 has "00000007", which is no real time but gives each row its own lookup key.
    till.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 250) DO BEGIN I = I + 1; "
                 "INSERT INTO MVABAST (ID, DATA, HORA, CODBICO, LITRAGEM, VALOR) VALUES (:I, '20.05.2026', "
                 "LPAD(:I, 8, '0'), '01-01', 1, 6); END END");
    EXPECT_TRUE(Dm().GeraEspelhoAbastecimentos());
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHOMVABAST"), "100");
    EXPECT_TRUE(Dm().GeraEspelhoAbastecimentos());
    EXPECT_TRUE(Dm().GeraEspelhoAbastecimentos());
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHOMVABAST"), "250");
    // The batches are 100, 100 and 50. The fourth call finds no row left and returns false, so a
    // caller can repeat the call until then.
    EXPECT_FALSE(Dm().GeraEspelhoAbastecimentos());
    const std::string md5 = Dm().BuscaMd5Abastecimento("00000007", "01-01", plat::EncodeDate(2026, 5, 20));
    EXPECT_EQ(md5.size(), 32u);
    // The nozzle is part of the key: the same time and day on another nozzle finds nothing and
    // gives an empty text.
    EXPECT_EQ(Dm().BuscaMd5Abastecimento("00000007", "01-02", plat::EncodeDate(2026, 5, 20)), "");
}

// ---- Electronic-board substitutions ------------------------------------------------------------

TEST_F(Instalacao, SubstitutionTakesTheNextNumberOnlyWhenItsRecordingSucceeds) {
    till.Executa("SET GENERATOR G_SUBST_PLACA_ELETRONICA TO 41");
    TRegistroSubst_placa_eletronica r;
    r.Codbomba = "01";
    r.Codbico = "01";
    r.Datasubstituicao = plat::EncodeDate(2026, 5, 20);
    r.Horasubstituicao = "08:00:00";
    r.Motivosubstituicao = "placa queimada";
    r.Encerranteantessubst = 1050;
    r.Encerranteapossubst = 1060;
    Dm().GravaSubstPlacaEletronica(&r);
    EXPECT_EQ(r.Codsubstituicao, 42);
    EXPECT_EQ(UltimaMensagem(), "O registro de substituição de placa eletrônica foi gravado com sucesso.");
    // GEN_ID with a step of 0 reads the generator without moving it, so the check does not disturb
    // the numbering.
    EXPECT_EQ(Um("SELECT GEN_ID(G_SUBST_PLACA_ELETRONICA, 0) FROM RDB$DATABASE"), "42");
    std::string md5;
    Dm().BuscaMd5SubstPlacaEletronica(42, md5);
    EXPECT_EQ(md5.size(), 32u);

    // Updating keeps one mirror row.
    r.Motivosubstituicao = "placa trocada";
    // The first recording wrote 42 back into the record, so the same call now updates that row. No
    // new number is taken and the mirror is not duplicated.
    Dm().GravaSubstPlacaEletronica(&r);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHO_SUBST_PLACA_ELETRONICA"), "1");
    EXPECT_EQ(Um("SELECT GEN_ID(G_SUBST_PLACA_ELETRONICA, 0) FROM RDB$DATABASE"), "42");

    // A failing insert (number 43 taken) leaves the generator and writes nothing.
    till.Executa("INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO) VALUES (43, '01', '02')");
    TRegistroSubst_placa_eletronica outro = r;
    // Setting the number back to 0 makes the copy a new record; with 42 kept it would update the
    // first one.
    outro.Codsubstituicao = 0;
    outro.Codbico = "02";
    Dm().GravaSubstPlacaEletronica(&outro);
    // Searching from position 0 for a result of 0 tests only the beginning of the text, because
    // the rest is the reason of the failure and may vary.
    EXPECT_EQ(UltimaMensagem().rfind("Ocorreu um erro ao gravar a substituição de placa eletrônica. Motivo: ", 0), 0u);
    // Firebird generators lie outside transactions, so a rollback would not take back an advance.
    // Staying at 42 therefore means that the generator moves only once the insert has worked.
    EXPECT_EQ(Um("SELECT GEN_ID(G_SUBST_PLACA_ELETRONICA, 0) FROM RDB$DATABASE"), "42");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHO_SUBST_PLACA_ELETRONICA"), "1");

    // The row is named by number, pump and nozzle together, and its mirror goes with it. Row 43,
    // inserted directly, never had a mirror, so the count drops to 0.
    Dm().ExcluiSubstPlacaEletronica({42, "01", "01"});
    EXPECT_EQ(UltimaMensagem(), "Registro de substituição de placa eletrônica foi excluído com sucesso.");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ESPELHO_SUBST_PLACA_ELETRONICA"), "0");
}

TEST_F(Instalacao, SubstitutionSearchUsesTheConfiguredColumns) {
    till.Executa("INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO) VALUES "
                 "(1, '01', '01', '20.05.2026')");
    till.Executa("INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO) VALUES "
                 "(2, '02', '01', '19.05.2026')");
    TDBGrid grade;
    Dm().ConfiguraColunasSubstPlacaEletronica(&grade);
    // Without a CONFPESQUISA row the default set of seven columns is used.
    EXPECT_EQ(grade.Columns.size(), 7u);

    // The stored list separates its field names with "#".
    till.Executa("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('SUBST_PLACA_ELE', 'CODBOMBA#CODBICO')");
    Dm().ConfiguraColunasSubstPlacaEletronica(&grade);
    // The same grid is configured a second time, so a count of two shows that the old columns are
    // replaced and not added to.
    ASSERT_EQ(grade.Columns.size(), 2u);
    EXPECT_EQ(grade.Columns[0].FieldName, "CODBOMBA");
    EXPECT_EQ(grade.Columns[1].Title, "CODBICO");

    auto ds = Dm().DsSubstPlacaEletronica();
    plat::db::TDataSet* q = ds->DataSet();
    q->First();
    EXPECT_EQ(q->FieldCount(), 3);  // the two columns and the number
    // Row 2 is dated one day before row 1 and therefore comes first, although its number is
    // higher.
    EXPECT_EQ(q->FieldByName("CODBOMBA").AsString(), "02");  // by date

    // The value comes in the form of a list entry, code and description; only the code before the
    // dash decides the match.
    auto filtro = Dm().DsSubstPlacaEletronicaFiltro("CODBOMBA", "01 - Bomba 1");
    plat::db::TDataSet* f = filtro->DataSet();
    EXPECT_EQ(f->RecordCount(), 1);
    f->First();
    EXPECT_EQ(f->FieldByName("CODSUBSTITUICAO").AsString(), "1");
    // The first argument has to be a column name; an expression is refused with an exception.
    EXPECT_THROW(Dm().DsSubstPlacaEletronicaFiltro("CODBOMBA = '' OR 1", "01"), std::exception);

    // This test writes no BOMBAS_C row, so a pump does not need its own master record to be found.
    EXPECT_TRUE(Dm().ExisteBomba("01"));
    EXPECT_FALSE(Dm().ExisteBomba("03"));
    EXPECT_TRUE(Dm().ExisteBico("01-02"));
    // A nozzle is looked up by its full code; the pump part alone is not enough.
    EXPECT_FALSE(Dm().ExisteBico("01"));
}

// ---- Missing fuellings -----------------------------------------------------------------------

TEST_F(Instalacao, TotaliserMovementNotExplainedByFuellingsBecomesAPendingFuelling) {
    till.Executa("INSERT INTO MVTURNO (CONTROLE, CODEMPRESA, CODTURNO, CODVENDEDOR, DTMOVIMENTO, HRABERTURA, DTTERMINO, "
                 "HRTERMINO, STATUS) VALUES ('CTRL1', '01', '01', '000003', '20.05.2026', '06:00:00', '20.05.2026', "
                 "'14:00:00', 'A')");
    // With one nozzle left active, the result can hold only entries for 01-01.
    till.Executa("UPDATE BOMBAS SET ATIVO = 'N' WHERE CODBICO <> '01-01'");
    Abastecimento(1, "01-01", "08:00:00", 60, 1000, 1060);
    // The readings leave 1060 to 1080 uncovered, the 20 litres on which the checks below turn.
    Abastecimento(2, "01-01", "09:00:00", 20, 1080, 1100);
    // Movement 1100 - 1000 - 80 = 20.00 against a remainder of 20.00: nothing pending.
    EXPECT_EQ(Dm().BuscaAbastecimentosFaltantes(), nullptr);
    // A fuelling of another state (5 litres) leaves the movement at 20.00 and the remainder at 15.00.
    Abastecimento(3, "01-01", "09:30:00", 5, 1095, 1100, "'X'");
    auto faltantes = Dm().BuscaAbastecimentosFaltantes();
    ASSERT_TRUE(faltantes);
    ASSERT_EQ(faltantes->Count(), 1);
    TAbastecimento* a = faltantes->GetItem(0);
    EXPECT_EQ(a->CodBico, "01-01");
    // The pending litres are the whole movement of 20.00, not the 5.00 by which it exceeds the
    // remainder.
    EXPECT_DOUBLE_EQ(a->Litragem, 20);
    // The price is the nozzle's 6.5 and not the product's 6.
    EXPECT_DOUBLE_EQ(a->PrecoUnit, 6.5);
    EXPECT_EQ(a->CodProd, "000100");
    // The grade follows the nozzle's tank, 01, not the 012 stored on the fuellings.
    EXPECT_EQ(a->CodGrade, "01");
    // A board substitution that day that moved the totaliser by 10 lowers the movement to 10.
    till.Executa("INSERT INTO SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO, "
                 "ENCERRANTEANTESSUBST, ENCERRANTEAPOSSUBST) VALUES (1, '01', '01', '20.05.2026', 1050, 1060)");
    EXPECT_DOUBLE_EQ(Dm().VariacaoSubstPlaca("01-01", plat::EncodeDate(2026, 5, 20)), 10);
    // The movement is now 20 - 10 = 10, below the remainder of 15. Together with the equal case
    // above, this shows that a fuelling is pending only when the movement is the larger of the
    // two.
    EXPECT_EQ(Dm().BuscaAbastecimentosFaltantes(), nullptr);
}

// ---- Customer checks and interest -------------------------------------------------------------

TEST_F(Instalacao, InterestCountsDaysFromTheDueDateAfterTheNextBusinessDay) {
    TTituloJuros t;
    t.Valor = 100;
    till.Executa("DELETE FROM PARAREC");
    EXPECT_EQ(Dm().CalculaJurosMulta(&t), nullptr);  // no receivables parameters
    till.Executa("INSERT INTO PARAREC (TAXAJUROS, CARENCIAJUROS, JUROSVMDOLAR, TIPOJUROS, TIPODIASJUROS) VALUES "
                 "(3, 0, 2, 'S', '0')");
    struct Caso {
        int diaVencimento, diaHoje, dias;
    };
    // The 15th is a Friday, the 16th a Saturday and the 18th a Monday. A title due on Saturday may
    // be paid on Monday without charge, but on Tuesday it is 3 days late, counted from Saturday
    // and not 1 day from Monday.
    const Caso casos[] = {{15, 18, 3}, {16, 18, 0}, {16, 19, 3}, {8, 18, 10}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.diaVencimento) + " " + std::to_string(c.diaHoje));
        // This clock covers the fixture's one for a single pass of the loop, so each case has its
        // own today.
        plat::ScopedClock hoje(plat::EncodeDateTime(2026, 5, c.diaHoje, 11, 0, 0, 0));
        t.Vencimento = plat::EncodeDate(2026, 5, c.diaVencimento);
        auto r = Dm().CalculaJurosMulta(&t);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->DiasAtraso, c.dias);
        // On a value of 100, 3 % a month is 3.00 over 30 days, or 0.10 a day; 3 days give 0.30.
        EXPECT_NEAR(r->Juros, c.dias * 0.1, 1e-9);  // 3 % a month over 30 days
        // The fine is a flat 2 % of the value, here 2.00, whatever the number of days, and is due
        // only when the title is late.
        EXPECT_NEAR(r->Multa, c.dias > 0 ? 2.0 : 0.0, 1e-9);
    }
    // A holiday on the due Friday moves the limit to Monday.
    till.Executa("INSERT INTO FERIADOS (DATA) VALUES ('15/05')");
    plat::ScopedClock segunda(plat::EncodeDateTime(2026, 5, 18, 11, 0, 0, 0));
    t.Vencimento = plat::EncodeDate(2026, 5, 15);
    // The same due date and today gave 3 days in the first case; the holiday alone brings it to 0,
    // by carrying the limit over the weekend to the 18th.
    EXPECT_EQ(Dm().CalculaJurosMulta(&t)->DiasAtraso, 0);
    till.Executa("UPDATE PARAREC SET TIPOJUROS = 'C'");
    plat::ScopedClock depois(plat::EncodeDateTime(2026, 5, 25, 11, 0, 0, 0));
    auto r = Dm().CalculaJurosMulta(&t);
    // The 10 days again run from the 15th, not from the moved limit. Compound interest gives about
    // 0.990, against 1.00 for simple interest, so the tolerance tells the two apart.
    EXPECT_NEAR(r->Juros, 100 * (std::pow(1.03, 10.0 / 30) - 1), 1e-9);
}

TEST_F(Instalacao, RegistrationValidityAndReleasedTermsOfTheCustomer) {
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, DT_VALCAD, PRAZOPGTOLIBERADO) VALUES ('00000001', 'A', "
                 "'20.05.2026', '001;003')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, DT_VALCAD, PRAZOPGTOLIBERADO) VALUES ('00000002', 'B', "
                 "'21.05.2026', NULL)");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000003', 'C')");
    // True means expired, and the short code "1" finds customer 00000001. The date itself no
    // longer counts as valid: the 20th has expired on the 20th, the 21st has not.
    EXPECT_TRUE(Dm().VerificaValidadeCadastroCliente("1"));  // valid until today: expired
    EXPECT_FALSE(Dm().VerificaValidadeCadastroCliente("2"));
    EXPECT_FALSE(Dm().VerificaValidadeCadastroCliente("3"));  // no date never expires
    bool possui = false;
    std::string lista;
    // True means that the term is not released. The last two arguments are filled by the call:
    // whether the customer has a list at all, and the list itself.
    EXPECT_TRUE(Dm().VerificaPrazoNaoLiberado("002", "00000001", possui, lista));
    EXPECT_TRUE(possui);
    EXPECT_EQ(lista, "001;003");
    EXPECT_FALSE(Dm().VerificaPrazoNaoLiberado("003", "00000001", possui, lista));
    // A customer without a list has no restriction, so any term passes. The flag was left true by
    // the calls before, so false here shows that it is reset.
    EXPECT_FALSE(Dm().VerificaPrazoNaoLiberado("002", "00000002", possui, lista));
    EXPECT_FALSE(possui);

    till.Executa("INSERT INTO CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) VALUES ('00000001', 'ABC1234', 'CAMINHAO')");
    EXPECT_EQ(Dm().BuscaVeiculoPlaca("00000001", "ABC1234"), "CAMINHAO");
    EXPECT_TRUE(Dm().ClienteTemPlaca("00000001"));
    EXPECT_FALSE(Dm().ClienteTemPlaca("00000002"));
    // The module gets the customer being closed through this callback, which therefore has to be
    // set before the plates are loaded.
    Dm().ClienteFechamento = [] { return std::make_pair(std::string("00000001"), std::string("A")); };
    TDBLookupControl lookup;
    Dm().CarregaPlacasCliente(&lookup);
    // The plate is the value that identifies an entry, while the vehicle is the text listed for
    // it.
    EXPECT_EQ(lookup.KeyField, "Placa");
    EXPECT_EQ(lookup.ListField, "Veiculo");
    ASSERT_TRUE(lookup.ListSource);
    plat::db::TDataSet* q = lookup.ListSource->DataSet();
    q->First();
    EXPECT_EQ(q->FieldByName("PLACA").AsString(), "ABC1234");
}

TEST_F(Instalacao, OperatorActivityAndTermsWithoutInstalments) {
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('ANA', 'ANA', 'S')");
    // The lower-case 's' is deliberate test data: only a capital 'S' counts as active.
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('BIA', 'BIA', 's')");
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO) VALUES ('00001', 'ANA', 'ANA')");
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO) VALUES ('00002', 'BIA', 'BIA')");
    // The operator row has no state of its own here; the answer comes from the user it names in
    // CADUSUA.
    EXPECT_TRUE(Dm().VerificaOperadorAtivo("00001"));
    EXPECT_FALSE(Dm().VerificaOperadorAtivo("00002"));
    // An empty operator code is answered with false, not with an error.
    EXPECT_FALSE(Dm().VerificaOperadorAtivo(""));
    EXPECT_FALSE(Dm().VerificaPrazoSemParcelas("1"));
    till.Executa("UPDATE PARAFAT SET PRAZOSSEMPARCELAS = '10;12'");
    EXPECT_TRUE(Dm().VerificaPrazoSemParcelas("1"));
    EXPECT_FALSE(Dm().VerificaPrazoSemParcelas("3"));
}

} // namespace
