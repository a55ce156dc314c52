#!/usr/bin/env bash
# Remote browser: a person's action to the new picture's event, through the cloud, the runner on
# Node 22 and Debian's Chromium, beside a bare Chromium's scroll and picture over the same pipe.
# Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_REPO_ROOT=${MURRA_REPO_ROOT:-$PWD}
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/browser-bench.ts --platform node --format esm \
  --file "$out/browser-bench.mjs" --log-level silent >/dev/null
node "$out/browser-bench.mjs"
