#!/usr/bin/env bash
# video_capture_bench.sh BIN_DIR [RUNS]
#
# tolvex-capture --video at 640 x 480, 50 fps, against the clip's own
# length: the demo's archive (BIN_DIR/tolvex.rpk) when it is built, else the
# sample content of the tests with a module as its music. Prints the tool's
# summary of each run (render, read-back, waiting for ffmpeg, ffmpeg's own
# CPU time) and the median of how many times faster than real time the runs
# were. Needs a display (DISPLAY) and ffmpeg.
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-3}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/video-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -f "$bin/tolvex.rpk" ]; then
    content=$bin
    echo "content: the demo ($bin/tolvex.rpk)"
else
    # The sample's five scenes of two seconds, with a square tone as music.
    printf '#include "music_fixtures.h"\n#include <cstdio>\nint main(int, char** argv) { const Bytes m = TinyModule();\n  std::FILE* f = std::fopen(argv[1], "wb"); return f && std::fwrite(m.data(), 1, m.size(), f) == m.size() && std::fclose(f) == 0 ? 0 : 1; }\n' > "$work/module.cpp"
    g++ -std=c++20 -I"$top/tests/support" "$work/module.cpp" -o "$work/module"
    "$work/module" "$work/tiny.mod"
    "$top/tests/data/sample_demo/make_archive.sh" "$bin" "$work/sample" "$work/tiny.mod" >/dev/null
    content=$work/sample
    echo "content: the tests' sample (10 s)"
fi

ratios=()
for run in $(seq "$runs"); do
    "$bin/tolvex-capture" --dir "$content" --size 640x480 --fps 50 --video "$work/bench.mp4" 2> "$work/log"
    summary=$(grep 'wrote' "$work/log")
    echo "run $run: ${summary#*: wrote * }"
    ratios+=("$(sed -E 's/.*\(([0-9.]+)x real time\).*/\1/' <<< "$summary")")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")
echo "median: ${median}x real time (goal: above 1)"
