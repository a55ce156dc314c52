#!/usr/bin/env bash
# Sign-in bridge: median time from a callback's arrival at the loopback listener to the
# murra://login event (delivered to an in-process sink): on a connection already accepted, on a
# fresh one, and behind 300 idle connections, each beside a bare socket reading the same request;
# and the CPU an idle listener uses over 10 s.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -d "$build" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target murra_signin_bench -j2 >/dev/null
"$build/shell/signin/murra_signin_bench" "${1:-40}" "${2:-10}"
