#!/usr/bin/env bash
# Builds the Windows plug-ins and their tests and runs the tests under Wine:
#   tools/test-windows.sh [x64|x86|all] [ctest arguments...]
# e.g. tools/test-windows.sh x64 -R 'test_host|dll' for the host-facing
# checks only. Each build folder has its own Wine prefix, so the registry
# the tests write is never the user's. 32-bit Windows programs need a
# kernel that runs 32-bit Linux programs (Wine's 32-bit loader); where it
# cannot, the x86 tests are skipped with a message and the build still runs.
set -euo pipefail
cd "$(dirname "$0")/.."
which=all
if [ $# -gt 0 ] && [[ "$1" =~ ^(x64|x86|all)$ ]]; then which=$1; shift; fi
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko download prompts.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
status=0
for arch in x64 x86; do
    [ "$which" = all ] || [ "$which" = "$arch" ] || continue
    if [ "$arch" = x86 ]; then ZYL_WINE32=1 bash tools/setup.sh; fi
    bash tools/build-windows.sh "$arch" --tests
    dir=build-win64 loader=/usr/lib/wine/wine64
    if [ "$arch" = x86 ]; then dir=build-win32 loader=/usr/lib/wine/wine; fi
    [ -x "$loader" ] || loader=$(command -v wine)
    export WINEPREFIX="$PWD/$dir/wine-prefix"
    if ! "$loader" cmd /c exit >/dev/null 2>&1 && ! "$loader" wineboot -i >/dev/null 2>&1; then
        echo "== $arch: Wine cannot run $arch programs on this machine; tests skipped =="
        continue
    fi
    echo "== tests (Windows $arch, Wine) =="
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@" || status=1
    wineserver -k 2>/dev/null || true
done
exit $status
