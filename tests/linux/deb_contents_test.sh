#!/usr/bin/env bash
# What the Debian package holds and declares: its control fields, every file
# with its owner and mode, a stripped game, a valid desktop entry, theme icons of
# the sizes their folders name, a man page that renders cleanly, plain UTF-8
# read-me files, and no error from lintian.
#   tests/linux/deb_contents_test.sh PACKAGE.deb
source "$(dirname "$0")/support.sh"

deb=$(realpath "$1")
make_test_dir
root="$TEST_DIR/root"
dpkg-deb -x "$deb" "$root"

# Checks a table of "field | Perl regular expression" against the values
# that the named function prints for each field.
check_fields() {
  local table=$1 value_of=$2 field pattern value
  while IFS='|' read -r field pattern; do
    field=${field// /}
    [ -n "$field" ] || continue
    pattern=${pattern# }
    value=$("$value_of" "$field")
    LC_ALL=C.UTF-8 grep -Pq -- "$pattern" <<<"$value" || fail "$field is '$value', expected /$pattern/"
  done <<<"$table"
}

control_field() {
  dpkg-deb --field "$deb" "$1" | head -n 1
}

check_control_fields() {
  # field | Perl regular expression its value must match
  local fields="
Package        | ^tovrel$
Version        | ^$(expected_version)$
Architecture   | ^$(dpkg --print-architecture)$
Section        | ^games$
Priority       | ^optional$
Maintainer     | ^[^<>]+ <[^<>@]+@[^<>@]+>$
Installed-Size | ^[1-9][0-9]*$
Depends        | (^|, )libgtk-3-0( \(|,|$)
Recommends     | ^fonts-ipafont-gothic \| fonts-noto-cjk$
Description    | ^[a-z].{9,79}$"
  check_fields "$fields" control_field
  [ -n "$(dpkg-deb --field "$deb" Description | tail -n +2)" ] || fail "the Description has no paragraph below its first line"
  [ "$(basename "$deb")" = "tovrel_$(expected_version)_$(dpkg --print-architecture).deb" ] ||
    fail "the package file is named $(basename "$deb")"
}

# Every entry of the archive, directories included, with its mode and owner.
check_file_list() {
  local files="
-rwxr-xr-x usr/games/tovrel
-rw-r--r-- usr/share/applications/tovrel.desktop
-rw-r--r-- usr/share/doc/tovrel/README-ja.txt
-rw-r--r-- usr/share/doc/tovrel/README.txt
-rw-r--r-- usr/share/doc/tovrel/changelog.gz
-rw-r--r-- usr/share/doc/tovrel/copyright
-rw-r--r-- usr/share/icons/hicolor/16x16/apps/tovrel.png
-rw-r--r-- usr/share/icons/hicolor/32x32/apps/tovrel.png
-rw-r--r-- usr/share/icons/hicolor/48x48/apps/tovrel.png
-rw-r--r-- usr/share/man/man6/tovrel.6.gz"
  local expected actual
  expected=$(
    {
      grep -v '^$' <<<"$files" | sed 's|^\(\S*\) |\1 root/root ./|'
      grep -v '^$' <<<"$files" | awk '{ print $2 }' | while read -r path; do
        while [ "$path" != . ]; do path=$(dirname "$path"); echo "drwxr-xr-x root/root ./$path/"; done
      done
    } | sed 's|\./\./|./|' | sort -u -k3)
  actual=$(dpkg-deb --contents "$deb" | awk '{ print $1, $2, $6 }' | sort -k3)
  diff <(echo "$expected") <(echo "$actual") >"$TEST_DIR/list.diff" ||
    fail "the file list differs (< expected, > in the package):$(echo; cat "$TEST_DIR/list.diff")"
}

check_game_binary() {
  local sections
  sections=$(readelf --wide --sections "$root/usr/games/tovrel")
  grep -q '\.symtab' <<<"$sections" && fail "usr/games/tovrel is not stripped"
  grep -q '\.debug_' <<<"$sections" && fail "usr/games/tovrel keeps debugging information"
  grep -q '\.comment' <<<"$sections" && fail "usr/games/tovrel keeps its .comment section"
  return 0
}

check_desktop_entry() {
  local entry="$root/usr/share/applications/tovrel.desktop"
  desktop-file-validate "$entry" >"$TEST_DIR/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$TEST_DIR/desktop.log")"
  # key | Perl regular expression its value must match (Japanese: kana or kanji)
  local keys="
Type        | ^Application$
Name        | ^Tovrel$
Name[ja]    | [\p{Hiragana}\p{Katakana}\p{Han}]
Comment     | ^[A-Z][ -~]{9,}$
Comment[ja] | ^(?=.*[\p{Hiragana}\p{Katakana}\p{Han}]).{5,}$
Categories  | (^|;)Game;"
  check_fields "$keys" desktop_key
  local exec icon
  exec=$(desktop_key Exec)
  icon=$(desktop_key Icon)
  [ -x "$root$exec" ] || fail "the desktop entry starts $exec, which the package does not hold"
  [ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] ||
    fail "the desktop entry names the icon $icon, which the package does not hold"
}

desktop_key() {
  awk -v key="$1" 'index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' \
      "$root/usr/share/applications/tovrel.desktop"
}

# Each icon has the size its folder names and shows the Windows icon's art: both
# scaled down to the smaller of their sizes by area averaging, they differ by
# little (a picture moved by one pixel differs by 0.2, another picture by more).
# A size that the Windows icon holds is that picture unchanged, pixel for pixel.
check_icons() {
  local ico="$TOVREL_ROOT/menu/Tovrel.ico"
  local art art_size
  art=$(identify -format '%p %w\n' "$ico" | sort -k2,2n | tail -n 1)
  art_size=${art#* }
  local png size side
  for png in "$root"/usr/share/icons/hicolor/*/apps/tovrel.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$size/apps/tovrel.png is not $size"
    side=$(( ${size%x*} < art_size ? ${size%x*} : art_size ))
    local distance
    distance=$(convert "$ico[${art%% *}]" "$png" -scale "${side}x${side}!" -metric RMSE -compare \
                       -format '%[distortion]' info: 2>&1) || true
    awk -v d="$distance" 'BEGIN { exit !(d + 0 == d && d < 0.15) }' ||
      fail "$size/apps/tovrel.png does not show the Windows icon's picture (distance $distance)"
    local frame
    frame=$(identify -format '%p %wx%h\n' "$ico" | awk -v s="$size" '$2 == s { print $1; exit }')
    if [ -n "$frame" ]; then
      local differing
      differing=$(compare -metric AE "$ico[$frame]" "$png" null: 2>&1) || true
      [ "$differing" = 0 ] || fail "$size/apps/tovrel.png differs from the Windows icon in $differing pixels"
    fi
  done
}

check_man_page() {
  local page="$root/usr/share/man/man6/tovrel.6.gz"
  gzip --test "$page" || fail "tovrel.6.gz is not a valid gzip file"
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
  local text
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  grep -q '@[A-Z]*@' <<<"$text" && fail "the man page keeps a placeholder: $(grep -o '@[A-Z]*@' <<<"$text" | head -n 1)"
  grep -q "Tovrel $(expected_version)" <<<"$text" || fail "the man page does not name Tovrel $(expected_version)"
  grep -q '~/.config/tovrel/Tovrel.ini' <<<"$text" || fail "the man page does not name the settings file"
}

# Plain UTF-8 lines, each read-me in its language, and both tell a Linux player
# how to install the package and where the best score is kept.
check_read_me_files() {
  local file
  for file in README.txt README-ja.txt; do
    local path="$root/usr/share/doc/tovrel/$file"
    [ "$(head -c 3 "$path" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "$file starts with a byte-order mark"
    grep -q $'\r' "$path" && fail "$file has CRLF line ends"
    iconv -f UTF-8 -t UTF-8 "$path" >/dev/null 2>&1 || fail "$file is not UTF-8"
    local text
    for text in "apt install ./$(basename "$deb")" '~/.config/tovrel/Tovrel.ini' '$XDG_CONFIG_HOME/tovrel/Tovrel.ini'; do
      grep -qF -- "$text" "$path" || fail "$file does not say '$text'"
    done
  done
  # The Japanese one is written in kana and kanji, the English one quotes a few.
  local japanese english
  japanese=$(japanese_letters "$root/usr/share/doc/tovrel/README-ja.txt")
  english=$(japanese_letters "$root/usr/share/doc/tovrel/README.txt")
  [ "$japanese" -ge 300 ] || fail "README-ja.txt holds only $japanese Japanese letters"
  [ "$english" -lt 50 ] || fail "README.txt holds $english Japanese letters"
}

japanese_letters() {
  { LC_ALL=C.UTF-8 grep -oP '[\p{Hiragana}\p{Katakana}\p{Han}]' "$1" || true; } | wc -l
}

check_lintian() {
  lintian --fail-on error --display-info "$deb" >"$TEST_DIR/lintian.log" 2>&1 ||
    fail "lintian found errors"
  grep -E '^[EWI]: ' "$TEST_DIR/lintian.log" || true
}

check_control_fields
check_file_list
check_game_binary
check_desktop_entry
check_icons
check_man_page
check_read_me_files
check_lintian
finish_test
