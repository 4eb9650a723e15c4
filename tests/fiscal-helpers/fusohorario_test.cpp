/*
 * Checks how TFusoHorarioBO works out a UTC offset and how it judges the computer's date and time
 * against the last stored emission. The offset for a state combines its base zone, the summer time
 * window and a switch kept in PARADIV; Brasília's past offsets come from a static calculation that
 * needs no connection. Stored emissions are written through the business object and read back
 * through TFusoHorarioDao on the same connection. ScopedClock fixes the current time wherever a
 * result depends on it, so it must be alive during the call being checked.
 */
#include "fiscal-helpers/fusohorario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "core/conexao.h"
#include "parameters/leituradiv.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

class FusoHorarioTest : public ::testing::Test {
protected:
    // Declared before the connection because members are destroyed in reverse order: the
    // connection closes while its database still exists.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();

    // Asks for the instance with this fixture's connection at every use, since other tests here
    // hand getInstancia connections of their own.
    TFusoHorarioBO& bo() { return TFusoHorarioBO::getInstancia(cn.get()); }

    // Matching on ID_DESCRICAO makes repeated calls overwrite the one row, so a test can flip the
    // switch back and forth.
    void HorarioVerao(int valor) {
        plat::db::Query q(*cn);
        q.SetSQL("UPDATE OR INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES "
                 "('HORARIO_VERAO_ATIVO', 'I', :V) MATCHING (ID_DESCRICAO)");
        q.ParamByName("V").AsInteger(valor);
        q.ExecSQL();
    }
};

// Summer time adds an hour when three things hold: the state takes part, the moment lies in the
// window and the switch is 1. SP in November goes from -03:00 to -02:00 and MT in January from
// -04:00 to -03:00, while AC, AM and CE stay put with the switch on. Lower case "sp" and an empty
// state are not matched to a known one and get -04:00.
TEST_F(FusoHorarioTest, OffsetByStateWindowAndSwitch) {
    struct Caso {
        const char* uf;
        TDateTime agora;
        int verao;  // -1: no PARADIV row
        const char* esperado;
    };
    // Both edges belong to the window: it opens at 00:00:00.000 of the October Sunday, a
    // millisecond after the last standard time case, and still holds at 00:00:00 of the February
    // Sunday, but not a second later.
    const Caso casos[] = {
        {"SP", plat::EncodeDateTime(2025, 11, 5, 12, 0, 0, 0), 1, "-02:00"},
        {"SP", plat::EncodeDateTime(2025, 11, 5, 12, 0, 0, 0), 0, "-03:00"},
        {"SP", plat::EncodeDateTime(2025, 11, 5, 12, 0, 0, 0), -1, "-03:00"},
        {"MT", plat::EncodeDateTime(2026, 1, 10, 8, 0, 0, 0), 1, "-03:00"},
        {"MS", plat::EncodeDateTime(2026, 1, 10, 8, 0, 0, 0), 0, "-04:00"},
        {"sp", plat::EncodeDateTime(2025, 6, 1, 8, 0, 0, 0), 1, "-04:00"},
        {"", plat::EncodeDateTime(2025, 6, 1, 8, 0, 0, 0), 1, "-04:00"},
        {"AC", plat::EncodeDateTime(2025, 12, 1, 8, 0, 0, 0), 1, "-05:00"},
        {"AM", plat::EncodeDateTime(2025, 12, 1, 8, 0, 0, 0), 1, "-04:00"},
        {"CE", plat::EncodeDateTime(2025, 12, 1, 8, 0, 0, 0), 1, "-03:00"},
        // October 2025: third Sunday is the 19th; February 2026: the 15th.
        {"RJ", plat::EncodeDateTime(2025, 10, 18, 23, 59, 59, 999), 1, "-03:00"},
        {"RJ", plat::EncodeDateTime(2025, 10, 19, 0, 0, 0, 0), 1, "-02:00"},
        {"RJ", plat::EncodeDateTime(2026, 2, 15, 0, 0, 0, 0), 1, "-02:00"},
        {"RJ", plat::EncodeDateTime(2026, 2, 15, 0, 0, 1, 0), 1, "-03:00"},
    };
    for (const Caso& c : casos) {
        // The cases share one database, so the row left by an earlier case has to be deleted to
        // test its absence. A missing row counts as switched off.
        if (c.verao < 0) {
            cn->ExecuteDirect("DELETE FROM PARADIV WHERE ID_DESCRICAO = 'HORARIO_VERAO_ATIVO'");
        } else {
            HorarioVerao(c.verao);
        }
        // Created inside the loop so that each case's time is released before the next one is set.
        plat::ScopedClock relogio(c.agora);
        EXPECT_EQ(bo().RetornaFusoHorario(c.uf), c.esperado) << c.uf << " " << plat::DateTimeToStr(c.agora);
    }
}

