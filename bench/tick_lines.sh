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
# next, the main loop's look and wait included (the kernel's part not in it).
# Prints the median of each count over the ticks after the first WARMUP (20 unless
# told); never fails on them.
# Then where the code lies: the code lines that at least half of the counted ticks
# touch (the tick's code), and the pages they lie on, by the file they come from
# (the program, each library), read from the process's memory map; and for the
# program itself, by function, the most lines first. With TOVREL_TICK_CODE=FILE
# the idle game's tick functions in the program (their symbols, one a line, in
# the order of their first address) are written to FILE as well.
# Needs a build with symbols (RelWithDebInfo) and valgrind; lackey runs a program
# about a hundred times slower, so each run takes a few minutes, most of them the
# start-up.
#   bench/tick_lines.sh BIN_DIR [SECONDS] [WARMUP]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

bin_dir=$(realpath "$1")
seconds=${2:-10}
warmup=${3:-20}
bench="$bin_dir/tovrel_bench"
# valgrind maps a position-independent program at this address.
load_base=$((0x108000))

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
# lines, data pages and code pages, and its instructions. Writes to the file named
# second each code line that a counted tick touched ("L <its address in
# hexadecimal without the last two digits> <which quarter of those 256 bytes>
# <ticks that touched it>"), each instruction address likewise ("I <address>
# <ticks>") and the number of counted ticks ("ticks <n>").
count_ticks() {
  awk -v entry="$1" -v warmup="$warmup" -v code_lines="$2" '
    function hexdigit(c) { return index("0123456789abcdef", c) - 1 }
    function flush(   key) {
      if (ticks > 0 && ticks > warmup) {
        n++; dl[n] = c["DL"]; il[n] = c["IL"]; dp[n] = c["DP"]; ip[n] = c["IP"]; ins[n] = instructions
        for (key in code) hits[key]++
        for (key in run) ran[key]++
      }
      delete seen; delete c; delete code; delete run; instructions = 0; ticks++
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
      if (side == "I") { instructions++; run[address] = 1 }
      length_ = length(address)
      # A line is the address without its low 6 bits, a page without its low 12.
      line = substr(address, 1, length_ - 2) "." int(hexdigit(substr(address, length_ - 1, 1)) / 4)
      page = substr(address, 1, length_ - 3)
      if (!((side "L" line) in seen)) {
        seen[side "L" line] = 1; c[side "L"]++
        if (side == "I") code[substr(address, 1, length_ - 2) " " int(hexdigit(substr(address, length_ - 1, 1)) / 4)] = 1
      }
      if (!((side "P" page) in seen)) { seen[side "P" page] = 1; c[side "P"]++ }
    }
    END {
      for (key in hits) print "L", key, hits[key] > code_lines
      for (key in ran) print "I", key, ran[key] > code_lines
      print "ticks", n > code_lines
      if (n == 0) { print "  no ticks counted"; exit }
      printf "  %d ticks: data lines %d, code lines %d, data pages %d, code pages %d, instructions %d\n",
             n, median(dl, n), median(il, n), median(dp, n), median(ip, n), median(ins, n)
    }'
}

