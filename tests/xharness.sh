# Sourced by every script that drives the real game in a display server of its own: the
# shell tests, the screenshot, the package checks and the game benchmark.
#   x_start [WIDTHxHEIGHT]     a private Xvfb (default 1280x1024); exports DISPLAY
#   x_wm                       openbox on it, once it has taken over the screen
#   game_start DIR CMD...      runs CMD in DIR and waits for its window: sets game_pid,
#                              win, width, height and menubar (device pixels)
#   game_click X Y             a left click at client coordinates of the table's layout
#   game_action                a click on the action button
#   game_shot [FILE]           saves the game's window (default $x_dir/shot.png)
#   slot_differs REF FUZZ H C  pixels of card slot H C in the last shot unlike picture REF
#   all_slots REF FUZZ MOST    a new shot; every slot differs from REF in at most MOST pixels
#   game_windows               the game's windows on the screen: main window, boxes, menus
#   game_menu X KEYS...        opens the menu whose title is at X in the menu bar, waits for
#                              it, types KEYS and waits for it to close
#   wayland_start [WxH] [SCALE]  weston on the X server, as a Wayland compositor with the
#                              X server's keyboard and pointer for its seat; exports
#                              WAYLAND_DISPLAY and sets compositor, its window on X
#   x_stop                     ends the game, the window manager and the servers
# Where the game's window cannot be named (on the compositor), the table is found in a
# picture of the compositor's window, or of the screen without one:
#   screen_shot                saves it to $x_dir/shot.png
#   find_table                 finds the table in it: sets table_w, table_h, table_x, table_y
#   point X Y, click X Y       a left click at screen pixels; at layout pixels of the table
#   help_over_table            the help window's background covers most of the table
# The table's layout is in layout pixels; at QT_SCALE_FACTOR=2 set scale=2 before game_start.
# Everything started here ends when the script exits; x_at_exit adds a command to that.

# The table's geometry: each hand's top, a card's left, the action button's centre.
tops=(64 178 292 408 522)
card_left() { echo $((8 + 88 * $1)); }
action_x=818 action_y=653
scale=${scale:-1}

x_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# poll SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds or time runs out.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

x_dir=$(mktemp -d)
x_pids=()
x_exit_commands=()
x_at_exit() { x_exit_commands+=("$*"); }
x_cleanup() {
    local c
    for c in "${x_exit_commands[@]}"; do eval "$c" || true; done
    x_stop
    rm -rf "$x_dir"
}
trap x_cleanup EXIT
export XDG_RUNTIME_DIR=$x_dir/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The server picks a free display itself and writes its number, so no two can clash.
x_start() {
    rm -f "$x_dir/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$x_dir/display" \
        2>"$x_dir/xvfb.log" &
    x_pids+=($!)
    poll 60 test -s "$x_dir/display" || x_fail "no X server: $(cat "$x_dir/xvfb.log")"
    export DISPLAY=:$(cat "$x_dir/display")
}

x_wm() {
    openbox >/dev/null 2>&1 &
    x_pids+=($!)
    poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        x_fail "openbox did not start"
}

x_stop() {
    local i
    # Last started first, so that no client outlives its server.
    for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do
        kill -9 "${x_pids[i]}" 2>/dev/null || true
        wait "${x_pids[i]}" 2>/dev/null || true
    done
    x_pids=()
    game_pid=
}

# Weston's headless backend has no seat, so no window there is ever activated and no widget
# gets the keyboard; its X11 backend takes the keyboard and pointer of the X server it runs on.
wayland_start() {
    local socket=wayland-$$ size=${1:-1280x800}
    # No animations, which would show windows that are coming or going, no panel and no
    # on-screen keyboard over the bet boxes.
    printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\npanel-position=none\n[input-method]\npath=\n' \
        >"$x_dir/weston.ini"
    weston --backend=x11-backend.so --use-pixman --config="$x_dir/weston.ini" --idle-time=0 --socket="$socket" \
        --width="${size%x*}" --height="${size#*x}" --scale="${2:-1}" >"$x_dir/weston.log" 2>&1 &
    local pid=$!
    x_pids+=("$pid")
    # As long as a busy machine needs, by what weston does rather than by the clock: it
    # listens on its socket, shows its window and draws into it. Only its end,
    # or two minutes of nothing, is a failure.
    ended() { ! kill -0 "$pid" 2>/dev/null; }
    poll 120 eval 'test -S "$XDG_RUNTIME_DIR/$socket" || ended'
    test -S "$XDG_RUNTIME_DIR/$socket" || x_fail "no Wayland compositor: $(cat "$x_dir/weston.log")"
    export WAYLAND_DISPLAY=$socket
    compositor_window() {
        compositor=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -1) &&
            [ -n "$compositor" ]
    }
    poll 120 eval 'compositor_window || ended'
    compositor_window || x_fail "weston shows no window on the X server: $(cat "$x_dir/weston.log")"
    # The window is black until weston has drawn its background into it.
    drawn() {
        import -window "$compositor" "$x_dir/first.png" 2>/dev/null &&
            [ "$(convert "$x_dir/first.png" -format '%[fx:maxima > 0]' info: 2>/dev/null)" = 1 ]
    }
    poll 120 eval 'drawn || ended'
    drawn || x_fail "weston drew nothing: $(cat "$x_dir/weston.log")"
}

