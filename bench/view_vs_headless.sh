#!/bin/sh
# Runs one generated model (thousands of tokens, continuous mode) headless with kaldo-cli and in
# the animation view under xvfb-run, and prints both times and their ratio.
# usage: bench/view_vs_headless.sh [BUILD_DIR] [CHAINS] [TAKTS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
chains=${2:-100}
takts=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
[ -x "$build/kaldo-cli" ] || { echo "build $build/kaldo-cli first" >&2; exit 2; }
[ -x "$build/gui_tst_runform_continuous" ] || { echo "build $build/gui_tst_runform_continuous first" >&2; exit 2; }

# The first transition holds every token past the end, so the live tokens grow to chains x takts.
python3 "$here/generate_queue_chains.py" "$work/chains.ALF" "$chains" $((takts + 1))
export KALDO_HOME="$work" KALDO_NO_REGISTER=1

now() { date +%s.%N; }
start=$(now)
# With a summary asked for, the headless run measures itself as the view's run does (for the
# results window).
"$build/kaldo-cli" --clock 1000 run "$work/chains.ALF" --takts "$takts" --stat "$work/headless_stat.txt" \
  --summary "$work/headless_summary.json" >/dev/null
headless=$(echo "$(now) - $start" | bc -l)

view=$(KALDO_VIEW_BENCH_MODEL="$work/chains.ALF" KALDO_VIEW_BENCH_TAKTS="$takts" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/gui_tst_runform_continuous" viewRunTime |
  sed -n 's/^view_seconds=//p')
[ -n "$view" ] || { echo "the view run printed no time" >&2; exit 1; }

printf 'model: %s chains, %s takts, %s tokens at the end\n' "$chains" "$takts" $((chains * takts))
printf 'headless: %.3f s\n' "$headless"
printf 'view:     %.3f s\n' "$view"
printf 'ratio view/headless: %.2f\n' "$(echo "$view / $headless" | bc -l)"
