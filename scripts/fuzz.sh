#!/usr/bin/env bash
# Fuzzes the picture decoder with libFuzzer for SECONDS (default 300): builds
# tests/fuzz_decode.cpp and the platform library with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, starts from the seeds and every input that
# ever failed, and keeps what it learns in build-fuzz/corpus/ for the next run. An input that
# crashes, leaks, asks for more than 64 MB at once or takes more than 2 s is written to
# build-fuzz/findings/; with its fix it belongs in tests/fuzz/regressions/, where the plain
# test suite runs it ever after.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
build=$root/build-fuzz
. "$root/scripts/packages.sh"
install_packages play test fuzz

sanitizers="address,undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_LIBFUZZER=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" --target fuzz_decode
mkdir -p "$build/corpus" "$build/findings"
"$build/tests/fuzz_decode" -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=1024 \
    -timeout=2 -print_final_stats=1 -artifact_prefix="$build/findings/" \
    "$build/corpus" "$root/tests/fuzz/seeds" "$root/tests/fuzz/regressions"
