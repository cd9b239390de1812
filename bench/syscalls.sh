#!/usr/bin/env bash
# The system calls that an idle tick of the native build makes, next to the bare
# timer's: tovrel_bench --rhythm (an idle game on its real 50 ms timer) and
# tovrel_bench --bare-timer each run on a fresh virtual display, and after 3 s of
# start-up strace counts the calls of all their threads for SECONDS (10 unless
# told). Prints the calls a 50 ms tick and each call's count; never fails on them.
# Needs strace (Debian's package of that name).
#   bench/syscalls.sh BIN_DIR [SECONDS]
# TOVREL_PIN_CPU=N keeps the measured programs on processor N.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-10}
settle_seconds=3
pin=()
[ -z "${TOVREL_PIN_CPU:-}" ] || pin=(taskset -c "$TOVREL_PIN_CPU")
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# Counts the calls of `tovrel_bench MODE` over the measured seconds and prints them.
count_calls() {
  local mode=$1 label=$2
  start_display
  "${pin[@]}" "$bin_dir/tovrel_bench" "$mode" "$((seconds + settle_seconds + 2))" \
    >"$work/program" 2>&1 &
  local pid=$!
  sleep "$settle_seconds"
  timeout -s INT "$seconds" strace -f -c -p "$pid" -o "$work/counts" 2>/dev/null || true
  wait "$pid" || true
  stop_display
  # strace -c: "% time seconds usecs/call calls [errors] syscall", then "total".
  awk -v label="$label" -v ticks="$((seconds * 20))" '
    $NF == "total" { total = $4 }
    $1 ~ /^[0-9.]+$/ && $NF != "total" { list = list sprintf(" %s %d", $NF, $4) }
    END { printf "  %-24s %6.2f a tick:%s\n", label, total / ticks, list }' "$work/counts"
}

echo "system calls over $seconds s after $settle_seconds s of start-up (strace -c -f):"
count_calls --rhythm "idle play"
count_calls --bare-timer "bare 50 ms GLib timer"
