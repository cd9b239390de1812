#!/usr/bin/env bash
# Every shell script of the project passes shellcheck at warning level (the sourced
# ones say their shell themselves), so a quoting slip or a masked failure in a
# script that installs, builds or packs is caught before it runs on a player's
# machine.
#   tests/linux/shellcheck_test.sh
source "$(dirname "$0")/support.sh"
if ! command -v shellcheck >/dev/null; then
  echo "shellcheck is not installed (./test.sh installs it)"
  exit 77
fi

cd "$TOVREL_ROOT"
scripts=(run.sh test.sh .ci/run)
while IFS= read -r script; do
  scripts+=("$script")
done < <(find bench scripts tests -name '*.sh' -type f | LC_ALL=C sort)
for script in "${scripts[@]}"; do
  [ -f "$script" ] || continue
  findings=$(shellcheck --external-sources --source-path=SCRIPTDIR --severity=warning "$script" 2>&1) ||
    fail "shellcheck on $script:"$'\n'"$findings"
done
finish_test
