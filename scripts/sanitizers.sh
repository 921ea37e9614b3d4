#!/usr/bin/env bash
# Builds and runs the test suite under AddressSanitizer + UndefinedBehaviorSanitizer, then the
# simulation and animation-view tests under ThreadSanitizer.
# Usage: scripts/sanitizers.sh [asan|tsan|all]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
which=${1:-all}
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp}

if [[ $which == asan || $which == all ]]; then
  "$root/scripts/setup.sh" "$root/build-asan" -DKALDO_SANITIZE=address,undefined -DKALDO_BUILD_BENCH=OFF
  (cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900)
fi
if [[ $which == tsan || $which == all ]]; then
  "$root/scripts/setup.sh" "$root/build-tsan" -DKALDO_SANITIZE=thread -DKALDO_BUILD_BENCH=OFF
  (cd "$root/build-tsan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -R '^(simulation|gui_tst_runform.*)$')
fi
