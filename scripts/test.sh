#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, page, end-to-end) with ctest,
# which ends with its summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
if [ -f "$root/tests/page/package-lock.json" ]; then
  (cd "$root/tests/page" && { [ -d node_modules ] && npm ls --silent >/dev/null 2>&1 || npm ci --no-audit --no-fund --silent; })
fi
# Everything: the tests, the benchmarks and the fuzz build, whatever BRENVO_BUILD_TARGETS says.
BRENVO_BUILD_TESTS=ON BRENVO_BUILD_TARGETS=all "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j "${BRENVO_TEST_JOBS:-2}"
