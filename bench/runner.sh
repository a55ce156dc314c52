#!/usr/bin/env bash
# Runner manager: median cost of a timed engine call around a program that exits at once
# (against a bare spawn and wait), and `runner_status` with docker and podman both
# installed and stopped. Then the runner program itself (Node.js 22) with the local cloud: tool
# call to first output line, 10 MB of output, 100 idle runners (bench/runner-cloud-bench.ts).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target murra_runner_bench -j2 >/dev/null
"$build/shell/runner/murra_runner_bench" "${1:-40}" "${2:-10}"

export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/$build/cloud/murra-cloud}
if [ ! -x "$MURRA_CLOUD_BIN" ]; then
  echo "runner with the cloud: skipped, no cloud program at $MURRA_CLOUD_BIN"
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx --no-install rolldown bench/runner-cloud-bench.ts --platform node --format esm \
  --file "$out/runner-cloud-bench.mjs" --log-level silent >/dev/null
MURRA_REPO_ROOT="$PWD" node "$out/runner-cloud-bench.mjs"
