#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 or 13), then configures and builds.
# Usage: setup.sh [PRESET]   a configure preset of CMakePresets.json (default: default)
#        setup.sh --play     only what building and playing need; builds only the game
# Safe to run again: it installs only what is missing and rebuilds incrementally.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
cd "$root"

if [ "${1:-}" = --play ]; then
    install_packages play
    cmake --preset default >/dev/null
    cmake --build --preset default --target vantrel
else
    install_packages play test
    cmake --preset "${1:-default}"
    cmake --build --preset "${1:-default}"
fi
