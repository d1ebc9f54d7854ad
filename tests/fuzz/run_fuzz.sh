#!/usr/bin/env bash
# Runs one fuzz target for a short while: run_fuzz.sh TARGET WORK_DIR SEED_DIR [libFuzzer flags].
# Inputs it finds go to a scratch corpus in WORK_DIR, never into the seeds; a crash, a broken
# property, a leak or an input slower than the target's time limit fails the run and leaves the
# input in WORK_DIR/artifacts. BRENVO_FUZZ_SECONDS sets the length (20 s by default).
set -euo pipefail
target="$1" work="$2" seeds="$3"
shift 3
mkdir -p "$work/corpus" "$work/artifacts"
exec "$target" -max_total_time="${BRENVO_FUZZ_SECONDS:-20}" -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
