#!/usr/bin/env bash
# Timer benchmark: the CPU of the cloud's timer thread per tick with 10,000 enabled routines, and
# with 10,000 open follow-ups, in 100 workspaces and nothing due, each beside the empty timer; and
# the delay from the due time of 500 routines falling due within one minute to each routine's
# notice. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/routines-bench.ts --platform node --format esm \
  --file "$out/routines-bench.mjs" --log-level silent >/dev/null
node "$out/routines-bench.mjs"
