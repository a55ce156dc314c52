#!/usr/bin/env bash
# Bots screens in Chromium against the local cloud: the bots screen with 100 bots (first
# render, frames dropped while the rings animate) and a 2,000-model list (time to show it,
# time per search keystroke).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
require_cloud "bots screens"
build_suite_web
run_bundle bench/bots/screens.ts
