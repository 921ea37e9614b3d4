#!/usr/bin/env bash
# Builds and runs the test suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan), then the simulation tests, the animation view's tests and the experiment dialog's
# under ThreadSanitizer (build-tsan; only those targets are built).
# Usage: scripts/sanitizers.sh [asan|tsan|all]
# The Debian packages come from scripts/setup.sh (./test.sh runs it first in CI).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
which=${1:-all}
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# print_suppressions=0: the counts of suppressed leaks would go to the programs' standard error.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp}

# -O1 with line tables: enough for the sanitizers' stack traces, and much quicker to build than
# the default -O2 -g on a small CI machine.
configure() {
  local build=$1
  shift
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DKALDO_BUILD_BENCH=OFF "$@" >/dev/null
}

if [[ $which == asan || $which == all ]]; then
  configure "$root/build-asan" -DKALDO_SANITIZE=address,undefined
  cmake --build "$root/build-asan" --parallel "$jobs"
  (cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900)
fi
if [[ $which == tsan || $which == all ]]; then
  configure "$root/build-tsan" -DKALDO_SANITIZE=thread
  targets=(test_simulation tsan_suppressions_canary)
  for src in "$root"/tests/gui/tst_runform*.cpp; do targets+=("gui_$(basename "$src" .cpp)"); done
  targets+=(gui_tst_experiment)
  cmake --build "$root/build-tsan" --parallel "$jobs" --target "${targets[@]}"
  # The suppressions must leave races in our code visible: the canary's three races are reported.
  canary_log=$(mktemp)
  QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="${TSAN_OPTIONS/halt_on_error=1/halt_on_error=0}" \
    "$root/build-tsan/tsan_suppressions_canary" >"$canary_log" 2>&1 || true
  reports=$(grep -c 'WARNING: ThreadSanitizer: data race' "$canary_log" || true)
  rm -f "$canary_log"
  if [[ $reports -lt 3 ]]; then
    echo "ThreadSanitizer suppressions hide races in our code: the canary gave $reports of 3 reports" >&2
    exit 1
  fi
  echo "ThreadSanitizer canary: $reports of 3 deliberate races reported"
  (cd "$root/build-tsan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -R '^(simulation|gui_tst_runform.*|gui_tst_experiment)$')
fi
