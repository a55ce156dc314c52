#!/bin/sh
# A stand-in for the docker or podman tool, for tests only (no container engine runs here).
# Linked into a test's bin/ as `docker` or `podman`; it records every call under
# ../state/<tool>/calls/ and answers from files in ../state/<tool>/ as a real engine would.
#   version        server version to print; absent: the server does not answer
#   hang-version   the version probe never ends
#   images         image references present, one a line
#   containers/    one file per container, holding its state
#   build-script   sourced for `build` instead of the default build (sees $image)
#   run-script     sourced for `run` instead of the default run (sees $name)
#   start-script   sourced for `start` and `machine start`
incoming_path=${PATH-}
PATH=/usr/bin:/bin
tool=$(basename "$0")
root=$(cd "$(dirname "$0")/.." && pwd)
state="$root/state/$tool"
mkdir -p "$state/calls" "$state/containers"
call="$state/calls/$(date +%s%N)-$$"
printf '%s\n' "$@" >"$call.args.tmp"
{
  printf 'PATH=%s\n' "$incoming_path"
  printf 'TOKEN=%s\n' "${MURRA_RUNNER_TOKEN-<unset>}"
  printf 'FDS=%s\n' "$(ls /proc/$$/fd | sort -n | tr '\n' ' ')"
} >"$call.env"
mv "$call.args.tmp" "$call.args"

last_arg() { for a in "$@"; do :; done; printf '%s' "$a"; }

case "$1" in
version)
  [ -e "$state/hang-version" ] && exec sleep 600
  if [ -e "$state/version" ]; then
    cat "$state/version"
    exit 0
  fi
  echo "Cannot connect to the $tool daemon. Is the daemon running?" >&2
  exit 1
  ;;
image)
  image=$(last_arg "$@")
  if [ -e "$state/images" ] && grep -qxF "$image" "$state/images"; then
    echo "sha256:0123456789abcdef"
    exit 0
  fi
  echo "Error: No such image: $image" >&2
  exit 1
  ;;
build)
  while [ $# -gt 0 ]; do
    [ "$1" = "-t" ] && image=$2
    shift
  done
  if [ -e "$state/build-script" ]; then
    . "$state/build-script"
  fi
  echo "#1 [internal] load build definition from Dockerfile"
  echo "#2 DONE 0.1s" >&2
  echo "$image" >>"$state/images"
  exit 0
  ;;
rm)
  name=$(last_arg "$@")
  if [ -e "$state/containers/$name" ]; then
    rm -f "$state/containers/$name"
    echo "$name"
    exit 0
  fi
  echo "Error response from daemon: No such container: $name" >&2
  exit 1
  ;;
run)
  shift
  while [ $# -gt 0 ]; do
    [ "$1" = "--name" ] && name=$2
    shift
  done
  [ -e "$state/run-script" ] && . "$state/run-script"
  if [ -e "$state/containers/$name" ]; then
    echo "Error: the container name \"/$name\" is already in use" >&2
    exit 125
  fi
  echo running >"$state/containers/$name"
  echo "4f1c0ffee"
  exit 0
  ;;
start)
  name=$(last_arg "$@")
  [ -e "$state/start-script" ] && . "$state/start-script"
  if [ -e "$state/containers/$name" ]; then
    echo running >"$state/containers/$name"
    echo "$name"
    exit 0
  fi
  echo "Error response from daemon: No such container: $name" >&2
  exit 1
  ;;
ps)
  for file in "$state/containers"/*; do
    [ -e "$file" ] || continue
    printf '%s\t%s\n' "$(basename "$file")" "$(cat "$file")"
  done
  [ -e "$state/ps-extra" ] && cat "$state/ps-extra"
  exit 0
  ;;
machine)
  [ -e "$state/start-script" ] && . "$state/start-script"
  exit 0
  ;;
esac
echo "unknown command: $1" >&2
exit 2
