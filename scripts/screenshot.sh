#!/usr/bin/env bash
# Makes docs/screenshot.png for the README: plays the start of a round of the built game
# under Xvfb with real clicks and keys and saves the game's window. Builds nothing.
# Usage: scripts/screenshot.sh [GAME]   (default build/vantrel)
# With SCALE=2 the game runs at scale 2, as on a high-density screen: docs/screenshot@2x.png.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=$(realpath "${1:-$root/build/vantrel}")
scale=${SCALE:-1}
case $scale in
1) out=$root/docs/screenshot.png screen=1280x1024 ;;
2) out=$root/docs/screenshot@2x.png screen=2560x2048 ;;
*) echo "screenshot.sh: SCALE is 1 or 2" >&2 && exit 2 ;;
esac

if [ -z "${VANTREL_SCREENSHOT_X:-}" ]; then
    exec timeout --kill-after=10 120 env VANTREL_SCREENSHOT_X=1 \
        xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$game"
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "screenshot.sh: $*" >&2
    exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/poll.sh"
game_window() {
    win=$(xdotool search --pid "$pid" --name '^Vantrel$' 2>/dev/null | head -1) && [ -n "$win" ]
}
# The window has settled when two screenshots in a row are the same.
settled() {
    import -window "$win" "$work/next.png" 2>/dev/null || return 1
    if [ -f "$work/last.png" ] && [ "$(compare -metric AE "$work/last.png" "$work/next.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$work/next.png" "$work/last.png"
    return 1
}
settle() {
    rm -f "$work/last.png"
    sleep 0.2
    poll 10 settled || fail "the window does not settle"
}
# click X Y: a left click at client coordinates below the menu bar.
click() { xdotool mousemove --window "$win" $((scale * $1)) $((menubar + scale * $2)) click 1; }

# The game reads cmagedeck/ from its working directory: the build folder.
(cd "$(dirname "$game")" && exec env QT_SCALE_FACTOR="$scale" "$game") &
pid=$!
poll 20 game_window || fail "no window titled Vantrel"
height=$(xwininfo -id "$win" | awk '/^ *Height:/ {print $2}')
menubar=$((height - 680 * scale))
settle

click 818 653 # Deal
settle
tops=(64 178 292 408 522)
bets=(5 3 1 2 4)
for hand in 0 1 2 3 4; do
    click 486 $((tops[hand] + 45))
    xdotool key ctrl+a type --delay 40 "${bets[hand]}"
done
click 818 653 # Bet
settle
for card in "0 1" "0 3" "2 0" "3 4"; do
    read -r hand column <<<"$card"
    click $((8 + 88 * column + 35)) $((tops[hand] + 48))
done
# Park the pointer on the title so no hover highlight shows.
xdotool mousemove --window "$win" $((scale * 300)) $((menubar + scale * 40))
settle

mkdir -p "$(dirname "$out")"
cp "$work/last.png" "$out"
echo "saved $out ($(identify -format '%wx%h' "$out"))"
