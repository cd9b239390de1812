#!/usr/bin/env bash
# The packaged game starts from the unpacked package alone, on a fresh display:
# the strip, a mapped window "Form1" of 496 x 56 pixels, appears.
#   tests/linux/deb_starts_test.sh PACKAGE.deb
source "$(dirname "$0")/support.sh"
source "$TOVREL_ROOT/scripts/common.sh"  # start_display

deb=$(realpath "$1")
make_test_dir
dpkg-deb -x "$deb" "$TEST_DIR/root"
start_display

# A home of its own, so that no settings file of the player's is read or changed.
mkdir -p "$TEST_DIR/home"
HOME="$TEST_DIR/home" XDG_CONFIG_HOME="$TEST_DIR/home/.config" \
  "$TEST_DIR/root/usr/games/tovrel" >"$TEST_DIR/game.log" 2>&1 &
GAME_PID=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done

if [ -z "$window" ]; then
  fail "no visible window named Form1 on $DISPLAY"
  if ! kill -0 "$GAME_PID" 2>/dev/null; then
    wait "$GAME_PID" && status=0 || status=$?
    fail "the game ended at start-up with status $status"
  fi
  cat "$TEST_DIR/game.log" >&2
else
  info=$(xwininfo -id "$window")
  size=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }' <<<"$info")
  [ "$size" = 496x56 ] || fail "the strip is $size, not 496x56"
  grep -q 'Map State: IsViewable' <<<"$info" || fail "the strip is not viewable"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while its strip was shown"
fi
finish_test
