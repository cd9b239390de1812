#!/usr/bin/env bash
# Writes cmake/tick_functions.txt, the functions of the program that an idle tick
# runs, which the build lays out together (cmake/TickLayout.cmake). They are the
# functions of tovrel_bench --rhythm whose instructions at least half of the idle
# ticks run, as bench/tick_lines.sh finds them, and of those only the ones that
# tovrel itself has (the benchmark's own scripted seams are left out). Run it on a
# build with symbols (RelWithDebInfo) whenever the tick's code has changed much;
# it prints tick_lines.sh's figures on the way (a few minutes).
#   bench/tick_functions.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
list="$TOVREL_ROOT/cmake/tick_functions.txt"
found=$(mktemp)
trap 'rm -f "$found"' EXIT

TOVREL_TICK_CODE=$found "$(dirname "$0")/tick_lines.sh" "$bin_dir" 10
{
  echo "# The functions that an idle tick runs, in the order of their addresses in the"
  echo "# build they were found in; made by bench/tick_functions.sh, read by"
  echo "# cmake/TickLayout.cmake."
  nm --defined-only "$bin_dir/tovrel" | awk 'NR == FNR { kept[$3] = 1; next } $1 in kept' - "$found"
} >"$list"
echo "$(grep -vc '^#' "$list") functions written to $list"
