#!/usr/bin/env bash
# The wineserver requests that a tick of idle play makes, by name, under Wine: the
# real game, started with a click on "Click!" and left without input, next to
# tovrel_bench --bare-timer, each traced with WINEDEBUG=+server for SECONDS (6
# unless told). Only the main thread counts (the one that polls the keys), over the
# ticks after the first 40, so the start-up is not in it. Each request is a round
# trip to wineserver; the wake-ups that bench/idle_cpu.sh counts miss those whose
# reply is ready before the program waits for it. Prints figures; never fails on
# them.
#   bench/wine_requests.sh BIN_DIR [SECONDS]
# BIN_DIR holds Tovrel.exe and tovrel_bench.exe; TOVREL_BUILD_DIR names the build
# folder whose Wine prefix is used (build/ unless told).
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
source "$(dirname "$0")/wine_programs.sh"

bin_dir=$(realpath "$1")
seconds=${2:-6}
build_dir=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
work=$(mktemp -d)
trap 'stop_wine; stop_display; rm -rf "$work"' EXIT

# Starts the command under Wine with its requests traced into the file given; its
# process id in traced_pid.
trace() {
  local out=$1; shift
  stop_wine
  WINEDEBUG=+server "$WINE64" "$@" </dev/null >/dev/null 2>"$out" &
  traced_pid=$!
}

# "mean median ticks name=mean ..." of the main thread's requests a tick, over the
# ticks after the first 40 (the last, cut short by the end, left out). The main
# thread is the one that polls the keys; a tick begins at each of its questions for
# the foreground window, which every tick asks once, however its loop gets to the
# timer's event (a WM_TIMER fetched from the queue, or a wait that ran out). The
# median is an unchanged tick; the mean has the ticks that move something.
requests_a_tick() {
  awk '
    function thread_of(line) { return substr(line, 1, index(line, ":") - 1) }
    NR == FNR {
      if (main == "" && match($0, /^[0-9a-f]+: get_key_state\( /)) main = thread_of($0)
      next
    }
    match($0, /^[0-9a-f]+: [a-z_]+\( /) {
      if (thread_of($0) != main) next
      name = $2; sub(/\(.*/, "", name)
      if (name == "get_thread_input") {
        if (counting) { tick[++ticks] = this_tick; for (n in seen) kept[n] = seen[n] }
        this_tick = 0
        if (++timers == 40) { counting = 1; for (n in seen) delete seen[n] }
      }
      ++seen[name]; ++this_tick
    }
    END {
      if (ticks == 0) { print "0 0 0"; exit }
      for (i = 1; i <= ticks; ++i) {  # an insertion sort: mawk has no asort
        total += tick[i]
        for (j = i; j > 1 && sorted[j - 1] > tick[i]; --j) sorted[j] = sorted[j - 1]
        sorted[j] = tick[i]
      }
      line = sprintf("%.1f %d %d", total / ticks, sorted[int((ticks + 1) / 2)], ticks)
      for (k in kept) if (kept[k] / ticks >= 0.05) line = line sprintf(" %s=%.1f", k, kept[k] / ticks)
      print line
    }' "$1" "$1"
}

start_display
use_wine_prefix "$build_dir" >/dev/null
game_dir=$work/game
mkdir -p "$game_dir"
cp "$bin_dir/Tovrel.exe" "$game_dir/"

trace "$work/game.txt" "$game_dir/Tovrel.exe"
start_the_game
sleep "$seconds"
stop_wine
wait "$traced_pid" 2>/dev/null || true

trace "$work/bare.txt" "$bin_dir/tovrel_bench.exe" --bare-timer "$((seconds + 3))"
wait "$traced_pid" 2>/dev/null || true

read -r game game_median game_ticks game_names <<<"$(requests_a_tick "$work/game.txt")"
read -r bare bare_median bare_ticks bare_names <<<"$(requests_a_tick "$work/bare.txt")"
echo "wineserver requests of the main thread a tick, idle play: mean $game, median $game_median ($game_ticks ticks)"
echo "  by name: $game_names"
echo "the bare timer: mean $bare, median $bare_median ($bare_ticks ticks)"
echo "  by name: $bare_names"
echo "requests of an unchanged tick (median), idle play - bare timer: $((game_median - bare_median)) (goal: at most 0)"
