#!/usr/bin/env bash
# Checks what `cmake --install` and CPack deliver. Usage:
#   checks.sh install|desktop|metainfo STAGE BUILD   (install first stages into STAGE)
#   checks.sh deb BUILD
set -euo pipefail

id=io.github.vantrel.vantrel
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

case $1 in
install)
    stage=$2 build=$3
    rm -rf "$stage"
    # The staged install must not replace the manifest of the user's own install, which
    # is what uninstalls it.
    manifest=$build/install_manifest.txt
    kept=$(mktemp)
    had_manifest=0
    if [ -f "$manifest" ]; then
        cp "$manifest" "$kept"
        had_manifest=1
    fi
    cmake --install "$build" --prefix "$stage" >/dev/null
    if [ "$had_manifest" -eq 1 ]; then mv "$kept" "$manifest"; else rm -f "$manifest" "$kept"; fi
    [ -x "$stage/bin/vantrel" ] || fail "no bin/vantrel"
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
    grep -qx "Exec=vantrel" "$entry" || fail "Exec is not vantrel"
    # The entry must follow the prefix it was installed to, or the game finds no pictures.
    grep -qx "Path=$stage/share/vantrel" "$entry" || fail "Path is not the data folder: $(grep '^Path=' "$entry")"
    grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"
    echo "desktop entry valid"
    ;;
metainfo)
    stage=$2
    info=$stage/share/metainfo/$id.metainfo.xml
    out=$(appstreamcli validate --no-net --pedantic "$info") || fail "appstreamcli: $out"
    echo "$out"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$info" || fail "launchable is not $id.desktop"
    ;;
deb)
    build=$2
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
    debs=("$tmp"/vantrel_*.deb)
    [ -f "${debs[0]}" ] || fail "no .deb made"
    deb=${debs[0]}
    files=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for want in ./usr/bin/vantrel ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
        ./usr/share/vantrel/cmagedeck/155.png; do
        grep -qx "$want" <<<"$files" || fail "$want missing from the package"
    done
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
    path=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$id.desktop" | grep '^Path=')
    [ "$path" = "Path=/usr/share/vantrel" ] || fail "packaged entry has $path"
    echo "$(basename "$deb"): $(wc -l <<<"$files") entries; Depends: $depends"
    ;;
*)
    fail "unknown check $1"
    ;;
esac
