#!/usr/bin/env bash
# Computers screen benchmark in Chromium against the local cloud: first render of 200
# computers, and 2,000 terminal output events into an open live view.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
require_cloud "computers"
build_suite_web
run_bundle bench/frontend/computers.ts
