# Sourced by scripts/test and scripts/ci-time: how CI configures its build.
# -Werror on our own targets (a new warning fails CI), the benchmarks built and each run once short,
# no debug information unless MV_DEBUG_INFO=ON is in the environment.
ci_cmake_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_BUILD_TESTS=ON -DMV_DEBUG_INFO="${MV_DEBUG_INFO:-OFF}"
  -DMV_WERROR=ON -DMV_BENCH_CHECK=ON)

# CTest runs half as many entries again as the build has jobs: an entry waiting on a peer, a child
# program or a lock's timeout leaves its core to another (on two cores, three entries at a time
# ended the run a fifth sooner than two; four took longer again). The build keeps one job a core:
# its largest compiles take near 3 GB each.
ci_test_jobs() { echo $(($1 + ($1 + 1) / 2)); }
