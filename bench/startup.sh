#!/usr/bin/env bash
# Start-up of the native build against the bare window: the time from starting the
# program to its window being mapped on a fresh virtual display (the strip, shaped
# and drawn before it is mapped: "Form1"; the bare timer's window, shaped before it
# is mapped too: "tovrel_bench"). A watcher that listens on the display's root
# window takes the time when the X server reports the map, so no polling adds to
# the figure. Prints each time and their ratio; never fails on the figures.
#   bench/startup.sh BIN_DIR
# TOVREL_PIN_CPU=N keeps the measured programs on processor N (the watcher runs
# elsewhere). TOVREL_STARTUP_CALLGRIND=DIR runs both under callgrind instead, ended
# at their map, and prints the instructions each ran (profiles DIR/tovrel.out and
# DIR/bare.out, for callgrind_annotate). The program's font cache is its own, in a
# temporary folder, and warm: the game is started once before it is measured, as a
# player's second start finds it. TOVREL_STARTUP_CACHE=cold measures a start
# without it.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
pin=()
[ -z "${TOVREL_PIN_CPU:-}" ] || pin=(taskset -c "$TOVREL_PIN_CPU")
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME=$settings
export XDG_CACHE_HOME=$settings/cache

# Milliseconds from starting the command to the map of its top-level window named
# NAME, on a display of its own that ends with it (this runs in a subshell). The
# watcher (Debian's Python with python3-xlib) starts the command itself once it
# listens, and ends it after the map.
time_to_window() {
  local name=$1; shift
  start_display
  /usr/bin/python3 - "$name" "$@" <<'PY'
import select, subprocess, sys, time
from Xlib import X, display

name, command = sys.argv[1], sys.argv[2:]
screen = display.Display()
root = screen.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask)
screen.sync()
start = time.monotonic()
program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
mapped = None
while mapped is None and time.monotonic() - start < 60:
    if not screen.pending_events():
        select.select([screen.fileno()], [], [], 0.5)
    while mapped is None and screen.pending_events():
        event = screen.next_event()
        if event.type == X.MapNotify:
            at = time.monotonic()
            if event.window.get_wm_name() == name:
                mapped = at
program.terminate()
program.wait()
if mapped is None:
    sys.exit("no window " + name)
print("%.1f" % ((mapped - start) * 1000))
PY
  stop_display
}

# The instructions of a callgrind profile, all threads.
instructions() {
  callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

# The cache as the measured start finds it.
prepare_cache() {
  rm -rf "$XDG_CACHE_HOME"
  [ "${TOVREL_STARTUP_CACHE:-warm}" = cold ] || time_to_window Form1 "$bin_dir/tovrel" >/dev/null
}

prepare_cache
if [ -n "${TOVREL_STARTUP_CALLGRIND:-}" ]; then
  out=$(realpath "$TOVREL_STARTUP_CALLGRIND")
  mkdir -p "$out"
  time_to_window Form1 "${pin[@]}" valgrind --tool=callgrind \
    "--callgrind-out-file=$out/tovrel.out" "$bin_dir/tovrel" >/dev/null
  time_to_window tovrel_bench "${pin[@]}" valgrind --tool=callgrind \
    "--callgrind-out-file=$out/bare.out" "$bin_dir/tovrel_bench" --bare-timer 20 >/dev/null
  game=$(instructions "$out/tovrel.out")
  bare=$(instructions "$out/bare.out")
  echo "instructions to the window mapped: tovrel $game, the bare window $bare"
  awk -v g="$game" -v b="$bare" 'BEGIN {
    if (b > 0) printf "ratio of the instructions, tovrel / bare window: %.2f\n", g / b
  }'
  exit 0
fi

game=$(time_to_window Form1 "${pin[@]}" "$bin_dir/tovrel")
bare=$(time_to_window tovrel_bench "${pin[@]}" "$bin_dir/tovrel_bench" --bare-timer 5)
echo "start-up to the window mapped: tovrel $game ms, the bare window $bare ms"
awk -v g="$game" -v b="$bare" 'BEGIN {
  if (b > 0) printf "ratio of the start-ups, tovrel / bare window: %.2f (goal: at most 1.2)\n", g / b
}'
