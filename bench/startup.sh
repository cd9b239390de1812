#!/usr/bin/env bash
# Start-up of the native build against the bare window: the time from starting the
# program to its window being mapped on a fresh virtual display (the strip, shaped
# before it is mapped: "Form1"; the bare timer's window: "tovrel_bench"), found by
# polling the X server every few milliseconds. Prints each time and their ratio;
# never fails on the figures.
#   bench/startup.sh BIN_DIR
# TOVREL_PIN_CPU=N keeps the measured programs on processor N.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
pin=()
[ -z "${TOVREL_PIN_CPU:-}" ] || pin=(taskset -c "$TOVREL_PIN_CPU")
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME=$settings

# Milliseconds from starting the command to a visible window named NAME, on a
# display of its own that ends with it (this runs in a subshell).
time_to_window() {
  local name=$1; shift
  start_display
  local start pid now
  start=$(date +%s%N)
  "${pin[@]}" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1; do
    now=$(date +%s%N)
    if [ $(((now - start) / 1000000)) -gt 10000 ]; then
      echo "no window $name" >&2
      break
    fi
  done
  now=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stop_display
  awk -v n="$((now - start))" 'BEGIN { printf "%.1f\n", n / 1e6 }'
}

game=$(time_to_window Form1 "$bin_dir/tovrel")
bare=$(time_to_window tovrel_bench "$bin_dir/tovrel_bench" --bare-timer 5)
echo "start-up to the window mapped: tovrel $game ms, the bare window $bare ms"
awk -v g="$game" -v b="$bare" 'BEGIN {
  if (b > 0) printf "ratio of the start-ups, tovrel / bare window: %.2f (goal: at most 1.2)\n", g / b
}'
