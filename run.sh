#!/usr/bin/env bash
# Installs what is missing, builds Tovrel and starts it. Without a display it
# starts a virtual one and saves a screenshot of the strip.
#   ./run.sh             the native Linux program (GTK 3), build-linux/bin/tovrel
#   ./run.sh --windows   Tovrel.exe, cross-built with MinGW-w64, under Wine with a
#                        Japanese locale
#   ./run.sh --release   makes both release packages instead: the stripped
#                        Tovrel.exe with its read-me files in
#                        build/Tovrel-1.0.0-win64.zip, and the Debian package
#                        build/tovrel_1.0.0_amd64.deb
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
NATIVE_DIR=${TOVREL_NATIVE_BUILD_DIR:-$TOVREL_ROOT/build-linux}

usage() {
  echo "usage: $0 [--windows | --release]" >&2
  exit 2
}

# Starts a virtual display when there is none; OWN_DISPLAY says so.
OWN_DISPLAY=
ensure_display() {
  if [ -z "${DISPLAY:-}" ]; then
    start_display
    OWN_DISPLAY=1
  fi
}

# On a virtual display nobody sees the strip: a screenshot shows it instead.
save_screenshot() {
  local shot=$1
  [ -n "$OWN_DISPLAY" ] || return 0
  sleep 3
  import -window root "$shot"
  echo "No display was set: Tovrel runs on the virtual display $DISPLAY."
  echo "Screenshot of the strip saved to $shot. Press Ctrl+C to stop."
}

run_native() {
  install_native_packages
  build_native "$NATIVE_DIR" -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=OFF
  ensure_display
  trap stop_display EXIT
  # The game keeps its settings file in the player's ~/.config/tovrel.
  "$NATIVE_DIR/bin/tovrel" &
  local game=$!
  save_screenshot "$NATIVE_DIR/screenshot.png"
  wait "$game"
}

run_windows() {
  install_windows_packages
  build_windows "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
  ensure_display
  trap 'stop_wine; stop_display' EXIT
  use_wine_prefix "$BUILD_DIR"
  # The game keeps its settings file beside the executable, so it runs from a
  # folder of its own inside the build folder.
  local game_dir="$BUILD_DIR/game"
  mkdir -p "$game_dir"
  cp "$BUILD_DIR/bin/Tovrel.exe" "$game_dir/"
  "$WINE64" "$game_dir/Tovrel.exe" &
  local game=$!
  save_screenshot "$BUILD_DIR/screenshot.png"
  wait "$game"
}

make_release() {
  install_release_packages
  package_zip "$BUILD_DIR"
  package_release_deb "$BUILD_DIR"
}

case "${1:-}" in
  "") run_native ;;
  --windows) run_windows ;;
  --release) make_release ;;
  *) usage ;;
esac
