// Short mode of the benchmarks (MV_BENCH_CURTO=1, as CI runs them): one round and smaller data,
// enough to show that a benchmark still builds, runs to its end and prints its ratio lines. The
// figures of a short run mean nothing.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace bench {

inline bool Curto() {
    const char* v = std::getenv("MV_BENCH_CURTO");
    return v && *v && *v != '0';
}

inline int Rodadas(int n) { return Curto() ? 1 : n; }

// A data size in short mode: a tenth of it, never below `minimo`.
inline int Tamanho(int n, int minimo = 1) { return Curto() ? std::max(minimo, n / 10) : n; }

// A data size given for both modes: `cheio` in a full run, `curto` in short mode, where it is as small
// as still reaches every path the full run measures (each batch, page and limit at least once).
inline int Medida(int cheio, int curto) { return Curto() ? curto : cheio; }

}  // namespace bench
