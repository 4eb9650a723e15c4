# shellcheck shell=bash disable=SC2154
# Sourced by scripts/run: its quiet build with a progress line, and the end of what it started.
# Set before use: build (the build folder), jobs (build jobs), buildlog (the build's log file).

# Every process the run starts carries this mark in its environment, children of children and the
# Orvalen that restarts itself detached (in a session of its own) after its self-update included:
# the end finds them all by it, reading /proc once, without one command per running process.
run_mark_start() {
  MV_RUN_MARK="scripts-run-$$-$(date +%s%N)"
  export MV_RUN_MARK
}

# Ends whatever carries this run's mark (also on a failure and on Ctrl+C): TERM, then KILL for what
# is still there after 5 s.
end_started() {
  [ -n "${MV_RUN_MARK:-}" ] || return 0
  local -a found victims=()
  local entry pid self
  # The first line is this subshell's own pid (it carries the mark too), then the marked ones.
  mapfile -t found < <(echo "$BASHPID"; grep -lsxzF "MV_RUN_MARK=$MV_RUN_MARK" /proc/[0-9]*/environ)
  self=${found[0]:-}
  for entry in "${found[@]:1}"; do
    pid=${entry#/proc/}
    pid=${pid%/environ}
    [ "$pid" != "$$" ] && [ "$pid" != "$BASHPID" ] && [ "$pid" != "$self" ] && victims+=("$pid")
  done
  [ ${#victims[@]} -gt 0 ] || return 0
  kill "${victims[@]}" 2>/dev/null || true
  local alive
  for _ in $(seq 1 50); do
    alive=0
    for pid in "${victims[@]}"; do running "$pid" && alive=1; done
    [ $alive -eq 1 ] || return 0
    sleep 0.1
  done
  kill -KILL "${victims[@]}" 2>/dev/null || true
}

# Whether the process runs: it is there and not a zombie waiting for a parent (where no init
# reaps orphans, an ended one stays as such).
running() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Ninja's (or make's) status lines as progress: on a terminal one line counting the steps, updated
# in place; otherwise a line every 5 percent. Everything else the build prints goes only to the log.
# A build with nothing to do prints nothing.
build_progress() {
  local tty=0 cols=0
  if [ -t 1 ]; then
    tty=1
    # A line longer than the terminal would wrap, and the next update would not replace it.
    cols=$(stty size 2>/dev/null </dev/tty | cut -d' ' -f2) || cols=0
  fi
  awk -v tty="$tty" -v cols="${cols:-0}" -v what="$1" -v logfile="$buildlog" '
    { print >> logfile; fflush(logfile) }
    # The glob check and the regeneration of the build files are not steps of the build.
    /Re-checking globbed directories|Re-running CMake/ { next }
    match($0, /^\[[0-9]+\/[0-9]+\] /) {
      split(substr($0, 2, RLENGTH - 3), nt, "/")
      n = nt[1] + 0; t = nt[2] + 0
      if (n == 0 || t == 0) next
      if (t != total) { total = t; step = -1 }
      pct = int(n * 100 / t)
      show(n "/" t " (" pct "%)", int(pct / 5))
      next
    }
    match($0, /^\[ *[0-9]+%\] /) {
      pct = substr($0, 2, RLENGTH - 4) + 0
      show(pct "%", int(pct / 5))
    }
    function show(text, s) {
      if (tty) {
        line = "Building " what ": " text
        if (cols > 10 && length(line) >= cols) line = "Building: " text
        printf "\r\033[K%s", substr(line, 1, cols > 10 ? cols - 1 : length(line))
        shown = 1
      } else if (s > step) {
        printf "Building %s: %s\n", what, text
        step = s
      }
      fflush()
    }
    END { if (tty && shown) printf "\n" }'
}

# Builds the named targets quietly with a progress line; on failure shows the end of the log and
# stops the run.
build_targets() {
  local -a st
  NINJA_STATUS='[%f/%t] ' cmake --build "$build" -j "$jobs" --target "$@" 2>&1 | build_progress "$*" &&
    st=("${PIPESTATUS[@]}") || st=("${PIPESTATUS[@]}")
  if [ "${st[0]}" -ne 0 ]; then
    echo "scripts/run: the build of $* failed; the last lines of $buildlog:" >&2
    grep -E 'error|FAILED' "$buildlog" | tail -20 >&2 || true
    tail -30 "$buildlog" >&2
    exit 1
  fi
}
