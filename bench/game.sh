#!/usr/bin/env bash
# The game's start-up as the player sees it, from the moment it is started to its first
# frame on the screen (the X Damage extension), and its peak memory once settled, each
# against two windows built the same way: the floor (the same menus, an edit box, a label
# and a button on a client of the same size) and a bare main window. The three start in
# turn, in a rotating order, and each run's ratios are taken before the median. Then the
# median time of a Deal, a Bet and a Hit click with five hands in play. All under Xvfb.
# With REFERENCE (a git revision, built here into BUILD_DIR/reference, or the path of
# a vantrel program), that game starts in the same rotation and is compared run by run too.
# Usage: [RUNS=N] [ROUNDS=N] [REFERENCE=REV|PROGRAM] bash bench/game.sh [BUILD_DIR]
# RUNS start-ups of each window (default 41), ROUNDS rounds of clicks (default 300).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
runs=${RUNS:-41}
rounds=${ROUNDS:-300}

if grep -q '^CMAKE_BUILD_TYPE:STRING=\(Debug\|\)$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is not an optimised build; timings will be slow" >&2
fi
if grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is a sanitizer build; timings and memory mean little" >&2
fi
# The screen clock needs the X Damage headers, which the game itself does not.
. "$root/scripts/packages.sh"
install_packages play test bench
if ! grep -q '^X11_Xdamage_INCLUDE_PATH:PATH=/' "$build/CMakeCache.txt"; then
    cmake "$build" >/dev/null
fi
cmake --build "$build" --target vantrel_bench >/dev/null

. "$root/bench/common.sh"
reference=
if [ -n "${REFERENCE:-}" ]; then
    reference=$(reference_program "$REFERENCE" "$build" vantrel vantrel)
fi

# One X server for all runs; the game reads its pictures from the build folder.
. "$root/tests/xharness.sh"
results=$x_dir
x_start 1280x1024
cd "$build"
declare -A program=([game]=./vantrel [floor]=bench/bench_floor [bare]=bench/bench_bare)
kinds=(game floor bare)
if [ -n "$reference" ]; then
    program[reference]=$reference
    kinds+=(reference)
fi
# A first start of each, not counted, so all find the libraries in the page cache.
for kind in "${kinds[@]}"; do
    bench/bench_firstframe "${program[$kind]}" >/dev/null
done
for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < ${#kinds[@]}; k++)); do
        kind=${kinds[(i + k) % ${#kinds[@]}]}
        bench/bench_firstframe "${program[$kind]}" >>"$results/$kind"
    done
done
bench/bench_round "$rounds" >"$results/round"

echo "Start-up to the first frame on the screen, medians of $runs runs under Xvfb:"
printf '  %-22s %11s %12s\n' "" "first frame" "peak RSS"
for kind in "${kinds[@]}"; do
    ms=$(cut -d" " -f1 "$results/$kind" | median)
    kb=$(cut -d" " -f2 "$results/$kind" | median)
    label=$(case $kind in game) echo "game (vantrel)" ;; floor) echo "floor window" ;;
        bare) echo "bare QMainWindow" ;; reference) echo "reference game" ;; esac)
    printf '  %-22s %8.1f ms %9d kB\n' "$label" "$ms" "$kb"
done
if [ -n "$reference" ]; then
    echo "  (the reference game is $reference)"
fi
echo "Paired ratios, the median of each run's ratio:"
pairs=("game floor" "game bare")
if [ -n "$reference" ]; then
    pairs+=("game reference" "reference floor")
fi
for pair in "${pairs[@]}"; do
    read -r kind base <<<"$pair"
    paste -d" " "$results/$kind" "$results/$base" >"$results/pairs"
    ms=$(awk '{print $1 / $3}' "$results/pairs" | median)
    kb=$(awk '{print $2 / $4}' "$results/pairs" | median)
    printf '  %-22s %8.2f x  %9.2f x\n' "$kind / $base" "$ms" "$kb"
done
echo "Clicks with five hands in play, medians of $rounds rounds (ms):"
printf '  %-6s %10s %16s\n' step handler "with repaint"
while read -r step click painted; do
    printf '  %-6s %10.3f %16.3f\n' "$step" "$click" "$painted"
done <"$results/round"
