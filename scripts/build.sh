#!/usr/bin/env bash
# Configures (once) and builds Brenvo in build/. Extra arguments go to CMake's configure step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
jobs="${BRENVO_JOBS:-$(nproc)}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DBRENVO_WERROR="$werror" "$@"
fi
cmake --build "$build" -j "$jobs"
