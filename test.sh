#!/usr/bin/env bash
# Installs what is missing, builds both programs and their tests, and runs every
# test on virtual displays: the native Linux build's, then the Windows build's under
# Wine. Exits non-zero on any failure. Arguments go to both ctest runs.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
# The tests pick the scale they run at; the caller's desktop setting stays out.
unset GDK_SCALE GDK_DPI_SCALE

BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
NATIVE_DIR=${TOVREL_NATIVE_BUILD_DIR:-$TOVREL_ROOT/build-linux}
install_packages
build_native "$NATIVE_DIR" -DCMAKE_BUILD_TYPE=Debug -DTOVREL_BUILD_TESTS=ON
# The Windows build's tests compare its profile functions with the native build's.
build_windows "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DTOVREL_BUILD_TESTS=ON \
              -DTOVREL_NATIVE_BUILD_DIR="$NATIVE_DIR"
# The release package too: its executable is checked like a player's download.
release_zip=$(package_zip "$BUILD_DIR")
release_dir=$(dirname "$release_zip")/release/$(basename "$release_zip" -win64.zip)
export TOVREL_RELEASE_EXE="Z:${release_dir}/Tovrel.exe" TOVREL_RELEASE_ZIP="$release_zip"

trap 'stop_wine; stop_display' EXIT

echo "The native Linux build:"
start_display
(cd "$NATIVE_DIR" && ctest --output-on-failure -j "$(nproc)" "$@")
if [ $# -eq 0 ]; then
  echo "The version box on a screen of GDK scale 2:"
  (cd "$NATIVE_DIR" && GDK_SCALE=2 ctest --output-on-failure -R 'VersionBox\.')
fi
stop_display

echo "The Windows build under Wine:"
cd "$BUILD_DIR"

# Runs ctest on a fresh virtual display of the given size, in the Wine prefix of the
# density TOVREL_DPI (96 unless set). Wine binds its desktop to one display, so each
# display gets a fresh Wine server.
run_on_screen() {
  local screen=$1; shift
  stop_wine
  stop_display
  TOVREL_SCREEN=$screen start_display
  use_wine_prefix "$BUILD_DIR" "${TOVREL_DPI:-96}"
  ctest --output-on-failure "$@"
}

# Runs ctest under openbox with panels along the left and bottom edges. They go up
# before Wine starts, since Wine reads the work area only then.
run_beside_panels() {
  stop_wine
  stop_display
  start_display
  local ready
  ready=$(mktemp)
  /usr/bin/python3 "$TOVREL_ROOT/tests/linux/e2e/panels.py" left:60 bottom:40 >"$ready" &
  local panels=$!
  for _ in $(seq 100); do
    grep -q ready "$ready" && break
    sleep 0.1
  done
  echo "Work area: $(cat "$ready")"
  grep -q ready "$ready" || { echo "The panels did not come up" >&2; rm -f "$ready"; return 1; }
  rm -f "$ready"
  use_wine_prefix "$BUILD_DIR"
  ctest --output-on-failure "$@"
  kill "$panels"
}

if [ $# -eq 0 ]; then
  # The strip on a screen smaller than itself and on a larger one.
  for screen in 400x300x24 1280x1024x24; do
    echo "Screen $screen:"
    run_on_screen "$screen" -R 'EndToEnd\.StripIsDockedAndPlaysOnAnyScreen'
  done
  echo "Panels on the left and at the bottom:"
  run_beside_panels -R 'EndToEnd\.StripIsDockedAndPlaysOnAnyScreen'
  # The strip and the version box on denser screens.
  for dpi in 144 192; do
    echo "Screen of $dpi dots per inch:"
    TOVREL_DPI=$dpi run_on_screen 1024x768x24 -R 'ScaledScreen\.|VersionBox\.'
  done
  # Twice the strip is 992 pixels wide: on a screen narrower than that the strip
  # keeps its scale of 1.
  echo "Screen of 192 dots per inch, 800 pixels wide:"
  TOVREL_DPI=192 run_on_screen 800x600x24 -R 'ScaledScreen\.'
fi
run_on_screen 1024x768x24 -j "$(nproc)" "$@"
