#!/usr/bin/env bash
# Prints every figure that docs/performance.md records, each goal with the figure
# of every run and their min / median / max; each figure is a ratio (or a p99)
# measured within one run. The measured programs and wineserver run on one
# processor (taskset), the least busy one unless TOVREL_BENCH_CPU names one; the
# virtual displays stay free. Never fails on the figures.
#   bench/measure.sh [RUNS] [all|native|wine]
# RUNS is 3 unless told. The builds measured (Release builds, see
# docs/performance.md):
#   TOVREL_NATIVE_BIN  the native tovrel and tovrel_bench (build-linux/bench-release/bin)
#   TOVREL_WINE_BIN    Tovrel.exe and tovrel_bench.exe (build/bench-release/bin)
#   TOVREL_BUILD_DIR   the build folder whose Wine prefix is used (build)
#   TOVREL_IDLE_SECONDS (20), TOVREL_TICKS (10000), TOVREL_HANDS_TICKS (2000)
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=${1:-3}
which=${2:-all}
native_bin=${TOVREL_NATIVE_BIN:-$TOVREL_ROOT/build-linux/bench-release/bin}
wine_bin=${TOVREL_WINE_BIN:-$TOVREL_ROOT/build/bench-release/bin}
idle_seconds=${TOVREL_IDLE_SECONDS:-20}
ticks=${TOVREL_TICKS:-10000}
hands_ticks=${TOVREL_HANDS_TICKS:-2000}
hands=5,10,20,31
export TOVREL_BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}

# The processor that was idle the longest over one second, from /proc/stat.
least_busy_cpu() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$before") <(echo "$after") | awk '{
    n = (NF / 2); idle = $(n + 5) - $5
    if (best == "" || idle > most) { most = idle; best = substr($1, 4) }
  } END { print best }'
}

cpu=${TOVREL_BENCH_CPU:-$(least_busy_cpu)}
export TOVREL_PIN_CPU=$cpu  # for idle_cpu.sh

trap 'stop_wine; stop_display' EXIT

# "label goal value value ...": the values and their min / median / max.
summarise() {
  local label=$1 goal=$2; shift 2
  printf '%s\n' "$@" | sort -g | awk -v label="$label" -v goal="$goal" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { printf "%-58s no figures\n", label; exit }
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      runs = ""; for (i = 1; i <= NR; ++i) runs = runs " " v[i]
      printf "%-58s min %s  median %s  max %s  (goal %s; runs:%s)\n",
             label, v[1], median, v[NR], goal, runs
    }'
}

# The number after the first colon of the first line holding TEXT.
figure_after() {
  { grep -F -m 1 "$1" || true; } | sed 's/^[^:]*: *//' | awk '{ print $1 }'
}

# The p99 of the summary line of tovrel_bench that starts with TEXT (in µs), as
# milliseconds.
p99_of() {
  { grep -m 1 "^$1" || true; } | sed 's/.*p99 *//' | awk '{ printf "%.2f\n", $1 / 1000 }'
}

