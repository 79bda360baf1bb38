# Sourced by the benchmarks.

median() {
    sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The spread of the numbers read: the first and third quartiles, "Q1 Q3".
quartiles() {
    sort -g | awk '
        function at(p,  i, f) { i = 1 + (NR - 1) * p; f = int(i); return v[f] + (i - f) * (v[f + 1] - v[f]) }
        {v[NR] = $1} END {v[NR + 1] = v[NR]; print at(0.25), at(0.75)}'
}

# reference_program REFERENCE BUILD_DIR TARGET PATH prints the
# absolute path of the program to compare with: REFERENCE itself when it is a program, else
# TARGET of that git revision, built once into BUILD_DIR/reference/REV (PATH: the program's
# place in a build folder).
reference_program() {
    local reference=$1 build=$2 target=$3 path=$4
    if [ -x "$reference" ] && [ ! -d "$reference" ]; then
        echo "$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")"
        return
    fi
    local root rev dir
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    rev=$(git -C "$root" rev-parse --short "$reference^{commit}") || return 1
    dir="$build/reference/$rev"
    if [ ! -x "$dir/build/$path" ]; then
        echo "building $target of $rev in $dir" >&2
        rm -rf "$dir/src" && mkdir -p "$dir/src" || return 1
        git -C "$root" archive "$rev" | tar -x -C "$dir/src" || return 1
        (cd "$dir/src" && cmake --preset default -B "$dir/build" -DVANTREL_BUILD_TESTS=OFF) \
            >/dev/null || return 1
        cmake --build "$dir/build" --target "$target" >/dev/null || return 1
    fi
    echo "$dir/build/$path"
}
