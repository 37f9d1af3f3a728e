#!/usr/bin/env bash
# Sets up, builds, and runs the main job: the embedded organ demo rendered
# through the plug-in to demo.wav, with the closing summary.
# (zyl-render --list shows what a host sees of the plug-in.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh release
./build/tools/zyl-render/zyl-render -o demo.wav
