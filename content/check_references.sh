#!/usr/bin/env bash
# check_references.sh RPK KELC ARCHIVE SCRIPT.tss...
#
# Every resource the scripts name must be an entry of ARCHIVE, found as the
# engine finds it: under the name itself or under a search path that a
# script registered before (AddSearchPath, in the order the scripts run).
# Every material a mesh names must be found the same way. Prints each name
# that is missing as FILE:LINE and exits with status 1 if there is one.
# SCRIPT.tss files are script text as tsbc reads it (sources, or the
# decompiled scripts of an archive), given in the order the program runs them.
set -euo pipefail
rpk=$1 kelc=$2 archive=$3
shift 3

declare -A entries=()
while IFS=$'\t' read -r name _; do
    entries[${name,,}]=1
done < <("$rpk" list "$archive")

paths=()
status=0
# The name as the engine looks it up: plain, then after each search path.
found() {
    local name=${1,,}
    [ -n "${entries[$name]:-}" ] && return 0
    local p
    for p in "${paths[@]}"; do
        [ -n "${entries[${p,,}$name]:-}" ] && return 0
    done
    return 1
}
# The entry a name resolves to, for reading it.
resolve() {
    local name=${1,,} p
    [ -n "${entries[$name]:-}" ] && { echo "$1"; return; }
    for p in "${paths[@]}"; do
        [ -n "${entries[${p,,}$name]:-}" ] && { echo "$p$1"; return; }
    done
}

# The string argument of a line: "..." with tsbc's escapes, or '...' as it stands.
string_argument() {
    local rest=$1
    if [[ $rest =~ ^[^\"\']*\'([^\']*)\' ]]; then
        printf '%s' "${BASH_REMATCH[1]}"
    elif [[ $rest =~ ^[^\"\']*\"(([^\"\\]|\\.)*)\" ]]; then
        printf '%b' "${BASH_REMATCH[1]}"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A meshes=()
for script in "$@"; do
    # A decompiled script may name a string by its data label ("@d359"),
    # given by a line "Data @d359 "..."" of the same script.
    declare -A labelled=()
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ $line =~ ^[[:space:]]*Data[[:space:]]+@([A-Za-z0-9_]+)[[:space:]]+([\"\'].*) ]]; then
            labelled[${BASH_REMATCH[1]}]=$(string_argument "${BASH_REMATCH[2]}")
        fi
    done < "$script"
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        line=${line%%#*}
        read -ra words <<< "$line"
        [ ${#words[@]} -eq 0 ] && continue
        case "${words[0]}" in
            AddSearchPath) paths+=("$(string_argument "${line#*AddSearchPath}")"); continue ;;
            LoadMaterial|SelectMesh) kind=${words[0]} ;;
            SetObjectString)
                case "${words[1]:-}" in
                    mesh.name|4000|emitter.particle-mesh|1000) kind=${words[1]} ;;
                    *) continue ;;
                esac ;;
            *) continue ;;
        esac
        name=$(string_argument "${line#*"${words[0]}"}")
        if [ -z "$name" ] && [[ ${words[2]:-${words[1]:-}} =~ ^@([A-Za-z0-9_]+)$ ]]; then
            name=${labelled[${BASH_REMATCH[1]}]:-}
        fi
        [ -n "$name" ] || { echo "$script:$n: a name that is not a string" >&2; status=1; continue; }
        if ! found "$name"; then
            echo "$script:$n: \"$name\" ($kind) is not in $archive" >&2
            status=1
        elif [ "$kind" != LoadMaterial ]; then
            meshes[$(resolve "$name")]="$script:$n"
        fi
    done < "$script"
    unset labelled
done

# The materials the meshes name, and the textures the materials name.
# The name a dump quotes: tsbc-style escapes undone.
quoted() { sed -n "s/^$1 \"\(.*\)\"\$/\\1/p" | sed 's/\\\\/\\/g; s/\\"/"/g'; }
for mesh in "${!meshes[@]}"; do
    "$rpk" cat "$archive" "$mesh" > "$work/mesh" 2>/dev/null
    material=$("$kelc" dump "$work/mesh" | quoted material)
    [ -z "$material" ] && continue
    if ! found "$material"; then
        echo "${meshes[$mesh]}: mesh \"$mesh\" names material \"$material\", which is not in $archive" >&2
        status=1
        continue
    fi
    "$rpk" cat "$archive" "$(resolve "$material")" > "$work/material.mat" 2>/dev/null
    texture=$("$kelc" dump "$work/material.mat" | quoted texture)
    if [ -n "$texture" ] && ! found "$texture"; then
        echo "${meshes[$mesh]}: material \"$material\" of mesh \"$mesh\" names texture \"$texture\", which is not in $archive" >&2
        status=1
    fi
done
exit $status
