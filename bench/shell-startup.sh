#!/usr/bin/env bash
# Start-up of the desktop app against a floor: a bare WebKitGTK window (bench/floor/floor.c)
# serving one small page from a custom scheme. Runs both side by side under one Xvfb and
# prints medians of several runs:
#   first paint: from exec to the page's first paint. Both programs, given
#     MURRA_REPORT_FIRST_PAINT=1, print "first-paint-epoch-ms <ms>" on stderr: the page's own
#     paint timing (performance.timeOrigin + the first "paint" entry), read once it loaded.
#     The exec moment is taken by this script ($EPOCHREALTIME) right before it starts the program.
#   memory: proportional set size (Pss of /proc/<pid>/smaps_rollup) of the program, its web
#     process and its network process, two seconds after first paint.
# Usage: bench/shell-startup.sh [runs]   (BUILD_DIR selects the build folder, default build)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${1:-5}
app="$BUILD_DIR/shell/orvex-murra"
work=$(mktemp -d /tmp/murra-bench.XXXXXX)
floor="$work/floor"

if [ ! -x "$app" ]; then
  echo "shell-startup: $app is missing; build first" >&2
  exit 1
fi
# shellcheck disable=SC2046
cc -O2 -o "$floor" bench/floor/floor.c $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0) || exit 1

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

# Pss in kB of one process.
pss() { awk '/^Pss:/ {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# All descendants of a process.
descendants() {
  local children
  children=$(cat /proc/"$1"/task/*/children 2>/dev/null)
  for child in $children; do
    echo "$child"
    descendants "$child"
  done
}

# One run: prints "<paint ms> <main kB> <web kB> <network kB>".
measure() {
  local program=$1 home="$work/home-$RANDOM$RANDOM" log="$work/log-$RANDOM$RANDOM"
  mkdir -p "$home"
  local start=$EPOCHREALTIME
  HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" NO_AT_BRIDGE=1 MURRA_REPORT_FIRST_PAINT=1 \
    "$program" 2>"$log" &
  local pid=$! painted=""
  for _ in $(seq 1 600); do
    painted=$(awk '/^first-paint-epoch-ms/ {print $2; exit}' "$log")
    [ -n "$painted" ] && break
    sleep 0.05
  done
  sleep 2
  local main web=0 network=0
  main=$(pss "$pid")
  for child in $(descendants "$pid"); do
    case "$(cat /proc/"$child"/comm 2>/dev/null)" in
      WebKitWebProces*) web=$((web + $(pss "$child"))) ;;
      WebKitNetworkPr*) network=$((network + $(pss "$child"))) ;;
    esac
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$painted" ]; then
    echo "NA $main $web $network"
  else
    awk -v p="$painted" -v s="$start" 'BEGIN { printf "%.0f", p - s * 1000 }'
    echo " $main $web $network"
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "NA"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/app.txt"
: >"$work/floor.txt"
for run in $(seq 1 "$RUNS"); do
  measure "$floor" >>"$work/floor.txt"
  measure "$app" >>"$work/app.txt"
  echo "run $run: floor $(tail -1 "$work/floor.txt"), app $(tail -1 "$work/app.txt")  (paint ms, Pss kB main web network)"
done

column_median() { awk -v c="$2" '$c != "NA" {print $c}' "$1" | median; }
report() {
  local name=$1 file=$2 paint main web network
  paint=$(column_median "$file" 1)
  main=$(column_median "$file" 2)
  web=$(column_median "$file" 3)
  network=$(column_median "$file" 4)
  printf '%-6s first paint %6s ms   Pss main %6s kB  web %6s kB  network %6s kB  total %7s kB\n' \
    "$name" "$paint" "$main" "$web" "$network" "$((main + web + network))"
  echo "$paint $((main + web + network))" >"$work/$name.median"
}
echo "medians of $RUNS runs:"
report floor "$work/floor.txt"
report app "$work/app.txt"
read -r floor_paint floor_mem <"$work/floor.median"
read -r app_paint app_mem <"$work/app.median"
awk -v a="$app_paint" -v f="$floor_paint" -v am="$app_mem" -v fm="$floor_mem" 'BEGIN {
  printf "ratio app/floor: first paint %.2fx, memory %.2fx (goal: within 1.2x)\n", a / f, am / fm }'
