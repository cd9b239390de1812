#!/usr/bin/env bash
# Installs what is missing, builds Tovrel and starts it under Wine with a Japanese
# locale. Without a display it starts a virtual one and saves a screenshot.
#   ./run.sh --release   builds the optimised, stripped Tovrel.exe and packs it with
#                        its read-me files into build/Tovrel-1.0.0-win64.zip instead.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
install_packages

if [ "${1:-}" = "--release" ]; then
  package_release "$BUILD_DIR"
  exit 0
fi
build_tovrel "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release

own_display=
if [ -z "${DISPLAY:-}" ]; then
  start_display
  own_display=1
fi
trap 'stop_wine; stop_display' EXIT
use_wine_prefix "$BUILD_DIR"

# The game keeps its settings file beside the executable, so it runs from a folder
# of its own inside the build folder.
GAME_DIR="$BUILD_DIR/game"
mkdir -p "$GAME_DIR"
cp "$BUILD_DIR/bin/Tovrel.exe" "$GAME_DIR/"

"$WINE64" "$GAME_DIR/Tovrel.exe" &
GAME_PID=$!

if [ -n "$own_display" ]; then
  sleep 3
  SHOT="$BUILD_DIR/screenshot.png"
  import -window root "$SHOT"
  echo "No display was set: Tovrel runs on the virtual display $DISPLAY."
  echo "Screenshot of the strip saved to $SHOT. Press Ctrl+C to stop."
fi
wait "$GAME_PID"
