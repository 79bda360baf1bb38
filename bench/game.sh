#!/usr/bin/env bash
# The game's start-up to its first painted frame and its peak memory, each against a bare
# Qt main window built the same way and measured in the same run, then the median time of
# a Deal, a Bet and a Hit click with five hands in play. Everything runs under Xvfb.
# Usage: bash bench/game.sh [BUILD_DIR]   (default: the project's build folder)
# RUNS start-ups of each window (default 21), ROUNDS rounds of clicks (default 300).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
runs=${RUNS:-21}
rounds=${ROUNDS:-300}

if grep -q '^CMAKE_BUILD_TYPE:STRING=\(Debug\|\)$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is not an optimised build; timings will be slow" >&2
fi
if grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is a sanitizer build; timings and memory mean little" >&2
fi
cmake --build "$build" --target vantrel_bench >/dev/null

median() {
    sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One X server for all runs; the pictures are read from the build folder, as the game does.
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    bench=$1 runs=$2 rounds=$3 out=$4
    export XDG_RUNTIME_DIR=$out/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # A first start of each, not counted, so both find the libraries in the page cache.
    for kind in game bare; do
        "$bench/bench_launch" "$bench/bench_startup_$kind" >/dev/null
    done
    for ((i = 0; i < runs; i++)); do
        for kind in game bare; do
            "$bench/bench_launch" "$bench/bench_startup_$kind" | paste -sd " " >>"$out/$kind"
        done
    done
    "$bench/bench_round" "$rounds" >"$out/round"
' bench "$build/bench" "$runs" "$rounds" "$results"

for kind in game bare; do
    declare "${kind}_ms=$(cut -d" " -f1 "$results/$kind" | median)"
    declare "${kind}_kb=$(cut -d" " -f2 "$results/$kind" | median)"
done

echo "Start-up to the first painted frame, medians of $runs runs under Xvfb:"
printf '  %-26s %8.1f ms  %8d kB peak RSS\n' "game (TfPoker + TfHelp)" "$game_ms" "$game_kb"
printf '  %-26s %8.1f ms  %8d kB peak RSS\n' "bare QMainWindow" "$bare_ms" "$bare_kb"
awk -v gm="$game_ms" -v bm="$bare_ms" -v gk="$game_kb" -v bk="$bare_kb" \
    'BEGIN {printf "  %-26s %8.2f x    %8.2f x\n", "game / bare", gm / bm, gk / bk}'
echo "Clicks with five hands in play, medians of $rounds rounds (ms):"
printf '  %-6s %10s %16s\n' step handler "with repaint"
while read -r step click painted; do
    printf '  %-6s %10.3f %16.3f\n' "$step" "$click" "$painted"
done <"$results/round"
