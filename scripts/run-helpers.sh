# shellcheck shell=bash disable=SC2154
# Sourced by scripts/run and scripts/test: their quiet builds with progress lines, and the end of what
# scripts/run started.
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

# The clock of the progress lines, in whole seconds, into `now`: the system's, or (tests) the number
# held in the file MV_PROGRESS_CLOCK names.
progress_clock() {
  if [ -n "${MV_PROGRESS_CLOCK:-}" ]; then
    read -r now <"$MV_PROGRESS_CLOCK" || [ -n "$now" ] || now=0
  else
    now=$EPOCHSECONDS
  fi
}

# Ninja's (or make's) status lines as progress, each with the time since the build began: on a
# terminal one line counting the steps, updated in place; otherwise a line every 5 percent, and one
# at least every minute (MV_PROGRESS_INTERVAL seconds) while no step ends, since a build's first
# steps are its longest and Ninja says nothing until a step ends. Everything the build prints goes
# to the log, and nothing else of it to the screen. A build with nothing to do prints nothing.
# The input is read with a time-out (MV_PROGRESS_POLL seconds, 5) so that a quiet build is noticed.
build_progress() {
  local what=$1 tty=0 cols=0 interval=${MV_PROGRESS_INTERVAL:-60} poll=${MV_PROGRESS_POLL:-5}
  if [ -t 1 ]; then
    tty=1
    # A line longer than the terminal would wrap, and the next update would not replace it.
    cols=$(stty size 2>/dev/null </dev/tty | cut -d' ' -f2) || cols=0
    cols=${cols:-0}
  fi
  local now start last line partial="" ended=0 n t pct total=0 step=-1 status="" shown=0 logfd
  progress_clock
  start=$now
  last=$now
  exec {logfd}>>"$buildlog"
  # One progress line (or the terminal's line rewritten); `status` empty: no step has ended yet.
  progress_show() {
    local e=$((now - start)) text
    printf -v text '%s, %d min %02d s' "${status:-no step ended yet}" $((e / 60)) $((e % 60))
    if [ $tty -eq 1 ]; then
      local l="Building $what: $text"
      [ "$cols" -gt 10 ] && [ ${#l} -ge "$cols" ] && l="Building: $text"
      [ "$cols" -gt 10 ] && l=${l:0:cols-1}
      printf '\r\033[K%s' "$l"
    else
      printf 'Building %s: %s\n' "$what" "$text"
    fi
    shown=1
    last=$now
  }
  while [ $ended -eq 0 ]; do
    if IFS= read -r -t "$poll" line; then
      line=$partial$line
      partial=""
    elif [ $? -gt 128 ]; then
      # Nothing for a while: what came of a line waits for its end; a quiet build still says how
      # long it has run, on a terminal at every time-out, otherwise once a minute.
      partial+=$line
      progress_clock
      if [ $tty -eq 1 ] && [ $shown -eq 1 ] || [ $((now - last)) -ge "$interval" ]; then progress_show; fi
      continue
    else
      ended=1
      line=$partial$line
      [ -n "$line" ] || break
    fi
    printf '%s\n' "$line" >&"$logfd"
    # The glob check and the regeneration of the build files are not steps of the build.
    case $line in *'Re-checking globbed directories'* | *'Re-running CMake'*) continue ;; esac
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      n=$((10#${BASH_REMATCH[1]}))
      t=$((10#${BASH_REMATCH[2]}))
      { [ $n -gt 0 ] && [ $t -gt 0 ]; } || continue
      if [ $t -ne $total ]; then
        total=$t
        step=-1
      fi
      pct=$((n * 100 / t))
      status="$n/$t ($pct%)"
    elif [[ $line =~ ^\[\ *([0-9]+)%\]\  ]]; then
      pct=$((10#${BASH_REMATCH[1]}))
      status="$pct%"
    else
      continue
    fi
    progress_clock
    if [ $tty -eq 1 ] || [ $((pct / 5)) -gt $step ] || [ $((now - last)) -ge "$interval" ]; then
      progress_show
      step=$((pct / 5))
    fi
  done
  exec {logfd}>&-
  if [ $tty -eq 1 ] && [ $shown -eq 1 ]; then printf '\n'; fi
  return 0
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

# scripts/test's build: everything, with its progress lines and the compiler's output in the log;
# on failure its errors and the end of the log, and status 1.
build_all() {
  local -a st
  echo "test: building in $build (output in $buildlog)"
  : >"$buildlog"
  NINJA_STATUS='[%f/%t] ' cmake --build "$build" -j "$jobs" 2>&1 | build_progress "$build" &&
    st=("${PIPESTATUS[@]}") || st=("${PIPESTATUS[@]}")
  if [ "${st[0]}" -ne 0 ]; then
    echo "test: the build failed; its errors, then the end of $buildlog:" >&2
    grep -E -A5 'error:|FAILED:' "$buildlog" | head -80 >&2 || true
    tail -20 "$buildlog" >&2
    return 1
  fi
}
