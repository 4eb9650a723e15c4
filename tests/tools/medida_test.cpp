// The benchmarks' figure: the median of the rounds' own ratios, both ways warmed alike, the order
// swapped from round to round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "curto.h"

namespace {

TEST(BenchMedida, OneLuckyRoundAmongSteadyOnesDoesNotDecideTheFigure) {
    // The direct way's rounds of a return run as measured: one drew 0.29 s among 0.44-0.54 s.
    bench::Corrida c;
    const std::vector<double> nossa{0.60, 0.58, 0.64, 0.61, 0.59, 0.62, 0.60};
    const std::vector<double> direta{0.50, 0.29, 0.44, 0.54, 0.48, 0.47, 0.51};
    for (size_t i = 0; i < nossa.size(); ++i) c.Adiciona(nossa[i], direta[i]);
    EXPECT_DOUBLE_EQ(c.nossa.Mediana(), 0.60);
    EXPECT_DOUBLE_EQ(c.direta.Mediana(), 0.48);
    // The rounds' own ratios run from 1.13 to 2.00; the median is round five's, 0.59 over 0.48.
    EXPECT_NEAR(c.Razao(), 0.59 / 0.48, 1e-9);
    EXPECT_NEAR(c.Razao(true), 0.48 / 0.59, 1e-9);
    // Without the lucky round the figure moves by less than the spread it prints.
    bench::Corrida sem;
    for (size_t i = 0; i < nossa.size(); ++i)
        if (i != 1) sem.Adiciona(nossa[i], direta[i]);
    EXPECT_LT(std::abs(sem.Razao() - c.Razao()) / c.Razao(), c.direta.Espalhamento());
    EXPECT_DOUBLE_EQ(c.direta.Menor(), 0.29);
    EXPECT_DOUBLE_EQ(c.direta.Maior(), 0.54);
}

TEST(BenchMedida, AMachineSlowingForAStretchMovesBothHalvesOfARoundAlike) {
    // Ours costs 1.0 and the direct way 0.8. The machine runs 1.6 times slower from our half of
    // round two to our half of round four (the order of the halves swaps each round: n d, d n, ...):
    // the stretch holds three of our rounds and two of the direct way's, and the medians' ratio
    // would read 2.00.
    bench::Corrida c;
    const std::vector<double> nossa{1.0, 1.6, 1.6, 1.6, 1.0};
    const std::vector<double> direta{0.8, 0.8, 1.28, 1.28, 0.8};
    for (size_t i = 0; i < nossa.size(); ++i) c.Adiciona(nossa[i], direta[i]);
    EXPECT_NEAR(c.nossa.Mediana() / c.direta.Mediana(), 2.0, 1e-9);
    EXPECT_NEAR(c.Razao(), 1.25, 1e-9);
    EXPECT_NEAR(c.Razao(true), 0.80, 1e-9);
}

TEST(BenchMedida, QuantilesAndSpread) {
    bench::Tempos t;
    EXPECT_EQ(t.Mediana(), 0);
    EXPECT_EQ(t.Espalhamento(), 0);
    for (double v : {4.0, 1.0, 3.0, 2.0}) t.Adiciona(v);
    EXPECT_EQ(t.Rodadas(), 4);
    EXPECT_DOUBLE_EQ(t.Mediana(), 2.5);
    EXPECT_DOUBLE_EQ(t.Quantil(0.25), 1.75);
    EXPECT_DOUBLE_EQ(t.Quantil(0.75), 3.25);
    EXPECT_DOUBLE_EQ(t.Espalhamento(), 0.75 / 2.5);
}

TEST(BenchMedida, BothWaysWarmedAlikeAndTheOrderSwappedEachRound) {
    unsetenv("MV_BENCH_CURTO");
    std::string ordem;
    double n = 1, d = 10;
    const bench::Corrida c = bench::Corre(
        4, [&] { ordem += 'n'; return n++; }, [&] { ordem += 'd'; return d++; });
    // One round of each to warm up, not counted, then ours first in the odd rounds.
    EXPECT_EQ(ordem, "nd" "nd" "dn" "nd" "dn");
    EXPECT_EQ(c.aquecidas, 1);
    EXPECT_EQ(c.nossa.Rodadas(), 4);
    EXPECT_DOUBLE_EQ(c.nossa.Menor(), 2);
    EXPECT_DOUBLE_EQ(c.direta.Menor(), 11);
    // The short mode only shows that a benchmark ends: no warming up.
    setenv("MV_BENCH_CURTO", "1", 1);
    ordem.clear();
    const bench::Corrida curta = bench::Corre(bench::Rodadas(5), [&] { ordem += 'n'; return 1.0; },
                                              [&] { ordem += 'd'; return 1.0; });
    unsetenv("MV_BENCH_CURTO");
    EXPECT_EQ(ordem, "nd");
    EXPECT_EQ(curta.aquecidas, 0);
}

}  // namespace
