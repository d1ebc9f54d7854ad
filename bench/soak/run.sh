#!/usr/bin/env bash
# Builds Brenvo, then measures memory before, at the peak of and after a burst of concurrent
# calls. Usage: bench/soak/run.sh [BURST] [AFTER_SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target brenvo
exec node "$root/bench/soak/soak.mjs" "$build/brenvo" "${1:-10000}" "${2:-60}"
