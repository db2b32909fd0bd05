#!/usr/bin/env bash
# Runs a GoogleTest program as a user whom file permissions bind. Root writes
# through any permission, so a test of a read-only folder or file would pass
# as root without testing anything. Started as root (as CI runs), the program
# is copied to a folder of its own, which that user can reach even where the
# build tree is private, and run as nobody with a temp and runtime folder of
# its own. Started as anyone else it runs as it is.
#   run_unprivileged.sh <test program> [gtest arguments...]
# Exits 77 (skipped) only where no such user can be had: started as root with
# no way to drop to nobody, or as another user whom permissions do not bind.
set -euo pipefail
program=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=nobody
  group=$(id -gn "$user" 2>/dev/null || true)
  if ! id "$user" >/dev/null 2>&1 || [ -z "$group" ]; then
    echo "skipped: running as root and there is no user '$user' to drop to" >&2
    exit 77
  fi
  if command -v setpriv >/dev/null; then
    run_as=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
  elif command -v runuser >/dev/null; then
    run_as=(runuser -u "$user" --)
  else
    echo "skipped: running as root and neither setpriv nor runuser can drop to '$user'" >&2
    exit 77
  fi
  chmod 0755 "$work"
  install -m 0755 "$program" "$work/"
  program=$work/$(basename "$program")
  mkdir -m 0700 "$work/tmp" "$work/runtime"
  chown "$user:$group" "$work/tmp" "$work/runtime"
  run_as=("${run_as[@]}" env HOME="$work/tmp" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime")
fi

echo "running as $("${run_as[@]}" id -un)"
status=0
"${run_as[@]}" "$program" "$@" >"$log" 2>&1 || status=$?
cat "$log"
if grep -q '^\[==========\] Running 0 tests' "$log"; then
  echo "FAIL: no test matched" >&2
  status=1
elif grep -q '^\[  SKIPPED \]' "$log"; then
  if [ ${#run_as[@]} -eq 0 ]; then
    echo "skipped: $(id -un) is not root yet writes through permissions, and cannot drop" >&2
    exit 77
  fi
  echo "FAIL: a test skipped although it ran as a user whom permissions bind" >&2
  status=1
fi
exit "$status"
