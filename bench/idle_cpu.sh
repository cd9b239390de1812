#!/usr/bin/env bash
# The CPU that idle play costs, measured from outside: the real game, started with
# a click on "Click!" and left without input, next to tovrel_bench --bare-timer, a
# window whose plain 50 ms timer only asks for the foreground window (whether it
# has the focus) and polls 18 keys. Each runs on a fresh virtual display; for
# SECONDS (20 unless told) the utime + stime jiffies of its processes are read from
# /proc, and the time its threads ran on a processor as the scheduler counts it in
# nanoseconds (/proc/PID/task/*/schedstat). Prints the figures and the ratios;
# never fails on them. A third argument "wait" leaves the game waiting at "Click!"
# instead of starting it.
#   bench/idle_cpu.sh BIN_DIR [SECONDS] [play|wait]
# TOVREL_PIN_CPU=N keeps the measured programs (and wineserver) on processor N;
# the virtual displays stay free. TOVREL_IDLE_REDRAW=1 measures a third program
# as well, tovrel_bench --bare-timer --redraw, the bare timer whose ticks also
# redraw the idle board with nothing skipped, and prints the run times of all three
# on one line and their ratios.
# BIN_DIR decides the build that is measured:
# - Tovrel.exe and tovrel_bench.exe (the Windows build): under Wine, each with a
#   fresh wineserver, whose jiffies count with the program's. TOVREL_BUILD_DIR
#   names the build folder whose Wine prefix is used (build/ unless told).
# - tovrel and tovrel_bench (the native Linux build): the program's process alone,
#   the X server's jiffies beside it; the settings go to a temporary folder. 20 s
#   of a bare timer are a few jiffies: the run time is the steadier figure. The two
#   run at the same time, each on its own display.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
source "$(dirname "$0")/wine_programs.sh"

bin_dir=$(realpath "$1")
seconds=${2:-20}
what=${3:-play}
case "$what" in
  play) what_label="idle play" ;;
  wait) what_label='waiting at "Click!"' ;;
  *) echo "the third argument is play or wait, not $what" >&2; exit 2 ;;
esac
build_dir=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
settle_seconds=2  # start-up, before the measured time begins
pin=()
[ -z "${TOVREL_PIN_CPU:-}" ] || pin=(taskset -c "$TOVREL_PIN_CPU")
clock_ticks=$(getconf CLK_TCK)
with_redraw=${TOVREL_IDLE_REDRAW:-0}

if [ -f "$bin_dir/Tovrel.exe" ]; then
  mode=wine
elif [ -x "$bin_dir/tovrel" ]; then
  mode=native
else
  echo "$bin_dir holds neither Tovrel.exe nor tovrel" >&2
  exit 2
fi

# Settings of a player who has never played, in a folder of their own: on Windows
# the settings file lives beside the executable, so a copy of the executable runs
# there; on Linux the folder is the configuration folder.
game_dir=$(mktemp -d)
started_pids=()  # the native programs and displays, ended with the script
trap 'stop_wine; stop_display; [ ${#started_pids[@]} -eq 0 ] || kill "${started_pids[@]}" 2>/dev/null
      rm -rf "$game_dir"' EXIT

# utime + stime of a process, in jiffies (fields 14 and 15 of /proc/PID/stat).
jiffies() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# The time a process's threads have run on a processor, in nanoseconds, as the
# scheduler counts it (the first field of each thread's schedstat). GTK and Wine
# both run threads of their own beside the main one.
run_nanoseconds() {
  cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'
}

# How often the process's main thread has gone to sleep and been woken: its
# voluntary context switches. A tick that waits on another process (the X server,
# wineserver) more often wakes more often.
wakeups() {
  awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2>/dev/null || echo 0
}

# Wake-ups a tick of 50 ms over the measured time.
per_tick() {
  awk -v n="$1" -v s="$seconds" 'BEGIN { printf "%.2f", n / (s * 20) }'
}

