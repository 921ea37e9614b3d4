#!/bin/sh
# The bank example's trace at 1,000, 10,000 and 100,000 takts: its size in the changes form
# (the default) and per takt, and kaldo-cli's time with that trace against the same run without
# one; the full form's size at 1,000 takts for comparison (it grows with the square of the run).
# usage: bench/trace_sizes.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli="$build/kaldo-cli"
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALDO_HOME="$work"
model="$here/../examples/bank.ALF"

now() { date +%s.%N; }
seconds() { start=$(now); "$@" >/dev/null; echo "$(now) - $start" | bc -l; }

printf '%8s  %14s  %10s  %9s  %9s  %6s\n' takts "trace bytes" bytes/takt "run s" "traced s" ratio
for takts in 1000 10000 100000; do
  plain=$(seconds "$cli" --clock 1 run "$model" --takts "$takts")
  traced=$(seconds "$cli" --clock 1 run "$model" --takts "$takts" --trace "$work/trace.jsonl")
  size=$(stat -c %s "$work/trace.jsonl")
  printf '%8d  %14d  %10.1f  %9.3f  %9.3f  %6.2f\n' "$takts" "$size" "$(echo "$size / $takts" | bc -l)" \
    "$plain" "$traced" "$(echo "$traced / $plain" | bc -l)"
done
"$cli" --clock 1 run "$model" --takts 1000 --trace "$work/full.jsonl" --trace-format full
printf 'full form at 1000 takts: %d bytes\n' "$(stat -c %s "$work/full.jsonl")"
