#!/usr/bin/env bash
# Builds the Windows plug-ins and their tests and runs the tests under Wine:
#   scripts/test-windows.sh [x64|x86|all] [--host] [ctest arguments...]
# --host builds and runs only the host-facing tests (test_host through
# LoadLibrary, the DLL's exports and imports, and the editor opened under
# Wine with a private X server). Each build folder has
# its own Wine prefix, so the registry the tests write is never the
# user's. 32-bit Windows programs need a kernel that runs 32-bit Linux
# programs (Wine's 32-bit loader); where it cannot, only the checks that
# need no Wine run for x86, with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
which=all
host_only=0
ctest_args=()
for arg in "$@"; do
    case "$arg" in
        x64 | x86 | all) which=$arg ;;
        --host) host_only=1 ;;
        *) ctest_args+=("$arg") ;;
    esac
done
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko download prompts.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
status=0
for arch in x64 x86; do
    [ "$which" = all ] || [ "$which" = "$arch" ] || continue
    dir=build-win64 loader=/usr/lib/wine/wine64
    if [ "$arch" = x86 ]; then dir=build-win32 loader=/usr/lib/wine/wine; fi
    # The i386 Wine is a large download: --host (the CI run) uses it only
    # when it is already installed.
    if [ "$arch" = x86 ] && [ "$host_only" = 0 ]; then ZYL_WINE32=1 bash scripts/setup.sh; fi
    if [ "$host_only" = 1 ]; then
        bash scripts/build-windows.sh "$arch"
        cmake --build "$dir" -j"$(nproc)" --target test_host zyl_editor_shot
        ctest_args+=(-R '^(test_host|plugin_dll_exports_and_imports|editor_window_under_wine)$')
    else
        bash scripts/build-windows.sh "$arch" --tests
    fi
    # Only the 64-bit side may fall back to whatever wine is on PATH: for x86
    # that could be the 64-bit loader, which cannot run the 32-bit programs.
    if [ ! -x "$loader" ] && [ "$arch" = x64 ]; then loader=$(command -v wine || echo wine); fi
    export WINEPREFIX="$PWD/$dir/wine-prefix"
    if ! "$loader" cmd /c exit >/dev/null 2>&1; then
        echo "== $arch: Wine cannot run $arch programs on this machine; only the DLL check runs =="
        ctest --test-dir "$dir" --output-on-failure -R '^plugin_dll_exports_and_imports$' || status=1
        continue
    fi
    # A new prefix is still being set up in the background when that first
    # program returns; programs that open windows fail until it is done.
    wineserver -w
    echo "== tests (Windows $arch, Wine) =="
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${ctest_args[@]}" || status=1
    wineserver -k 2>/dev/null || true
done
exit $status