wineserver_pid() {
  local folder pid
  local device inode
  read -r device inode < <(stat -c '%d %i' "$WINEPREFIX")
  folder=$(printf 'server-%x-%x' "$device" "$inode")
  for pid in $(pgrep -x 'wineserver(64)?'); do
    if [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$folder" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Waits for a visible window named Form1 and prints its id.
wait_for_strip() {
  local window
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  echo "no visible window Form1 on $DISPLAY" >&2
  return 1
}

# "Click!" starts the game, unless it is to wait there; either way the strip is up.
click_start_label() {
  local strip
  strip=$(wait_for_strip)
  [ "$what" = play ] || return 0
  eval "$(xdotool getwindowgeometry --shell "$strip")"
  xdotool mousemove "$((X + 10))" "$((Y + 8))" click 1
}

fresh_display() {
  stop_display
  start_display
}

# --- Under Wine ----------------------------------------------------------------------

# A fresh display and wineserver for one measurement; the wineserver (and Wine's
# services) that the prefix starts are pinned with the programs.
fresh_wine() {
  stop_wine
  fresh_display
  if [ -n "${TOVREL_PIN_CPU:-}" ]; then
    local own
    own=$(taskset -pc $$ | sed 's/.*: //')
    taskset -pc "$TOVREL_PIN_CPU" $$ >/dev/null
    use_wine_prefix "$build_dir"
    taskset -pc "$own" $$ >/dev/null
  else
    use_wine_prefix "$build_dir"
  fi
}

# Reads the jiffies of the program (by name), of wineserver and of Xvfb, the run
# time of the program and wineserver together, the wake-ups of the program's main
# thread and the run time of the program alone, over the measured time; prints
# "<program> <wineserver> <Xvfb> <run ns> <wake-ups> <program's run ns>".
measure_wine() {
  local program server
  program=$(pid_in_prefix "$1") || { echo "$1 is not running" >&2; return 1; }
  server=$(wineserver_pid) || { echo "no wineserver" >&2; return 1; }
  local p0 s0 x0 o0 n0 w0 p1 s1 x1 o1 n1 w1
  p0=$(jiffies "$program"); s0=$(jiffies "$server"); x0=$(jiffies "$XVFB_PID")
  o0=$(run_nanoseconds "$program"); n0=$((o0 + $(run_nanoseconds "$server"))); w0=$(wakeups "$program")
  sleep "$seconds"
  p1=$(jiffies "$program"); s1=$(jiffies "$server"); x1=$(jiffies "$XVFB_PID")
  o1=$(run_nanoseconds "$program"); n1=$((o1 + $(run_nanoseconds "$server"))); w1=$(wakeups "$program")
  echo "$((p1 - p0)) $((s1 - s0)) $((x1 - x0)) $((n1 - n0)) $((w1 - w0)) $((o1 - o0))"
}

run_wine() {
  cp "$bin_dir/Tovrel.exe" "$game_dir/"

  fresh_wine
  "${pin[@]}" "$WINE64" "$game_dir/Tovrel.exe" </dev/null >/dev/null 2>&1 &
  local game_pid=$!
  click_start_label
  sleep "$settle_seconds"
  local game_cpu game_server game_x game_ns game_own_ns
  read -r game_cpu game_server game_x game_ns game_wakeups game_own_ns < <(measure_wine Tovrel.exe)
  kill "$game_pid" 2>/dev/null || true

  local bare_cpu bare_server bare_x bare_ns bare_own_ns
  run_wine_bench "$game_dir/bare.txt"
  read -r bare_cpu bare_server bare_x bare_ns bare_wakeups bare_own_ns <"$game_dir/bare.txt"

  local game_total=$((game_cpu + game_server))
  local bare_total=$((bare_cpu + bare_server))
  echo "idle CPU over $seconds s, jiffies of $clock_ticks per second (utime + stime):"
  printf '  %-34s game %5d  wineserver %5d  together %5d  (Xvfb %d)\n' \
    "Tovrel.exe, $what_label:" "$game_cpu" "$game_server" "$game_total" "$game_x"
  printf '  %-34s game %5d  wineserver %5d  together %5d  (Xvfb %d)\n' \
    "bare 50 ms timer, 18 keys a tick:" "$bare_cpu" "$bare_server" "$bare_total" "$bare_x"
  print_ratio "$game_total" "$bare_total"
  print_run_times "$game_ns" "$bare_ns" "game + wineserver"
  print_own_run_times "$game_own_ns" "$bare_own_ns" "$((game_ns - game_own_ns))" \
    "$((bare_ns - bare_own_ns))"
  print_wakeups "$game_wakeups" "$bare_wakeups"
  if [ "$with_redraw" = 1 ]; then
    local redraw_cpu redraw_server redraw_x redraw_ns
    run_wine_bench "$game_dir/redraw.txt" --redraw
    read -r redraw_cpu redraw_server redraw_x redraw_ns _ <"$game_dir/redraw.txt"
    printf '  %-34s game %5d  wineserver %5d  together %5d  (Xvfb %d)\n' \
      "bare timer redrawing the board:" "$redraw_cpu" "$redraw_server" \
      "$((redraw_cpu + redraw_server))" "$redraw_x"
    print_three_run_times "$game_ns" "$bare_ns" "$redraw_ns" "with wineserver"
  fi
}

# tovrel_bench.exe --bare-timer (and the options after the first) on a fresh
# wineserver; writes what measure_wine prints to the file named first. It runs in
# this shell, not in a subshell, so that the display and wineserver it starts are
# the ones the next fresh_wine and the end stop.
run_wine_bench() {
  local figures=$1; shift
  fresh_wine
  "${pin[@]}" "$WINE64" "$bin_dir/tovrel_bench.exe" --bare-timer "$((seconds + settle_seconds + 2))" \
    "$@" </dev/null >/dev/null 2>&1 &
  local bench_pid=$!
  sleep "$settle_seconds"
  measure_wine tovrel_bench.exe >"$figures"
  wait "$bench_pid" || true
}

# --- Native ----------------------------------------------------------------------------

# Both run at the same time, each on a display of its own, so that whatever else
# the machine does weighs on both alike.
run_native() {
  export XDG_CONFIG_HOME=$game_dir

  start_display
  local game_xvfb=$XVFB_PID
  "${pin[@]}" "$bin_dir/tovrel" </dev/null >/dev/null 2>&1 &
  local game_pid=$!
  started_pids+=("$game_xvfb" "$game_pid")
  click_start_label

  start_display
  local bare_xvfb=$XVFB_PID
  "${pin[@]}" "$bin_dir/tovrel_bench" --bare-timer "$((seconds + settle_seconds + 2))" \
    </dev/null >/dev/null 2>&1 &
  local bare_pid=$!
  started_pids+=("$bare_xvfb" "$bare_pid")

  # The redrawing floor, when asked for, on a display of its own as well; without
  # it, its figures stay 0 and its own process is this shell's, never read.
  local redraw_xvfb='' redraw_pid=''
  if [ "$with_redraw" = 1 ]; then
    start_display
    redraw_xvfb=$XVFB_PID
    "${pin[@]}" "$bin_dir/tovrel_bench" --bare-timer "$((seconds + settle_seconds + 2))" --redraw \
      </dev/null >/dev/null 2>&1 &
    redraw_pid=$!
    started_pids+=("$redraw_xvfb" "$redraw_pid")
  fi
  sleep "$settle_seconds"

  local gj0 gn0 gx0 gw0 bj0 bn0 bx0 bw0 gj1 gn1 gx1 gw1 bj1 bn1 bx1 bw1
  gj0=$(jiffies "$game_pid"); gn0=$(run_nanoseconds "$game_pid"); gx0=$(jiffies "$game_xvfb")
  bj0=$(jiffies "$bare_pid"); bn0=$(run_nanoseconds "$bare_pid"); bx0=$(jiffies "$bare_xvfb")
  gw0=$(wakeups "$game_pid"); bw0=$(wakeups "$bare_pid")
  local rj0=0 rn0=0 rx0=0 rj1=0 rn1=0 rx1=0
  if [ -n "$redraw_pid" ]; then
    rj0=$(jiffies "$redraw_pid"); rn0=$(run_nanoseconds "$redraw_pid"); rx0=$(jiffies "$redraw_xvfb")
  fi
  sleep "$seconds"
  if [ -n "$redraw_pid" ]; then
    rj1=$(jiffies "$redraw_pid"); rn1=$(run_nanoseconds "$redraw_pid"); rx1=$(jiffies "$redraw_xvfb")
  fi
  gj1=$(jiffies "$game_pid"); gn1=$(run_nanoseconds "$game_pid"); gx1=$(jiffies "$game_xvfb")
  bj1=$(jiffies "$bare_pid"); bn1=$(run_nanoseconds "$bare_pid"); bx1=$(jiffies "$bare_xvfb")
  gw1=$(wakeups "$game_pid"); bw1=$(wakeups "$bare_pid")
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  wait "$bare_pid" || true
  [ -z "$redraw_pid" ] || wait "$redraw_pid" || true
  kill "$game_xvfb" "$bare_xvfb" ${redraw_xvfb:+"$redraw_xvfb"} 2>/dev/null || true
  XVFB_PID=
  started_pids=()

  local game_cpu=$((gj1 - gj0)) game_x=$((gx1 - gx0)) bare_cpu=$((bj1 - bj0)) bare_x=$((bx1 - bx0))
  local game_ms bare_ms
  game_ms=$(awk -v n="$((gn1 - gn0))" 'BEGIN { printf "%.1f", n / 1e6 }')
  bare_ms=$(awk -v n="$((bn1 - bn0))" 'BEGIN { printf "%.1f", n / 1e6 }')
  echo "idle CPU over the same $seconds s, jiffies of $clock_ticks per second (utime + stime):"
  printf '  %-34s %5d jiffies  %9s ms run  (Xvfb %d jiffies)\n' \
    "tovrel, $what_label:" "$game_cpu" "$game_ms" "$game_x"
  printf '  %-34s %5d jiffies  %9s ms run  (Xvfb %d jiffies)\n' \
    "bare 50 ms GLib timer, 18 keys:" "$bare_cpu" "$bare_ms" "$bare_x"
  print_ratio "$game_cpu" "$bare_cpu"
  print_run_times "$((gn1 - gn0))" "$((bn1 - bn0))" "the program's threads"
  print_wakeups "$((gw1 - gw0))" "$((bw1 - bw0))"
  awk -v g="$((game_cpu + game_x))" -v b="$((bare_cpu + bare_x))" 'BEGIN {
    if (b > 0) printf "  ratio with the X server'"'"'s jiffies: %.2f\n", g / b
  }'
  if [ "$with_redraw" = 1 ]; then
    printf '  %-34s %5d jiffies  %9s ms run  (Xvfb %d jiffies)\n' "bare timer redrawing the board:" \
      "$((rj1 - rj0))" "$(awk -v n="$((rn1 - rn0))" 'BEGIN { printf "%.1f", n / 1e6 }')" \
      "$((rx1 - rx0))"
    print_three_run_times "$((gn1 - gn0))" "$((bn1 - bn0))" "$((rn1 - rn0))" "the program's threads"
  fi
}

# Prints the share of one processor and the ratio of two jiffy counts.
print_ratio() {
  awk -v g="$1" -v b="$2" -v s="$seconds" -v hz="$clock_ticks" -v w="$what_label" 'BEGIN {
    printf "  %s: %.1f %% of one processor, the bare timer %.1f %%\n",
           w, 100 * g / (s * hz), 100 * b / (s * hz)
    if (b > 0) printf "  ratio of the jiffies, %s / bare timer: %.2f\n", w, g / b
    else print "  ratio of the jiffies: the bare timer used no measurable CPU"
  }'
}

