#!/usr/bin/env bash
# Builds the Debian package of the Linux build of Tovrel:
#   scripts/package_deb.sh BINARY VERSION OUTDIR
# writes OUTDIR/tovrel_<VERSION>_<arch>.deb and prints its path. BINARY is the
# game as CMake builds it (<build>/bin/tovrel); it is stripped on the way in.
# VERSION is the one CMake built it as (<build>/version.txt).
# Sourcing this file instead defines package_deb with the same arguments.
#
# The package is reproducible: every date in it comes from SOURCE_DATE_EPOCH,
# which defaults to the time of the last commit (see release_commit_time).

TOVREL_ROOT=${TOVREL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TOVREL_PACKAGING="$TOVREL_ROOT/packaging"
# The component id of the AppStream metadata, in reverse-DNS form.
TOVREL_APPSTREAM_ID=org.example.tovrel

# Runs in a subshell so that its temporary folder, umask and traps stay its own.
package_deb() (
  set -euo pipefail
  local binary=$1 version=$2 out_dir=$3
  [ -f "$binary" ] || { echo "package_deb: no such file: $binary" >&2; return 1; }
  [[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "package_deb: not a version: '$version'" >&2; return 1; }
  umask 022
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(release_commit_time)}

  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The layout that dpkg-shlibdeps and dpkg-gencontrol expect: debian/control and
  # debian/changelog beside the package's root in debian/<package>.
  local root="$work/debian/tovrel"
  mkdir -p "$root"
  cp "$TOVREL_PACKAGING/control" "$work/debian/control"
  deb_write_changelog "$version" >"$work/debian/changelog"

  deb_stage_files "$binary" "$root" "$version" "$work/debian/changelog"
  # DEBIAN/ first: dpkg-shlibdeps finds the package's root by it.
  deb_write_md5sums "$root"
  deb_write_control "$work" "$version"
  find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

  local arch
  arch=$(sed -n 's/^Architecture: //p' "$root/DEBIAN/control")
  mkdir -p "$out_dir"
  local deb
  deb="$(cd "$out_dir" && pwd)/tovrel_${version}_${arch}.deb"
  dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
  echo "$deb"
)

# The time of the last commit; outside a git checkout (a source tarball), the
# newest of the files the packages are made from.
release_commit_time() {
  git -C "$TOVREL_ROOT" log -1 --format=%ct 2>/dev/null ||
    stat -c %Y "$TOVREL_ROOT/CMakeLists.txt" "$TOVREL_PACKAGING"/* "$TOVREL_ROOT/docs/release"/* \
               "$TOVREL_ROOT/menu/Tovrel.ico" | sort -n | tail -n 1
}

deb_maintainer() {
  sed -n 's/^Maintainer: //p' "$TOVREL_PACKAGING/control"
}

# One entry for the version being packaged: the version lives in CMakeLists.txt
# alone, and this package has no history of its own before it.
deb_write_changelog() {
  local version=$1
  printf 'tovrel (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * Tovrel %s, the native Linux build on GTK 3.\n\n' "$version"
  printf ' -- %s  %s\n' "$(deb_maintainer)" "$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
}

# Copies standard input to standard output with @VERSION@ and @DATE@ (the day of
# SOURCE_DATE_EPOCH) filled in.
deb_fill_in() {
  local version=$1
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)/g"
}

deb_stage_files() {
  local binary=$1 root=$2 version=$3 changelog=$4
  local doc="$root/usr/share/doc/tovrel"
  install -d "$root/usr/games" "$root/usr/share/applications" "$root/usr/share/metainfo" \
             "$root/usr/share/man/man6" "$doc"
  # As dh_strip does: drop the symbols and the compiler's notes, keep the build id.
  strip --remove-section=.comment --remove-section=.note --strip-unneeded \
        -o "$root/usr/games/tovrel" "$binary"
  chmod 755 "$root/usr/games/tovrel"
  install -m 644 "$TOVREL_PACKAGING/tovrel.desktop" "$root/usr/share/applications/"
  deb_stage_icons "$root/usr/share/icons/hicolor"
  # What software centres list: its release is this version, of the commit's date.
  local metainfo="$TOVREL_PACKAGING/$TOVREL_APPSTREAM_ID.metainfo.xml"
  deb_fill_in "$version" <"$metainfo" >"$root/usr/share/metainfo/$(basename "$metainfo")"
  chmod 644 "$root/usr/share/metainfo/$(basename "$metainfo")"
  deb_fill_in "$version" <"$TOVREL_PACKAGING/tovrel.6" | gzip -9n >"$root/usr/share/man/man6/tovrel.6.gz"
  install -m 644 "$TOVREL_PACKAGING/copyright" "$doc/"
  gzip -9n <"$changelog" >"$doc/changelog.gz"
  # The read-me files are written for Notepad (a byte-order mark, CRLF); Linux
  # gets plain UTF-8 lines.
  local readme
  for readme in README.txt README-ja.txt; do
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$TOVREL_ROOT/docs/release/$readme" >"$doc/$readme"
  done
  chmod 644 "$root/usr/share/man/man6/tovrel.6.gz" "$doc"/*
}

# The theme icons come from the Windows icon: a size that the icon holds is its
# picture of that size, pixel for pixel; any other is its 32-pixel art with each
# pixel made a block, as the icon's own 256-pixel picture is.
deb_stage_icons() {
  local theme=$1 ico="$TOVREL_ROOT/menu/Tovrel.ico"
  local frames
  frames=$(identify -format '%p %w\n' "$ico")
  local art
  art=$(awk '$2 == 32 { print $1; exit }' <<<"$frames")
  local size
  for size in 16 32 48 64 128 256; do
    local dir="$theme/${size}x${size}/apps"
    install -d "$dir"
    local exact
    exact=$(awk -v s="$size" '$2 == s { print $1; exit }' <<<"$frames")
    local -a steps
    if [ -n "$exact" ]; then
      steps=("${ico}[$exact]")  # ImageMagick's frame of the file, not an array
    else
      steps=("${ico}[$art]" -sample "${size}x${size}")
    fi
    convert "${steps[@]}" -strip -define png:exclude-chunks=date,time "$dir/tovrel.png"
    chmod 644 "$dir/tovrel.png"
  done
}

# DEBIAN/control from packaging/control: Depends from the libraries the binary
# links, Installed-Size and Architecture from dpkg-gencontrol.
deb_write_control() {
  local work=$1 version=$2
  (
    cd "$work"
    dpkg-shlibdeps -Tdebian/substvars debian/tovrel/usr/games/tovrel
    dpkg-gencontrol -ptovrel -Pdebian/tovrel -Tdebian/substvars -v"$version"
  )
}

deb_write_md5sums() {
  local root=$1
  install -d "$root/DEBIAN"
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | LC_ALL=C sort |
     xargs -r -d '\n' md5sum) >"$root/DEBIAN/md5sums"
  chmod 644 "$root/DEBIAN/md5sums"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ $# -ne 3 ]; then
    echo "usage: $0 BINARY VERSION OUTDIR" >&2
    exit 2
  fi
  package_deb "$1" "$2" "$3"
fi