# Where the tick's code lies. Reads the memory map of the traced process (first
# file) and the code lines and their ticks that count_ticks wrote (second); prints
# the lines that at least half the counted ticks touch and their pages, by file
# and, for the program (the file mapped at load_base), by function; for the
# libraries by the nearest exported symbol at or before the code (their own
# functions have no symbols in the installed libraries). Writes the program's
# functions with such lines, mangled, to the file named third if any.
attribute_code() {
  awk -v load_base="$load_base" -v program="$bench" -v order="$3" '
    # Addresses are held as numbers, and the lines and pages made of them become
    # keys through "%.0f": awk would write a large number in six digits.
    function hex(s,   i, v) {
      s = tolower(s); v = 0
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    # The last exported function of library FILE that starts at or before ADDRESS
    # (counted from the file'"'"'s base), read with nm the first time it is asked for.
    function library_symbol(file, address,   command, n, lo, hi, mid) {
      if (!(file in exported)) {
        command = "nm -D --defined-only " file " 2>/dev/null | awk '"'"'$2 ~ /^[TtWiI]$/'"'"' | sort"
        n = 0
        while ((command | getline) > 0) { n++; lib_start[file, n] = hex($1); lib_name[file, n] = $3 }
        close(command); exported[file] = n
      }
      n = exported[file]
      if (n == 0 || lib_start[file, 1] > address) return "?"
      lo = 1; hi = n
      while (lo < hi) { mid = int((lo + hi + 1) / 2); if (lib_start[file, mid] <= address) lo = mid; else hi = mid - 1 }
      return lib_name[file, lo]
    }
    # The last symbol that starts at or before ADDRESS.
    function symbol_of(address,   lo, hi, mid) {
      lo = 1; hi = symbols
      if (symbols == 0 || start[1] > address) return ""
      while (lo < hi) { mid = int((lo + hi + 1) / 2); if (start[mid] <= address) lo = mid; else hi = mid - 1 }
      return lo
    }
    FILENAME == ARGV[1] {
      split($1, range, "-"); file = $6 == "" ? "[anonymous]" : $6
      maps++; from[maps] = hex(range[1]); to[maps] = hex(range[2]); path[maps] = file
      next
    }
    FILENAME == ARGV[2] {
      if ($1 == "ticks") ticks = $2
      else if ($1 == "L") { line_at[++lines] = hex($2) * 256 + $3 * 64; touched[lines] = $4 }
      else { instruction_at[++instructions] = hex($2); ran[instructions] = $3 }
      next
    }
    FILENAME == ARGV[3] { symbols++; start[symbols] = hex($1); end_[symbols] = start[symbols] + hex($2); name[symbols] = $3; next }
    FILENAME == ARGV[4] { pretty[FNR] = $0; next }
    END {
      for (i = 1; i <= lines; i++) {
        if (touched[i] * 2 < ticks) continue
        a = line_at[i]; file = "[unmapped]"
        for (m = 1; m <= maps; m++) if (a >= from[m] && a < to[m]) { file = path[m]; break }
        page = sprintf("%.0f", int(a / 4096))
        hot++; if (!(page in on_page)) { on_page[page] = 1; pages++ }
        file_lines[file]++; if (!((file, page) in file_page)) { file_page[file, page] = 1; file_pages[file]++ }
      }
      # The program'"'"'s functions by the instructions that half the ticks run: a line
      # that two functions share counts for each.
      for (m = 1; m <= maps; m++) if (path[m] == program) { low = low == "" || from[m] < low ? from[m] : low; if (to[m] > high) high = to[m] }
      for (m = 1; m <= maps; m++) if (!(path[m] in base) || from[m] < base[path[m]]) base[path[m]] = from[m]
      for (i = 1; i <= instructions; i++) {
        a = instruction_at[i]
        if (ran[i] * 2 < ticks) continue
        if (a < low || a >= high) {
          file = ""
          for (m = 1; m <= maps; m++) if (a >= from[m] && a < to[m]) { file = path[m]; break }
          if (file == "" || file ~ /^\[/) continue
          f = file; sub(/.*\//, "", f); f = f ": " library_symbol(file, a - base[file])
          line = sprintf("%.0f", int(a / 64))
          if (!((f, line) in lib_line)) { lib_line[f, line] = 1; lib_lines[f]++ }
          continue
        }
        s = symbol_of(a - load_base)
        if (s == "" || a - load_base >= end_[s]) s = 0
        line = sprintf("%.0f", int(a / 64)); page = sprintf("%.0f", int(a / 4096))
        if (!((s, line) in fn_line)) { fn_line[s, line] = 1; fn_lines[s]++ }
        if (!((s, page) in fn_page)) { fn_page[s, page] = 1; fn_pages[s]++ }
      }
      printf "  the tick'"'"'s code (lines that at least half of the %d ticks touch): %d lines on %d pages\n", ticks, hot, pages
      printf "  %6s %6s  %s\n", "lines", "pages", "file"
      for (f in file_lines) printf "  %6d %6d  %s\n", file_lines[f], file_pages[f], f | "sort -k1,1nr"
      close("sort -k1,1nr")
      functions = 0
      for (s in fn_lines) functions++
      printf "  in the program, %d functions:\n  %6s %6s  %s\n", functions, "lines", "pages", "function"
      for (s in fn_lines) printf "  %6d %6d  %s\n", fn_lines[s], fn_pages[s], s == 0 ? "[no symbol: the calls into libraries]" : pretty[s] | "sort -k1,1nr -k3"
      close("sort -k1,1nr -k3")
      printf "  in the libraries, by the nearest exported symbol (the first 30):\n  %6s  %s\n", "lines", "library: symbol"
      for (f in lib_lines) printf "  %6d  %s\n", lib_lines[f], f | "sort -k1,1nr -k2 | head -n 30"
      close("sort -k1,1nr -k2 | head -n 30")
      if (order != "") for (s in fn_lines) if (s != 0) printf "%012d %s\n", start[s], name[s] | "sort | cut -d\" \" -f2 >" order
    }' "$1" "$2" "$symbols" "$demangled"
}

# Runs tovrel_bench with the given options under lackey, counts its ticks and says
# where their code lies. The process's memory map is read every second while it
# runs (the libraries it opens late included); the last copy is the one used.
count_program() {
  local label=$1 entry=$2 order=$3; shift 3
  local work
  work=$(mktemp -d)
  echo "$label:"
  start_display
  mkfifo "$work/trace"
  count_ticks "$entry" "$work/code_lines" <"$work/trace" &
  local counter=$!
  valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$bench" "$@" 3>"$work/trace" >/dev/null 2>/dev/null &
  local traced=$!
  while kill -0 "$traced" 2>/dev/null; do
    cp "/proc/$traced/maps" "$work/maps.new" 2>/dev/null && mv "$work/maps.new" "$work/maps"
    sleep 1
  done
  wait "$traced" || true
  wait "$counter"
  stop_display
  attribute_code "$work/maps" "$work/code_lines" "$order"
  rm -rf "$work"
}

# The program's functions, "<address> <size> <mangled name>" sorted by address,
# and beside them, line for line, their names demangled.
symbols=$(mktemp)
demangled=$(mktemp)
trap 'stop_display; rm -f "$symbols" "$demangled"' EXIT
nm --defined-only -S "$bench" | awk 'NF == 4 && $3 ~ /^[tTwWi]$/ { print $1, $2, $4 }' | sort >"$symbols"
cut -d ' ' -f 3 "$symbols" | c++filt >"$demangled"

game_entry=$(entry_address 'Form1::Timer1_Timer()')
bare_entry=$(entry_address 'BareTimerTick(')
echo "memory touched a tick (valgrind lackey, $seconds s, the ticks after the first $warmup), medians:"
count_program "idle game (tovrel_bench --rhythm)" "$game_entry" "${TOVREL_TICK_CODE:-}" --rhythm "$seconds"
count_program "bare timer (tovrel_bench --bare-timer)" "$bare_entry" "" --bare-timer "$seconds"
