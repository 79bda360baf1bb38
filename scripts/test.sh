#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; fails when any test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANTREL_BUILD_DIR:-"$root/build"}

bash "$root/scripts/setup.sh" --preset strict
bash "$root/scripts/check-format.sh"
ctest --test-dir "$build" --output-on-failure --timeout 600

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer by the
# same configure step plus the "asan" preset's flags. Tests labelled nosan cannot run
# instrumented and are left out. Address and leak reports go to files,
# and undefined behaviour is looked for in the tests' output, so that a report from a child
# process whose exit status a test does not look at still fails the run.
asan_build=${VANTREL_ASAN_BUILD_DIR:-"$root/build-asan"}
VANTREL_BUILD_DIR="$asan_build" bash "$root/scripts/setup.sh" --preset asan
reports="$asan_build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
ctest --test-dir "$asan_build" --output-on-failure --timeout 900 --label-exclude nosan || status=1
if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    echo "sanitizer reports above (in $reports)" >&2
    status=1
fi
if grep -n -A8 'runtime error:' "$asan_build/Testing/Temporary/LastTest.log"; then
    echo "undefined behaviour reported above" >&2
    status=1
fi
exit "$status"
