#!/usr/bin/env bash
# The bare-timer floors are what they say: tovrel_bench --bare-timer, and with
# --redraw (each tick redraws the first board), shows the strip's outline (the
# pixels of the first board's shapes, as the windowing system holds the window's
# shape), keeps it through its ticks, and ends on SIGTERM, promptly and through its
# own loop where the system lets it (Linux; under Wine the process ends). Fails
# otherwise.
#   bench/bare_timer_smoke.sh [EMULATOR] TOVREL_BENCH
# Runs on the display in DISPLAY.
set -euo pipefail

bench=("$@")
# The first board: five enemy hands of 252 pixels, the score panel of 764 and
# three hand buttons of 252 each.
expected_pixels=$((5 * 252 + 764 + 3 * 252))
out=$(mktemp)
trap 'rm -f "$out"; [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true' EXIT

# The outline's pixels as the last "an outline of" line reports them.
reported_pixels() {
  sed -n 's/^bare timer: an outline of \([0-9]*\) pixels.*/\1/p' "$out" | tail -n 1
}

# One floor, its extra options given: started, its outline checked, a few ticks
# run, ended with SIGTERM.
check_floor() {
  local name=$1; shift
  "${bench[@]}" --bare-timer 60 "$@" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q 'bare timer: an outline of' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local pixels
  pixels=$(reported_pixels)
  if [ "${pixels:-}" != "$expected_pixels" ]; then
    echo "FAIL: the $name's outline is ${pixels:-not reported} pixels, not $expected_pixels"
    cat "$out"
    exit 1
  fi
  sleep 0.5  # a few ticks
  kill -TERM "$pid"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the $name still runs 5 s after SIGTERM"
    exit 1
  fi
  local status=0
  wait "$pid" || status=$?
  pid=
  if [ ${#bench[@]} -eq 1 ]; then
    if ! grep -q 'ended by SIGTERM' "$out"; then
      echo "FAIL: the $name did not end its loop on SIGTERM (exit status $status)"
      cat "$out"
      exit 1
    fi
    local ticks
    ticks=$(sed -n 's/^bare timer: \([0-9]*\) ticks in.*/\1/p' "$out")
    if [ "${ticks:-0}" -lt 1 ]; then
      echo "FAIL: the $name ran no tick before SIGTERM"
      cat "$out"
      exit 1
    fi
    pixels=$(reported_pixels)
    if [ "${pixels:-}" != "$expected_pixels" ]; then
      echo "FAIL: the $name's outline is ${pixels:-not reported} pixels after its ticks"
      cat "$out"
      exit 1
    fi
  fi
  echo "$name: outline of $pixels pixels, ended on SIGTERM"
}

check_floor "bare timer"
check_floor "redrawing floor" --redraw
