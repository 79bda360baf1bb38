#!/usr/bin/env bash
# The game's start-up as the player sees it, from the moment it is started to its first
# paint on the screen (the X Damage extension), and its peak memory once settled, each
# against three windows built the same way: the full floor (the game's own form with all its
# controls and fonts and none of its logic), the menus floor (the same menus, an edit box, a
# label and a button on a client of the same size) and a bare main window. They start in
# turn, in a balanced order, and each run's ratios are taken before the median. Then the
# median time of a Deal, a Bet and a Hit click with five hands in play. All under Xvfb.
# With REFERENCE (a git revision, built here into BUILD_DIR/reference, or the path of
# a vantrel program), that game starts in the same rotation and is compared run by run too;
# for a revision, its clicks are timed too, in turn with the game's.
# Usage: [RUNS=N] [ROUNDS=N] [CLICK_PAIRS=N] [REFERENCE=REV|PROGRAM] bash bench/game.sh [BUILD_DIR]
# RUNS start-ups of each window (default 40), ROUNDS rounds of clicks (default 300), taken
# CLICK_PAIRS times for each game in turn when there is a reference revision (default 5).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
runs=${RUNS:-40}
rounds=${ROUNDS:-300}
click_pairs=${CLICK_PAIRS:-5}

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
reference= reference_round=
if [ -n "${REFERENCE:-}" ]; then
    reference=$(reference_program "$REFERENCE" "$build" vantrel vantrel)
    if [ ! -x "$REFERENCE" ] || [ -d "$REFERENCE" ]; then
        reference_round=$(reference_program "$REFERENCE" "$build" bench_round bench/bench_round)
    fi
fi

# One X server for all runs; the game reads its pictures from the build folder.
. "$root/tests/xharness.sh"
results=$x_dir
x_start 1280x1024
cd "$build"
declare -A program=([game]=./vantrel [fullfloor]=bench/bench_fullfloor [floor]=bench/bench_floor
    [bare]=bench/bench_bare)
kinds=(game fullfloor floor bare)
if [ -n "$reference" ]; then
    program[reference]=$reference
    kinds+=(reference)
fi
# A first start of each, not counted, so all find the libraries in the page cache.
for kind in "${kinds[@]}"; do
    bench/bench_firstpaint "${program[$kind]}" >/dev/null
done
# Each run's order is a row of a balanced Latin square or its mirror, so over 2 x kinds runs
# each kind starts as often in each place and right after each other kind: a program slowed
# by the one before it would slant the ratios.
n=${#kinds[@]}
steps=(0)
for ((j = 1, lo = 1, hi = n - 1; j < n; j++)); do
    if ((j % 2)); then steps+=($((lo++))); else steps+=($((hi--))); fi
done
for ((i = 0; i < runs; i++)); do
    row=$((i % (2 * n)))
    order=()
    for ((j = 0; j < n; j++)); do
        if ((row < n)); then k=$(((row + steps[j]) % n)); else k=$(((row + steps[n - 1 - j]) % n)); fi
        order+=("${kinds[k]}")
    done
    for kind in "${order[@]}"; do
        bench/bench_firstpaint "${program[$kind]}" >>"$results/$kind"
    done
done
# The clicks: each game's rounds in turn, the two orders alternating.
if [ -n "$reference_round" ]; then
    for ((i = 0; i < click_pairs; i++)); do
        if ((i % 2)); then order=(reference game); else order=(game reference); fi
        for kind in "${order[@]}"; do
            if [ "$kind" = game ]; then
                bench/bench_round "$rounds" >>"$results/round-game"
            else
                "$reference_round" "$rounds" >>"$results/round-reference"
            fi
        done
    done
else
    bench/bench_round "$rounds" >"$results/round-game"
fi

echo "Start-up to the first paint on the screen, medians of $runs runs under Xvfb:"
printf '  %-22s %11s %12s\n' "" "first paint" "peak RSS"
for kind in "${kinds[@]}"; do
    ms=$(cut -d" " -f1 "$results/$kind" | median)
    kb=$(cut -d" " -f2 "$results/$kind" | median)
    label=$(case $kind in game) echo "game (vantrel)" ;; floor) echo "menus floor window" ;;
        fullfloor) echo "full floor window" ;; bare) echo "bare QMainWindow" ;;
        reference) echo "reference game" ;; esac)
    printf '  %-22s %8.1f ms %9d kB\n' "$label" "$ms" "$kb"
done
if [ -n "$reference" ]; then
    echo "  (the reference game is $reference)"
fi
echo "Paired ratios, the median of each run's ratio (and its spread, the middle half of the runs):"
pairs=("game fullfloor" "game floor" "game bare")
if [ -n "$reference" ]; then
    pairs+=("game reference" "reference fullfloor")
fi
for pair in "${pairs[@]}"; do
    read -r kind base <<<"$pair"
    paste -d" " "$results/$kind" "$results/$base" >"$results/pairs"
    ms=$(awk '{print $1 / $3}' "$results/pairs" | median)
    ms_spread=$(awk '{print $1 / $3}' "$results/pairs" | quartiles)
    kb=$(awk '{print $2 / $4}' "$results/pairs" | median)
    kb_spread=$(awk '{print $2 / $4}' "$results/pairs" | quartiles)
    printf '  %-22s %6.3f x (%.3f-%.3f)  %6.3f x (%.3f-%.3f)  %d pairs\n' "$kind / $base" \
        "$ms" $ms_spread "$kb" $kb_spread "$(wc -l <"$results/pairs")"
done
# One line per step and run of bench_round: "STEP HANDLER WITH_REPAINT".
step_figure() { awk -v step="$2" -v col="$3" '$1 == step {print $col}' "$results/round-$1"; }
if [ -n "$reference_round" ]; then
    echo "Clicks with five hands in play, $click_pairs runs of $rounds rounds each, in turn with"
    echo "the reference's; the median of the runs' medians (ms), and of the pairs' ratios:"
    printf '  %-6s %-38s %s\n' "" "handler" "with repaint"
    printf '  %-6s %9s %9s %16s   %9s %9s %16s\n' step game reference "game / ref" \
        game reference "game / ref"
    for step in Deal Bet Hit; do
        line="  $(printf '%-6s' "$step")"
        for col in 2 3; do
            step_figure game "$step" "$col" >"$results/a"
            step_figure reference "$step" "$col" >"$results/b"
            paste -d" " "$results/a" "$results/b" | awk '{print $1 / $2}' >"$results/ratio"
            line+=$(printf ' %9.3f %9.3f %6.2f x (%.2f-%.2f)  ' "$(median <"$results/a")" \
                "$(median <"$results/b")" "$(median <"$results/ratio")" $(quartiles <"$results/ratio"))
        done
        echo "$line"
    done
    echo "  (the reference's clicks are $reference_round)"
else
    echo "Clicks with five hands in play, medians of $rounds rounds (ms):"
    printf '  %-6s %10s %16s\n' step handler "with repaint"
    while read -r step click painted; do
        printf '  %-6s %10.3f %16.3f\n' "$step" "$click" "$painted"
    done <"$results/round-game"
fi
