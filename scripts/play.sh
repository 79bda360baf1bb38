#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its pictures, and starts it
# in the folder that holds them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" --play
cd "$root/build"
# A login without a runtime folder (su, a container): Qt 6.4 warns and makes this one itself.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/runtime-$(id -un)
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
exec ./vantrel
