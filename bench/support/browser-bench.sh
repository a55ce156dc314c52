# shellcheck shell=bash
# Steps shared by the benchmarks that drive the front end in Chromium against the local cloud.
# Sourced from the project's root folder by a bench script that set -euo pipefail.

# The cloud program, or a line saying the benchmark NAME is skipped and a clean exit.
require_cloud() {
  cloud="${MURRA_CLOUD_BIN:-${BUILD_DIR:-build}/cloud/murra-cloud}"
  if [ ! -x "$cloud" ]; then
    echo "$1: skipped, no cloud program at $cloud"
    exit 0
  fi
}

# The browser build the suites use (same-origin, served by the bench's own cloud) in DIR,
# unless SKIP_WEB_BUILD=1.
build_suite_web() {
  local dir=${1:-$PWD/web/dist-e2e}
  [ "${SKIP_WEB_BUILD:-0}" = 1 ] && return 0
  SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts \
    --logLevel error --outDir "$dir" --emptyOutDir >/dev/null
}

# A browser build left unminified, so that a profile names functions, in DIR, unless
# SKIP_WEB_BUILD=1.
build_unminified_web() {
  [ "${SKIP_WEB_BUILD:-0}" = 1 ] && return 0
  SERVICE_BASE_URL=same-origin npx --no-install vite build --config web/vite.config.ts \
    --logLevel error --outDir "$1" --emptyOutDir --minify false >/dev/null
}

# Bundles the TypeScript ENTRY for Node (inside the project, so the bundle finds playwright-core
# in node_modules) and runs it with the cloud of require_cloud; further arguments go to node.
run_bundle() {
  local entry=$1
  shift
  if [ -z "${bundle_dir:-}" ]; then
    mkdir -p node_modules/.cache
    bundle_dir=$(mktemp -d -p node_modules/.cache)
    trap 'rm -rf "$bundle_dir"' EXIT
  fi
  local file
  file="$bundle_dir/$(basename "$entry" .ts).mjs"
  npx --no-install rolldown "$entry" --platform node --format esm \
    --external playwright-core --file "$file" --log-level silent >/dev/null
  local cloud_bin=""
  [ -n "${cloud:-}" ] && cloud_bin=$(realpath "$cloud")
  MURRA_REPO_ROOT="$PWD" MURRA_CLOUD_BIN="$cloud_bin" node "$@" "$file"
}
