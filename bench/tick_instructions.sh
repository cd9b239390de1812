#!/usr/bin/env bash
# The instructions that an idle tick of the native build costs, step by step:
# tovrel_bench --rhythm plays a shown, idle game on its real 50 ms timer under
# callgrind for SECONDS (10 unless told), and the inclusive instructions of each
# step of a tick's drawing, counted only inside the timer's events, are divided
# by the ticks it ran. Needs a Release build with debug information (-g), so that
# the steps keep their names. Prints figures; never fails on them.
#   bench/tick_instructions.sh BIN_DIR [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-10}
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

start_display
valgrind --tool=callgrind --callgrind-out-file="$work/out" \
  --toggle-collect='Form1::Timer1_Timer()' \
  "$bin_dir/tovrel_bench" --rhythm "$seconds" >"$work/stdout" 2>"$work/stderr"
ticks=$(sed -n 's/^rhythm: \([0-9]*\) ticks.*/\1/p' "$work/stdout")
[ -n "$ticks" ] && [ "$ticks" -gt 0 ] || { echo "no ticks ran" >&2; cat "$work/stderr" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$work/out" 2>/dev/null >"$work/annotated"

# The inclusive count of the first function whose name matches PATTERN, a tick.
per_tick() {
  { grep -E -m 1 "$1" "$work/annotated" || true; } |
    awk -v t="$ticks" '{ gsub(",", "", $1); printf "%.0f", $1 / t }'
}

echo "instructions an idle tick (callgrind, $ticks ticks in $seconds s):"
while IFS='|' read -r label pattern; do
  value=$(per_tick "$pattern")
  printf '  %-44s %8s\n' "$label" "${value:-0}"
done <<'EOF'
the timer's event (GameTick and all)|Form1::Timer1_Timer\(\)
DrawBoard|Form1::DrawBoard\(\)
DrawRGNShape|mod_RGN_Proc::DrawRGNShape\(
  AddRGNShape (region, offset, union)|mod_RGN_Proc::AddRGNShape\(
  PaintRGNPicture (clip region, copy)|mod_RGN_Proc::PaintRGNPicture\(
  ExtCreateRegion|platform::gdi::ExtCreateRegion\(
  OffsetRgn|platform::gdi::OffsetRgn\(
  CombineRgn|platform::gdi::CombineRgn\(
  DeleteObject (region)|platform::gdi::DeleteObject\(platform::RegionHandle\)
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
the label's caption|platform::Label::SetCaption\(
EOF