# Prints two run times in nanoseconds (what they cover named by the third
# argument) and their ratio, the figure that the goal (at most 1.5) is held to.
print_run_times() {
  awk -v g="$1" -v b="$2" -v what="$3" 'BEGIN {
    printf "  run time of %s: %.1f ms, the bare timer %.1f ms\n", what, g / 1e6, b / 1e6
    if (b > 0) printf "  ratio of the run times (schedstat): %.2f (goal: at most 1.5)\n", g / b
  }'
}

# Prints the run times in nanoseconds of the two programs alone and of the
# wineserver beside each, and the ratio of the programs' own. wineserver refreshes
# its shared time page every 16 ms whatever its clients do: a cost of the same
# size on both sides, whose share of the bare timer's figure is large and moves
# with the host's load. Without it the ratio shows the programs' own work more
# plainly (what they ask of wineserver is left out with it: an unchanged tick
# makes as many requests as the bare timer's).
print_own_run_times() {
  awk -v g="$1" -v b="$2" -v gs="$3" -v bs="$4" 'BEGIN {
    printf "  run time of the program alone: %.1f ms, the bare timer %.1f ms " \
           "(wineserver beside them %.1f and %.1f ms)\n", g / 1e6, b / 1e6, gs / 1e6, bs / 1e6
    if (b > 0) printf "  ratio of the programs'"'"' own run times, without wineserver: %.2f\n", g / b
  }'
}

