#!/usr/bin/env bash
# import_corpus.sh BIN_DIR [MODELS_DIR] [JOBS]: kelc import over every model
# of Debian's assimp-testmodels in the common formats (glTF 2.0 and 1.0,
# FBX, Collada, 3DS, OBJ, Blender, PLY, STL, X, LightWave) and its invalid/
# folder, JOBS at a time, each within 60 s. A model either imports and plays
# (tsbc compiles the script, tolvex-capture --dump-at 0 shows a mesh object)
# or is refused cleanly (status 1, the model named, no folder left); a
# crash, a hang or anything else fails the run. Prints one line a model and
# the counts; the refusals grouped by reason.
set -uo pipefail
bin=$(cd "${1:?usage: import_corpus.sh BIN_DIR [MODELS_DIR] [JOBS]}" && pwd)
models=${2:-/usr/share/assimp/models}
jobs=${3:-$(nproc)}
[ -d "$models" ] || { echo "no models in $models (apt-get install assimp-testmodels)" >&2; exit 2; }
# Scratch room under $IMPORT_CORPUS_WORK (the test gives its build folder), else $TMPDIR.
work=$(mktemp -d "${IMPORT_CORPUS_WORK:-${TMPDIR:-/tmp}}/kelc-import-corpus-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

one() {
    local model=$1 bin=$2 work=$3
    local out; out=$(mktemp -u "$work/import-XXXXXX")
    local stem; stem=$(basename "${model%.*}")
    local status=0
    timeout 60 "$bin/kelc" import "$model" -o "$out" >"$out.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        if ! timeout 60 "$bin/tsbc" "$out/$stem.tss" -o "$out/$stem.TSB" >>"$out.log" 2>&1; then
            echo "FAIL tsbc $model: $(tail -1 "$out.log")"
        elif ! (cd "$out" && SDL_VIDEODRIVER=offscreen DISPLAY= timeout 60 "$bin/tolvex-capture" --dir . \
                --script ".\\$stem.TSB" --size 64x48 --dump-at 0 >"$out.dump" 2>>"$out.log"); then
            echo "FAIL play $model: $(tail -1 "$out.log")"
        elif ! grep -q '^ *3 "' "$out.dump"; then
            echo "FAIL nomesh $model"
        else
            echo "IMPORTED $model"
        fi
    elif [ "$status" -eq 1 ]; then
        local reason; reason=$(grep -m1 "cannot" "$out.log" | sed 's/^kelc: .*: cannot be \(read\|imported\): //')
        if [ -e "$out" ]; then
            echo "FAIL left-output $model"
        elif ! grep -qF "$model" "$out.log"; then
            echo "FAIL unnamed $model: $(head -1 "$out.log")"
        else
            echo "REFUSED $model: $reason"
        fi
    else
        echo "FAIL status-$status $model: $(head -1 "$out.log")"
    fi
    rm -rf "$out" "$out.log" "$out.dump"
}
export -f one

find "$models" -type f \( -iname '*.gltf' -o -iname '*.glb' -o -iname '*.fbx' -o -iname '*.dae' -o -iname '*.3ds' \
        -o -iname '*.obj' -o -iname '*.blend' -o -iname '*.ply' -o -iname '*.stl' -o -iname '*.x' -o -iname '*.lwo' \
        -o -path '*/invalid/*' \) ! -name '*.txt' | sort >"$work/list"
xargs -d '\n' -P "$jobs" -I{} bash -c 'one "$@"' _ {} "$bin" "$work" <"$work/list" >"$work/results"
[ -s "$work/results" ] || { echo "no results: the scratch folder $work went away" >&2; exit 1; }
sort "$work/results"
imported=$(grep -c '^IMPORTED' "$work/results")
refused=$(grep -c '^REFUSED' "$work/results")
failed=$(grep -c '^FAIL' "$work/results")
echo "models $(wc -l <"$work/list"): imported $imported, refused cleanly $refused, failed $failed"
echo "refusals by reason:"
grep '^REFUSED' "$work/results" | sed 's/^REFUSED [^:]*: //' | sed 's/"[^"]*"/"..."/g' | sort | uniq -c | sort -rn
[ "$failed" -eq 0 ]
