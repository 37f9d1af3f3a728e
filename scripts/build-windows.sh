#!/usr/bin/env bash
# Cross-builds the Windows plug-ins with MinGW-w64:
#   scripts/build-windows.sh [x64|x86|all] [--tests]
# gives build-win64/"Zyl Torvel_x64.dll" and build-win32/"Zyl Torvel.dll";
# with --tests also the test programs that scripts/test-windows.sh runs.
set -euo pipefail
cd "$(dirname "$0")/.."
which=all
targets=(--target zyl_torvel_x64)
for arg in "$@"; do
    case "$arg" in
        x64 | x86 | all) which=$arg ;;
        --tests) targets=() ;;
        *) echo "usage: $0 [x64|x86|all] [--tests]" >&2; exit 2 ;;
    esac
done
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
for arch in x64 x86; do
    [ "$which" = all ] || [ "$which" = "$arch" ] || continue
    dir=build-win64; [ "$arch" = x86 ] && dir=build-win32
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
    ls -l "$dir"/Zyl\ Torvel*.dll
done
