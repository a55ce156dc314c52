#!/usr/bin/env bash
# Front-end benchmark: the cost of streamed "message.delta" events (framing and store
# update, with few and with many messages held), and, in Chromium against the local cloud,
# the time from the bootstrap answer to the first paint of the loaded frame for a large
# workspace. The TypeScript sources are bundled for Node by the bundler of the front-end build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
run_bundle bench/frontend/deltas.ts --expose-gc

require_cloud "first paint"
build_suite_web
run_bundle bench/frontend/first-paint.ts
