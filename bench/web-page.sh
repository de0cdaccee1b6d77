#!/usr/bin/env bash
# The browser page's budgets (bench/README.md): builds the page, then measures it in headless
# Chromium. RUNS (default 15) is how many times each figure is taken.
#   bench/web-page.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/build.sh web >/dev/null
node --no-experimental-fetch bench/web-page.mjs "${1:-15}"
