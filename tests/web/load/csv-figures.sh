#!/usr/bin/env bash
# RSS of tvk7 while four clients download the CSV of one measurement file
# at once: TVK7 ROOT DEVICE_PATH, e.g.
#   tests/web/load/csv-figures.sh build/rel/host/tvk7 /tmp/root '\My Documents\four-hours.tvk'
set -euo pipefail
tvk7=$1 root=$2 file=$3
port=${TVK_LOAD_PORT:-18077}
log=$(mktemp)
"$tvk7" --root "$root" --listen 127.0.0.1:$port >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q "open http" "$log" && break; sleep 0.1; done
sleep 2
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' /proc/$pid/status; }
echo "RSS before: $(rss) MiB"
path=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$file")
start=$(date +%s.%N)
curls=()
for i in 1 2 3 4; do
  curl -s -o /dev/null -w "download $i: %{http_code}, %{size_download} bytes\n" \
    "http://127.0.0.1:$port/api/files/download?path=$path&format=csv" &
  curls+=($!)
done
peak=0
while kill -0 "${curls[@]}" 2>/dev/null; do
  now=$(rss); peak=$(python3 -c "print(max($peak, $now))"); sleep 0.05
done
wait "${curls[@]}"
echo "RSS peak while downloading: $peak MiB, after: $(rss) MiB; $(python3 -c "print(round($(date +%s.%N) - $start, 1))") s"