TEST_F(FusoHorarioTest, ASwitchReadingOfTheConnectionAnswersForTheDatabase) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 11, 5, 12, 0, 0, 0));
    HorarioVerao(1);
    {
        // The listed keys are read when this object is built, and while it lives they answer for
        // the connection. The 0 written afterwards therefore goes unseen and SP keeps -02:00.
        const TLeituraParametrosDiv leitura(*cn, {}, {}, {"HORARIO_VERAO_ATIVO"});
        HorarioVerao(0);  // after the reading: the build keeps what it read
        EXPECT_EQ(bo().RetornaFusoHorario("SP"), "-02:00");
    }
    // With the reading gone, the same question reaches the table again and finds the 0.
    EXPECT_EQ(bo().RetornaFusoHorario("SP"), "-03:00");
    {
        // A reading without the key leaves it to the database.
        const TLeituraParametrosDiv leitura(*cn, {}, {}, {"FUSOHORARIOWINDOWS"});
        // The table held 0 until now, so -02:00 can only come from a fresh query.
        HorarioVerao(1);
        EXPECT_EQ(bo().RetornaFusoHorario("SP"), "-02:00");
    }
    cn->ExecuteDirect("DELETE FROM PARADIV WHERE ID_DESCRICAO = 'HORARIO_VERAO_ATIVO'");
    {
        // A key that was asked for but has no row is known to be absent, and counts as switched
        // off just as in the table.
        const TLeituraParametrosDiv leitura(*cn, {}, {}, {"HORARIO_VERAO_ATIVO"});
        EXPECT_EQ(bo().RetornaFusoHorario("SP"), "-03:00");
    }
}

TEST_F(FusoHorarioTest, OutsideTheWindowTheDatabaseIsNotRead) {
    plat::db::Connection fechada;  // any query on it fails
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 5, 10, 0, 0, 0));
    // March is outside the window, so the switch cannot change the answer and no query is made;
    // the closed connection goes unnoticed.
    EXPECT_EQ(TFusoHorarioBO::getInstancia(&fechada).RetornaFusoHorario("SP"), "-03:00");
    // Takes over from the March clock, which is still alive. Inside the window the switch is
    // needed, so the closed connection now raises an error.
    plat::ScopedClock novembro(plat::EncodeDateTime(2025, 11, 5, 10, 0, 0, 0));
    EXPECT_ANY_THROW(TFusoHorarioBO::getInstancia(&fechada).RetornaFusoHorario("SP"));
}

