#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh [release|asan]
# Warnings are errors in both kinds. JOBS sets the parallel jobs (default:
# all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
    release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DZYL_SANITIZE=ON -DZYL_BUILD_BENCH=OFF) ;;
    *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" -DZYL_WERROR=ON >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}"
