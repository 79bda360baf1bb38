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

. "$root/tests/xharness.sh"
x_start "$screen"

# The window has settled when two screenshots in a row are the same.
settled() {
    game_shot "$x_dir/next.png" || return 1
    if [ -f "$x_dir/last.png" ] && [ "$(compare -metric AE "$x_dir/last.png" "$x_dir/next.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$x_dir/next.png" "$x_dir/last.png"
    return 1
}
settle() {
    rm -f "$x_dir/last.png"
    poll 10 settled || x_fail "the window does not settle"
}

# The game reads cmagedeck/ from its working directory: the build folder.
game_start "$(dirname "$game")" env QT_SCALE_FACTOR="$scale" "$game"
settle

game_action # Deal
settle
bets=(5 3 1 2 4)
for hand in 0 1 2 3 4; do
    game_click 486 $((tops[hand] + 45))
    xdotool key ctrl+a type --delay 40 "${bets[hand]}"
done
game_action # Bet
settle
for card in "0 1" "0 3" "2 0" "3 4"; do
    read -r hand column <<<"$card"
    game_click $(($(card_left "$column") + 35)) $((tops[hand] + 48))
done
# Park the pointer on the title so no hover highlight shows.
game_click 300 40
settle

mkdir -p "$(dirname "$out")"
cp "$x_dir/last.png" "$out"
echo "saved $out ($(identify -format '%wx%h' "$out"))"
