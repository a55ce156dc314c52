#!/usr/bin/env bash
# Vault masking: throughput of the output mask over 10 MB of command output against 100
# entries (goal: at least 50 MB/s, one pass over the output), beside a search for one value.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target murra_mask_bench -j2 >/dev/null
"$build/cloud/murra_mask_bench" "${1:-10}" "${2:-100}"
