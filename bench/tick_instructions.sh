#!/usr/bin/env bash
# The instructions that an idle tick of the native build costs, step by step:
# tovrel_bench --rhythm plays a shown, idle game on its real 50 ms timer under
# callgrind, counting only inside the timer's events, once for WARMUP seconds (3
# unless told) and once for WARMUP + SECONDS (10 unless told). The difference of
# each step's inclusive instructions over the difference of the ticks is what a
# tick costs once the first paint and the fonts are behind it. Needs a Release
# build with debug information (-g), so that the steps keep their names, and
# valgrind (Debian's package of that name). Then the same for the two floors,
# tovrel_bench --bare-timer (focus and 18 keys a tick) and --bare-timer --redraw
# (the idle board redrawn as well, nothing skipped), counting only inside their
# tick, and the ratios of the three. Prints figures; never fails on them.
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

game_tick=$(per_tick 'Form1::Timer1_Timer\(\)')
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

# The floors: the instructions of their tick function alone, over a run of the
# given seconds, into $work/<name> (<name>.annotated, <name>.out with the ticks).
count_floor() {
  local name=$1 length=$2; shift 2
  valgrind --tool=callgrind --callgrind-out-file="$work/$name" \
    --toggle-collect='*BareTimerTick*' \
    "$bin_dir/tovrel_bench" --bare-timer "$length" "$@" >"$work/$name.out" 2>"$work/$name.stderr"
  callgrind_annotate --inclusive=yes --threshold=100 "$work/$name" 2>/dev/null \
    >"$work/$name.annotated"
}

floor_ticks() {
  sed -n 's/^bare timer: \([0-9]*\) ticks in.*/\1/p' "$work/$1.out"
}

# What a floor's tick costs for the step matching PATTERN: the difference of the
# longer and the shorter run over the difference of their ticks.
floor_per_tick() {
  local name=$1 pattern=$2 long short ticks
  long=$(count_in "$name-long" "$pattern")
  short=$(count_in "$name-short" "$pattern")
  ticks=$(($(floor_ticks "$name-long") - $(floor_ticks "$name-short")))
  awk -v l="${long:-0}" -v s="${short:-0}" -v t="$ticks" 'BEGIN { if (t > 0) printf "%.0f", (l - s) / t }'
}

for floor in bare redraw; do
  options=()
  [ "$floor" = bare ] || options=(--redraw)
  count_floor "$floor-short" "$warmup" "${options[@]}"
  count_floor "$floor-long" "$((warmup + seconds))" "${options[@]}"
done
bare_tick=$(floor_per_tick bare 'BareTimerTick\(')
redraw_tick=$(floor_per_tick redraw 'BareTimerTick\(')
echo "instructions a tick of the floors (callgrind, $seconds s after $warmup s):"
printf '  %-44s %8s\n' "bare timer (focus, 18 keys)" "${bare_tick:-0}"
printf '  %-44s %8s\n' "redrawing floor (the same, and the board)" "${redraw_tick:-0}"
while IFS='|' read -r label pattern; do
  value=$(floor_per_tick redraw "$pattern")
  printf '  %-44s %8s\n' "$label" "${value:-0}"
done <<'EOF'
  DrawFloor|bench::DrawFloor\(
    cairo_region_create_rectangles|:cairo_region_create_rectangles \[
    gdk_cairo_region (the clips' paths)|:gdk_cairo_region \[
    cairo_clip|:cairo_clip \[
    cairo_paint (copies, and the repaint's)|:cairo_paint \[
    cairo_region_union|:cairo_region_union \[
    XShapeCombineRectangles (both shapes)|:XShapeCombineRectangles \[
    gtk_widget_queue_draw|:gtk_widget_queue_draw \[
    DoEvents (the repaint)|platform::App::DoEvents\(
EOF
awk -v g="${game_tick:-0}" -v b="${bare_tick:-0}" -v r="${redraw_tick:-0}" 'BEGIN {
  if (b > 0 && r > 0)
    printf "  ratios: game / bare %.2f  redrawing floor / bare %.2f  game / redrawing floor %.2f\n",
           g / b, r / b, g / r
}'
