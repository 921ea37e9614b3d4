#!/usr/bin/env bash
# kaldo-cli resave of a model of OBJECTS objects (queue chains, nine objects each: five elements
# and four arcs): peak resident memory as a multiple of the file's size, and the time per object,
# the medians of RUNS runs. The floor of the time is `cp` of the same file.
# usage: bench/resave_memory.sh [BUILD_DIR] [OBJECTS] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
objects=${2:-1000000}
runs=${3:-3}
cli=$build/kaldo-cli
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALDO_HOME="$work" KALDO_NO_REGISTER=1

chains=$(( (objects + 8) / 9 ))
python3 "$here/generate_queue_chains.py" "$work/raw.ALF" "$chains" 3
# The program's own layout, so that the runs below read what the program writes.
"$cli" resave "$work/raw.ALF" "$work/model.ALF" >/dev/null
bytes=$(stat -c %s "$work/model.ALF")

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
times=() peaks=() floors=()
for _ in $(seq "$runs"); do
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$cli" resave "$work/model.ALF" "$work/out.ALF" >/dev/null
  cmp -s "$work/model.ALF" "$work/out.ALF" || { echo "resave did not give the same bytes" >&2; exit 1; }
  read -r seconds kilobytes <"$work/time.txt"
  times+=("$seconds")
  peaks+=("$kilobytes")
  /usr/bin/time -f '%e' -o "$work/time.txt" cp "$work/model.ALF" "$work/copy.ALF"
  floors+=("$(cat "$work/time.txt")")
done
seconds=$(printf '%s\n' "${times[@]}" | median)
kilobytes=$(printf '%s\n' "${peaks[@]}" | median)
floor=$(printf '%s\n' "${floors[@]}" | median)
count=$((chains * 9))
printf 'model: %s objects, %s bytes\n' "$count" "$bytes"
printf 'resave: %.2f s, %.2f us per object (cp: %.2f s)\n' "$seconds" "$(echo "$seconds * 1000000 / $count" | bc -l)" "$floor"
printf 'peak memory: %s MB, %.2f x the file\n' "$((kilobytes / 1024))" "$(echo "$kilobytes * 1024 / $bytes" | bc -l)"
