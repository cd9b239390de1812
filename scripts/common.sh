# Shared set-up for run.sh and test.sh: packages, the Japanese locale, a virtual
# display and the Wine prefix. Sourced, not run.

TOVREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever the build and the tests need and is not there yet.
install_packages() {
  local wanted=(cmake make g++ pkg-config libgtk-3-dev g++-mingw-w64-x86-64-posix wine64 xvfb
                xdotool x11-utils imagemagick fonts-ipafont-gothic fonts-ipafont-mincho
                fonts-liberation fonts-wine locales googletest zip)
  wanted+=(libxext-dev libxtst-dev)  # window shapes; the Linux tests press keys through XTest
  wanted+=(dpkg-dev lintian desktop-file-utils)  # the Debian package and its checks
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "Generating the ja_JP.UTF-8 locale"
    as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
}

# Starts Xvfb on a free display number and exports DISPLAY. The server ends with
# the calling shell (see stop_display).
start_display() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${TOVREL_SCREEN:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}

stop_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# Exports the Wine environment for a prefix inside the build folder and creates the
# prefix once: Japanese locale (ANSI code page 932) and the two Japanese font names
# that Windows has, mapped to the IPA fonts.
use_wine_prefix() {
  local build_dir=$1
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=ja_JP.UTF-8
  export LC_ALL=ja_JP.UTF-8
  if [ ! -f "$WINEPREFIX/.tovrel-ready" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    "$WINE64" reg add "$key" /v 'ＭＳ ゴシック' /d IPAGothic /f >/dev/null 2>&1
    "$WINE64" reg add "$key" /v 'ＭＳ Ｐ明朝' /d IPAPMincho /f >/dev/null 2>&1
    "$WINE64" reg add "$key" /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1
    # Without a window manager Wine draws the captions and frames itself.
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    # A program that crashes ends at once instead of waiting in the debugger: the
    # debugger named here does not exist.
    local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    "$WINE64" reg add "$aedebug" /v Debugger /d tovrel-no-debugger /f >/dev/null 2>&1
    "$WINE64" reg add "$aedebug" /v Auto /d 1 /f >/dev/null 2>&1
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
package_release() {
  local build_dir=$1
  local release_dir="$build_dir/release"
  build_tovrel "$release_dir" -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=OFF >/dev/null
  local version
  version=$(sed -n 's/^project(Tovrel VERSION \([0-9.]*\).*/\1/p' "$TOVREL_ROOT/CMakeLists.txt")
  local dist="$release_dir/Tovrel-$version"
  rm -rf "$dist"
  mkdir -p "$dist"
  x86_64-w64-mingw32-strip -o "$dist/Tovrel.exe" "$release_dir/bin/Tovrel.exe"
  cp "$TOVREL_ROOT/docs/release/README.txt" "$TOVREL_ROOT/docs/release/README-ja.txt" "$dist/"
  local zip_file="$build_dir/Tovrel-$version-win64.zip"
  rm -f "$zip_file"
  (cd "$release_dir" && zip -q -r "$zip_file" "Tovrel-$version")
  echo "$zip_file"
}

# Configures and builds into the given folder with the MinGW-w64 toolchain.
build_tovrel() {
  local build_dir=$1; shift
  cmake -S "$TOVREL_ROOT" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$TOVREL_ROOT/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}

# Configures and builds the native Linux program (GTK 3) into the given folder with
# the host compiler: <build>/bin/tovrel.
build_native() {
  local build_dir=$1; shift
  cmake -S "$TOVREL_ROOT" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}
