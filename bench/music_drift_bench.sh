#!/usr/bin/env bash
# music_drift_bench.sh BIN_DIR [PROGRAM]
#
# The demo whole, as a viewer runs it, with SDL's disk audio driver: how far
# the music has drifted from the wall clock (which the timeline clock keeps)
# by the end of the demo. PROGRAM (default BIN_DIR/tolvex) runs in a scratch
# folder that holds BIN_DIR/tolvex.rpk; its setup dialog is answered with
# Return (xdotool), the size of the audio file it writes is polled every half
# millisecond by BIN_DIR/music_drift for TOLVEX_DRIFT_SECONDS (default 165:
# the demo is 149.76 s), then Escape ends it and music_drift compares the
# file with the music rendered offline (bench/README.md has the method).
# TOLVEX_DRIFT_KEEP=DIR keeps the audio file, the write log and the
# program's output there.
# Needs a display (DISPLAY) and xdotool; takes about three minutes.
set -euo pipefail
bin=$(cd "$1" && pwd)
program=${2:-$bin/tolvex}
seconds=${TOLVEX_DRIFT_SECONDS:-165}
if [ -z "${DISPLAY:-}" ]; then
    echo "music_drift_bench: needs a display (DISPLAY)" >&2
    exit 1
fi
for file in "$program" "$bin/music_drift" "$bin/tolvex.rpk"; do
    [ -e "$file" ] || { echo "music_drift_bench: no $file" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/music-drift.XXXXXX")
demo=""
poll=""
cleanup() {
    [ -n "$poll" ] && kill "$poll" 2>/dev/null || true
    [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
    if [ -n "${TOLVEX_DRIFT_KEEP:-}" ]; then
        mkdir -p "$TOLVEX_DRIFT_KEEP" && cp "$work"/audio.raw "$work"/writes.log "$work"/std* "$TOLVEX_DRIFT_KEEP"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The archive in the working folder is the one the program reads first.
ln -s "$bin/tolvex.rpk" "$work/tolvex.rpk"
cd "$work"
"$bin/music_drift" poll "$work/audio.raw" "$work/writes.log" "$seconds" &
poll=$!
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$program" >"$work/stdout" 2>"$work/stderr" &
demo=$!

press() { # press WINDOW-TITLE KEY: focus the window (waiting until it shows), then the key
    timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" windowfocus --sync >/dev/null 2>&1 &&
        xdotool key "$2"
}
press "tolvex" Return || { echo "music_drift_bench: no setup dialog" >&2; exit 1; }
echo "program: $program; the demo runs, the audio file is watched for $seconds s"
wait "$poll"
poll=""
press "YAT' tolvex" Escape || true
running() { # a child that has exited stays a zombie until waited for
    [ -e "/proc/$1/stat" ] && ! grep -q ') Z ' "/proc/$1/stat"
}
for _ in $(seq 50); do running "$demo" || break; sleep 0.1; done
if running "$demo"; then
    echo "music_drift_bench: the demo did not end on Escape" >&2
    exit 1
fi
wait "$demo" || { echo "music_drift_bench: the demo failed: $(cat "$work/stderr")" >&2; exit 1; }
demo=""
"$bin/music_drift" measure "$work/audio.raw" "$work/writes.log" "$bin/tolvex.rpk"