TEST(FusoHorarioComputador, StandardBiasOfTheProcessZone) {
    // The bias counts minutes west of UTC, so its sign is the reverse of the printed offset: 180
    // gives -03:00 and -330 gives +05:30. Zero is printed with a plus.
    EXPECT_EQ(TFusoHorarioBO::FormataBias(180), "-03:00");
    EXPECT_EQ(TFusoHorarioBO::FormataBias(-60), "+01:00");
    EXPECT_EQ(TFusoHorarioBO::FormataBias(0), "+00:00");
    EXPECT_EQ(TFusoHorarioBO::FormataBias(-330), "+05:30");
    const char* antes = std::getenv("TZ");
    // Copied because later setenv calls may invalidate the text behind the getenv pointer; after
    // that the pointer is used only to tell whether the variable existed.
    std::string salvo = antes ? antes : "";
    // No clock is fixed here, so the expectations hold all year only because the standard offset
    // is returned: Berlin must give +01:00 even when the test runs in July.
    setenv("TZ", "Europe/Berlin", 1);
    plat::db::Connection semUso;
    std::string berlim = TFusoHorarioBO::getInstancia(&semUso).RetornaFusoHorarioComputador();
    setenv("TZ", "America/Sao_Paulo", 1);
    std::string saoPaulo = TFusoHorarioBO::getInstancia(&semUso).RetornaFusoHorarioWindows();
    // Put back before the comparisons, so the process zone is restored whatever they find. tzset
    // makes the C library take up the restored value.
    if (antes) setenv("TZ", salvo.c_str(), 1); else unsetenv("TZ");
    tzset();
    EXPECT_EQ(berlim, "+01:00");
    EXPECT_EQ(saoPaulo, "-03:00");
}

// Brasília's clock at a past moment (UTC given): summer time inside the window while the country
// kept it, its changes at 00:00 of the clock they left, none since February 2019.
TEST(FusoHorarioBrasilia, SummerTimeAtAPastMoment) {
    // minutos is the offset east of UTC, the opposite sign of FormataBias: -180 is -03:00. On 4
    // November 2018, 02:59 UTC is 23:59 of the day before in Brasília, still -180; a minute later
    // it is midnight and the clocks jump to 01:00, giving -120. The way back happens at midnight
    // of the summer clock, which is 02:00 UTC, as on 17 February 2019.
    struct Caso {
        int ano, mes, dia, hora, minuto;  // UTC
        int minutos;
    } casos[] = {
        {2018, 12, 1, 2, 30, -120},  {2018, 11, 4, 2, 59, -180},  {2018, 11, 4, 3, 0, -120},
        {2018, 10, 25, 2, 30, -180}, {2017, 10, 15, 2, 59, -180}, {2017, 10, 15, 3, 0, -120},
        {2019, 2, 17, 1, 59, -120},  {2019, 2, 17, 2, 0, -180},   {2018, 2, 18, 1, 30, -120},
        {2018, 2, 18, 2, 30, -180},  {2018, 6, 1, 12, 0, -180},   {2025, 12, 1, 2, 30, -180},
        {2019, 11, 20, 12, 0, -180},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes) + "-" + std::to_string(c.dia) + " " +
                     std::to_string(c.hora) + ":" + std::to_string(c.minuto));
        EXPECT_EQ(TFusoHorarioBO::MinutosBrasilia(plat::EncodeDateTime(c.ano, c.mes, c.dia, c.hora, c.minuto, 0, 0)),
                  c.minutos);
    }
}

