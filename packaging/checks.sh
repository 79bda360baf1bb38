#!/usr/bin/env bash
# Checks what `cmake --install` and CPack deliver. Usage:
#   checks.sh install STAGE BUILD        stages an install into STAGE and checks its files
#   checks.sh desktop|metainfo|manpages|window STAGE   check the staged install
#   checks.sh deb BUILD                  builds the package in a temporary folder, runs lintian
#   checks.sh uninstall BUILD            installs to odd prefixes, uninstalls, tampers with records
#   checks.sh reproducible SOURCE        builds the package twice from SOURCE, compares the bytes
# None of them writes the build's install_manifest.txt, which belongs to the user's install.
# The icon sizes to look for come in VANTREL_ICON_SIZES, from the build.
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
    for size in $VANTREL_ICON_SIZES; do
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
    . "$(dirname "${BASH_SOURCE[0]}")/../tests/xharness.sh"
    work=$x_dir
    moved=$work/$'not \xff UTF-8'
    cp -a "$stage" "$moved"
    words=("${words[@]/#"$stage"/"$moved"}")
    x_start 1280x1024
    mkdir "$work/elsewhere"
    game_start "$work/elsewhere" "${words[@]}"

    class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$class" ] && [ "$class" = "$wanted" ] || fail "window class \"$class\", entry's StartupWMClass \"$wanted\""
    echo "window class $class, as the entry says"
    # _NET_WM_ICON is width, height, then ARGB pixels, for each size; the first is 16x16.
    # The game sets it once its first paint is on the screen.
    has_icon() { xprop -id "$win" -notype 32c _NET_WM_ICON | grep -q =; }
    poll 10 has_icon || fail "the window has no icon"
    xprop -id "$win" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' >"$work/icon"
    [ "$(head -2 "$work/icon" | tr '\n' x)" = 16x16x ] || fail "the window has no 16x16 icon first"
    convert "$stage/share/icons/hicolor/16x16/apps/$id.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}' >"$work/expected"
    sed -n 3,258p "$work/icon" | cmp -s - "$work/expected" || fail "the window icon is not the game's icon"
    echo "window icon: the game's own, $(grep -c . "$work/expected") pixels at 16x16 match"

    convert "$stage/share/vantrel/cmagedeck/155.png" -background 'rgb(192,220,192)' -flatten "$work/back.png"
    game_action
    shown=0
    poll 10 all_slots "$work/back.png" 5% 30 || shown=$?
    others=$(game_windows | grep -vx "$win" || true)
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
    for size in $VANTREL_ICON_SIZES; do
        grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png" <<<"$files" || fail "no ${size}px icon"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    for pkg in libqt6widgets6 libqt6gui6 fonts-dejavu-core fonts-dejavu-extra; do
        grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] ||
        fail "Recommends is \"$(dpkg-deb -f "$deb" Recommends)\", want qt6-wayland"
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
    # One table: prefixes an install records and its uninstall removes again, and records
    # edited afterwards, whose entries the uninstall must refuse; then prefixes the install
    # refuses.
    build=$2
    tmp=$(cd "$(mktemp -d)" && pwd -P)
    trap 'rm -rf "$tmp"' EXIT
    before=$(manifest_state "$build")
    # Every entry below the folder, with its type and, for files, a checksum.
    snapshot() {
        (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort)
    }
    # Text as the uninstall says it: its control characters written out.
    shown() {
        local text=${1//$'\t'/\\t}
        text=${text//$'\r'/\\r}
        printf '%s' "${text//$'\e'/\\x1b}"
    }
    # A prefix already in use: a file where the menu entry goes, an empty folder where the
    # game goes, and a folder of another program, holding a link to a folder elsewhere.
    used="$tmp/my games/used prefix"
    mkdir -p "$used/share/applications" "$used/games" "$used/share/man/man1" "$tmp/outside" \
        "$tmp/empty" "$tmp/real" "$tmp/wide/.ssh" "$tmp/decoy/share/vantrel" "$tmp/t/real/deep/er" \
        "$tmp/mine"
    echo other >"$used/share/applications/other.desktop"
    echo page >"$used/share/man/man1/other.1"
    ln -s "$tmp/outside" "$used/share/man/man1/out"
    # What a wrong uninstall would take: the name before a prefix's ";", and the files the
    # edited records name.
    for file in "$tmp/games" "$tmp/victim" "$tmp/outside/victim" "$tmp/wide/precious.txt" \
        "$tmp/wide/.ssh/id_test"; do
        echo mine >"$file"
    done
    ln -s real "$tmp/link"
    # Once wide/pre is installed, the folder above it leads back into it.
    ln -s pre/share "$tmp/wide/share"
    ln -s real/deep/er "$tmp/t/link"
    # Relative prefixes and entries are taken from here.
    cd "$tmp"
    # Lines written into the record after the install: a "p" line replaces the record's own.
    # The script is run by its absolute name, or with a CDPATH by its name from the prefix.
    # What it says follows its name; a record refused whole must keep every file.
    rows=(
        # prefix | lines written into its record | CDPATH | said
        "$used" "" "" ""
        "my games/new prefix" "" "" ""
        "$tmp/games[1" "" "" ""
        "$tmp/games;2" "" "" ""
        "$tmp/link/new ]prefix" "" "" ""
        "$tmp/link/../after a link" "" "" ""
        "$used" "" "$tmp/decoy" ""
        "$used" "f $tmp/victim" "" "refused \"f $tmp/victim\": not below the prefix $used"
        "$used" "d $tmp/empty" "" "refused \"d $tmp/empty\": not below the prefix $used"
        "$tmp/empty/new" "d $tmp/empty" "" "refused \"d $tmp/empty\": not below the prefix $tmp/empty/new"
        "$used" "f victim" "" "refused \"f victim\": a relative path"
        "$used" "f $used/share/man/../../../../victim" ""
        "refused \"f $used/share/man/../../../../victim\": not below the prefix $used"
        "$used" "f $used/share/man/man1/out/victim" ""
        "refused \"f $used/share/man/man1/out/victim\": $used/share/man/man1/out is a symbolic link"
        "$used" "p $tmp" ""
        "refused everything: the record names the prefix \"$tmp\", not the one this script is in ($used/share/vantrel)"
        "$tmp/wide/pre" "p $tmp/wide"$'\n'"f $tmp/wide/precious.txt"$'\n'"f $tmp/wide/.ssh/id_test" ""
        "refused everything: the record names the prefix \"$tmp/wide\", not the one this script is in ($tmp/wide/pre/share/vantrel)"
        # The record as written back by an editor with Windows line ends.
        "$used" "CRLF" ""
        "refused everything: the lines of $used/share/vantrel/install-record end in a carriage return (\\r), as a file written on Windows does; write it back with plain line ends"
        # Control characters in what is said are written out, in the script's own name too.
        "$tmp/new"$'\e[2K\r'"prefix" "f victim"$'\e[2J' "" 'refused "f victim\x1b[2J": a relative path'
    )
    for ((r = 0; r < ${#rows[@]}; r += 4)); do
        prefix=${rows[r]} lines=${rows[r + 1]} cdpath=${rows[r + 2]} want=${rows[r + 3]}
        was=$(snapshot "$tmp")
        install_to "$build" "$prefix"
        # Installed twice, as after an update: still one uninstall removes it all.
        install_to "$build" "$prefix"
        record=$prefix/share/vantrel/install-record
        [ -x "$prefix/games/vantrel" ] || fail "nothing installed in $prefix"
        twice=$(sort "$record" | uniq -d)
        [ -z "$twice" ] || fail "the record of $prefix lists twice: $twice"
        own=$(cat "$record")
        if [ "$lines" = CRLF ]; then
            sed -i 's/$/\r/' "$record"
            lines=
        elif [[ $lines == 'p '* ]]; then
            { echo "${lines%%$'\n'*}" && tail -n +2 <<<"$own"; } >"$record"
            [[ $lines == *$'\n'* ]] && lines=${lines#*$'\n'} || lines=
        fi
        [ -z "$lines" ] || printf '%s\n' "$lines" >>"$record"
        installed=$(snapshot "$tmp")
        status=0
        if [ -z "$cdpath" ]; then
            script=$tmp/${prefix#"$tmp"/}/share/vantrel/uninstall.sh
            said=$(sh "$script" 2>&1) || status=$?
        else
            script=share/vantrel/uninstall.sh
            said=$(cd "$prefix" && CDPATH=$cdpath sh "$script" 2>&1) || status=$?
        fi
        how="from $prefix${cdpath:+ with CDPATH=$cdpath}, record changed by \"${rows[r + 1]}\""
        if [ -z "$want" ]; then
            [ "$status" -eq 0 ] && [ -z "$said" ] || fail "uninstalling $how: status $status, said: $said"
        else
            [ "$status" -eq 1 ] && [ "$said" = "$(shown "$script"): $want" ] ||
                fail "uninstalling $how: status $status, said: $said"
        fi
        if [[ $want == "refused everything"* ]]; then
            diff <(echo "$installed") <(snapshot "$tmp") || fail "uninstalling $how removed something"
            printf '%s\n' "$own" >"$record"
            sh "$script" || fail "uninstalling from $prefix with its own record again"
        fi
        diff <(echo "$was") <(snapshot "$tmp") || fail "uninstalling $how did not leave it as it was"
        echo "uninstalled $(shown "$how"): ${want:-left as it was}"
    done

    # What the uninstall cannot remove, as a user without the rights: it is said, and stays in
    # the record with the script; once mended, the uninstall finishes. As root, the uninstall
    # runs as nobody, whose the install then is, in a folder of nobody's.
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chmod 755 "$tmp"
        chown nobody:nogroup "$tmp/mine"
    fi
    pictures=$tmp/mine/prefix/share/vantrel/cmagedeck
    rows=(
        # prefix | what is made read-only | said, each line after the script's name
        "$tmp/mine/prefix" "$pictures" "could not remove 106 files in $pictures: Permission denied"
        "$used" "$used/share/man"
        "could not remove the folder $used/share/man/man6: Permission denied"
        # The record's own folder: the record is rewritten in place.
        "$tmp/mine/prefix" "$tmp/mine/prefix/share/vantrel"
        "could not remove the folder $pictures: Permission denied"
    )
    for ((r = 0; r < ${#rows[@]}; r += 3)); do
        prefix=${rows[r]} folder=${rows[r + 1]} want=${rows[r + 2]}
        was=$(snapshot "$tmp")
        install_to "$build" "$prefix"
        [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$prefix"
        record=$prefix/share/vantrel/install-record script=$prefix/share/vantrel/uninstall.sh
        all=$(sort "$record")
        chmod a-w "$folder"
        ready=$(snapshot "$tmp")
        status=0
        said=$("${as_user[@]}" sh "$script" 2>&1) || status=$?
        chmod u+w "$folder"
        how="from $prefix, $folder read-only"
        wanted="$script: $want"$'\n'"$script: what is left stays named in $record: run $script again once it can be removed"
        [ "$status" -eq 1 ] && [ "$said" = "$wanted" ] || fail "uninstalling $how: status $status, said: $said"
        # What is left is what the record names, and it names no more than the install did.
        [ -x "$script" ] || fail "uninstalling $how removed the script"
        extra=$(comm -13 <(echo "$all") <(sort "$record"))
        [ -z "$extra" ] || fail "uninstalling $how put into the record: $extra"
        while IFS= read -r line; do
            [[ $line == p* ]] || [ -e "${line#? }" ] || fail "the record of $how names $line, which is gone"
        done <"$record"
        [ "$(snapshot "$tmp")" != "$ready" ] || fail "uninstalling $how removed nothing"
        said=$("${as_user[@]}" sh "$script" 2>&1) || fail "uninstalling $how again, mended: $said"
        [ -z "$said" ] || fail "uninstalling $how again, mended, said: $said"
        diff <(echo "$was") <(snapshot "$tmp") || fail "uninstalling $how again did not leave it as it was"
        echo "uninstalled $how: $want; again once mended: left as it was"
    done

    # Prefixes refused before anything is copied: ones the record or CMake cannot hold, and
    # one that the system and CMake's own paths would take for two folders.
    was=$(snapshot "$tmp")
    refusals=(
        "$tmp/two"$'\n'"lines" "Not installing to a prefix with a line break in its name"
        "$tmp/back\\slash" "Not installing to a prefix with a backslash in its name"
        "t/link/../X/new" "Not installing to t/link/../X/new: as text it is $tmp/t/X/new, but the
        system resolves it to $tmp/t/real/deep/X/new, through a symbolic link."
        # Its control characters written out.
        "t/link/../X"$'\e[2K\r'"Y" 'Not installing to t/link/../X\x1b[2K\rY: as text it is '"$tmp"'/t/X\x1b[2K\rY,
        but the system resolves it to '"$tmp"'/t/real/deep/X\x1b[2K\rY, through a symbolic link.'
    )
    for ((r = 0; r < ${#refusals[@]}; r += 2)); do
        prefix=${refusals[r]} want=$(printf %s "${refusals[r + 1]}" | tr -s ' \n' ' ')
        status=0
        said=$(install_to "$build" "$prefix" 2>&1) || status=$?
        [ "$status" -ne 0 ] && [[ $(tr -s ' \n' ' ' <<<"$said") == *"$want"* ]] ||
            fail "installing to $prefix: status $status, said: $said"
        diff <(echo "$was") <(snapshot "$tmp") || fail "the refused install to $prefix wrote something"
        echo "installing to $(shown "$prefix"): refused, nothing written"
    done
    [ "$(manifest_state "$build")" = "$before" ] || fail "the installs changed $build/install_manifest.txt"
    ;;
reproducible)
    # The package built twice from one commit of the sources as they stand, in two folders and
    # at two times, the second cloned and built with another umask, time zone and locale, and
    # its build folder outside the sources: the two must be the same bytes, with the commit's
    # time on every member and file, and no file may name a folder of either build or the day
    # it was built.
    src=$2
    tmp=$(cd "$(mktemp -d)" && pwd -P)
    trap 'rm -rf "$tmp"' EXIT
    unset SOURCE_DATE_EPOCH
    export GIT_CEILING_DIRECTORIES=$tmp
    first=$tmp/first/vantrel
    second="$tmp/second, in a longer folder/vantrel"
    # Tracked and new files as the working tree has them, committed at a time that is
    # neither now nor the release date.
    commit_time=1748781296 # 2025-06-01 12:34:56 UTC
    git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
        fail "$src is not a git checkout, whose files the check would copy"
    mkdir -p "$first"
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ ! -e "$src/$file" ] || printf '%s\0' "$file"; done |
        tar -C "$src" --null -T - -cf - | tar -C "$first" -xf -
    git -c init.defaultBranch=main init -q "$first"
    git -C "$first" add -A
    GIT_AUTHOR_DATE=@$commit_time GIT_COMMITTER_DATE=@$commit_time git -C "$first" -c user.name=check \
        -c user.email=check@vantrel.invalid -c commit.gpgsign=false commit -q --no-verify -m sources

    # SOURCE BUILD OUT: configured as the README's set-up does, only what the package holds built.
    build_package() {
        local log=$3.log
        { (cd "$1" && cmake --preset default -B "$2") &&
            cmake --build "$2" -j 4 --target vantrel vantrel-odds vantrel_cardpictures \
                vantrel_compressed_docs &&
            cpack --config "$2/CPackConfig.cmake" -B "$3"; } >"$log" 2>&1 ||
            { tail -n 30 "$log"; fail "building the package from $1"; }
        debs=("$3"/vantrel_*.deb)
        [ -f "${debs[0]}" ] || fail "no .deb made from $1"
    }
    # DEB EPOCH: every time in the package, of the ar members and of both archives' entries.
    check_times() {
        local want
        want=$(LC_ALL=C date -u -d "@$2" '+%b %-d %H:%M %Y')
        LC_ALL=C TZ=UTC0 ar tv "$1" | awk -v want="$want" '$4 " " $5 " " $6 " " $7 != want {
            print "FAIL: member " $8 " dated " $4 " " $5 " " $6 " " $7 ", want " want; bad = 1 }
            END { exit bad }' >&2 || exit 1
        want=$(date -u -d "@$2" '+%Y-%m-%d %H:%M:%S')
        for part in --ctrl-tarfile --fsys-tarfile; do
            dpkg-deb "$part" "$1" | TZ=UTC0 tar -tv --full-time | awk -v want="$want" '
                $4 " " $5 != want { print "FAIL: " $6 " dated " $4 " " $5 ", want " want; bad = 1 }
                END { exit bad }' >&2 || exit 1
        done
    }
    # The day of the build, as __DATE__ and as a date is usually written, here and where the
    # second build's clock is.
    days=(-e "$(LC_ALL=C date '+%b %e %Y')" -e "$(date +%F)"
        -e "$(LC_ALL=C TZ=UTC-14 date '+%b %e %Y')" -e "$(TZ=UTC-14 date +%F)")

    build_package "$first" "$first/build" "$tmp/one"
    one=${debs[0]}
    (umask 002 && git clone -q "$first" "$second" &&
        TZ=UTC-14 LC_ALL=C.UTF-8 build_package "$second" "$tmp/second build" "$tmp/two")
    two=("$tmp"/two/vantrel_*.deb)
    if ! cmp -s "$one" "$two"; then
        # What differs: the members, the entries' sizes, modes and times, the files' contents.
        diff <(ar tv "$one") <(ar tv "$two") >&2 || true
        for part in --ctrl-tarfile --fsys-tarfile; do
            diff <(dpkg-deb "$part" "$one" | tar -tv --full-time) \
                <(dpkg-deb "$part" "$two" | tar -tv --full-time) >&2 || true
        done
        dpkg-deb -R "$one" "$tmp/one/tree" && dpkg-deb -R "$two" "$tmp/two/tree"
        diff -rq "$tmp/one/tree" "$tmp/two/tree" >&2 || true
        fail "two builds of one commit made different packages ($(basename "$one")); diffoscope shows how"
    fi
    echo "built twice, in $first and in $second: the same $(basename "$one"), sha256 $(sha256sum <"$one" | cut -d' ' -f1)"
    check_times "$one" "$commit_time"
    echo "every time in it is the commit's, $(date -u -d "@$commit_time" '+%F %T') UTC"
    dpkg-deb -R "$one" "$tmp/tree"
    named=$(grep -rlaF -e "$tmp" -e "in a longer folder" -e first/vantrel "${days[@]}" "$tmp/tree" || true)
    [ -z "$named" ] || fail "these files name a build folder or the day of the build: $named"
    echo "no file names a build folder or the day of the build"

    # Where the times come from: SOURCE_DATE_EPOCH when it is set, else the commit, and without
    # a commit the release date.
    release=$(sed -n 's/^set(VANTREL_RELEASE_DATE \([0-9-]*\))$/\1/p' "$src/CMakeLists.txt")
    [ -n "$release" ] || fail "no VANTREL_RELEASE_DATE in CMakeLists.txt"
    SOURCE_DATE_EPOCH=1600000000 cpack --config "$first/build/CPackConfig.cmake" -B "$tmp/set" >"$tmp/set.log" 2>&1 ||
        { cat "$tmp/set.log"; fail cpack; }
    check_times "$tmp"/set/vantrel_*.deb 1600000000
    echo "with SOURCE_DATE_EPOCH set, its time"
    mv "$first/.git" "$first/.git-away"
    cpack --config "$first/build/CPackConfig.cmake" -B "$tmp/nogit" >"$tmp/nogit.log" 2>&1 ||
        { cat "$tmp/nogit.log"; fail cpack; }
    check_times "$tmp"/nogit/vantrel_*.deb "$(date -u -d "$release" +%s)"
    grep -q "No git commit to take the package's times from: the release date, $release" "$tmp/nogit.log" ||
        fail "cpack did not say that it took the release date: $(cat "$tmp/nogit.log")"
    echo "without a commit, the release date, $release, and cpack says so"
    ;;
*)
    fail "unknown check $1"
    ;;
esac
