#!/usr/bin/env bash
# Runs an experiment in N shards with GNU Parallel, on the machines it is given, then merges them.
# Usage: parallel.sh EXPERIMENT_FILE N OUT_DIR
#   KALDO_SSHLOGIN  the --sshlogin list of GNU Parallel (default ":", this machine only), for
#                   example "8/node1,8/node2" or ":,node1"; every machine needs kaldo-cli on its
#                   PATH and sees EXPERIMENT_FILE, its model and OUT_DIR at the same paths (a
#                   shared folder).
#   KALDO_JOBS      runs at the same time within each shard (default: every core of its machine)
# The tables in OUT_DIR are the same, byte for byte, as one `kaldo-cli experiment` would write.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 EXPERIMENT_FILE N OUT_DIR" >&2
  exit 2
fi
file=$(realpath "$1")
shards=$2
out=$(realpath -m "$3")
jobs=()
if [ -n "${KALDO_JOBS:-}" ]; then jobs=(--jobs "$KALDO_JOBS"); fi
# One shard per job slot of a machine: each shard itself uses the machine's cores.
parallel --sshlogin "${KALDO_SSHLOGIN:-:}" --jobs 1 --halt now,fail=1 \
  kaldo-cli experiment "$file" --shard {}/"$shards" --out "$out" "${jobs[@]}" ::: $(seq 1 "$shards")
kaldo-cli experiment-merge "$out"
