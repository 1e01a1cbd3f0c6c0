#!/usr/bin/env bash
# Runs the fuzz target for a bounded time from the seed corpus; new inputs go
# to a corpus in the build folder, never into the seeds.
# Usage: run_fuzz.sh FUZZER SEEDS WORK_DIR SECONDS
set -euo pipefail
fuzzer=$1
seeds=$2
work=$3
seconds=$4
mkdir -p "$work/corpus" "$work/crashes"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" "$seeds"
