#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a bounded fuzz run, a
# release build and its tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows plug-ins under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Instances read the per-user settings store: keep every test out of $HOME.
export XDG_CONFIG_HOME="$PWD/build/test-config-home"
mkdir -p "$XDG_CONFIG_HOME"
# A bounded fuzz run first: about a minute per target (ZYL_FUZZ_SECONDS
# changes it, 0 skips it); the long runs are in docs/RELIABILITY.md.
if [ "${ZYL_FUZZ_SECONDS:-60}" != 0 ]; then
    bash scripts/fuzz.sh "${ZYL_FUZZ_SECONDS:-60}"
fi
for kind in release asan; do
    bash scripts/build.sh "$kind"
    dir=build; [ "$kind" = asan ] && dir=build-asan
    echo "== tests ($kind) =="
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
done
# The Windows plug-ins: both DLLs cross-built with their exports and
# imports checked, and the host-facing tests of the 64-bit one under Wine
# (ZYL_WINDOWS=0 skips this; the whole Windows suite is
# bash scripts/test-windows.sh).
if [ "${ZYL_WINDOWS:-1}" != 0 ]; then
    echo "== Windows =="
    bash scripts/test-windows.sh all --host
fi
