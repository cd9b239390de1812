#!/usr/bin/env bash
# The Windows zip as a player downloads it: its entries in one order, with fixed
# modes, the commit's time and nothing of the machine that packed them; inside it
# an executable whose link time is the commit's and which carries the icon file's
# images, its version and its manifest; and a second zip, packed in a build folder
# of its own, at another time, in another time zone and with another umask, the
# same file byte for byte.
#   tests/win32/zip_test.sh ZIP     (test.sh names the zip in TOVREL_RELEASE_ZIP)
source "$(dirname "$0")/../linux/support.sh"

zip_arg=${1:-${TOVREL_RELEASE_ZIP:-}}
if [ -z "$zip_arg" ]; then
  echo "no zip given and TOVREL_RELEASE_ZIP is not set (./test.sh sets it)"
  exit 77
fi
zip=$(realpath "$zip_arg")
folder="Tovrel-$(expected_version)"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$TOVREL_ROOT" log -1 --format=%ct)}
make_test_dir

check_entries() {
  [ "$(basename "$zip")" = "$folder-win64.zip" ] || fail "the zip is named $(basename "$zip")"
  local expected="drwxr-xr-x $folder/
-rw-r--r-- $folder/README-ja.txt
-rw-r--r-- $folder/README.txt
-rwxr-xr-x $folder/Tovrel.exe"
  local actual
  actual=$(zipinfo "$zip" | awk '/^[-d]/ { print $1, $NF }')
  [ "$actual" = "$expected" ] || fail "the entries differ (< expected, > in the zip):$(echo;
    diff <(echo "$expected") <(echo "$actual"))"
  # A zip keeps local times to two seconds, rounded up; packed in UTC.
  local time
  time=$(TZ=UTC date -d "@$(( (epoch + 1) / 2 * 2 ))" +%Y%m%d.%H%M%S)
  local times
  times=$(zipinfo -T "$zip" | awk '/^[-d]/ { print $(NF - 1) }' | sort -u)
  [ "$times" = "$time" ] || fail "the entries' times are ${times//$'\n'/ }, not the commit's $time"
  # No owner, no extra time stamps: nothing but the entries themselves.
  zipinfo -v "$zip" | grep 'length of extra field' | grep -qv ' 0 bytes' &&
    fail "an entry has an extra field"
  return 0
}

check_executable() {
  local exe="$TEST_DIR/Tovrel.exe"
  unzip -p "$zip" "$folder/Tovrel.exe" >"$exe"
  local pe_header link_time
  pe_header=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
  link_time=$(od -An -tu4 -j $((pe_header + 8)) -N 4 "$exe" | tr -d ' ')
  [ "$link_time" = "$epoch" ] || fail "the executable's link time is $link_time, not the commit's $epoch"

  local resources
  resources=$(wrestool -l "$exe")
  grep -q -- "--type=16 --name=1 " <<<"$resources" || fail "the executable has no version resource"
  grep -q -- "--type=24 --name=1 " <<<"$resources" || fail "the executable has no manifest"
  # Its icon is the icon file's: the same images, each the same pixels.
  # icotool names the images after the file, so both files are named alike.
  mkdir "$TEST_DIR/exe" "$TEST_DIR/exe-icon" "$TEST_DIR/file-icon"
  local icon="$TEST_DIR/exe/Tovrel.ico"
  wrestool -x --type=14 --name=1 -o "$icon" "$exe" || { fail "the executable has no icon 1"; return; }
  icotool -x -o "$TEST_DIR/exe-icon" "$icon"
  icotool -x -o "$TEST_DIR/file-icon" "$TOVREL_ROOT/menu/Tovrel.ico"
  local sizes
  sizes=$(icotool -l "$icon" | grep -o -- '--width=[0-9]*' | cut -d= -f2 | sort -n | xargs)
  [ "$sizes" = "16 32 48 256" ] || fail "the executable's icon has the sizes $sizes"
  diff -r "$TEST_DIR/file-icon" "$TEST_DIR/exe-icon" >/dev/null ||
    fail "the executable's icon differs from menu/Tovrel.ico"
}

check_packed_again_alike() {
  mkdir -p "$TEST_DIR/elsewhere"
  sleep 1
  local second
  second=$(cd "$TEST_DIR/elsewhere" && umask 077 && TZ=Asia/Tokyo \
           bash -c 'source "$1/scripts/common.sh" && package_zip "$2"' _ "$TOVREL_ROOT" "$TEST_DIR/second")
  if ! cmp -s "$zip" "$second"; then
    fail "a second zip, packed in $TEST_DIR/second, differs"
    diff <(zipinfo -v "$zip" | tail -n +2) <(zipinfo -v "$second" | tail -n +2) >&2 || true
  fi
}

check_entries
check_executable
check_packed_again_alike
finish_test