# idle_cpu.sh RUNS times for BIN_DIR and WHAT (play, wait); prints each goal line.
measure_idle() {
  local bin=$1 what=$2 label=$3 out ratios=() jiffy_ratios=() wakeup_ratios=() own_ratios=()
  for _ in $(seq "$runs"); do
    out=$("$TOVREL_ROOT/bench/idle_cpu.sh" "$bin" "$idle_seconds" "$what") || true
    # shellcheck disable=SC2190  # an indexed array; only measure_hands' own is associative
    ratios+=("$(echo "$out" | figure_after 'ratio of the run times')")
    jiffy_ratios+=("$(echo "$out" | figure_after 'ratio of the jiffies')")
    wakeup_ratios+=("$(echo "$out" | figure_after 'ratio of the wake-ups')")
    # Under Wine only: the programs alone, without wineserver.
    own_ratios+=("$(echo "$out" | figure_after "ratio of the programs' own run times")")
  done
  summarise "$label, run time" "<= 1.5" "${ratios[@]}"
  if [ -n "${own_ratios[0]}" ]; then
    summarise "${label%% (*}, the programs alone (no wineserver), run time" "-" "${own_ratios[@]}"
  fi
  summarise "$label, jiffies" "<= 1.5" "${jiffy_ratios[@]}"
  summarise "$label, main-thread wake-ups a tick" "<= 1" "${wakeup_ratios[@]}"
}

# tovrel_bench RUNS times (the command given), then the changed tick's ratio and the
# p99 of every kind of tick.
measure_ticks() {
  local label=$1; shift
  local out ratio=() any=() changed=() unchanged=()
  for _ in $(seq "$runs"); do
    out=$(taskset -c "$cpu" "$@" --ticks "$ticks") || true
    ratio+=("$(echo "$out" | figure_after 'ratio changed tick / floor of its shapes')")
    any+=("$(echo "$out" | p99_of 'any tick:')")
    changed+=("$(echo "$out" | p99_of 'changed ticks:')")
    unchanged+=("$(echo "$out" | p99_of 'unchanged ticks:')")
  done
  summarise "$label: changed tick / its floor" "<= 1.3" "${ratio[@]}"
  summarise "$label: p99 of any tick (ms)" "< 5" "${any[@]}"
  summarise "$label: p99 of a changed tick (ms)" "< 5" "${changed[@]}"
  summarise "$label: p99 of an unchanged tick (ms)" "< 5" "${unchanged[@]}"
}

# tovrel_bench --hands RUNS times: for each board, the changed tick's median and its
# ratio to the floor.
measure_hands() {
  local label=$1; shift
  local out n
  declare -A ratios=() medians=()
  for _ in $(seq "$runs"); do
    out=$(taskset -c "$cpu" "$@" --ticks "$hands_ticks" --hands "$hands") || true
    for n in ${hands//,/ }; do
      local row
      row=$(echo "$out" | awk -v n="$n" '$1 == n && NF >= 9 { print $3, $9 }')
      medians[$n]+=" $(echo "$row" | awk '{ printf "%.3f", $1 / 1000 }')"
      ratios[$n]+=" $(echo "$row" | awk '{ print $2 }')"
    done
  done
  for n in ${hands//,/ }; do
    # shellcheck disable=SC2086
    summarise "$label, $n hands: changed tick median (ms)" "-" ${medians[$n]}
    # shellcheck disable=SC2086
    summarise "$label, $n hands: changed tick / its floor" "<= 1.3" ${ratios[$n]}
  done
}

# startup.sh RUNS times for BIN_DIR; prints the goal line.
measure_startup() {
  local bin=$1 startup_ratios=()
  for _ in $(seq "$runs"); do
    startup_ratios+=("$("$TOVREL_ROOT/bench/startup.sh" "$bin" | figure_after 'ratio of the start-ups')")
  done
  summarise "native start-up to the strip mapped / bare window" "<= 1.2" "${startup_ratios[@]}"
}

echo "bench/measure.sh: $runs runs each, the programs on processor $cpu of $(nproc --all)"
echo "load at the start:$(uptime | sed 's/.*load average//')"

if [ "$which" != wine ]; then
  echo "The native Linux build ($native_bin):"
  measure_idle "$native_bin" play "native idle play / bare timer"
  measure_idle "$native_bin" wait "native waiting at Click! / bare timer"
  measure_startup "$native_bin"
  start_display
  measure_ticks "native" "$native_bin/tovrel_bench"
  measure_hands "native" "$native_bin/tovrel_bench"
  stop_display
fi

if [ "$which" != native ]; then
  echo "The Windows build under Wine ($wine_bin):"
  measure_idle "$wine_bin" play "Wine idle play / bare timer (game + wineserver)"
  measure_idle "$wine_bin" wait "Wine waiting at Click! / bare timer"
  # The round trips to wineserver are counted exactly, so one run tells.
  TOVREL_PIN_CPU=$cpu "$TOVREL_ROOT/bench/wine_requests.sh" "$wine_bin" | grep -v '^  by name' || true
  start_display
  # One wineserver for the runs, started on the programs' processor.
  own_cpus=$(taskset -pc $$ | sed 's/.*: //')
  taskset -pc "$cpu" $$ >/dev/null
  use_wine_prefix "$TOVREL_BUILD_DIR"
  taskset -pc "$own_cpus" $$ >/dev/null
  measure_ticks "Wine" "$WINE64" "$wine_bin/tovrel_bench.exe"
  measure_hands "Wine" "$WINE64" "$wine_bin/tovrel_bench.exe"
  stop_wine
  stop_display
fi
echo "load at the end:$(uptime | sed 's/.*load average//')"
