#!/usr/bin/env bash
# The meter recording for HOURS of signal (default 24) in fast pace, its
# resident memory sampled once a second: the curve goes to a CSV file, and
# the verdict is whether it stays within 1 MB of where it stood after the
# first minute, besides the running test's level history that the page
# draws (at most 14 bytes an interval). Not part of make test: a day of signal takes some minutes.
#
#   bench/soak.sh BUILD [HOURS] [CSV]     (make soak builds and runs it)
#
# BUILD is a build folder with host/tvk7 and tools/tvkdump, best a Release
# one. The program is ended with SIGTERM, as a user's Exit would end it,
# once its data file holds HOURS of intervals; tvkdump then reads the file.
set -euo pipefail

build=${1:?usage: bench/soak.sh BUILD [HOURS] [CSV]}
hours=${2:-24}
csv=${3:-soak-rss.csv}
tvk7=$build/host/tvk7
tvkdump=$build/tools/tvkdump
for p in "$tvk7" "$tvkdump"; do
    [[ -x $p ]] || { echo "soak: $p is missing (build it first)" >&2; exit 1; }
done
[[ $hours =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "soak: HOURS must be a number, not $hours" >&2; exit 2; }

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Start a test once the jacket is up, then record until ended.
printf 'wait 500\ntap 431 529\nwait 999999999\n' >"$work/soak.script"
data="$work/root/Program Files/TVK-7/tempdata.tvk"
intervals_wanted=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 36000 }')
item=345  # one interval item in the data file

"$tvk7" --ui headless --pace fast --jacket scene:street --root "$work/root" --script "$work/soak.script" \
    >"$work/tvk7.out" 2>&1 &
pid=$!
start=$(date +%s.%N)

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }
echo "wall_s,signal_s,rss_kB" >"$csv"
intervals=0
while kill -0 "$pid" 2>/dev/null; do
    size=$(stat -c %s "$data" 2>/dev/null || echo 0)
    intervals=$((size / item))
    now=$(date +%s.%N)
    awk -v now="$now" -v start="$start" -v n="$intervals" -v rss="$(rss)" \
        'BEGIN { printf "%.1f,%.1f,%s\n", now - start, n / 10, rss }' >>"$csv"
    ((intervals >= intervals_wanted)) && break
    sleep 1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
if ((status != 0)); then
    echo "soak: tvk7 ended with status $status" >&2
    cat "$work/tvk7.out" >&2
    exit 1
fi

summary=$("$tvkdump" "$data" 2>&1 | grep -E '^test |error|damage' | head -5) || true
echo "soak: tvkdump: $summary"
"$tvkdump" "$data" >/dev/null || { echo "soak: tvkdump cannot read the data file" >&2; exit 1; }

# The verdict: after the first minute of signal, and after the first minute
# of the run, how far the resident memory rose above where it stood then.
awk -F, -v wanted="$intervals_wanted" '
    NR == 1 { next }
    { wall = $1; signal = $2; rss = $3; n++ }
    signal >= 60 && !base1 { base1 = rss; at1 = wall }
    wall >= 60 && !base2 { base2 = rss; at2 = wall }
    base1 && rss > max1 { max1 = rss }
    base2 && rss > max2 { max2 = rss }
    { last = rss; lastSignal = signal; lastWall = wall }
    END {
        printf "soak: %d samples over %.0f s of the run, %.1f h of signal\n", n, lastWall, lastSignal / 3600
        printf "soak: RSS %d kB after the first minute of signal (%.1f s into the run), highest after it %d kB (+%d kB), last %d kB\n", base1, at1, max1, max1 - base1, last
        if (base2)
            printf "soak: RSS %d kB after the first minute of the run, highest after it %d kB (+%d kB)\n", base2, max2, max2 - base2
        # The level history keeps every interval of the test: 14 bytes each at most.
        history = (lastSignal - 60) * 10 * 14 / 1024
        if (history < 0)
            history = 0
        flat = max1 - base1 <= 1024 + history
        printf "soak: the level history allows %d kB\n", history
        printf "soak: %s\n", flat ? "flat within 1 MB after the first minute, besides the level history" : "NOT flat: grew by more than 1 MB besides the level history"
        exit flat ? 0 : 1
    }' "$csv"
