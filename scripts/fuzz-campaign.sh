#!/usr/bin/env bash
# A long fuzz campaign on one core at the lowest priority: each target in
# turn for a number of inputs, on the corpus that scripts/fuzz.sh keeps
# (build it first: bash scripts/fuzz.sh 10).
#
#   scripts/fuzz-campaign.sh [inputs-per-target] [target...]
#   nohup bash scripts/fuzz-campaign.sh 10000000 >/dev/null 2>&1 &
#
# Logs: build-fuzz/campaign/<target>.log (libFuzzer's own output, a status
# line every few seconds) and build-fuzz/campaign/summary.txt (one line per
# finished target: inputs, seconds, coverage, corpus size, findings).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(chunk presetfile settings midi parameter)
dir=build-fuzz
log=$dir/campaign
mkdir -p "$log"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
export TMPDIR="$scratch" XDG_CONFIG_HOME="$scratch/config"
trap 'rm -rf "$scratch"' EXIT
for t in "${targets[@]}"; do
    bin="$dir/tests/fuzz/fuzz_$t"
    corpus="$dir/corpus/$t"
    artifacts="$dir/artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    start=$SECONDS
    status=ok
    nice -n 19 "$bin" -runs="$runs" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" >"$log/$t.log" 2>&1 || status=FAILED
    done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log/$t.log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log/$t.log" | tail -n 1 || echo "cov: ?")
    findings=$(find "$artifacts" -type f | wc -l)
    echo "$(date -u +%FT%TZ) fuzz $t: $status, $done_runs inputs in $((SECONDS - start)) s, $cov," \
        "corpus $(ls "$corpus" | wc -l) inputs, $findings findings in $artifacts" | tee -a "$log/summary.txt"
done
