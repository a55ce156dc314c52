#!/usr/bin/env bash
# Store benchmark: 10,000 streamed text appends with 100 and with 20,000 messages held (and with a
# chat screen reading), the cases taking turns round by round; 100 held is the floor of the others.
# The TypeScript sources are bundled for Node by the bundler that ships with the front-end
# build, then run once.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/store-bench.ts --platform node --format esm \
  --file "$out/store-bench.mjs" --log-level silent >/dev/null
node --expose-gc "$out/store-bench.mjs"