# Prints the run times in nanoseconds of the game, the bare timer and the redrawing
# floor (what they cover named by the fourth argument) on one line, in
# milliseconds, and the ratios between them.
print_three_run_times() {
  awk -v g="$1" -v b="$2" -v r="$3" -v what="$4" 'BEGIN {
    printf "  run times, %s (ms): game %.1f  bare timer %.1f  redrawing floor %.1f\n",
           what, g / 1e6, b / 1e6, r / 1e6
    if (b > 0 && r > 0)
      printf "  ratios of the run times: game / bare %.2f  redrawing floor / bare %.2f  " \
             "game / redrawing floor %.2f\n", g / b, r / b, g / r
  }'
}

# Prints the wake-ups of each main thread a tick and their ratio, the ratio of the
# counts themselves: a tick's figure rounded first would move it by up to a tenth.
print_wakeups() {
  awk -v g="$(per_tick "$1")" -v b="$(per_tick "$2")" -v gn="$1" -v bn="$2" 'BEGIN {
    printf "  wake-ups of the main thread a tick: %.2f, the bare timer %.2f\n", g, b
    if (bn > 0) printf "  ratio of the wake-ups a tick: %.2f (goal: at most 1)\n", gn / bn
  }'
}

if [ "$mode" = wine ]; then run_wine; else run_native; fi
