#!/usr/bin/env bash
# Builds the program and every benchmark in Release (in its own build folder), runs each benchmark
# beside its peer in the same run, the two taking turns, and prints one table.
# Usage: bench/run.sh          (BRENVO_BENCH_BUILD_DIR, BRENVO_JOBS and BRENVO_BENCH_ROUNDS change
#                               the build folder, the build's jobs and the rounds of the program runs)
# BRENVO_BENCH_CPUS (a CPU list as taskset takes it, "0,1" or "0-3") runs every measure on those
# cores alone; the download and the watched-file read run a second time on two of them, as a
# small machine has. Not part of the test command: it takes some 15 minutes on two cores.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVO_BENCH_BUILD_DIR:-$root/build-bench}"
jobs="${BRENVO_JOBS:-3}"
rounds="${BRENVO_BENCH_ROUNDS:-7}"
results="$build/bench-results"

"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target brenvo bench_channel_echo bench_bare_webengine \
  base64_bench url_bench save_bench watch_bench
mkdir -p "$results"
rm -f "$results"/*.json "$results"/cores.txt

# The cores every measure runs on (all of the machine's unless told), and two of them.
cpus="${BRENVO_BENCH_CPUS:-0-$(($(nproc --all) - 1))}"
pin=(taskset -c "$cpus")
# A CPU list ("0-3,6") one CPU a line.
cpu_list() {
  local IFS=, part
  for part in $1; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
two_cpus="$(cpu_list "$cpus" | head -2 | paste -sd, -)"
echo "cores: $cpus ($("${pin[@]}" nproc) of $(nproc --all)); two-core rows on $two_cpus" >"$results/cores.txt"

# Google Benchmark programs: every repetition reported, in a random interleaved order, so that
# ours and the peer's runs share the machine's busy moments.
gbench() {
  local name="$1" program="$2"
  shift 2
  echo "== $name" >&2
  "${pin[@]}" "$program" --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" >"$results/$name.log"
}
gbench base64 "$build/bench/base64/base64_bench" --benchmark_filter='BM_(OpenSsl)?Encode/'
gbench url "$build/bench/url/url_bench" --benchmark_filter='BM_(Wpt|Corpus|DistinctIdn|DistinctLabelIdn)_(Brenvo|Ada)/'
gbench watch "$build/bench/watch/watch_bench" --benchmark_filter='BM_(ScanWatchFolder|FindPrintf)(/|$)'
gbench save "$build/bench/save/save_bench" --benchmark_filter='BM_(SaveToDownloads|PlainWrite)/'

# The real program under Xvfb, beside its peers.
echo "== invoke" >&2
"${pin[@]}" node "$root/bench/invoke/invoke.mjs" "$build/brenvo" "$build/bench/invoke/bench_channel_echo" 4000 "$rounds" --json \
  >"$results/invoke.json"
echo "== startup" >&2
"${pin[@]}" node "$root/bench/startup/startup.mjs" "$build/brenvo" "$build/bench/startup/bench_bare_webengine" "$rounds" --json \
  >"$results/startup.json"
echo "== download" >&2
"${pin[@]}" node "$root/bench/download/download.mjs" "$build/brenvo" "${BRENVO_BENCH_DOWNLOAD_ROUNDS:-5}" \
  >"$results/download.json"
echo "== download on two cores ($two_cpus)" >&2
taskset -c "$two_cpus" node "$root/bench/download/download.mjs" "$build/brenvo" "${BRENVO_BENCH_DOWNLOAD_ROUNDS:-5}" \
  >"$results/download-2cpus.json"

node "$root/bench/table.mjs" "$results"
