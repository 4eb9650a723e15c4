# Sourced by scripts/test and scripts/ci-time: how CI configures its build.
# -Werror on our own targets (a new warning fails CI), the benchmarks built and each run once short,
# no debug information unless MV_DEBUG_INFO=ON is in the environment.
ci_cmake_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_BUILD_TESTS=ON -DMV_DEBUG_INFO="${MV_DEBUG_INFO:-OFF}"
  -DMV_WERROR=ON -DMV_BENCH_CHECK=ON)
