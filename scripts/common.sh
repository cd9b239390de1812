# shellcheck shell=bash
# Shared set-up for run.sh and test.sh: packages, the Japanese locale, a virtual
# display, the Wine prefix, the two builds and their release packages. Sourced,
# not run.

TOVREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINE64=/usr/lib/wine/wine64
# package_deb and release_commit_time.
source "$TOVREL_ROOT/scripts/package_deb.sh"
WINESERVER=/usr/lib/wine/wineserver

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What the native game needs to be built and played: the compiler, CMake, GTK 3,
# pixman (the regions, used directly), fontconfig (which of a label's faces are
# installed), the X shape extension, gtk-layer-shell and the Wayland client library
# (the strip on Wayland compositors) and a Japanese font for its messages and menu.
TOVREL_NATIVE_PACKAGES=(cmake make g++ pkg-config libgtk-3-dev libpixman-1-dev libxext-dev
                        libgtk-layer-shell-dev libwayland-dev libfontconfig-dev
                        libharfbuzz-dev libfreetype-dev fonts-ipafont-gothic)
# Without a display run.sh shows the game on Xvfb and saves a screenshot of it.
TOVREL_HEADLESS_PACKAGES=(xvfb imagemagick)
# The Windows program: the MinGW-w64 cross compiler, Wine with a Japanese locale
# and the fonts the game's texts ask for, zip for the release.
TOVREL_WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine64 fonts-ipafont-gothic
                         fonts-ipafont-mincho fonts-liberation fonts-wine locales zip)
# The Debian package: dpkg-shlibdeps, dpkg-gencontrol and the icons made from the
# Windows icon.
TOVREL_DEB_PACKAGES=(dpkg-dev imagemagick)
# The checks of both release packages: the Debian package's tools, the reader of
# AppStream metadata, and icoutils, which reads an executable's resources.
TOVREL_RELEASE_CHECK_PACKAGES=(lintian desktop-file-utils appstream icoutils)

# Installs whatever the builds and the tests of both programs need and is not
# there yet.
install_packages() {
  local wanted=("${TOVREL_NATIVE_PACKAGES[@]}" "${TOVREL_HEADLESS_PACKAGES[@]}"
                "${TOVREL_WINDOWS_PACKAGES[@]}" xdotool x11-utils googletest)
  # The Debian package and its checks (the man page is rendered by man and col).
  wanted+=("${TOVREL_DEB_PACKAGES[@]}" "${TOVREL_RELEASE_CHECK_PACKAGES[@]}" man-db bsdextrautils)
  # The native end-to-end tests: X shapes, the accessibility bus and its reader.
  wanted+=(python3-xlib python3-pyatspi at-spi2-core dbus)
  wanted+=(openbox)  # a real window manager, with panels and workspaces
  # The desktops the strip is tried on, each with its own bar or panel.
  wanted+=(fluxbox xfwm4 xfce4-panel kwin-x11 mutter i3-wm i3status awesome)
  # Headless Wayland compositors with their bar, the screen reader (grim), the
  # keyboard (wtype), and Xwayland with xhost for the test's own X window.
  wanted+=(sway wayfire grim wtype xwayland x11-xserver-utils)
  wanted+=(libxtst-dev)  # the Linux in-process tests press keys through XTest
  wanted+=(wine)  # /usr/bin/wine: a Windows test starts a program by its Unix path
  wanted+=(shellcheck)   # the check of the project's shell scripts
  local purpose="to build both programs and run every test: compilers, GTK 3, Wine, Xvfb, the package tools"
  install_missing "${wanted[@]}"
  install_japanese_locale
  install_german_locale
}

# Only what building and starting the native game needs; the virtual display's
# packages when there is no display.
install_native_packages() {
  local wanted=("${TOVREL_NATIVE_PACKAGES[@]}")
  [ -n "${DISPLAY:-}" ] || wanted+=("${TOVREL_HEADLESS_PACKAGES[@]}")
  local purpose="to build and play the native game: the compiler, CMake, GTK 3 and a Japanese font"
  [ -n "${DISPLAY:-}" ] || purpose+=", and a virtual display, since none is set"
  install_missing "${wanted[@]}"
}

