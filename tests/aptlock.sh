#!/usr/bin/env bash
# The set-up's wait for another package manager. While another process holds one of apt's
# locks, install_packages says what it waits for and runs no apt-get until the lock is let
# go, then goes on, also when the lock is taken just as apt-get starts; held past the wait,
# it fails and says why. The locks are real ones, taken as apt takes them (fcntl), on files
# of the test's own; apt-get, dpkg-query and sudo are stand-ins, apt-get logging its runs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
export APTLOCK_DIR=$tmp

# hold.py LOCK SECONDS: takes LOCK as apt does, then writes held; just before it lets go, it
# writes the time into released.
cat >"$tmp/hold.py" <<'PYTHON'
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(os.environ["APTLOCK_DIR"] + "/held", "w").close()
time.sleep(float(sys.argv[2]))
open(os.environ["APTLOCK_DIR"] + "/released", "w").write(repr(time.time()))
PYTHON
mkdir "$tmp/bin"
# Told to by race, apt-get fails as apt does when another process takes a lock just before
# it, leaving that process to hold it for 3 s.
cat >"$tmp/bin/apt-get" <<'APT'
#!/usr/bin/env bash
echo "$(date +%s.%N) $*" >>"$APTLOCK_DIR/apt.log"
if [ -e "$APTLOCK_DIR/race" ]; then
    rm "$APTLOCK_DIR/race" "$APTLOCK_DIR/held"
    python3 "$APTLOCK_DIR/hold.py" "$(cat "$APTLOCK_DIR/race-lock")" 3 &
    echo $! >"$APTLOCK_DIR/race-holder"
    until [ -e "$APTLOCK_DIR/held" ]; do sleep 0.1; done
    exit 100
fi
APT
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query" # nothing is installed
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin/"*
PATH=$tmp/bin:$PATH

. "$root/scripts/packages.sh"
apt_locks=("$tmp/lock-frontend" "$tmp/lock" "$tmp/lists-lock" "$tmp/archives-lock")
touch "${apt_locks[@]}" "$tmp/held"
play_packages=(some-package)

# LOCK SECONDS: hold.py in the background, returning once the lock is taken.
hold() {
    rm -f "$tmp/held" "$tmp/released"
    python3 "$tmp/hold.py" "$1" "$2" &
    holder=$!
    for _ in $(seq 100); do
        [ -e "$tmp/held" ] && return
        sleep 0.1
    done
    fail "the lock on $1 was not taken"
}

rows=(
    # lock (index in apt_locks) | held for (s) | wait (s) | outcome
    2 3 60 "goes on" # the lists' lock, on which apt itself does not wait
    0 3 60 "goes on" # dpkg's, on which it does
    1 3 60 "raced"   # taken just as apt-get starts, which then fails
    3 30 2 "gives up"
)
for ((r = 0; r < ${#rows[@]}; r += 4)); do
    lock=${apt_locks[rows[r]]} held=${rows[r + 1]} apt_wait=${rows[r + 2]} want=${rows[r + 3]}
    rm -f "$tmp/apt.log" "$tmp/released"
    if [ "$want" = raced ]; then
        echo "$lock" >"$tmp/race-lock"
        touch "$tmp/race"
    else
        hold "$lock" "$held"
    fi
    status=0
    said=$(install_packages play 2>&1) || status=$?
    case $want in
    "goes on" | raced)
        [ "$status" -eq 0 ] || fail "with $lock held for $held s: status $status, said: $said"
        if [ "$want" = raced ]; then
            holder=$(cat "$tmp/race-holder")
            sed -i 1d "$tmp/apt.log"
        fi
        [[ $said == *"Waiting for another package manager to finish (up to "*" s more): $lock, held by process $holder (python3)"* ]] ||
            fail "with $lock held, it did not say what it waits for: $said"
        grep -qx "The package manager is free: going on." <<<"$said" || fail "it did not say it goes on: $said"
        [ "$(wc -l <"$tmp/apt.log")" -eq 3 ] ||
            fail "apt-get ran $(wc -l <"$tmp/apt.log") times after the lock was let go, want 3"
        first=$(head -1 "$tmp/apt.log" | cut -d' ' -f1)
        awk -v first="$first" '{ exit !(first > $1) }' "$tmp/released" ||
            fail "apt-get ran at $first, before the lock was let go at $(cat "$tmp/released")"
        echo "$lock held for $held s ($want): waited, said so, went on"
        ;;
    "gives up")
        [ "$status" -eq 1 ] || fail "with $lock held past the wait: status $status"
        grep -qF "Another package manager still runs after $apt_wait s: $lock, held by process $holder (python3)." <<<"$said" ||
            fail "with $lock held past the wait, it said: $said"
        [ ! -e "$tmp/apt.log" ] || fail "apt-get ran while $lock was held: $(cat "$tmp/apt.log")"
        kill "$holder"
        echo "$lock held past a wait of $apt_wait s: gave up and said why"
        ;;
    esac
    wait
done
