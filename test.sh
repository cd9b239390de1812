#!/usr/bin/env bash
# Installs what is missing, builds Tovrel and its tests, and runs every test under
# Wine on a virtual display. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

BUILD_DIR=${TOVREL_BUILD_DIR:-$TOVREL_ROOT/build}
install_packages
build_tovrel "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DTOVREL_BUILD_TESTS=ON
# The release package too: its executable is checked like a player's download.
release_zip=$(package_release "$BUILD_DIR")
release_dir=$(dirname "$release_zip")/release/$(basename "$release_zip" -win64.zip)
export TOVREL_RELEASE_EXE="Z:${release_dir}/Tovrel.exe"

start_display
trap 'stop_wine; stop_display' EXIT
use_wine_prefix "$BUILD_DIR"

cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
