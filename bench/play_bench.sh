#!/usr/bin/env bash
# play_bench.sh BIN_DIR [SAVES]: the play mode on the demo's own content.
#
# 1. Save-to-screen latency: the demo's eleven scripts played from a copy of
#    content/scripts with --watch; SAVES times a script is saved by rename,
#    and the time from the rename to the program's "reloaded" line (written
#    once the first frame showing the reload is presented) is taken; the
#    line also gives the program's own time from seeing the save to that
#    frame. Baseline: the load of the same content from scratch in the same
#    run ("loaded in").
# 2. Idle CPU of --watch: the program's user+system CPU over 20 s with
#    nothing saved, with and without --watch, the difference in % of a core;
#    once with the picture held at the end of the timeline (the frame loop
#    waits: what is left is the loop's own waking and the watch), once
#    playing (every tick drawn by llvmpipe, whose noise hides the watch).
# Needs a display (DISPLAY); audio goes to SDL's dummy driver.
set -euo pipefail
bin=$(cd "${1:?usage: play_bench.sh BIN_DIR [SAVES]}" && pwd)
saves=${2:-20}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -R "$top/content/scripts" "$work/scripts"
S=$work/scripts
scripts=("$S/tolvex_load.tss" "$S"/tolvex_{a,b,c,d,e}.tss "$S"/tolvex_{a,b,c,d,e}_ovr.tss)
now_us() { date +%s%6N; }

SDL_AUDIODRIVER=dummy "$bin/tolvex" --play "${scripts[@]}" --archive "$bin/tolvex.rpk" --from 1400 --watch \
    >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 100); do grep -q "loaded in" "$work/err" && break; sleep 0.1; done
sleep 1
latencies=()
for i in $(seq "$saves"); do
    before=$(grep -c "reloaded in" "$work/err" || true)
    cp "$S/tolvex_a.tss" "$S/.tolvex_a.tss.tmp"
    echo "# save $i" >> "$S/.tolvex_a.tss.tmp"
    start=$(now_us)
    mv "$S/.tolvex_a.tss.tmp" "$S/tolvex_a.tss"
    while [ "$(grep -c "reloaded in" "$work/err" || true)" -le "$before" ]; do sleep 0.002; done
    latencies+=($(( $(now_us) - start )))
    sleep 0.3
done
kill "$pid"; wait "$pid" 2>/dev/null || true
load=$(grep -o "loaded in [0-9.]*" "$work/err" | head -1 | awk '{print $3}')
reloads=$(grep -o "reloaded in [0-9.]*" "$work/err" | awk '{print $3}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
median=$(printf '%s\n' "${latencies[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}')
worst=$(printf '%s\n' "${latencies[@]}" | sort -n | tail -1 | awk '{printf "%.1f", $1/1000}')
screen=$( (grep -o "on screen [0-9.]*" "$work/err" || true) | awk '{print $3}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "load from scratch: $load ms; reload (median): $reloads ms; seen to on screen (median): $screen ms"
echo "rename to the reload's first frame presented (median of $saves): $median ms, worst $worst ms"

cpu_of() { # FROM OPTION...: ticks of user+system CPU over 20 s of a run from tick FROM
    local from=$1; shift
    SDL_AUDIODRIVER=dummy "$bin/tolvex" --play "${scripts[@]}" --archive "$bin/tolvex.rpk" --from "$from" "$@" \
        >/dev/null 2>/dev/null &
    local p=$!
    sleep 3
    local a b
    a=$(awk '{print $14 + $15}' /proc/$p/stat)
    sleep 20
    b=$(awk '{print $14 + $15}' /proc/$p/stat)
    kill "$p"; wait "$p" 2>/dev/null || true
    echo $((b - a))
}
hz=$(getconf CLK_TCK)
# Held at the end of the timeline (29952 ticks): nothing changes, the frame
# loop waits; then playing from 1400, where every tick is drawn.
for where in "held 29952" "playing 1400"; do
    set -- $where
    plain=$(cpu_of "$2")
    watched=$(cpu_of "$2" --watch)
    awk -v what="$1" -v p="$plain" -v w="$watched" -v hz="$hz" 'BEGIN {
        printf "CPU over 20 s, %s: plain frame loop %.2f %% of a core, with --watch %.2f %%, difference %+.2f %%\n",
            what, p / hz * 5, w / hz * 5, (w - p) / hz * 5 }'
done
