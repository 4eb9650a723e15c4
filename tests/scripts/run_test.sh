#!/usr/bin/env bash
# The build output of scripts/run and scripts/test and scripts/run's end of what it started
# (scripts/run-helpers.sh), on a small real Ninja build and real processes:
#   run_test.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: run_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A build of 40 steps, each printing a compiler's kind of noise, and a target that fails.
mkdir -p "$work/proj"
cat >"$work/proj/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(progresso NONE)
foreach(i RANGE 1 40)
  add_custom_command(OUTPUT passo${i}.txt
    COMMAND ${CMAKE_COMMAND} -E echo "aviso: ruido do passo ${i}"
    COMMAND ${CMAKE_COMMAND} -E touch passo${i}.txt)
  list(APPEND passos passo${i}.txt)
endforeach()
add_custom_target(tudo DEPENDS ${passos})
# What scripts/test builds: everything (a few steps: each costs a process start).
foreach(i RANGE 1 4)
  add_custom_command(OUTPUT geral${i}.txt
    COMMAND ${CMAKE_COMMAND} -E echo "aviso: ruido geral ${i}"
    COMMAND ${CMAKE_COMMAND} -E touch geral${i}.txt)
  list(APPEND gerais geral${i}.txt)
endforeach()
add_custom_target(geral ALL DEPENDS ${gerais})
add_custom_target(quebra COMMAND ${CMAKE_COMMAND} -E echo "erro: passo quebrado" COMMAND ${CMAKE_COMMAND} -E false)
# A build whose second step lasts until the test lets it end (closes its fifo): a quiet stretch.
add_custom_command(OUTPUT rapido.txt COMMAND ${CMAKE_COMMAND} -E touch rapido.txt)
add_custom_command(OUTPUT lento.txt DEPENDS rapido.txt COMMAND cat ${ESPERA} COMMAND ${CMAKE_COMMAND} -E touch lento.txt)
add_custom_target(lento DEPENDS lento.txt)
EOF
mkfifo "$work/espera"
cmake -S "$work/proj" -B "$work/build" -G Ninja -DESPERA="$work/espera" >/dev/null || { echo "FAIL: configure"; exit 1; }
helpers="$src/scripts/run-helpers.sh"
# The progress lines' clock, which the test moves: no test waits a real minute.
echo 1000 >"$work/relogio"
export MV_PROGRESS_CLOCK="$work/relogio"
# The run's build of the named targets, as scripts/run calls it.
build_cmd() {
  printf 'set -euo pipefail; . %q; build=%q; jobs=2; buildlog=%q; build_targets %s' \
    "$helpers" "$work/build" "$work/run-build.log" "$*"
}

# Not on a terminal (a log, CI): a line every 5 percent, the last at 100 %, nothing of the noise,
# which goes to the log.
: >"$work/run-build.log"
bash -c "$(build_cmd tudo)" >"$work/out" 2>&1 || fail "the build failed: $(cat "$work/out")"
if grep -vqE '^Building tudo: [0-9]+/[0-9]+ \([0-9]+%\), 0 min 00 s$' "$work/out"; then
  fail "lines other than progress: $(grep -vE '^Building tudo: ' "$work/out" | head -3)"
fi
lines=$(wc -l <"$work/out")
{ [ "$lines" -ge 2 ] && [ "$lines" -le 21 ]; } || fail "$lines progress lines: $(cat "$work/out")"
tail -1 "$work/out" | grep -qE '\(100%\), ' || fail "the last line is not 100 %: $(tail -1 "$work/out")"
# Each line at least 5 percent after the one before.
awk -F'[(%]' 'NR > 1 && int($2 / 5) <= int(prev / 5) { bad = 1 } { prev = $2 } END { exit bad }' "$work/out" ||
  fail "progress lines closer than 5 percent: $(cat "$work/out")"
[ "$(grep -c 'aviso: ruido' "$work/run-build.log")" -eq 40 ] || fail "the log lacks the build's own output"

# Nothing left to build: nothing printed.
bash -c "$(build_cmd tudo)" >"$work/out" 2>&1 || fail "the second build failed"
[ ! -s "$work/out" ] || fail "a build with nothing to do printed: $(cat "$work/out")"

# On a terminal: one line updated in place, ended once.
rm -f "$work"/build/passo*.txt
if command -v script >/dev/null; then
  script -qfec "bash -c $(printf %q "$(build_cmd tudo)")" /dev/null >"$work/tty" 2>&1 || fail "the build on a terminal failed"
  updates=$(grep -o $'\r\033\\[KBuilding tudo: ' "$work/tty" | wc -l)
  [ "$updates" -ge 2 ] || fail "no line updated in place on a terminal: $(cat -v "$work/tty")"
  [ "$(tr -cd '\n' <"$work/tty" | wc -c)" -eq 1 ] || fail "more than one line on a terminal: $(cat -v "$work/tty")"
  grep -q '(100%)' "$work/tty" || fail "the terminal's line does not reach 100 %: $(cat -v "$work/tty")"
fi

# A quiet stretch of the build: a line at least every minute, with the time the build has taken,
# though no step ends; then the build's end. The clock is moved while the second step waits.
expect_line() {
  local got
  if ! IFS= read -r -t 30 got <&6; then
    fail "no line \"$1\" (after: $(tr '\n' '|' <"$work/quieto"))"
    return 1
  fi
  printf '%s\n' "$got" >>"$work/quieto"
  [ "$got" = "$1" ] || fail "\"$got\" where \"$1\" was due"
}
: >"$work/quieto"
mkfifo "$work/saida"
exec 7<>"$work/espera"
MV_PROGRESS_POLL=0.05 bash -c "$(build_cmd lento)" >"$work/saida" 2>&1 7>&- &
quieto=$!
exec 6<"$work/saida"
if expect_line "Building lento: 1/2 (50%), 0 min 00 s"; then
  echo 1030 >"$work/relogio"
  echo 1061 >"$work/relogio"
  expect_line "Building lento: 1/2 (50%), 1 min 01 s"
  echo 1125 >"$work/relogio"
  expect_line "Building lento: 1/2 (50%), 2 min 05 s"