// Every season of Brasília's summer time at both its edges, as the decrees set them (the instants
// in UTC): standard time a second before the clocks moved forward, summer time from that instant
// and until the second before they went back, standard time from the instant they went back. The
// seasons that ended a week late for Carnival (2012, 2015) and the 2007 one that began a week early
// are among them; so is the first season of 1963, which reached Brasília with the national decree.
TEST(FusoHorarioBrasilia, EverySeasonAtBothEdges) {
    // A season usually starts at 03:00 UTC, midnight at -03:00, and ends at 02:00 UTC, midnight at
    // -02:00. Two edges differ: 1931 starts at 14:00 UTC, 11:00 local time, and the season that
    // began in 1949 ends at 03:00 UTC, 01:00 on the summer clock.
    struct Temporada {
        int ano, mes, dia, hora, minuto;            // the clocks moved forward, UTC
        int anoFim, mesFim, diaFim, horaFim, minutoFim;  // they went back, UTC
    } temporadas[] = {
        {1931, 10, 3, 14, 0, 1932, 4, 1, 2, 0},   {1932, 10, 3, 3, 0, 1933, 4, 1, 2, 0},
        {1949, 12, 1, 3, 0, 1950, 4, 16, 3, 0},   {1950, 12, 1, 3, 0, 1951, 4, 1, 2, 0},
        {1951, 12, 1, 3, 0, 1952, 4, 1, 2, 0},    {1952, 12, 1, 3, 0, 1953, 3, 1, 2, 0},
        {1963, 12, 9, 3, 0, 1964, 3, 1, 2, 0},    {1965, 1, 31, 3, 0, 1965, 3, 31, 2, 0},
        {1965, 12, 1, 3, 0, 1966, 3, 1, 2, 0},    {1966, 11, 1, 3, 0, 1967, 3, 1, 2, 0},
        {1967, 11, 1, 3, 0, 1968, 3, 1, 2, 0},    {1985, 11, 2, 3, 0, 1986, 3, 15, 2, 0},
        {1986, 10, 25, 3, 0, 1987, 2, 14, 2, 0},  {1987, 10, 25, 3, 0, 1988, 2, 7, 2, 0},
        {1988, 10, 16, 3, 0, 1989, 1, 29, 2, 0},  {1989, 10, 15, 3, 0, 1990, 2, 11, 2, 0},
        {1990, 10, 21, 3, 0, 1991, 2, 17, 2, 0},  {1991, 10, 20, 3, 0, 1992, 2, 9, 2, 0},
        {1992, 10, 25, 3, 0, 1993, 1, 31, 2, 0},  {1993, 10, 17, 3, 0, 1994, 2, 20, 2, 0},
        {1994, 10, 16, 3, 0, 1995, 2, 19, 2, 0},  {1995, 10, 15, 3, 0, 1996, 2, 11, 2, 0},
        {1996, 10, 6, 3, 0, 1997, 2, 16, 2, 0},   {1997, 10, 6, 3, 0, 1998, 3, 1, 2, 0},
        {1998, 10, 11, 3, 0, 1999, 2, 21, 2, 0},  {1999, 10, 3, 3, 0, 2000, 2, 27, 2, 0},
        {2000, 10, 8, 3, 0, 2001, 2, 18, 2, 0},   {2001, 10, 14, 3, 0, 2002, 2, 17, 2, 0},
        {2002, 11, 3, 3, 0, 2003, 2, 16, 2, 0},   {2003, 10, 19, 3, 0, 2004, 2, 15, 2, 0},
        {2004, 11, 2, 3, 0, 2005, 2, 20, 2, 0},   {2005, 10, 16, 3, 0, 2006, 2, 19, 2, 0},
        {2006, 11, 5, 3, 0, 2007, 2, 25, 2, 0},   {2007, 10, 14, 3, 0, 2008, 2, 17, 2, 0},
        {2008, 10, 19, 3, 0, 2009, 2, 15, 2, 0},  {2009, 10, 18, 3, 0, 2010, 2, 21, 2, 0},
        {2010, 10, 17, 3, 0, 2011, 2, 20, 2, 0},  {2011, 10, 16, 3, 0, 2012, 2, 26, 2, 0},
        {2012, 10, 21, 3, 0, 2013, 2, 17, 2, 0},  {2013, 10, 20, 3, 0, 2014, 2, 16, 2, 0},
        {2014, 10, 19, 3, 0, 2015, 2, 22, 2, 0},  {2015, 10, 18, 3, 0, 2016, 2, 21, 2, 0},
        {2016, 10, 16, 3, 0, 2017, 2, 19, 2, 0},  {2017, 10, 15, 3, 0, 2018, 2, 18, 2, 0},
        {2018, 11, 4, 3, 0, 2019, 2, 17, 2, 0},
    };
    // TDateTime counts in days, so a second is 1/86400 of its value. The divisor must be floating
    // point: in integers 1 / 86400 would be 0 and the moment before each edge would equal the edge
    // itself.
    const auto minutos = [](int ano, int mes, int dia, int hora, int minuto, int segundosAntes) {
        const TDateTime t = plat::EncodeDateTime(ano, mes, dia, hora, minuto, 0, 0);
        return TFusoHorarioBO::MinutosBrasilia(TDateTime{t.value - segundosAntes / 86400.0});
    };
    for (const auto& t : temporadas) {
        // Names the season in the failure text, since the four comparisons look alike for all of
        // them.
        SCOPED_TRACE(std::to_string(t.ano) + "-" + std::to_string(t.mes) + "-" + std::to_string(t.dia) + " a " +
                     std::to_string(t.anoFim) + "-" + std::to_string(t.mesFim) + "-" + std::to_string(t.diaFim));
        EXPECT_EQ(minutos(t.ano, t.mes, t.dia, t.hora, t.minuto, 1), -180);
        EXPECT_EQ(minutos(t.ano, t.mes, t.dia, t.hora, t.minuto, 0), -120);
        EXPECT_EQ(minutos(t.anoFim, t.mesFim, t.diaFim, t.horaFim, t.minutoFim, 1), -120);
        EXPECT_EQ(minutos(t.anoFim, t.mesFim, t.diaFim, t.horaFim, t.minutoFim, 0), -180);
    }
}

