#!/usr/bin/env bash
# dpkg installs, verifies and purges the package in a throwaway root. The root's
# package database is a copy of this machine's, so the package's dependencies
# must be met by what is installed here and its files must not clash with any
# installed package's; the machine's own database and log are only read.
#   tests/linux/deb_install_test.sh PACKAGE.deb
source "$(dirname "$0")/support.sh"

deb=$(realpath "$1")
make_test_dir
root="$TEST_DIR/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$root/var/log"
cp /var/lib/dpkg/status "$admin/status"
cp /var/lib/dpkg/info/*.list "$admin/info/"
# No triggers are copied, so no installed package's scripts run; the package has
# no scripts of its own.
in_root() {
  dpkg --root="$root" --log="$root/var/log/dpkg.log" "$@"
}

# What the machine itself says of the package, which the test must leave alone.
machine_state() {
  dpkg-query --show --showformat='${db:Status-Abbrev}' tovrel 2>/dev/null || true
  ls -l /usr/games/tovrel 2>/dev/null || true
}
machine_before=$(machine_state)

if ! in_root --install "$deb" >"$TEST_DIR/install.log" 2>&1; then
  fail "dpkg could not install the package:$(echo; cat "$TEST_DIR/install.log")"
  finish_test
fi
status=$(dpkg-query --admindir="$admin" --show --showformat='${db:Status-Abbrev}' tovrel)
[ "$status" = "ii " ] || fail "the package's state after installing is '$status', not 'ii '"
in_root --verify tovrel >"$TEST_DIR/verify.log" 2>&1 ||
  fail "dpkg --verify: $(cat "$TEST_DIR/verify.log")"

mapfile -t installed < <(dpkg-query --admindir="$admin" --listfiles tovrel | while read -r path; do
  [ -f "$root$path" ] && echo "$path"; done)
[ "${#installed[@]}" -eq "$(dpkg-deb --contents "$deb" | grep -c '^-')" ] ||
  fail "dpkg lists ${#installed[@]} files, the package holds $(dpkg-deb --contents "$deb" | grep -c '^-')"

[ "$(machine_state)" = "$machine_before" ] ||
  fail "the machine's own database or /usr/games changed: '$machine_before', now '$(machine_state)'"

in_root --purge tovrel >"$TEST_DIR/purge.log" 2>&1 || fail "dpkg could not purge the package: $(cat "$TEST_DIR/purge.log")"
for path in "${installed[@]}"; do
  [ ! -e "$root$path" ] || fail "$path is left after the purge"
done
finish_test
