#!/usr/bin/env bash
# Local cloud benchmark: the bootstrap at four workspace sizes against its SQL and loopback
# floors, memory with 1,000 open event streams and the event delay to all of them against a
# loopback floor (see bench/cloud-bench.ts). Prints figures only. The TypeScript is bundled for
# Node by the bundler of the front-end build, then run against the built cloud.
set -euo pipefail
cd "$(dirname "$0")/.."
export MURRA_CLOUD_BIN=${MURRA_CLOUD_BIN:-$PWD/${BUILD_DIR:-build}/cloud/murra-cloud}
# 1,000 streams (and as many to the floor) need more than the usual 1,024 open files.
ulimit -n 8192 2>/dev/null || ulimit -n "$(ulimit -Hn)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O2 -o "$out/bootstrap-sql" bench/floor/bootstrap-sql.c -lsqlite3
for script in cloud-bench floor/loopback; do
  npx --no-install rolldown "bench/$script.ts" --platform node --format esm \
    --file "$out/$(basename "$script").mjs" --log-level silent >/dev/null
done
export MURRA_BENCH_SQL_FLOOR="$out/bootstrap-sql" MURRA_BENCH_LOOPBACK_FLOOR="$out/loopback.mjs"
node "$out/cloud-bench.mjs"
