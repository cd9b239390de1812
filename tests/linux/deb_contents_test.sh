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

check_control_fields() {
  # field | extended regular expression its value must match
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
  local field pattern value
  while IFS='|' read -r field pattern; do
    field=${field// /}
    [ -n "$field" ] || continue
    pattern=${pattern# }
    value=$(dpkg-deb --field "$deb" "$field" | head -n 1)
    grep -Eq -- "$pattern" <<<"$value" || fail "$field is '$value', expected /$pattern/"
  done <<<"$fields"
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
  local game="$root/usr/games/tovrel"
  readelf --sections "$game" | grep -q '\.symtab' && fail "usr/games/tovrel is not stripped"
  readelf --sections "$game" | grep -q '\.comment' && fail "usr/games/tovrel keeps its .comment section"
  return 0
}

check_desktop_entry() {
  local entry="$root/usr/share/applications/tovrel.desktop"
  desktop-file-validate "$entry" >"$TEST_DIR/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$TEST_DIR/desktop.log")"
  local exec icon
  exec=$(sed -n 's/^Exec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$root$exec" ] || fail "the desktop entry starts $exec, which the package does not hold"
  [ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] ||
    fail "the desktop entry names the icon $icon, which the package does not hold"
}

# Each icon has the size its folder names; a size that the Windows icon holds is
# that picture unchanged, pixel for pixel.
check_icons() {
  local ico="$TOVREL_ROOT/menu/Tovrel.ico"
  local png size frame
  for png in "$root"/usr/share/icons/hicolor/*/apps/tovrel.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$size/apps/tovrel.png is not $size"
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

check_read_me_files() {
  local file
  for file in README.txt README-ja.txt; do
    local path="$root/usr/share/doc/tovrel/$file"
    [ "$(head -c 3 "$path" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "$file starts with a byte-order mark"
    grep -q $'\r' "$path" && fail "$file has CRLF line ends"
    iconv -f UTF-8 -t UTF-8 "$path" >/dev/null 2>&1 || fail "$file is not UTF-8"
  done
  return 0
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
