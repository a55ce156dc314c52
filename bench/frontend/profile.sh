#!/usr/bin/env bash
# Where one warm load of the big workspace spends the time from the bootstrap answer to the first
# frame (workspace-profile.ts), on a browser build left unminified so that functions keep their
# names. Run by hand, not by `make bench`: it prints a breakdown, not a figure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/support/browser-bench.sh
require_cloud "workspace profile"
web="${MURRA_BENCH_WEB_DIR:-/tmp/murra-workspace-profile-web}"
build_unminified_web "$web"
MURRA_BENCH_WEB_DIR="$web" run_bundle bench/frontend/workspace-profile.ts
