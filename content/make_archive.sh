#!/usr/bin/env bash
# make_archive.sh BIN_DIR OUT.rpk [FONT.ttf [MUSIC.it [SYNC.txt]]]
#
# Builds the demo's archive from the sources beside this script with the
# tools in BIN_DIR (contentgen, kelc, tsbc, rpk): images and textures as
# textures.list says, materials from materials/*.txt, meshes as meshes.list says, scripts from scripts/*.tss,
# packed with --pack-if-smaller-by=20 (entries that LZHUF shrinks by less
# than a fifth, the JPEG images and the music, stay plain: unpacking them
# would cost more time than reading the bytes it saves) once every resource
# the scripts name is found in it, with MUSIC.it (when given) as the music ".\z_Velmar.it".
# SYNC.txt is the music's table of events that musicgen writes beside it
# (TICK KIND VOLUME, or TICK section NAME); tsbc turns a script's "Sync"
# lines into controller keys on its events (tools/tsbc/README.md), so a note
# moved in the music moves the picture that answers it.
# The same sources and tools give the same bytes on every run.
# A fault stops the build with the file and line that hold it. OUT.rpk is
# replaced only when everything succeeded.
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
font=${3:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}
music=${4:-}
sync=${5:-}
src=$(cd "$(dirname "$0")" && pwd)
out_dir=$(cd "$(dirname "$out")" && pwd)
work=$(mktemp -d "$out_dir/.content.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/materials" "$work/meshes" "$work/obj" "$work/scripts" "$work/images" "$work/textures"
entries=()
declare -A frame_lists=()   # frames NAME -> its image files, one a line

# split_words WHERE LINE: LINE's words into the array `words`, split as the
# shell would but without running anything: '...' and "..." quote, $font is
# the title font, and ${NAME[@]} the images of the frames line NAME (each a
# word of its own). Anything else after a $ is an error at WHERE.
split_words() {
    local where=$1 line=$2 word="" have=0 quote="" c i=0 name rest taken
    words=()
    while ((i < ${#line})); do
        c=${line:i:1}
        if [ "$c" = '$' ] && [ "$quote" != "'" ]; then
            rest=${line:i}
            if [[ $rest =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\[@\]\} ]]; then
                name=${BASH_REMATCH[1]} taken=${#BASH_REMATCH[0]}
                [ -n "${frame_lists[$name]+set}" ] ||
                    { echo "$where: no frames line named '$name' before this one" >&2; exit 1; }
                ((have)) && words+=("$word")
                word="" have=0
                mapfile -t -O "${#words[@]}" words <<< "${frame_lists[$name]}"
            elif [[ $rest =~ ^\$(\{font\}|font)($|[^A-Za-z0-9_]) ]]; then
                word+=$font have=1 taken=$((1 + ${#BASH_REMATCH[1]}))
            else
                echo "$where: only \$font and \${NAME[@]} may follow a \$" >&2
                exit 1
            fi
            i=$((i + taken))
            continue
        fi
        if [ -n "$quote" ]; then
            if [ "$c" = "$quote" ]; then quote=""; else word+=$c; fi
        elif [[ $c == [[:space:]] ]]; then
            ((have)) && words+=("$word")
            word="" have=0
        elif [ "$c" = "'" ] || [ "$c" = '"' ]; then
            quote=$c have=1
        else
            word+=$c have=1
        fi
        i=$((i + 1))
    done
    [ -z "$quote" ] || { echo "$where: unbalanced quotes" >&2; exit 1; }
    ((have)) && words+=("$word")
    return 0
}

# textures.list: images made by contentgen and the texture files made of
# them by kelc (see the list for its lines).
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    where="$src/textures.list:$line_number"
    split_words "$where" "$line"
    case "${words[0]}" in
        image)
            "$bin/contentgen" "${words[@]:2}" -o "$work/images/${words[1]}" ||
                { echo "$where: contentgen could not make the image ${words[1]}" >&2; exit 1; } ;;
        frames)
            files=()
            for ((i = 0; i < words[2]; i++)); do
                file=$(printf '%s-%02d.png' "${words[1]}" "$i")
                "$bin/contentgen" "${words[@]:3}" --frame "$i" -o "$work/images/$file" ||
                    { echo "$where: contentgen could not make the frame $file" >&2; exit 1; }
                files+=("$file")
            done
            frame_lists[${words[1]}]=$(printf '%s\n' "${files[@]}") ;;
        entry)
            entries+=("$work/images/${words[1]}=.\\images\\${words[1]}") ;;
        texture)
            (cd "$work/images" && "$bin/kelc" texture "${words[@]:2}" -o "$work/textures/${words[1]}") ||
                { echo "$where: kelc could not make the texture ${words[1]}" >&2; exit 1; }
            entries+=("$work/textures/${words[1]}=.\\textures\\${words[1]}") ;;
        *)
            echo "$where: '${words[0]}' is not image, frames, entry or texture" >&2
            exit 1 ;;
    esac
done < "$src/textures.list"

for f in "$src"/materials/*.txt; do
    name=$(basename "$f" .txt)
    "$bin/kelc" material "$f" -o "$work/materials/$name.mat"
    entries+=("$work/materials/$name.mat=.\\materials\\$name.mat")
done

# meshes.list: NAME SOURCE ARGUMENTS... | kelc ARGUMENTS..., one mesh a line;
# SOURCE is a contentgen shape or "primitive" for one of kelc's shapes.
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    where="$src/meshes.list:$line_number"
    if [[ $line != *"|"* ]]; then
        echo "$where: no '|' before the kelc arguments" >&2
        exit 1
    fi
    split_words "$where" "${line%%|*}"
    generate=("${words[@]}")
    split_words "$where" "${line#*|}"
    compile=("${words[@]}")
    name=${generate[0]}
    mesh="$work/meshes/$name.mesh"
    if [ "${generate[1]}" = primitive ]; then
        "$bin/kelc" mesh --primitive "${generate[@]:2}" "${compile[@]}" -o "$mesh" ||
            { echo "$where: kelc could not make the mesh $name" >&2; exit 1; }
    else
        obj="$work/obj/$name.obj"
        "$bin/contentgen" "${generate[@]:1}" -o "$obj" ||
            { echo "$where: contentgen could not make the mesh $name" >&2; exit 1; }
        "$bin/kelc" mesh "$obj" "${compile[@]}" -o "$mesh" ||
            { echo "$where: kelc could not compile the mesh $name" >&2; exit 1; }
    fi
    entries+=("$mesh=.\\meshes\\$name.mesh")
done < "$src/meshes.list"

# The scripts, in the order the program runs them.
scripts=()
for name in tolvex_load tolvex_a tolvex_b tolvex_c tolvex_d tolvex_e \
        tolvex_a_ovr tolvex_b_ovr tolvex_c_ovr tolvex_d_ovr tolvex_e_ovr; do
    "$bin/tsbc" "$src/scripts/$name.tss" -o "$work/scripts/$name.TSB" ${sync:+--sync "$sync"}
    entries+=("$work/scripts/$name.TSB=.\\$name.TSB")
    scripts+=("$src/scripts/$name.tss")
done

[ -n "$music" ] && entries+=("$music=.\\z_Velmar.it")
# rpk prints a timing line for every entry it packs; only its complaints are
# worth showing.
if ! "$bin/rpk" pack --pack-if-smaller-by=20 "$work/tolvex.rpk" "${entries[@]}" 2>"$work/pack.log"; then
    grep -v -E '^(En|De)coding took [0-9]+ miliseconds$' "$work/pack.log" >&2 || true
    echo "rpk could not pack the archive" >&2
    exit 1
fi
"$src/check_references.sh" "$bin/rpk" "$bin/kelc" "$work/tolvex.rpk" "${scripts[@]}"
mv "$work/tolvex.rpk" "$out"
