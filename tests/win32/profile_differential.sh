#!/usr/bin/env bash
# Runs the native Linux build's comparison of its profile functions with Windows'
# own, which drives the Windows probe under Wine (TOVREL_WINE, TOVREL_PROFILE_PROBE).
# Skips, saying what is missing, when no native build is named or it lacks the
# comparison program.
#   tests/win32/profile_differential.sh NATIVE_BUILD_DIR
native_dir=${1:-}
if [ -z "$native_dir" ]; then
  echo "no native Linux build was named: configure this build with" \
       "-DTOVREL_NATIVE_BUILD_DIR=<a native build with -DTOVREL_BUILD_TESTS=ON> (./test.sh does)"
  exit 77
fi
program=$native_dir/bin/tovrel_profile_differential
if [ ! -x "$program" ]; then
  echo "$program is missing: build $native_dir with -DTOVREL_BUILD_TESTS=ON first"
  exit 77
fi
exec "$program"
