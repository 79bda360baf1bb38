#!/usr/bin/env bash
# Checks what `cmake --install` and CPack deliver. Usage:
#   checks.sh install STAGE BUILD        stages an install into STAGE and checks its files
#   checks.sh desktop|metainfo|manpages|window STAGE   check the staged install
#   checks.sh deb BUILD                  builds the package in a temporary folder, runs lintian
#   checks.sh uninstall BUILD            installs to prefixes with spaces, uninstalls
# None of them writes the build's install_manifest.txt, which belongs to the user's install.
set -euo pipefail

id=io.github.vantrel.vantrel
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every install rule is in the default component; installing it by name writes
# install_manifest_Unspecified.txt instead of install_manifest.txt.
install_to() {
    cmake --install "$1" --component Unspecified --prefix "$2" >/dev/null
}
manifest_state() {
    if [ -e "$1/install_manifest.txt" ]; then md5sum <"$1/install_manifest.txt"; else echo absent; fi
}

# The Exec= value of a desktop entry as the words it runs: the string escapes undone, then
# the quoting, which the desktop entry format defines as the shell's double quotes.
words=()
exec_words() {
    local value
    value=$(sed -n 's/^Exec=//p' "$1" | sed 's/\\\\/\\/g')
    eval "words=($value)"
}

case $1 in
install)
    stage=$2 build=$3
    rm -rf "$stage"
    before=$(manifest_state "$build")
    install_to "$build" "$stage"
    [ "$(manifest_state "$build")" = "$before" ] || fail "the install changed $build/install_manifest.txt"
    for program in vantrel vantrel-odds; do
        [ -x "$stage/games/$program" ] || fail "no games/$program"
        [ -s "$stage/share/man/man6/$program.6.gz" ] || fail "no manual page for $program"
    done
    n=$(find "$stage/share/vantrel/cmagedeck" -name '[0-9][0-9][0-9].png' | wc -l)
    [ "$n" -eq 53 ] || fail "$n pictures installed, want 53"
    n=$(find "$stage/share/vantrel/cmagedeck" -name '[0-9][0-9][0-9]@2x.png' | wc -l)
    [ "$n" -eq 53 ] || fail "$n twice-size pictures installed, want 53"
    for size in 16 32 48 64 128 256; do
        [ -s "$stage/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}px icon"
    done
    echo "installed into $stage"
    ;;
desktop)
    stage=$2
    entry=$stage/share/applications/$id.desktop
    desktop-file-validate "$entry"
    exec_words "$entry"
    [ "${#words[@]}" -eq 1 ] && [ "${words[0]}" = "$stage/games/vantrel" ] ||
        fail "Exec does not run $stage/games/vantrel: $(grep '^Exec=' "$entry")"
    # The game also finds its pictures from anywhere, but the entry keeps starting it beside them.
    grep -qxF "Path=$stage/share/vantrel" "$entry" || fail "Path is not the data folder: $(grep '^Path=' "$entry")"
    grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"
    echo "desktop entry valid, $(grep '^Exec=' "$entry")"
    ;;
metainfo)
    stage=$2
    info=$stage/share/metainfo/$id.metainfo.xml
    out=$(appstreamcli validate --no-net --pedantic "$info") || fail "appstreamcli: $out"
    echo "$out"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$info" || fail "launchable is not $id.desktop"
    grep -q '<content_attribute id="money-gambling">mild</content_attribute>' "$info" ||
        fail "the content rating does not declare mild gambling"
    ;;
manpages)
    stage=$2
    for program in vantrel vantrel-odds; do
        page=$stage/share/man/man6/$program.6.gz
        warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$program.6 renders with warnings: $warnings"
        text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
        for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS"; do
            grep -qx "$section" <<<"$text" || fail "$program.6 has no $section section"
        done
    done
    echo "both manual pages render without warnings"
    ;;
window)
    # The installed game started from a folder without pictures, as its menu entry's Exec=
    # starts it, deals with the installed pictures, and shows the icon the program carries
    # under the window class its entry names. It runs from a copy of the install under a
    # folder whose name is not UTF-8, which the program's path as a QString cannot hold.
    stage=$2
    entry=$stage/share/applications/$id.desktop
    exec_words "$entry"
    work=$(mktemp -d)
    moved=$work/$'not \xff UTF-8'
    cp -a "$stage" "$moved"
    words=("${words[@]/#"$stage"/"$moved"}")
    pid='' xpid=''
    cleanup() {
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
        if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; fi
        rm -rf "$work"
    }
    trap cleanup EXIT
    . "$(dirname "${BASH_SOURCE[0]}")/../scripts/poll.sh"
    # Xvfb picks a free display itself, so parallel runs cannot collide.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xpid=$!
    poll 10 test -s "$work/display" || fail "no X server: $(cat "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/elsewhere"
    (cd "$work/elsewhere" && exec "${words[@]}") &
    pid=$!
    find_window() { win=$(xdotool search --onlyvisible --pid "$pid" --name '^Vantrel$' 2>/dev/null | head -1) && [ -n "$win" ]; }
    poll 20 find_window || fail "no window titled Vantrel"

    class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$class" ] && [ "$class" = "$wanted" ] || fail "window class \"$class\", entry's StartupWMClass \"$wanted\""
    echo "window class $class, as the entry says"
    # _NET_WM_ICON is width, height, then ARGB pixels, for each size; the first is 16x16.
    xprop -id "$win" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' >"$work/icon"
    [ "$(head -2 "$work/icon" | tr '\n' x)" = 16x16x ] || fail "the window has no 16x16 icon first"
    convert "$stage/share/icons/hicolor/16x16/apps/$id.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}' >"$work/expected"
    sed -n 3,258p "$work/icon" | cmp -s - "$work/expected" || fail "the window icon is not the game's icon"
    echo "window icon: the game's own, $(grep -c . "$work/expected") pixels at 16x16 match"

    geometry=$(xwininfo -id "$win")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    menubar=$((height - 680))
    convert "$stage/share/vantrel/cmagedeck/155.png" -background 'rgb(192,220,192)' -flatten "$work/back.png"
    # Hand 0 card 0 and hand 4 card 4 show the back once the deal read the pictures.
    backs() {
        import -window "$win" "$work/shot.png" 2>/dev/null || return 1
        local slot
        for slot in "8+$((menubar + 64))" "$((8 + 88 * 4))+$((menubar + 522))"; do
            convert "$work/shot.png" -crop "71x96+$slot" +repage "$work/slot.png"
            [ "$(compare -metric AE -fuzz 5% "$work/slot.png" "$work/back.png" null: 2>&1)" -le 30 ] || return 1
        done
    }
    poll 10 xdotool mousemove --window "$win" $((776 + 42)) $((menubar + 638 + 15)) click 1
    shown=0
    poll 10 backs || shown=$?
    others=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" || true)
    [ -z "$others" ] || fail "another window is open after Deal: $(xwininfo -id "${others%%$'\n'*}" | grep 'Window id')"
    [ "$shown" -eq 0 ] || fail "the cards do not show their back after Deal"
    echo "moved under a folder not named in UTF-8, started in an empty folder, Deal shows the installed pictures and no error box"
    ;;
