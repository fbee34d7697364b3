#!/usr/bin/env bash
# Time to the first byte of the CSV of a measurement file, and /api/state
# while eight downloads of it run: TVK7 ROOT (the file is ROOT/My Documents/big.tvk).
set -euo pipefail
tvk7=$1 root=$2 port=${TVK_LOAD_PORT:-18077}
log=$(mktemp)
"$tvk7" --root "$root" --listen 127.0.0.1:$port >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q "open http" "$log" && break; sleep 0.1; done
sleep 1
url="http://127.0.0.1:$port/api/files/download?path=%5CMy%20Documents%5Cbig.tvk&format=csv"
curl -s -o /dev/null --max-time 60 -r 0-0 -w "first byte: %{time_starttransfer} s (status %{http_code})\n" "$url" --limit-rate 1k || true
curls=()
for i in 1 2 3 4 5 6 7 8; do curl -s -o /dev/null --max-time 20 "$url" & curls+=($!); done
sleep 0.5
ok=0 slow=0 max=0
for i in $(seq 20); do
  t=$(curl -s -o /dev/null --max-time 5 -w "%{time_total}" "http://127.0.0.1:$port/api/state" || echo 5)
  max=$(python3 -c "print(max($max, $t))")
  python3 -c "import sys; sys.exit(0 if $t < 1 else 1)" && ok=$((ok+1)) || slow=$((slow+1))
  sleep 0.25
done
echo "/api/state during 8 CSV downloads: $ok of 20 under 1 s, slowest $max s"
kill "${curls[@]}" 2>/dev/null || true
wait "${curls[@]}" 2>/dev/null || true
