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
# (TICK KIND VOLUME, or TICK section NAME); a script's "Sync" lines turn it
# into controller keys (see expand_sync below), so a note moved in the music
# moves the picture that answers it.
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

# expand_sync SCRIPT.tss OUT.tss OUT.map: the script with each line
#     Sync KIND[,KIND...] FROM TO ROW [| ROW]...
# replaced by key rows: for every event of those kinds in the sync table
# whose tick, counted from the scene's start (its SetSceneStart), lies in
# [FROM, TO), one key per ROW. A ROW "+N VALUES..." is a key N ticks after
# the event, "-N VALUES..." one N ticks before it. Keys that would reach the
# next event (or TO), or not come after the key before them, are left out,
# so the keys stay in order. "+N*" (or "-N*")
# scales the values by the event's volume / 64. OUT.map gets the source line
# of every line written, so that tsbc's messages name the source.
expand_sync() {
    awk -v table="$sync" -v where="$1" -v map="$3" '
        function fail(msg) { printf "%s:%d: %s\n", where, FNR, msg > "/dev/stderr"; failed = 1; exit 1 }
        BEGIN {
            n = 0
            if (table != "") {
                while ((getline line < table) > 0) {
                    if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
                    split(line, f, " ")
                    n++; etick[n] = f[1] + 0; ekind[n] = f[2]; evol[n] = f[3]
                }
            }
            start = 0
        }
        /^[ \t]*SetSceneStart[ \t]/ { start = $2 + 0 }
        /^[ \t]*Sync([ \t]|$)/ {
            if (n == 0) fail("Sync needs the music'"'"'s sync table (make_archive.sh BIN OUT FONT MUSIC SYNC)")
            if (NF < 5) fail("Sync needs KIND FROM TO and at least one +OFFSET row")
            indent = $0; sub(/[^ \t].*/, "", indent)
            kinds = "," $2 ","; from = $3; to = $4
            if (from !~ /^[0-9]+$/ || to !~ /^[0-9]+$/) fail("Sync needs whole tick numbers FROM TO, not \"" $3 " " $4 "\"")
            rest = $0; sub(/^[ \t]*Sync[ \t]+[^ \t]+[ \t]+[^ \t]+[ \t]+[^ \t]+[ \t]+/, "", rest)
            rows = split(rest, row, /[ \t]*\|[ \t]*/)
            for (r = 1; r <= rows; r++) {
                if (row[r] !~ /^[-+][0-9]+\*?[ \t]/) fail("a Sync row starts with +N or -N, not \"" row[r] "\"")
            }
            m = 0
            for (i = 1; i <= n; i++) {
                if (index(kinds, "," ekind[i] ",") == 0) continue
                t = etick[i] - start
                if (t < from || t >= to) continue
                if (m > 0 && t == at[m]) continue
                m++; at[m] = t; vol[m] = evol[i]
            }
            if (m == 0) fail("no " $2 " event in ticks " from " to " to " of this scene")
            last = -1
            for (k = 1; k <= m; k++) {
                limit = k < m ? at[k + 1] : to
                for (r = 1; r <= rows; r++) {
                    split(row[r], w, /[ \t]+/)
                    off = w[1]; scaled = off ~ /\*$/; back = off ~ /^-/; gsub(/[-+*]/, "", off)
                    t = back ? at[k] - off : at[k] + off
                    if (t >= limit || t <= last) { delete w; continue }
                    last = t
                    line = indent t
                    for (j = 2; j in w; j++) line = line " " (scaled ? sprintf("%.4g", w[j] * vol[k] / 64) : w[j])
                    delete w
                    print line; print FNR > map
                }
            }
            next
        }
        { print; print FNR > map }
    ' "$1" > "$2"
}

# The scripts, in the order the program runs them.
scripts=()
for name in tolvex_load tolvex_a tolvex_b tolvex_c tolvex_d tolvex_e \
        tolvex_a_ovr tolvex_b_ovr tolvex_c_ovr tolvex_d_ovr tolvex_e_ovr; do
    expanded="$work/scripts/$name.tss"
    expand_sync "$src/scripts/$name.tss" "$expanded" "$work/scripts/$name.map"
    if ! "$bin/tsbc" "$expanded" -o "$work/scripts/$name.TSB" 2>"$work/tsbc.log"; then
        # tsbc names the expanded file and its line: name the source's.
        mapfile -t source_lines < "$work/scripts/$name.map"
        while IFS= read -r message; do
            if [[ $message == "$expanded:"* ]]; then
                rest=${message#"$expanded:"}
                number=${rest%%:*}
                if [[ $number =~ ^[0-9]+$ ]] && ((number >= 1 && number <= ${#source_lines[@]})); then
                    message="$src/scripts/$name.tss:${source_lines[number - 1]}:${rest#*:}"
                fi
            fi
            echo "$message" >&2
        done < "$work/tsbc.log"
        exit 1
    fi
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
