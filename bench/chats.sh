#!/usr/bin/env bash
# Chats list benchmark in Chromium against the local cloud: first render of the list of
# 1,000 chats with 20,000 messages, and the frame that shows a new message.
set -euo pipefail
cd "$(dirname "$0")/.."
cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
if [ ! -x "$cloud" ]; then
  echo "chats: skipped, no cloud program at $cloud"
  exit 0
fi
mkdir -p node_modules/.cache
out=$(mktemp -d -p node_modules/.cache)
trap 'rm -rf "$out"' EXIT
if [ "${SKIP_WEB_BUILD:-0}" != 1 ]; then
  SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts --logLevel error \
    --outDir "$PWD/web/dist-e2e" --emptyOutDir >/dev/null
fi
npx --no-install rolldown bench/chats/chats-bench.ts --platform node --format esm \
  --external playwright-core --file "$out/chats-bench.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$(realpath "$cloud")" node "$out/chats-bench.mjs"
