#!/usr/bin/env bash
# Fuzz pass over the local cloud's JSON endpoints: malformed bodies with a fixed seed, bounded in
# count and time. Prints requests sent, 5xx answers, crashes and resident memory per pass.
# The TypeScript is bundled for Node by the front-end build's bundler, then run.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/cloud-fuzz.ts --platform node --format esm \
  --file "$out/cloud-fuzz.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT=$PWD node "$out/cloud-fuzz.mjs"
