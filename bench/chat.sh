#!/usr/bin/env bash
# Chat screen benchmark in Chromium against the local cloud: first render of a chat at four
# sizes (1,250 to 10,000 messages) beside its floor, and frame rate and dropped frames while
# 500 "message.delta" events stream in.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
require_cloud "chat"
# The browser build the suites use, or another given by MURRA_BENCH_WEB_DIR.
web="${MURRA_BENCH_WEB_DIR:-$PWD/web/dist-e2e}"
build_suite_web "$web"
MURRA_BENCH_WEB_DIR="$web" run_bundle bench/chat/chat-bench.ts