install_windows_packages() {
  local wanted=("${TOVREL_WINDOWS_PACKAGES[@]}")
  [ -n "${DISPLAY:-}" ] || wanted+=("${TOVREL_HEADLESS_PACKAGES[@]}")
  local purpose="to cross-build Tovrel.exe and play it under Wine: MinGW-w64, Wine and its fonts"
  [ -n "${DISPLAY:-}" ] || purpose+=", and a virtual display, since none is set"
  install_missing "${wanted[@]}"
  install_japanese_locale
}

# The Debian package: the native build and the Debian tools.
install_deb_packages() {
  local purpose="to build the native game and make its Debian package: the compiler, GTK 3, dpkg-dev"
  install_missing "${TOVREL_NATIVE_PACKAGES[@]}" "${TOVREL_DEB_PACKAGES[@]}"
}

# The Windows zip: the cross build.
install_zip_packages() {
  local purpose="to cross-build the optimised Tovrel.exe and pack its zip: MinGW-w64, zip"
  install_missing "${TOVREL_WINDOWS_PACKAGES[@]}"
}

# Installs the named Debian packages that are not installed yet through apt-get,
# saying first what they are for (the caller's `purpose`) and then, package by
# package, how far it has got; apt-get's own output goes to a log, shown when it fails.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing ${missing[*]} with apt-get${purpose:+, $purpose}."
  as_root apt-get update -qq
  local total log
  total=$(apt-get install -s "${missing[@]}" 2>/dev/null | grep -c '^Inst ' || true)
  log=$(mktemp)
  echo "apt-get installs $total packages in all, with what they depend on (log: $log)."
  if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" 2>&1 |
       tee "$log" | show_install_progress "$total"; then
    tail -n 20 "$log" >&2
    return 1
  fi
  rm -f "$log"
}

# Reads apt-get's output and shows how many of `total` packages are set up: on one
# line that is rewritten on a terminal, every tenth package otherwise.
show_install_progress() {
  awk -v total="$1" -v tty="$([ -t 1 ] && echo 1)" '
    /^Setting up / {
      n++
      if (tty) printf "\r  %d of %d packages set up", n, total
      else if (n % 10 == 0 || n == total) printf "  %d of %d packages set up\n", n, total
    }
    END { if (tty && n) print "" }'
}

# Wine runs the Windows program in a Japanese locale (code page 932).
install_japanese_locale() {
  install_locale ja_JP
}

# The tests read and write numbers under a locale whose decimal mark is a comma.
install_german_locale() {
  install_locale de_DE
}

install_locale() {
  if ! locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8$"; then
    echo "Generating the $1.UTF-8 locale"
    as_root localedef -i "$1" -f UTF-8 "$1.UTF-8"
  fi
}

