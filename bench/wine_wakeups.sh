#!/usr/bin/env bash
# Where the main thread's wake-ups of a tick come from under Wine: the real game,
# started with a click on "Click!" and left without input, next to tovrel_bench
# --bare-timer, each with a fresh display and wineserver. For SECONDS (5 unless
# told), after 2 s of start-up, perf records the scheduler's switches of the main
# thread and its system calls; every time the thread went to sleep is put down to
# the call it slept in: the loop's wait (a read of the thread's wait pipe), the
# answer to a request (a read of the reply pipe right after the request was
# written), or another call by name. Also counts sched_yield, which Wine calls when
# a wait runs out its timeout and when PeekMessage finds nothing. A request whose
# answer the thread sleeps for is one wake-up; one whose answer is there when the
# thread reads it is none: on one processor that depends on whether wineserver ran
# before the thread got to its read. Prints figures; never fails on them.
# Needs perf (Debian's linux-perf).
#   bench/wine_wakeups.sh BIN_DIR [SECONDS]
# BIN_DIR holds Tovrel.exe and tovrel_bench.exe; TOVREL_BUILD_DIR names the build
# folder whose Wine prefix is used (build/ unless told); TOVREL_PIN_CPU=N keeps the
# programs and wineserver on processor N (0 unless told).
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
source "$(dirname "$0")/wine_programs.sh"

bin_dir=$(realpath "$1")
seconds=${2:-5}
build_dir=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
cpu=${TOVREL_PIN_CPU:-0}
settle_seconds=2
work=$(mktemp -d)
trap 'stop_wine; stop_display; rm -rf "$work"' EXIT
command -v perf >/dev/null || { echo "perf is missing: apt-get install linux-perf" >&2; exit 2; }

# A fresh display and wineserver, both started on the pinned processor.
fresh_wine() {
  stop_wine
  stop_display
  start_display
  local own
  own=$(taskset -pc $$ | sed 's/.*: //')
  taskset -pc "$cpu" $$ >/dev/null
  use_wine_prefix "$build_dir" >/dev/null
  taskset -pc "$own" $$ >/dev/null
}

# Records the main thread (the process's first) of the program called NAME into
# the file given.
record() {
  local name=$1 out=$2 pid
  sleep "$settle_seconds"
  pid=$(pid_in_prefix "$name") || { echo "$name is not running" >&2; return 1; }
  perf record -q -o "$out" -e sched:sched_switch -e raw_syscalls:sys_enter -t "$pid" \
    -- sleep "$seconds" >/dev/null 2>&1
  echo "$pid" >"$out.pid"
}

# "sleeps-a-tick wait reply other yields ticks" of a recording. A tick is the time
# between two sleeps longer than 20 ms (the loop's wait for the next tick).
sleeps_a_tick() {
  perf script -i "$1" 2>/dev/null | awk -v pid="$(cat "$1.pid")" '
    {
      for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+\.[0-9]+:$/) break
      t = $i + 0; kind = $(i + 1)
      if (asleep && t - slept_at > 0.02) ++ticks
      asleep = 0
    }
    kind == "raw_syscalls:sys_enter:" {
      nr = $(i + 3); fd = $(i + 4); sub(/^\(/, "", fd); sub(/,$/, "", fd)
      if (nr == 24) ++yields
      if ((nr == 1 || nr == 20) && reply_fd == "") want_reply = 1
      else if (nr == 0 && want_reply) { reply_fd = fd; want_reply = 0 }
      last_nr = nr; last_fd = fd
      next
    }
    kind == "sched:sched_switch:" && index($0, "prev_pid=" pid " ") && $0 !~ /prev_state=R/ {
      if (!counting) { counting = 1; ticks = 0; wait = reply = other = yields = 0 }
      if (last_nr == 0 && last_fd == reply_fd) ++reply
      else if (last_nr == 0) ++wait
      else ++other
      asleep = 1; slept_at = t
    }
    END {
      if (ticks == 0) { print "0 0 0 0 0 0"; exit }
      printf "%.2f %.2f %.2f %.2f %.2f %d\n", (wait + reply + other) / ticks, wait / ticks,
             reply / ticks, other / ticks, yields / ticks, ticks
    }'
}

game_dir=$work/game
mkdir -p "$game_dir"
cp "$bin_dir/Tovrel.exe" "$game_dir/"

fresh_wine
taskset -c "$cpu" "$WINE64" "$game_dir/Tovrel.exe" </dev/null >/dev/null 2>&1 &
start_the_game
record Tovrel.exe "$work/game.data"
stop_wine

fresh_wine
taskset -c "$cpu" "$WINE64" "$bin_dir/tovrel_bench.exe" \
  --bare-timer "$((seconds + settle_seconds + 3))" </dev/null >/dev/null 2>&1 &
record tovrel_bench.exe "$work/bare.data"
stop_wine

echo "the main thread's sleeps a tick under Wine, $seconds s, processor $cpu (perf):"
printf '  %-18s %6s %6s %7s %6s %11s %6s\n' "" all wait reply other sched_yield ticks
for which in game bare; do
  read -r all wait reply other yields ticks <<<"$(sleeps_a_tick "$work/$which.data")"
  label="idle play"
  [ "$which" = game ] || label="bare timer"
  printf '  %-18s %6s %6s %7s %6s %11s %6s\n' "$label" "$all" "$wait" "$reply" "$other" \
    "$yields" "$ticks"
done
