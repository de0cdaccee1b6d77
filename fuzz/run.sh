#!/usr/bin/env bash
# Fuzzes one target, or all of them side by side, for the given number of seconds.
#   fuzz/run.sh <target|all> <seconds>
# New inputs collect in build-fuzz/corpus/<target>; findings and logs go to fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the loader and open targets change directory: give them absolute paths
source fuzz/targets.sh

if [ $# -ne 2 ]; then
  echo "usage: fuzz/run.sh <$(IFS="|"; echo "${fuzz_targets[*]}")|all> <seconds>" >&2
  exit 2
fi
what=$1
seconds=$2
if [ "$what" = all ]; then
  targets=("${fuzz_targets[@]}")
else
  [ -n "${fuzz_max_len[$what]+set}" ] || { echo "unknown target: $what" >&2; exit 2; }
  targets=("$what")
fi

build_fuzz_targets
mkdir -p fuzz/findings
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target" "fuzz/findings/$target"
  log="fuzz/findings/$target.log"
  echo "== $target for ${seconds}s, log in $log"
  "build-fuzz/fuzz/$target" \
    -max_total_time="$seconds" -max_len="${fuzz_max_len[$target]}" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz/findings/$target/" \
    "$root/build-fuzz/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $target: no finding"
  else
    echo "== $target: FINDING, see fuzz/findings/$target.log and fuzz/findings/$target/"
    status=1
  fi
  grep -E '^(#[0-9]+.*DONE|stat::)' "fuzz/findings/$target.log" || true
done
exit $status
