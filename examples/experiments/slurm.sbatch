#!/usr/bin/env bash
# One shard of an experiment per task of a Slurm job array; the shards' tables are merged by a
# job that waits for the whole array.
#
#   jobid=$(sbatch --parsable --array=1-N slurm.sbatch EXPERIMENT_FILE OUT_DIR)
#   sbatch --dependency=afterok:$jobid --wrap "kaldo-cli experiment-merge OUT_DIR"
#
# Task I of the array runs shard I of N (N: the array's task count) on the cores Slurm gives it
# (--cpus-per-task); every node needs kaldo-cli on its PATH and sees EXPERIMENT_FILE, its model
# and OUT_DIR at the same paths. A task cancelled or out of time (SIGTERM) writes the runs it
# finished; the merge then names the shard that is not complete, and that task can be run again
# on its own (sbatch --array=I slurm.sbatch ...; the task count must stay N: use
# --export=ALL,KALDO_SHARDS=N).
#SBATCH --job-name=kaldo-experiment
#SBATCH --cpus-per-task=4
#SBATCH --output=kaldo-experiment-%A_%a.log
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: sbatch --array=1-N $0 EXPERIMENT_FILE OUT_DIR" >&2
  exit 2
fi
shards=${KALDO_SHARDS:-${SLURM_ARRAY_TASK_COUNT:?run it as a job array: sbatch --array=1-N}}
exec kaldo-cli experiment "$1" --shard "$SLURM_ARRAY_TASK_ID/$shards" --out "$2" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}"
