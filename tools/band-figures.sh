#!/usr/bin/env bash
# The octave bands of tvk7-analyze measured over steady tones made by
# tvk7-tone, as two Markdown tables:
#  1. each band's level at its exact mid-band frequency (1000·G^n Hz,
#     G = 10^(3/10)) against the tone's own level (LZeqs);
#  2. each band's relative attenuation at f = fm·G^x for the breakpoints x:
#     the band's level for a tone at fm less its level for the same tone at f
#     (frequencies at or above 22 050 Hz are left out, "-").
# Levels are the Leq of the interval levels over the last AVG_SECONDS
# seconds of a TONE_SECONDS-long tone of AMPLITUDE counts.
#
# usage: tools/band-figures.sh TVK7_ANALYZE TVK7_TONE [WORKDIR]
# environment: TONE_SECONDS (30), AVG_SECONDS (10), AMPLITUDE (10000), CAL (17)
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 TVK7_ANALYZE TVK7_TONE [WORKDIR]" >&2
  exit 2
fi
analyze=$1
tone=$2
work=${3:-$(mktemp -d)}
mkdir -p "$work"
seconds=${TONE_SECONDS:-30}
seconds_avg=${AVG_SECONDS:-10}
amplitude=${AMPLITUDE:-10000}
cal=${CAL:-17}

bands=(31.5 63 125 250 500 1000 2000 4000 8000)
exps=(0 -4 -3 -2 -1 -1/2 -3/8 -1/4 -1/8 1/8 1/4 3/8 1/2 1 2 3 4)

# fm·G^x in Hz for band index n (0 = 31.5 Hz) and exponent x.
freq() { awk -v n="$1" -v x="$2" 'BEGIN { split(x, p, "/"); e = p[1] / (p[2] == "" ? 1 : p[2]);
  printf "%.6f", 1000 * 10 ^ (0.3 * (n - 5 + e)) }'; }

# Leq over the last intervals of one tone: "LZeqs L_31.5 ... L_8000".
measure() {
  local f=$1 out="$work/$1.lv"
  if [ ! -s "$out" ]; then
    "$tone" "$work/tone.wav" "$f" --amplitude "$amplitude" --seconds "$seconds"
    "$analyze" "$work/tone.wav" --cal "$cal" --csv "$work/tone.csv" >/dev/null
    awk -F, -v last=$((seconds_avg * 10)) -v total=$((seconds * 10)) '
      /^#/ { next }
      !("interval" in col) { for (i = 1; i <= NF; ++i) col[$i] = i; next }
      $1 > total - last {
        s[0] += 10 ^ ($col["LZeqs"] / 10)
        for (k = 1; k <= 9; ++k) s[k] += 10 ^ ($col["bandEqs_" name[k]] / 10)
        ++n
      }
      BEGIN { split("31.5 63 125 250 500 1000 2000 4000 8000", name, " ") }
      END { for (k = 0; k <= 9; ++k) printf "%s%.3f", (k ? " " : ""), 10 * log(s[k] / n) / log(10); print "" }
    ' "$work/tone.csv" >"$out"
  fi
  cat "$out"
}

echo "Band level at the exact mid-band frequency, against the tone's level (dB):"
echo
echo "| band (Hz) | fm (Hz) | tone LZeq | band Leq | band − tone |"
echo "|---|---|---|---|---|"
declare -A centre
for n in "${!bands[@]}"; do
  f=$(freq "$n" 0)
  read -r -a lv <<<"$(measure "$f")"
  centre[$n]=${lv[$((n + 1))]}
  awk -v b="${bands[$n]}" -v f="$f" -v t="${lv[0]}" -v l="${lv[$((n + 1))]}" \
    'BEGIN { printf "| %s | %.2f | %.2f | %.2f | %+.2f |\n", b, f, t, l, l - t }'
done

echo
echo "Relative attenuation at fm·G^x (dB, positive = attenuated):"
echo
header="| band (Hz) |"
rule="|---|"
for x in "${exps[@]:1}"; do
  header+=" G^$x |"
  rule+="---|"
done
echo "$header"
echo "$rule"
for n in "${!bands[@]}"; do
  row="| ${bands[$n]} |"
  for x in "${exps[@]:1}"; do
    f=$(freq "$n" "$x")
    if awk -v f="$f" 'BEGIN { exit !(f >= 22050) }'; then
      row+=" - |"
      continue
    fi
    read -r -a lv <<<"$(measure "$f")"
    row+=$(awk -v c="${centre[$n]}" -v l="${lv[$((n + 1))]}" 'BEGIN { printf " %.1f |", c - l }')
  done
  echo "$row"
done
