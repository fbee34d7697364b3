#!/usr/bin/env bash
# tvk7-analyze over a folder of 32 recordings of 600 s at 1, 4 and all
# cores: the seconds each batch takes and its throughput against one core's.
# Not part of make test or make bench: it times whole programs.
#
#   bench/batch.sh BUILD [FILES] [SECONDS]
#
# BUILD is a build folder with tools/tvk7-analyze and tools/tvk7-tone, best
# a Release one. The recordings are one tone, linked FILES times.
set -euo pipefail

build=${1:?usage: bench/batch.sh BUILD [FILES] [SECONDS]}
files=${2:-32}
seconds=${3:-600}
analyze=$build/tools/tvk7-analyze
tone=$build/tools/tvk7-tone
for p in "$analyze" "$tone"; do
    [[ -x $p ]] || { echo "batch: $p is missing (build it first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
"$tone" "$work/tone.wav" 1000 --seconds "$seconds" --amplitude 8000
for i in $(seq 1 "$files"); do
    ln -s "$work/tone.wav" "$work/in/$i.wav"
done

cores=$(nproc)
one=
for jobs in 1 4 "$cores"; do
    start=$(date +%s%N)
    "$analyze" "$work/in" --jobs "$jobs" >/dev/null
    ns=$(($(date +%s%N) - start))
    one=${one:-$ns}
    awk -v j="$jobs" -v ns="$ns" -v one="$one" -v f="$files" -v s="$seconds" 'BEGIN {
        printf "--jobs %-3d %7.3f s  %6.0fx real time  %5.2fx the throughput of one core\n",
            j, ns / 1e9, f * s / (ns / 1e9), one / ns }'
done
