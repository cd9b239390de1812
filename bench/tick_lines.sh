#!/usr/bin/env bash
# The memory that an idle tick of the native build touches: how many distinct
# 64-byte lines and 4 KB pages of data and of code it reads or writes, next to the
# bare timer's. After the loop's 50 ms of sleep little of it is still in the
# processor's caches, so these counts weigh more in a tick's run time than its
# instructions do, and unlike the run time they do not move with the machine's
# load. tovrel_bench --rhythm (an idle game on its real 50 ms timer, nothing
# moving) and tovrel_bench --bare-timer each run for SECONDS (10 unless told)
# under valgrind's lackey, which prints every instruction fetch and data access;
# the trace is cut into ticks at the first instruction of the tick function
# (Form1::Timer1_Timer, BareTimerTick), so that a tick runs from one event to the
# next, the main loop's look and wait included (the kernel's part is not in it).
# Prints the median of each count over the ticks after the first WARMUP (20 unless
# told); never fails on them. Needs a build with symbols (RelWithDebInfo) and
# valgrind; lackey runs a program about a hundred times slower, so each run takes
# a few minutes, most of them the start-up.
# TOVREL_TICK_LINES_BY_MAPPING=1 also puts each line down to the mapping that
# holds it (the program's or a library's file, anonymous memory: under valgrind
# the heap), as the traced process's /proc/PID/maps lists them once the counted
# ticks begin, and prints the median code and data lines and pages of a tick of
# each mapping with 5 lines or more.
#   bench/tick_lines.sh BIN_DIR [SECONDS] [WARMUP]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-10}
warmup=${3:-20}
bench="$bin_dir/tovrel_bench"
# valgrind maps a position-independent program at this address.
load_base=$((0x108000))
trap 'stop_display' EXIT

# The address under valgrind of the first instruction of the function whose
# demangled name matches PATTERN, as lackey prints it (hexadecimal, 8 digits at
# least, lower case).
entry_address() {
  local offset
  offset=$(nm -C "$bench" | awk -v p="$1" '$2 ~ /^[tT]$/ && index($0, p) { print $1; exit }')
  [ -n "$offset" ] || { echo "no function $1 in $bench" >&2; return 1; }
  printf '%08x\n' $((load_base + 0x$offset))
}

