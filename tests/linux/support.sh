# shellcheck shell=bash
# Helpers for the shell tests of the release packages (the Debian package, the
# Windows zip). Sourced, not run.

set -euo pipefail

# shellcheck disable=SC2034  # for the tests that source this file
TOVREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FAILURES=0

# Reports a failed check and lets the test go on, so that one run shows every
# fault; finish_test turns them into the exit status.
fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

finish_test() {
  if [ "$FAILURES" -gt 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# A fresh temporary folder in TEST_DIR, removed when the test ends.
make_test_dir() {
  TEST_DIR=$(mktemp -d)
  trap cleanup_test EXIT
}

cleanup_test() {
  if [ -n "${GAME_PID:-}" ]; then kill "$GAME_PID" 2>/dev/null || true; fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$TEST_DIR"
}

# The version the package must carry: the one CMake builds, which CMake hands the
# tests in TOVREL_VERSION.
expected_version() {
  echo "${TOVREL_VERSION:?TOVREL_VERSION is not set (CTest sets it)}"
}
