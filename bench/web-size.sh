#!/usr/bin/env bash
# Size of the built front end: every file in web/dist with its raw and Brotli-compressed size
# (as the shell stores them), then the compressed totals of fonts and of everything else.
# Builds nothing itself; run `npm run build` (or `make web`) first.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=web/dist
if [ ! -f "$dist/index.html" ]; then
  echo "web-size: $dist has no build yet; run 'npm run build' first"
  exit 0
fi
if ! command -v brotli >/dev/null 2>&1; then
  echo "web-size: the brotli command is missing (Debian package brotli)"
  exit 0
fi

fonts=0
other=0
printf '%-64s %10s %10s\n' file bytes brotli
while IFS= read -r -d '' file; do
  raw=$(stat -c %s "$file")
  packed=$(brotli -c -q 11 -- "$file" | wc -c)
  case "$file" in
    *.woff2 | *.woff | *.ttf | *.otf) fonts=$((fonts + packed)) ;;
    *) other=$((other + packed)) ;;
  esac
  printf '%-64s %10d %10d\n' "${file#"$dist"/}" "$raw" "$packed"
done < <(find "$dist" -type f -print0 | sort -z)

. bench/support/table.sh
kb() { awk -v b="$1" 'BEGIN { printf "%.1f kB", b / 1000 }'; }
bench_row "web size: brotli total, fonts" "$(kb "$fonts")"
bench_row "web size: brotli total, without fonts" "$(kb "$other")" "150 kB"
bench_row "web size: brotli total, all" "$(kb $((fonts + other)))"
