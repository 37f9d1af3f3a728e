#!/usr/bin/env bash
# Sets up, builds the plug-in and shows what a host sees of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh release
./build/tools/zyl-info/zyl-info "build/Zyl Torvel_x64.so"
