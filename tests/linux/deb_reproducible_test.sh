#!/usr/bin/env bash
# Two builds of the package from the same binary and sources are the same file,
# byte for byte, even when made at another time, in another time zone and
# folder, and with a stricter umask.
#   tests/linux/deb_reproducible_test.sh BINARY
source "$(dirname "$0")/support.sh"

binary=$(realpath "$1")
make_test_dir
package="$TOVREL_ROOT/scripts/package_deb.sh"

first=$("$package" "$binary" "$(expected_version)" "$TEST_DIR/first" 2>/dev/null)
sleep 1
mkdir -p "$TEST_DIR/elsewhere"
second=$(cd "$TEST_DIR/elsewhere" && umask 077 && TZ=Asia/Tokyo "$package" "$binary" "$(expected_version)" "$TEST_DIR/second" 2>/dev/null)

if ! cmp -s "$first" "$second"; then
  fail "the two builds differ"
  diff <(dpkg-deb --contents "$first") <(dpkg-deb --contents "$second") >&2 || true
  diff <(dpkg-deb --info "$first") <(dpkg-deb --info "$second") >&2 || true
fi
finish_test
