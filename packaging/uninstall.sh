#!/bin/sh
# Uninstalls Vantrel from the prefix this script was installed to: removes every file the
# record beside it lists, then the folders that install created, when they are left empty.
set -eu

record=$(dirname -- "$0")/install-record
if [ ! -f "$record" ]; then
    echo "$0: no install record at $record" >&2
    exit 1
fi
# Read whole first: the record lists itself.
entries=$(cat -- "$record")
status=0
printf '%s\n' "$entries" | sed -n 's/^f //p' | {
    failed=0
    while IFS= read -r file; do
        rm -f -- "$file" || failed=1
    done
    exit $failed
} || status=1
printf '%s\n' "$entries" | sed -n 's/^d //p' | while IFS= read -r dir; do
    rmdir -- "$dir" 2>/dev/null || true
done
exit $status
