#!/usr/bin/env bash
# Builds Brenvo and the bare web-channel echo in Release (bench/run.sh's build folder), then
# measures a command's round trip in both, the two taking turns in batches of calls.
# Usage: bench/invoke/run.sh [CALLS] [ROUNDS]   (calls of each case per round, 4000 unless told;
#        rounds 9 unless told). BRENVO_BENCH_CPUS (a CPU list as taskset takes it) runs the
#        measure on those cores alone, BRENVO_BENCH_BUILD_DIR changes the build folder and
#        BRENVO_JOBS the build's jobs, as for bench/run.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRENVO_BENCH_BUILD_DIR:-$root/build-bench}"
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${BRENVO_JOBS:-3}" --target brenvo bench_channel_echo
cpus="${BRENVO_BENCH_CPUS:-0-$(($(nproc --all) - 1))}"
exec taskset -c "$cpus" node "$root/bench/invoke/invoke.mjs" "$build/brenvo" "$build/bench/invoke/bench_channel_echo" \
  "${1:-4000}" "${2:-9}"