deb)
    build=$2
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    before=$(manifest_state "$build")
    cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
    [ "$(manifest_state "$build")" = "$before" ] || fail "cpack changed $build/install_manifest.txt"
    debs=("$tmp"/vantrel_*.deb)
    [ -f "${debs[0]}" ] || fail "no .deb made"
    deb=${debs[0]}
    files=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for want in ./usr/games/vantrel ./usr/games/vantrel-odds ./usr/share/applications/$id.desktop \
        ./usr/share/metainfo/$id.metainfo.xml ./usr/share/vantrel/cmagedeck/155.png \
        ./usr/share/man/man6/vantrel.6.gz ./usr/share/man/man6/vantrel-odds.6.gz \
        ./usr/share/doc/vantrel/changelog.gz ./usr/share/doc/vantrel/copyright; do
        grep -qx "$want" <<<"$files" || fail "$want missing from the package"
    done
    # Removing the package is dpkg's business: no record or script of a user's own install.
    ! grep -E 'install-record|uninstall' <<<"$files" || fail "the package holds an install record"
    n=$(grep -c '^\./usr/share/vantrel/cmagedeck/1[0-5][0-9]\.png$' <<<"$files")
    [ "$n" -eq 53 ] || fail "$n pictures in the package, want 53"
    n=$(grep -c '^\./usr/share/vantrel/cmagedeck/1[0-5][0-9]@2x\.png$' <<<"$files")
    [ "$n" -eq 53 ] || fail "$n twice-size pictures in the package, want 53"
    for size in 16 32 48 64 128 256; do
        grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png" <<<"$files" || fail "no ${size}px icon"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    for pkg in libqt6widgets6 qt6-qpa-plugins fonts-dejavu-core; do
        grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
    entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$id.desktop")
    grep -qx "Exec=/usr/games/vantrel" <<<"$entry" || fail "packaged entry has $(grep '^Exec=' <<<"$entry")"
    grep -qx "Path=/usr/share/vantrel" <<<"$entry" || fail "packaged entry has $(grep '^Path=' <<<"$entry")"
    echo "$(basename "$deb"): $(wc -l <<<"$files") entries; Depends: $depends"
    # Informational tags included: the hardening and strip ones are to stay fixed too.
    tags=$(lintian --display-info "$deb" 2>"$tmp/lintian.err") || { cat "$tmp/lintian.err"; fail "lintian did not run"; }
    [ -z "$tags" ] || fail "lintian: $tags"
    echo "lintian: no tags"
    ;;
uninstall)
    build=$2
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    before=$(manifest_state "$build")
    # Every entry below the folder, with its type and, for files, a checksum.
    snapshot() {
        (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort)
    }
    # A prefix already in use: a file where the menu entry goes, an empty folder where the
    # game goes, and a folder of another program.
    used="$tmp/my games/used prefix"
    mkdir -p "$used/share/applications" "$used/games" "$used/share/man/man1"
    echo other >"$used/share/applications/other.desktop"
    echo page >"$used/share/man/man1/other.1"
    # The second prefix is new and relative, to the working directory.
    cd "$tmp"
    for prefix in "$used" "my games/new prefix/inside"; do
        was=$(snapshot "$tmp")
        install_to "$build" "$prefix"
        # Installed twice, as after an update: still one uninstall removes it all.
        install_to "$build" "$prefix"
        [ -x "$prefix/games/vantrel" ] || fail "nothing installed in $prefix"
        (cd / && sh "$tmp/${prefix#"$tmp"/}/share/vantrel/uninstall.sh") || fail "uninstall failed in $prefix"
        diff <(echo "$was") <(snapshot "$tmp") || fail "uninstalling did not leave $prefix as it was"
        echo "installed into and uninstalled from $prefix: left as it was"
    done
    [ "$(manifest_state "$build")" = "$before" ] || fail "the installs changed $build/install_manifest.txt"
    ;;
*)
    fail "unknown check $1"
    ;;
esac
