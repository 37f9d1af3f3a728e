#!/usr/bin/env bash
# Renders the same material through the plug-in built from another revision
# and through this tree's, and prints how far apart the outputs are:
#
#     scripts/compare-builds.sh REV [--limit DB] [--quick]
#
# Rows: every factory preset (by name; the repeated "Init" once) × LowCPU and
# Brilliant × 44.1 and 96 kHz × 32- and 64-bit processing, each 10 s of a
# chord with the lever to Tremolo at 2 s and Setup to FrontRear at 6 s. Each
# row prints the RMS of the difference relative to the signal in dB
# ("identical" when every sample is the same) and the worst sample
# difference. --quick keeps 44.1 kHz and 64-bit only. --limit DB makes the
# exit status 1 when a row lies above DB (for example -100).
#
# REV is checked out and built (the plug-in only) in build-compare/; this
# tree's build/ is built when needed. Both plug-ins run in this tree's
# zyl-render, so they get the same input, the same host and the same
# resampler.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rev=${1:?usage: scripts/compare-builds.sh REV [--limit DB] [--quick]}
shift
limit=""
quick=0
while [ $# -gt 0 ]; do
    case "$1" in
        --limit) limit=$2; shift 2 ;;
        --quick) quick=1; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

sha=$(git rev-parse --short=12 "$rev^{commit}")
side=build-compare
mkdir -p "$side"
if [ ! -d "$side/src-$sha" ]; then
    git worktree add --detach "$side/src-$sha" "$sha" >/dev/null
fi
other_build="$root/$side/build-$sha"
cmake -S "$side/src-$sha" -B "$other_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZYL_BUILD_TESTS=OFF -DZYL_BUILD_BENCH=OFF >/dev/null
cmake --build "$other_build" -j"$(nproc)" --target zyl_torvel_x64 >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zyl_torvel_x64 zyl-render zyl-compare >/dev/null

other_plugin="$other_build/Zyl Torvel_x64.so"
this_plugin="$root/build/Zyl Torvel_x64.so"
render=build/apps/zyl-render/zyl-render
compare=build/tools/zyl-compare/zyl-compare

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$compare" --make-input "$work/input.wav" 10

# Preset names as the plug-in lists them (the lines after "presets").
mapfile -t presets < <("$render" --plugin "$this_plugin" --list |
    sed -n '/^presets/,$p' | sed -n 's/^ *[0-9][0-9]*  *//p' | awk '!seen[$0]++')

rates=(44100 96000)
precisions=(float double)
if [ "$quick" = 1 ]; then rates=(44100); precisions=(double); fi

# One job per row: render through both plug-ins, then compare.
jobs="$work/jobs"
: >"$jobs"
n=0
for preset in "${presets[@]}"; do
    for mode in LowCPU Brilliant; do
        for rate in "${rates[@]}"; do
            for precision in "${precisions[@]}"; do
                n=$((n + 1))
                printf '%s\t%s\t%s\t%s\t%s\n' "$n" "$preset" "$mode" "$rate" "$precision" >>"$jobs"
            done
        done
    done
done

run_row() {
    IFS=$'\t' read -r n preset mode rate precision <<<"$1"
    local extra=()
    [ "$precision" = double ] && extra+=(--double)
    for side in other this; do
        local plugin=$other_plugin
        [ "$side" = this ] && plugin=$this_plugin
        "$render" "$work/input.wav" -o "$work/$n-$side.wav" --plugin "$plugin" -q \
            --bits 32 --tail 0 --rate "$rate" --preset "$preset" --set CPUmode="$mode" \
            --at 2s Lever=Tremolo --at 6s Setup=FrontRear "${extra[@]}" >/dev/null 2>"$work/$n.err" ||
            { echo "$n	$preset	$mode	$rate	$precision	render failed: $(tail -1 "$work/$n.err")"; return; }
    done
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$preset" "$mode" "$rate" "$precision" \
        "$("$compare" "$work/$n-other.wav" "$work/$n-this.wav")"
    rm -f "$work/$n-other.wav" "$work/$n-this.wav"
}
export -f run_row
export render compare work other_plugin this_plugin

echo "difference of this tree ($(git rev-parse --short=12 HEAD)$(git diff --quiet HEAD || echo ', with changes')) from $rev ($sha)"
printf '%-20s %-9s %6s %-6s %10s %10s\n' preset mode rate bits "diff dB" worst
status=0
while IFS=$'\t' read -r _ preset mode rate precision result; do
    read -r db worst <<<"$result"
    printf '%-20s %-9s %6s %-6s %10s %10s\n' "$preset" "$mode" "$rate" "$precision" "$db" "${worst:-}"
    case "$db" in
        identical) ;;
        ''|render*) status=1 ;;
        *) if [ -n "$limit" ] && awk -v d="$db" -v l="$limit" 'BEGIN { exit !(d > l) }'; then status=1; fi ;;
    esac
done < <(tr '\n' '\0' <"$jobs" | xargs -0 -P "$(nproc)" -I{} bash -c 'run_row "$1"' _ {} | sort -n)
exit $status
