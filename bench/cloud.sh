#!/usr/bin/env bash
# Local cloud benchmark: bootstrap of a large workspace, memory with 1,000 open event streams
# and event delivery delay to all of them. Prints figures only. The TypeScript is bundled for
# Node by the bundler of the front-end build, then run against the built cloud.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
# 1,000 streams need more than the usual 1,024 open files on both ends.
ulimit -n 8192 2>/dev/null || ulimit -n "$(ulimit -Hn)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/cloud-bench.ts --platform node --format esm \
  --file "$out/cloud-bench.mjs" --log-level silent >/dev/null
node "$out/cloud-bench.mjs"
