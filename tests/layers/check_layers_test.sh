#!/usr/bin/env bash
# The include-direction check on a small tree (tree/) that breaks each of its rules once, among
# includes it must let through: the check must fail and name exactly the lines in expected.txt.
# Usage: tests/layers/check_layers_test.sh CHECK_SCRIPT
set -uo pipefail
check=${1:?usage: check_layers_test.sh CHECK_SCRIPT}
cd "$(dirname "${BASH_SOURCE[0]}")"
output=$(bash "$check" tree)
status=$?
if [[ $status -ne 1 ]]; then
  echo "the check ended with status $status on a tree with upward includes, not 1"
  exit 1
fi
if ! diff -u expected.txt <(printf '%s\n' "$output"); then
  echo "the check named other lines than expected.txt"
  exit 1
fi
echo "the check refused all $(wc -l < expected.txt) broken includes and nothing else"