// With no stored emission there is nothing to compare with, so even a text that is not a date
// passes.
TEST_F(FusoHorarioTest, EmptyTablePassesEveryCheck) {
    EXPECT_TRUE(bo().ValidaDataHoraComputador("01/01/1990"));
    EXPECT_TRUE(bo().ValidaDataHoraComputador("lixo"));
}

TEST_F(FusoHorarioTest, DateCheckAgainstTheLastEmission) {
    // The reference for the whole test. From 1 March, 31 March is 30 days away and is refused,
    // while 30 March, at 29 days, passes.
    bo().GravaUltimaEmissao("01/03/2025", "10:00:00");
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 31, 9, 0, 0, 0));
    try {
        bo().ValidaDataHoraComputador("31/03/2025");
        FAIL() << "30 days after must fail";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "A DATA DO COMPUTADOR PODE ESTAR ERRADA: 31/03/2025.\r\rVerifique a data do seu computador.\r"
                  "Data da última emissão de NFC-e: 01/03/2025. Data do computador: 31/03/2025.");
    }
    EXPECT_TRUE(bo().ValidaDataHoraComputador("30/03/2025"));
    // A date before the last emission is refused however close it is, here by a single day.
    EXPECT_THROW(bo().ValidaDataHoraComputador("28/02/2025"), plat::Exception);
    try {
        // Unreadable text becomes day 0, 30/12/1899. That lies before the stored emission, so it
        // is refused as a wrong date and not as a format error.
        bo().ValidaDataHoraComputador("não é data");
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_NE(e.Message().find("Data do computador: 30/12/1899."), std::string::npos) << e.Message();
    }
}

