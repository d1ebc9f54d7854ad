#!/usr/bin/env bash
# Builds Brenvo and the bare web-channel echo, then measures a command's round trip in both.
# Usage: bench/invoke/run.sh [CALLS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRENVO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target brenvo bench_channel_echo
exec node "$root/bench/invoke/invoke.mjs" "$build/brenvo" "$build/bench/invoke/bench_channel_echo" "${1:-1000}"
