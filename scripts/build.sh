#!/usr/bin/env bash
# Configures (once) and builds Brenvo in build/. Extra arguments go to CMake's configure step.
# BRENVO_BUILD_TARGETS names the targets to build (space-separated; all of them when unset):
# scripts/run.sh builds only the program, scripts/test.sh everything.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
jobs="${BRENVO_JOBS:-$(nproc)}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DBRENVO_WERROR="$werror" "$@"
fi
read -r -a targets <<<"${BRENVO_BUILD_TARGETS:-all}"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
