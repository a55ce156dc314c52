#!/usr/bin/env bash
# Spend benchmark: GET /api/spend and the limit check before each reply with 100,000 uses booked
# this month across 200 bots and 20 models, each beside a floor from the same run. Prints figures
# only; it needs the built cloud and the sqlite3 program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build=$PWD/$build
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$build/cloud/murra-cloud}
if [ ! -x "$MURRA_CLOUD_BIN" ]; then
  echo "spend benchmark skipped: no cloud program at $MURRA_CLOUD_BIN (run make build)"
  exit 0
fi
if ! command -v sqlite3 >/dev/null; then
  echo "spend benchmark skipped: the sqlite3 program is missing (Debian package sqlite3)"
  exit 0
fi
if [ ! -x node_modules/.bin/rolldown ]; then
  echo "spend benchmark skipped: node_modules is missing (run make setup)"
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/spend-bench.ts --platform node --format esm \
  --file "$out/spend-bench.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT=$PWD node "$out/spend-bench.mjs"
