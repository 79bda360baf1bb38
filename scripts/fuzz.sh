#!/usr/bin/env bash
# Fuzzes the picture decoder with libFuzzer for SECONDS (default 300): builds
# tests/fuzz_decode.cpp and the picture library (pictures/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, starts from the seeds and every input that
# ever failed, and keeps what it learns in build-fuzz/corpus/ for the next run. An input that
# crashes, leaks, asks for more than 64 MB at once or takes more than 2 s is written to
# build-fuzz/findings/; with its fix it belongs in tests/fuzz/regressions/, where the plain
# test suite runs it ever after.
#
# With LIBPNG=debian, libpng itself is built from Debian's own source with the same
# instrumentation, so that the fuzzer's coverage and the sanitizers reach inside it, all in
# build-fuzz-debian/: the source comes from `apt-get source libpng1.6`, through the system's
# deb-src lines or, where it has none, through deb-src lines for the mirrors of its deb
# lines, kept in build-fuzz-debian/apt/ (the system's own apt settings are left as they are).
# The source is fetched and built once; remove build-fuzz-debian/libpng/ for a newer one.
# Usage: [LIBPNG=debian] bash scripts/fuzz.sh [SECONDS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
build=$root/build-fuzz
. "$root/scripts/packages.sh"
install_packages play test fuzz

sanitizers="address,undefined"
flags="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
png=()

# Fetches Debian's source of libpng into the folder $1, unpacked with its patches.
fetch_libpng() {
    local apt=$build/apt file
    if (cd "$1" && apt-get source -qq libpng1.6 2>/dev/null); then
        return
    fi
    echo "No deb-src lines for apt: making them for the mirrors of its deb lines, in $apt" >&2
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    : >"$apt/sources.list"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ -f "$file" ]; then
            sed -n 's/^deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$apt/sources.list"
        fi
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        if [ -f "$file" ]; then
            sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/${file##*/}"
        fi
    done
    local options=(-o Dir::Etc::SourceList="$apt/sources.list"
        -o Dir::Etc::SourceParts="$apt/sources.list.d" -o Dir::State::Lists="$apt/lists"
        -o Dir::Cache="$apt/cache")
    # A mirror of another vendor's may serve no sources; Debian's are enough.
    apt-get "${options[@]}" -qq update || echo "apt-get update reported failures" >&2
    (cd "$1" && apt-get "${options[@]}" source -qq libpng1.6)
}

if [ "${LIBPNG:-}" = debian ]; then
    build=$root/build-fuzz-debian
    lib=$build/libpng
    if [ ! -f "$lib/install/lib/libpng16.a" ]; then
        rm -rf "$lib"
        mkdir -p "$lib/build"
        fetch_libpng "$lib"
        source=$(find "$lib" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
        [ -n "$source" ] || { echo "apt-get source gave no libpng1.6 folder in $lib" >&2; exit 1; }
        echo "Building $(basename "$source") from Debian's source, instrumented, in $lib/build"
        (cd "$lib/build" && "$source/configure" --quiet --disable-shared --enable-static \
            --prefix="$lib/install" CC=clang CFLAGS="-g -O2 $flags" \
            LDFLAGS="-fsanitize=$sanitizers" && make -j6 --quiet && make --quiet install) >/dev/null
    fi
    png=(-DPNG_PNG_INCLUDE_DIR="$lib/install/include" -DPNG_LIBRARY="$lib/install/lib/libpng16.a")
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_LIBFUZZER=ON -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" "${png[@]}" >/dev/null
cmake --build "$build" --target fuzz_decode
mkdir -p "$build/corpus" "$build/findings"
"$build/tests/fuzz_decode" -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=1024 \
    -timeout=2 -print_final_stats=1 -artifact_prefix="$build/findings/" \
    "$build/corpus" "$root/tests/fuzz/seeds" "$root/tests/fuzz/regressions"
