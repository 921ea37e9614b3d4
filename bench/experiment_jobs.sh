#!/bin/sh
# The speedup of an experiment's runs on several cores: 64 replications of a generated model
# (queue chains, bench/generate_queue_chains.py) run by kaldo-cli experiment with --jobs 1, 2,
# 4, 8 and every core; each time is compared with the time of --jobs 1 in the same run of the
# benchmark (the floor), as speedup t1 / tJ and efficiency speedup / J (the goal: at least 0.8
# up to the number of cores, on a quiet machine).
# usage: bench/experiment_jobs.sh [BUILD_DIR] [CHAINS] [TAKTS] [REPLICATIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
chains=${2:-200}
takts=${3:-2000}
replications=${4:-64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$build/kaldo-cli" ] || { echo "build $build/kaldo-cli first" >&2; exit 2; }

# Tokens flow: each chain's transition holds a token 3 takts, so the live tokens stay near
# 5 x chains and a run's time is spent moving them.
python3 "$here/generate_queue_chains.py" "$work/chains.ALF" "$chains" 3
cat >"$work/bench.ini" <<INI
[Experiment]
Model=chains.ALF
Takts=$takts
Replications=$replications
INI
export KALDO_HOME="$work"
cores=$(nproc)

now() { date +%s.%N; }
printf 'model: %s queue chains, %s takts, %s replications; %s cores available, load %s\n' \
  "$chains" "$takts" "$replications" "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%6s %10s %8s %10s\n' jobs seconds speedup efficiency
floor=
for jobs in 1 2 4 8 "$cores"; do
  start=$(now)
  "$build/kaldo-cli" experiment "$work/bench.ini" --jobs "$jobs" --out "$work/out$jobs" 2>/dev/null
  seconds=$(echo "$(now) - $start" | bc -l)
  [ -n "$floor" ] || floor=$seconds
  cmp -s "$work/out1/runs.csv" "$work/out$jobs/runs.csv" || { echo "runs.csv of --jobs $jobs differs" >&2; exit 1; }
  speedup=$(echo "$floor / $seconds" | bc -l)
  printf '%6s %10.2f %8.2f %10.2f\n' "$jobs" "$seconds" "$speedup" "$(echo "$speedup / $jobs" | bc -l)"
done
