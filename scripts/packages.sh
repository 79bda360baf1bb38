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

# apt's and dpkg's locks: another apt, dpkg or a software centre holds them while it works,
# as on a new desktop's first boot, and the set-up waits for them, up to apt_wait seconds in
# all (VANTREL_APT_WAIT). apt waits on the dpkg locks by itself (DPkg::Lock::Timeout) but not
# on the others, and says nothing when quiet.
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)
apt_wait=${VANTREL_APT_WAIT:-300}

# "LOCK, held by process PID (NAME)" for the first lock another process holds, from the
# kernel's table of locks, which names each file by its device and inode. The device is the
# one stat gives, or on btrfs the one its mount gives.
apt_lock_holder() {
    local file dev ids pid
    [ -r /proc/locks ] || return 0
    for file in "${apt_locks[@]}"; do
        [ -e "$file" ] || continue
        dev=$(stat -c %d "$file")
        ids=$(printf '%02x:%02x' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))))
        dev=$(findmnt -n -o MAJ:MIN -T "$file" 2>/dev/null) && [[ $dev =~ ^\ *([0-9]+):([0-9]+)$ ]] &&
            ids+=" $(printf '%02x:%02x' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")"
        # "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
        pid=$(awk -v ids="$ids" -v ino="$(stat -c %i "$file")" '$2 != "->" {
            for (i = 3; i <= NF; i++) if (split($i, id, ":") == 3 && id[3] == ino &&
                index(" " ids " ", " " id[1] ":" id[2] " ")) { print $(i - 1); exit } }' /proc/locks)
        if [ -n "$pid" ]; then
            echo "$file, held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))"
            return
        fi
    done
}

# apt_get LOG ARGS...: apt-get ARGS once no lock is held, its output into LOG (none: shown),
# waiting until apt_deadline (install_packages sets it). A run that fails while another
# process has taken a lock since is run again once it lets go.
apt_get() {
    local log=$1 holder said= status command
    shift
    while :; do
        while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
            if ((SECONDS >= apt_deadline)); then
                echo "Another package manager still runs after ${apt_wait} s: $holder." \
                    "Let it finish, or set VANTREL_APT_WAIT to wait longer (seconds), and run this again." >&2
                return 1
            fi
            [ "$holder" = "$said" ] ||
                echo "Waiting for another package manager to finish (up to $((apt_deadline - SECONDS)) s more): $holder"
            said=$holder
            sleep 1
        done
        [ -z "$said" ] || echo "The package manager is free: going on."
        said=
        command=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get
            -o "DPkg::Lock::Timeout=$((apt_deadline > SECONDS ? apt_deadline - SECONDS : 0))" "$@")
        status=0
        if [ -n "$log" ]; then
            "${command[@]}" >"$log" 2>&1 || status=$?
        else
            "${command[@]}" || status=$?
        fi
        ((status != 0)) && [ -n "$(apt_lock_holder)" ] || return $status
    done
}

install_packages() {
    local set name missing=() sudo=() quiet=() log apt_deadline=$((SECONDS + apt_wait))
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
    apt_get "" "${quiet[@]}" update || return
    apt_get "" "${quiet[@]}" install -y --no-install-recommends --download-only "${missing[@]}" || return
    log=$(mktemp)
    if ! apt_get "$log" install -y -q --no-install-recommends "${missing[@]}"; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
    echo "Installed."
}
