#!/usr/bin/env bash
# Where one warm render of a long chat spends its time (chat-profile.ts), on a
# browser build left unminified so that functions keep their names. Run by hand, not by
# `make bench`: it prints a breakdown, not a figure. MURRA_PROFILE_SIZE sets the chat's size.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/support/browser-bench.sh
require_cloud "chat profile"
web="${MURRA_BENCH_WEB_DIR:-/tmp/murra-chat-profile-web}"
build_unminified_web "$web"
MURRA_BENCH_WEB_DIR="$web" run_bundle bench/chat/chat-profile.ts
