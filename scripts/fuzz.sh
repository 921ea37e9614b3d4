#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a bounded time on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   SECONDS_PER_TARGET  default 15 (the CI run); use 600 for the long runs by hand
#   TARGET              model_file ini_settings settings_file net_editing script_passes pass_input
#                       whole_run pnml_reader (default: all)
# Environment: FUZZ_JOBS=N runs the targets N at a time (default 1); FUZZ_WORK=DIR keeps the
# growing corpora and any crash files there (default build-fuzz/work).
# Exit status 0 when no target found anything; otherwise 1, with the crash files listed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-fuzz
seconds=${1:-15}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=()
  for src in "$root"/tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
work=${FUZZ_WORK:-$build/work}
jobs=${FUZZ_JOBS:-1}

# Bounds of one input: length, time and memory (an input that needs more is a finding).
max_len=${FUZZ_MAX_LEN:-8192}
timeout=${FUZZ_TIMEOUT:-10}
rss_limit_mb=${FUZZ_RSS_LIMIT_MB:-2048}

# clang with its libFuzzer runtime (and llvm-symbolizer for readable reports), when missing.
packages=(clang libclang-rt-14-dev llvm)
source "$root/scripts/packages.sh"
EnsurePackages "${packages[@]}"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALDO_BUILD_FUZZ=ON -DKALDO_BUILD_GUI=OFF -DKALDO_BUILD_TESTS=OFF -DKALDO_BUILD_BENCH=OFF \
    -DKALDO_SANITIZE=address,undefined
fi
fuzz_targets=()
for t in "${targets[@]}"; do fuzz_targets+=("fuzz_$t"); done
cmake --build "$build" --parallel "$(nproc)" --target "${fuzz_targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}

run_target() {
  local t=$1
  local corpus=$work/corpus/$t artifacts=$work/crashes/$t/
  mkdir -p "$corpus" "$artifacts"
  # The seeds join the working corpus; what the fuzzer adds stays there for the next run.
  cp -n "$root"/tests/fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  # A target's dictionary (tests/fuzz/TARGET.dict) gives the fuzzer the words of its format.
  local dict=()
  [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  echo "== fuzz_$t: $seconds s, corpus $(find "$corpus" -type f | wc -l) files"
  if "$build/fuzz_$t" "$corpus" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" \
      -timeout="$timeout" -rss_limit_mb="$rss_limit_mb" -print_final_stats=1 \
      -artifact_prefix="$artifacts" >"$work/fuzz_$t.log" 2>&1; then
    echo "   fuzz_$t: no finding; corpus now $(find "$corpus" -type f | wc -l) files" \
         "($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz_$t.log" | grep -o '[0-9]*$') runs)"
    return 0
  fi
  echo "   fuzz_$t: FINDING, see $work/fuzz_$t.log"
  grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$work/fuzz_$t.log" | head -5 | sed 's/^/     /'
  return 1
}

mkdir -p "$work"
status=0
if ((jobs <= 1)); then
  for t in "${targets[@]}"; do run_target "$t" || status=1; done
else
  pids=()
  for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || status=1; done
    run_target "$t" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
fi
exit $status
