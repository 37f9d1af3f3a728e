#!/usr/bin/env bash
# Installs the plug-in and its manual where Linux hosts find them:
#   scripts/install.sh --user     ~/.vst and ~/.local/share/doc/zyl-torvel
#   scripts/install.sh --system   /usr/local/lib/vst and /usr/local/share/doc/zyl-torvel
#                               (as root, e.g. with sudo)
# Builds the release tree (build/) first when needed, then records the
# installed manual as "ManualPath" in the user's settings store, unless a
# path is stored already. With sudo the build and the stored path belong to
# the user who ran sudo.
#
# ZYL_BUILD_DIR names another, already configured build tree; with
# ZYL_INSTALL_SKIP_BUILD=1 it is used as it is (the install test does this).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 [--user|--system]" >&2
    exit 2
}

mode=${1:---user}
[ $# -le 1 ] || usage
case "$mode" in
    --user)
        prefix="$HOME/.local"
        vst_dir="$HOME/.vst"
        ;;
    --system)
        prefix=/usr/local
        vst_dir=/usr/local/lib/vst
        if [ "$(id -u)" -ne 0 ]; then
            echo "install: --system needs root: sudo bash $0 --system" >&2
            exit 1
        fi
        ;;
    *) usage ;;
esac

# Commands that concern the person installing (the build, their settings)
# run as the user behind sudo, so that no root-owned files end up in the
# checkout or in their home folder.
as_user=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    as_user=(sudo -u "$SUDO_USER" -H)
fi

build=${ZYL_BUILD_DIR:-build}
if [ "${ZYL_INSTALL_SKIP_BUILD:-0}" != 1 ]; then
    bash scripts/setup.sh
    if [ ! -f "$build/CMakeCache.txt" ]; then
        "${as_user[@]}" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    "${as_user[@]}" cmake --build "$build" -j"$(nproc)" \
        --target zyl_torvel_x64 zyl_manual zyl-settings
fi

plugin="$build/Zyl Torvel_x64.so"
settings="$build/tools/zyl-settings/zyl-settings"
for f in "$plugin" "$build/docs/manual.html" "$settings"; do
    [ -f "$f" ] || { echo "install: $f is missing; build first" >&2; exit 1; }
done

if [ "$mode" = --system ]; then
    cmake --install "$build" --prefix "$prefix" >/dev/null
    vst_dir=$(sed -n 's/^ZYL_VST_INSTALL_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
    case "$vst_dir" in
        /*) ;;
        *) vst_dir="$prefix/${vst_dir:-lib/vst}" ;;
    esac
else
    # ~/.vst lies outside the prefix: the plug-in is copied, the manual
    # installed by its component.
    install -d "$vst_dir"
    install -m 0755 "$plugin" "$vst_dir/"
    cmake --install "$build" --prefix "$prefix" --component manual >/dev/null
fi
manual="$prefix/share/doc/zyl-torvel/manual.html"

echo "install: plug-in  $vst_dir/Zyl Torvel_x64.so"
echo "install: manual   $manual"
answer=$("${as_user[@]}" "$settings" set-if-missing ManualPath "$manual") || {
    echo "install: could not store the manual's path in the settings store" >&2
    exit 1
}
if [ "$answer" = stored ]; then
    echo "install: the ? button of the preset bar now opens the manual"
else
    echo "install: kept the manual path already stored: $("${as_user[@]}" "$settings" get ManualPath)"
fi
