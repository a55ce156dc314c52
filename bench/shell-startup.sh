#!/usr/bin/env bash
# Start-up of the desktop app against a floor: a bare WebKitGTK window (bench/floor/floor.c)
# serving one small page from a custom scheme and painting on the CPU as the app does, and beside
# a peer: Debian's Chromium in --app mode on the same start page (web/dist served over loopback).
# More bare windows put the figures apart: the same window serving the front end the app
# compiles in (the front end's own cost, without the shell), the same window showing the start
# page that front end builds but without any script (the page's cost apart from the script's),
# and the bare window with WebKitGTK's default OpenGL compositing (what CPU painting saves). Runs all of them under one Xvfb,
# in a rotating order (none always first), and prints medians of several runs:
#   first paint: from exec to the page's first paint. Both programs, given
#     MURRA_REPORT_FIRST_PAINT=1, print "first-paint-epoch-ms <ms>" on stderr: the page's own
#     paint timing (performance.timeOrigin + the first "paint" entry), read once it loaded.
#     The exec moment is taken by this script ($EPOCHREALTIME) right before it starts the program.
#   memory: proportional set size (Pss of /proc/<pid>/smaps_rollup) of the program, its web
#     process and its network process, two seconds after first paint, each against the floor's;
#     for the peer, all of its processes together. The web process's anonymous part (Pss_Anon)
#     and its resident set (Rss) are printed apart: Pss of file pages falls whenever another
#     WebKit program runs at the same time, these two do not.
# Usage: bench/shell-startup.sh [runs]   (BUILD_DIR selects the build folder, default build)
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/table.sh
. bench/support/table.sh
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
peer_server=""
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

