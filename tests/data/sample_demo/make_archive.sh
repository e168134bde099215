#!/usr/bin/env bash
# make_archive.sh BIN_DIR OUT_DIR [MUSIC_FILE [BALLAST_SEGMENTS]]
#
# Builds a small stand-in for the demo's content into OUT_DIR/tolvex.rpk with
# the tools in BIN_DIR (kelc, tsbc, rpk): a loading scene with an emitter of
# sparks, whose "maker" box
# steps along as the content loads, five main scenes of two seconds each,
# told apart by the colour of their sky (red, green, blue, yellow, purple),
# each with a turning box, and five overlays that put a cyan dot in the
# lower right corner over them. MUSIC_FILE, when given, goes in as the
# music ".\z_Velmar.it". Every content script also loads a mesh of its own
# that nothing draws, a sphere of BALLAST_SEGMENTS segments (default 4):
# tests make it large, so that loading takes long enough to be watched.
# These ten meshes are loose files in OUT_DIR (one file and nine links to
# it), found there when the demo runs in OUT_DIR.
# The sources are the .tss files beside this script.
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
music=${3:-}
ballast=${4:-4}
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.sample.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

material() { # NAME DESCRIPTION
    printf '%b' "$2" > "$1.txt"
    "$bin/kelc" material "$1.txt" -o "$1.mat" >/dev/null
}
material sky_load 'diffuse #303038\ntwo-sided\n'
material sky_a 'diffuse #C03030\ntwo-sided\n'
material sky_b 'diffuse #30C030\ntwo-sided\n'
material sky_c 'diffuse #3030C0\ntwo-sided\n'
material sky_d 'diffuse #C0C030\ntwo-sided\n'
material sky_e 'diffuse #A030C0\ntwo-sided\n'
material clay 'ambient 0.2 0.1 0.05\ndiffuse #E08040\n'
material maker 'ambient 0.3 0.3 0.3\ndiffuse #F0F0F0\n'
material dot 'diffuse #000000\nemission #00FFFF\n'
material spark 'diffuse #000000\nemission #FFD040\n'

mesh() { "$bin/kelc" mesh "$@" >/dev/null; }
for s in load a b c d e; do
    mesh --primitive sphere --radius 400 --segments 12 --rings 6 --material "sky_$s.mat" -o "sky_$s.mesh"
done
mesh --primitive cube --size 2 --material clay.mat --face-normals -o box.mesh
mesh --primitive cube --size 12 --material maker.mat --face-normals -o maker.mesh
mesh --primitive sphere --radius 0.35 --segments 12 --rings 6 --material dot.mat -o dot.mesh
mesh --primitive sphere --radius 1.5 --segments 6 --rings 3 --material spark.mat -o spark.mesh
mesh --primitive sphere --radius 1 --segments "$ballast" --rings $(((ballast + 1) / 2)) --material clay.mat \
    -o "$out/ballast_a.mesh"
for s in b c d e a_ovr b_ovr c_ovr d_ovr e_ovr; do ln -sf ballast_a.mesh "$out/ballast_$s.mesh"; done

entries=()
for f in "$src"/*.tss; do
    name=$(basename "$f" .tss)
    "$bin/tsbc" "$f" -o "$name.TSB"
    entries+=("$name.TSB=.\\$name.TSB")
done
for f in *.mat *.mesh; do entries+=("$f"); done
[ -n "$music" ] && entries+=("$music=.\\z_Velmar.it")
"$bin/rpk" pack tolvex.rpk "${entries[@]}"
mv tolvex.rpk "$out/tolvex.rpk"
