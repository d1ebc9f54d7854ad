#!/usr/bin/env bash
# Runs one test program as the unprivileged user nobody, for the cases that root passes whatever
# the file modes say (files and folders it may not read). The program is copied into a scratch
# folder handed over to nobody, which is also its home, working and temporary folder, and
# removed afterwards. It fails when a selected test fails, is skipped, or none ran. Run by any
# other user than root there is nothing to add (the program's own run covers these cases): the
# script exits 77, which ctest reports as skipped.
#
# Usage: run_unprivileged.sh PROGRAM [ARGUMENT...]
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the test program's own run already executes these cases"
  exit 77
fi
uid="$(id -u nobody)"
gid="$(id -g nobody)"

# The build folder may lie where nobody cannot reach; the scratch folder is nobody's own.
scratch="$(mktemp -d /tmp/brenvo-unprivileged-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
program="$scratch/$(basename "$1")"
cp "$1" "$program"
shift
chown -R "$uid:$gid" "$scratch"

status=0
output="$(cd "$scratch" && setpriv --reuid="$uid" --regid="$gid" --clear-groups \
  env -i HOME="$scratch" TMPDIR="$scratch" PATH=/usr/bin:/bin "$program" "$@" 2>&1)" || status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$output"; then
  echo "run_unprivileged: no test ran" >&2
  exit 1
fi
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "run_unprivileged: a test was skipped as user nobody" >&2
  exit 1
fi
