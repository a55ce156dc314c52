#!/usr/bin/env bash
# Chat screen benchmark in Chromium against the local cloud: first render of a chat at four
# sizes (1,250 to 10,000 messages) beside its floor, and frame rate and dropped frames while
# 500 "message.delta" events stream in.
set -euo pipefail
cd "$(dirname "$0")/.."
cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "chat: skipped, no cloud program at $cloud"
  exit 0
fi
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
# The browser build the suites use: same-origin, served by the bench's own cloud.
web="${MURRA_BENCH_WEB_DIR:-$PWD/web/dist-e2e}"
if [ "${SKIP_WEB_BUILD:-0}" != 1 ]; then
  SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error --outDir "$web" \
    --emptyOutDir >/dev/null
fi
npx --no-install rolldown bench/chat/chat-bench.ts --platform node --format esm \
  --external playwright-core --file "$out/chat-bench.mjs" --log-level silent >/dev/null
MURRA_BENCH_WEB_DIR="$web" MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/chat-bench.mjs"
