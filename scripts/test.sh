#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; fails when any test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANTREL_BUILD_DIR:-"$root/build"}

bash "$root/scripts/setup.sh"
ctest --test-dir "$build" --output-on-failure --timeout 600