fi
echo 1130 >"$work/relogio"
exec 7>&-
expect_line "Building lento: 2/2 (100%), 2 min 10 s"
IFS= read -r -t 30 resto <&6 && fail "a line after the end: $resto"
exec 6<&-
wait "$quieto" || fail "the quiet build failed: $(cat "$work/run-build.log")"
echo 1000 >"$work/relogio"

# scripts/test's build step: its line, then only progress lines; the compiler's output in its log.
# shellcheck disable=SC2016
bash -c 'set -euo pipefail; . "$0"; build=$1; jobs=2; buildlog=$2; build_all' "$helpers" "$work/build" \
  "$work/build.log" >"$work/out" 2>&1 || fail "scripts/test's build failed: $(cat "$work/out")"
head -1 "$work/out" | grep -qxF "test: building in $work/build (output in $work/build.log)" ||
  fail "scripts/test's build does not say where it builds: $(head -1 "$work/out")"
lines=$(tail -n +2 "$work/out" | grep -cE "^Building $work/build: [0-9]+/[0-9]+ \([0-9]+%\), 0 min 00 s\$")
{ [ "$lines" -eq 4 ] && [ "$lines" -eq $(($(wc -l <"$work/out") - 1)) ]; } ||
  fail "scripts/test's build printed other than its progress: $(cat "$work/out")"
tail -1 "$work/out" | grep -qF '(100%)' || fail "scripts/test's build does not reach 100 %: $(tail -1 "$work/out")"
[ "$(grep -c 'aviso: ruido geral' "$work/build.log")" -eq 4 ] || fail "scripts/test's build log lacks the build's output"

# A failed build: status 1, its error lines shown.
bash -c "$(build_cmd quebra)" >"$work/out" 2>&1 && fail "a failed build went on"
grep -q 'scripts/run: the build of quebra failed' "$work/out" || fail "the failure is not said: $(cat "$work/out")"
grep -q 'erro: passo quebrado' "$work/out" || fail "the build's error is not shown: $(cat "$work/out")"

# The end of the run: its child, a grandchild and a process detached in a session of its own
# (as Orvalen restarts itself) all end; a process the run did not start keeps running.
# The end reads the processes' table once, whatever the number of processes on the machine: every
# command it could run per process is counted on its way through PATH.
mkdir -p "$work/bin"
for c in readlink pgrep grep ps stat find cat ls; do
  real=$(command -v "$c") || continue
  printf '#!/bin/sh\necho %s >>%q\nexec %q "$@"\n' "$c" "$work/calls" "$real" >"$work/bin/$c"
  chmod +x "$work/bin/$c"
done
mkfifo "$work/neto" "$work/solto" "$work/alheio" "$work/alheio-segue"
# A process the run did not start never carries the mark, not even for the instant before its own
# program runs: it leaves the mark in the subshell that forks it (whose environment in /proc is
# still the one this script started with), then execs. Its first program here holds it at its
# first instruction until the end has read the processes' table, so the end reads that table in
# that very instant, however loaded the machine (started as "env -u MV_RUN_MARK ...", `env` itself
# carried the mark while it ran, and an end that came then ended it).
# shellcheck disable=SC2016
printf '#!/bin/sh\necho $$ >"$1"\nread -r _ <"$2"\nshift 2\nexec "$@"\n' >"$work/lento"
chmod +x "$work/lento"
(
  # shellcheck source=scripts/run-helpers.sh
  . "$helpers"
  run_mark_start
  sleep 1000 &
  filho=$!
  bash -c 'sleep 1000 & echo $! >"$0"; wait' "$work/neto" &
  read -r neto <"$work/neto"
  # shellcheck disable=SC2016
  setsid -f sh -c 'echo $$ >"$0"; exec sleep 1000' "$work/solto"
  read -r solto <"$work/solto"
  (unset MV_RUN_MARK && exec "$work/lento" "$work/alheio" "$work/alheio-segue" sleep 1000) &
  read -r alheio <"$work/alheio"
  echo "$filho $neto $solto $alheio" >"$work/pids"
  PATH="$work/bin:$PATH" end_started
  # Opened for reading and writing, the fifo never blocks, also when the process is gone.
  exec 7<>"$work/alheio-segue"
  echo >&7
  exec 7>&-
)
calls=$(wc -l <"$work/calls" 2>/dev/null || echo 0)
[ "$calls" -le 2 ] || fail "the end ran $calls commands to find the processes: $(sort "$work/calls" | uniq -c | tr '\n' ' ')"
read -r filho neto solto alheio <"$work/pids"
# shellcheck source=scripts/run-helpers.sh
. "$helpers"
running "$filho" && fail "the run's child ($filho) still runs"
running "$neto" && fail "the run's grandchild ($neto) still runs"
running "$solto" && fail "the run's detached program ($solto) still runs"
running "$alheio" || fail "a process the run did not start was ended"
kill "$alheio" 2>/dev/null
for p in "$filho" "$neto" "$solto"; do kill -KILL "$p" 2>/dev/null; done

[ "$failures" -eq 0 ] || exit 1
echo "scripts/run: build progress and end of the run: passed"
