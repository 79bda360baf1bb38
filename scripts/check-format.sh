#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted by the root .clang-format.
# The style is written for clang-format 19, which Debian 12 and 13 both ship as
# clang-format-19: other versions lay some code out differently, so no other is used.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=clang-format-19
if ! command -v "$format" >/dev/null; then
    echo "format: NOT CHECKED, no $format here (the style is written for clang-format 19;" \
        "install the package clang-format-19)" >&2
    exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
unformatted=()
for f in "${files[@]}"; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if ((${#unformatted[@]})); then
    echo "not formatted by .clang-format: ${unformatted[*]}" >&2
    echo "fix with: $format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files formatted by .clang-format ($format)"
