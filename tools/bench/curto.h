// What every benchmark shares: its short mode and the way it measures.
//
// Short mode (MV_BENCH_CURTO=1, as CI runs them): one round and smaller data, enough to show that a
// benchmark still builds, runs to its end and prints its ratio lines. The figures of a short run
// mean nothing.
//
// Measuring (bench::Corre): both ways warmed alike by rounds that are not counted, then rounds of
// each, the order of the two swapped from round to round; each way's figure is the median of its
// rounds, so one lucky or unlucky round among steady ones decides nothing, and the spread is
// printed with it. The ratio is the median of the rounds' own ratios: the two ways of a round run
// back to back, so a machine whose speed drifts by a quarter from one stretch to the next (a virtual
// machine's neighbours, the kernel reclaiming idle cache) moves both halves of a round alike, where
// it moves the two medians apart when its slow stretches fall on one way's median round.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace bench {

inline bool Curto() {
    const char* v = std::getenv("MV_BENCH_CURTO");
    return v && *v && *v != '0';
}

inline int Rodadas(int n) { return Curto() ? 1 : n; }

// glibc's allocator maps a large block apart and raises that limit when such a block is freed, so
// whether a round's large buffers are fresh pages (and fault in again) depends on what the rounds
// before it freed. A benchmark whose two ways build large buffers fixes the limits at its start,
// both ways then run under the same ones.
inline void FixaLimitesDoAlocador() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// A data size in short mode: a tenth of it, never below `minimo`.
inline int Tamanho(int n, int minimo = 1) { return Curto() ? std::max(minimo, n / 10) : n; }

// A data size given for both modes: `cheio` in a full run, `curto` in short mode, where it is as small
// as still reaches every path the full run measures (each batch, page and limit at least once).
inline int Medida(int cheio, int curto) { return Curto() ? curto : cheio; }

// The figures of one way's rounds (seconds, or any measure where less is better).
class Tempos {
public:
    void Adiciona(double v) { v_.push_back(v); }
    int Rodadas() const { return static_cast<int>(v_.size()); }
    bool Vazio() const { return v_.empty(); }

    // The p-quantile (0 to 1), linear between the two nearest rounds; 0 with no round.
    double Quantil(double p) const {
        if (v_.empty()) return 0;
        std::vector<double> s = v_;
        std::sort(s.begin(), s.end());
        const double pos = p * static_cast<double>(s.size() - 1);
        const size_t i = static_cast<size_t>(pos);
        if (i + 1 >= s.size()) return s.back();
        return s[i] + (pos - static_cast<double>(i)) * (s[i + 1] - s[i]);
    }
    // The figure a benchmark reads.
    double Mediana() const { return Quantil(0.5); }
    double Menor() const { return Quantil(0); }
    double Maior() const { return Quantil(1); }
    // Half the interquartile range over the median: how far a typical round lies from the figure.
    double Espalhamento() const {
        const double m = Mediana();
        return m > 0 ? (Quantil(0.75) - Quantil(0.25)) / 2 / m : 0;
    }

private:
    std::vector<double> v_;
};

// Both ways' rounds, paired: round i of ours and round i of the direct way ran one after the other.
struct Corrida {
    Tempos nossa, direta;
    Tempos razoes;     // each round's ours over direct
    Tempos inversas;   // each round's direct over ours
    int aquecidas = 0; // rounds of each way run to warm up, not counted

    void Adiciona(double n, double d) {
        nossa.Adiciona(n);
        direta.Adiciona(d);
        razoes.Adiciona(d > 0 ? n / d : 0);
        inversas.Adiciona(n > 0 ? d / n : 0);
    }
    // Ours over direct (a time, less is better), or with `diretaSobreNossa` direct over ours, as the
    // benchmarks that print a ratio of speeds read it: the median of the rounds' own ratios.
    double Razao(bool diretaSobreNossa = false) const {
        return diretaSobreNossa ? inversas.Mediana() : razoes.Mediana();
    }
};

// Rounds counted, and rounds each way runs first to warm up (not counted): none in short mode, which
// only shows that the benchmark ends.
inline int Aquecimento() { return Curto() ? 0 : 1; }

// The race: `aquecer` rounds of each way not counted, then `rodadas` rounds of each, ours first in
// the odd ones and the direct way first in the even ones, so that what the disk, the page cache or
// the machine did in one stretch weighs on neither way alone. `nossa` and `direta` run one round
// and give its seconds (their set-up untimed). With `nome`, each round is printed as it ends.
template <class Nossa, class Direta>
Corrida Corre(int rodadas, Nossa&& nossa, Direta&& direta, const char* nome = nullptr,
              int aquecer = Aquecimento()) {
    for (int i = 0; i < aquecer; ++i) {
        if (i % 2 == 0) {
            nossa();
            direta();
        } else {
            direta();
            nossa();
        }
    }
    Corrida c;
    c.aquecidas = aquecer;
    for (int r = 0; r < rodadas; ++r) {
        double n = 0, d = 0;
        if (r % 2 == 0) {
            n = nossa();
            d = direta();
        } else {
            d = direta();
            n = nossa();
        }
        c.Adiciona(n, d);
        if (nome) std::printf("%s round %d: ours %.4g ms, direct %.4g ms\n", nome, r + 1, n * 1e3, d * 1e3);
    }
    return c;
}

// "NAME: ours 42.1 ms (41.0-45.2, +-2.1 %), direct ...": each way's median, its fastest and slowest
// rounds and its spread, and the quartiles of the rounds' own ratios.
inline void ImprimeTempos(const char* nome, const Corrida& c) {
    auto um = [](const char* rotulo, const Tempos& t) {
        std::printf("%s %.4g ms (%.4g-%.4g, +-%.1f %%)", rotulo, t.Mediana() * 1e3, t.Menor() * 1e3,
                    t.Maior() * 1e3, 100 * t.Espalhamento());
    };
    std::printf("%s: ", nome);
    um("ours", c.nossa);
    std::printf(", ");
    um("direct", c.direta);
    std::printf("; median of %d rounds after %d to warm up; the rounds' own ratios %.2f-%.2f (quartiles)\n",
                c.nossa.Rodadas(), c.aquecidas, c.razoes.Quantil(0.25), c.razoes.Quantil(0.75));
}

// The line scripts and CTest read: "NAME ratio X.XX". Printed last, after every ImprimeTempos.
inline void ImprimeRazao(const char* nome, const Corrida& c, bool diretaSobreNossa = false) {
    std::printf("%s ratio %.2f\n", nome, c.Razao(diretaSobreNossa));
}

}  // namespace bench
