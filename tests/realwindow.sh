#!/usr/bin/env bash
# Drives the built game in a real X server with real mouse clicks and keys, once in a
# folder with the card pictures and once in a folder without them.
# Usage: realwindow.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")

# Start a display of its own; each run is bounded so a hang fails fast. Two servers started
# at once by `xvfb-run -a` can pick the same display number and one fails to come up: the
# inner run marks that it reached a working server, and only an unmarked run is tried again.
if [ -z "${VANTREL_REALWINDOW_X:-}" ]; then
    marker=$(mktemp)
    trap 'rm -f "$marker"' EXIT
    for attempt in 1 2 3; do
        : >"$marker"
        status=0
        timeout --kill-after=10 180 env VANTREL_REALWINDOW_X="$marker" \
            xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$game" "$deck" || status=$?
        if [ -s "$marker" ]; then
            exit "$status"
        fi
        echo "no X server came up (attempt $attempt, status $status)" >&2
    done
    exit 1
fi

pale='rgb(192,220,192)'
tops=(64 178 292 408 522)
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../scripts/poll.sh"

poll 10 xwininfo -root >/dev/null 2>&1 || exit 1
echo ok >"$VANTREL_REALWINDOW_X"

convert "$deck/155.png" -background "$pale" -flatten "$work/back.png"
convert -size 71x96 "xc:$pale" "$work/empty.png"

shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
is_pale() { [ "$(pixel "$1" "$2")" = "srgb(192,220,192)" ]; }

# slot_differs REFERENCE FUZZ HAND CARD: the number of pixels of that card slot unlike REFERENCE.
slot_differs() {
    local x=$((8 + 88 * $4)) y=$((menubar + ${tops[$3]}))
    convert "$work/shot.png" -crop "71x96+$x+$y" +repage "$work/slot.png"
    compare -metric AE -fuzz "$2" "$work/slot.png" "$1" null: 2>&1 || true
}
# Every slot matches REFERENCE, allowing a few blended pixels at the rounded corners.
all_slots() {
    shot || return 1
    local h c
    for h in 0 1 2 3 4; do
        for c in 0 1 2 3 4; do
            [ "$(slot_differs "$1" "$2" "$h" "$c")" -le "$3" ] || return 1
        done
    done
}

game_window() {
    win=$(xdotool search --pid "$pid" --name '^Vantrel$' 2>/dev/null | head -1) && [ -n "$win" ]
}
# Top-level windows of the game that are on screen: the main window, boxes, menus.
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; }
other_window() {
    other=$(visible_windows | grep -vx "$win" | head -1) && [ -n "$other" ]
}
no_other_window() { ! other_window; }
painted() { shot && is_pale 2 $((height - 2)) && is_pale 863 $((height - 2)); }
ended() { ! kill -0 "$pid" 2>/dev/null; }

start_game() {
    (cd "$1" && exec "$game") &
    pid=$!
    poll 20 eval 'game_window || ended' || true
    game_window || fail "no window titled Vantrel"
    local geometry
    geometry=$(xwininfo -id "$win")
    width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    menubar=$((height - 680))
    echo "window $win: ${width}x${height}, menu bar $menubar px"
    [ "$width" -eq 866 ] || fail "window width $width, want 866"
    ((menubar > 0 && menubar <= 40)) || fail "window height $height, want 680 plus a menu bar"
    poll 10 painted || fail "the table is not pale green at the bottom corners"
    is_pale 2 "$menubar" || fail "the client area does not start right below a ${menubar} px menu bar"
}

click_deal() { xdotool mousemove --window "$win" $((776 + 42)) $((menubar + 638 + 15)) click 1; }

exit_through_menu() {
    kill -0 "$pid" 2>/dev/null || fail "the game is no longer running"
    xdotool mousemove --window "$win" 20 $((menubar / 2)) click 1
    poll 10 other_window || fail "the Game menu did not open"
    local geometry w h
    geometry=$(xwininfo -id "$other")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    # The menu holds New and Exit; Exit is the lower one.
    xdotool mousemove --window "$other" $((w / 2)) $((h * 3 / 4)) click 1
    poll 10 ended || fail "the game did not end after Game / Exit"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
    echo "Game / Exit: the game ended with status 0"
}

