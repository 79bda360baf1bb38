#!/usr/bin/env bash
# What hostile pictures cost the game's clicks and memory, against the normal deck and
# against the game of another revision. For each case (a hostile picture as the back, as
# every face, or as every twin at QT_SCALE_FACTOR=2) bench_pictures plays ROUNDS rounds of
# five hands in its own process under Xvfb and prints the median and the largest click of
# each step and its peak RSS; the reference build plays the same case right before or after
# (the order alternates). The decks are laid first and left for three seconds, as a deck on
# disk is older than the game that reads it.
# Usage: [ROUNDS=20] [BUDGET=30] [REFERENCE=500d732] [CASES=REGEX] bash bench/pictures.sh [BUILD_DIR]
# BUDGET: a case stops after the click that passes that many seconds.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
rounds=${ROUNDS:-20}
budget=${BUDGET:-30}
. "$root/scripts/packages.sh"
install_packages play test
cmake --build "$build" --target bench_pictures vantrel_cardpictures >/dev/null

# The reference game with this benchmark and its fixture laid over it.
reference=
if [ -n "${REFERENCE-500d732}" ]; then
    rev=$(git -C "$root" rev-parse --short "${REFERENCE-500d732}^{commit}")
    dir=$build/reference/$rev-pictures
    if [ ! -x "$dir/build/bench/bench_pictures" ]; then
        echo "building bench_pictures against $rev in $dir" >&2
        rm -rf "$dir/src" && mkdir -p "$dir/src"
        git -C "$root" archive "$rev" | tar -x -C "$dir/src"
        cp "$root/bench/pictures.cpp" "$dir/src/bench/"
        cp "$root"/tests/{tablefixture,pngfixture,cardfixture,fixture}.h "$dir/src/tests/"
        grep -q bench_pictures "$dir/src/bench/CMakeLists.txt" ||
            sed -n '/^# Hostile pictures/,/^target_link_libraries(bench_pictures/p' \
                "$root/bench/CMakeLists.txt" >>"$dir/src/bench/CMakeLists.txt"
        (cd "$dir/src" && cmake --preset default -B "$dir/build" -DVANTREL_BUILD_TESTS=OFF) \
            >/dev/null
        cmake --build "$dir/build" --target bench_pictures >/dev/null
    fi
    reference=$dir/build/bench/bench_pictures
fi

# name|damage|files|scale
cases=(
    "normal deck|none|back|1"
    "normal deck, scale 2|none|back|2"
)
for placing in back faces "twins|2"; do
    files=${placing%|*} scale=1
    [ "$placing" = "twins|2" ] && scale=2
    for damage in "2 GiB tEXt" "zTXt bomb" "zTXt bomb, no data" "tall interlaced" \
        "near the size limit" "empty dynamic blocks" "empty stored blocks"; do
        cases+=("$damage, $files|$damage|$files|$scale")
    done
done
for type in zTXt iTXt sCAL pCAL sPLT; do
    cases+=("2 GiB $type, back|2 GiB $type|back|1")
done
if [ -n "${CASES:-}" ]; then
    mapfile -t cases < <(printf '%s\n' "${cases[@]}" | grep -E "^normal|$CASES")
fi

. "$root/tests/xharness.sh"
x_start 1280x1024
results=$x_dir/results
mkdir -p "$results"
for ((i = 0; i < ${#cases[@]}; i++)); do
    IFS='|' read -r name damage files scale <<<"${cases[$i]}"
    "$build/bench/bench_pictures" make "$x_dir/case$i" "$build/cmagedeck" "$damage" "$files"
done
sleep 3

# in_turn STEP: STEP for every case, this build and the reference each first in every other.
in_turn() {
    local i
    for ((i = 0; i < ${#cases[@]}; i++)); do
        if [ -z "$reference" ]; then
            "$1" after "$build/bench/bench_pictures" "$i"
        elif ((i % 2)); then
            "$1" before "$reference" "$i"
            "$1" after "$build/bench/bench_pictures" "$i"
        else
            "$1" after "$build/bench/bench_pictures" "$i"
            "$1" before "$reference" "$i"
        fi
    done
}

# Each spoilt picture read once, then one of them again and again, as its slot reads it.
decode() { # KIND PROGRAM CASE
    local i=$3 name damage files scale
    IFS='|' read -r name damage files scale <<<"${cases[$i]}"
    (cd "$x_dir/case$i" && "$2" decode "$files" "$scale" "$rounds" 2>/dev/null) >"$results/$1-decode.$i"
}
in_turn decode

run() { # KIND PROGRAM CASE
    local i=$3 name damage files scale
    IFS='|' read -r name damage files scale <<<"${cases[$i]}"
    (cd "$x_dir/case$i" && QT_SCALE_FACTOR=$scale "$2" "$rounds" "$budget" 2>/dev/null) \
        >"$results/$1.$i"
}
in_turn run

# One build's decoding of a case: "first reads median/largest", the read after, what it gave.
decoded() {
    awk '$1 == "decode" { printf "%-15s %8.3f  %s", sprintf("%.3f/%.3f", $3, $4), $5,
         substr($0, index($0, $6)) }' "$1"
}
echo "One picture read, ms: the first read of each spoilt file (median/largest), a read of"
echo "one of them after $rounds more, and what it gave; this build${reference:+, then the reference ($rev)}:"
for ((i = 0; i < ${#cases[@]}; i++)); do
    IFS='|' read -r name damage files scale <<<"${cases[$i]}"
    printf '%-30s %s\n' "$name" "$(decoded "$results/after-decode.$i")"
    [ -n "$reference" ] && printf '%-30s %s\n' "" "$(decoded "$results/before-decode.$i")"
done
echo

# One build's figures for a case: per step "median/largest", then the peak in MB.
figures() {
    awk '$1 == "Deal" || $1 == "Bet" || $1 == "Hit" { s[$1] = sprintf("%.1f/%.1f", $3, $4) }
         $1 == "peak" { p = $2 / 1024 }
         END { printf "%-13s %-13s %-13s %6.0f", s["Deal"] ? s["Deal"] : "-",
               s["Bet"] ? s["Bet"] : "-", s["Hit"] ? s["Hit"] : "-", p }' "$1"
}
echo "Clicks with five hands, ms (median/largest of up to $rounds rounds, a case stopped after"
echo "${budget} s), and peak RSS in MB; this build${reference:+, then the reference ($rev)}:"
printf '%-30s %-13s %-13s %-13s %6s' case Deal Bet Hit MB
[ -n "$reference" ] && printf '   %-13s %-13s %-13s %6s' Deal Bet Hit MB
echo
for ((i = 0; i < ${#cases[@]}; i++)); do
    IFS='|' read -r name damage files scale <<<"${cases[$i]}"
    printf '%-30s %s' "$name" "$(figures "$results/after.$i")"
    [ -n "$reference" ] && printf '   %s' "$(figures "$results/before.$i")"
    echo
done
