#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the formatting check, a
# bounded fuzz run, a release build and its tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under
# ThreadSanitizer, then the Windows plug-ins under Wine. Ends with the time
# each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
steps=()
summary() {
    ((${#steps[@]})) && printf '== steps ==\n' && printf '%s\n' "${steps[@]}"
}
trap summary EXIT
# step <name> <command...>: runs the command and notes how long it took.
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    steps+=("$(printf '%-22s %5d s' "$name" $((SECONDS - start)))")
}
step setup bash scripts/setup.sh
# Instances read the per-user settings store: keep every test out of $HOME.
export XDG_CONFIG_HOME="$PWD/build/test-config-home"
mkdir -p "$XDG_CONFIG_HOME"
step format bash scripts/check-format.sh
# A bounded fuzz run first: about a minute per target (ZYL_FUZZ_SECONDS
# changes it, 0 skips it); the long runs are in docs/RELIABILITY.md.
if [ "${ZYL_FUZZ_SECONDS:-60}" != 0 ]; then
    step fuzz bash scripts/fuzz.sh "${ZYL_FUZZ_SECONDS:-60}"
fi
for kind in release asan; do
    dir=build; [ "$kind" = asan ] && dir=build-asan
    step "build ($kind)" bash scripts/build.sh "$kind"
    echo "== tests ($kind) =="
    # The formatting check already ran above.
    step "tests ($kind)" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -E '^clang_format$'
done
# The tests that run threads, under ThreadSanitizer: only their programs
# are built (ZYL_TSAN=0 skips this).
if [ "${ZYL_TSAN:-1}" != 0 ]; then
    step "build (tsan)" bash scripts/build.sh tsan
    echo "== thread tests (tsan) =="
    # The first race fails its test; tests/tsan-suppressions.txt lists the
    # known ones.
    step "tests (tsan)" env \
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt" \
        ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L threads
fi
# The Windows plug-ins: both DLLs cross-built with their exports and
# imports checked, and the host-facing tests of the 64-bit one under Wine
# (ZYL_WINDOWS=0 skips this; the whole Windows suite is
# bash scripts/test-windows.sh).
if [ "${ZYL_WINDOWS:-1}" != 0 ]; then
    echo "== Windows =="
    step windows bash scripts/test-windows.sh all --host
fi
