#!/usr/bin/env bash
# Sets up (missing Debian packages, configure, build) and starts the desktop program.
# Arguments are passed to kaldo, e.g. ./kaldo.sh examples/bank.ALF
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" "$root/build" >&2
exec "$root/build/kaldo" "$@"
