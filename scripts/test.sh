#!/usr/bin/env bash
# Sets everything up, builds, and runs every test twice: the plain suite, then the whole
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer. Both halves always run;
# each one's result is printed, and the command fails when either failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The tests run side by side, one per core; those that time themselves run alone (RUN_SERIAL).
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# A file out of format fails the half, but the tests still run.
plain=passed format=passed
if bash scripts/setup.sh strict; then
    bash scripts/check-format.sh || format=failed plain=failed
    ctest --preset strict --timeout 600 -j "$jobs" || plain=failed
else
    format="not run" plain=failed
fi

# Tests labelled nosan cannot run instrumented and are left out. Address and leak reports
# go to files, and undefined behaviour is looked for in the tests' output, so that a report
# from a child process whose exit status a test does not look at still fails the run.
sanitized=passed
if bash scripts/setup.sh asan; then
    reports=$root/build-asan/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:log_path=$reports/asan"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --preset asan --timeout 900 -j "$jobs" || sanitized=failed
    if compgen -G "$reports/*" >/dev/null; then
        cat "$reports"/*
        echo "sanitizer reports above (in $reports)" >&2
        sanitized=failed
    fi
    if grep -n -A8 'runtime error:' build-asan/Testing/Temporary/LastTest.log; then
        echo "undefined behaviour reported above" >&2
        sanitized=failed
    fi
else
    sanitized=failed
fi

echo "format check: $format"
echo "plain suite (build-strict/): $plain"
echo "sanitizer suite (build-asan/): $sanitized"
[ "$plain" = passed ] && [ "$sanitized" = passed ]
