#!/usr/bin/env bash
# Times vantrel-odds from an existing build: hands with and without seen cards and with the
# reshuffle in the draw (--left), a table of five hands with and without it, game (one hand from
# a fresh pack) on every processor and on one, with the game's pays and with others (--pays), the
# strategy cards, hand --card, the census and the computed rounds. Each figure is the median wall
# time of RUNS runs (default 11), process start included.
# With REFERENCE (a git revision, built here into BUILD_DIR/reference, or the path of
# a vantrel-odds program), the game is also run alternately against that program, one pack and
# two, on every processor and on one thread, and the ratios of each round's pairs are summarised.
# Usage: [RUNS=N] [ROUNDS=N] [REFERENCE=REV|PROGRAM] bash bench/odds.sh [BUILD_DIR]
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
odds="$build/odds/vantrel-odds"
runs=${RUNS:-11}
rounds=${ROUNDS:-11}

. "$root/bench/common.sh"

if [ ! -x "$odds" ]; then
    echo "no $odds: build the vantrel-odds target in $build first" >&2
    exit 1
fi
if grep -q '^CMAKE_BUILD_TYPE:STRING=\(Debug\|\)$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "warning: $build is not an optimised build; timings will be slow" >&2
fi

# Wall time of one run in ms; the output is thrown away.
time_ms() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f\n", (b - a) * 1000}'
}

# A five-hand deal from one shuffled pack, and one from two packs with a card twice.
one=("61 J3 93 42 Q0" "43 20 63 52 A2" "60 40 J2 K0 T1" "K1 80 91 72 50" "71 Q3 92 90 A1")
two=("61 J3 93 42 Q0" "43 20 63 52 A2" "60 40 J2 K0 T1" "K1 80 91 72 50" "71 Q3 92 90 J3")
others="${one[*]:1}"

runs_of() {
    local label=$1
    shift
    local times=()
    for ((i = 0; i < runs; i++)); do
        times+=("$(time_ms "$@")")
    done
    printf '  %-52s %8.1f\n' "$label" "$(printf '%s\n' "${times[@]}" | median)"
}

echo "vantrel-odds in $build, $(nproc) processors; median of $runs runs, ms"
"$odds" --version >/dev/null # a first run, not counted, so the program is in the page cache
runs_of "hand 'J0 J1 42 93 K3'" "$odds" hand "J0 J1 42 93 K3"
runs_of "hand 'A0 A0 K0 Q0 J0' --packs 2" "$odds" hand "A0 A0 K0 Q0 J0" --packs 2
runs_of "hand '${one[0]}' --seen (the other four hands)" "$odds" hand "${one[0]}" --seen "$others"
runs_of "  the same, --packs 2" "$odds" hand "${one[0]}" --seen "$others" --packs 2
runs_of "hand 'J0 J1 42 93 K3' --left 8 --before 5" "$odds" hand "J0 J1 42 93 K3" --left 8 --before 5
runs_of "  the same, --packs 2" "$odds" hand "J0 J1 42 93 K3" --left 8 --before 5 --packs 2
runs_of "table (five hands, one pack)" "$odds" table "${one[@]}"
runs_of "table (five hands, two packs)" "$odds" table "${two[@]}" --packs 2
runs_of "table (five hands, one pack) --left 10" "$odds" table "${one[@]}" --left 10
runs_of "table (five hands, two packs) --left 10" "$odds" table "${two[@]}" --left 10 --packs 2
runs_of "game --packs 1" "$odds" game --packs 1
runs_of "game --packs 1 --threads 1" "$odds" game --packs 1 --threads 1
runs_of "game --packs 1 --rules standard" "$odds" game --packs 1 --rules standard
runs_of "game --packs 1 --rules standard --pays (8/5)" "$odds" game --packs 1 --rules standard --pays 800,50,25,8,5,4,3,2,1
runs_of "game --packs 2" "$odds" game --packs 2
runs_of "game --packs 2 --threads 1" "$odds" game --packs 2 --threads 1
runs_of "game --packs 2 --pays (8/5)" "$odds" game --packs 2 --pays 800,50,25,8,5,4,3,2,1
runs_of "strategy --packs 1" "$odds" strategy --packs 1
runs_of "strategy --packs 2" "$odds" strategy --packs 2
# hand --card with a card built in, and with one kept in a cache folder of this run's own after
# its first run made it.
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
export XDG_CACHE_HOME=$cache
runs_of "hand 'K1 40 20 71 30' --card (built in)" "$odds" hand "K1 40 20 71 30" --card
"$odds" hand "K1 40 20 71 30" --card --rules standard --lines 15 >/dev/null 2>&1
runs_of "  --rules standard --lines 15 (kept)" "$odds" hand "K1 40 20 71 30" --card \
    --rules standard --lines 15
