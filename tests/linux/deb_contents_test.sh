#!/usr/bin/env bash
# What the Debian package holds and declares: its control fields, every file
# with its owner and mode, a stripped game, a valid desktop entry, AppStream
# metadata that software centres accept, theme icons of the sizes their folders
# name, a man page that renders cleanly, plain UTF-8 read-me files, and nothing
# that lintian warns of, pedantic tags included.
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
  local fields
  fields="
Package        | ^tovrel$
Version        | ^$(expected_version)$
Architecture   | ^$(dpkg --print-architecture)$
Section        | ^games$
Priority       | ^optional$
Maintainer     | ^[^<>]+ <[^<>@]+@[^<>@]+>$
Installed-Size | ^[1-9][0-9]*$
Depends        | (^|, )libgtk-3-0( \(|,|$)
Depends        | (^|, )libgtk-layer-shell0( \(|,|$)
Depends        | (^|, )fonts-ipafont-gothic \| fonts-japanese-gothic(,|$)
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
-rw-r--r-- usr/share/icons/hicolor/64x64/apps/tovrel.png
-rw-r--r-- usr/share/icons/hicolor/128x128/apps/tovrel.png
-rw-r--r-- usr/share/icons/hicolor/256x256/apps/tovrel.png
-rw-r--r-- usr/share/metainfo/org.example.tovrel.metainfo.xml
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

# Each icon has the size its folder names and shows the Windows icon's 32-pixel
# art: both scaled down to the smaller of their sizes by area averaging, they
# differ by little (a picture moved by one pixel differs by 0.2, another picture
# by more). A size that the Windows icon holds is that picture unchanged, pixel
# for pixel. A multiple of 32 is the art in blocks, not blurred: it has no colour
# that the art lacks, and averaged back to 32 pixels it is the art exactly.
check_icons() {
  local ico="$TOVREL_ROOT/menu/Tovrel.ico"
  local art
  art="${ico}[$(identify -format '%p %w\n' "$ico" | awk '$2 == 32 { print $1; exit }')]"
  local art_colours
  art_colours=$(identify -format '%k' "$art")
  local png size side
  for png in "$root"/usr/share/icons/hicolor/*/apps/tovrel.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    side=${size%x*}
    [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$size/apps/tovrel.png is not $size"
    local small=$(( side < 32 ? side : 32 ))
    local distance
    distance=$(convert "$art" "$png" -scale "${small}x${small}!" -metric RMSE -compare \
                       -format '%[distortion]' info: 2>&1) || true
    awk -v d="$distance" 'BEGIN { exit !(d + 0 == d && d < 0.15) }' ||
      fail "$size/apps/tovrel.png does not show the Windows icon's picture (distance $distance)"
    local frame
    frame=$(identify -format '%p %wx%h\n' "$ico" | awk -v s="$size" '$2 == s { print $1; exit }')
    if [ -n "$frame" ]; then
      local differing
      differing=$(compare -metric AE "${ico}[$frame]" "$png" null: 2>&1) || true
      [ "$differing" = 0 ] || fail "$size/apps/tovrel.png differs from the Windows icon in $differing pixels"
    fi
    if [ $(( side % 32 )) -eq 0 ] && [ "$side" -gt 32 ]; then
      local colours averaged
      colours=$(identify -format '%k' "$png")
      averaged=$(convert "$png" -scale 32x32 png:- | compare -metric AE "$art" - null: 2>&1) || true
      [ "$colours" -le "$art_colours" ] && [ "$averaged" = 0 ] ||
        fail "$size/apps/tovrel.png is not the 32-pixel art in blocks ($colours colours, $averaged pixels off)"
    fi
  done
}

# The AppStream metadata that software centres list the game by: valid for
# appstreamcli, named after its id, launching the package's own desktop entry,
# releasing the package's version, in English and Japanese, under free licences.
check_appstream() {
  local files=("$root"/usr/share/metainfo/*.metainfo.xml)
  [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || { fail "no single metainfo file"; return; }
  METAINFO=${files[0]}
  appstreamcli validate --no-net "$METAINFO" >"$TEST_DIR/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$TEST_DIR/appstream.log")"
  # element | Perl regular expression its text must match (Japanese: kana or kanji)
  local elements
  elements="
id               | ^$(basename "$METAINFO" .metainfo.xml)$
id               | ^[a-z0-9]+(\.[a-z0-9_]+){2,}$
launchable       | ^tovrel\.desktop$
project_license  | ^MIT$
metadata_license | ^(FSFAP|CC0-1\.0|CC-BY-4\.0|MIT)$
release          | ^$(expected_version)$
summary          | ^[A-Z][ -~]{9,}$
summary[ja]      | [\p{Hiragana}\p{Katakana}\p{Han}]
description      | ^(?=.*rock-paper-scissors)[ -~×]{100,}$
description[ja]  | ^(?=.*じゃんけん).{50,}$
content_rating   | ^oars-1\.[01]$"
  check_fields "$elements" metainfo_text
  [ -f "$root/usr/share/applications/$(metainfo_text launchable)" ] ||
    fail "the metainfo launches $(metainfo_text launchable), which the package does not hold"
}

# The text of an element of the metainfo file, its paragraphs joined; "name[ja]"
# is its Japanese one, "release" the version of its release, "content_rating" the
# rating's type.
metainfo_text() {
  python3 - "$METAINFO" "$1" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
component = ET.parse(sys.argv[1]).getroot()
name, lang = re.fullmatch(r"([a-z_]+)(?:\[(\w+)\])?", sys.argv[2]).groups()
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
def in_lang(element):
    return element.get(LANG) == lang
if name == "release":
    print(component.find("releases/release").get("version"))
elif name == "content_rating":
    print(component.find("content_rating").get("type"))
elif name == "description":
    print(" ".join(" ".join(p.text.split()) for p in component.find("description") if in_lang(p)))
else:
    print(" ".join(e.text.strip() for e in component.findall(name) if in_lang(e)))
PY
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
  # shellcheck disable=SC2088  # the text as the page prints it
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
    # shellcheck disable=SC2088,SC2016  # the texts as the read-me prints them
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
  lintian --pedantic --fail-on error,warning,pedantic --display-info "$deb" >"$TEST_DIR/lintian.log" 2>&1 ||
    fail "lintian found errors, warnings or pedantic tags"
  grep -E '^[EWI]: ' "$TEST_DIR/lintian.log" || true
}

check_control_fields
check_file_list
check_game_binary
check_desktop_entry
check_appstream
check_icons
check_man_page
check_read_me_files
check_lintian
finish_test
