#!/usr/bin/env bash
# Sets everything up, builds, and starts the game in the folder that holds its pictures.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANTREL_BUILD_DIR:-"$root/build"}

bash "$root/scripts/setup.sh"
cd "$build"
exec ./vantrel
