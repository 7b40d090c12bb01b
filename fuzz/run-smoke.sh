#!/usr/bin/env bash
# Builds the fuzz targets of every reader of outside files (images, level, settings, camera path)
# with clang (ASan + UBSan) and runs each for a short, bounded time from seed files: the
# third-party test files in tests/data, and our own settings file, camera path and a small
# level in fuzz/seeds. Exits non-zero when a target finds a crash, a leak, undefined behaviour
# or a timeout; skips when clang is missing.
# Every run has an allocation cap: no single allocation over 300 MB (the largest a reader may
# make is its decoded image, 256 MB at most) and no more than 2 GB resident, so that an input
# that makes a reader allocate what its file does not hold fails the run (a 62-byte PNG once
# made libpng zero 2 GB).
# PPL_FUZZ_SECONDS (default 20) sets each run's length.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PPL_FUZZ_BUILD_DIR:-$root/build-fuzz}
testdata=$root/tests/data
seconds=${PPL_FUZZ_SECONDS:-20}
readers=(dds tga bmp pcx png jpeg gif level settings camera_path)

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    echo "fuzz smoke: clang not installed, skipped"
    exit 0
fi

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPPL_BUILD_FUZZ=ON \
    -DPPL_BUILD_TESTS=OFF -DPPL_MAKE_ASSETS=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
targets=()
for reader in "${readers[@]}"; do targets+=("fuzz_$reader"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
    { tail -50 "$build/build.log"; exit 1; }
# The level's fuzzer reads and builds levels only: it must load no GL and no SDL.
if ldd "$build/fuzz/fuzz_level" | grep -E 'libGL|libSDL2'; then
    echo "fuzz_level links GL or SDL" >&2
    exit 1
fi

# Seeds: the test files of each format (JPEG files end in .jpg or .jpeg).
seed_dir() {
    case $1 in
    jpeg) echo "$testdata/images/jpeg" ;;
    png) echo "$testdata/images/png/pngsuite $testdata/images/png/extra" ;;
    bmp) echo "$testdata/images/bmp $testdata/images/bmp/bmpsuite-g $testdata/images/bmp/bmpsuite-b $testdata/images/bmp/bmpsuite-q" ;;
    tga) echo "$testdata/images/tga $testdata/images/tga/pillow-200x32" ;;
    level) echo "$testdata/t3d $root/fuzz/seeds/level" ;;
    settings | camera_path) echo "$root/fuzz/seeds/$1" ;;
    *) echo "$testdata/images/$1" ;;
    esac
}

# Flags of a target's own: short inputs for the level (a tree build each; see fuzz_level.cpp).
reader_flags() {
    case $1 in
    level) echo "-max_len=4096" ;;
    esac
}

failed=0
for reader in "${readers[@]}"; do
    corpus="$build/corpus/$reader"
    artifacts="$build/artifacts/$reader/"
    mkdir -p "$corpus" "$artifacts"
    log="$build/fuzz_$reader.log"
    seeds=()
    for dir in $(seed_dir "$reader"); do [ -d "$dir" ] && seeds+=("$dir"); done
    set +e
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzz/fuzz_$reader" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=30 \
        -malloc_limit_mb=300 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" $(reader_flags "$reader") >"$log" 2>&1
    status=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$reader: FAILED after ${runs:-?} runs (status $status), see $log"
        grep -E "ERROR|SUMMARY|runtime error" "$log" | head -5
        failed=1
    else
        echo "fuzz_$reader: ${runs:-?} runs in ${seconds}s, no failure"
    fi
done
exit "$failed"
