#!/usr/bin/env bash
# Large-workspace first paint in Chromium against the local cloud, at four sizes, each beside
# its floor (the same answer parsed and a static list of the visible rows painted).
set -euo pipefail
cd "$(dirname "$0")/.."
cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "workspace first paint: skipped, no cloud program at $cloud"
  exit 0
fi
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
# The browser build the suites use: same-origin, served by the bench's own cloud.
web="${MURRA_BENCH_WEB_DIR:-$PWD/web/dist-e2e}"
if [ "${SKIP_WEB_BUILD:-0}" != 1 ]; then
  SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error \
    --outDir "$web" --emptyOutDir >/dev/null
fi
npx --no-install rolldown bench/frontend/workspace-paint.ts --platform node --format esm \
  --external playwright-core --file "$out/workspace-paint.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/workspace-paint.mjs"
