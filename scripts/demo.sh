#!/usr/bin/env bash
# Sets up, builds, and runs the main job: the embedded organ demo rendered
# through the plug-in to demo.wav, with the closing summary.
# Before it, what a host sees of the plug-in: every parameter with its value
# text and label, for the starting preset and for a factory preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
./build/tools/zyl-info/zyl-info "build/Zyl Torvel_x64.so"
./build/apps/zyl-render/zyl-render -o demo.wav
