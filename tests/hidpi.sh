#!/usr/bin/env bash
# The real game at scale 2: after Deal and after Bet every slot shows the picture drawn at
# twice the size, pixel for pixel, and a slot whose twin is missing falls back to the 1x one.
# Usage: hidpi.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

scale=2
. "$here/xharness.sh"
x_start 2560x1600
work=$x_dir
fail() { x_fail "$@"; }

# Every face is the ace of suit 0, so each slot's picture is known after Bet.
mkdir -p "$work/play/cmagedeck"
cp "$deck/155.png" "$deck/155@2x.png" "$work/play/cmagedeck/"
for n in $(seq 101 152); do
    cp "$deck/101.png" "$work/play/cmagedeck/$n.png"
    cp "$deck/101@2x.png" "$work/play/cmagedeck/$n@2x.png"
done
for name in 155@2x 101@2x; do
    convert "$deck/$name.png" -background "$pale" -flatten "$work/$name.ref.png"
done
convert "$deck/101.png" -background "$pale" -flatten "$work/101.ref.png"

game_start "$work/play" env QT_SCALE_FACTOR=2 "$game"
echo "window $win at scale 2: menu bar $menubar px"

shot() { game_shot; }
# differs H C REFERENCE: pixels of slot H C unlike REFERENCE, pixel for pixel; the 3% covers
# the blending of the rounded corners with the table (the 1x picture enlarged differs in
# some 3000 pixels).
differs() { slot_differs "$3" 3% "$1" "$2"; }
action() { game_action; }

# Default bet 1 from the Options menu, so Bet needs no typing.
game_menu 112 Down Down Right Return
action
poll 10 all_slots "$work/155@2x.ref.png" 3% 0 ||
    fail "after Deal a slot does not show the back's twin pixel for pixel ($(differs 0 0 "$work/155@2x.ref.png") px in slot 00)"
echo "Deal: all 25 slots show 155@2x.png pixel for pixel"
action
poll 10 all_slots "$work/101@2x.ref.png" 3% 0 ||
    fail "after Bet a slot does not show the face's twin pixel for pixel ($(differs 0 0 "$work/101@2x.ref.png") px in slot 00)"
echo "Bet: all 25 slots show their faces' twins pixel for pixel"
# Without the twins the 1x pictures are shown, and a missing twin is no error.
rm "$work/play/cmagedeck/"1[0-5][0-9]@2x.png
action
# The 1x picture enlarged by the screen: far from the twin, and the 1x picture again when
# brought back to its size.
onex() {
    local h c
    shot || return 1
    for h in 0 1 2 3 4; do
        for c in 0 1 2 3 4; do
            [ "$(differs "$h" "$c" "$work/101@2x.ref.png")" -gt 1000 ] || return 1
            convert "$work/slot.png" -scale 50% "$work/half.png"
            [ "$(compare -metric AE -fuzz 10% "$work/half.png" "$work/101.ref.png" null: 2>&1 || true)" -le 400 ] || return 1
        done
    done
}
poll 10 onex || fail "after Hit without twins a slot does not show the 1x face"
others=$({ xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true; } | { grep -vx "$win" || true; } | wc -l)
[ "$others" -eq 0 ] || fail "a box came up for the missing twins"
echo "Hit without twins: all 25 slots show the 1x faces, no box"
echo "PASS"
