# Sourced by the set-up and the benchmarks: the Debian packages each needs, by name (the same
# on Debian 12 and 13), and install_packages SET..., which installs those of the sets that are
# missing (play, test, bench, fuzz), through sudo when not run as root.

# Building the game and its pictures, and playing it: the compiler and CMake, Qt with its
# Wayland plugin, and the fonts the table's captions are fitted in (DejaVu Sans and its
# condensed faces).
play_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-wayland libgl-dev libfontconfig-dev libxkbcommon-dev
    libxcb1-dev libpng-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra
)
# The tests besides: X and Wayland servers and their tools, the screen reader's bus and
# bindings, and the package and format checks (clang-format-19: the version the style is
# written for, which both releases have; git, whose files the reproducible build copies).
test_packages=(
    xvfb x11-utils xdotool openbox imagemagick weston
    at-spi2-core dbus python3-pyatspi
    desktop-file-utils appstream dpkg-dev file lintian man-db clang-format-19 git
)
# The game benchmark's screen clock.
bench_packages=(libxdamage-dev)
# The picture decoder's fuzzer: clang with libFuzzer.
fuzz_packages=(clang libclang-rt-14-dev)

install_packages() {
    local set name missing=() sudo=() quiet=() log
    for set in "$@"; do
        local -n list=${set}_packages
        for name in "${list[@]}"; do
            dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
                missing+=("$name")
        done
    done
    ((${#missing[@]})) || return 0
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "Installing ${missing[*]} needs root: run this as root, or install sudo" >&2
            return 1
        }
        sudo=(sudo)
    fi
    # A terminal sees apt's download progress; the unpacking goes to a log shown on failure.
    [ -t 1 ] || quiet=(-qq)
    echo "Installing ${#missing[@]} Debian packages and what they need: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${quiet[@]}" update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${quiet[@]}" install -y \
        --no-install-recommends --download-only "${missing[@]}"
    log=$(mktemp)
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
    echo "Installed."
}
