# shellcheck shell=bash
# What the Wine benchmarks share: finding a program of their own prefix by its
# name, and starting the game with a click on "Click!". Sourced, not run.

# The newest process called NAME that runs in this Wine prefix; other builds may
# run their own wineserver and game at the same time. A Wine program carries the
# prefix in its environment; wineserver works in the prefix's server folder,
# named after the prefix's device and inode.
pid_in_prefix() {
  local name=$1 pid
  for pid in $(pgrep -x "${name:0:15}" | sort -rn); do  # the kernel keeps 15 characters
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Waits for a visible window named Form1 and clicks "Click!" on it.
start_the_game() {
  local window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no visible window Form1 on $DISPLAY" >&2; return 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove "$((X + 10))" "$((Y + 8))" click 1
}
