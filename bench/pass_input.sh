#!/usr/bin/env bash
# kaldo-cli pass reading standard input: the pass "normalise" on a large unit text given on
# standard input, against the same text given through `cat` into /dev/null (the floor: reading
# the file and writing a pipe). Prints the medians of RUNS runs and their ratio.
# usage: bench/pass_input.sh [BUILD_DIR] [MEGABYTES] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
megabytes=${2:-64}
runs=${3:-5}
cli=$build/kaldo-cli
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Statement lines of 20 to 60 characters, every fifth with a comment.
python3 - "$work/input.ald" "$megabytes" <<'PY'
import random, sys
r = random.Random(1)
out, size, lines = sys.argv[1], int(sys.argv[2]) * 1024 * 1024, []
total = 0
while total < size:
    line = "Install_Znak := %d*%d;" % (r.randrange(1000), r.randrange(1000))
    if r.randrange(5) == 0:
        line += " // " + "x" * r.randrange(30)
    lines.append(line)
    total += len(line) + 2
open(out, "wb").write(("\r\n".join(lines) + "\r\n").encode())
PY

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

pass_times=() floor_times=()
for _ in $(seq "$runs"); do
  floor_times+=("$(seconds sh -c "cat '$work/input.ald' | cat >/dev/null")")
  pass_times+=("$(seconds sh -c "'$cli' pass normalise <'$work/input.ald' | cat >/dev/null")")
done
pass=$(printf '%s\n' "${pass_times[@]}" | median)
floor=$(printf '%s\n' "${floor_times[@]}" | median)
printf 'input: %s MB, %s runs\n' "$megabytes" "$runs"
printf 'pass normalise: %.3f s (%.1f MB/s)\n' "$pass" "$(echo "$megabytes / $pass" | bc -l)"
printf 'floor (cat):    %.3f s\n' "$floor"
printf 'ratio pass/floor: %.1f\n' "$(echo "$pass / $floor" | bc -l)"
