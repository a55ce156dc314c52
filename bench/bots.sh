#!/usr/bin/env bash
# Bots screens in Chromium against the local cloud: the bots screen with 100 bots (first
# render, frames dropped while the rings animate) and a 2,000-model list (time to show it,
# time per search keystroke).
set -euo pipefail
cd "$(dirname "$0")/.."
cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "bots screens: skipped, no cloud program at $cloud"
  exit 0
fi
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error \
  --outDir "$PWD/web/dist-e2e" --emptyOutDir >/dev/null
npx --no-install rolldown bench/bots/screens.ts --platform node --format esm \
  --external playwright-core --file "$out/screens.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/screens.mjs"
