#!/usr/bin/env bash
# The real game at scale 2: after Deal and after Bet every slot shows the picture drawn at
# twice the size, pixel for pixel, and a slot whose twin is missing falls back to the 1x one.
# Usage: hidpi.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

if [ -z "${VANTREL_HIDPI_X:-}" ]; then
    exec timeout --kill-after=10 120 env VANTREL_HIDPI_X=1 \
        xvfb-run -a -s "-screen 0 2560x1600x24" bash "$0" "$game" "$deck"
fi

. "$here/../scripts/poll.sh"
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
poll 10 xwininfo -root >/dev/null 2>&1 || fail "no X server"

# Every face is the ace of suit 0, so each slot's picture is known after Bet.
mkdir -p "$work/play/cmagedeck"
cp "$deck/155.png" "$deck/155@2x.png" "$work/play/cmagedeck/"
for n in $(seq 101 152); do
    cp "$deck/101.png" "$work/play/cmagedeck/$n.png"
    cp "$deck/101@2x.png" "$work/play/cmagedeck/$n@2x.png"
done
pale='rgb(192,220,192)'
for name in 155@2x 101@2x; do
    convert "$deck/$name.png" -background "$pale" -flatten "$work/$name.ref.png"
done
convert "$deck/101.png" -background "$pale" -flatten "$work/101.ref.png"

(cd "$work/play" && exec env QT_SCALE_FACTOR=2 "$game") &
pid=$!
main_window() { win=$(xdotool search --onlyvisible --pid "$pid" --name '^Vantrel$' 2>/dev/null | head -1) && [ -n "$win" ]; }
poll 20 main_window || fail "no window titled Vantrel"
sleep 0.5
height=$(xwininfo -id "$win" | awk '/^ *Height:/ {print $2}')
menubar=$((height - 1360)) # device pixels
echo "window $win at scale 2: menu bar $menubar px"

tops=(64 178 292 408 522)
shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# differs H C REFERENCE: pixels of slot H C unlike REFERENCE, pixel for pixel; the 3% covers
# the blending of the rounded corners with the table (the 1x picture enlarged differs in
# some 3000 pixels).
differs() {
    convert "$work/shot.png" -crop "142x192+$((2 * (8 + 88 * $2)))+$((menubar + 2 * ${tops[$1]}))" \
        +repage "$work/slot.png"
    compare -metric AE -fuzz 3% "$work/slot.png" "$3" null: 2>&1 || true
}
# all_slots REFERENCE [H C OTHER]: every slot shows REFERENCE, but slot H C shows OTHER.
all_slots() {
    shot || return 1
    local h c want
    for h in 0 1 2 3 4; do
        for c in 0 1 2 3 4; do
            want=$1
            if [ $# -gt 1 ] && [ "$h" -eq "$2" ] && [ "$c" -eq "$3" ]; then want=$4; fi
            [ "$(differs "$h" "$c" "$want")" -eq 0 ] || return 1
        done
    done
}
action() { xdotool mousemove --window "$win" $((2 * (776 + 42))) $((menubar + 2 * (638 + 15))) click 1; }

# Default bet 1 from the Options menu, so Bet needs no typing.
xdotool mousemove --window "$win" 224 $((menubar / 2)) click 1
sleep 0.3
xdotool key Down Down Right Return
sleep 0.3
action
poll 10 all_slots "$work/155@2x.ref.png" ||
    fail "after Deal a slot does not show the back's twin pixel for pixel ($(differs 0 0 "$work/155@2x.ref.png") px in slot 00)"
echo "Deal: all 25 slots show 155@2x.png pixel for pixel"
action
poll 10 all_slots "$work/101@2x.ref.png" ||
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
others=$({ xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | { grep -vx "$win" || true; } | wc -l)
[ "$others" -eq 0 ] || fail "a box came up for the missing twins"
echo "Hit without twins: all 25 slots show the 1x faces, no box"
echo "PASS"
