#!/usr/bin/env bash
# The instructions that an idle tick of the native build costs, step by step:
# tovrel_bench --rhythm plays a shown, idle game on its real 50 ms timer under
# callgrind, counting only inside the timer's events, once for WARMUP seconds (3
# unless told) and once for WARMUP + SECONDS (10 unless told). The difference of
# each step's inclusive instructions over the difference of the ticks is what a
# tick costs once the first paint and the fonts are behind it. Needs a Release
# build with debug information (-g), so that the steps keep their names, and
# valgrind (Debian's package of that name). Prints figures; never fails on them.
#   bench/tick_instructions.sh BIN_DIR [SECONDS] [WARMUP]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-10}
warmup=${3:-3}
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# Plays for the given seconds under callgrind into $work/<name>: the inclusive
# counts (<name>.annotated) and the number of the timer's events (<name>.ticks).
count_instructions() {
  local name=$1 length=$2
  valgrind --tool=callgrind --callgrind-out-file="$work/$name" \
    --toggle-collect='Form1::Timer1_Timer()' \
    "$bin_dir/tovrel_bench" --rhythm "$length" >/dev/null 2>"$work/$name.stderr"
  callgrind_annotate --inclusive=yes --threshold=100 "$work/$name" 2>/dev/null \
    >"$work/$name.annotated"
  callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$work/$name" 2>/dev/null \
    >"$work/$name.callers"
  { grep -B1 -m 1 '\*  .*Form1::Timer1_Timer()' "$work/$name.callers" || true; } |
    sed -n 's/.*(\([0-9]*\)x).*/\1/p' | head -n 1 >"$work/$name.ticks"
}

start_display
count_instructions short "$warmup"
count_instructions long "$((warmup + seconds))"
short_ticks=$(cat "$work/short.ticks")
long_ticks=$(cat "$work/long.ticks")
ticks=$((long_ticks - ${short_ticks:-0}))
[ "$ticks" -gt 0 ] || { echo "no ticks ran" >&2; cat "$work/long.stderr" >&2; exit 1; }

# The inclusive count of the first function whose name matches PATTERN in a run.
count_in() {
  { grep -E -m 1 "$2" "$work/$1.annotated" || true; } | awk '{ gsub(",", "", $1); print $1 + 0 }'
}

# What a tick of the longer run adds, for the step matching PATTERN.
per_tick() {
  local long short
  long=$(count_in long "$1")
  short=$(count_in short "$1")
  awk -v l="${long:-0}" -v s="${short:-0}" -v t="$ticks" 'BEGIN { printf "%.0f", (l - s) / t }'
}

echo "instructions an idle tick (callgrind, the $ticks ticks of $seconds s after $warmup s):"
while IFS='|' read -r label pattern; do
  value=$(per_tick "$pattern")
  printf '  %-44s %8s\n' "$label" "${value:-0}"
done <<'EOF'
the timer's event (GameTick and all)|Form1::Timer1_Timer\(\)
DrawBoard|Form1::DrawBoard\(\)
DrawRGNShape|mod_RGN_Proc::DrawRGNShape\(
  PaintRGNPicture (clip region, copy)|mod_RGN_Proc::PaintRGNPicture\(
  ExtCreateRegion|platform::gdi::ExtCreateRegion\(
  OffsetRgn|platform::gdi::OffsetRgn\(
  CombineRgn|platform::gdi::CombineRgn\(
  DeleteObject (region)|platform::gdi::DeleteObject\(platform::RegionHandle\)
  SelectClipRgn|platform::gdi::SelectClipRgn\(
  the Tag's handle read (ValInteger)|platform::ValInteger\(
  the Tag's mode read (Val)|platform::Val\(
  the Tag written (AppendText)|platform::AppendText\(
  CLng|platform::CLng\(
  IntDiv|platform::IntDiv\(
  Cls|platform::Form::Cls\(
  PaintPicture|platform::Form::PaintPicture\(
ApplyRGNCanvas|mod_RGN_Proc::ApplyRGNCanvas\(
  SetWindowRgn|platform::user::SetWindowRgn\(
  DoEvents|platform::App::DoEvents\(
    the held-back frames composed|platform::FormEvents::ComposePending\(platform::Form&\)
    the main loop's one look|platform::gtk::DispatchPendingOnce\(
      g_main_context_prepare|g_main_context_prepare
      g_main_context_check|g_main_context_check
the label's caption|platform::Label::SetCaption\(
EOF
