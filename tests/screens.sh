#!/usr/bin/env bash
# Where the real game's windows land on screens of several sizes, without a window manager
# and under one that draws frames, and what a default bet does when the player types over it.
# Usage: screens.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

. "$here/xharness.sh"
work=$x_dir
screen=${VANTREL_SCREEN:-}
wm=${VANTREL_WM:-}
fail() { x_fail "($screen, $wm): $*"; }

# One X server per screen and window manager, each in a process of its own.
if [ -z "$screen" ]; then
    for screen in 1024x768 1366x768 1920x1080; do
        for wm in none openbox; do
            echo "== $screen, window manager: $wm"
            VANTREL_SCREEN=$screen VANTREL_WM=$wm bash "$0" "$game" "$deck"
        done
    done
    echo "PASS"
    exit 0
fi

x_start "$screen"
screen_w=${screen%x*}
screen_h=${screen#*x}
if [ "$wm" = openbox ]; then
    x_wm
fi

mkdir "$work/play"
ln -s "$deck" "$work/play/cmagedeck"
game_start "$work/play" "$game"
pid=$game_pid

windows() { xdotool search --onlyvisible --pid "$pid" --name '^Vantrel$' 2>/dev/null || true; }

# frame ID: the outer frame's left, top, width and height, frame extents included.
frame() {
    local info extents l=0 r=0 t=0 b=0 x y w h
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/=/ {print $2}' | tr -d ' ')
    if [ -n "$extents" ]; then IFS=, read -r l r t b <<<"$extents"; fi
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# The rule: home where it fits, else moved just inside, at the top or left edge when larger.
inside() {
    local start=$1 size=$2 area=$3 at=$1
    ((at + size <= area)) || at=$((area - size))
    ((at >= 0)) || at=0
    echo "$at"
}
# check_place ID HOME_X HOME_Y NAME: the window's frame where the rule puts it, once it has settled.
check_place() {
    local fx fy fw fh want_x want_y
    placed() {
        read -r fx fy fw fh <<<"$(frame "$1")"
        want_x=$(inside "$2" "$fw" "$screen_w")
        want_y=$(inside "$3" "$fh" "$screen_h")
        [ "$fx" -eq "$want_x" ] && [ "$fy" -eq "$want_y" ]
    }
    poll 5 placed "$@" || fail "$4 frame at $fx,$fy (${fw}x$fh), want $want_x,$want_y"
    echo "$4: frame ${fw}x$fh at $fx,$fy"
}

# framed ID: the window manager has put its frame on (at once without one).
framed() { [ "$wm" = none ] || xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
poll 10 framed "$win" || fail "the main window got no frame"
check_place "$win" 199 56 "main window"

help_menu_help() { game_menu 182 Down Return; }
help_window() { help=$(windows | grep -vx "$win" | head -1) && [ -n "$help" ]; }

help_menu_help
poll 10 help_window || fail "the help window did not open"
poll 10 framed "$help" || fail "the help window got no frame"
check_place "$help" 391 241 "help window"
# Every later show keeps it on the screen as well.
xdotool windowmove --sync "$help" $((screen_w - 100)) $((screen_h - 100))
help_menu_help # hides it
poll 5 eval '! help_window' || fail "the help window did not close"
help_menu_help
poll 10 help_window || fail "the help window did not open again"
on_screen() {
    read -r hx hy hw hh <<<"$(frame "$help")"
    ((hx >= 0 && hy >= 0 && hx + hw <= screen_w && hy + hh <= screen_h))
}
poll 5 on_screen || fail "help window shown again at $hx,$hy (${hw}x$hh), off the screen"
echo "help window shown again: frame at $hx,$hy"
help_menu_help

# Default bet 1, Deal, then 3 typed over each bet: every bet is accepted at once (typing
# that added to the 1 would make 13 and bring up the refusal box).
convert "$deck/155.png" -background "$pale" -flatten "$work/back.png"
game_menu 112 Down Down Right Return
game_action
poll 10 all_slots "$work/back.png" 5% 30 || fail "no card backs after Deal"
xdotool type --delay 50 "3"
for _ in 1 2 3 4; do xdotool key Tab && xdotool type --delay 50 "3"; done
game_action
# Accepted: the cards turn face up, and no box is on the screen.
face_up() { game_shot && [ "$(slot_differs "$work/back.png" 5% 0 0)" -gt 1000 ]; }
poll 10 face_up || fail "the cards did not turn face up at Bet"
boxes=$(game_windows | { grep -vx "$win" || true; } | wc -l)
[ "$boxes" -eq 0 ] || fail "a box came up at Bet after typing 3 over the default bets"
echo "typed 3 over the default bet in each box: accepted"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "ok"
