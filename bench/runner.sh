#!/usr/bin/env bash
# Runner manager: median cost of a timed engine call around a program that exits at once
# (against a bare spawn and wait), and `runner_status` with docker and podman both
# installed and stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target murra_runner_bench -j2 >/dev/null
"$build/shell/runner/murra_runner_bench" "${1:-40}" "${2:-10}"