# Starts Xvfb on a display number it picks itself (-displayfd), so that builds and
# tests started side by side never race for one, and exports DISPLAY. The server
# ends with the calling shell (see stop_display). -noreset: by default Xvfb resets
# itself whenever its last client leaves, and drops a client that connects during
# the reset, so a test started just as another ended could find no display.
start_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${TOVREL_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
       3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n=
  for _ in $(seq 100); do
    n=$(tr -dc '0-9' <"$number_file")
    [ -n "$n" ] && break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$n" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

stop_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# Exports the Wine environment for a prefix inside the build folder and creates the
# prefix once: Japanese locale (ANSI code page 932) and the two Japanese font names
# that Windows has, mapped to the IPA fonts. With a density in dots per inch other
# than 96 (144, 192), a prefix of its own whose desktop has that density. With
# TOVREL_WINE_LOCALE=en, a prefix of its own (wineprefix-en) in English, whose
# font mapper knows no Japanese font names, as an English Windows without its
# optional Japanese fonts.
use_wine_prefix() {
  local build_dir dpi=${2:-96} locale=${TOVREL_WINE_LOCALE:-ja}
  build_dir=$(cd "$1" && pwd)  # Wine takes only an absolute prefix
  export WINEPREFIX="$build_dir/wineprefix"
  [ "$dpi" = 96 ] || WINEPREFIX="$build_dir/wineprefix-${dpi}dpi"
  [ "$locale" = ja ] || WINEPREFIX="$WINEPREFIX-$locale"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=ja_JP.UTF-8
  [ "$locale" = ja ] || LANG=C.UTF-8
  export LC_ALL=$LANG
  if [ ! -f "$WINEPREFIX/.tovrel-ready" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    if [ "$locale" = ja ]; then
      "$WINE64" reg add "$key" /v 'ＭＳ ゴシック' /d IPAGothic /f >/dev/null 2>&1
      "$WINE64" reg add "$key" /v 'ＭＳ Ｐ明朝' /d IPAPMincho /f >/dev/null 2>&1
    fi
    "$WINE64" reg add "$key" /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1
    # Without a window manager Wine draws the captions and frames itself.
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    # A program that crashes ends at once instead of waiting in the debugger: the
    # debugger named here does not exist.
    local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    "$WINE64" reg add "$aedebug" /v Debugger /d tovrel-no-debugger /f >/dev/null 2>&1
    "$WINE64" reg add "$aedebug" /v Auto /d 1 /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.tovrel-ready"
  fi
  # Wine draws the marks on the caption buttons (the close button's X among them) as
  # letters of its Marlett font. Debian's Wine looks for its own fonts in
  # "<data folder>\../fonts", a path it cannot open, so it never reads
  # /usr/share/wine/fonts, and the close button shows a plain "r". The prefix's Fonts
  # folder it does read; checked on every run, so existing prefixes get the font too.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  # Wine's HID bus reads joysticks through SDL, whose event thread wakes every
  # millisecond in every prefix; the game reads no joystick, and those wake-ups
  # would fall on the processor that a measurement pins. Checked on every run, so
  # existing prefixes get it too: the registry is written when its server ends.
  if ! grep -q '^"Enable SDL"=dword:00000000' "$WINEPREFIX/system.reg" 2>/dev/null; then
    stop_wine
    "$WINE64" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' \
      /t REG_DWORD /d 0 /f >/dev/null 2>&1
    "$WINESERVER" -w
  fi
  "$WINESERVER" -p 2>/dev/null || true
  # Wine starts its services (and the desktop process) with the first program it
  # runs, and they inherit that program's output. Start them here with no output,
  # so that no later program's pipe stays open after it has ended.
  "$WINE64" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
  fi
}

# Builds the optimised executable in <build>/release, strips it and packs it with the
# read-me files into <build>/Tovrel-<version>-win64.zip. Prints the zip's path.
# Packed twice from the same commit, the zip is the same file byte for byte: the
# executable's link time and the time of every entry are SOURCE_DATE_EPOCH (the last
# commit's time unless it is set), the entries go in in one order with fixed modes,
# and no owner or extra time is stored.
package_zip() {
  local build_dir=$1
  local release_dir="$build_dir/release"
  # The build's progress goes to stderr: stdout is the zip's path alone.
  build_windows "$release_dir" -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=OFF >&2
  local version epoch
  version=$(built_version "$release_dir")
  epoch=${SOURCE_DATE_EPOCH:-$(release_commit_time)}
  local dist="$release_dir/Tovrel-$version"
  rm -rf "$dist"
  mkdir -p "$dist"
  x86_64-w64-mingw32-strip -o "$dist/Tovrel.exe" "$release_dir/bin/Tovrel.exe"
  set_pe_timestamp "$dist/Tovrel.exe" "$epoch"
  cp "$TOVREL_ROOT/docs/release/README.txt" "$TOVREL_ROOT/docs/release/README-ja.txt" "$dist/"
  chmod 755 "$dist" "$dist/Tovrel.exe"
  chmod 644 "$dist"/README*.txt
  touch --date="@$epoch" "$dist" "$dist"/*
  local zip_file
  zip_file="$(cd "$build_dir" && pwd)/Tovrel-$version-win64.zip"
  rm -f "$zip_file"
  # A zip stores local times: in UTC they are the same wherever it is packed.
  (cd "$release_dir" && find "Tovrel-$version" | LC_ALL=C sort |
     TZ=UTC zip -q -X -@ "$zip_file")
  echo "$zip_file"
}

# Sets the link time in a PE file's header (a 32-bit count of seconds since 1970),
# which the linker and strip fill with the time they ran, and then the header's
# checksum, which covers the time.
set_pe_timestamp() {
  local exe=$1 epoch=$2
  local pe_header
  pe_header=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
  write_le32 "$exe" $((pe_header + 8)) "$epoch"
  # After the "PE\0\0" signature, the 20-byte file header and 64 bytes of the
  # optional header.
  local checksum_at=$((pe_header + 88))
  write_le32 "$exe" "$checksum_at" 0
  write_le32 "$exe" "$checksum_at" "$(pe_checksum "$exe" "$checksum_at")"
}

# The checksum of a PE file whose checksum field (at the given offset) is 0: its
# 16-bit words added with the carries folded back in, plus its length.
pe_checksum() {
  local exe=$1
  od -An -v -tu2 "$exe" | awk -v size="$(stat -c %s "$exe")" '
    { for (i = 1; i <= NF; i++) { sum += $i; if (sum >= 65536) sum = sum % 65536 + 1 } }
    END { printf "%d\n", sum + size }'
}

write_le32() {
  local file=$1 offset=$2 value=$3
  local bytes="" i
  for i in 0 8 16 24; do bytes+=$(printf '\\%03o' $(( value >> i & 255 ))); done
  printf "$bytes" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# The version a configured build folder was made for: project() in CMakeLists.txt,
# which CMake writes into <build>/version.txt.
built_version() {
  cat "$1/version.txt"
}

# Builds the optimised native program in <build>/release-linux with Debian's
# hardening flags and makes <build>/tovrel_<version>_<arch>.deb of it (stripped on
# the way in). Prints the package's path.
package_release_deb() {
  local build_dir=$1
  local release_dir="$build_dir/release-linux"
  local cxx_flags linker_flags
  cxx_flags="$(cd "$TOVREL_ROOT" && deb_build_flag CPPFLAGS) $(cd "$TOVREL_ROOT" && deb_build_flag CXXFLAGS)"
  linker_flags=$(cd "$TOVREL_ROOT" && deb_build_flag LDFLAGS)
  build_native "$release_dir" -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=OFF \
               "-DCMAKE_CXX_FLAGS=$cxx_flags" "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags" >&2
  package_deb "$release_dir/bin/tovrel" "$(built_version "$release_dir")" "$build_dir"
}

# One of the flags Debian builds its own packages with, all hardening included
# (stack protector, fortified functions, read-only relocations bound at start).
deb_build_flag() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}

# Configures and builds the Windows program into the given folder with the MinGW-w64
# toolchain: <build>/bin/Tovrel.exe. CMake's percentages show the progress.
build_windows() {
  local build_dir=$1; shift
  echo "Building the Windows program with MinGW-w64 in $build_dir (a few minutes the first time)."
  cmake -S "$TOVREL_ROOT" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$TOVREL_ROOT/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}

# Configures and builds the native Linux program (GTK 3) into the given folder with
# the host compiler: <build>/bin/tovrel. CMake's percentages show the progress.
build_native() {
  local build_dir=$1; shift
  echo "Building the native Linux program in $build_dir (a minute or two the first time)."
  cmake -S "$TOVREL_ROOT" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}