game_window() {
    win=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Vantrel$' 2>/dev/null | head -1) &&
        [ -n "$win" ]
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

game_start() {
    local dir=$1 geometry
    shift
    (cd "$dir" && exec "$@") &
    game_pid=$!
    x_pids+=("$game_pid")
    poll 20 eval 'game_window || game_ended' || true
    game_window || x_fail "no window titled Vantrel"
    geometry=$(xwininfo -id "$win")
    width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    menubar=$((height - 680 * scale))
}

game_click() {
    xdotool mousemove --window "$win" $((scale * $1)) $((menubar + scale * $2)) click 1
}
game_action() { game_click "$action_x" "$action_y"; }
game_windows() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true; }

game_menu() {
    local x=$1 before
    shift
    before=$(game_windows)
    new_window() { menu=$(game_windows | grep -vxF "$before" | head -1) && [ -n "$menu" ]; }
    # A click that comes while the last menu still holds the pointer opens nothing: again.
    local try
    for try in 1 2 3 4 5; do
        new_window && break
        xdotool mousemove --window "$win" $((scale * x)) $((menubar / 2)) click 1
        poll 3 new_window && break
    done
    new_window || x_fail "the menu at $x did not open"
    xdotool key "$@"
    poll 10 eval '! game_windows | grep -qx "$menu"' || x_fail "the menu at $x did not close"
}

game_shot() { import -window "$win" "${1:-$x_dir/shot.png}" 2>/dev/null; }
slot_differs() {
    convert "$x_dir/shot.png" -crop "$((71 * scale))x$((96 * scale))+$((scale * $(card_left "$4")))+$((menubar + scale * ${tops[$3]}))" \
        +repage "$x_dir/slot.png"
    compare -metric AE -fuzz "$2" "$x_dir/slot.png" "$1" null: 2>&1 || true
}
all_slots() {
    game_shot || return 1
    local h c
    for h in 0 1 2 3 4; do
        for c in 0 1 2 3 4; do
            [ "$(slot_differs "$1" "$2" "$h" "$c")" -le "$3" ] || return 1
        done
    done
}

# The table is the pale rectangle, menu bar included, as wide as the window's client area.
pale='rgb(192,220,192)'
screen_shot() { timeout 20 import -window "${compositor:-root}" "$x_dir/shot.png" 2>/dev/null; }
find_table() {
    screen_shot || return 1
    read -r table_w table_h table_x table_y <<<"$(convert "$x_dir/shot.png" -fill black \
        +opaque "$pale" -trim -format '%w %h %X %Y' info: 2>/dev/null)"
    table_x=${table_x#+} table_y=${table_y#+}
    [ "${table_w:-0}" -eq $((866 * scale)) ]
}
# Weston follows the pointer only once it has seen it come into its window, and the X
# server's pointer starts inside: it comes in from outside each time.
point() {
    if [ -n "${compositor:-}" ]; then
        xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))" mousemove --window "$compositor" "$1" "$2" click 1
    else
        xdotool mousemove "$1" "$2" click 1
    fi
}
click() { point $((table_x + scale * $1)) $((table_y + menubar + scale * $2)); }
help_over_table() {
    screen_shot || return 1
    local count
    count=$(convert "$x_dir/shot.png" -crop "${table_w}x${table_h}+$table_x+$table_y" +repage \
        -fill white -opaque 'rgb(239,239,239)' -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:)
    ((count > 100000))
}
