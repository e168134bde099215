#!/usr/bin/env bash
# The project's one entry point: ./do deps|build|test|run|bench|fuzz
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
top=$PWD
jobs=${TOLVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}   # TOLVEX_JOBS caps parallel builds and tests

# Debian packages the build, the tests, the benchmarks and the fuzzers need.
packages=(
    build-essential cmake ninja-build pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libpng-dev libjpeg62-turbo-dev libsquish-dev
    libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libfltk1.3-dev libx11-dev libopenmpt-dev libsndfile1-dev
    clang libclang-rt-14-dev
    libfreetype-dev fonts-dejavu-core
    libassimp-dev assimp-testmodels nlohmann-json3-dev
    xvfb xauth xdotool imagemagick ffmpeg
    clang-format
)

deps() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure DIR [cmake options...]: runs cmake whenever the options (or the
# compilers CC and CXX name) differ from those DIR was last configured with.
# The cache and the compiler checks are started afresh then, so an option
# left out is left out, not kept from before; what was built stays and is
# rebuilt as far as the new options need.
configure() {
    local dir=$1; shift
    local wanted stamp=$dir/.do-configured
    wanted=$(printf '%s\n' "CC=${CC:-}" "CXX=${CXX:-}" "$@")
    if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
        rm -rf "$stamp" "$dir/CMakeCache.txt" "$dir/CMakeFiles"
        cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
        printf '%s\n' "$wanted" >"$stamp"
    fi
}

# configure_build DIR [cmake options...]
configure_build() {
    configure "$@"
    cmake --build "$1" -j "$jobs"
}

build() {
    deps
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_WERROR=ON
}

# GL tests need a display; start a private Xvfb when none is set.
ensure_display() {
    if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
        local n=99
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    fi
}

test_all() {
    build
    ensure_display
    echo "== tests (build/)"
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
    echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
    configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVEX_SANITIZE=ON -DTOLVEX_WERROR=ON -DTOLVEX_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --timeout 900
    echo "== threaded loading with ThreadSanitizer (build-tsan/)"
    # Only what the loading test needs, to keep the build short.
    configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE_THREAD=ON \
        -DTOLVEX_WERROR=ON -DTOLVEX_BENCH=OFF
    cmake --build build-tsan -j "$jobs" --target loading_tests rpk_tool tsbc kelc
    TSAN_OPTIONS=halt_on_error=1:exitcode=66 build-tsan/bin/loading_tests
}

run() {
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "tolvex needs a display (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
        exit 1
    fi
    # The build packs the demo's content into build/bin/tolvex.rpk beside the program.
    cd build/bin
    exec ./tolvex
}

bench() {
    build
    ensure_display # draw_bench and emitter_bench render through a real GL context
    local out=build/bench-results
    mkdir -p "$out"
    for b in lzhuf_bench resource_bench script_bench scene_bench weld_bench draw_bench emitter_bench tsbc_bench shell_bench demo_load_bench image_bench texture_bench; do
        echo "== $b"
        "build/bin/$b" --benchmark_min_time=0.5 "$@" 2>&1 | tee "$out/$b.txt"
    done
    echo "== import_bench (kelc import of a million triangles beside assimp's own read)"
    local scratch; scratch=$(mktemp -d)
    build/bin/import_bench build/bin/kelc "$scratch" 5 2>&1 | tee "$out/import_bench.txt"
    rm -rf "$scratch"
    echo "== import_corpus (kelc import over assimp-testmodels)"
    tests/tools/import_corpus.sh build/bin 2>&1 | tail -40 | tee "$out/import_corpus.txt"
    echo "== video_capture_bench"
    bench/video_capture_bench.sh build/bin 3 2>&1 | tee "$out/video_capture_bench.txt"
    echo "== music_drift_bench (the whole demo under the disk audio driver: about 3 minutes)"
    bench/music_drift_bench.sh build/bin 2>&1 | tee "$out/music_drift_bench.txt"
}

# One target per fuzz/NAME_fuzz.cpp.
fuzz_targets=()
for source in fuzz/*_fuzz.cpp; do fuzz_targets+=("$(basename "$source" .cpp)"); done

# fuzz NAME|all SECONDS: run one libFuzzer target (or each in turn, SECONDS
# apiece) on its seed corpus, keeping what it finds in build-fuzz.
fuzz() {
    local name=${1:?usage: ./do fuzz NAME|all SECONDS (targets: ${fuzz_targets[*]})}
    local seconds=${2:-60}
    local targets=("$name")
    [ "$name" = all ] && targets=("${fuzz_targets[@]}")
    deps
    CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOLVEX_FUZZ=ON -DTOLVEX_SANITIZE=ON -DTOLVEX_TESTS=OFF -DTOLVEX_BENCH=OFF
    cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
    mkdir -p build-fuzz/artifacts
    for target in "${targets[@]}"; do
        echo "== $target, $seconds s"
        mkdir -p "build-fuzz/corpus/$target"
        # A single input that runs for 30 s is a hang, reported as one.
        "build-fuzz/bin/$target" "build-fuzz/corpus/$target" "fuzz/corpus/$target" -max_total_time="$seconds" \
            -timeout=30 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 -rss_limit_mb=2048
    done
}

# format-check: every tracked C++ file formatted as .clang-format says,
# checked with the clang-format it was tuned with (14); each file and line
# that is not is named.
format_check() {
    deps
    if ! clang-format --version 2>/dev/null | grep -q 'version 14\.'; then
        echo "./do format-check: needs clang-format 14" >&2
        return 1
    fi
    if git ls-files -z '*.cpp' '*.h' | xargs -0 -r -n 16 -P "$jobs" clang-format --dry-run -Werror --style=file; then
        echo "== every C++ file is formatted"
    else
        echo "./do format-check: the files above are not formatted as .clang-format says (clang-format -i FILE)" >&2
        return 1
    fi
}

# Sourced (by its tests), it only defines the functions above.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then return 0; fi

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    deps) deps ;;
    build) build ;;
    test) test_all ;;
    run) run ;;
    bench) bench "$@" ;;
    fuzz) fuzz "$@" ;;
    format-check) format_check ;;
    *) echo "usage: ./do deps|build|test|run|bench|format-check|fuzz NAME|all SECONDS" >&2; exit 2 ;;
esac
