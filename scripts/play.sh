#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its pictures, and starts it
# in the folder that holds them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" --play
cd "$root/build"
exec ./vantrel