// The stored time is compared with the clock when the date given equals the stored date. A stored
// time one minute ahead, 10:01 against 10:00, is tolerated; two minutes ahead, 10:02, is not.
TEST_F(FusoHorarioTest, TimeCheckOnTheSameDate) {
    bo().GravaUltimaAutorizacao("01/03/2025", "10:01:00");
    {
        plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 1, 10, 0, 0, 0));
        EXPECT_TRUE(bo().ValidaDataHoraComputador("01/03/2025"));
    }
    // Replaces the stored authorisation time, so the next check sees the two minute difference.
    bo().GravaUltimaEmissao("01/03/2025", "10:02:00");
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 1, 10, 0, 0, 0));
    try {
        bo().ValidaDataHoraComputador("01/03/2025");
        FAIL() << "two minutes ahead must fail";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "A HORA DO COMPUTADOR PODE ESTAR ERRADA: 10:00:00.\r\rVerifique o horário do seu computador.\r"
                  "Horário da última emissão de NFC-e: 10:02:00. Horário do computador: 10:00:00.");
    }
    // Another day, or no stored time, is not compared.
    EXPECT_TRUE(bo().ValidaDataHoraComputador("02/03/2025"));
    // Same date as the refused case, but now without a time, which leaves just the date to
    // compare.
    bo().GravaUltimaEmissao("01/03/2025", "");
    EXPECT_TRUE(bo().ValidaDataHoraComputador("01/03/2025"));
}

TEST_F(FusoHorarioTest, CoreFormStoresOffsetAndToday) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 5, 20, 15, 30, 0, 0));
    // Data must follow the clock, 20 May, and not the 19/05 passed in, which belongs to the last
    // SEFAZ date.
    bo().GravarUltimoHorarioSEFAZ("-03:00", "19/05/2025", "14:00:00");
    bo().GravaUltimaEmissao("x", "y");  // synchroniser form keeps the offset, date unreadable: day 0
    auto fuso = TFusoHorarioDao::getInstancia(*cn).buscar();
    ASSERT_TRUE(fuso);
    // Both calls ended up in the same row, the one with Id 1.
    EXPECT_EQ(fuso->Id, 1);
    EXPECT_EQ(fuso->FusoHorario, "-03:00");
    EXPECT_EQ(fuso->Data, plat::EncodeDate(2025, 5, 20));
    EXPECT_EQ(fuso->UltimaDataSefaz, plat::EncodeDate(1899, 12, 30));
    // The time is kept as text without being checked, unlike the date, which is converted.
    EXPECT_EQ(fuso->UltimaHoraSefaz, "y");
}

TEST_F(FusoHorarioTest, AnotherThreadsConnectionDoesNotReplaceOurs) {
    // Held across the other thread's call on purpose. If that call swapped the connection behind
    // this reference, the write further down would go to an object that no longer exists.
    TFusoHorarioBO& nosso = bo();
    std::thread([] {
        plat::db::Connection daThread;  // gone when the thread ends
        TFusoHorarioBO::getInstancia(&daThread);
    }).join();
    // The join guarantees that the other connection is already destroyed. Finding the row through
    // this fixture's connection then shows where the write went.
    nosso.GravaUltimaEmissao("01/03/2025", "10:00:00");
    EXPECT_TRUE(TFusoHorarioDao::getInstancia(*cn).buscar());
}

TEST_F(FusoHorarioTest, WithoutAConnectionTheSharedOneIsUsed) {
    // getInstancia without an argument falls back to the connection registered here.
    TConexao::getInstancia().setConexao(cn.get());
    TFusoHorarioBO::getInstancia().GravaUltimaEmissao("02/03/2025", "08:00:00");
    // The shared object holds a pointer to this fixture's connection, so it must be reset before
    // the fixture goes away.
    TConexao::ResetInstance();
    auto fuso = TFusoHorarioDao::getInstancia(*cn).buscar();
    ASSERT_TRUE(fuso);
    EXPECT_EQ(fuso->UltimaHoraSefaz, "08:00:00");
}

// Writing and reading over a connection that was not opened must both surface as plat::Exception,
// so a caller can handle them with one catch.
TEST_F(FusoHorarioTest, FailuresComeBackAsPlainErrors) {
    plat::db::Connection fechada;
    EXPECT_THROW(TFusoHorarioBO::getInstancia(&fechada).GravaUltimaEmissao("01/01/2025", "10:00:00"), plat::Exception);
    EXPECT_THROW(TFusoHorarioDao::getInstancia(fechada).buscar(), plat::Exception);
}

} // namespace
