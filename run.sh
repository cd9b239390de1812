#!/usr/bin/env bash
# Installs what is missing, builds Tovrel and starts it. Without a display it
# starts a virtual one and saves a screenshot of the strip.
#   ./run.sh             the native Linux program (GTK 3), build-linux/bin/tovrel
#   ./run.sh --windows   Tovrel.exe, cross-built with MinGW-w64, under Wine with a
#                        Japanese locale
#   ./run.sh --deb       the Debian package build/tovrel_1.0.0_amd64.deb, for
#                        installing the game on Linux
#   ./run.sh --release [linux | windows]
#                        the release packages instead: the Debian package (linux),
#                        the stripped Tovrel.exe with its read-me files in
#                        build/Tovrel-1.0.0-win64.zip (windows), or both
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
NATIVE_DIR=${TOVREL_NATIVE_BUILD_DIR:-$TOVREL_ROOT/build-linux}

usage() {
  echo "usage: $0 [--windows | --deb | --release [linux | windows]]" >&2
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

# Waits until the game shows its strip of 496 x 56 pixels, or a whole multiple of
# that on a scaled screen (up to 30 s; without xwininfo, three seconds), then says
# how to play and how to stop. On a virtual display nobody sees the strip: a
# screenshot of it is saved instead.
announce_strip() {
  local game=$1 shot=$2 i
  for i in $(seq 60); do
    kill -0 "$game" 2>/dev/null || return 0  # it ended already; wait says how
    if command -v xwininfo >/dev/null; then
      xwininfo -root -tree 2>/dev/null | grep -Eq ' (496x56|992x112|1488x168)\+' && break
    elif [ "$i" -ge 6 ]; then
      break
    fi
    sleep 0.5
  done
  if [ -n "$OWN_DISPLAY" ]; then
    import -window root "$shot"
    echo "No display was set: Tovrel runs on the virtual display $DISPLAY;"
    echo "a screenshot of the strip is in $shot."
  else
    echo "Tovrel is running: the strip at the bottom left of the screen."
  fi
  echo "  Click the strip, then press Space (or click \"Click!\") to start."
  echo "  Left, Down and Right queue rock, scissors and paper; Space fires the queue."
  echo "  Right-click the strip for the menu: the best score, the version box, 終了."
  echo "To stop: 終了 in the right-click menu, or Ctrl+C here."
}

run_native() {
  install_native_packages
  build_native "$NATIVE_DIR" -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=OFF
  ensure_display
  trap stop_display EXIT
  # The game keeps its settings file in the player's ~/.config/tovrel.
  "$NATIVE_DIR/bin/tovrel" &
  local game=$!
  announce_strip "$game" "$NATIVE_DIR/screenshot.png"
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
  announce_strip "$game" "$BUILD_DIR/screenshot.png"
  wait "$game"
}

make_deb() {
  install_deb_packages
  local deb
  deb=$(package_release_deb "$BUILD_DIR")
  echo "The Debian package is $deb; install it with: sudo apt install $deb"
}

make_zip() {
  install_zip_packages
  local zip
  zip=$(package_zip "$BUILD_DIR")
  echo "The Windows zip is $zip."
}

case "${1:-}" in
  "") run_native ;;
  --windows) [ $# -eq 1 ] || usage; run_windows ;;
  --deb) [ $# -eq 1 ] || usage; make_deb ;;
  --release)
    [ $# -le 2 ] || usage
    case "${2:-}" in
      linux) make_deb ;;
      windows) make_zip ;;
      "") make_deb; make_zip ;;
      *) usage ;;
    esac ;;
  *) usage ;;
esac
