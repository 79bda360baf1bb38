#!/usr/bin/env bash
# Drives the built game in a real X server with real mouse clicks and keys, once in a
# folder with the card pictures and once in a folder without them.
# Usage: realwindow.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")

. "$(dirname "${BASH_SOURCE[0]}")/xharness.sh"
x_start 1280x1024
work=$x_dir

convert "$deck/155.png" -background "$pale" -flatten "$work/back.png"
convert -size 71x96 "xc:$pale" "$work/empty.png"

shot() { game_shot; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
is_pale() { [ "$(pixel "$1" "$2")" = "srgb(192,220,192)" ]; }

other_window() {
    other=$(game_windows | grep -vx "$win" | head -1) && [ -n "$other" ]
}
no_other_window() { ! other_window; }
painted() { shot && is_pale 2 $((height - 2)) && is_pale 863 $((height - 2)); }

start_game() {
    game_start "$1" "$game"
    echo "window $win: ${width}x${height}, menu bar $menubar px"
    [ "$width" -eq 866 ] || x_fail "window width $width, want 866"
    ((menubar > 0 && menubar <= 40)) || x_fail "window height $height, want 680 plus a menu bar"
    poll 10 painted || x_fail "the table is not pale green at the bottom corners"
    is_pale 2 "$menubar" || x_fail "the client area does not start right below a ${menubar} px menu bar"
}

click_deal() { game_action; }

# The window's icon (_NET_WM_ICON: width, height, then ARGB pixels, size by size) holds each
# size built in, 16 to 64 px, exactly as its PNG file has it.
icons=$(dirname "$game")/icons
icon_ok() {
    xprop -id "$win" -notype 32c _NET_WM_ICON >"$work/icon.txt" && grep -q = "$work/icon.txt" ||
        return 1
    for size in 16 32 48 64; do
        convert "$icons/${size}x$size/apps/vantrel.png" -depth 8 "$work/icon$size.rgba"
    done
    python3 - "$work" <<'CHECK'
import sys
values = [int(v) for v in open(f"{sys.argv[1]}/icon.txt").read().split("=", 1)[1].split(",")]
sizes = {}
while values:
    w, h = values[0], values[1]
    sizes[w] = values[2:2 + w * h]
    values = values[2 + w * h:]
if sorted(sizes) != [16, 32, 48, 64]:
    sys.exit(f"the icon has the sizes {sorted(sizes)}")
for size, pixels in sizes.items():
    raw = open(f"{sys.argv[1]}/icon{size}.rgba", "rb").read()
    want = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in zip(*[iter(raw)] * 4)]
    if pixels != want:
        sys.exit(f"the {size} px icon differs from its file")
CHECK
}

exit_through_menu() {
    kill -0 "$game_pid" 2>/dev/null || x_fail "the game is no longer running"
    xdotool mousemove --window "$win" 20 $((menubar / 2)) click 1
    poll 10 other_window || x_fail "the Game menu did not open"
    local geometry w h
    geometry=$(xwininfo -id "$other")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    # The menu holds New and Exit; Exit is the lower one.
    xdotool mousemove --window "$other" $((w / 2)) $((h * 3 / 4)) click 1
    poll 10 game_ended || x_fail "the game did not end after Game / Exit"
    local status=0
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq 0 ] || x_fail "the game ended with status $status"
    echo "Game / Exit: the game ended with status 0"
}

echo "== with the pictures"
mkdir "$work/with"
ln -s "$deck" "$work/with/cmagedeck"
start_game "$work/with"
# Set just after the first paint.
poll 10 icon_ok || x_fail "the window icon is not the built-in one: $(icon_ok 2>&1)"
echo "the window icon holds the four built-in sizes, pixel for pixel"
all_slots "$work/empty.png" 0 0 || x_fail "the table is not empty before the deal"
click_deal
poll 10 all_slots "$work/back.png" 5% 30 || x_fail "the 25 slots do not show the card back after Deal"
echo "Deal: all 25 slots show the card back"
no_other_window || x_fail "a second window appeared with the pictures present"
exit_through_menu

echo "== the card back a FIFO"
mkdir -p "$work/fifo/cmagedeck"
cp "$deck"/*.png "$work/fifo/cmagedeck/"
rm "$work/fifo/cmagedeck/155.png"
mkfifo "$work/fifo/cmagedeck/155.png"
start_game "$work/fifo"
click_deal
# Opening a FIFO would wait for a writer for good; the game must refuse it at once.
poll 10 other_window || x_fail "no error box after Deal with a FIFO for the back"
xdotool windowfocus --sync "$other" key Return
poll 5 eval '! game_windows | grep -qx "$other"' || x_fail "Return did not close the box"
no_other_window || x_fail "more than one box for the FIFO"
kill -0 "$game_pid" 2>/dev/null || x_fail "the game ended after the FIFO's box"
all_slots "$work/empty.png" 0 0 || x_fail "the table is not empty after the refused deal"
echo "Deal with a FIFO: one box at once, the table empty, the game running"
exit_through_menu

echo "== no face pictures, only the back"
mkdir -p "$work/backonly/cmagedeck"
cp "$deck/155.png" "$work/backonly/cmagedeck/"
start_game "$work/backonly"
# one_box WHAT: exactly one box comes up, and Return closes it.
one_box() {
    poll 10 other_window || x_fail "no error box at $1"
    xdotool windowfocus --sync "$other" key Return
    poll 5 eval '! game_windows | grep -qx "$other"' || x_fail "Return did not close the box at $1"
}
click_deal
poll 10 all_slots "$work/back.png" 5% 30 || x_fail "no card backs after Deal"
xdotool type --delay 40 1
for _ in 1 2 3 4; do xdotool key Tab type --delay 40 1; done
click_deal # Bet: the faces cannot be read, the round goes on
one_box Bet
poll 5 all_slots "$work/empty.png" 0 0 || x_fail "slots not left empty after Bet"
no_other_window || x_fail "more than one box at Bet"
click_deal # Hit: nothing kept, every replacement unreadable, the round is settled
one_box Hit
poll 5 all_slots "$work/empty.png" 0 0 || x_fail "slots not left empty after Hit"
no_other_window || x_fail "more than one box at Hit"
click_deal # Deal again: the round went all the way round
poll 10 all_slots "$work/back.png" 5% 30 || x_fail "the round did not come back to Deal"
no_other_window || x_fail "a box at the next Deal"
echo "Bet and Hit without face pictures: one box each, empty slots, the round completes"
exit_through_menu

echo "== without the pictures"
mkdir "$work/without"
start_game "$work/without"
click_deal
poll 10 other_window || x_fail "no error box after Deal without pictures"
echo "Deal: a second window appeared: $(xwininfo -id "$other" | awk -F'"' '/Window id/ {print $2}')" \
    "$(xwininfo -id "$other" | awk '/Width|Height/ {printf "%s", $2 "x"}' | sed 's/x$//')"
boxes=0
while other_window; do
    ((++boxes <= 30)) || x_fail "the error boxes do not stop coming"
    xdotool windowfocus --sync "$other" key Return
    poll 5 eval '! game_windows | grep -qx "$other"' || x_fail "Return did not close the box"
done
echo "closed $boxes box(es) with Return"
kill -0 "$game_pid" 2>/dev/null || x_fail "the game ended after the error box"
all_slots "$work/empty.png" 0 0 || x_fail "the table is not empty after the failed deal"
echo "the table stays empty and the game is still running"
exit_through_menu
echo "PASS"
