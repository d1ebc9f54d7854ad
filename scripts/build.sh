#!/usr/bin/env bash
# Configures (once) and builds Brenvo in build/. Extra arguments go to CMake's configure step.
# BRENVO_BUILD_TARGETS names the targets to build (space-separated; all of them when unset):
# scripts/run.sh builds only the program, scripts/test.sh everything. BRENVO_BUILD_TESTS=OFF
# configures a new build folder without the tests and benchmarks (whose packages a build of the
# program alone may lack); ON, the default, also turns them on in a folder configured without.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
jobs="${BRENVO_JOBS:-$(nproc)}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
tests="${BRENVO_BUILD_TESTS:-ON}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DBRENVO_WERROR="$werror" -DBRENVO_BUILD_TESTS="$tests" \
    -DBRENVO_BUILD_BENCH="$tests" "$@"
elif [ "$tests" = ON ] && grep -qE '^BRENVO_BUILD_(TESTS|BENCH):BOOL=OFF$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DBRENVO_BUILD_TESTS=ON -DBRENVO_BUILD_BENCH=ON "$@"
fi
read -r -a targets <<<"${BRENVO_BUILD_TARGETS:-all}"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
