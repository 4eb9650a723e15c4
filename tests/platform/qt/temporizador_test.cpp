// Window timers on the injectable clock: they fire by the clock, never by waiting.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/datetime/datetime.h"
#include "platform/qt/temporizador.h"

namespace {

QCoreApplication& AppDoTemporizador() {
    static int argc = 1;
    static char nome[] = "platform_qt_temporizador_test";
    static char* argv[] = {nome, nullptr};
    // A function static, so the tests of this program share one application object, built on the
    // first call.
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

class Temporizador : public ::testing::Test {
protected:
    Temporizador() {
        AppDoTemporizador();
        // The timer reads agora through this lambda, so time passes only when a test changes that
        // field.
        t.Relogio = [this] { return agora; };
        t.AoDisparar = [this] { ++disparos; };
        t.setInterval(5000);
    }
    bool Avanca(int ms) {
        // A TDateTime value counts days, so milliseconds are divided by the 86400000 in a day.
        agora = TDateTime(agora.value + ms / 86400000.0);
        return t.Verifica();
    }
    TDateTime agora = plat::EncodeDateTime(2025, 3, 5, 23, 59, 58, 0);
    plat::qt::TTemporizador t;
    int disparos = 0;
};

} // namespace

TEST_F(Temporizador, FiresOnceEachIntervalCountedFromTheLastFiring) {
    EXPECT_FALSE(t.Verifica());  // stopped
    t.start();
    EXPECT_FALSE(Avanca(4999));
    EXPECT_TRUE(Avanca(1));      // across midnight
    EXPECT_FALSE(Avanca(4999));
    // Late by 7 s: fires once, the next counted from now.
    EXPECT_TRUE(Avanca(7001));
    // The last firing came 12000 ms after the one before; on a fixed 5000 ms grid the next would
    // be due after 3000 ms, so silence at 4999 proves the recount.
    EXPECT_FALSE(Avanca(4999));
    EXPECT_TRUE(Avanca(1));
    EXPECT_EQ(disparos, 3);
    t.stop();
    EXPECT_FALSE(Avanca(60000));
    EXPECT_EQ(disparos, 3);
}

TEST_F(Temporizador, RestartAndNewIntervalCountFromNow) {
    t.start();
    EXPECT_FALSE(Avanca(4000));
    // Starting again drops the 4000 ms already counted; otherwise the next 4000 would make 8000
    // and fire.
    t.start();
    EXPECT_FALSE(Avanca(4000));
    t.setInterval(180000);
    EXPECT_FALSE(Avanca(179999));
    EXPECT_TRUE(Avanca(1));
}

TEST_F(Temporizador, ClockSetBackCountsTheIntervalAgain) {
    t.start();
    // The check that sees the earlier time restarts the count there, so the wait is 5000 ms, not
    // an hour more.
    EXPECT_FALSE(Avanca(-3600000));
    EXPECT_FALSE(Avanca(4999));
    EXPECT_TRUE(Avanca(1));
}

TEST_F(Temporizador, HandlerThatLooksAgainIsNotEnteredTwiceAndMayStopTheTimer) {
    int dentro = 0;
    t.AoDisparar = [&] {
        ++dentro;
        // Ten seconds is two intervals, so only the handler still running keeps the inner check
        // from firing.
        agora = TDateTime(agora.value + 10000 / 86400000.0);
        EXPECT_FALSE(t.Verifica());
        t.stop();
    };
    t.start();
    EXPECT_TRUE(Avanca(5000));
    EXPECT_EQ(dentro, 1);
    EXPECT_FALSE(t.isActive());
}
