#!/usr/bin/env bash
# scripts/install.sh --user into a scratch home, using an already built tree:
# the plug-in and the manual land in their folders, the manual's path is
# stored, and a path stored before is never overwritten.
# Usage: install-script-test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export ZYL_BUILD_DIR="$build" ZYL_INSTALL_SKIP_BUILD=1
mkdir -p "$HOME"
settings="$build/tools/zyl-settings/zyl-settings"
manual="$HOME/.local/share/doc/zyl-torvel/manual.html"

bash "$source_dir/scripts/install.sh" --user
[ -x "$HOME/.vst/Zyl Torvel_x64.so" ] || fail "plug-in not in ~/.vst"
cmp -s "$HOME/.vst/Zyl Torvel_x64.so" "$build/Zyl Torvel_x64.so" || fail "plug-in differs"
grep -q "The preset bar" "$manual" || fail "manual not installed"
[ "$("$settings" get ManualPath)" = "$manual" ] || fail "ManualPath not stored"

"$settings" set ManualPath "/my own/manual.html"
bash "$source_dir/scripts/install.sh" --user
[ "$("$settings" get ManualPath)" = "/my own/manual.html" ] || fail "stored path overwritten"

# An empty value counts as none stored.
"$settings" set ManualPath ""
[ "$("$settings" set-if-missing ManualPath /x)" = stored ] || fail "empty value kept"
if "$settings" erase ManualPath && "$settings" get ManualPath; then fail "erase kept it"; fi
echo "install script: ok"
