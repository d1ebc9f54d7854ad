#!/usr/bin/env bash
# Builds Brenvo and the bare Qt WebEngine program, then measures both side by side.
# Usage: bench/startup/run.sh [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target brenvo bench_bare_webengine
exec node "$root/bench/startup/startup.mjs" "$build/brenvo" "$build/bench/startup/bench_bare_webengine" "${1:-7}"
