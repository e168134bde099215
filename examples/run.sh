#!/usr/bin/env bash
# run.sh EXAMPLE OUT: makes a new folder OUT, copies the example's sources
# into it (everything but expected/) and runs the lines of its steps.txt
# there, one tool command a line, with the tools of build/bin (or of
# $TOLVEX_BIN). The golden-image test runs every example this way and
# compares OUT with the example's expected/ folder.
#
# steps.txt: blank lines and # comments are skipped; every other line is
# `TOOL ARG...` with TOOL one of rpk, tsbc, kelc, tolvex-capture, and may end
# in `> FILE` to keep the tool's standard output. Words are split at blanks;
# there is no other quoting and no shell.
set -euo pipefail

die() { echo "run.sh: $*" >&2; exit 1; }

[ $# -eq 2 ] || { echo "usage: examples/run.sh EXAMPLE OUT" >&2; exit 2; }
example=$(cd "$1" && pwd) || die "no example folder $1"
steps=$example/steps.txt
[ -f "$steps" ] || die "$1 has no steps.txt"
bin=${TOLVEX_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
[ -d "$bin" ] || die "no tools in $bin: run ./do build first, or set TOLVEX_BIN"

# A new folder only: nothing of an existing one is written over.
mkdir "$2" || die "cannot make $2 (it must not exist yet)"
for entry in "$example"/*; do
    [ "$(basename "$entry")" = expected ] || cp -R "$entry" "$2/"
done
cd "$2"

n=0
while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    line=${line%%#*}
    read -ra words <<< "$line" || true
    [ ${#words[@]} -gt 0 ] || continue
    tool=${words[0]}
    case $tool in
        rpk | tsbc | kelc | tolvex-capture) ;;
        *) die "$steps:$n: '$tool' is not one of rpk, tsbc, kelc, tolvex-capture" ;;
    esac
    out=""
    count=${#words[@]}
    if [ "$count" -ge 2 ] && [ "${words[count - 2]}" = ">" ]; then
        out=${words[count - 1]}
        words=("${words[@]:0:count-2}")
    elif [[ " ${words[*]} " == *" > "* ]]; then
        die "$steps:$n: '>' takes one file name, at the end of the line"
    fi
    status=0
    if [ -n "$out" ]; then
        "$bin/$tool" "${words[@]:1}" > "$out" || status=$?
    else
        "$bin/$tool" "${words[@]:1}" || status=$?
    fi
    [ "$status" -eq 0 ] || die "$steps:$n: $tool failed with status $status"
done < "$steps"
