#!/usr/bin/env bash
# Runs a Windows test program under Wine, as CMake's cross-compiling emulator.
# Once in a few thousand starts wine64 ends at once with a failure and prints
# nothing, before the program has run: a start takes Wine at least 300 ms here, so
# a failure within 50 ms cannot come from the program. Such a start is made once
# more, and said so on standard error; any other result is the program's own.
#   scripts/wine-test-run.sh PROGRAM.exe [ARGUMENTS...]
set -u
wine64=${TOVREL_WINE64:-/usr/lib/wine/wine64}
started=$(date +%s%N)
"$wine64" "$@"
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
if [ "$status" -ne 0 ] && [ "$elapsed_ms" -lt 50 ]; then
  echo "wine-test-run: wine64 ended with $status after $elapsed_ms ms, before the program ran; starting it once more" >&2
  exec "$wine64" "$@"
fi
exit "$status"
