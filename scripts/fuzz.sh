#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz, writes and minimises their
# seed corpora, and runs each target for a bounded time.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
#   scripts/fuzz.sh 3600 chunk          # one target for an hour
#
# Targets: chunk presetfile settings midi parameter (default: all).
# The corpus grows in build-fuzz/corpus/<target> across runs; an input that
# breaks a target is kept in build-fuzz/artifacts/<target>/ and the script
# fails. The last line per target gives executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(chunk presetfile settings midi parameter)

bash scripts/setup.sh
dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZYL_FUZZ=ON -DZYL_WERROR=ON -DZYL_BUILD_TESTS=OFF -DZYL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target fuzz_seeds "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every target makes its own settings store under TMPDIR; the seed writer
# uses this one. Both go when the script ends. In memory (/dev/shm) where
# there is one: the store syncs every value it writes to disk, which took
# most of the settings and preset-file targets' time.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
export TMPDIR="$scratch" XDG_CONFIG_HOME="$scratch/config"
trap 'rm -rf "$scratch"' EXIT
rm -rf "$dir/seeds"
"$dir/tests/fuzz/fuzz_seeds" "$dir/seeds"

failed=0
summary=()
for t in "${targets[@]}"; do
    bin="$dir/tests/fuzz/fuzz_$t"
    corpus="$dir/corpus/$t"
    artifacts="$dir/artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    # Merging keeps only the seeds that add coverage (a minimised corpus).
    "$bin" -merge=1 -artifact_prefix="$artifacts" "$corpus" "$dir/seeds/$t" >"$dir/merge-$t.log" 2>&1 || true
    echo "== fuzz $t: ${seconds}s =="
    if "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" >"$dir/fuzz-$t.log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed=1
        tail -n 40 "$dir/fuzz-$t.log"
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-$t.log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$dir/fuzz-$t.log" | tail -n 1 || echo "cov: ?")
    summary+=("fuzz $t: $status, $runs executions, $cov, corpus $(ls "$corpus" | wc -l) inputs")
done
printf '%s\n' "${summary[@]}"
exit $failed
