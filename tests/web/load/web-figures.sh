#!/usr/bin/env bash
# Starts tvk7 --ui web (default jacket) on a fresh root and runs each load
# of tvk7-web-load against it, each on a fresh server.
#   tests/web/load/web-figures.sh TVK7 WEB_LOAD [TVK7 OPTIONS...]
# TVK_LOADS picks loads ("idle:300 slow:64"), TVK_LOAD_SECONDS their length.
set -euo pipefail
tvk7=$1 load=$2
shift 2
extra=("$@")
port=${TVK_LOAD_PORT:-18077}
seconds=${TVK_LOAD_SECONDS:-20}
loads=${TVK_LOADS:-"idle:300 slow:64 slow:300 poll:1000 headers:30 viewers:8 viewers:100"}
root=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$root"' EXIT

for spec in $loads; do
  rm -rf "$root/dev"
  "$tvk7" --root "$root/dev" --listen 127.0.0.1:$port "${extra[@]}" >"$root/tvk7.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    grep -q "open http" "$root/tvk7.log" 2>/dev/null && break
    sleep 0.1
  done
  sleep 3
  "$load" --port "$port" --pid "$pid" --load "${spec%%:*}" --count "${spec##*:}" --seconds "$seconds" ${TVK_LOAD_ARGS:-}
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