# Pss in kB of one process.
pss() { awk '/^Pss:/ {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
# Its anonymous part alone (the process's own heaps; file pages are shared with any other
# WebKit program running at the time, so their Pss moves with the machine's other work).
pss_anon() { awk '/^Pss_Anon:/ {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# Resident set in kB: unlike Pss, it does not fall when another program maps the same libraries.
rss() { awk '/^Rss:/ {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# The web process's Pss in kB by what the pages hold, from /proc/<pid>/smaps: the engine's code
# and data (WebKit and JavaScriptCore), the GL driver WebKitGTK loads even when painting on the
# CPU (Mesa and its LLVM), ICU (Intl formatting and collation data), speech synthesis (flite),
# font files, anonymous memory (heaps, the JavaScript heap, JIT code) and the rest.
# Prints "<engine> <gl> <icu> <speech> <fonts> <anonymous> <other>".
web_parts() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      if (name ~ /libwebkit2gtk|libjavascriptcoregtk/) part = 1
      else if (name ~ /libLLVM|_dri\.so|libgallium|libglapi|libGL|libEGL|libgbm|libdrm|libz3|libepoxy|libvulkan/) part = 2
      else if (name ~ /libicu/) part = 3
      else if (name ~ /libflite/) part = 4
      else if (name ~ /\.(ttf|otf|ttc|pcf|woff2?)$/) part = 5
      else if (name == "" || name ~ /^\[(heap|anon|stack)/) part = 6
      else part = 7
      next
    }
    /^Pss:/ { kb[part] += $2 }
    END { for (i = 1; i <= 7; i++) printf "%d%s", kb[i], (i < 7 ? " " : "\n") }
  ' "/proc/$1/smaps" 2>/dev/null || echo "0 0 0 0 0 0 0"
}

# All descendants of a process.
descendants() {
  local children
  children=$(cat /proc/"$1"/task/*/children 2>/dev/null)
  for child in $children; do
    echo "$child"
    descendants "$child"
  done
}

# One run of a program with its arguments: prints
# "<paint ms> <main kB> <web kB> <network kB> <web anonymous kB> <web resident kB>".
measure() {
  local home="$work/home-$RANDOM$RANDOM" log="$work/log-$RANDOM$RANDOM"
  mkdir -p "$home"
  local start=$EPOCHREALTIME
  HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" NO_AT_BRIDGE=1 MURRA_REPORT_FIRST_PAINT=1 \
    "$@" 2>"$log" &
  local pid=$! painted=""
  for _ in $(seq 1 600); do
    painted=$(awk '/^first-paint-epoch-ms/ {print $2; exit}' "$log")
    [ -n "$painted" ] && break
    sleep 0.05
  done
  sleep 2
  local main web=0 network=0 anon=0 resident=0
  main=$(pss "$pid")
  for child in $(descendants "$pid"); do
    case "$(cat /proc/"$child"/comm 2>/dev/null)" in
      WebKitWebProces*)
        [ -n "${parts_out:-}" ] && web_parts "$child" >>"$parts_out"
        web=$((web + $(pss "$child")))
        anon=$((anon + $(pss_anon "$child")))
        resident=$((resident + $(rss "$child")))
        ;;
      WebKitNetworkPr*) network=$((network + $(pss "$child"))) ;;
    esac
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$painted" ]; then
    echo "NA $main $web $network $anon $resident"
  else
    awk -v p="$painted" -v s="$start" 'BEGIN { printf "%.0f", p - s * 1000 }'
    echo " $main $web $network $anon $resident"
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "NA"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The peer: Chromium --app on the same start page; its paint is read over the DevTools protocol
# the same way (timeOrigin + the first "paint" entry). Prints "<paint ms> <all processes kB>
# <browser kB> <renderer kB> <network kB> <the others kB>" (the others: GPU, zygotes, utilities).
measure_peer() {
  local profile="$work/chromium-$RANDOM$RANDOM" log="$work/chromium-log-$RANDOM$RANDOM"
  local start=$EPOCHREALTIME
  chromium --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --user-data-dir="$profile" --remote-debugging-port=0 \
    --app="http://127.0.0.1:$peer_port/" 2>"$log" &
  local pid=$! endpoint="" painted=""
  for _ in $(seq 1 600); do
    endpoint=$(grep -o 'ws://[^ ]*' "$log" | head -1)
    [ -n "$endpoint" ] && break
    sleep 0.05
  done
  if [ -n "$endpoint" ]; then
    painted=$(ENDPOINT="$endpoint" timeout 30 node -e '
      const { chromium } = require("playwright-core");
      (async () => {
        const browser = await chromium.connectOverCDP(process.env.ENDPOINT);
        let page;
        while (!(page = browser.contexts().flatMap((c) => c.pages())[0])) await new Promise((r) => setTimeout(r, 20));
        const at = await page.evaluate(async () => {
          for (;;) {
            const paint = performance.getEntriesByType("paint")[0];
            if (paint) return performance.timeOrigin + paint.startTime;
            await new Promise((r) => setTimeout(r, 20));
          }
        });
        console.log(at.toFixed(0));
        process.exit(0);
      })().catch(() => process.exit(1));' 2>/dev/null)
  fi
  sleep 2
  local total browser renderer=0 network=0 others=0 kb
  browser=$(pss "$pid")
  total=$browser
  for child in $(descendants "$pid"); do
    kb=$(pss "$child")
    total=$((total + kb))
    case "$(tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null)" in
      *--type=renderer*) renderer=$((renderer + kb)) ;;
      *--utility-sub-type=network.mojom.NetworkService*) network=$((network + kb)) ;;
      *) others=$((others + kb)) ;;
    esac
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "$profile"
  if [ -z "$painted" ]; then
    echo "NA $total $browser $renderer $network $others"
  else
    awk -v p="$painted" -v s="$start" 'BEGIN { printf "%.0f", p - s * 1000 }'
    echo " $total $browser $renderer $network $others"
  fi
}

peer=no
if command -v chromium >/dev/null && [ -f web/dist/index.html ]; then
  peer_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server "$peer_port" --bind 127.0.0.1 --directory web/dist >/dev/null 2>&1 &
  peer_server=$!
  for _ in $(seq 1 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $peer_port)).close()" 2>/dev/null && break
    sleep 0.05
  done
  peer=yes
fi
trap 'cleanup; [ -n "$peer_server" ] && kill "$peer_server" 2>/dev/null' EXIT

: >"$work/app.txt"
: >"$work/floor.txt"
: >"$work/peer.txt"
: >"$work/front.txt"
: >"$work/gpu.txt"
: >"$work/static.txt"
front_end="${DESKTOP_WEB_DIR:-web/dist-desktop}"
kinds=(floor app gpu)
if [ -f "$front_end/index.html" ]; then
  kinds+=(front)
  # The front end's start page at rest: the document its script built, served again with the
  # same styles, fonts and images but without any script.
  cp -r "$front_end" "$work/static"
  HOME="$work" NO_AT_BRIDGE=1 timeout 120 "$floor" --print-page "$front_end" 2>/dev/null |
    python3 -c 'import re, sys
page = re.sub(r"<script\b[^>]*>.*?</script>|<link\b[^>]*modulepreload[^>]*>", "", sys.stdin.read(), flags=re.S)
sys.stdout.write(page)' >"$work/static/index.html.new"
  if grep -q '<body' "$work/static/index.html.new"; then
    mv "$work/static/index.html.new" "$work/static/index.html"
    kinds+=(static)
  fi
fi
[ "$peer" = yes ] && kinds+=(peer)
for run in $(seq 1 "$RUNS"); do
  line="run $run:"
  for k in $(seq 0 $((${#kinds[@]} - 1))); do
    kind=${kinds[$(((run + k) % ${#kinds[@]}))]}
    parts_out="$work/$kind-parts.txt"
    case $kind in
      floor) measure "$floor" >>"$work/floor.txt" ;;
      app) measure "$app" >>"$work/app.txt" ;;
      front) measure "$floor" "$front_end" >>"$work/front.txt" ;;
      static) measure "$floor" "$work/static" >>"$work/static.txt" ;;
      gpu) measure "$floor" --gpu >>"$work/gpu.txt" ;;
      peer) measure_peer >>"$work/peer.txt" ;;
    esac
    line="$line $kind $(tail -1 "$work/$kind.txt"),"
  done
  echo "$line  (paint ms, Pss kB main web network, web anonymous, web resident; peer: all processes;" \
    "front: the floor serving the front end; static: the floor serving its start page without" \
    "script; gpu: the floor compositing with OpenGL)"
done

column_median() { awk -v c="$2" '$c != "NA" {print $c}' "$1" | median; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
echo "medians of $RUNS runs (machine load: $(cut -d' ' -f1-3 /proc/loadavg)):"
fp=$(column_median "$work/floor.txt" 1)
ap=$(column_median "$work/app.txt" 1)
bench_row "desktop first paint" "$ap ms" "" "$fp ms"
total_app=0
total_floor=0
for column in 2:main 3:web 4:network; do
  a=$(column_median "$work/app.txt" "${column%%:*}")
  f=$(column_median "$work/floor.txt" "${column%%:*}")
  total_app=$(awk -v t="$total_app" -v a="$a" 'BEGIN { print t + a }')
  total_floor=$(awk -v t="$total_floor" -v a="$f" 'BEGIN { print t + a }')
  goal=""
  [ "${column#*:}" = web ] && goal="1.1x the floor"
  bench_row "desktop memory, ${column#*:} process (Pss)" "$(mib "$a")" "$goal" "$(mib "$f")"
done
a=$(column_median "$work/app.txt" 5)
f=$(column_median "$work/floor.txt" 5)
bench_row "desktop memory, web process anonymous (Pss_Anon)" "$(mib "$a")" "" "$(mib "$f")"
a=$(column_median "$work/app.txt" 6)
f=$(column_median "$work/floor.txt" 6)
bench_row "desktop memory, web process resident (Rss)" "$(mib "$a")" "" "$(mib "$f")"
bench_row "desktop memory, all three processes (Pss)" "$(mib "$total_app")" "1.2x the floor" "$(mib "$total_floor")"
# The web process apart: the front end's own cost (the floor serving it), the shell's (the app
# against that), and what painting on the CPU saves (the floor compositing with OpenGL).
web_app=$(column_median "$work/app.txt" 3)
web_floor=$(column_median "$work/floor.txt" 3)
if [ -s "$work/front.txt" ]; then
  web_front=$(column_median "$work/front.txt" 3)
  bench_row "desktop memory, web process of a bare window serving the front end (Pss)" \
    "$(mib "$web_front")" "" "$(mib "$web_floor")"
  bench_row "desktop memory, web process of the app against that window (Pss)" \
    "$(mib "$web_app")" "" "$(mib "$web_front")"
fi
# The front end's share split in two: its start page at rest (markup, styles, fonts, painting)
# against the bare window, and its script (the engine's code it runs, its heap, ICU for Intl)
# against that page at rest.
if [ -s "$work/static.txt" ]; then
  web_static=$(column_median "$work/static.txt" 3)
  bench_row "desktop memory, web process of a bare window showing the start page without script (Pss)" \
    "$(mib "$web_static")" "" "$(mib "$web_floor")"
  bench_row "desktop memory, web process of the app against its start page without script (Pss)" \
    "$(mib "$web_app")" "" "$(mib "$web_static")"
fi
total_gpu=0
for column in 2 3 4; do
  total_gpu=$(awk -v t="$total_gpu" -v a="$(column_median "$work/gpu.txt" "$column")" 'BEGIN { print t + a }')
done
bench_row "desktop memory, web process against a bare window compositing with OpenGL (Pss)" \
  "$(mib "$web_app")" "" "$(mib "$(column_median "$work/gpu.txt" 3)")"
bench_row "desktop memory, all three processes against a bare window compositing with OpenGL (Pss)" \
  "$(mib "$total_app")" "" "$(mib "$total_gpu")"
if [ "$peer" = yes ]; then
  pp=$(column_median "$work/peer.txt" 1)
  pm=$(column_median "$work/peer.txt" 2)
  bench_row "peer: Chromium --app first paint" "$pp ms" "" "$fp ms"
  bench_row "peer: Chromium --app memory, all processes (Pss)" "$(mib "$pm")" "" "$(mib "$total_floor")"
  # Process by process beside the floor's counterpart: its browser process against the window's
  # program, its renderer against the web process, its network service against the network
  # process; GPU process, zygotes and other utilities have no counterpart.
  for column in 3:browser:2 4:renderer:3 5:network:4; do
    IFS=: read -r c name f <<<"$column"
    bench_row "peer: Chromium --app memory, $name process (Pss)" \
      "$(mib "$(column_median "$work/peer.txt" "$c")")" "" "$(mib "$(column_median "$work/floor.txt" "$f")")"
  done
  bench_row "peer: Chromium --app memory, GPU process, zygotes and utilities (Pss)" \
    "$(mib "$(column_median "$work/peer.txt" 6)")"
fi
# What the app's web process holds beyond the floor's, part by part (medians of the runs): the
# parts that grow are what the front end's own script and styles make the engine touch.
if [ -s "$work/app-parts.txt" ] && [ -s "$work/floor-parts.txt" ]; then
  part=1
  for name in "engine code and data (WebKit, JavaScriptCore)" "GL driver (Mesa, LLVM)" "ICU" \
    "speech synthesis (flite)" "font files" "anonymous (heaps, JavaScript heap, JIT code)" \
    "other libraries"; do
    bench_row "desktop memory, web process part: $name (Pss)" \
      "$(mib "$(column_median "$work/app-parts.txt" "$part")")" "" \
      "$(mib "$(column_median "$work/floor-parts.txt" "$part")")"
    part=$((part + 1))
  done
fi
