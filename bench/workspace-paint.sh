#!/usr/bin/env bash
# Large-workspace first paint in Chromium against the local cloud, at four sizes, each beside
# its floor (the same answer parsed and a static list of the visible rows painted).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
require_cloud "workspace first paint"
# The browser build the suites use, or another given by MURRA_BENCH_WEB_DIR.
web="${MURRA_BENCH_WEB_DIR:-$PWD/web/dist-e2e}"
build_suite_web "$web"
MURRA_BENCH_WEB_DIR="$web" run_bundle bench/frontend/workspace-paint.ts