# Reads lackey's trace ("I  addr,size", " L addr,size", " S ...", " M ...") on
# standard input and prints the medians of a tick's distinct data lines, code
# lines, data pages and code pages, and its instructions. With a second argument,
# the file that the traced process's maps are copied to, also each mapping's.
count_ticks() {
  awk -v entry="$1" -v warmup="$warmup" -v maps="${2:-}" '
    function hexdigit(c) { return index("0123456789abcdef", c) - 1 }
    function hexnumber(h,   i, v) {
      v = 0; h = tolower(h)
      for (i = 1; i <= length(h); i++) v = v * 16 + hexdigit(substr(h, i, 1))
      return v
    }
    # The mappings, read once: their first and last addresses and the name of
    # their file, or "[anonymous]".
    function read_maps(   record, f, range, name) {
      while ((getline record < maps) > 0) {
        split(record, f, " "); split(f[1], range, "-")
        name = f[6] == "" ? "[anonymous]" : f[6]; sub(/.*\//, "", name)
        mapped++; low[mapped] = hexnumber(range[1]); high[mapped] = hexnumber(range[2])
        what[mapped] = name
      }
      close(maps); maps_read = 1
    }
    # The mapping of a page (its address without the low 12 bits), found once.
    function mapping_of(page,   address, i) {
      if (page in page_mapping) return page_mapping[page]
      address = hexnumber(page) * 4096
      page_mapping[page] = "not in the maps read"
      for (i = 1; i <= mapped; i++) {
        if (address >= low[i] && address < high[i]) { page_mapping[page] = what[i]; break }
      }
      return page_mapping[page]
    }
    function flush(   key) {
      if (ticks > 0 && ticks > warmup) {
        n++; dl[n] = c["DL"]; il[n] = c["IL"]; dp[n] = c["DP"]; ip[n] = c["IP"]; ins[n] = instructions
        for (key in by_mapping) { mapping_keys[key] = 1; mapping_count[key, n] = by_mapping[key] }
      }
      delete seen; delete c; delete by_mapping; instructions = 0; ticks++
      if (maps != "" && !maps_read && ticks > warmup) read_maps()
    }
    function median(a, count,   i, j, t) {
      for (i = 2; i <= count; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
    }
    {
      kind = $1
      if (kind != "I" && kind != "L" && kind != "S" && kind != "M") next
      address = $2; sub(/,.*/, "", address)
      if (kind == "I" && address == entry) flush()
      if (ticks == 0) next
      side = kind == "I" ? "I" : "D"
      if (side == "I") instructions++
      length_ = length(address)
      # A line is the address without its low 6 bits, a page without its low 12.
      line = substr(address, 1, length_ - 2) "." int(hexdigit(substr(address, length_ - 1, 1)) / 4)
      page = substr(address, 1, length_ - 3)
      if (!((side "L" line) in seen)) {
        seen[side "L" line] = 1; c[side "L"]++
        if (maps_read) by_mapping[(side == "I" ? "code " : "data ") mapping_of(page) " lines"]++
      }
      if (!((side "P" page) in seen)) {
        seen[side "P" page] = 1; c[side "P"]++
        if (maps_read) by_mapping[(side == "I" ? "code " : "data ") mapping_of(page) " pages"]++
      }
    }
    END {
      if (n == 0) { print "  no ticks counted"; exit }
      printf "  %d ticks: data lines %d, code lines %d, data pages %d, code pages %d, instructions %d\n",
             n, median(dl, n), median(il, n), median(dp, n), median(ip, n), median(ins, n)
      if (!maps_read) exit
      print "  by mapping, medians of a tick:"
      fflush()
      sorter = "sort -t \"\t\" -k1,1nr"
      for (key in mapping_keys) {
        if (key !~ / lines$/) continue
        name = substr(key, 1, length(key) - 6)
        for (i = 1; i <= n; i++) { l[i] = mapping_count[key, i] + 0; p[i] = mapping_count[name " pages", i] + 0 }
        lines = median(l, n)
        if (lines >= 5) printf "%d\t    %-44s %5d lines %4d pages\n", lines, name, lines, median(p, n) | sorter
      }
      close(sorter)
    }' | cut -f 2-
}

# Runs tovrel_bench with the given options under lackey and counts its ticks.
count_program() {
  local label=$1 entry=$2; shift 2
  echo "$label:"
  start_display
  if [ "${TOVREL_TICK_LINES_BY_MAPPING:-0}" != 1 ]; then
    valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$bench" "$@" 3>&1 >/dev/null 2>/dev/null |
      count_ticks "$entry"
  else
    # The traced process's maps are copied until it ends; the counter reads the copy
    # once its counted ticks begin, when the libraries are all loaded.
    local work trace traced
    work=$(mktemp -d)
    trace=$work/trace
    mkfifo "$trace"
    count_ticks "$entry" "$work/maps" <"$trace" &
    local counter=$!
    valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$bench" "$@" 3>"$trace" >/dev/null 2>/dev/null &
    traced=$!
    while kill -0 "$traced" 2>/dev/null; do
      cat "/proc/$traced/maps" >"$work/maps.new" 2>/dev/null && mv "$work/maps.new" "$work/maps"
      sleep 5
    done
    wait "$traced" || true
    wait "$counter"
    rm -rf "$work"
  fi
  stop_display
}

game_entry=$(entry_address 'Form1::Timer1_Timer()')
bare_entry=$(entry_address 'BareTimerTick(')
echo "memory touched a tick (valgrind lackey, $seconds s, the ticks after the first $warmup), medians:"
count_program "idle game (tovrel_bench --rhythm)" "$game_entry" --rhythm "$seconds"
count_program "bare timer (tovrel_bench --bare-timer)" "$bare_entry" --bare-timer "$seconds"
