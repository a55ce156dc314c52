#!/usr/bin/env bash
# Routine scheduler benchmark: the cloud's CPU per scheduler tick with 10,000 enabled routines in
# 100 workspaces and nothing due, and the delay from the due time of 500 routines falling due
# within one minute to each routine's notice. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/routines-bench.ts --platform node --format esm \
  --file "$out/routines-bench.mjs" --log-level silent >/dev/null
node "$out/routines-bench.mjs"