runs_of "census --packs 1" "$odds" census --packs 1
runs_of "census --packs 2" "$odds" census --packs 2
runs_of "rounds --packs 1 (computed, 1 to 5 hands)" "$odds" rounds --packs 1
runs_of "rounds --packs 2 (computed, 1 to 5 hands)" "$odds" rounds --packs 2

[ -n "${REFERENCE:-}" ] || exit 0

reference=$(reference_program "$REFERENCE" "$build" vantrel-odds odds/vantrel-odds)
# An analyzer from before --threads runs on one thread only.
one_thread=(--threads 1)
"$reference" --help | grep -q -- --threads || one_thread=()

# Median, quartiles and extremes of the numbers given.
summary() {
    printf '%s\n' "$@" | sort -g | awk '
        function at(q,  i) { i = 1 + q * (NR - 1); return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }
        {v[NR] = $1}
        END {printf "median %.2f (quartiles %.2f, %.2f; lowest %.2f, highest %.2f) of %d pairs",
             at(0.5), at(0.25), at(0.75), v[1], v[NR], NR}'
}

echo
echo "game against $reference: $rounds rounds, each running the reference and this build on every"
echo "processor, then on one thread, which of the two goes first alternating from round to round;"
echo "ratios are this build / the reference within a round"
[ ${#one_thread[@]} -gt 0 ] || echo "(the reference has no --threads: it always runs on one thread)"
for packs in 1 2; do
    ref=() now=() ref1=() now1=() all=() single=()
    for ((i = 0; i < rounds; i++)); do
        if ((i % 2 == 0)); then
            r=$(time_ms "$reference" game --packs "$packs")
            n=$(time_ms "$odds" game --packs "$packs")
            r1=$(time_ms "$reference" game --packs "$packs" "${one_thread[@]}")
            n1=$(time_ms "$odds" game --packs "$packs" --threads 1)
        else
            n=$(time_ms "$odds" game --packs "$packs")
            r=$(time_ms "$reference" game --packs "$packs")
            n1=$(time_ms "$odds" game --packs "$packs" --threads 1)
            r1=$(time_ms "$reference" game --packs "$packs" "${one_thread[@]}")
        fi
        ref+=("$r") now+=("$n") ref1+=("$r1") now1+=("$n1")
        all+=("$(awk -v a="$n" -v b="$r" 'BEGIN {printf "%.3f\n", a / b}')")
        single+=("$(awk -v a="$n1" -v b="$r1" 'BEGIN {printf "%.3f\n", a / b}')")
    done
    med() { printf '%s\n' "$@" | median; }
    printf '  game --packs %s: every processor: reference %.1f ms, this build %.1f ms\n' "$packs" \
        "$(med "${ref[@]}")" "$(med "${now[@]}")"
    printf '                  one thread:      reference %.1f ms, this build %.1f ms\n' \
        "$(med "${ref1[@]}")" "$(med "${now1[@]}")"
    echo "    ratio, every processor: $(summary "${all[@]}")"
    echo "    ratio, one thread:      $(summary "${single[@]}")"
done
