#!/usr/bin/env bash
# Runs every fuzz target once over its committed corpus (no fuzzing): a regression check that
# each seed and each past finding still passes under ASan and UBSan.
#   fuzz/replay.sh [preset]   the targets of the fuzz preset (build-fuzz/), or of another that
#                             builds them under the sanitizers: sanitize (build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the loader and open targets change directory: give them absolute paths
source fuzz/targets.sh

preset=${1:-fuzz}
build_fuzz_targets "$preset"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for target in "${fuzz_targets[@]}"; do
  if "build-$preset/fuzz/$target" -runs=0 -max_len="${fuzz_max_len[$target]}" -timeout=20 \
    "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "== replay $target: $(grep -c . <(ls "fuzz/corpus/$target")) inputs, ok"
  else
    echo "== replay $target: FAILED" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
done
