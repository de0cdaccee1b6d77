#!/usr/bin/env bash
# Builds and runs every test: the normal build (GCC), the same suite built with clang under ASan
# and UBSan, the install and the Debian package of the normal build, each tried for real, then
# the Windows build under Wine against the normal one.
# The tests wait on the programs they start more than they compute, so what needs the cores runs
# beside them: the browser page's build and tests from the start, and once the normal build is
# done, the sanitizer build and the Windows build with its Wine cases beside the normal tests;
# all of them go on beside the sanitizer tests.
# What runs beside is shown after, whole, and its failure counts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh tests
echo "== formatting"
scripts/format.sh --check

# `beside NAME COMMAND...` starts the command in the background, its lines kept; `shown NAME`
# waits for it, shows its lines and gives its status. On a failure elsewhere, what is still
# running is waited for and shown all the same.
logs=$(mktemp -d)
show_the_rest() {
  local pid
  for pid in "$logs"/*.pid; do
    [ -f "$pid" ] || continue
    shown "$(basename "$pid" .pid)" || true
  done
  rm -rf "$logs"
}
trap show_the_rest EXIT
beside() {
  local name=$1
  shift
  "$@" >"$logs/$name" 2>&1 &
  echo $! >"$logs/$name.pid"
}
shown() {
  local status=0
  wait "$(cat "$logs/$1.pid")" || status=$?
  rm "$logs/$1.pid"
  cat "$logs/$1"
  return "$status"
}

# Twice as many tests as there are cores run at once.
tests=$(($(nproc) * 2))
# The page's tests take the longest, waiting on browsers: its build starts beside the default one.
beside web scripts/test-web.sh
echo "== default build"
scripts/build.sh default
beside sanitize-build scripts/build.sh sanitize
beside windows scripts/test-windows.sh # builds the Windows programs first
ctest --preset default -j "$tests"
echo "== sanitize build"
shown sanitize-build
ctest --preset sanitize -j "$tests"
echo "== install and package"
scripts/check-install.sh build
if [ -x fuzz/replay.sh ]; then
  echo "== fuzz corpora"
  fuzz/replay.sh sanitize # the targets the sanitizer build has built
fi
echo "== windows programs under wine"
shown windows
echo "== the browser page"
shown web
