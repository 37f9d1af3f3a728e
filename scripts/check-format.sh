#!/usr/bin/env bash
# Fails when a C++ source of the tree (*.cpp, *.h) differs from what
# clang-format 14 makes of it with the repository's .clang-format, and
# shows the differences (fix: clang-format -i <file>...).
#   scripts/check-format.sh [file...]     (default: every tracked source)
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "check-format: clang-format not found (scripts/setup.sh installs it)" >&2
    exit 2
fi
version=$("$formatter" --version)
case "$version" in
    *" 14."*) ;;
    *) echo "check-format: $version is not clang-format 14; results may differ" >&2 ;;
esac
files=("$@")
if ((${#files[@]} == 0)); then
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
    else
        mapfile -t files < <(find . -path './build*' -prune -o -path './.git' -prune -o \
            \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||')
    fi
fi
existing=()
for f in "${files[@]}"; do
    [ -f "$f" ] && existing+=("$f")
done
files=("${existing[@]}")
# One clang-format process per batch of files; each file that would change
# is named in an error line "<file>:<line>:<column>: error: ...".
status=0
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 100 "$formatter" --style=file --dry-run -Werror 2>&1) || status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' \
    <<<"$report" | sort -u)
if ((status != 0 && ${#bad[@]} == 0)); then
    printf '%s\n' "$report" | tail -n 20 >&2
    echo "check-format: clang-format failed" >&2
    exit 2
fi
if ((${#bad[@]})); then
    for f in "${bad[@]}"; do
        "$formatter" --style=file "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" - || true
    done
    echo "check-format: ${#bad[@]} of ${#files[@]} files differ from clang-format:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "fix with: $formatter -i ${bad[*]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as clang-format writes them"
