#!/usr/bin/env bash
# Chats list benchmark in Chromium against the local cloud: first render of the list of
# 1,000 chats with 20,000 messages, and the frame that shows a new message.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/support/browser-bench.sh
require_cloud "chats"
build_suite_web
run_bundle bench/chats/chats-bench.ts
