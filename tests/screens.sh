#!/usr/bin/env bash
# Where the real game's windows land on screens of several sizes, without a window manager
# and under one that draws frames, and what a default bet does when the player types over it.
# Usage: screens.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# One X server per screen and window manager; each run bounded so that a hang fails fast.
if [ -z "${VANTREL_SCREEN:-}" ]; then
    for screen in 1024x768 1366x768 1920x1080; do
        for wm in none openbox; do
            echo "== $screen, window manager: $wm"
            timeout --kill-after=10 120 env VANTREL_SCREEN="$screen" VANTREL_WM="$wm" \
                xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$game" "$deck"
        done
    done
    echo "PASS"
    exit 0
fi

. "$here/../scripts/poll.sh"
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($VANTREL_SCREEN, $VANTREL_WM): $*" >&2
    exit 1
}

poll 10 xwininfo -root >/dev/null 2>&1 || fail "no X server"
screen_w=${VANTREL_SCREEN%x*}
screen_h=${VANTREL_SCREEN#*x}
if [ "$VANTREL_WM" = openbox ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        fail "openbox did not start"
fi

mkdir "$work/play"
ln -s "$deck" "$work/play/cmagedeck"
(cd "$work/play" && exec "$game") &
pid=$!
pids+=("$pid")

windows() { xdotool search --onlyvisible --pid "$pid" --name '^Vantrel$' 2>/dev/null || true; }
main_window() { win=$(windows | head -1) && [ -n "$win" ]; }
poll 20 main_window || fail "no window titled Vantrel"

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

sleep 0.5 # let the window manager put its frame on
check_place "$win" 199 56 "main window"

info=$(xwininfo -id "$win")
height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
menubar=$((height - 680))
# menu X KEYS...: opens the menu whose title is at X in the menu bar, then walks it by keys.
menu() {
    local x=$1
    shift
    xdotool mousemove --window "$win" "$x" $((menubar / 2)) click 1
    sleep 0.3
    xdotool key "$@"
}
help_menu_help() { menu 182 Down Return; }

help_menu_help
help_window() { help=$(windows | grep -vx "$win" | head -1) && [ -n "$help" ]; }
poll 10 help_window || fail "the help window did not open"
sleep 0.5
check_place "$help" 391 241 "help window"
# Every later show keeps it on the screen as well.
xdotool windowmove "$help" $((screen_w - 100)) $((screen_h - 100))
sleep 0.3
help_menu_help # hides it
poll 5 eval '! help_window' || fail "the help window did not close"
help_menu_help
poll 10 help_window || fail "the help window did not open again"
sleep 0.5
read -r hx hy hw hh <<<"$(frame "$help")"
((hx >= 0 && hy >= 0 && hx + hw <= screen_w && hy + hh <= screen_h)) ||
    fail "help window shown again at $hx,$hy (${hw}x$hh), off the screen"
echo "help window shown again: frame at $hx,$hy"
help_menu_help

# Default bet 1, Deal, then 3 typed over each bet: every bet is accepted at once (typing
# that added to the 1 would make 13 and bring up the refusal box).
menu 112 Down Down Right Return
sleep 0.3
xdotool mousemove --window "$win" $((776 + 42)) $((menubar + 638 + 15)) click 1
sleep 0.5
xdotool type --delay 50 "3"
for _ in 1 2 3 4; do xdotool key Tab && xdotool type --delay 50 "3"; done
xdotool mousemove --window "$win" $((776 + 42)) $((menubar + 638 + 15)) click 1
sleep 1
boxes=$({ xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | { grep -vx "$win" || true; } | wc -l)
[ "$boxes" -eq 0 ] || fail "a box came up at Bet after typing 3 over the default bets"
echo "typed 3 over the default bet in each box: accepted"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "ok"