echo "== with the pictures"
mkdir "$work/with"
ln -s "$deck" "$work/with/cmagedeck"
start_game "$work/with"
all_slots "$work/empty.png" 0 0 || fail "the table is not empty before the deal"
click_deal
poll 10 all_slots "$work/back.png" 5% 30 || fail "the 25 slots do not show the card back after Deal"
echo "Deal: all 25 slots show the card back"
no_other_window || fail "a second window appeared with the pictures present"
exit_through_menu

echo "== the card back a FIFO"
mkdir -p "$work/fifo/cmagedeck"
cp "$deck"/*.png "$work/fifo/cmagedeck/"
rm "$work/fifo/cmagedeck/155.png"
mkfifo "$work/fifo/cmagedeck/155.png"
start_game "$work/fifo"
click_deal
# Opening a FIFO would wait for a writer for good; the game must refuse it at once.
poll 10 other_window || fail "no error box after Deal with a FIFO for the back"
xdotool windowfocus --sync "$other" key Return
poll 5 eval '! visible_windows | grep -qx "$other"' || fail "Return did not close the box"
no_other_window || fail "more than one box for the FIFO"
kill -0 "$pid" 2>/dev/null || fail "the game ended after the FIFO's box"
all_slots "$work/empty.png" 0 0 || fail "the table is not empty after the refused deal"
echo "Deal with a FIFO: one box at once, the table empty, the game running"
exit_through_menu

echo "== no face pictures, only the back"
mkdir -p "$work/backonly/cmagedeck"
cp "$deck/155.png" "$work/backonly/cmagedeck/"
start_game "$work/backonly"
# one_box WHAT: exactly one box comes up, and Return closes it.
one_box() {
    poll 10 other_window || fail "no error box at $1"
    xdotool windowfocus --sync "$other" key Return
    poll 5 eval '! visible_windows | grep -qx "$other"' || fail "Return did not close the box at $1"
    sleep 0.3
    no_other_window || fail "more than one box at $1"
}
click_deal
poll 10 all_slots "$work/back.png" 5% 30 || fail "no card backs after Deal"
xdotool type --delay 40 1
for _ in 1 2 3 4; do xdotool key Tab type --delay 40 1; done
click_deal # Bet: the faces cannot be read, the round goes on
one_box Bet
poll 5 all_slots "$work/empty.png" 0 0 || fail "slots not left empty after Bet"
click_deal # Hit: nothing kept, every replacement unreadable, the round is settled
one_box Hit
poll 5 all_slots "$work/empty.png" 0 0 || fail "slots not left empty after Hit"
click_deal # Deal again: the round went all the way round
poll 10 all_slots "$work/back.png" 5% 30 || fail "the round did not come back to Deal"
no_other_window || fail "a box at the next Deal"
echo "Bet and Hit without face pictures: one box each, empty slots, the round completes"
exit_through_menu

echo "== without the pictures"
mkdir "$work/without"
start_game "$work/without"
click_deal
poll 10 other_window || fail "no error box after Deal without pictures"
echo "Deal: a second window appeared: $(xwininfo -id "$other" | awk -F'"' '/Window id/ {print $2}')" \
    "$(xwininfo -id "$other" | awk '/Width|Height/ {printf "%s", $2 "x"}' | sed 's/x$//')"
boxes=0
while other_window; do
    ((++boxes <= 30)) || fail "the error boxes do not stop coming"
    xdotool windowfocus --sync "$other" key Return
    poll 5 eval '! visible_windows | grep -qx "$other"' || fail "Return did not close the box"
done
echo "closed $boxes box(es) with Return"
kill -0 "$pid" 2>/dev/null || fail "the game ended after the error box"
all_slots "$work/empty.png" 0 0 || fail "the table is not empty after the failed deal"
echo "the table stays empty and the game is still running"
exit_through_menu
echo "PASS"
