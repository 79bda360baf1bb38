#!/usr/bin/env bash
# Drives the built game as a screen reader would, through the accessibility bus (AT-SPI):
# tests/atspi.py finds the slots and boxes by name, deals, bets and marks a card through
# their actions and hears every change; then the game ends through Game / Exit.
# Usage: atspi.sh GAME [PICTURE_FOLDER]   (the folder defaults to cmagedeck/ beside GAME)
set -euo pipefail

# A session bus of its own, which the accessibility bus, the game and the client share.
if [ -z "${VANTREL_ATSPI_SESSION:-}" ]; then
    exec env VANTREL_ATSPI_SESSION=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

game=$(realpath "$1")
deck=$(realpath "${2:-$(dirname "$game")/cmagedeck}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

. "$here/xharness.sh"
x_start 1280x1024

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$x_dir/bus.log" 2>&1 &
launcher=$!
# Ended gently, so that it ends the bus it started.
x_at_exit "kill $launcher; wait $launcher"
# Asked without starting it, so that the session bus starts no second one.
bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
poll 10 bus_up || x_fail "no accessibility bus: $(cat "$x_dir/bus.log")"

mkdir "$x_dir/with"
ln -s "$deck" "$x_dir/with/cmagedeck"
# The client listens before the game starts, so the game sends every event from the start.
/usr/bin/python3 "$here/atspi.py" "$x_dir/ready" &
client=$!
x_at_exit "kill $client 2>/dev/null"
poll 10 test -e "$x_dir/ready" || x_fail "the AT-SPI client did not start"
game_start "$x_dir/with" env QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$game"
status=0
wait "$client" || status=$?
[ "$status" -eq 0 ] || x_fail "the AT-SPI client failed ($status)"

kill -0 "$game_pid" 2>/dev/null || x_fail "the game is no longer running"
game_menu 20 Up Return
poll 10 game_ended || x_fail "the game did not end after Game / Exit"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || x_fail "the game ended with status $status"
echo "Game / Exit: the game ended with status 0"
echo "PASS"
