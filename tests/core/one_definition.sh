#!/usr/bin/env bash
# Every rule of the core is defined once. Each core source is compiled (syntax only) with every
# core header included ahead of it: a function a header defines and a source defines again, or
# a private helper of a source that repeats a shared one, makes that source fail to compile.
# Usage: one_definition.sh COMPILER SOURCE_DIR
set -euo pipefail
compiler=$1
src=$2/src
headers=()
for header in "$src"/model/*.h "$src"/script/*.h "$src"/simulation/*.h; do
  headers+=(-include "$header")
done
export compiler src
printf '%s\0' "$src"/model/*.cpp "$src"/script/*.cpp "$src"/simulation/*.cpp |
  xargs -0 -n 1 -P "$(nproc)" bash -c '
    if ! out=$("$compiler" -std=c++20 -fsyntax-only -I "$src" "${@:1:$#-1}" "${@: -1}" 2>&1); then
      printf "%s defines again what a core header defines:\n%s\n" "${@: -1}" "$(grep -m 5 error: <<<"$out")"
      exit 1
    fi' one_definition "${headers[@]}"
