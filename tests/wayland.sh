#!/usr/bin/env bash
# The game on Wayland, natively: the window tests on Qt's wayland platform, then the real game,
# which starts with nothing on its standard error, deals, opens its help window over the
# table, and at an output scale of 2 shows the pictures drawn at twice the size.
# Usage: wayland.sh GAME PICTURE_FOLDER TEST...
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "$2")
shift 2
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/xharness.sh"
work=$x_dir
# Under the sanitizers, memory errors only: Qt's Wayland client leaves allocations of its
# libraries to the end of the process, some in libraries the leak checker cannot name. The
# same code is checked for leaks on the offscreen and X11 runs of the suite.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
fi

screen_w=1400 screen_h=900
x_start ${screen_w}x$screen_h
wayland_start 1280x800
# Qt 6.4's Wayland client can trip its own assertion in wl_proxy_unref on a loaded machine, a
# race inside the library: that abort, and only that, earns a test one more run.
race="wl_proxy_unref: Assertion"
for test in "$@"; do
    for try in 1 2; do
        if QT_QPA_PLATFORM=wayland "$test" -silent >"$work/test.log" 2>&1; then
            break
        fi
        if [ "$try" = 1 ] && grep -q "$race" "$work/test.log"; then
            echo "$(basename "$test") on wayland: Qt's Wayland client race ($race), once more"
            continue
        fi
        cat "$work/test.log"
        x_fail "$(basename "$test") failed on wayland"
    done
    echo "$(basename "$test") on wayland: $(grep '^Totals' "$work/test.log")"
done

mkdir "$work/play"
ln -s "$deck" "$work/play/cmagedeck"
# start_game SCALE: the game on the compositor; finds its table in the compositor's window.
start_game() {
    scale=$1
    (cd "$work/play" && exec env QT_QPA_PLATFORM=wayland "$game") 2>"$work/stderr" &
    game_pid=$!
    x_pids+=("$game_pid")
    poll 60 find_table || x_fail "the game's table does not show on the compositor"
    menubar=$((table_h - 680 * scale))
    echo "table at $table_x,$table_y in the compositor, menu bar $menubar px"
}
# slot_is PICTURE H C: slot H C shows PICTURE, pixel for pixel but for its blended corners.
slot_is() {
    screen_shot || return 1
    convert "$work/shot.png" -crop "$((71 * scale))x$((96 * scale))+$((table_x + scale * $(card_left "$3")))+$((table_y + menubar + scale * ${tops[$2]}))" \
        +repage "$work/slot.png"
    [ "$(compare -metric AE -fuzz 3% "$work/slot.png" "$1" null: 2>&1 || true)" -le $((30 * scale)) ]
}

echo "== the game at scale 1"
convert "$deck/155.png" -background "$pale" -flatten "$work/back.png"
start_game 1
click "$action_x" "$action_y"
poll 60 slot_is "$work/back.png" 0 0 || x_fail "Deal shows no card back on Wayland"
echo "Deal: the card backs show"
point $((table_x + 182)) $((table_y + menubar / 2))
menu_open() { screen_shot && ! convert "$work/shot.png" -format "%[pixel:p{$((table_x + 190)),$((table_y + menubar + 20))}]" info: | grep -q '192,220,192'; }
poll 60 menu_open || x_fail "the Help menu did not open"
xdotool key Down Return 2>/dev/null
poll 60 help_over_table || x_fail "the help window did not open over the table"
echo "Help: the help window opens over the table"
[ ! -s "$work/stderr" ] || x_fail "the game wrote to its standard error: $(cat "$work/stderr")"
echo "nothing on the game's standard error"
x_stop

echo "== the game at an output scale of 2"
screen_w=2800 screen_h=1800
x_start ${screen_w}x$screen_h
wayland_start 1280x800 2
convert "$deck/155@2x.png" -background "$pale" -flatten "$work/back2x.png"
start_game 2
click "$action_x" "$action_y"
poll 60 slot_is "$work/back2x.png" 4 4 || x_fail "Deal at scale 2 does not show 155@2x.png"
echo "Deal at scale 2: the back drawn at twice the size"
[ ! -s "$work/stderr" ] || x_fail "the game wrote to its standard error: $(cat "$work/stderr")"
echo "PASS"
