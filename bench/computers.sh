#!/usr/bin/env bash
# Computers screen benchmark in Chromium against the local cloud: first render of 200
# computers, and 2,000 terminal output events into an open live view.
set -euo pipefail
cd "$(dirname "$0")/.."
cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "computers: skipped, no cloud program at $cloud"
  exit 0
fi
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error \
  --outDir "$PWD/web/dist-e2e" --emptyOutDir >/dev/null
npx --no-install rolldown bench/frontend/computers.ts --platform node --format esm \
  --external playwright-core --file "$out/computers.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/computers.mjs"
