#!/usr/bin/env bash
# The real game played and quit RUNS times, on Wayland (weston) or X11 (openbox): each run
# deals, bets, hits, opens the help window and quits, in turn by Game / Exit, by the main
# window's close box and, on Wayland every tenth run, by the compositor ending as a session
# does. Prints each quit's time, from the key or click that quits to the process's end, and
# every abnormal end with the backtrace of its core dump; then the slowest quit and a tally.
# Not part of the suite: a run of 200 takes some 20 minutes. LOAD=N keeps N busy loops running
# at the game's own priority meanwhile.
# Usage: soak.sh GAME PICTURE_FOLDER [RUNS] [wayland|x11]
set -euo pipefail

game=$(realpath "$1")
deck=$(realpath "$2")
runs=${3:-200}
platform=${4:-wayland}
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/xharness.sh"

screen_w=1400 screen_h=900
# The load and the servers, started afresh.
servers() {
    x_stop
    for ((i = 0; i < ${LOAD:-0}; i++)); do
        sh -c 'while :; do :; done' &
        x_pids+=($!)
    done
    x_start ${screen_w}x$screen_h
    if [ "$platform" = wayland ]; then
        wayland_start 1280x800
        comp_pid=${x_pids[-1]}
    else
        x_wm
    fi
}
pixel() { convert "$x_dir/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }
# A point of slot 0 0 that is blue on the back and white on every face.
slot_pixel() { screen_shot && pixel $((table_x + 18)) $((table_y + menubar + 112)); }
slot_white() { [[ "$(slot_pixel)" == *"(255,255,255)" ]]; }
slot_dealt() { [[ "$(slot_pixel)" == *"(28,58,140)" ]]; }
menu_open() { screen_shot && ! pixel $((table_x + $1)) $((table_y + menubar + 20)) | grep -q '192,220,192'; }
# The close box: the last pixel of the title bar's right end that is not the title bar's own.
close_box() {
    local y=$((table_y - 12)) x
    screen_shot || return 1
    for ((x = table_x + 866 - 4; x > table_x + 800; x--)); do
        if [ "$(pixel "$x" "$y")" != "$(pixel $((table_x + 700)) "$y")" ]; then
            echo "$((x - 6)) $y"
            return
        fi
    done
    echo "$((table_x + 866 - 15)) $y"
}

now() { date +%s%N; }
# Polled often, so that a quit's time is not rounded up to the poll's step.
ends_within() {
    local deadline=$((SECONDS + $1))
    until game_ended; do
        ((SECONDS < deadline)) || return 1
        sleep 0.005
    done
}
# quit HOW: sets t0 and quits by Game / Exit, the close box or the compositor's end.
quit() {
    case $1 in
    exit)
        point $((table_x + 14)) $((table_y + menubar / 2))
        poll 5 menu_open 30 || true
        t0=$(now)
        xdotool key Up Return
        ;;
    close)
        read -r cx cy <<<"$(close_box)"
        t0=$(now)
        if [ "$platform" = wayland ]; then
            xdotool mousemove --window "$compositor" "$cx" "$cy" click 1
        else
            xdotool mousemove "$cx" "$cy" click 1
        fi
        ;;
    session)
        t0=$(now)
        kill "$comp_pid"
        ;;
    esac
}
slowest=0 quits=0 abnormal=0
declare -A how_count=()
servers
mkdir "$x_dir/play"
ln -s "$deck" "$x_dir/play/cmagedeck"
for ((run = 1; run <= runs; run++)); do
    if [ "$platform" = wayland ] && ! kill -0 "$comp_pid" 2>/dev/null; then
        servers
    fi
    rm -f "$x_dir/play"/core*
    (cd "$x_dir/play" && ulimit -c unlimited && exec env QT_QPA_PLATFORM="${platform/x11/xcb}" "$game") \
        2>"$x_dir/stderr" &
    game_pid=$!
    x_pids+=("$game_pid")
    step=start
    if poll 60 find_table; then
        menubar=$((table_h - 680))
        step=deal
        click "$action_x" "$action_y"
        if poll 30 slot_dealt; then
            step=bet
            xdotool type --delay 20 1 && xdotool key Tab && xdotool type 1 && xdotool key Tab &&
                xdotool type 1 && xdotool key Tab && xdotool type 1 && xdotool key Tab &&
                xdotool type 1 && xdotool key Return
            if poll 30 slot_white; then
                step=hit
                click 43 "${tops[0]}"
                click "$action_x" "$action_y"
                sleep 0.3
                step=help
                point $((table_x + 182)) $((table_y + menubar / 2))
                poll 20 menu_open 190 && xdotool key Down Return
                poll 30 help_over_table && step=quit
            fi
        fi
    fi
    how=none
    if [ "$step" = quit ]; then
        case $((run % 10)) in
        0) how=session ;;
        1 | 3 | 5 | 7 | 9) how=exit ;;
        *) how=close ;;
        esac
        [ "$platform" = x11 ] && [ "$how" = session ] && how=exit
        quit "$how"
        # The help window may cover the menu's title or the close box: the other way, then.
        if [ "$how" != session ] && ! ends_within 3; then
            how=$([ "$how" = exit ] && echo close || echo exit)
            quit "$how"
        fi
    fi
    # The game ends, or is looked at and ended.
    if [ "$how" != none ] && ends_within 10; then
        status=0
        wait "$game_pid" || status=$?
        ms=$((($(now) - t0) / 1000000))
        quits=$((quits + 1))
        how_count[$how]=$((${how_count[$how]:-0} + 1))
        ((ms > slowest)) && slowest=$ms
        echo "run $run: $how, ended with $status after $ms ms"
    else
        if ! game_ended; then
            shot && cp "$x_dir/shot.png" "${SHOTS:-$x_dir}/stuck-$run.png"
            echo "run $run: stuck at $step (quit by $how); its threads:"
            gdb -batch -p "$game_pid" -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)' || true
            kill -9 "$game_pid" 2>/dev/null || true
        fi
        status=0
        wait "$game_pid" || status=$?
        echo "run $run: at $step, ended with $status"
    fi
    # At the compositor's end Qt itself exits with 1 (Qt 6.4) or 255 (Qt 6.8); a signal is not.
    if [ "$how" = none ] || { [ "$status" -ne 0 ] && [ "$how" != session ]; } ||
        { [ "$how" = session ] && [ "$status" -gt 128 ] && [ "$status" -ne 255 ]; }; then
        abnormal=$((abnormal + 1))
        [ ! -s "$x_dir/stderr" ] || sed 's/^/  stderr: /' "$x_dir/stderr"
        for core in "$x_dir/play"/core*; do
            [ -e "$core" ] || continue
            [ -z "${SHOTS:-}" ] || cp "$core" "$SHOTS/core-$run"
            echo "  core dump's backtrace:"
            gdb -batch "$game" "$core" -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)' | sed 's/^/  /'
        done
    fi
    unset 'x_pids[-1]'
    # The compositor shows the window as it was last drawn until it has taken the end in.
    if [ "$how" != session ]; then
        poll 10 eval '! find_table' || true
    fi
    game_pid=
done
echo "quits: $quits of $runs runs (by Game / Exit ${how_count[exit]:-0}, close box ${how_count[close]:-0}, session end ${how_count[session]:-0}); slowest $slowest ms; abnormal ends: $abnormal"
