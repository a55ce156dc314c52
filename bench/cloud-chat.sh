#!/usr/bin/env bash
# Local cloud chat benchmark: POST to the first streamed reply piece on another person's
# stream (median, p99) and messages per second fanned out to 100 streams. The TypeScript is
# bundled for Node by the bundler of the front-end build, then run against the built cloud.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/cloud-chat-bench.ts --platform node --format esm \
  --file "$out/cloud-chat-bench.mjs" --log-level silent >/dev/null
node "$out/cloud-chat-bench.mjs"
