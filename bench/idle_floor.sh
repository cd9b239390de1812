#!/usr/bin/env bash
# What redrawing everything at every tick costs an idle tick at the least: RUNS
# runs (5 unless told) of bench/idle_cpu.sh with its redrawing floor, each
# measuring for SECONDS (10 unless told) the idle game, the bare timer and the bare
# timer that also redraws the idle board (tovrel_bench --bare-timer --redraw) side
# by side. Prints each run's run times and, over the runs, the min / median / max
# of the run times and of the ratios game / bare, redrawing floor / bare and
# game / redrawing floor. Prints figures; never fails on them. Pin with
# TOVREL_PIN_CPU as for bench/idle_cpu.sh; BIN_DIR as there (native or Wine).
#   bench/idle_floor.sh BIN_DIR [RUNS] [SECONDS]
set -euo pipefail

bin_dir=$1
runs=${2:-5}
seconds=${3:-10}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

for run in $(seq "$runs"); do
  line=$(TOVREL_IDLE_REDRAW=1 "$(dirname "$0")/idle_cpu.sh" "$bin_dir" "$seconds" play |
         grep -m 1 'run times, .*(ms):') || { echo "run $run: no figures" >&2; continue; }
  echo "run $run:${line#*:}"
  # "game G  bare timer B  redrawing floor R" -> "G B R"
  echo "$line" | sed 's/.*game \([0-9.]*\) *bare timer \([0-9.]*\) *redrawing floor \([0-9.]*\).*/\1 \2 \3/' \
    >>"$rows"
done

summarise() {
  local label=$1 column=$2
  awk -v c="$column" '{
      g = $1; b = $2; r = $3
      v = c == 1 ? g : c == 2 ? b : c == 3 ? r : c == 4 ? g / b : c == 5 ? r / b : g / r
      print v
    }' "$rows" | sort -g | awk -v label="$label" '
    { v[NR] = $1 }
    END {
      if (NR == 0) exit
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "  %-36s min %7.2f  median %7.2f  max %7.2f\n", label, v[1], median, v[NR]
    }'
}

echo "over $(wc -l <"$rows") runs of $seconds s, side by side:"
summarise "game run time (ms)" 1
summarise "bare timer run time (ms)" 2
summarise "redrawing floor run time (ms)" 3
summarise "game / bare" 4
summarise "redrawing floor / bare" 5
summarise "game / redrawing floor" 6
