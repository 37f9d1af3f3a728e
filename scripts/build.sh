#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|asan|tsan]
#   release  build/       RelWithDebInfo, everything
#   asan     build-asan/  Debug with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     build-tsan/  ThreadSanitizer (clang), only the test programs
#                         that run threads (CTest label "threads")
# Warnings are errors in every kind. JOBS sets the parallel jobs (default:
# all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
targets=()
case "$kind" in
    release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DZYL_SANITIZE=ON -DZYL_BUILD_BENCH=OFF) ;;
    tsan)
        dir=build-tsan
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang
               -DCMAKE_CXX_COMPILER=clang++ -DZYL_SANITIZE_THREAD=ON -DZYL_BUILD_BENCH=OFF)
        targets=(--target zyl_thread_tests)
        ;;
    *) echo "usage: $0 [release|asan|tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" -DZYL_WERROR=ON >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" "${targets[@]}"
