#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a release build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# Instances read the per-user settings store: keep every test out of $HOME.
export XDG_CONFIG_HOME="$PWD/build/test-config-home"
mkdir -p "$XDG_CONFIG_HOME"
# A bounded fuzz run first: about a minute per target (ZYL_FUZZ_SECONDS
# changes it, 0 skips it); the long runs are in docs/RELIABILITY.md.
if [ "${ZYL_FUZZ_SECONDS:-60}" != 0 ]; then
    bash tools/fuzz.sh "${ZYL_FUZZ_SECONDS:-60}"
fi
for kind in release asan; do
    bash tools/build.sh "$kind"
    dir=build; [ "$kind" = asan ] && dir=build-asan
    echo "== tests ($kind) =="
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
done
