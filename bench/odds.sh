#!/usr/bin/env bash
# Times vantrel-odds from an existing build: a few hands, the whole one-pack game under both
# rule sets, the two-pack game, and the census. Builds nothing.
# Usage: bash bench/odds.sh [BUILD_DIR]   (default: the project's build folder)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
odds="$build/odds/vantrel-odds"

if [ ! -x "$odds" ]; then
    echo "no $odds: build the vantrel-odds target in $build first" >&2
    exit 1
fi
if grep -q '^CMAKE_BUILD_TYPE:STRING=\(Debug\|\)$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is not an optimised build; timings will be slow" >&2
fi

runs=(
    "hand 'J0 J1 42 93 K3'"
    "hand 'T0 J0 Q0 K0 23'"
    "hand '20 51 83 J2 K0'"
    "hand 'A0 A0 K0 Q0 J0' --packs 2"
    "game --packs 1 --rules game"
    "game --packs 1 --rules standard"
    "game --packs 2 --rules game"
    "census --packs 1"
    "census --packs 2"
)

if command -v hyperfine >/dev/null; then
    commands=()
    for run in "${runs[@]}"; do
        commands+=("$odds $run")
    done
    hyperfine --warmup 1 --min-runs 5 --style basic --output null "${commands[@]}"
elif [ -x /usr/bin/time ]; then
    # Without hyperfine: one run each, wall time and peak memory from GNU time.
    for run in "${runs[@]}"; do
        echo "vantrel-odds $run"
        eval /usr/bin/time -f "'  %e s wall, %U s user, %M KiB peak'" "$odds" "$run" >/dev/null
    done
else
    for run in "${runs[@]}"; do
        echo "vantrel-odds $run"
        eval time "$odds" "$run" >/dev/null
    done
fi
