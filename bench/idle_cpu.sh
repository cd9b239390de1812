#!/usr/bin/env bash
# The CPU that idle play costs, measured from outside: the real Tovrel.exe, started
# with a click on "Click!" and left without input, next to tovrel_bench.exe
# --bare-timer, a window whose 50 ms timer only asks for the foreground window and
# polls 18 keys. Each runs on a fresh virtual display with a fresh wineserver; for
# SECONDS (20 unless told) the utime + stime jiffies of its process and of
# wineserver are read from /proc. Prints the figures and the ratio; never fails on
# them.
#   bench/idle_cpu.sh BIN_DIR [SECONDS]     (BIN_DIR holds Tovrel.exe and tovrel_bench.exe)
# TOVREL_BUILD_DIR names the build folder whose Wine prefix is used (build/ unless told).
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-20}
build_dir=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
settle_seconds=2  # start-up, before the measured time begins
clock_ticks=$(getconf CLK_TCK)

trap 'stop_wine; stop_display' EXIT

# utime + stime of a process, in jiffies (fields 14 and 15 of /proc/PID/stat).
jiffies() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# The newest process called NAME that runs in this Wine prefix; other builds may
# run their own wineserver and game at the same time. A Wine program carries the
# prefix in its environment; wineserver works in the prefix's server folder,
# named after the prefix's device and inode.
pid_in_prefix() {
  local name=$1 pid
  for pid in $(pgrep -x "${name:0:15}" | sort -rn); do  # the kernel keeps 15 characters
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

wineserver_pid() {
  local folder pid
  folder=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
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

# A fresh display and wineserver for one measurement.
fresh_wine() {
  stop_wine
  stop_display
  start_display
  use_wine_prefix "$build_dir"
}

# Reads the jiffies of the program (by name) and of wineserver over the measured
# time and prints "<program> <wineserver> <Xvfb>".
measure() {
  local program server
  program=$(pid_in_prefix "$1") || { echo "$1 is not running" >&2; return 1; }
  server=$(wineserver_pid) || { echo "no wineserver" >&2; return 1; }
  local p0 s0 x0 p1 s1 x1
  p0=$(jiffies "$program"); s0=$(jiffies "$server"); x0=$(jiffies "$XVFB_PID")
  sleep "$seconds"
  p1=$(jiffies "$program"); s1=$(jiffies "$server"); x1=$(jiffies "$XVFB_PID")
  echo "$((p1 - p0)) $((s1 - s0)) $((x1 - x0))"
}

# Settings of a player who has never played: the settings file lives beside the
# executable, so a copy of the executable runs in a folder of its own.
game_dir=$(mktemp -d)
trap 'stop_wine; stop_display; rm -rf "$game_dir"' EXIT
cp "$bin_dir/Tovrel.exe" "$game_dir/"

fresh_wine
"$WINE64" "$game_dir/Tovrel.exe" </dev/null >/dev/null 2>&1 &
game_pid=$!
strip=$(wait_for_strip)
eval "$(xdotool getwindowgeometry --shell "$strip")"
xdotool mousemove "$((X + 10))" "$((Y + 8))" click 1  # "Click!" starts the game
sleep "$settle_seconds"
read -r game_cpu game_server game_x < <(measure Tovrel.exe)
kill "$game_pid" 2>/dev/null || true

fresh_wine
"$WINE64" "$bin_dir/tovrel_bench.exe" --bare-timer "$((seconds + settle_seconds + 2))" \
  </dev/null >/dev/null 2>&1 &
bare_pid=$!
sleep "$settle_seconds"
read -r bare_cpu bare_server bare_x < <(measure tovrel_bench.exe)
wait "$bare_pid" || true

game_total=$((game_cpu + game_server))
bare_total=$((bare_cpu + bare_server))
echo "idle CPU over $seconds s, jiffies of $clock_ticks per second (utime + stime):"
printf '  %-34s game %5d  wineserver %5d  together %5d  (Xvfb %d)\n' \
  "Tovrel.exe, idle play:" "$game_cpu" "$game_server" "$game_total" "$game_x"
printf '  %-34s game %5d  wineserver %5d  together %5d  (Xvfb %d)\n' \
  "bare 50 ms timer, 18 keys a tick:" "$bare_cpu" "$bare_server" "$bare_total" "$bare_x"
awk -v g="$game_total" -v b="$bare_total" -v s="$seconds" -v hz="$clock_ticks" 'BEGIN {
  printf "  idle play: %.1f %% of one processor, the bare timer %.1f %%\n",
         100 * g / (s * hz), 100 * b / (s * hz)
  if (b > 0) printf "  ratio idle play / bare timer: %.2f (goal: at most 2)\n", g / b
  else print "  ratio idle play / bare timer: the bare timer used no measurable CPU"
}'
