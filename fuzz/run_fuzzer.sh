#!/usr/bin/env bash
# One fuzz target for FUZZ_SECONDS (default 20) on a scratch corpus in WORK_DIR, so that the committed
# seeds stay as they are, with inputs of at most MAX_LEN bytes; a finding is left in WORK_DIR/findings/
# and fails the run.
# Usage: run_fuzzer.sh FUZZER SEED_DIR WORK_DIR MAX_LEN
set -euo pipefail

fuzzer=$1 seeds=$2 work=$3 max_len=$4
rm -rf "$work" && mkdir -p "$work/corpus" "$work/findings"
if "$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" -max_len="$max_len" -print_final_stats=1 \
     -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" >"$work/log" 2>&1; then
  echo "$(basename "$fuzzer"): $(grep -m1 'stat::number_of_executed_units' "$work/log" | awk '{print $2}') runs, nothing found"
else
  echo "FAIL $(basename "$fuzzer"): see $work/log and $work/findings/"
  tail -40 "$work/log"
  exit 1
fi
