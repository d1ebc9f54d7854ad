#!/usr/bin/env bash
# Builds Brenvo, then measures memory before, at the peak of and after a burst: of concurrent
# calls (MODE status or read), or of slices that a page outside the grant sends to the command
# bridge (MODE slices; see soak.mjs). Usage: bench/soak/run.sh [BURST] [AFTER_SECONDS] [MODE]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target brenvo
# An empty BURST or AFTER_SECONDS takes the mode's own default.
exec node "$root/bench/soak/soak.mjs" "$build/brenvo" "${1:-}" "${2:-}" "${3:-status}"
