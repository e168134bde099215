#!/usr/bin/env bash
# ./do's configure on a probe project whose configure step writes down the
# option it was given: cmake runs on the first build, not again while the
# options stay, again whenever an option or a compiler changes, and from a
# fresh cache, so an option left out does not linger from the last run.
set -euo pipefail
do_script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../../do
source "$do_script"
top=$work/project # the source tree configure hands to cmake
mkdir -p "$top"
cat >"$top/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
file(WRITE ${CMAKE_BINARY_DIR}/seen.txt "X=${X}\n")
CMAKE
fail() { echo "FAIL: $*" >&2; exit 1; }
seen() { cat "$build/seen.txt" 2>/dev/null || echo "(cmake did not run)"; }
build=$work/build

configure "$build" -DX=1 >/dev/null
[ "$(seen)" = X=1 ] || fail "first configure: $(seen)"
rm "$build/seen.txt"
configure "$build" -DX=1 >/dev/null
[ ! -e "$build/seen.txt" ] || fail "cmake ran again with the same options"
configure "$build" -DX=2 >/dev/null
[ "$(seen)" = X=2 ] || fail "a changed option did not reach cmake: $(seen)"
configure "$build" >/dev/null
[ "$(seen)" = X= ] || fail "an option left out was kept from the last run: $(seen)"
rm "$build/seen.txt"
CC=clang configure "$build" >/dev/null
[ "$(seen)" = X= ] || fail "a changed compiler did not make cmake run: $(seen)"
echo "configure runs cmake exactly when the options change"
