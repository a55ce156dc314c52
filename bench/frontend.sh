#!/usr/bin/env bash
# Front-end benchmark: the cost of streamed "message.delta" events (framing and store
# update, with few and with many messages held), and, in Chromium against the local cloud,
# the time from the bootstrap answer to the first paint of the loaded frame for a large
# workspace. The TypeScript sources are bundled for Node by the bundler of the front-end build.
set -euo pipefail
cd "$(dirname "$0")/.."
# Inside the project, so the bundles find playwright-core in node_modules.
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/frontend/deltas.ts --platform node --format esm \
  --file "$out/deltas.mjs" --log-level silent >/dev/null
node --expose-gc "$out/deltas.mjs"

cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "first paint: skipped, no cloud program at $cloud"
  exit 0
fi
SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error \
  --outDir "$PWD/web/dist-e2e" --emptyOutDir >/dev/null
npx --no-install rolldown bench/frontend/first-paint.ts --platform node --format esm \
  --external playwright-core --file "$out/first-paint.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/first-paint.mjs"
